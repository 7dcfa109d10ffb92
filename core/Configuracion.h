#pragma once
// The configuration store: settings as key/value rows of TA_CONFIGURACION, read and written
// one key at a time on the main connection (Cfg, GrabaDfg) or on the statistics connection
// (CfgQV, GrabaCfgQV); and the load of the program-wide settings at start-up.
//
// Keys and values reach the statements through the data layer's quoting only. A missing key
// reads as one blank; a closed main connection makes Cfg answer "" without a query.
#include <QString>

// The value of key `Clave` (trimmed) in TablaConfiguracion, Null read as ""; `ValorAux`
// receives the row's ValorAux ("" when the key has no row; untouched when the connection is
// closed). "THEME" (any case, untrimmed) blank or missing reads "1". Failures go to the shared
// handler: Retry reads again, Ignore goes on with the next step, anything else answers "".
QString Cfg(const QString& Clave, QString& ValorAux);
QString Cfg(const QString& Clave);
// The same on the statistics connection and its TA_CONFIGURACION, without the open test.
QString CfgQV(const QString& Clave, QString& ValorAux);
QString CfgQV(const QString& Clave);

// The statement Cfg runs for a key on a table (upper-cased whole for the two date keys).
QString SentenciaCfg(const QString& Tabla, const QString& Clave);

// Writes one key: the row whose CLAVE is the key trimmed and upper-cased is edited, or added
// when missing, or deleted when `Borrar`. Grupo, Clave (trimmed, upper-cased), Valor (trimmed
// when `Recortar`), PoliticaNegocio, and ValorAux only when `ValorAux` is not empty (trimmed
// when `Recortar`). Shows nothing; each failing step is skipped and logged in QVERR.LOG.
void GrabaDfg(const QString& Clave, const QString& Valor, const QString& ValorAux,
              bool PoliticaNegocio, const QString& Grupo, bool Recortar, bool Borrar);
// The same on the statistics connection, without deleting; ValorAux is always trimmed.
void GrabaCfgQV(const QString& Clave, const QString& Valor, const QString& ValorAux,
                bool PoliticaNegocio, const QString& Grupo, bool Recortar);

// Reads the program-wide settings of ModGlobal from the store, in their order; `Carpeta` is
// the application folder (ending in a separator). Never stops and shows nothing of its own: a
// failing read leaves its variable as it was.
void CargarConfiguracion(const QString& Carpeta);

// Identity data of business unit `Unidad` (its v_ta_unidadNegocio row and its per-unit keys),
// with the company-wide keys as fallbacks; sets gCondicionIvaEmpresa and gCondIvaEmpresa.
// Failures reach the caller as plataforma::ErrorVB.
void ObtenerDatosEmpresa(const QString& Unidad, QString& Nombre, QString& Cuit,
                         QString& InicioActividades, QString& IngresosBrutos, QString& CondicionIva,
                         QString& PuntoDeVenta);
