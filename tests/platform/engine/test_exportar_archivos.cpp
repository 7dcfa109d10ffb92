// What the exports leave on disk when the disk or the folder does not cooperate (full, read
// only, a link or a FIFO at the name), byte for byte, and what the operator is told; the PDF
// that stands in for a missing printer never replaces an earlier one; the cell contents a
// spreadsheet must not misread.
#include "platform/engine/Exportar.h"
#include "platform/engine/Salida.h"
#include "platform/ui/ErrorVB.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/platform/engine/DocumentoPrueba.h"
#include "tests/platform/engine/LectorPlanilla.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using pruebas::Contenido;
using pruebas::DiscoPequeno;
using pruebas::DocumentoFilas;
using pruebas::DocumentoPrueba;

namespace {

enum class Formato { Pdf, Csv, Xlsx };

const char* Extension(Formato f) {
    return f == Formato::Pdf ? "pdf" : f == Formato::Csv ? "csv" : "xlsx";
}

void Exportar(Formato f, motor::DocumentoReporte& d, const QString& ruta) {
    switch (f) {
    case Formato::Pdf:
        motor::ExportarPdf(d, ruta);
        break;
    case Formato::Csv:
        motor::ExportarCsv(d, ruta);
        break;
    case Formato::Xlsx:
        motor::ExportarXlsx(d, ruta);
        break;
    }
}

// The message of the failure, or "" when the export went through.
QString Mensaje(const std::function<void()>& accion) {
    try {
        accion();
    } catch (const plataforma::ErrorVB& e) {
        return e.Description.isEmpty() ? QStringLiteral("(sin texto)") : e.Description;
    }
    return QString();
}

// A heading and the detail rows numbered 1 on: `sobrantes` more than one sheet holds.
std::vector<motor::FilaExportable> FilasPasadaUnaHoja(int sobrantes) {
    const int total = 1048576 + sobrantes;
    std::vector<motor::FilaExportable> filas(static_cast<std::size_t>(total));
    filas[0].tipo = motor::FilaExportable::Tipo::Encabezado;
    filas[0].celdas = {{QStringLiteral("Artículo"), QString()}};
    for (int i = 1; i < total; ++i) {
        filas[std::size_t(i)].tipo = motor::FilaExportable::Tipo::Detalle;
        filas[std::size_t(i)].celdas = {{double(i), QString()}};
    }
    return filas;
}

} // namespace

// Every export on a full disk, with one page left, into a read-only folder and onto a link or
// a FIFO: an error naming the file, yesterday's file as it was, nothing else in the folder.
TEST(ExportarArchivos, SinLugarOSinPermisoElArchivoAnteriorQueda) {
    const QByteArray ayer = "archivo de ayer\n";
    struct Caso {
        const char* nombre;
        std::function<void(DiscoPequeno&, const QString&)> preparar;
        const char* mensaje;
        bool anterior; // the target held yesterday's file
    };
    const Caso casos[] = {
        {"disco lleno",
         [&](DiscoPequeno& d, const QString& r) {
             ASSERT_TRUE(pruebas::Escribir(r, ayer));
             d.Llenar();
         },
         "no queda espacio en el disco de la carpeta", true},
        {"una página libre",
         [&](DiscoPequeno& d, const QString& r) {
             ASSERT_TRUE(pruebas::Escribir(r, ayer));
             d.Llenar(4096);
         },
         "no queda espacio en el disco", true},
        {"disco lleno, archivo nuevo", [](DiscoPequeno& d, const QString&) { d.Llenar(); },
         "no queda espacio", false},
        {"solo lectura",
         [&](DiscoPequeno& d, const QString& r) {
             ASSERT_TRUE(pruebas::Escribir(r, ayer));
             ASSERT_TRUE(d.SoloLectura());
         },
         "es de solo lectura", true},
        {"FIFO", [](DiscoPequeno&, const QString& r) { ASSERT_TRUE(pruebas::CrearFifo(r)); },
         "es una FIFO", false},
    };
    DocumentoPrueba documento(400, 10, 40);
    for (const Formato f : {Formato::Pdf, Formato::Csv, Formato::Xlsx})
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(Extension(f)) + ": " + c.nombre);
            DiscoPequeno disco(128 * 1024);
            SALTAR_SIN_DISCO(disco);
            const QString ruta =
                disco.Archivo(QStringLiteral("Ranking de Compras.") + Extension(f));
            c.preparar(disco, ruta);
            const QString mensaje = Mensaje([&] { Exportar(f, documento, ruta); });
            EXPECT_TRUE(mensaje.contains(QStringLiteral("No se puede escribir el archivo ") + ruta))
                << mensaje.toStdString() << " | " << ruta.toStdString();
            EXPECT_TRUE(mensaje.contains(QString::fromUtf8(c.mensaje))) << mensaje.toStdString();
            if (c.anterior) {
                EXPECT_EQ(Contenido(ruta), ayer);
                EXPECT_TRUE(mensaje.contains("El archivo anterior queda como estaba"));
            }
            EXPECT_EQ(disco.Nombres(), c.anterior || QString(c.nombre) == "FIFO"
                                           ? QStringList{QFileInfo(ruta).fileName()}
                                           : QStringList{});
            disco.SoloLectura(false);
        }
}

TEST(ExportarArchivos, UnEnlaceEnElNombreNoSeSigue) {
    QTemporaryDir dir;
    DocumentoPrueba documento(20, 5, 20);
    for (const Formato f : {Formato::Pdf, Formato::Csv, Formato::Xlsx}) {
        SCOPED_TRACE(Extension(f));
        const QString victima = dir.filePath(QStringLiteral("victima.") + Extension(f));
        const QString ruta = dir.filePath(QStringLiteral("reporte.") + Extension(f));
        ASSERT_TRUE(pruebas::Escribir(victima, "ajeno"));
        ASSERT_TRUE(pruebas::CrearEnlace(victima, ruta));
        const QString mensaje = Mensaje([&] { Exportar(f, documento, ruta); });
        EXPECT_TRUE(mensaje.contains("es un enlace simbólico")) << mensaje.toStdString();
        EXPECT_TRUE(mensaje.contains(ruta)) << mensaje.toStdString();
        EXPECT_EQ(Contenido(victima), "ajeno");
        EXPECT_TRUE(pruebas::EsEnlace(ruta));
    }
}

// The printer's stand-in keeps yesterday's PDF: the new one is numbered and its path returned.
TEST(GuardarPdfNuevo, ConservaLosAnterioresYDiceCualEscribio) {
    QTemporaryDir dir;
    DocumentoPrueba documento(30, 5, 20);
    const QString ruta = dir.filePath("Ranking de Compras.pdf");
    ASSERT_TRUE(pruebas::Escribir(ruta, "PDF de ayer"));
    EXPECT_EQ(motor::GuardarPdfNuevo(documento, ruta), dir.filePath("Ranking de Compras (2).pdf"));
    EXPECT_EQ(motor::GuardarPdfNuevo(documento, ruta), dir.filePath("Ranking de Compras (3).pdf"));
    EXPECT_EQ(Contenido(ruta), "PDF de ayer");
    EXPECT_EQ(pruebas::PaginasPdf(dir.filePath("Ranking de Compras (2).pdf")),
              documento.PaginasListas());

    // A read-only Documents folder: the message names the file and its folder.
    DiscoPequeno disco;
    SALTAR_SIN_DISCO(disco);
    ASSERT_TRUE(disco.SoloLectura());
    const QString enDisco = disco.Archivo("Ranking de Compras.pdf");
    const QString mensaje = Mensaje([&] { motor::GuardarPdfNuevo(documento, enDisco); });
    EXPECT_TRUE(mensaje.contains(enDisco)) << mensaje.toStdString();
    EXPECT_TRUE(
        mensaje.contains(QStringLiteral("la carpeta %1 es de solo lectura").arg(disco.Ruta())))
        << mensaje.toStdString();
}

TEST(ExportarCsv, TabulacionORetornoAntesDeUnaFormulaTambienLlevanApostrofo) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"\t=1+1", "'\t=1+1"},
        {"\r=HYPERLINK(\"x\")", "\"'\r=HYPERLINK(\"\"x\"\")\""},
        {"\t\r+54", "\"'\t\r+54\""},
        {"\n-3", "\"'\n-3\""},
        {"\t@SUM(A1)", "'\t@SUM(A1)"},
        {"\tTexto", "\"\tTexto\""},
        {"=1", "'=1"},
    };
    for (const auto& c : casos) {
        std::vector<motor::FilaExportable> filas(1);
        filas[0].celdas = {{QString::fromUtf8(c.texto), QString()}};
        EXPECT_EQ(motor::ContenidoCsv(filas),
                  QByteArray("\xEF\xBB\xBF") + QByteArray(c.esperado) + "\r\n")
            << c.esperado;
    }
}

TEST(ExportarXlsx, UnNulNoCortaElTexto) {
    QTemporaryDir dir;
    std::vector<motor::FilaExportable> filas(1);
    filas[0].celdas = {{QString::fromUtf8("antes\0después", 14), QString()}};
    DocumentoFilas documento(filas);
    const QString ruta = dir.filePath("nul.xlsx");
    motor::ExportarXlsx(documento, ruta);
    const auto hoja = pruebas::LeerHojaXlsx(ruta);
    ASSERT_EQ(hoja.size(), 1u);
    EXPECT_EQ(hoja.at(1).at(0).texto, QStringLiteral("antes\uFFFDdespués"));
}

// Past Excel's 1,048,576 rows a sheet, the report goes on in a second sheet under the same
// heading: no row is lost.
TEST(ExportarXlsx, MasFilasQueUnaHojaSiguenEnOtra) {
    DocumentoFilas documento(FilasPasadaUnaHoja(10)); // the heading and 1,048,585 detail rows
    QTemporaryDir dir;
    const QString ruta = dir.filePath("grande.xlsx");
    motor::ExportarXlsx(documento, ruta);

    const QByteArray libro = pruebas::Descomprimir(ruta, "xl/workbook.xml");
    EXPECT_TRUE(libro.contains("name=\"Ranking de Compras\"")) << libro.toStdString();
    EXPECT_TRUE(libro.contains("name=\"Ranking de Compras (2)\"")) << libro.toStdString();
    const QByteArray segunda = pruebas::Descomprimir(ruta, "xl/worksheets/sheet2.xml");
    // The heading and the ten rows the first sheet could not hold: 1,048,576 .. 1,048,585.
    EXPECT_EQ(segunda.count("<row "), 11);
    EXPECT_TRUE(segunda.contains("Artículo") || segunda.contains("<is><t>Art"));
    EXPECT_TRUE(segunda.contains("<v>1048576</v>"));
    EXPECT_TRUE(segunda.contains("<v>1048585</v>"));
    EXPECT_TRUE(segunda.contains("pane")) << "the heading stays in view";
}

// Under a report title longer than 27 characters every sheet name stays within Excel's 31,
// numbered ones included, so the report still goes on in a second sheet.
TEST(ExportarXlsx, UnTituloLargoNoImpideLaSegundaHoja) {
    // 49 characters, an accented one among the first 31 and a ":" Excel refuses in a name.
    const QString titulo = QStringLiteral("Ranking de Compras: Artículos por Mes y Proveedor");
    ASSERT_GT(titulo.size(), 27);
    // The heading and 1,048,578 detail rows.
    DocumentoFilas documento(FilasPasadaUnaHoja(3), titulo);
    QTemporaryDir dir;
    const QString ruta = dir.filePath("largo.xlsx");
    ASSERT_TRUE(motor::ExportarXlsx(documento, ruta));

    const QString libro = QString::fromUtf8(pruebas::Descomprimir(ruta, "xl/workbook.xml"));
    const QString primera = QStringLiteral("Ranking de Compras Artículos po");
    const QString segunda = QStringLiteral("Ranking de Compras Artículo (2)");
    EXPECT_EQ(primera.size(), 31);
    EXPECT_EQ(segunda.size(), 31);
    EXPECT_TRUE(libro.contains(QStringLiteral("name=\"%1\"").arg(primera))) << libro.toStdString();
    EXPECT_TRUE(libro.contains(QStringLiteral("name=\"%1\"").arg(segunda))) << libro.toStdString();
    const QByteArray hoja2 = pruebas::Descomprimir(ruta, "xl/worksheets/sheet2.xml");
    // The heading and the three rows the first sheet could not hold.
    EXPECT_EQ(hoja2.count("<row "), 4);
    EXPECT_TRUE(hoja2.contains("<v>1048576</v>"));
    EXPECT_TRUE(hoja2.contains("<v>1048578</v>"));
}
