#pragma once
// Traces of what happens in the program, one row each on the main connection: the audit row
// (V_MV_CPTEACCIONES), the error row (AUX_ERR) and the access row (Control_Acceso); the
// server's date and time; the display patterns of dates. None of them stops the caller: a
// row that cannot be written leaves a line in QVERR.LOG and nothing else.
#include <QDateTime>
#include <QString>

// The program's file name without folder and extension.
QString NombreProceso();
// Tests: the name NombreProceso answers; a null text restores the real one.
void FijarNombreProceso(const QString& nombre);

// Audit row: action 'ER' when EsError, else 'A' when EsAlta, else 'M' when EsModificacion,
// else 'B'. An empty IdComplemento becomes "0" (also in the caller's variable).
void RegistrarAccionCpte(const QString& TC, const QString& IdComprobante, QString& IdComplemento,
                         bool EsAlta, bool EsModificacion, bool Reservado, const QString& Detalle,
                         const QString& Cuenta, bool EsError);

// Error row of a failed statement; an empty Proceso becomes the program's file name (also in
// the caller's variable).
void GrabarErrorAux(const QString& Sentencia, QString& Proceso, long NumeroError,
                    const QString& Descripcion);

// Access row for a form (empty: the program itself), with the menu task the user reached it
// by. An empty UsuarioActual takes the database login. The program DU000RI writes no row.
void RegistrarAccesoFormulario(const QString& Formulario);

// The server's date and time to the second; when the server gives none, FECHAOPERHASTA under
// UTILIZARFECHADIA (when it is a date), else the local date and time.
QDateTime FechaServidor();

// Display patterns: "dd/MM/yy HH:mm", "dd/MM/yy", "HH:mm".
QString FmtFechaHora();
QString FmtFecha();
QString FmtHora();
