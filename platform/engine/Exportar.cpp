#include "platform/engine/Exportar.h"

#include "platform/ui/ErrorVB.h"
#include "platform/util/ArchivoSeguro.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <xlsxwriter.h>
#include <zlib.h>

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

// What XML 1.0 holds: tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and the
// planes above (a surrogate only in its pair). Anything else in a part of the workbook makes
// Excel offer to repair the file, so it shows as the replacement mark.
QString TextoXml(const QString& texto) {
    const auto admitido = [](char16_t u) {
        return u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x20 && u < 0xD800) ||
               (u >= 0xE000 && u <= 0xFFFD);
    };
    QString limpio;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < n && texto.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (admitido(c.unicode())) continue;
        // Most texts hold nothing to replace: copied only when one does.
        if (limpio.isNull()) limpio = texto;
        limpio[i] = QChar(QChar::ReplacementCharacter);
    }
    return limpio.isNull() ? texto : limpio;
}

// Excel's longest text in a cell, cut between characters, never inside a pair.
QByteArray TextoCeldaXlsx(const QString& texto) {
    qsizetype largo = std::min<qsizetype>(texto.size(), 32767);
    if (largo < texto.size() && texto.at(largo - 1).isHighSurrogate()) --largo;
    return TextoXml(texto.left(largo)).toUtf8();
}

// The names of a workbook's sheets, all ones Excel opens without a complaint: at most 31
// characters, none of []:*?/\ nor an unprintable one, no quote or blank at either end, never
// empty, never "History" (Excel keeps it for itself), no two alike but for letter case.
// Sheets after the first carry their number, "Título (2)"; a name taken or reserved carries
// the next number free.
class NombresHoja {
public:
    explicit NombresHoja(const QString& titulo) {
        const qsizetype n = titulo.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = titulo.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < n && titulo.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(titulo.at(i), titulo.at(i + 1));
                ++i;
            }
            if (!QChar::isPrint(c)) continue;
            if (QChar::requiresSurrogates(c)) {
                base_.append(QChar(QChar::highSurrogate(c))).append(QChar(QChar::lowSurrogate(c)));
            } else if (!QStringLiteral("[]:*?/\\").contains(QChar(char16_t(c)))) {
                base_.append(QChar(char16_t(c)));
            }
        }
        while (!base_.isEmpty() && (base_.front().isSpace() || base_.front() == u'\''))
            base_.remove(0, 1);
        base_ = Recortado(base_, 31);
        if (base_.isEmpty()) base_ = QStringLiteral("Reporte");
    }

    // The name of sheet `numero` (from 1), taken from then on.
    QString Nombre(int numero) {
        for (int n = numero == 1 ? 0 : numero;; ++n) {
            const QString sufijo = n > 0 ? QStringLiteral(" (%1)").arg(n) : QString();
            const QString nombre = Recortado(base_, 31 - sufijo.size()) + sufijo;
            const auto igual = [&](const QString& otro) {
                return nombre.compare(otro, Qt::CaseInsensitive) == 0;
            };
            if (igual(QStringLiteral("History")) ||
                std::any_of(usados_.begin(), usados_.end(), igual))
                continue;
            usados_ << nombre;
            return nombre;
        }
    }

private:
    static QString Recortado(QString nombre, qsizetype largo) {
        if (nombre.size() > largo) {
            nombre.truncate(largo);
            if (nombre.back().isHighSurrogate()) nombre.chop(1);
        }
        while (!nombre.isEmpty() && (nombre.back().isSpace() || nombre.back() == u'\''))
            nombre.chop(1);
        return nombre;
    }

    QString base_;
    QStringList usados_;
};

// Why a workbook could not be written.
struct FalloXlsx {
    enum class Origen {
        Ninguno,
        Archivo,   // writing the file itself: `numero` is the system's
        Temporal,  // the writer's temporary files: `numero` is the system's, or 0
        Biblioteca // the writer refused: `codigo`
    };
    Origen origen = Origen::Ninguno;
    int numero = 0;
    lxw_error codigo = LXW_NO_ERROR;

    explicit operator bool() const { return origen != Origen::Ninguno; }
    static FalloXlsx De(lxw_error codigo, int numero) {
        switch (codigo) {
        case LXW_NO_ERROR:
            return {};
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            if (numero && numero != ENOMEM) return {Origen::Archivo, numero, codigo};
            break;
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            if (numero != ENOMEM) return {Origen::Temporal, numero, codigo};
            break;
        default:
            break;
        }
        return {Origen::Biblioteca, 0, numero == ENOMEM ? LXW_ERROR_MEMORY_MALLOC_FAILED : codigo};
    }
};

// The operator's words for what the writer refused.
QString MotivoBiblioteca(lxw_error codigo) {
    switch (codigo) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("no hay memoria suficiente para armar el libro");
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        return QStringLiteral("el libro supera los 4 GB que admite el archivo");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        return QStringLiteral("el nombre de una hoja no es válido (%1)")
            .arg(QString::fromUtf8(lxw_strerror(codigo)));
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("el reporte tiene más columnas (%1) que una hoja")
            .arg(QLocale(QLocale::Spanish, QLocale::Argentina).toString(LXW_COL_MAX));
    default:
        return QStringLiteral("el escritor de planillas lo rechazó (%1)")
            .arg(QString::fromUtf8(lxw_strerror(codigo)));
    }
}

// Whether every part of the zip archive `archivo` reads back whole: its data inflates to the
// size and checksum the directory gives, an XML part ends by closing the element it opens,
// and sheet n ("xl/worksheets/sheetn.xml") holds the `celdas[n - 1]` cells written to it. The
// writer does not check its temporary files: on a full temporary folder it closes without an
// error over parts cut short or, when room comes back meanwhile, with a stretch of rows
// missing from the middle; Excel then offers to repair the file or shows fewer rows.
// `*parte` names the first part that is not whole.
bool PartesEnteras(const QString& archivo, const std::vector<quint64>& celdas, QString* parte) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22 || !f.seek(f.size() - 22)) return false;
    const QByteArray fin = f.read(22);
    const auto u16 = [](const QByteArray& b, int i) {
        return quint32(quint8(b[i])) | quint32(quint8(b[i + 1])) << 8;
    };
    const auto u32 = [&](const QByteArray& b, int i) { return u16(b, i) | u16(b, i + 2) << 16; };
    if (!fin.startsWith("PK\x05\x06")) return false;
    const quint32 entradas = u16(fin, 10), tamano = u32(fin, 12), inicio = u32(fin, 16);
    if (!f.seek(inicio)) return false;
    const QByteArray directorio = f.read(tamano);
    if (directorio.size() != qsizetype(tamano)) return false;

    std::vector<char> entrada(1 << 16), salida(1 << 16);
    int p = 0;
    std::size_t hojas = 0;
    for (quint32 e = 0; e < entradas; ++e) {
        if (p + 46 > directorio.size() || !directorio.mid(p, 4).startsWith("PK\x01\x02"))
            return false;
        const quint32 metodo = u16(directorio, p + 10), crc = u32(directorio, p + 16),
                      comprimido = u32(directorio, p + 20), largo = u32(directorio, p + 24),
                      nombre = u16(directorio, p + 28), local = u32(directorio, p + 42);
        *parte = QString::fromUtf8(directorio.mid(p + 46, nombre));
        p += 46 + int(nombre + u16(directorio, p + 30) + u16(directorio, p + 32));
        if (metodo != 0 && metodo != 8) return false;

        if (!f.seek(local)) return false;
        const QByteArray cabecera = f.read(30);
        if (cabecera.size() != 30 || !cabecera.startsWith("PK\x03\x04") ||
            !f.seek(local + 30 + u16(cabecera, 26) + u16(cabecera, 28)))
            return false;
        z_stream z{};
        if (metodo == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        const std::unique_ptr<z_stream, int (*)(z_stream*)> liberar(metodo == 8 ? &z : nullptr,
                                                                    inflateEnd);
        uLong suma = crc32(0, nullptr, 0);
        quint64 total = 0;
        QByteArray principio, final;
        // The sheet's number when the part is one, else 0.
        static const QRegularExpression kHoja(
            QStringLiteral("^xl/worksheets/sheet([1-9]\\d*)\\.xml$"));
        const QRegularExpressionMatch hoja = kHoja.match(*parte);
        const qsizetype numeroHoja = hoja.hasMatch() ? hoja.captured(1).toLongLong() : 0;
        // A cell's start tag: '<' in a text is written "&lt;", so each one is a cell.
        static const QByteArray kCelda = QByteArrayLiteral("<c r=\"");
        quint64 leidas = 0; // cells in a sheet
        QByteArray cola;    // a tag's start cut off at the end of the data before
        const auto tomar = [&](const char* datos, std::size_t n) {
            suma = crc32(suma, reinterpret_cast<const Bytef*>(datos), uInt(n));
            total += n;
            if (principio.size() < 256) principio.append(datos, qsizetype(n)).truncate(256);
            final.append(datos, qsizetype(n));
            if (final.size() > 512) final.remove(0, final.size() - 256);
            if (!numeroHoja) return;
            const QByteArray junto = cola + QByteArray::fromRawData(datos, qsizetype(n));
            for (qsizetype i = junto.indexOf(kCelda); i >= 0; i = junto.indexOf(kCelda, i + 1))
                ++leidas;
            cola = junto.right(kCelda.size() - 1);
        };
        bool terminado = false;
        for (quint32 resto = comprimido; resto > 0 || (metodo == 8 && !terminado);) {
            const qint64 leidos =
                resto > 0 ? f.read(entrada.data(), std::min<qint64>(resto, qint64(entrada.size())))
                          : 0;
            if (leidos < 0 || (leidos == 0 && resto > 0)) return false;
            resto -= quint32(leidos);
            if (metodo == 0) {
                tomar(entrada.data(), std::size_t(leidos));
                continue;
            }
            z.next_in = reinterpret_cast<Bytef*>(entrada.data());
            z.avail_in = uInt(leidos);
            do {
                z.next_out = reinterpret_cast<Bytef*>(salida.data());
                z.avail_out = uInt(salida.size());
                const int r = inflate(&z, Z_NO_FLUSH);
                if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return false;
                tomar(salida.data(), salida.size() - z.avail_out);
                terminado = r == Z_STREAM_END;
                if (r == Z_BUF_ERROR && resto == 0 && z.avail_out != 0) return false;
            } while (z.avail_out == 0 && !terminado);
        }
        if (total != largo || suma != crc) return false;
        if (parte->endsWith(u".xml") || parte->endsWith(u".rels")) {
            // The root element: the first one after the declaration.
            const qsizetype declaracion = principio.indexOf("?>");
            qsizetype i = declaracion < 0 ? 0 : declaracion + 2;
            i = principio.indexOf('<', i);
            if (i < 0) return false;
            qsizetype j = i + 1;
            while (j < principio.size() && !QByteArrayLiteral(" \t\r\n/>").contains(principio[j]))
                ++j;
            const QByteArray cierre = "</" + principio.mid(i + 1, j - i - 1) + '>';
            if (j == principio.size() || !final.trimmed().endsWith(cierre)) return false;
        }
        if (numeroHoja && (std::size_t(numeroHoja) > celdas.size() ||
                           leidas != celdas[std::size_t(numeroHoja) - 1]))
            return false;
        hojas += numeroHoja ? 1 : 0;
    }
    return hojas == celdas.size();
}

class LibroXlsx {
public:
    LibroXlsx(const QByteArray& archivo, const QString& temporal)
        : temporal_(QFile::encodeName(temporal)) {
        lxw_workbook_options opciones{};
        // Rows go straight to disk: a report of thousands of pages keeps little in memory.
        opciones.constant_memory = LXW_TRUE;
        opciones.tmpdir = temporal_.data();
        libro_ = workbook_new_opt(archivo.constData(), &opciones);
    }
    ~LibroXlsx() {
        // A workbook never closed still owns its memory; close() frees it even when it fails.
        if (libro_) workbook_close(libro_);
    }
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;

    lxw_workbook* libro() const { return libro_; }
    lxw_error Cerrar() {
        const lxw_error error = workbook_close(libro_);
        libro_ = nullptr;
        return error;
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
    QByteArray temporal_; // the writer keeps a pointer to it
    lxw_workbook* libro_ = nullptr;
    std::map<std::tuple<QString, bool, int>, lxw_format*> formatos_;
    std::vector<std::array<Reciente, 2>> recientes_; // by column, plain and bold
};

// The workbook at `archivo`, its temporary files in `temporal`, up to `filasPorHoja` rows a
// sheet; `*detenido` tells that `avance` stopped it.
FalloXlsx EscribirXlsx(const std::vector<FilaExportable>& filas, const QString& titulo,
                       const QString& archivo, const QString& temporal, int filasPorHoja,
                       const AvanceSalida& avance, bool* detenido) {
    using Origen = FalloXlsx::Origen;
    errno = 0;
    LibroXlsx libro(QFile::encodeName(archivo), temporal);
    if (!libro.libro()) return FalloXlsx::De(LXW_ERROR_MEMORY_MALLOC_FAILED, ENOMEM);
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
    // A sheet holds the heading and at least one row.
    const lxw_row_t porHoja = lxw_row_t(std::clamp<long long>(filasPorHoja, 2, LXW_ROW_MAX));

    NombresHoja nombres(titulo);
    lxw_worksheet* hoja = nullptr;
    int hojas = 0;
    lxw_row_t r = 0;
    std::vector<quint64> celdas; // per sheet, the cells written to it
    FalloXlsx fallo;
    const auto nuevaHoja = [&] {
        const QByteArray nombre = nombres.Nombre(++hojas).toUtf8();
        if (const lxw_error e = workbook_validate_sheet_name(libro.libro(), nombre.constData()))
            return fallo = FalloXlsx::De(e, 0), false;
        errno = 0;
        hoja = workbook_add_worksheet(libro.libro(), nombre.constData());
        // With a name it accepts, the writer fails only for memory or its temporary file.
        if (!hoja) return fallo = FalloXlsx::De(LXW_ERROR_CREATING_TMPFILE, errno), false;
        for (std::size_t c = 0; c < std::min<std::size_t>(anchos.size(), LXW_COL_MAX); ++c)
            worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), anchos[c], nullptr);
        if (encabezado) worksheet_freeze_panes(hoja, 1, 0);
        r = 0;
        celdas.push_back(0);
        return true;
    };
    const auto escribirFila = [&](const FilaExportable& fila) {
        const bool negrita = fila.negrita;
        for (std::size_t c = 0; c < fila.celdas.size(); ++c) {
            const CeldaExportable& celda = fila.celdas[c];
            const lxw_col_t col = lxw_col_t(std::min<std::size_t>(c, LXW_COL_MAX));
            lxw_error e = LXW_NO_ERROR;
            if (celda.valor.isNull()) continue;
            if (EsNumero(celda.valor)) {
                const double v = celda.valor.toDouble();
                if (!std::isfinite(v)) continue;
                e = worksheet_write_number(hoja, r, col, v,
                                           libro.Formato(c, celda.formato, negrita, 0));
            } else if (EsFecha(celda.valor)) {
                const QDate d = celda.valor.toDate();
                lxw_datetime fecha{d.year(), d.month(), d.day(), 0, 0, 0};
                const QString formato =
                    celda.formato.isEmpty() ? QStringLiteral("dd/mm/yyyy") : celda.formato;
                e = worksheet_write_datetime(hoja, r, col, &fecha,
                                             libro.Formato(c, formato, negrita, 0));
            } else {
                // Group levels show as indentation of the row's first text.
                const int sangria = (c == 0 && fila.tipo != FilaExportable::Tipo::Encabezado &&
                                     fila.tipo != FilaExportable::Tipo::TotalGeneral)
                                        ? fila.nivel
                                        : 0;
                const QByteArray texto = TextoCeldaXlsx(celda.valor.toString());
                lxw_format* formato = libro.Formato(c, QString(), negrita, sangria);
                e = worksheet_write_string(hoja, r, col, texto.constData(), formato);
                // The writer leaves out an empty text without a format.
                if (texto.isEmpty() && !formato) continue;
            }
            // A cell the writer refused would be missing from the sheet without a word.
            if (e) return fallo = FalloXlsx::De(e, 0), false;
            ++celdas.back();
        }
        ++r;
        return true;
    };

    const int total = int(std::min<std::size_t>(filas.size(), INT_MAX));
    if (avance && !avance(0, total)) return *detenido = true, FalloXlsx{};
    if (!nuevaHoja()) return fallo;
    int hechas = 0;
    for (const auto& fila : filas) {
        // Often enough for a progress bar, seldom enough to cost nothing.
        if (avance && ++hechas % 512 == 0 && !avance(hechas, total))
            return *detenido = true, FalloXlsx{};
        if (r == porHoja) {
            // A full sheet: the report goes on in the next one, under the same heading.
            if (!nuevaHoja() || (encabezado && !escribirFila(*encabezado))) return fallo;
        }
        if (!escribirFila(fila)) return fallo;
    }
    lxw_doc_properties propiedades{};
    QByteArray tituloUtf8 = TextoXml(titulo).toUtf8();
    propiedades.title = tituloUtf8.data();
    workbook_set_properties(libro.libro(), &propiedades);
    errno = 0;
    const lxw_error cierre = libro.Cerrar();
    const int numero = errno;
    if (cierre) return FalloXlsx::De(cierre, numero ? numero : EIO);
    QString parte;
    if (!PartesEnteras(archivo, celdas, &parte))
        return FalloXlsx{Origen::Temporal, numero, LXW_ERROR_READING_TMPFILE};
    if (avance) avance(total, total);
    return {};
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

bool ExportarXlsx(DocumentoReporte& documento, const QString& ruta, const AvanceSalida& avance,
                  int filasPorHoja) {
    const std::vector<FilaExportable> filas = documento.Filas();
    const bool anterior = util::ClaseDeRuta(ruta) == util::ClaseRuta::Regular;
    // Written beside the target and renamed over it once complete and checked.
    util::EscrituraArchivo archivo(ruta);
    if (!archivo.Abrir()) throw NoSePuedeEscribir(ruta, archivo.Error());
    bool detenido = false;
    const QString temporal = QDir::tempPath();
    const FalloXlsx fallo = EscribirXlsx(filas, documento.Titulo(), archivo.RutaIntermedia(),
                                         temporal, filasPorHoja, avance, &detenido);
    if (fallo.origen == FalloXlsx::Origen::Archivo)
        throw NoSePuedeEscribir(ruta, archivo.Fallar(fallo.numero));
    if (fallo) {
        // Not the file's fault: the intermediate file goes with `archivo`.
        const QString motivo =
            fallo.origen == FalloXlsx::Origen::Biblioteca ? MotivoBiblioteca(fallo.codigo)
            : fallo.numero
                ? QStringLiteral("no se pudo armar el libro en la carpeta temporal %1: %2")
                      .arg(QDir::toNativeSeparators(temporal),
                           util::MotivoSistema(fallo.numero, QDir(temporal).filePath("x")))
                : QStringLiteral("no se pudo armar el libro en la carpeta temporal %1")
                      .arg(QDir::toNativeSeparators(temporal));
        QString mensaje =
            QStringLiteral("No se puede escribir el archivo %1: %2")
                .arg(QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath()), motivo);
        if (anterior) mensaje += QStringLiteral(". El archivo anterior queda como estaba");
        throw NoSePuedeEscribir(ruta, mensaje);
    }
    // Stopped: the intermediate file goes with `archivo`, the earlier file stays.
    if (detenido) return false;
    if (!archivo.Terminar()) throw NoSePuedeEscribir(ruta, archivo.Error());
    return true;
}

} // namespace motor
