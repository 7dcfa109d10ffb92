/*
 * Converts query-mask records to and from fixed-width single-byte records, supplies the default
 * set and appends it to the mask file. CodificarMascaraConsulta and DecodificarMascaraConsulta
 * share the field widths declared below, so a record written by one reads back field for field
 * through the other. CrearMascaraConsultas rewrites the file through the platform's locked change
 * cycle, keeping only the whole records already there and encoding each default after them.
 * ExisteArchivo tests readability the way the program reads its own files.
 */
#include "core/ArchivoMascaras.h"

#include "core/TextoUtil.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/Ansi.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/ArchivosPrograma.h"

namespace {

// Field widths in file order; with the two-byte line end they add up to kLargoMascaraConsulta: 100
// + 100 + 500 + 500 + 2 = 1202. Changing one without the constant shifts every field after it.
constexpr int kTitulo = 100, kTabla = 100, kColumnas = 500, kCondicion = 500;

// The text is cut to `ancho` characters before padding, so an over-long value is truncated rather
// than pushing the later fields; "AB" with width 4 gives "AB  ". Padding happens before encoding,
// so the width counts characters, which the single-byte encoding turns into as many bytes.
QByteArray Campo(const QString& texto, int ancho) {
    return util::CodificarAnsi(texto.left(ancho).leftJustified(ancho, u' '));
}

} // namespace

// The four padded fields are joined in file order and closed with CR LF; reserving the full length
// first means one allocation.
QByteArray CodificarMascaraConsulta(const TipoMascaraConsulta& r) {
    QByteArray bytes;
    bytes.reserve(kLargoMascaraConsulta);
    bytes += Campo(r.Titulo, kTitulo);
    bytes += Campo(r.Tabla, kTabla);
    bytes += Campo(r.Columnas, kColumnas);
    bytes += Campo(r.Condicion, kCondicion);
    bytes += "\r\n";
    return bytes;
}

// Longer input is cut and shorter input blank-padded first, so each mid() below always has its
// full span; a 10-byte input gives a title of those 10 bytes plus 90 blanks and three all-blank
// fields.
TipoMascaraConsulta DecodificarMascaraConsulta(const QByteArray& bytes) {
    const QByteArray completo =
        bytes.left(kLargoMascaraConsulta).leftJustified(kLargoMascaraConsulta, ' ');
    TipoMascaraConsulta r;
    r.Titulo = util::DecodificarAnsi(completo.mid(0, kTitulo));
    r.Tabla = util::DecodificarAnsi(completo.mid(kTitulo, kTabla));
    r.Columnas = util::DecodificarAnsi(completo.mid(kTitulo + kTabla, kColumnas));
    r.Condicion = util::DecodificarAnsi(completo.mid(kTitulo + kTabla + kColumnas, kCondicion));
    return r;
}

QVector<TipoMascaraConsulta> MascarasPredeterminadas() {
    return {
        {QStringLiteral("ARTICULOS"), QStringLiteral("V_MA_ARTICULOS"),
         QStringLiteral("|DESCRIPCION|IDARTICULO|"), QString()},
        {QStringLiteral("CLIENTES"), QStringLiteral("VT_CLIENTES"),
         QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"), QString()},
        {QStringLiteral("PROVEEDORES"), QStringLiteral("VT_PROVEEDORES"),
         QStringLiteral("|RAZON_SOCIAL|CODIGO|"), QString()},
        {QStringLiteral("CONTACTOS"), QStringLiteral("MA_CONTACTOS"),
         QStringLiteral("|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"), QString()},
        {QStringLiteral("VENDEDORES"), QStringLiteral("V_TA_VENDEDORES"),
         QStringLiteral("|NOMBRE|IDVENDEDOR|"), QString()},
        {QStringLiteral("TECNICOS"), QStringLiteral("V_TA_TECNICOS"),
         QStringLiteral("|NOMBRE|IDTECNICO|"), QString()},
        {QStringLiteral("MANTENIMIENTOS"), QStringLiteral("V_MA_MANTENIMIENTOS"),
         QStringLiteral("|DESCRIPCION|CODIGO|"), QString()},
        {QStringLiteral("CUENTAS"), QStringLiteral("MA_CUENTAS"),
         QStringLiteral("|DESCRIPCION|CODIGO|"), QString()},
        {QStringLiteral("TAREAS"), QStringLiteral("V_TA_Tareas"),
         QStringLiteral("|Descripcion|IdTarea|"), QString()},
        {QStringLiteral("UnidadNegocio"), QStringLiteral("V_TA_UnidadNegocio"),
         QStringLiteral("|Descripcion|Codigo|"), QString()},
        {QStringLiteral("DEPOSITO"), QStringLiteral("V_TA_DEPOSITO"),
         QStringLiteral("|Descripcion|IdDeposito|"), QString()},
    };
}

QString RutaMascaraConsultas() {
    return util::RutaLecturaPrograma(QStringLiteral("consultas.qvx"));
}

bool CrearMascaraConsultas(const QString& Ruta, bool esperar) {
    const auto fallo = [&](const QString& detalle) {
        return plataforma::ErrorVB(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") +
                                           Ruta + QStringLiteral(" (") + detalle +
                                           QStringLiteral(")"));
    };
    QString error;
    const util::ResultadoCambio resultado = util::CambiarArchivoPropioConEspera(
        Ruta,
        [](QByteArray& datos, QString*) {
            // Integer division drops a partial last record: a 2,500-byte file keeps 2 × 1202 =
            // 2,404 bytes, and the defaults follow from there, so records stay on 1,202-byte
            // boundaries.
            datos.truncate(datos.size() / kLargoMascaraConsulta * kLargoMascaraConsulta);
            // `r` is a copy, so trimming leaves the default list unchanged; Titulo and Columnas
            // are trimmed before padding, while Tabla is written as it stands.
            for (TipoMascaraConsulta r : MascarasPredeterminadas()) {
                r.Titulo = RecortarBlancos(r.Titulo);
                r.Columnas = RecortarBlancos(r.Columnas);
                datos += CodificarMascaraConsulta(r);
            }
            return true;
        },
        esperar ? util::kEsperaBloqueoMs : 0, &error);
    // Only the no-wait caller treats a busy file as a quiet false; a busy result after waiting, or
    // any other result but Escrito, raises error 75 carrying the platform's detail text.
    if (resultado == util::ResultadoCambio::Ocupado && !esperar) return false;
    if (resultado != util::ResultadoCambio::Escrito) throw fallo(error);
    return true;
}

bool ExisteArchivo(const QString& Ruta) {
    QString ruta = Ruta;
    // Quotes are removed before the empty check, so a path made only of quotes counts as empty and
    // gives false.
    ruta.remove(u'"');
    if (ruta.isEmpty()) return false;
    ruta = util::ArchivoIni::UbicarArchivo(ruta);
    // Opened the program's way: a FIFO or a link at the path is no file and never waits.
    return util::LeerArchivoPropio(ruta).Leido();
}
