#include "platform/engine/Exportar.h"

#include "platform/ui/ErrorVB.h"
#include "platform/util/ArchivoSeguro.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>
#include <xlsxwriter.h>

namespace motor {

namespace {

plataforma::ErrorVB NoSePuedeEscribir(const QString& ruta, const QString& motivo = QString()) {
    return plataforma::ErrorVB(
        plataforma::ErroresVB::RutaNoEncontrada,
        motivo.isEmpty() ? QStringLiteral("No se puede escribir el archivo %1").arg(ruta) : motivo);
}

bool EsNumero(const QVariant& v) {
    const auto id = v.typeId();
    return id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Int ||
           id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong;
}

bool EsFecha(const QVariant& v) {
    return v.typeId() == QMetaType::QDate;
}

// What a spreadsheet number format says about decimals: the first section only.
struct FormatoNumero {
    bool general = true;
    int decimales = 0;
    bool porcentaje = false;
};

FormatoNumero LeerFormato(const QString& formato) {
    FormatoNumero f;
    const QString seccion = formato.section(QLatin1Char(';'), 0, 0);
    if (seccion.trimmed().isEmpty()) return f;
    f.general = false;
    f.porcentaje = seccion.contains(QLatin1Char('%'));
    const qsizetype punto = seccion.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        for (qsizetype i = punto + 1; i < seccion.size(); ++i) {
            const QChar c = seccion[i];
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                ++f.decimales;
            else
                break;
        }
    return f;
}

QString NumeroCsv(double valor, const QString& formato) {
    if (!std::isfinite(valor)) return QString();
    const FormatoNumero f = LeerFormato(formato);
    QString texto;
    if (f.general) {
        texto = QString::number(valor, 'g', 15);
    } else {
        texto = QString::number(f.porcentaje ? valor * 100 : valor, 'f', f.decimales);
        if (f.porcentaje) texto += QLatin1Char('%');
    }
    // "-0,00" reads oddly and sorts apart from zero.
    if (texto.startsWith(QLatin1Char('-')) && texto.mid(1).toDouble() == 0) texto.remove(0, 1);
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto;
}

// A spreadsheet reads a field that starts with one of these as a formula, so a description
// such as "=HYPERLINK(...)" would run on opening; an apostrophe keeps it text. Spreadsheets
// skip a leading tab or line break before they look, so those do not hide a formula.
bool PareceFormula(const QString& texto) {
    qsizetype i = 0;
    while (i < texto.size() && (texto[i] == QLatin1Char('\t') || texto[i] == QLatin1Char('\r') ||
                                texto[i] == QLatin1Char('\n')))
        ++i;
    return i < texto.size() && QStringLiteral("=+-@").contains(texto[i]);
}

QString CampoCsv(QString texto) {
    if (PareceFormula(texto)) texto.prepend(QLatin1Char('\''));
    const bool comillas = texto.contains(QLatin1Char(';')) || texto.contains(QLatin1Char('"')) ||
                          texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r')) ||
                          (!texto.isEmpty() && (texto.front().isSpace() || texto.back().isSpace()));
    if (!comillas) return texto;
    QString doble = texto;
    doble.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doble + QLatin1Char('"');
}

QString TextoCelda(const CeldaExportable& celda) {
    if (celda.valor.isNull()) return QString();
    if (EsNumero(celda.valor)) return NumeroCsv(celda.valor.toDouble(), celda.formato);
    if (EsFecha(celda.valor)) return celda.valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return celda.valor.toString();
}

// The length of NumeroCsv(valor, ...) for a format already read, without building the text.
qsizetype LargoNumeroCsv(double valor, const FormatoNumero& f, const QString& formato) {
    if (!std::isfinite(valor)) return 0;
    char texto[128];
    const auto [fin, error] =
        f.general
            ? std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::general, 15)
            : std::to_chars(texto, texto + sizeof texto, f.porcentaje ? valor * 100 : valor,
                            std::chars_format::fixed, f.decimales);
    if (error != std::errc()) return NumeroCsv(valor, formato).size();
    qsizetype largo = fin - texto;
    if (f.porcentaje && !f.general) ++largo;
    // NumeroCsv drops the sign of a value that shows as zero.
    if (texto[0] == '-' && std::all_of(texto + 1, fin, [](char c) { return c == '0' || c == '.'; }))
        --largo;
    return largo;
}

// The width pass looks at every cell of the report: it measures TextoCelda's length without
// building the text, and reads each column's number format once while it stays the same.
class MedidaCeldas {
public:
    qsizetype Largo(const CeldaExportable& celda, std::size_t columna) {
        const QVariant& v = celda.valor;
        if (v.isNull()) return 0;
        if (v.typeId() == QMetaType::QString)
            return static_cast<const QString*>(v.constData())->size();
        if (EsFecha(v)) return 10; // dd/MM/yyyy
        if (!EsNumero(v)) return TextoCelda(celda).size();
        if (columnas_.size() <= columna) columnas_.resize(columna + 1);
        Columna& c = columnas_[columna];
        // The cells of a column usually share the very same format text.
        if (!c.leido || (!c.formato.isSharedWith(celda.formato) && c.formato != celda.formato)) {
            c.formato = celda.formato;
            c.numero = LeerFormato(celda.formato);
            c.leido = true;
        }
        return LargoNumeroCsv(v.toDouble(), c.numero, celda.formato);
    }

private:
    struct Columna {
        bool leido = false;
        QString formato;
        FormatoNumero numero;
    };
    std::vector<Columna> columnas_;
};

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\ and no outer quote.
// Sheets after the first carry their number: "Título (2)".
QString NombreHoja(const QString& titulo, int numero = 1) {
    QString nombre;
    for (const QChar c : titulo)
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.isPrint()) nombre += c;
    nombre = nombre.trimmed();
    while (nombre.startsWith(QLatin1Char('\'')))
        nombre.remove(0, 1);
    const QString sufijo = numero > 1 ? QStringLiteral(" (%1)").arg(numero) : QString();
    nombre = nombre.left(31 - sufijo.size());
    while (nombre.endsWith(QLatin1Char('\'')))
        nombre.chop(1);
    nombre = nombre.trimmed();
    return (nombre.isEmpty() ? QStringLiteral("Reporte") : nombre) + sufijo;
}

// Excel's own limit of a sheet; the rows beyond it continue on another sheet.
constexpr lxw_row_t kFilasPorHoja = LXW_ROW_MAX;

// A NUL would end the text where the writer takes it: the NUL is shown as the replacement
// mark and the rest of the text kept.
QByteArray TextoCeldaXlsx(const QString& texto) {
    QString limpio = texto.left(32767);
    limpio.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    return limpio.toUtf8();
}

class LibroXlsx {
public:
    explicit LibroXlsx(const QByteArray& archivo) {
        lxw_workbook_options opciones{};
        // Rows go straight to disk: a report of thousands of pages keeps little in memory.
        opciones.constant_memory = LXW_TRUE;
        libro_ = workbook_new_opt(archivo.constData(), &opciones);
    }
    ~LibroXlsx() {
        // A workbook never closed still owns its memory; close() frees it even when it fails.
        if (libro_) workbook_close(libro_);
    }
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;

    lxw_workbook* libro() const { return libro_; }
    bool Cerrar() {
        const lxw_error error = workbook_close(libro_);
        libro_ = nullptr;
        return error == LXW_NO_ERROR;
    }

    // The format of a cell of column `columna`. Consecutive cells of a column mostly ask for
    // the same one, so that is looked at before the map keyed by text.
    lxw_format* Formato(std::size_t columna, const QString& numero, bool negrita, int sangria) {
        if (recientes_.size() <= columna) recientes_.resize(columna + 1);
        Reciente& r = recientes_[columna][negrita ? 1 : 0];
        if (r.formato && r.sangria == sangria &&
            (r.numero.isSharedWith(numero) || r.numero == numero))
            return r.formato;
        r = Reciente{numero, sangria, Formato(numero, negrita, sangria)};
        return r.formato;
    }

    lxw_format* Formato(const QString& numero, bool negrita, int sangria) {
        const auto clave = std::make_tuple(numero, negrita, sangria);
        auto it = formatos_.find(clave);
        if (it != formatos_.end()) return it->second;
        lxw_format* f = workbook_add_format(libro_);
        if (!numero.isEmpty()) format_set_num_format(f, numero.toUtf8().constData());
        if (negrita) format_set_bold(f);
        if (sangria > 0) format_set_indent(f, uint8_t(std::min(sangria, 15)));
        formatos_.emplace(clave, f);
        return f;
    }

private:
    struct Reciente {
        QString numero;
        int sangria = 0;
        lxw_format* formato = nullptr;
    };
    lxw_workbook* libro_ = nullptr;
    std::map<std::tuple<QString, bool, int>, lxw_format*> formatos_;
    std::vector<std::array<Reciente, 2>> recientes_; // by column, plain and bold
};

// The workbook at `archivo`. Returns 0, or the system error number of the failure (EIO when
// the writer gives none); `*detenido` tells that `avance` stopped it.
int EscribirXlsx(const std::vector<FilaExportable>& filas, const QString& titulo,
                 const QString& archivo, const AvanceSalida& avance, bool* detenido) {
    LibroXlsx libro(QFile::encodeName(archivo));
    if (!libro.libro()) return errno ? errno : EIO;
    // Column widths before any row: in constant-memory mode rows are written as they come.
    std::vector<double> anchos;
    MedidaCeldas medida;
    for (const auto& fila : filas)
        for (std::size_t c = 0; c < fila.celdas.size(); ++c) {
            if (anchos.size() <= c) anchos.resize(c + 1, 8);
            const double largo = double(medida.Largo(fila.celdas[c], c)) + 2;
            anchos[c] = std::clamp(largo, anchos[c], 60.0);
        }
    const FilaExportable* encabezado =
        !filas.empty() && filas.front().tipo == FilaExportable::Tipo::Encabezado ? &filas.front()
                                                                                 : nullptr;

    lxw_worksheet* hoja = nullptr;
    int hojas = 0;
    lxw_row_t r = 0;
    const auto nuevaHoja = [&] {
        ++hojas;
        hoja = workbook_add_worksheet(libro.libro(), NombreHoja(titulo, hojas).toUtf8());
        if (!hoja && hojas == 1) hoja = workbook_add_worksheet(libro.libro(), "Reporte");
        if (!hoja) return false;
        for (std::size_t c = 0; c < anchos.size(); ++c)
            worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), anchos[c], nullptr);
        if (encabezado) worksheet_freeze_panes(hoja, 1, 0);
        r = 0;
        return true;
    };
    const auto escribirFila = [&](const FilaExportable& fila) {
        const bool negrita = fila.negrita;
        for (std::size_t c = 0; c < fila.celdas.size(); ++c) {
            const CeldaExportable& celda = fila.celdas[c];
            const lxw_col_t col = lxw_col_t(c);
            if (celda.valor.isNull()) continue;
            if (EsNumero(celda.valor)) {
                const double v = celda.valor.toDouble();
                if (std::isfinite(v))
                    worksheet_write_number(hoja, r, col, v,
                                           libro.Formato(c, celda.formato, negrita, 0));
            } else if (EsFecha(celda.valor)) {
                const QDate d = celda.valor.toDate();
                lxw_datetime fecha{d.year(), d.month(), d.day(), 0, 0, 0};
                const QString formato =
                    celda.formato.isEmpty() ? QStringLiteral("dd/mm/yyyy") : celda.formato;
                worksheet_write_datetime(hoja, r, col, &fecha,
                                         libro.Formato(c, formato, negrita, 0));
            } else {
                // Group levels show as indentation of the row's first text.
                const int sangria = (c == 0 && fila.tipo != FilaExportable::Tipo::Encabezado &&
                                     fila.tipo != FilaExportable::Tipo::TotalGeneral)
                                        ? fila.nivel
                                        : 0;
                const QByteArray texto = TextoCeldaXlsx(celda.valor.toString());
                worksheet_write_string(hoja, r, col, texto.constData(),
                                       libro.Formato(c, QString(), negrita, sangria));
            }
        }
        ++r;
    };

    const int total = int(std::min<std::size_t>(filas.size(), INT_MAX));
    if (avance && !avance(0, total)) return *detenido = true, 0;
    if (!nuevaHoja()) return EIO;
    int hechas = 0;
    for (const auto& fila : filas) {
        // Often enough for a progress bar, seldom enough to cost nothing.
        if (avance && ++hechas % 512 == 0 && !avance(hechas, total)) return *detenido = true, 0;
        if (r == kFilasPorHoja) {
            // A full sheet: the report goes on in the next one, under the same heading.
            if (!nuevaHoja()) return EIO;
            if (encabezado) escribirFila(*encabezado);
        }
        escribirFila(fila);
    }
    lxw_doc_properties propiedades{};
    QByteArray tituloUtf8 = titulo.toUtf8();
    propiedades.title = tituloUtf8.data();
    workbook_set_properties(libro.libro(), &propiedades);
    errno = 0;
    if (!libro.Cerrar()) return errno ? errno : EIO;
    // A workbook is a zip archive, whole only with its closing record at the very end.
    QFile escrito(archivo);
    if (!escrito.open(QIODevice::ReadOnly) || escrito.size() < 22 ||
        !escrito.seek(escrito.size() - 22) || !escrito.read(4).startsWith("PK\x05\x06"))
        return EIO;
    if (avance) avance(total, total);
    return 0;
}

} // namespace

QByteArray ContenidoCsv(const std::vector<FilaExportable>& filas) {
    QString texto = QStringLiteral("\xFEFF");
    for (const auto& fila : filas) {
        QStringList campos;
        for (const auto& celda : fila.celdas)
            campos << (EsNumero(celda.valor) || EsFecha(celda.valor) ? TextoCelda(celda)
                                                                     : CampoCsv(TextoCelda(celda)));
        texto += campos.join(QLatin1Char(';'));
        texto += QStringLiteral("\r\n");
    }
    return texto.toUtf8();
}

void ExportarCsv(DocumentoReporte& documento, const QString& ruta) {
    const QByteArray contenido = ContenidoCsv(documento.Filas());
    QString error;
    if (!util::EscribirArchivoPropio(ruta, contenido, &error)) throw NoSePuedeEscribir(ruta, error);
}

bool ExportarXlsx(DocumentoReporte& documento, const QString& ruta, const AvanceSalida& avance) {
    const std::vector<FilaExportable> filas = documento.Filas();
    // Written beside the target and renamed over it once complete and checked.
    util::EscrituraArchivo archivo(ruta);
    if (!archivo.Abrir()) throw NoSePuedeEscribir(ruta, archivo.Error());
    bool detenido = false;
    if (const int numero =
            EscribirXlsx(filas, documento.Titulo(), archivo.RutaIntermedia(), avance, &detenido))
        throw NoSePuedeEscribir(ruta, archivo.Fallar(numero));
    // Stopped: the intermediate file goes with `archivo`, the earlier file stays.
    if (detenido) return false;
    if (!archivo.Terminar()) throw NoSePuedeEscribir(ruta, archivo.Error());
    return true;
}

} // namespace motor
