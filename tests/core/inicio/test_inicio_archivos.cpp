// The start-up and the program's own files and settings: a cancelled connection dialog ends
// quietly, a cosmetic setting that is no number falls back to its default, and the mask file
// consultas.qvx is never cut, waited on or written through a link.
#include "core/ArchivoMascaras.h"
#include "data/frmAcceso.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/Procesos.h"
#include "tests/core/inicio/FixturaInicio.h"

#include <QPushButton>
#include <functional>

using inicio::PruebaInicio;
using plataforma::FinPrograma;
using pruebas::Contenido;
using pruebas::DiscoPequeno;

namespace {
const QString kDemoAdmin =
    QStringLiteral("@server=(local); @dbname=DEMO; @usuario=ADMIN; @Password=admin123;");
} // namespace

// Cancelling the connection dialog is the operator's choice, as cancelling the login: no box,
// one log line, the program ends.
TEST_F(PruebaInicio, CancelarElDialogoDeConexionTerminaSinMensaje) {
    CrearDemo();
    CrearRegistroVacio();
    struct Caso {
        const char* nombre;
        QString parametros;
        const char* pregunta; // the connection error answered Yes first; "" none
    } casos[] = {
        {"sin servidor ni usuario", QStringLiteral("@dbname=DEMO;"), ""},
        {"tras un error de conexión",
         QStringLiteral("@server=(local); @dbname=NOEXISTE; @usuario=ADMIN; @Password=x;"),
         "Desea Intentarlo Nuevamente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Reiniciar();
        QFile::remove(carpeta.Archivo("QVERR.LOG"));
        pruebas::AvisosGuionados avisos;
        if (*c.pregunta) avisos.Esperar(QString::fromUtf8(c.pregunta), plataforma::vbYes);
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) { static_cast<frmAcceso&>(d).bcCancelar->click(); });
        pruebas::FinInterceptado fin;
        EXPECT_THROW(Iniciar(c.parametros), FinPrograma);
        EXPECT_EQ(fin.UltimoCodigo(), plataforma::CodigoSalida::SinConexion);
        EXPECT_EQ(modales.Mostrados(), 1);
        EXPECT_TRUE(Log().contains(QStringLiteral("Conexión cancelada por el usuario")))
            << Log().toStdString();
        EXPECT_FALSE(Log().contains(QStringLiteral("No se pudo abrir")));
        EXPECT_EQ(CartelProgreso().Ventana(), nullptr);
    }
}

// FlatToolbars only dresses the toolbar: whatever it holds, the program starts.
TEST_F(PruebaInicio, FlatToolbarsQueNoEsUnEstiloTomaElPredeterminado) {
    CrearDemo();
    const struct {
        QByteArray valor;
        double estilo;
    } casos[] = {
        {QByteArray(400, '9'), 1},
        {"-" + QByteArray(400, '1'), 1},
        {"1e999", 1},
        {"99999999", 1},
        {"0", 0},
        {"2.5", 2.5},
        {"texto", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.left(20).toStdString());
        Reiniciar();
        EstiloBarras = -7;
        EscribirIni("[PC1|ANA]\nFlatToolbars=" + c.valor + "\n");
        Iniciar(kDemoAdmin);
        EXPECT_EQ(EstiloBarras, c.estilo);
        EXPECT_TRUE(gDBPrincipal().gOpenFlag);
    }
}

// The mask file is written beside itself and renamed over it: a full disk or a read-only
// folder leaves the earlier file byte for byte, with a message naming it.
TEST(CrearMascaraConsultas, SinLugarElArchivoAnteriorQueda) {
    const QByteArray anterior = CodificarMascaraConsulta({"MIA", "V_MIA", "|A|B|", "X = 1"});
    struct Caso {
        const char* nombre;
        std::function<void(DiscoPequeno&)> preparar;
        const char* mensaje;
    } casos[] = {
        {"disco lleno", [](DiscoPequeno& d) { d.Llenar(); }, "no queda espacio en el disco"},
        {"una página libre", [](DiscoPequeno& d) { d.Llenar(4096); }, "no queda espacio"},
        {"solo lectura", [](DiscoPequeno& d) { ASSERT_TRUE(d.SoloLectura()); },
         "es de solo lectura"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DiscoPequeno disco(64 * 1024);
        SALTAR_SIN_DISCO(disco);
        const QString ruta = disco.Archivo("consultas.qvx");
        ASSERT_TRUE(pruebas::Escribir(ruta, anterior));
        c.preparar(disco);
        try {
            CrearMascaraConsultas(ruta);
            ADD_FAILURE() << "written";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, 75);
            EXPECT_TRUE(e.Description.contains(ruta)) << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.mensaje)))
                << e.Description.toStdString();
        }
        EXPECT_EQ(Contenido(ruta), anterior);
        EXPECT_EQ(disco.Nombres(), QStringList{"consultas.qvx"});
        disco.SoloLectura(false);
    }
}

// A FIFO or a link at consultas.qvx is no mask file: the test says so at once and the writer
// refuses it, naming it; the start-up ends with that message instead of waiting forever.
TEST_F(PruebaInicio, MascaraConsultasEspecialNoEsperaNiSeSigue) {
    CrearDemo();
    const QString ruta = carpeta.Archivo("consultas.qvx");
    const QString ajeno = carpeta.Archivo("ajeno.qvx");
    ASSERT_TRUE(pruebas::Escribir(ajeno, "de otro"));
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        const char* mensaje;
    } casos[] = {
        {"FIFO", [&] { ASSERT_TRUE(pruebas::CrearFifo(ruta)); }, "es una FIFO"},
        {"enlace", [&] { ASSERT_TRUE(pruebas::CrearEnlace(ajeno, ruta)); },
         "es un enlace simbólico"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Reiniciar();
        QFile::remove(ruta);
        c.preparar();
        EXPECT_FALSE(ExisteArchivo(ruta));
        EXPECT_THROW(CrearMascaraConsultas(ruta), plataforma::ErrorVB);
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString::fromUtf8(c.mensaje), plataforma::vbOK);
        pruebas::FinInterceptado fin;
        EXPECT_THROW(Iniciar(kDemoAdmin), FinPrograma);
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_TRUE(avisos.Vistos()[0].texto.contains(ruta));
        EXPECT_EQ(Contenido(ajeno), "de otro");
    }
}

// Another process holding the program folder's lock, running or stopped, does not keep the
// start-up on "Conectando Base de Datos": the default masks are left for a later start, and
// the next start with the folder free writes them.
TEST_F(PruebaInicio, LaCarpetaBloqueadaPorOtroNoDetieneElInicio) {
    CrearDemo();
    const QString ruta = carpeta.Archivo("consultas.qvx");
    for (const bool detenido : {false, true}) {
        SCOPED_TRACE(detenido ? "detenido" : "en marcha");
        Reiniciar();
        QFile::remove(ruta);
        {
            pruebas::BloqueoEnOtroProceso otro(carpeta.Ruta());
            ASSERT_TRUE(otro.Tomado());
            if (detenido) {
                ASSERT_TRUE(otro.Detener());
            }
            pruebas::AvisosGuionados avisos; // any box fails the test
            Iniciar(kDemoAdmin);
            EXPECT_TRUE(gDBPrincipal().gOpenFlag);
            EXPECT_FALSE(QFile::exists(ruta));
            EXPECT_FALSE(CrearMascaraConsultas(ruta, false));
            EXPECT_FALSE(QFile::exists(ruta));
        }
        Reiniciar();
        Iniciar(kDemoAdmin);
        EXPECT_EQ(QFileInfo(ruta).size(), 11 * kLargoMascaraConsulta);
    }
}
