#pragma once
// The maker's INI reader, with the rules of the Windows profile calls it replaces: sections
// and keys compared without regard to case, blanks around names and values ignored, ";"
// comment lines, the first section and key of a name win, a value enclosed in a pair of
// quotes loses them. Files are single-byte Windows-1252 text. One program-wide instance,
// created on first use.
#include <QString>
#include <QVariant>

namespace util {

class ArchivoIni {
public:
    // The key's value, else `porDefecto` as text (also when the file is missing or
    // unreadable, and when it is not a regular file or is far too large: see ArchivoSeguro.h). A
    // relative `archivo` is taken in the program folder; its name is looked up in its folder
    // without regard to case ("du000ri.ini" finds "DU000ri.INI").
    QString LeerValorIni(const QString& archivo, const QString& seccion, const QString& clave,
                         const QVariant& porDefecto = QVariant()) const;

    // The existing file whose name equals the last part of `ruta` without regard to case
    // (the exact name first, then the first in name order), or `ruta` itself when none.
    static QString UbicarArchivo(const QString& ruta);
};

// The program-wide instance.
ArchivoIni& ArchivoIniGlobal();

} // namespace util
