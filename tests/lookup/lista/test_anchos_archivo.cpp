// The column-width file under hostile conditions: widths that are no widths, a line the
// reader cannot make sense of, a link planted at an intermediate file's name, a FIFO, a full
// disk, several processes saving at once, a file at its size limit. What is left on disk byte
// for byte, and what the operator is told (nothing, for a bad width).
#include "ApoyoLista.h"
#include "lookup/AnchosColumnas.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/Procesos.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <functional>

using namespace pruebas;

namespace {

TEST(AnchosColumnas, UnAnchoIlegibleQuedaSinValorYLosDemasValen) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QString texto;
        std::vector<double> anchos;
    } casos[] = {
        {QString(400, u'9') + "|1440|", {nan, 1440}},
        {QStringLiteral("-5|2000|"), {nan, 2000}},
        {QStringLiteral("1e999|"), {1}},
        {QStringLiteral("999999999|10|"), {nan, 10}},
        {QStringLiteral("texto|"), {0}},
        {QStringLiteral("288000|"), {288000}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.left(20).toStdString());
        const std::vector<double> leidos = anchos::AnchosDeTexto(c.texto);
        ASSERT_EQ(leidos.size(), c.anchos.size());
        for (std::size_t i = 0; i < leidos.size(); ++i) {
            if (std::isnan(c.anchos[i])) {
                EXPECT_TRUE(std::isnan(leidos[i])) << i;
            } else {
                EXPECT_EQ(leidos[i], c.anchos[i]) << i;
            }
        }
    }
}

// One save per case; the file and its folder afterwards, byte for byte.
TEST(AnchosColumnas, GrabarConservaLoIlegibleYNoSigueEnlaces) {
    const QByteArray anterior =
        "\"A\",\"1|\"\r\n\"ROTO,\"sin cierre\r\n\"SOLO\"\r\n\"B\",\"2|3|\"\r\n";
    const QByteArray nueva = "\"VT_CLIENTES\",\"100|200|\"\r\n";
    struct Caso {
        const char* nombre;
        std::function<void(DiscoPequeno&)> preparar;
        bool exito;
        QByteArray queda;
        QStringList nombres;
        const char* mensaje;
    };
    const QString qvx = QStringLiteral("CONSULTASLEN.QVX");
    const Caso casos[] = {
        {"líneas ilegibles: quedan, y lo que les sigue también",
         [](DiscoPequeno&) {},
         true,
         anterior + nueva,
         {qvx},
         ""},
        {"enlace plantado con el nombre de un archivo intermedio",
         [](DiscoPequeno& d) {
             ASSERT_TRUE(Escribir(d.Archivo("victima"), "intacta"));
             ASSERT_TRUE(CrearEnlace(d.Archivo("victima"),
                                     d.Archivo(".CONSULTASLEN.QVX.guardando-0000000000000")));
         },
         true,
         anterior + nueva,
         {qvx, "victima"},
         ""},
        {"disco lleno",
         [](DiscoPequeno& d) { d.Llenar(); },
         false,
         anterior,
         {qvx},
         "no queda espacio en el disco"},
        {"solo lectura",
         [](DiscoPequeno& d) { ASSERT_TRUE(d.SoloLectura()); },
         false,
         anterior,
         {qvx},
         "es de solo lectura"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DiscoPequeno disco(64 * 1024);
        SALTAR_SIN_DISCO(disco);
        const QString ruta = disco.Archivo(qvx);
        ASSERT_TRUE(Escribir(ruta, anterior));
        c.preparar(disco);
        QString error;
        EXPECT_EQ(
            anchos::GrabarAnchosTabla(ruta, QStringLiteral("VT_CLIENTES"), {100, 200}, &error),
            c.exito);
        EXPECT_EQ(Contenido(ruta), c.queda);
        EXPECT_EQ(disco.Nombres(), c.nombres);
        if (!c.exito) {
            EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.mensaje))) << error.toStdString();
        }
        if (QString(c.nombre).contains("enlace")) {
            EXPECT_EQ(Contenido(disco.Archivo("victima")), "intacta");
        }
        disco.SoloLectura(false);
    }
}

// Three processes saving the widths of their own tables into one file, over and over: every
// table's last widths are there at the end, and nothing else is left in the folder.
TEST(AnchosColumnas, TresProcesosGrabanALaVezSinPerderNada) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("CONSULTASLEN.QVX");
    ASSERT_TRUE(pruebas::EnProcesos(3, [&](int p) {
        for (int i = 1; i <= 40; ++i)
            for (int t = 0; t < 3; ++t)
                if (!anchos::GrabarAnchosTabla(ruta, QStringLiteral("T%1_%2").arg(p).arg(t),
                                               {double(i), double(p)}))
                    return false;
        return true;
    }));
    const std::vector<anchos::LineaAnchos> lineas = anchos::LeerArchivoAnchos(ruta);
    EXPECT_EQ(lineas.size(), 9u);
    for (int p = 0; p < 3; ++p)
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(anchos::AnchosDeTabla(ruta, QStringLiteral("T%1_%2").arg(p).arg(t)),
                      (std::vector<std::vector<double>>{{40, double(p)}}))
                << p << " " << t;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"CONSULTASLEN.QVX"});
}

// A save that would take the file past what its reader accepts is refused with a message;
// the file keeps being read.
TEST(AnchosColumnas, UnArchivoAlLimiteRechazaLaLineaNueva) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("CONSULTASLEN.QVX");
    const QByteArray linea = "\"A\",\"1|\"\r\n";
    QByteArray lleno =
        "\"B\",\"" + QByteArray(anchos::kLimiteArchivoAnchos - 12 - linea.size(), '1') + "|\"\r\n";
    lleno += linea;
    ASSERT_EQ(lleno.size(), anchos::kLimiteArchivoAnchos - 3);
    ASSERT_TRUE(Escribir(ruta, lleno));
    QString error;
    EXPECT_FALSE(anchos::GrabarAnchosTabla(ruta, QStringLiteral("VT_CLIENTES"), {100}, &error));
    EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
    EXPECT_TRUE(error.contains("pasaría de 4096 KB")) << error.toStdString();
    EXPECT_EQ(Contenido(ruta), lleno);
    EXPECT_EQ(anchos::AnchosDeTabla(ruta, QStringLiteral("A")),
              (std::vector<std::vector<double>>{{1}}));
    // Changing a line already there keeps the size: it goes through.
    EXPECT_TRUE(anchos::GrabarAnchosTabla(ruta, QStringLiteral("A"), {2}, &error))
        << error.toStdString();
}

TEST(AnchosColumnas, LaLineaTrasUnaIlegibleSeLee) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("CONSULTASLEN.QVX");
    ASSERT_TRUE(Escribir(ruta, "\"A\",\"1|\"\r\n\"SOLO\"\r\n\"B\",\"2|3|\"\r\n"));
    EXPECT_EQ(anchos::AnchosDeTabla(ruta, QStringLiteral("B")),
              (std::vector<std::vector<double>>{{2, 3}}));
}

TEST(AnchosColumnas, UnaFifoNiSeLeeNiSeReemplaza) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("CONSULTASLEN.QVX");
    ASSERT_TRUE(CrearFifo(ruta));
    EXPECT_TRUE(anchos::LeerArchivoAnchos(ruta).empty());
    QString error;
    EXPECT_FALSE(anchos::GrabarAnchosTabla(ruta, QStringLiteral("T"), {1}, &error));
    EXPECT_TRUE(error.contains("es una FIFO")) << error.toStdString();
    EXPECT_TRUE(EsFifo(ruta));
}

class AnchosIlegibles : public ListaDemo {};

// A width of 400 digits for one column: no box, that column keeps the width it was built
// with, the next column takes its saved width.
TEST_F(AnchosIlegibles, LaColumnaConservaSuAnchoSinMensaje) {
    const QString ruta = Archivo(QStringLiteral("CONSULTASLEN.QVX"));
    QFile::remove(ruta);
    int construido = 0;
    {
        auto d = Abrir(SqlClientes);
        construido = d->ListView1->horizontalHeader()->sectionSize(0);
    }
    ASSERT_TRUE(
        pruebas::Escribir(ruta, "\"VT_CLIENTES\",\"" + QByteArray(400, '9') + "|3000|\"\r\n"));
    {
        auto d = Abrir(SqlClientes);
        QHeaderView* cabecera = d->ListView1->horizontalHeader();
        const double tpp = 1440.0 / d->screen()->logicalDotsPerInchX();
        EXPECT_EQ(cabecera->sectionSize(0), construido);
        EXPECT_EQ(cabecera->sectionSize(1), std::lround(3000 / tpp));
    }
    QFile::remove(ruta);
}

} // namespace
