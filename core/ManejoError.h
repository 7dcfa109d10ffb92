#pragma once
// The shared error handler of everything outside the data-access object: the operator's box
// and one line in QVERR.LOG of the temporary folder.
#include "platform/ui/ErrorVB.h"

#include <QVariant>

// Shows "Ha ocurrido el Siguiente Error (n) …" with `Botones` (absent: 18, Abort/Retry/Ignore
// with the critical icon) under the title "<source>[ - <Rutina>] Aviso al operador!!! - 2 ",
// appends the log line and returns the button pressed; 0 for error number 0 (no box, no
// line). The answer protocol of the callers: 4 retries the failed step, 5 goes on with the
// next, anything else leaves. Nothing that fails inside reaches the caller.
int ManejoError(const plataforma::ErrorVB& CodErr, const QVariant& Botones = QVariant(),
                const QVariant& Rutina = QVariant());

// The log file the handler writes: QVERR.LOG in the temporary folder.
QString RutaLogManejoError();

// The operator's error box and its log line, as both error handlers show them (this one,
// box number 2, and the data layer's DB_Dll::TratamientoErrores, number 5): "Ha ocurrido el
// Siguiente Error (n) <description>" under "<source>[ - <Rutina>] Aviso al operador!!! -
// <caja> ", passwords masked, the line appended to `rutaLog` (none when empty). Returns the
// button pressed; 0 for error number 0 (no box, no line).
int CajaErrorOperador(const plataforma::ErrorVB& CodErr, const QVariant& Botones,
                      const QVariant& Rutina, int caja, const QString& rutaLog);
