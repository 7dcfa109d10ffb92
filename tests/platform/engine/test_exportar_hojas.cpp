// A spreadsheet past Excel's rows per sheet under a long report title: every sheet name stays
// within Excel's 31 characters, numbered ones included, so the report goes on in a second sheet.
#include "platform/engine/Exportar.h"
#include "tests/platform/engine/LectorPlanilla.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DocumentoTitulado : public motor::DocumentoReporte {
public:
    DocumentoTitulado(QString titulo, std::vector<motor::FilaExportable> filas)
        : titulo_(std::move(titulo)), filas_(std::move(filas)) {}
    bool Avanzar(int) override { return false; }
    bool Completo() const override { return true; }
    int PaginasListas() const override { return 0; }
    const motor::PaginaDibujo& Pagina(int) const override { return pagina_; }
    QString Titulo() const override { return titulo_; }
    std::vector<motor::FilaExportable> Filas() override { return filas_; }

private:
    QString titulo_;
    std::vector<motor::FilaExportable> filas_;
    motor::PaginaDibujo pagina_;
};

} // namespace

TEST(ExportarXlsx, UnTituloLargoNoImpideLaSegundaHoja) {
    constexpr int kFilas = 1048576 + 3; // the heading and 1,048,578 detail rows
    std::vector<motor::FilaExportable> filas(kFilas);
    filas[0].tipo = motor::FilaExportable::Tipo::Encabezado;
    filas[0].celdas = {{QStringLiteral("Artículo"), QString()}};
    for (int i = 1; i < kFilas; ++i) {
        filas[std::size_t(i)].tipo = motor::FilaExportable::Tipo::Detalle;
        filas[std::size_t(i)].celdas = {{double(i), QString()}};
    }
    // 49 characters, an accented one among the first 31 and a ":" Excel refuses in a name.
    const QString titulo = QStringLiteral("Ranking de Compras: Artículos por Mes y Proveedor");
    ASSERT_GT(titulo.size(), 27);
    DocumentoTitulado documento(titulo, std::move(filas));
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
