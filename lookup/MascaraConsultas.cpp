#include "lookup/MascaraConsultas.h"

#include "core/TextoUtil.h"
#include "platform/util/Ansi.h"

#include <QFile>
#include <QFileInfo>

namespace consultas {

namespace {

constexpr int AnchoTitulo = 100;
constexpr int AnchoTabla = 100;
constexpr int AnchoColumnas = 500;
constexpr int AnchoCondicion = 500;

// Fields of a damaged record (or of the file's trailing fragment) may hold NUL or 0xFF
// bytes; neither belongs to a name, a column list or a condition.
QString Limpiar(const QString& campo) {
    QString limpio;
    limpio.reserve(campo.size());
    for (QChar c : campo)
        if (c.unicode() != 0 && c.unicode() != 0xFF) limpio += c;
    return RecortarBlancos(limpio);
}

} // namespace

MascaraConsulta DecodificarMascara(const QByteArray& registro) {
    QByteArray bytes = registro.left(LargoRegistroMascara);
    if (bytes.size() < LargoRegistroMascara)
        bytes.append(LargoRegistroMascara - bytes.size(), '\0');
    int desde = 0;
    auto campo = [&](int ancho) {
        const QString texto = util::DecodificarAnsi(bytes.mid(desde, ancho));
        desde += ancho;
        return texto;
    };
    MascaraConsulta m;
    m.titulo = Limpiar(campo(AnchoTitulo));
    m.tabla = Limpiar(campo(AnchoTabla));
    m.columnas = Limpiar(campo(AnchoColumnas));
    m.condicion = Limpiar(campo(AnchoCondicion));
    return m;
}

namespace {

// Calls `f` with each record until it returns true. Only a regular file is read, and the
// loop ends on the first short or failed read, so nothing can keep it reading forever.
template <class F> void RecorrerMascaras(const QString& ruta, F f) {
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) return;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) return;
    for (;;) {
        const QByteArray registro = archivo.read(LargoRegistroMascara);
        if (registro.isEmpty()) return;
        if (f(DecodificarMascara(registro))) return;
        if (registro.size() < LargoRegistroMascara) return;
    }
}

} // namespace

std::vector<MascaraConsulta> LeerMascaras(const QString& ruta) {
    std::vector<MascaraConsulta> mascaras;
    RecorrerMascaras(ruta, [&](MascaraConsulta m) {
        mascaras.push_back(std::move(m));
        return false;
    });
    return mascaras;
}

std::optional<MascaraConsulta> BuscarMascara(const QString& ruta, const QString& tabla) {
    const QString buscada = RecortarBlancos(tabla);
    std::optional<MascaraConsulta> hallada;
    RecorrerMascaras(ruta, [&](MascaraConsulta m) {
        if (m.tabla.compare(buscada, Qt::CaseInsensitive) != 0) return false;
        hallada = std::move(m);
        return true;
    });
    return hallada;
}

} // namespace consultas
