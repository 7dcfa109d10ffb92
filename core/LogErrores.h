#pragma once
// The error log QVERR.LOG: one line per answered error, written by both error boxes (the
// data layer's and the shared handler).
#include <QDateTime>
#include <QString>

// The answer word of a button: 4 "Reintentar", 5 "Ignorar", 3 "Abortar", 2 "Cancelar",
// 6 "Sí", 7 "No"; any other value gives "".
QString PalabraRespuesta(int boton);

// "MM-DD-YYYY HH:MM:SS Rutina: <- rutina> Mensaje <mensaje> Respondió : <word>\r\n".
// A null `rutina` means the caller passed none (nothing between " Rutina: " and " Mensaje ").
// The line is always one line: line breaks and other control characters of the routine and
// the message are written escaped ("\r", "\n", "\xNN"), and a message longer than
// LargoMaximoMensajeLog characters is cut, ending in " […]".
QString LineaLogErrores(const QDateTime& momento, const QString& rutina, const QString& mensaje,
                        int boton);
inline constexpr int LargoMaximoMensajeLog = 4000;

// Appends the line (UTF-8), whole or not at all: a disk that fills midway keeps none of it,
// and a line never runs into a cut one before it. Never throws. A symbolic link, a FIFO or any
// other non-regular file, or a file of another user, at the path is refused without waiting; a new
// file is readable by its owner only. When the path refuses the line (those cases, a log in a
// shared folder this user may not write, a missing folder) it goes to the same name in the user's
// own data folder, RutaLogUsuario; false only when neither could take it.
bool AgregarAlLog(const QString& ruta, const QString& linea);

// The user's own log for a log at `ruta`: its file name in util::CarpetaDatosUsuario().
QString RutaLogUsuario(const QString& ruta);
