// Object-name text functions of DB_Dll: parts of dotted names, brackets, connection tails and
// folders. They touch no connection.
#include "data/DB_Dll.h"

using plataforma::ErrorVB;

namespace {

// VB's Left$ and Mid$ with their invalid-argument error for a negative length, so that a
// malformed name never reads outside the text.
QString izquierda(const QString& texto, qsizetype largo, const char* rutina) {
    if (largo < 0)
        throw ErrorVB(plataforma::ErroresVB::LlamadaInvalida,
                      QStringLiteral("Llamada a procedimiento o argumento no válido"),
                      QString::fromLatin1(rutina));
    return texto.left(largo);
}

QString medio(const QString& texto, qsizetype desde, qsizetype largo, const char* rutina) {
    if (largo < 0)
        throw ErrorVB(plataforma::ErroresVB::LlamadaInvalida,
                      QStringLiteral("Llamada a procedimiento o argumento no válido"),
                      QString::fromLatin1(rutina));
    return texto.mid(desde, largo);
}

} // namespace

QString DB_Dll::stSTF(QString& rsName, int rnPart) {
    const qsizetype punto = rsName.indexOf(QLatin1Char('.'));
    if (punto < 0) return rsName;
    if (rsName.indexOf(QLatin1Char('.'), punto + 1) < 0)
        return rnPart == 0 ? rsName.left(punto) : rsName.mid(punto + 1);
    return StripOwner(rsName);
}

QString DB_Dll::AddBrackets(const QString& rObjName) {
    if (rObjName.contains(QLatin1Char(' ')) && !rObjName.startsWith(QLatin1Char('[')))
        return QLatin1Char('[') + rObjName + QLatin1Char(']');
    return rObjName;
}

QString DB_Dll::StripConnect(const QString& rsTblName) {
    const qsizetype flecha = rsTblName.indexOf(QLatin1String("->"));
    if (flecha < 0) return rsTblName;
    // Drops the blank before "->" as well: "Clientes -> Conta" gives "Clientes".
    return izquierda(rsTblName, flecha - 1, "StripConnect");
}

QString DB_Dll::StripBrackets(const QString& rsObjName) {
    if (!rsObjName.startsWith(QLatin1Char('['))) return rsObjName;
    return medio(rsObjName, 1, rsObjName.size() - 2, "StripBrackets");
}

QString DB_Dll::StripOwner(QString& rsTblName) {
    const qsizetype punto = rsTblName.indexOf(QLatin1Char('.'));
    if (punto >= 0) rsTblName = rsTblName.mid(punto + 1);
    return rsTblName;
}

QString DB_Dll::StripFileName(const QString& rsFileName) {
    const qsizetype barra = rsFileName.lastIndexOf(QLatin1Char('\\'));
    return barra < 0 ? QString(QLatin1String("")) : rsFileName.left(barra);
}
