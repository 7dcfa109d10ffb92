// The one way the program opens and writes its own files: what it refuses to read (links,
// FIFOs, folders, oversized files), and what a write leaves behind on a full disk, a
// read-only folder or a planted link, byte for byte, with the message the operator gets.
#include "platform/util/AjustesUsuario.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/ArchivoSeguro.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/DiscoPequeno.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using pruebas::Contenido;
using pruebas::CrearEnlace;
using pruebas::CrearFifo;
using pruebas::DiscoPequeno;
using pruebas::Escribir;
using util::LecturaArchivo;

namespace {

QByteArray Bytes(qsizetype n, char c = 'a') {
    return QByteArray(n, c);
}

mode_t Modo(const QString& ruta) {
    struct stat st {};
    ::lstat(QFile::encodeName(ruta).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(LeerArchivoPropio, SoloArchivosComunesDentroDelLimite) {
    QTemporaryDir dir;
    const auto ruta = [&](const char* n) { return dir.filePath(QString::fromLatin1(n)); };
    ASSERT_TRUE(Escribir(ruta("comun.txt"), "linea 1\r\nlinea 2\r\n"));
    ASSERT_TRUE(Escribir(ruta("vacio.txt"), ""));
    ASSERT_TRUE(Escribir(ruta("justo.txt"), Bytes(1000)));
    ASSERT_TRUE(Escribir(ruta("grande.txt"), Bytes(20 * 1024 * 1024, 'k')));
    ASSERT_TRUE(CrearEnlace(ruta("comun.txt"), ruta("enlace.txt")));
    ASSERT_TRUE(CrearEnlace(ruta("no-esta.txt"), ruta("colgante.txt")));
    ASSERT_TRUE(CrearFifo(ruta("fifo.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta"));

    using E = LecturaArchivo::Estado;
    struct Caso {
        const char* nombre;
        qint64 limite;
        E estado;
        QByteArray datos;
        const char* mensaje; // a fragment of the operator's message; "" none
    } casos[] = {
        {"comun.txt", util::kLimiteArchivoPropio, E::Leido, "linea 1\r\nlinea 2\r\n", ""},
        {"vacio.txt", util::kLimiteArchivoPropio, E::Leido, "", ""},
        {"justo.txt", 1000, E::Leido, Bytes(1000), ""},
        {"justo.txt", 999, E::Excesivo, "", "ocupa más de"},
        {"grande.txt", util::kLimiteArchivoPropio, E::Excesivo, "", "ocupa más de 4096 KB"},
        {"falta.txt", util::kLimiteArchivoPropio, E::NoExiste, "", ""},
        {"falta/dentro.txt", util::kLimiteArchivoPropio, E::NoExiste, "", ""},
        {"enlace.txt", util::kLimiteArchivoPropio, E::NoRegular, "", "es un enlace simbólico"},
        {"colgante.txt", util::kLimiteArchivoPropio, E::NoRegular, "", "es un enlace simbólico"},
        {"fifo.txt", util::kLimiteArchivoPropio, E::NoRegular, "", "es una FIFO"},
        {"carpeta", util::kLimiteArchivoPropio, E::NoRegular, "", "es una carpeta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const LecturaArchivo l = util::LeerArchivoPropio(ruta(c.nombre), c.limite);
        EXPECT_EQ(l.estado, c.estado);
        EXPECT_EQ(l.datos, c.datos);
        if (*c.mensaje) {
            EXPECT_TRUE(l.error.contains(QString::fromUtf8(c.mensaje))) << l.error.toStdString();
            EXPECT_TRUE(l.error.contains(ruta(c.nombre))) << l.error.toStdString();
        } else {
            EXPECT_TRUE(l.error.isEmpty()) << l.error.toStdString();
        }
    }
    // Nothing refused was touched.
    EXPECT_TRUE(pruebas::EsFifo(ruta("fifo.txt")));
    EXPECT_TRUE(pruebas::EsEnlace(ruta("enlace.txt")));
}

TEST(NombreNumerado, BaseNumeroYExtension) {
    EXPECT_EQ(util::NombreNumerado("/d/Ranking de Compras.pdf", 1), "/d/Ranking de Compras.pdf");
    EXPECT_EQ(util::NombreNumerado("/d/Ranking de Compras.pdf", 2),
              "/d/Ranking de Compras (2).pdf");
    EXPECT_EQ(util::NombreNumerado("/d/informe.v2.csv", 10), "/d/informe.v2 (10).csv");
    EXPECT_EQ(util::NombreNumerado("/d/sin extension", 3), "/d/sin extension (3)");
}

// One write per case on a small disk of its own; each leaves the folder byte for byte as the
// case says and tells the operator what it says.
TEST(EscribirArchivoPropio, LoQueQuedaEnElDiscoYLoQueSeDice) {
    const QByteArray anterior = "contenido de ayer\r\n";
    const QByteArray grande = Bytes(64 * 1024, 'n');
    struct Caso {
        const char* nombre;
        std::function<void(DiscoPequeno&)> preparar;
        QByteArray nuevo;
        bool exito;
        QByteArray queda;     // the target's bytes afterwards (null: no file)
        QStringList nombres;  // everything in the folder afterwards
        QStringList mensajes; // fragments of the message
    };
    const QString destino = QStringLiteral("reporte.csv");
    const auto conAnterior = [&](DiscoPequeno& d) {
        ASSERT_TRUE(Escribir(d.Archivo(destino), anterior));
    };
    const Caso casos[] = {
        {"hay lugar: reemplaza", conAnterior, grande, true, grande, {destino}, {}},
        {"hay lugar, archivo nuevo", [](DiscoPequeno&) {}, grande, true, grande, {destino}, {}},
        {"disco lleno: el anterior queda",
         [&](DiscoPequeno& d) {
             conAnterior(d);
             d.Llenar();
         },
         grande,
         false,
         anterior,
         {destino},
         {"No se puede escribir el archivo", "no queda espacio en el disco de la carpeta",
          "El archivo anterior queda como estaba"}},
        {"lugar para una página: nada a medias",
         [&](DiscoPequeno& d) {
             conAnterior(d);
             d.Llenar(4096);
         },
         grande,
         false,
         anterior,
         {destino},
         {"no queda espacio"}},
        {"disco lleno, archivo nuevo: ningún archivo",
         [](DiscoPequeno& d) { d.Llenar(); },
         grande,
         false,
         QByteArray(),
         {},
         {"no queda espacio"}},
        {"carpeta de solo lectura",
         [&](DiscoPequeno& d) {
             conAnterior(d);
             ASSERT_TRUE(d.SoloLectura());
         },
         grande,
         false,
         anterior,
         {destino},
         {"es de solo lectura"}},
        {"destino enlace: su destino intacto",
         [&](DiscoPequeno& d) {
             ASSERT_TRUE(Escribir(d.Archivo("victima"), anterior));
             ASSERT_TRUE(CrearEnlace(d.Archivo("victima"), d.Archivo(destino)));
         },
         grande,
         false,
         QByteArray(),
         {destino, "victima"},
         {"es un enlace simbólico"}},
        {"destino FIFO: no espera",
         [&](DiscoPequeno& d) { ASSERT_TRUE(CrearFifo(d.Archivo(destino))); },
         grande,
         false,
         "",
         {destino},
         {"es una FIFO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DiscoPequeno disco;
        SALTAR_SIN_DISCO(disco);
        c.preparar(disco);
        const QString ruta = disco.Archivo(destino);
        QString error;
        EXPECT_EQ(util::EscribirArchivoPropio(ruta, c.nuevo, &error), c.exito);
        EXPECT_EQ(Contenido(ruta), c.queda);
        EXPECT_EQ(disco.Nombres(), c.nombres);
        if (c.exito) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        if (!c.exito) {
            EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
        }
        for (const QString& m : c.mensajes)
            EXPECT_TRUE(error.contains(m)) << error.toStdString();
        if (QString(c.nombre).startsWith("destino enlace")) {
            EXPECT_EQ(Contenido(disco.Archivo("victima")), anterior);
        }
    }
}

TEST(EscribirArchivoPropio, ElReemplazoConservaElModo) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("modo.txt");
    ASSERT_TRUE(Escribir(ruta, "a"));
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0640), 0);
    ASSERT_TRUE(util::EscribirArchivoPropio(ruta, "b"));
    EXPECT_EQ(Modo(ruta), mode_t(0640));
    ASSERT_TRUE(util::EscribirArchivoPropio(dir.filePath("secreto.txt"), "c", nullptr, true));
    EXPECT_EQ(Modo(dir.filePath("secreto.txt")), mode_t(0600));
}

TEST(EscrituraArchivo, ConservarAnteriorNumeraYNoEsperaUnaFifo) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("Ranking de Compras.pdf");
    const auto escribir = [&](const QByteArray& datos) {
        util::EscrituraArchivo::Opciones o;
        o.destino = util::EscrituraArchivo::Destino::ConservarAnterior;
        util::EscrituraArchivo e(ruta, o);
        EXPECT_TRUE(e.Abrir() && e.Escribir(datos) && e.Terminar()) << e.Error().toStdString();
        return e.RutaEscrita();
    };
    EXPECT_EQ(escribir("uno"), ruta);
    EXPECT_EQ(escribir("dos"), dir.filePath("Ranking de Compras (2).pdf"));
    EXPECT_EQ(escribir("tres"), dir.filePath("Ranking de Compras (3).pdf"));
    EXPECT_EQ(Contenido(ruta), "uno");
    EXPECT_EQ(Contenido(dir.filePath("Ranking de Compras (2).pdf")), "dos");

    // A FIFO holding the name is passed by, never opened.
    QTemporaryDir otra;
    const QString fifo = otra.filePath("Ranking de Compras.pdf");
    ASSERT_TRUE(CrearFifo(fifo));
    util::EscrituraArchivo::Opciones o;
    o.destino = util::EscrituraArchivo::Destino::ConservarAnterior;
    util::EscrituraArchivo e(fifo, o);
    ASSERT_TRUE(e.Abrir() && e.Escribir("pdf") && e.Terminar()) << e.Error().toStdString();
    EXPECT_EQ(e.RutaEscrita(), otra.filePath("Ranking de Compras (2).pdf"));
    EXPECT_TRUE(pruebas::EsFifo(fifo));
}

TEST(EscrituraArchivo, NombreIntermedioPlantadoComoEnlace) {
    QTemporaryDir dir;
    const QString victima = dir.filePath("victima.txt");
    ASSERT_TRUE(Escribir(victima, "no me toques"));
    const QString plantado = dir.filePath(".final.txt.guardando-0000000000000");
    ASSERT_TRUE(CrearEnlace(victima, plantado));
    util::EscrituraArchivo e(dir.filePath("final.txt"));
    ASSERT_TRUE(e.Abrir() && e.Escribir("nuevo") && e.Terminar()) << e.Error().toStdString();
    EXPECT_EQ(Contenido(victima), "no me toques");
    EXPECT_EQ(Contenido(dir.filePath("final.txt")), "nuevo");
    EXPECT_FALSE(pruebas::EsEnlace(plantado));
}

TEST(AgregarArchivoPropio, ElAgregadoSeCompletaONoCambiaNada) {
    const QByteArray linea = "K / S,k,k,x,s\r\n";
    struct Caso {
        const char* nombre;
        QByteArray antes; // null: no file
        bool llenar;
        bool exito;
        QByteArray despues;
    } casos[] = {
        {"archivo nuevo", QByteArray(), false, true, linea},
        {"agrega al final", "A / B,a,a,y,b\r\n", false, true, "A / B,a,a,y,b\r\n" + linea},
        {"registro cortado: no se pega", "A / B,a,a", false, true, "A / B,a,a\r\n" + linea},
        {"disco lleno: igual que antes", "A / B,a,a,y,b\r\n", true, false, "A / B,a,a,y,b\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DiscoPequeno disco(64 * 1024);
        SALTAR_SIN_DISCO(disco);
        const QString ruta = disco.Archivo("BASES.TXT");
        if (!c.antes.isNull()) {
            ASSERT_TRUE(Escribir(ruta, c.antes));
        }
        if (c.llenar) disco.Llenar();
        QString error;
        EXPECT_EQ(util::AgregarArchivoPropio(ruta, linea, &error, true), c.exito);
        EXPECT_EQ(Contenido(ruta), c.despues);
        EXPECT_EQ(disco.Nombres(), QStringList{"BASES.TXT"});
        if (!c.exito) {
            EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
        }
        if (c.exito) {
            EXPECT_EQ(Modo(ruta), mode_t(0600));
        }
    }
}

TEST(AgregarArchivoPropio, UnEnlaceOUnaFifoNoSeSiguen) {
    QTemporaryDir dir;
    const QString victima = dir.filePath("otro.txt");
    ASSERT_TRUE(Escribir(victima, "ajeno\n"));
    ASSERT_TRUE(CrearEnlace(victima, dir.filePath("BASES.TXT")));
    ASSERT_TRUE(CrearFifo(dir.filePath("FIFO.TXT")));
    QString error;
    EXPECT_FALSE(util::AgregarArchivoPropio(dir.filePath("BASES.TXT"), "x\r\n", &error));
    EXPECT_TRUE(error.contains("enlace simbólico")) << error.toStdString();
    EXPECT_EQ(Contenido(victima), "ajeno\n");
    EXPECT_FALSE(util::AgregarArchivoPropio(dir.filePath("FIFO.TXT"), "x\r\n", &error));
    EXPECT_TRUE(error.contains("FIFO")) << error.toStdString();
}

// The station's INI file and the user's settings files: a planted special file gives the
// defaults at once and is never written through.
TEST(ArchivosDeAjustes, EspecialesDanLosValoresPredeterminados) {
    pruebas::CarpetaProgramaTemporal carpeta;
    const QString ini = carpeta.Archivo("DU000ri.INI");
    const QString real = carpeta.Archivo("real.ini");
    ASSERT_TRUE(Escribir(real, "[S]\r\nFlatToolbars=0\r\n"));
    const auto leer = [] {
        return util::ArchivoIniGlobal().LeerValorIni("DU000ri.INI", "S", "FlatToolbars", "1");
    };
    ASSERT_TRUE(CrearFifo(ini));
    EXPECT_EQ(leer(), "1");
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(CrearEnlace(real, ini));
    EXPECT_EQ(leer(), "1");
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(Escribir(ini, "[S]\r\nFlatToolbars=" + Bytes(5 * 1024 * 1024, '9') + "\r\n"));
    EXPECT_EQ(leer(), "1");
    ASSERT_TRUE(QFile::copy(real, ini) || (QFile::remove(ini) && QFile::copy(real, ini)));
    EXPECT_EQ(leer(), "0");

    for (const char* nombre : {"formularios", "vista-previa"}) {
        SCOPED_TRACE(nombre);
        const QString ruta = util::RutaAjustesUsuario(QString::fromLatin1(nombre));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
        QFile::remove(ruta);
        ASSERT_TRUE(CrearFifo(ruta));
        {
            util::Ajustes s = util::AjustesUsuario(QString::fromLatin1(nombre));
            EXPECT_FALSE(s.contains("Zoom"));
            s.setValue("Zoom", "pagina");
            EXPECT_TRUE(util::GuardarAjustes(s));
            EXPECT_EQ(s.value("Zoom").toString(), "pagina");
        }
        EXPECT_TRUE(pruebas::EsFifo(ruta));
        ASSERT_TRUE(QFile::remove(ruta));

        const QString victima = carpeta.Archivo(QString::fromLatin1(nombre) + ".victima");
        ASSERT_TRUE(Escribir(victima, "[General]\nZoom=ancho\n"));
        ASSERT_TRUE(CrearEnlace(victima, ruta));
        {
            // What the session kept, never what the link points to.
            util::Ajustes s = util::AjustesUsuario(QString::fromLatin1(nombre));
            EXPECT_EQ(s.value("Zoom").toString(), "pagina");
            s.setValue("Zoom", "75");
        }
        EXPECT_EQ(Contenido(victima), "[General]\nZoom=ancho\n");
        ASSERT_TRUE(QFile::remove(ruta));

        // A regular file reads and writes as always.
        {
            util::Ajustes s = util::AjustesUsuario(QString::fromLatin1(nombre));
            s.setValue("Zoom", "125");
            EXPECT_TRUE(util::GuardarAjustes(s));
        }
        EXPECT_EQ(util::AjustesUsuario(QString::fromLatin1(nombre)).value("Zoom").toString(),
                  "125");
        QFile::remove(ruta);
    }
}

TEST(ArchivosDeAjustes, NoPoderGuardarloSeDiceNombrandoElArchivo) {
    DiscoPequeno disco;
    SALTAR_SIN_DISCO(disco);
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME",
                                                  QFile::encodeName(disco.Ruta()));
    const QString ruta = util::RutaAjustesUsuario("formularios");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
    const QByteArray anterior = "[General]\nZoom=ancho\n";
    ASSERT_TRUE(Escribir(ruta, anterior));
    ASSERT_TRUE(disco.SoloLectura());
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("No se pudieron guardar los ajustes en ") + ruta,
                       plataforma::vbOK);
        util::Ajustes s = util::AjustesUsuario("formularios");
        EXPECT_EQ(s.value("Zoom").toString(), "ancho");
        s.setValue("Zoom", "pagina");
        EXPECT_FALSE(util::GuardarAjustes(s));
    }
    EXPECT_EQ(Contenido(ruta), anterior);
    ASSERT_TRUE(disco.SoloLectura(false));
}
