/*
 * Reads one value from a Windows-1252 INI file with profile-like rules. LeerValorIni resolves a
 * relative path in the program folder and lets UbicarArchivo find a case-insensitive name match.
 * It reads the bytes through LeerArchivoPropio, decodes them, then scans line by line, trimming
 * with recortar and comparing names with igual. Once the wanted section has been entered, the next
 * header ends the scan, so a later section of the same name is never consulted. ArchivoIniGlobal
 * hands out one function-local static instance.
 */
#include "platform/util/ArchivoIni.h"

#include "platform/ui/Sistema.h"
#include "platform/util/Ansi.h"
#include "platform/util/ArchivoSeguro.h"

#include <QDir>
#include <QFileInfo>

namespace util {

namespace {

// Blanks and tabs only, as the profile calls trim.
QString recortar(QStringView s) {
    qsizetype inicio = 0, fin = s.size();
    auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (inicio < fin && blanco(s[inicio]))
        ++inicio;
    while (fin > inicio && blanco(s[fin - 1]))
        --fin;
    return s.sliced(inicio, fin - inicio).toString();
}

bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ArchivoIni::UbicarArchivo(const QString& ruta) {
    const QFileInfo info(ruta);
    // A path that already exists wins before any listing, so a case-only match is looked for only
    // when the exact name is missing.
    if (info.exists()) return ruta;
    const QDir carpeta = info.dir();
    const QString nombre = info.fileName();
    if (nombre.isEmpty()) return ruta;
    const QStringList entradas =
        carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The listing is sorted by name, so among several case variants the first in name order is
    // returned.
    for (const QString& e : entradas)
        if (igual(e, nombre)) return carpeta.filePath(e);
    return ruta;
}

QString ArchivoIni::LeerValorIni(const QString& archivo, const QString& seccion,
                                 const QString& clave, const QVariant& porDefecto) const {
    const QString defecto = porDefecto.isValid() ? porDefecto.toString() : QString();
    QString ruta = archivo.trimmed();
    if (ruta.isEmpty()) return defecto;
    if (QFileInfo(ruta).isRelative()) ruta = QDir(plataforma::CarpetaPrograma()).filePath(ruta);
    // A link, FIFO or oversized file reads as missing, as an unreadable one always did.
    const LecturaArchivo lectura = LeerArchivoPropio(UbicarArchivo(ruta));
    if (!lectura.Leido()) return defecto;
    const QString texto = DecodificarAnsi(lectura.datos);

    const QString buscada = recortar(seccion);
    const QString claveBuscada = recortar(clave);
    if (claveBuscada.isEmpty()) return defecto;
    bool enSeccion = false;
    bool seccionVista = false;
    for (QStringView linea : QStringView(texto).split(QLatin1Char('\n'))) {
        const QString l = recortar(linea.endsWith(QLatin1Char('\r')) ? linea.chopped(1) : linea);
        if (l.isEmpty() || l.startsWith(QLatin1Char(';'))) continue;
        if (l.startsWith(QLatin1Char('['))) {
            // Only the first section of a name counts.
            if (seccionVista) break;
            const qsizetype cierre = l.indexOf(QLatin1Char(']'));
            // An unclosed header takes the rest of the line as its name, and "[ Datos ]" yields
            // "Datos".
            const QString nombre =
                recortar(QStringView(l).sliced(1, (cierre < 0 ? l.size() : cierre) - 1));
            enSeccion = igual(nombre, buscada);
            seccionVista = enSeccion;
            continue;
        }
        if (!enSeccion) continue;
        // Splits at the first '=', so a value may itself contain '='; lines without one are
        // skipped.
        const qsizetype igualdad = l.indexOf(QLatin1Char('='));
        if (igualdad < 0) continue;
        if (!igual(recortar(QStringView(l).first(igualdad)), claveBuscada)) continue;
        QString valor = recortar(QStringView(l).sliced(igualdad + 1));
        // Only a matching pair is stripped: "\"a\"" gives a, while "\"a'" stays as it is.
        if (valor.size() >= 2 &&
            (valor.front() == QLatin1Char('"') || valor.front() == QLatin1Char('\'')) &&
            valor.back() == valor.front())
            valor = valor.sliced(1, valor.size() - 2);
        return valor;
    }
    return defecto;
}

ArchivoIni& ArchivoIniGlobal() {
    static ArchivoIni instancia;
    return instancia;
}

} // namespace util
