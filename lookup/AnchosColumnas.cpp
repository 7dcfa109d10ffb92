#include "lookup/AnchosColumnas.h"

#include "platform/util/ArchivosPrograma.h"

#include "platform/ui/ErrorVB.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Ansi.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/Utilidades.h"

#include <QHash>
#include <cmath>
#include <limits>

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

// One line of the file: its bytes without the line end, and its fields when it reads.
struct LineaArchivo {
    QByteArray bytes;
    bool leida = false;
    LineaAnchos anchos;
};

std::vector<LineaArchivo> LineasDeBytes(const QByteArray& datos) {
    std::vector<LineaArchivo> lineas;
    for (QByteArray bytes : datos.split('\n')) {
        if (bytes.endsWith('\r')) bytes.chop(1);
        if (bytes.trimmed().isEmpty()) continue;
        LineaArchivo l;
        l.bytes = bytes;
        const QString linea = util::DecodificarAnsi(bytes);
        qsizetype pos = 0;
        l.leida = LeerCampo(linea, pos, l.anchos.tabla) && LeerCampo(linea, pos, l.anchos.anchos);
        lineas.push_back(std::move(l));
    }
    return lineas;
}

std::vector<LineaArchivo> LineasArchivo(const QString& ruta) {
    const util::LecturaArchivo lectura = util::LeerArchivoPropio(ruta, kLimiteArchivoAnchos);
    return lectura.Leido() ? LineasDeBytes(lectura.datos) : std::vector<LineaArchivo>{};
}

// Twips a column can sensibly have: up to about 5 metres of screen.
constexpr double kAnchoMaximoTwips = 288000;

double AnchoLeido(const QString& texto) {
    double valor = std::numeric_limits<double>::quiet_NaN();
    try {
        valor = util::UtilidadesGlobal().ValorNumerico(texto);
    } catch (const plataforma::ErrorVB&) {
    }
    if (!(valor >= 0 && valor <= kAnchoMaximoTwips))
        return std::numeric_limits<double>::quiet_NaN();
    return valor;
}

} // namespace

QString RutaArchivoAnchos() {
    return util::RutaLecturaPrograma(QString::fromLatin1(NombreArchivoAnchos));
}

std::vector<LineaAnchos> LeerArchivoAnchos(const QString& ruta) {
    std::vector<LineaAnchos> lineas;
    for (const LineaArchivo& l : LineasArchivo(ruta))
        if (l.leida) lineas.push_back(l.anchos);
    return lineas;
}

std::vector<double> AnchosDeTexto(const QString& anchos) {
    std::vector<double> valores;
    qsizetype desde = 0;
    for (;;) {
        const qsizetype barra = anchos.indexOf(QLatin1Char('|'), desde);
        if (barra < 0) break;
        valores.push_back(AnchoLeido(anchos.mid(desde, barra - desde)));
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
    const QByteArray linea =
        CodificarAnsi(Comillas(tabla) + QLatin1Char(',') + Comillas(TextoDeAnchos(anchosTwips))) +
        "\r\n";
    // Another program of the suite (or another copy of this one) may be saving its widths at
    // the same moment: the read and the rewrite are one locked cycle.
    return util::CambiarArchivoPropio(
        ruta,
        [&](QByteArray& contenido, QString*) {
            // Every other line stays byte for byte, a line this reader cannot make sense of
            // included: it may be another program's, and dropping it would lose what follows.
            QByteArray nuevo;
            for (const LineaArchivo& l : LineasDeBytes(contenido)) {
                if (l.leida &&
                    l.anchos.tabla.trimmed().compare(tabla.trimmed(), Qt::CaseInsensitive) == 0)
                    continue;
                nuevo += l.bytes;
                nuevo += "\r\n";
            }
            contenido = nuevo + linea;
            return true;
        },
        error, false, kLimiteArchivoAnchos);
}

} // namespace anchos
