#pragma once
// PROVISIONAL: the one place the start-up hands the lookup facade its connection string and
// mask file, until the facade's instance (LibConsultas) lands. It then becomes
//   LibConsultas().gConnString = ConnString;
//   LibConsultas().gUsarMascarasConsultas = true;
//   LibConsultas().gRutaMascaraConsultas = RutaMascaras;
// and this file goes away.
#include <QString>

void PrepararLibConsultas(const QString& ConnString, const QString& RutaMascaras);
