#include "lookup/AnchosColumnas.h"

#include "platform/util/ArchivosPrograma.h"

#include "platform/ui/Sistema.h"
#include "platform/util/Ansi.h"
#include "platform/util/Utilidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <cstdio>

namespace anchos {

namespace {

// Windows-1252 bytes of a text; characters the code page lacks become "?".
QByteArray CodificarAnsi(const QString& texto) {
    static const QHash<char16_t, char> altos = [] {
        QHash<char16_t, char> h;
        for (int c = 0x80; c <= 0x9F; ++c)
            h.insert(util::CaracterAnsi(c).unicode(), static_cast<char>(c));
        return h;
    }();
    QByteArray salida;
    salida.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            salida.append(static_cast<char>(u));
        } else {
            salida.append(altos.value(u, '?'));
        }
    }
    return salida;
}

// One field as a sequential read takes it: between double quotes, or up to the next comma.
// False when the line holds no such field at `pos`.
bool LeerCampo(const QString& linea, qsizetype& pos, QString& campo) {
    while (pos < linea.size() && linea[pos] == QLatin1Char(' '))
        ++pos;
    if (pos >= linea.size()) return false;
    if (linea[pos] == QLatin1Char('"')) {
        const qsizetype fin = linea.indexOf(QLatin1Char('"'), pos + 1);
        if (fin < 0) return false;
        campo = linea.mid(pos + 1, fin - pos - 1);
        pos = fin + 1;
        while (pos < linea.size() && linea[pos] == QLatin1Char(' '))
            ++pos;
    } else {
        qsizetype fin = linea.indexOf(QLatin1Char(','), pos);
        if (fin < 0) fin = linea.size();
        campo = linea.mid(pos, fin - pos).trimmed();
        pos = fin;
    }
    if (pos < linea.size() && linea[pos] == QLatin1Char(',')) ++pos;
    return true;
}

QString Comillas(const QString& campo) {
    return QLatin1Char('"') + campo + QLatin1Char('"');
}

} // namespace

QString RutaArchivoAnchos() {
    return util::RutaLecturaPrograma(QString::fromLatin1(NombreArchivoAnchos));
}

std::vector<LineaAnchos> LeerArchivoAnchos(const QString& ruta) {
    std::vector<LineaAnchos> lineas;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) return lineas;
    const QString contenido = util::DecodificarAnsi(archivo.readAll());
    for (QString linea : contenido.split(QLatin1Char('\n'))) {
        if (linea.endsWith(QLatin1Char('\r'))) linea.chop(1);
        if (linea.trimmed().isEmpty()) continue;
        qsizetype pos = 0;
        LineaAnchos l;
        if (!LeerCampo(linea, pos, l.tabla) || !LeerCampo(linea, pos, l.anchos)) break;
        lineas.push_back(std::move(l));
    }
    return lineas;
}

std::vector<double> AnchosDeTexto(const QString& anchos) {
    std::vector<double> valores;
    qsizetype desde = 0;
    for (;;) {
        const qsizetype barra = anchos.indexOf(QLatin1Char('|'), desde);
        if (barra < 0) break;
        valores.push_back(util::UtilidadesGlobal().ValorNumerico(anchos.mid(desde, barra - desde)));
        desde = barra + 1;
    }
    return valores;
}

QString TextoDeAnchos(const std::vector<double>& anchosTwips) {
    QString texto;
    for (double a : anchosTwips) {
        // Single precision, as the widths were always kept.
        const float f = static_cast<float>(a);
        if (std::isfinite(f) && f == std::trunc(f)) {
            texto += QString::number(static_cast<qint64>(f));
        } else {
            texto += QString::number(static_cast<double>(f), 'g', 7);
        }
        texto += QLatin1Char('|');
    }
    return texto;
}

std::vector<std::vector<double>> AnchosDeTabla(const QString& ruta, const QString& tabla) {
    std::vector<std::vector<double>> resultado;
    for (const LineaAnchos& l : LeerArchivoAnchos(ruta))
        if (l.tabla.trimmed().compare(tabla.trimmed(), Qt::CaseInsensitive) == 0)
            resultado.push_back(AnchosDeTexto(l.anchos));
    return resultado;
}

bool GrabarAnchosTabla(const QString& ruta, const QString& tabla,
                       const std::vector<double>& anchosTwips, QString* error) {
    const QString auxiliar =
        QFileInfo(ruta).absoluteDir().filePath(QString::fromLatin1(NombreArchivoAuxiliar));
    QByteArray contenido;
    for (const LineaAnchos& l : LeerArchivoAnchos(ruta)) {
        if (l.tabla.trimmed().compare(tabla.trimmed(), Qt::CaseInsensitive) == 0) continue;
        contenido += CodificarAnsi(Comillas(l.tabla) + QLatin1Char(',') + Comillas(l.anchos));
        contenido += "\r\n";
    }
    contenido +=
        CodificarAnsi(Comillas(tabla) + QLatin1Char(',') + Comillas(TextoDeAnchos(anchosTwips)));
    contenido += "\r\n";

    QFile aux(auxiliar);
    if (!aux.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        aux.write(contenido) != contenido.size() || !aux.flush()) {
        if (error) *error = aux.errorString();
        aux.close();
        QFile::remove(auxiliar);
        return false;
    }
    aux.close();
    // rename() replaces the destination in one step on the same file system.
    if (std::rename(QFile::encodeName(auxiliar).constData(), QFile::encodeName(ruta).constData()) !=
        0) {
        if (error) *error = QStringLiteral("No se pudo reemplazar %1").arg(ruta);
        QFile::remove(auxiliar);
        return false;
    }
    return true;
}

} // namespace anchos
