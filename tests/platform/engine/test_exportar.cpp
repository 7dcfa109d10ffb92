/*
 * Tests the report outputs on small test documents: PDF export, printing to a PDF printer, CSV and
 * XLSX exports, failure on a missing folder, XLSX column widths, and progress with cancellation.
 * Each test builds a document, writes it to a temporary folder, then reads the file back with the
 * pruebas helpers and compares it with the document's exportable rows. A CSV or XLSX number is
 * checked against the cell's double value, and any other cell against its text. The folder is
 * listed afterwards to show that no temporary or partial file was left behind.
 */
#include "platform/engine/Exportar.h"
#include "platform/engine/Salida.h"
#include "platform/ui/ErrorVB.h"
#include "tests/platform/engine/DocumentoPrueba.h"
#include "tests/platform/engine/LectorPlanilla.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using pruebas::DocumentoPrueba;

namespace {

// The text expected for a non-numeric cell is the QVariant's own string conversion.
QString TextoDe(const motor::CeldaExportable& c) {
    return c.valor.toString();
}

// Only a value stored as a double counts as a number here; an int or date QVariant is compared as
// text.
bool EsNumero(const motor::CeldaExportable& c) {
    return c.valor.typeId() == QMetaType::Double;
}

// A report of given rows and no pages, for the spreadsheet exports.
class SoloFilas : public motor::DocumentoReporte {
public:
    // Serves a fixed list of rows with no pages, so the XLSX export sees only the cells built by
    // the test.
    explicit SoloFilas(std::vector<motor::FilaExportable> filas) : filas_(std::move(filas)) {}
    // Returning false says there is nothing more to lay out, which agrees with Completo() being
    // true.
    bool Avanzar(int) override { return false; }
    bool Completo() const override { return true; }
    int PaginasListas() const override { return 0; }
    // Whatever index is asked for, the same empty page comes back.
    const motor::PaginaDibujo& Pagina(int) const override { return pagina_; }
    QString Titulo() const override { return QStringLiteral("Anchos"); }
    std::vector<motor::FilaExportable> Filas() override { return filas_; }

private:
    std::vector<motor::FilaExportable> filas_;
    motor::PaginaDibujo pagina_;
};

// The widths written for the sheet's columns, in characters as the export asked for them
// (the file keeps the library's rounding to 7-pixel digits plus 5 pixels of padding).
std::vector<int> AnchosXlsx(const QString& ruta) {
    const QString hoja = QString::fromUtf8(pruebas::Descomprimir(ruta, "xl/worksheets/sheet1.xml"));
    // Captures each <col> element's first column index and its written width.
    static const QRegularExpression col(
        QStringLiteral("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([0-9.]+)\""));
    std::vector<int> anchos;
    for (auto it = col.globalMatch(hoja); it.hasNext();) {
        const auto m = it.next();
        // Resizing to the 1-based index makes back() that column's slot; any skipped column stays
        // 0.
        anchos.resize(std::size_t(m.captured(1).toInt()));
        // The file stores characters plus 5/7 of a digit of padding, so 14 characters are written
        // as 14.714… and come back as qRound(14.714… − 0.714…) = 14.
        anchos.back() = qRound(m.captured(2).toDouble() - 5.0 / 7);
    }
    return anchos;
}

} // namespace

TEST(ExportarPdf, UnaPaginaPorPaginaDelReporteYElRangoPedido) {
    QTemporaryDir carpeta;
    DocumentoPrueba documento(60, 8, 20);
    const QString todo = carpeta.filePath("todo.pdf");
    // Exporting drives the document to completion, so the page count can be compared afterwards.
    motor::ExportarPdf(documento, todo);
    ASSERT_TRUE(documento.Completo());
    EXPECT_EQ(pruebas::PaginasPdf(todo), documento.PaginasListas());
    EXPECT_EQ(documento.PaginasListas(), 4);

    const QString parte = carpeta.filePath("parte.pdf");
    // The range is inclusive: pages 2 through 3 give two pages.
    motor::ExportarPdf(documento, parte, 2, 3);
    EXPECT_EQ(pruebas::PaginasPdf(parte), 2);
}

TEST(ImprimirDocumento, RangoYCopiasEnUnaImpresoraPdf) {
    QTemporaryDir carpeta;
    DocumentoPrueba documento(60, 8, 20);
    struct Caso {
        int desde, hasta, copias;
        bool intercaladas;
        int paginas;
    } casos[] = {{2, 3, 1, true, 2}, {0, 0, 1, true, 4}, {1, 2, 3, true, 6}, {4, 4, 2, false, 2}};
    for (const auto& c : casos) {
        const QString ruta = carpeta.filePath(
            QStringLiteral("impreso-%1-%2-%3.pdf").arg(c.desde).arg(c.hasta).arg(c.copias));
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(ruta);
        impresora.setCopyCount(c.copias);
        impresora.setCollateCopies(c.intercaladas);
        motor::ImprimirDocumento(documento, impresora, c.desde, c.hasta);
        EXPECT_EQ(pruebas::PaginasPdf(ruta), c.paginas)
            << c.desde << "-" << c.hasta << " x" << c.copias;
    }
}

TEST(ExportarCsv, FormaEsArConBomPuntoYComaYComaDecimal) {
    QTemporaryDir carpeta;
    DocumentoPrueba documento(60, 8, 20);
    const QString ruta = carpeta.filePath("ranking.csv");
    motor::ExportarCsv(documento, ruta);
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = archivo.readAll();
    // The file starts with the UTF-8 byte order mark.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    // Drops the three BOM bytes before splitting on CRLF.
    const QStringList lineas = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    const auto filas = documento.Filas();
    ASSERT_EQ(lineas.size(), qsizetype(filas.size()) + 1); // the last CRLF ends an empty tail
    EXPECT_TRUE(lineas.back().isEmpty());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const QStringList campos = pruebas::CamposCsv(lineas[qsizetype(i)]);
        ASSERT_EQ(campos.size(), qsizetype(filas[i].celdas.size()))
            << lineas[qsizetype(i)].toStdString();
        for (std::size_t c = 0; c < filas[i].celdas.size(); ++c) {
            const auto& celda = filas[i].celdas[c];
            if (EsNumero(celda)) {
                double leido = 0;
                ASSERT_TRUE(pruebas::NumeroCsv(campos[qsizetype(c)], &leido))
                    << campos[qsizetype(c)].toStdString();
                // Parses the field with its decimal comma; two printed decimals allow up to 0.005
                // of difference.
                EXPECT_NEAR(leido, celda.valor.toDouble(), 0.005);
                // With a comma as the decimal mark, a dot could only be a thousands separator,
                // which the export never writes.
                EXPECT_FALSE(campos[qsizetype(c)].contains(u'.')) << "no thousands separator";
            } else {
                EXPECT_EQ(campos[qsizetype(c)], TextoDe(celda));
            }
        }
    }
    // Quoting, accents and the decimal comma, as a spreadsheet user sees them.
    EXPECT_TRUE(lineas.contains(QStringLiteral("\"Ñandú; \"\"especial\"\"\";36;549,00")))
        << lineas.join('\n').left(600).toStdString();
    // The last element is the empty tail after the final CRLF, so the one before it is the grand
    // total row.
    EXPECT_TRUE(lineas.last(2).first().startsWith(QStringLiteral("Total general;")));
}

TEST(ExportarCsv, FormatosDeNumeroYFechas) {
    std::vector<motor::FilaExportable> filas(1);
    filas[0].celdas = {{1234.5, QStringLiteral("#,##0.00")},
                       {-0.001, QStringLiteral("#,##0.00")},
                       {0.125, QStringLiteral("0.0%")},
                       {7.0, QStringLiteral("#,##0")},
                       {2.5, QString()},
                       {QDate(2026, 3, 1), QString()},
                       {QVariant(), QString()},
                       {QStringLiteral(" con blancos "), QString()}};
    // The format keeps its decimals but writes no thousands separator (1234,50). −0.001 rounds to
    // 0,00 with no sign, 0.125 with "0.0%" becomes 12,5%, the general format gives 2,5, a date is
    // day/month/year, a null is empty, and surrounding blanks force quotes.
    EXPECT_EQ(motor::ContenidoCsv(filas),
              QByteArray("\xEF\xBB\xBF"
                         "1234,50;0,00;12,5%;7;2,5;01/03/2026;;\" con blancos \"\r\n"));
}

// A description a supplier typed as "=HYPERLINK(...)" must open as text, not run as a formula;
// numbers (negative ones included) stay numbers.
TEST(ExportarCsv, TextoQueEmpiezaComoFormulaLlevaApostrofo) {
    // Texts starting with =, +, - or @ get a leading apostrophe. A sign inside the text or an
    // apostrophe already present changes nothing, and a negative number stays a number.
    const struct {
        QVariant valor;
        const char* esperado;
    } casos[] = {
        {QStringLiteral("=HYPERLINK(\"http://x\";\"ver\")"),
         "\"'=HYPERLINK(\"\"http://x\"\";\"\"ver\"\")\""},
        {QStringLiteral("+54 11 5555"), "'+54 11 5555"},
        {QStringLiteral("-Descuento"), "'-Descuento"},
        {QStringLiteral("@SUM(A1)"), "'@SUM(A1)"},
        {QStringLiteral("Tornillo -3mm"), "Tornillo -3mm"},
        {QStringLiteral("'ya citado"), "'ya citado"},
        {-1234.5, "-1234,5"},
    };
    for (const auto& caso : casos) {
        std::vector<motor::FilaExportable> filas(1);
        filas[0].celdas = {{caso.valor, QString()}};
        EXPECT_EQ(motor::ContenidoCsv(filas),
                  QByteArray("\xEF\xBB\xBF") + QByteArray(caso.esperado) + "\r\n")
            << caso.esperado;
    }
}

TEST(ExportarXlsx, FilasYTotalesIgualesAlReporteConImportesNumericos) {
    QTemporaryDir carpeta;
    DocumentoPrueba documento(60, 8, 20);
    const QString ruta = carpeta.filePath("ranking.xlsx");
    motor::ExportarXlsx(documento, ruta);
    // The sheet comes back keyed by row number, in ascending order.
    const auto hoja = pruebas::LeerHojaXlsx(ruta);
    const auto filas = documento.Filas();
    ASSERT_EQ(hoja.size(), filas.size());
    int r = 1;
    for (const auto& [numero, fila] : hoja) {
        // Consecutive rows: nothing blank where pages broke.
        EXPECT_EQ(numero, r);
        const auto& esperada = filas[std::size_t(r - 1)];
        ASSERT_EQ(fila.size(), esperada.celdas.size()) << "fila " << r;
        for (std::size_t c = 0; c < esperada.celdas.size(); ++c) {
            const auto& celda = fila.at(int(c));
            if (EsNumero(esperada.celdas[c])) {
                EXPECT_TRUE(celda.numero) << "fila " << r << " col " << c;
                EXPECT_DOUBLE_EQ(celda.valor, esperada.celdas[c].valor.toDouble());
                // A nonzero style index shows that the cell's number format was applied.
                EXPECT_NE(celda.estilo, 0) << "a number keeps its format";
            } else {
                EXPECT_FALSE(celda.numero);
                EXPECT_EQ(celda.texto, TextoDe(esperada.celdas[c]));
            }
        }
        ++r;
    }
    const QByteArray xmlHoja = pruebas::Descomprimir(ruta, "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(xmlHoja.contains("mergeCell"));
    const QByteArray estilos = pruebas::Descomprimir(ruta, "xl/styles.xml");
    EXPECT_TRUE(estilos.contains("formatCode=\"#,##0.00\"")) << estilos.left(400).toStdString();
    const QByteArray libro = pruebas::Descomprimir(ruta, "xl/workbook.xml");
    EXPECT_TRUE(libro.contains("name=\"Ranking de prueba\""));
    // The workbook has exactly one sheet.
    EXPECT_EQ(libro.count("<sheet "), 1);
    // The grand total is the sum of the group totals.
    double suma = 0;
    for (const auto& f : filas)
        if (f.tipo == motor::FilaExportable::Tipo::GrupoTotal) suma += f.celdas[2].valor.toDouble();
    EXPECT_NEAR(hoja.rbegin()->second.at(2).valor, suma, 0.001);
}

TEST(Exportar, CarpetaInexistenteEsUnErrorSinArchivoAMedias) {
    QTemporaryDir carpeta;
    DocumentoPrueba documento(10, 5, 20);
    const QString ausente = carpeta.filePath("no-existe/archivo");
    EXPECT_THROW(motor::ExportarXlsx(documento, ausente + ".xlsx"), plataforma::ErrorVB);
    EXPECT_THROW(motor::ExportarCsv(documento, ausente + ".csv"), plataforma::ErrorVB);
    EXPECT_THROW(motor::ExportarPdf(documento, ausente + ".pdf"), plataforma::ErrorVB);
    // Hidden entries are listed too, so a failed export may not leave even a temporary file.
    EXPECT_TRUE(QDir(carpeta.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());

    // Replacing an existing file leaves only the new one, nothing temporary beside it.
    const QString ruta = carpeta.filePath("r.xlsx");
    motor::ExportarXlsx(documento, ruta);
    motor::ExportarXlsx(documento, ruta);
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("r.xlsx")});
    // The replacing file is readable by others.
    EXPECT_TRUE(QFile::permissions(ruta) & QFileDevice::ReadOther);
}

// Every column is as wide as its longest value as the CSV writes it, plus two, between 8 and
// 60 characters: the width pass measures numbers without writing them out, and must agree.
TEST(ExportarXlsx, AnchoDeColumnaSegunElTextoMasLargo) {
    // Each comment shows the text the CSV writes for the value; that text's length plus two,
    // clamped to 8–60, is the expected width.
    const std::vector<motor::CeldaExportable> casos = {
        {123456789.125, QStringLiteral("#,##0.00")}, // "123456789,13"
        {99999999.999, QStringLiteral("0.00")},      // rounds up a digit: "100000000,00"
        {-0.0000001, QStringLiteral("0.000000")},    // "0,000000", no sign
        {-1234567.25, QStringLiteral("#,##0.0")},    // "-1234567,3"
        {1234.5678, QStringLiteral("0.00%")},        // "123456,78%"
        {-0.00001, QStringLiteral("0.0%")},          // "0,0%"
        {123456.789012345, QString()},               // general: "123456,789012345"
        {-1.5e-7, QString()},                        // general: "-1,5e-07"
        {1e300, QStringLiteral("0.00")},             // 301 digits: the widest allowed
        {QVariant(1234567890), QStringLiteral("#,##0")},
        {QDate(2026, 3, 1), QString()},
        {QStringLiteral("Descripción de un artículo largo"), QString()},
        {QString(200, u'x'), QString()},
        {std::nan(""), QStringLiteral("0.00")},
        {QVariant(), QString()},
    };
    std::vector<motor::FilaExportable> filas(2);
    filas[0].celdas = casos;
    // A second row with short values never narrows a column.
    for (std::size_t c = 0; c < casos.size(); ++c)
        filas[1].celdas.push_back({1.0, QStringLiteral("0")});
    // Takes only the first row's CSV, strips the BOM and the trailing CRLF, and splits on
    // semicolons; no case text contains one.
    const QStringList csv =
        QString::fromUtf8(motor::ContenidoCsv({filas[0]}).mid(3)).trimmed().split(u';');
    ASSERT_EQ(csv.size(), qsizetype(casos.size()));

    QTemporaryDir carpeta;
    SoloFilas documento(filas);
    const QString ruta = carpeta.filePath("anchos.xlsx");
    ASSERT_TRUE(motor::ExportarXlsx(documento, ruta));
    const std::vector<int> anchos = AnchosXlsx(ruta);
    ASSERT_EQ(anchos.size(), casos.size());
    for (std::size_t c = 0; c < casos.size(); ++c) {
        const QString texto = csv[qsizetype(c)];
        // For example "123456789,13" has 12 characters, giving 14. "0,0%" gives 6, which rises to
        // 8, and the 200 x's are capped at 60.
        EXPECT_EQ(anchos[c], std::clamp(int(texto.size()) + 2, 8, 60))
            << c << ": " << texto.left(40).toStdString();
    }
}

// Both long outputs tell how far they got, from 0 to the whole, and stop when told to,
// leaving an earlier file of the same name as it was and nothing temporary beside it.
TEST(Exportar, AvanceDesdeCeroHastaElTotalYParada) {
    // Enough rows for both exports to report several steps.
    DocumentoPrueba documento(3000, 8, 20);
    const int filas = int(documento.Filas().size());
    using Exportador = std::function<bool(const QString&, const motor::AvanceSalida&)>;
    const struct {
        const char* archivo;
        Exportador exportar;
        int total;
    } casos[] = {
        {"r.pdf",
         [&](const QString& r, const motor::AvanceSalida& a) {
             return motor::ExportarPdf(documento, r, 0, 0, a);
         },
         documento.TotalPaginas()},
        {"r.xlsx",
         [&](const QString& r, const motor::AvanceSalida& a) {
             return motor::ExportarXlsx(documento, r, a);
         },
         filas},
    };
    for (const auto& c : casos) {
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(c.archivo);
        std::vector<std::pair<int, int>> avisos;
        // The callback records each (done, total) notice and returns true so that the export
        // continues.
        ASSERT_TRUE(c.exportar(ruta, [&](int hecho, int total) {
            avisos.emplace_back(hecho, total);
            return true;
        })) << c.archivo;
        // At least a start, one step in between and an end.
        ASSERT_GE(avisos.size(), 3u) << c.archivo;
        EXPECT_EQ(avisos.front(), std::make_pair(0, c.total)) << c.archivo;
        EXPECT_EQ(avisos.back(), std::make_pair(c.total, c.total)) << c.archivo;
        // Pairs compare by their first member first, and the total never changes, so the completed
        // count must never go down.
        EXPECT_TRUE(std::is_sorted(avisos.begin(), avisos.end())) << c.archivo;

        {
            QFile viejo(ruta);
            ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
            // A previous file with known content, which the cancelled export must leave untouched.
            viejo.write("viejo");
        }
        int llamadas = 0;
        // The callback returns true on calls 1 and 2 and false on call 3, so the export stops
        // after exactly three notices and returns false.
        EXPECT_FALSE(c.exportar(ruta, [&](int, int) { return ++llamadas < 3; })) << c.archivo;
        EXPECT_EQ(llamadas, 3) << c.archivo;
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        EXPECT_EQ(archivo.readAll(), "viejo") << c.archivo;
        EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{c.archivo});
    }
}
