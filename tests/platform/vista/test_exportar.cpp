/*
 * Tests exporting a test report to PDF, a printer, CSV and XLSX, and what is left on disk when an
 * export fails. Most tests build a `DocumentoPrueba`, export it into a temporary folder and read
 * the output back with helpers (`PaginasPdf`, `CamposCsv`, `LeerHojaXlsx`, `Descomprimir`). They
 * compare what they read against `documento.Filas()`, the same row model the exporters receive.
 * The CSV tests also call `ContenidoCsv` on rows built by hand to pin its exact bytes: the BOM,
 * semicolons, the decimal comma, quoting and the apostrophe put before formula-like text.
 */
#include "platform/engine/Exportar.h"
#include "platform/engine/Salida.h"
#include "platform/ui/ErrorVB.h"
#include "tests/platform/vista/DocumentoPrueba.h"
#include "tests/platform/vista/LectorPlanilla.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pruebas::DocumentoPrueba;

namespace {

// For a non-numeric cell, the expected exported text is just its variant's `toString()`.
QString TextoDe(const motor::CeldaExportable& c) {
    return c.valor.toString();
}

// Only values of type `Double` count as numbers; every other cell, dates included, is compared as
// text.
bool EsNumero(const motor::CeldaExportable& c) {
    return c.valor.typeId() == QMetaType::Double;
}

} // namespace

TEST(ExportarPdf, UnaPaginaPorPaginaDelReporteYElRangoPedido) {
    QTemporaryDir carpeta;
    DocumentoPrueba documento(60, 8, 20);
    const QString todo = carpeta.filePath("todo.pdf");
    motor::ExportarPdf(documento, todo);
    // The document must be complete before its page count is used; these arguments give 4 pages,
    // and the PDF must have as many.
    ASSERT_TRUE(documento.Completo());
    EXPECT_EQ(pruebas::PaginasPdf(todo), documento.PaginasListas());
    EXPECT_EQ(documento.PaginasListas(), 4);

    const QString parte = carpeta.filePath("parte.pdf");
    // Pages 2 to 3 are inclusive, so the file has 2 pages.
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
    // The UTF-8 BOM comes first; the split below skips those 3 bytes.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));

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
                EXPECT_NEAR(leido, celda.valor.toDouble(), 0.005);
                // Neither a point nor a thousands separator may appear in a number; the decimal
                // part must use a comma.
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
    // total line.
    EXPECT_TRUE(lineas.last(2).first().startsWith(QStringLiteral("Total general;")));
}

TEST(ExportarCsv, FormatosDeNumeroYFechas) {
    std::vector<motor::FilaExportable> filas(1);
    // Each cell pairs a value with a number format; an empty format means none.
    filas[0].celdas = {{1234.5, QStringLiteral("#,##0.00")},
                       {-0.001, QStringLiteral("#,##0.00")},
                       {0.125, QStringLiteral("0.0%")},
                       {7.0, QStringLiteral("#,##0")},
                       {2.5, QString()},
                       {QDate(2026, 3, 1), QString()},
                       {QVariant(), QString()},
                       {QStringLiteral(" con blancos "), QString()}};
    // Traced: 1234.5 with "#,##0.00" gives "1234,50" (no grouping); -0.001 rounds to "0,00" with
    // no sign; 0.125 with "0.0%" gives "12,5%"; 7 gives "7"; unformatted 2.5 gives "2,5"; the date
    // gives "01/03/2026"; a null value gives an empty field; text with edge blanks is quoted.
    EXPECT_EQ(motor::ContenidoCsv(filas),
              QByteArray("\xEF\xBB\xBF"
                         "1234,50;0,00;12,5%;7;2,5;01/03/2026;;\" con blancos \"\r\n"));
}

// A description a supplier typed as "=HYPERLINK(...)" must open as text, not run as a formula;
// numbers (negative ones included) stay numbers.
TEST(ExportarCsv, TextoQueEmpiezaComoFormulaLlevaApostrofo) {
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
    // A leading `=`, `+`, `-` or `@` gets an apostrophe, and the HYPERLINK case is also quoted for
    // its `;` and `"`. A `-` inside the text, text that already starts with an apostrophe and a
    // negative double are left unchanged.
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
    const auto hoja = pruebas::LeerHojaXlsx(ruta);
    const auto filas = documento.Filas();
    // The sheet holds one entry per row, keyed by row number and in order, so its size must match
    // the report's rows.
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
                // A numeric cell must carry a non-zero style index, which is how its number format
                // reaches the sheet.
                EXPECT_NE(celda.estilo, 0) << "a number keeps its format";
            } else {
                EXPECT_FALSE(celda.numero);
                EXPECT_EQ(celda.texto, TextoDe(esperada.celdas[c]));
            }
        }
        ++r;
    }
    const QByteArray xmlHoja = pruebas::Descomprimir(ruta, "xl/worksheets/sheet1.xml");
    // Group headers and totals must be plain rows, with no merged cells in the sheet XML.
    EXPECT_FALSE(xmlHoja.contains("mergeCell"));
    const QByteArray estilos = pruebas::Descomprimir(ruta, "xl/styles.xml");
    EXPECT_TRUE(estilos.contains("formatCode=\"#,##0.00\"")) << estilos.left(400).toStdString();
    const QByteArray libro = pruebas::Descomprimir(ruta, "xl/workbook.xml");
    EXPECT_TRUE(libro.contains("name=\"Ranking de prueba\""));
    // The workbook has a single sheet, named with the report title.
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
    // A file inside a subfolder that does not exist, so each export is expected to throw
    // `ErrorVB`.
    const QString ausente = carpeta.filePath("no-existe/archivo");
    EXPECT_THROW(motor::ExportarXlsx(documento, ausente + ".xlsx"), plataforma::ErrorVB);
    EXPECT_THROW(motor::ExportarCsv(documento, ausente + ".csv"), plataforma::ErrorVB);
    EXPECT_THROW(motor::ExportarPdf(documento, ausente + ".pdf"), plataforma::ErrorVB);
    // After the three failures the temporary folder must be empty: no partial file and no created
    // subfolder.
    EXPECT_TRUE(QDir(carpeta.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());

    // Replacing an existing file leaves only the new one, nothing temporary beside it.
    const QString ruta = carpeta.filePath("r.xlsx");
    motor::ExportarXlsx(documento, ruta);
    // A second export to the same path replaces the file; the folder must then list only `r.xlsx`.
    motor::ExportarXlsx(documento, ruta);
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("r.xlsx")});
    // The resulting file must be readable by other users.
    EXPECT_TRUE(QFile::permissions(ruta) & QFileDevice::ReadOther);
}
