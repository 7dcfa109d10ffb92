// BASES.TXT under hostile conditions: a full disk, a read-only folder, a link, a FIFO or a
// 20 MB line at its name. The file left behind, byte for byte, and what the operator is told;
// names the single-byte file cannot hold are refused in the dialog.
#include "data/frmAcceso.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/data/acceso/FixturaAcceso.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>

using acceso::PruebaAcceso;
using plataforma::ErrorVB;
using pruebas::Contenido;
using pruebas::DiscoPequeno;

namespace {
// This is a prior registry line. Most cases compare the file afterwards against it byte for byte.
const QByteArray kAnterior = "CONTA / SRV01,conta,conta,x,srv01\r\n";
} // namespace

// Each case prepares a hostile BASES.TXT on a small disk and then expects the append to throw
// error 75. The error's text must name the path and the reason, and the file must keep the bytes
// it had.
TEST_F(PruebaAcceso, UnAgregadoQueNoPuedeCompletarseDejaElRegistroComoEstaba) {
    struct Caso {
        const char* nombre;
        std::function<void(DiscoPequeno&, const QString&)> preparar;
        QByteArray queda; // BASES.TXT afterwards (null: nothing readable there)
        const char* mensaje;
    };
    const Caso casos[] = {
        {"disco lleno",
         [](DiscoPequeno& d, const QString& r) {
             ASSERT_TRUE(pruebas::Escribir(r, kAnterior));
             d.Llenar();
         },
         kAnterior, "no queda espacio en el disco"},
        {"solo lectura",
         [](DiscoPequeno& d, const QString& r) {
             ASSERT_TRUE(pruebas::Escribir(r, kAnterior));
             ASSERT_TRUE(d.SoloLectura());
         },
         kAnterior, "es de solo lectura"},
        {"enlace a otro archivo",
         [](DiscoPequeno& d, const QString& r) {
             ASSERT_TRUE(pruebas::Escribir(d.Archivo("ajeno"), kAnterior));
             ASSERT_TRUE(pruebas::CrearEnlace(d.Archivo("ajeno"), r));
         },
         QByteArray(), "es un enlace simbólico"},
        {"FIFO", [](DiscoPequeno&, const QString& r) { ASSERT_TRUE(pruebas::CrearFifo(r)); }, "",
         "es una FIFO"},
        {"una clave de 20 MB",
         [](DiscoPequeno&, const QString& r) {
             ASSERT_TRUE(pruebas::Escribir(r, QByteArray(20 * 1024 * 1024, 'K') + ",a,a,x,s\r\n"));
         },
         QByteArray(), "ocupa más de 64 KB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The 20 MB case needs a 24 MB disk to hold its line. The others use 64 KB, small enough
        // to fill.
        DiscoPequeno disco(QString(c.nombre).contains("20 MB") ? 24 * 1024 * 1024 : 64 * 1024);
        SALTAR_SIN_DISCO(disco);
        // The registry path is pointed at the small disk so the preparation and the append act on
        // the same file.
        gRutaBasesRegistro = disco.Archivo("BASES.TXT");
        c.preparar(disco, gRutaBasesRegistro);
        // The snapshot is taken after preparing, so cases with a null expectation compare against
        // the hostile state itself.
        const QByteArray antes = Contenido(gRutaBasesRegistro);
        try {
            AgregarConexionBases("DEMO / (LOCAL)", "DEMO", "DEMO", "DEMO", "(local)", "", false);
            ADD_FAILURE() << "the append went through";
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Number, 75);
            EXPECT_TRUE(e.Description.contains(gRutaBasesRegistro)) << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.mensaje)))
                << e.Description.toStdString();
        }
        // A null expectation means the bytes read before the append. The FIFO case expects empty
        // content instead.
        EXPECT_EQ(Contenido(gRutaBasesRegistro), c.queda.isNull() ? antes : c.queda);
        // The file the link points at must keep its old bytes, so the append neither wrote through
        // the link nor replaced its target.
        if (QString(c.nombre).startsWith("enlace")) {
            EXPECT_EQ(Contenido(disco.Archivo("ajeno")), kAnterior);
        }
        // Read-only is lifted so the next case and the cleanup find the disk writable.
        disco.SoloLectura(false);
    }
}

// The dialog opens at once whatever stands at BASES.TXT, and says why its list is empty.
TEST_F(PruebaAcceso, ElDialogoNoEsperaNiSigueUnRegistroEspecial) {
    const QString ruta = RutaBases();
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"FIFO", [&] { ASSERT_TRUE(pruebas::CrearFifo(ruta)); }, "es una FIFO"},
        {"enlace",
         [&] {
             ASSERT_TRUE(pruebas::Escribir(carpeta.Archivo("ajeno.txt"), kAnterior));
             ASSERT_TRUE(pruebas::CrearEnlace(carpeta.Archivo("ajeno.txt"), ruta));
         },
         "es un enlace simbólico"},
        {"clave de 20 MB",
         [&] {
             ASSERT_TRUE(
                 pruebas::Escribir(ruta, QByteArray(20 * 1024 * 1024, 'K') + ",a,a,x,s\r\n"));
         },
         "ocupa más de 64 KB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // This removes the previous case's FIFO or link before the next one is planted.
        QFile::remove(ruta);
        c.preparar();
        pruebas::AvisosGuionados avisos;
        // One box is scripted and answered Abort. Its text must give the reason and, as checked
        // below, the path.
        avisos.Esperar(QString::fromUtf8(c.mensaje), plataforma::vbAbort);
        // The dialog must be built and returned even with a FIFO or a 20 MB line at the path, and
        // it lists nothing.
        frmAcceso f;
        EXPECT_EQ(f.lstBases->count(), 0);
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_TRUE(avisos.Vistos()[0].texto.contains(ruta))
            << avisos.Vistos()[0].texto.toStdString();
    }
    // After every case, the link's target still holds its original line.
    EXPECT_EQ(Contenido(carpeta.Archivo("ajeno.txt")), kAnterior);
}

// A database or server name the single-byte registry cannot hold would come back changed
// ("?" for every such letter): the dialog refuses it and says which character.
TEST_F(PruebaAcceso, NombresFueraDeWindows1252SeRechazanConSuCaracter) {
    pruebas::CrearBase(carpeta, QStringLiteral("DEMO"), {});
    struct Caso {
        QString base, servidor, caracter;
    } casos[] = {
        {QStringLiteral("ΑΘΗΝΑ"), QStringLiteral("(local)"), QStringLiteral("Α")},
        {QStringLiteral("DEMO"), QStringLiteral("srv😀"), QStringLiteral("😀")},
        {QStringLiteral("ДЕМО"), QStringLiteral("(local)"), QStringLiteral("Д")},
    };
    frmAcceso f;
    // One dialog is reused. Each case types a base and a server and presses the register button.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.base.toStdString() + " / " + c.servidor.toStdString());
        f.TxtDbName->setText(c.base);
        f.TxtServidor->setText(c.servidor);
        pruebas::AvisosGuionados avisos;
        // The expected box names the first character the code page lacks: "Α" for the Greek name,
        // the emoji for the server and "Д" for the Cyrillic name.
        avisos.Esperar(QStringLiteral("no puede registrarse: lleva el carácter \"%1\", que el "
                                      "registro de conexiones (BASES.TXT, Windows-1252) no puede "
                                      "guardar")
                           .arg(c.caracter),
                       plataforma::vbOK);
        f.CmdRegistrar->click();
        // A refused name leaves no registry file at all.
        EXPECT_FALSE(QFileInfo::exists(RutaBases()));
    }
    // Names of the code page ("COMPAÑÍA", "€") register as always.
    EXPECT_TRUE(ValorRegistrable(QStringLiteral("COMPAÑÍA €")));
    EXPECT_FALSE(ValorRegistrable(QStringLiteral("ΑΘΗΝΑ")));
}
