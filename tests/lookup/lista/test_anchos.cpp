// The column-width file: read with "." or "," decimals, the last line of a table wins, and
// the writer replaces the file whole, keeping the other tables' lines.
#include "ApoyoLista.h"
#include "lookup/AnchosColumnas.h"

#include <QFile>

using namespace pruebas;

namespace {

QByteArray Contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(AnchosColumnas, LeeDecimalesConPuntoOComaYSeDetieneSinBarra) {
    EXPECT_EQ(anchos::AnchosDeTexto(QStringLiteral("1440|4320,5|12.25|7")),
              (std::vector<double>{1440, 4320.5, 12.25}));
    EXPECT_TRUE(anchos::AnchosDeTexto(QString()).empty());
    EXPECT_EQ(anchos::TextoDeAnchos({1440, 1234.5}), QStringLiteral("1440|1234.5|"));
}

TEST(AnchosColumnas, GrabarReemplazaSoloLaLineaDeLaTabla) {
    CarpetaProgramaTemporal carpeta;
    const QString ruta = anchos::RutaArchivoAnchos();
    EXPECT_TRUE(anchos::AnchosDeTabla(ruta, QStringLiteral("VT_CLIENTES")).empty());
    // No file yet: one line.
    ASSERT_TRUE(anchos::GrabarAnchosTabla(ruta, QStringLiteral("VT_CLIENTES"), {1440, 4320}));
    EXPECT_EQ(Contenido(ruta), QByteArray("\"VT_CLIENTES\",\"1440|4320|\"\r\n"));
    Escribir(ruta, "\"A\",\"1|\"\r\n\"vt_clientes\",\"5|\"\r\n\"Ca\xf1o\",\"2|3|\"\r\n");
    ASSERT_TRUE(anchos::GrabarAnchosTabla(ruta, QStringLiteral("VT_CLIENTES"), {100, 200, 300}));
    EXPECT_EQ(Contenido(ruta), QByteArray("\"A\",\"1|\"\r\n\"Ca\xf1o\",\"2|3|\"\r\n"
                                          "\"VT_CLIENTES\",\"100|200|300|\"\r\n"));
    EXPECT_FALSE(QFile::exists(carpeta.Archivo(QStringLiteral("CONSULTASLEN.AUX"))));
    EXPECT_EQ(anchos::AnchosDeTabla(ruta, QStringLiteral("caño")),
              (std::vector<std::vector<double>>{{2, 3}}));
}

class AnchosLista : public ListaDemo {};

TEST_F(AnchosLista, FixturaAplicadaALaLista) {
    const QString ruta = Archivo(QStringLiteral("CONSULTASLEN.QVX"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(RP_DIR_FUENTES "/tests/lookup/lista/anchos_fixtura.qvx"), ruta));
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
    {
        auto d = Abrir(SqlClientes);
        QHeaderView* cabecera = d->ListView1->horizontalHeader();
        const double tpp = 1440.0 / d->screen()->logicalDotsPerInchX();
        // The later line sets the first column; the earlier one the other two.
        EXPECT_EQ(cabecera->sectionSize(0), std::lround(2250.5 / tpp));
        EXPECT_EQ(cabecera->sectionSize(1), std::lround(3000 / tpp));
        EXPECT_EQ(cabecera->sectionSize(2), std::lround(4500 / tpp));
        // The boxes follow the widths.
        EXPECT_EQ(d->CmbSearch[1]->mapTo(d.get(), QPoint()).x(),
                  d->ListView1->viewport()->mapTo(d.get(), QPoint()).x() +
                      cabecera->sectionViewportPosition(1));
        d->GrabarCfg = true;
        cabecera->resizeSection(2, std::lround(6000 / tpp));
    }
    // Saved when the dialog went: the other tables stay, one line for VT_CLIENTES at the end.
    const QList<QByteArray> lineas = Contenido(ruta).split('\n');
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_EQ(lineas[0], QByteArray("\"V_TA_RUBROS\",\"1000|2000|\"\r"));
    EXPECT_EQ(lineas[1], QByteArray("\"V_TA_VENDEDORES\",\"900|\"\r"));
    EXPECT_TRUE(lineas[2].startsWith("\"VT_CLIENTES\",\""));
    EXPECT_TRUE(lineas[2].endsWith("|6000|\"\r"));
    QFile::remove(ruta);
}

} // namespace
