#include "lookup/LecturaMascaras.h"

#include "core/ArchivoMascaras.h"
#include "core/TextoUtil.h"

#include <QFile>
#include <QFileInfo>

namespace consultas {

namespace {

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
    const TipoMascaraConsulta campos = DecodificarMascaraConsulta(registro);
    return {Limpiar(campos.Titulo), Limpiar(campos.Tabla), Limpiar(campos.Columnas),
            Limpiar(campos.Condicion)};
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
