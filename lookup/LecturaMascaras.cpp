#include "lookup/LecturaMascaras.h"

#include "core/ArchivoMascaras.h"
#include "core/TextoUtil.h"

#include "platform/util/ArchivoSeguro.h"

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

// Calls `f` with each record until it returns true. The file is read once through the safe
// reader (a regular file of a sensible size, never a link or a FIFO put there after a check),
// then walked in memory; a trailing fragment is still handed over.
template <class F> void RecorrerMascaras(const QString& ruta, F f) {
    if (ruta.isEmpty()) return;
    const util::LecturaArchivo lectura = util::LeerArchivoPropio(ruta);
    if (!lectura.Leido()) return;
    const QByteArray& datos = lectura.datos;
    for (qsizetype desde = 0; desde < datos.size(); desde += LargoRegistroMascara)
        if (f(DecodificarMascara(datos.mid(desde, LargoRegistroMascara)))) return;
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
