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
QString LineaLogErrores(const QDateTime& momento, const QString& rutina, const QString& mensaje,
                        int boton);

// Appends the line (UTF-8). Never throws; false when the file could not be written.
// With `sinSeguirEnlaces`, a symbolic link at the path is refused and a new file is created
// readable by its owner only (the log of a shared temporary folder).
bool AgregarAlLog(const QString& ruta, const QString& linea, bool sinSeguirEnlaces = false);
