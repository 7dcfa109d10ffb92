#pragma once
// The generic lookup by table name: given only a table or view of the suite, which column
// holds the description, which the code and which extra value, and the lookup dialog on it
// through LibConsultas. The suite's naming conventions live in ColumnasDeTabla.
#include <QString>

// Step one alone: the columns of `Tabla` by the suite's conventions. Rules that match set
// the three names (and rename two tables in `Tabla`); otherwise they keep the caller's.
void ColumnasDeTabla(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo,
                     QString& CampoExtra);

// Opens the lookup on `Tabla` and hands back the chosen code in `CampoCodigo` and the chosen
// row's extra value in `CampoExtra`, both "" when nothing was chosen. With the mask file
// consultas.qvx in the program folder the lookup goes through the facade's mask route (the
// plain statement over the columns serves tables without a mask); otherwise, only when
// `ConsultaDirecta`, through the plain statement; otherwise nothing is looked up and the
// code and extra value come back "". `Filtro` follows the table name in the statement.
void BuscarEnTabla(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo,
                   QString& CampoExtra, bool ConsultaDirecta = false,
                   const QString& Filtro = QString());

// The program's mask file when it exists; "" when there is none.
QString RutaMascaraPrograma();
