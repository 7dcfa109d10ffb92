#pragma once
// PROVISIONAL: the smallest stand-ins for what the start-up calls of the configuration store,
// the statistics connection, the query-mask file, the trace rows and the lookup facade, with
// the names and signatures those modules give them. This file goes away when they land: the
// start-up then includes their headers instead (see the list at the top of Inicio.cpp).
#include <QString>
#include <QtGlobal>

// ---- Settings loaded at start-up ----------------------------------------------------------
extern qint32 ColorFondoFoco;
extern qint32 ColorLetraFoco;
extern qint16 TimeOutBD;
// Loads nothing: the configuration store is not here yet.
void CargarConfiguracion(const QString& Carpeta);

// ---- Statistics connection ----------------------------------------------------------------
// Opens gDBEstadisticas on the main connection's server, database "ZR_MIRADORES_KX" (also its
// login), silently; TimeOutBD is 90.
void ConectarEstadisticas();
// The server part of `Texto`: what follows the first "/", up to the first ":".
QString ExtraerServidor(const QString& Texto);

// ---- Query-mask file ----------------------------------------------------------------------
// Writes nothing: the default masks are not here yet.
void CrearMascaraConsultas(const QString& Ruta);

// ---- Trace rows ---------------------------------------------------------------------------
// One audit row in V_MV_CPTEACCIONES; failures passed over.
void RegistrarAccionCpte(const QString& TC, const QString& IdComprobante, QString& IdComplemento,
                         bool EsAlta, bool EsModificacion, bool Reservado, const QString& Detalle,
                         const QString& Cuenta, bool EsError);
// One access row in Control_Acceso for the program itself (`Formulario` empty); failures
// passed over.
void RegistrarAccesoFormulario(const QString& Formulario);

// ---- Lookup facade ------------------------------------------------------------------------
// The one place the start-up hands the lookup facade its connection string and mask file:
// LibConsultas().gConnString, .gUsarMascarasConsultas = true, .gRutaMascaraConsultas.
void PrepararLibConsultas(const QString& ConnString, const QString& RutaMascaras);
