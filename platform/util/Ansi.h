#pragma once
// The Windows-1252 code page the suite's files and VB's Chr() use: byte <-> character.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace util {

// The character of an ANSI code (0..255); codes above 255 are taken as Unicode code points.
QChar CaracterAnsi(int codigo);
// Single-byte Windows-1252 text to QString.
QString DecodificarAnsi(const QByteArray& bytes);
// True when the character has a Windows-1252 byte (a half of a surrogate pair never has).
bool EsCaracterAnsi(QChar caracter);
// QString to single-byte Windows-1252 text; a character the code page lacks becomes "?".
QByteArray CodificarAnsi(const QString& texto);

} // namespace util
