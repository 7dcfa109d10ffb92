#pragma once
// The user's settings files of the program (the forms' options, the preview's habits): INI
// files under the user's settings folder, "rp_tolvexa/<nombre>.ini", where
// QSettings::setPath(IniFormat, UserScope, ...) points (tests redirect it).
//
// They are read the way every file of the program is (ArchivoSeguro.h): a link, FIFO or other
// non-regular file at the path, or one far larger than settings ever are, is neither read nor
// written; the settings then start from their defaults and what the user changes is kept
// for the session only. Settings are cosmetic: nobody is asked about a bad file.
#include <QSettings>
#include <QString>

namespace util {

// The settings file's path for `nombre` ("formularios" -> ".../rp_tolvexa/formularios.ini").
QString RutaAjustesUsuario(const QString& nombre);

// The settings of `nombre`, as above.
QSettings AjustesUsuario(const QString& nombre);

// Writes the settings out now. When they cannot be written the operator is told which file
// (the earlier file stays as it was); false then.
bool GuardarAjustes(QSettings& ajustes);

} // namespace util
