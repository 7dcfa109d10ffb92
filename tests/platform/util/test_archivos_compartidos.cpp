// Files that several processes and users share: intermediate files left by a writer killed
// mid-write, names another program takes while a file is being placed, changes of one file
// by several processes at once, and changes that would make a file its reader refuses.
#include "platform/util/AjustesUsuario.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/ArchivosPrograma.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/Procesos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pruebas::Contenido;
using pruebas::Escribir;

namespace {

QStringList Ocultos(const QString& carpeta) {
    return QDir(carpeta).entryList({QStringLiteral(".*")},
                                   QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A writer stopped after its first bytes, in a process killed outright.
bool EscritorMatado(const QString& ruta) {
    return pruebas::EnProcesoMatado([&] {
        util::EscrituraArchivo e(ruta);
        if (e.Abrir() && e.Escribir(QByteArray(100000, 'x'))) pruebas::MorirAhora();
    });
}

} // namespace

// Killed writers' intermediate files go with the next write of the same file; a live
// writer's stays, and that writer still finishes.
TEST(Intermedios, LosDeEscritoresMuertosSeQuitanLosVivosQuedan) {
    QTemporaryDir dir;
    for (const char* nombre : {"x.pdf", "x.xlsx", "consultas.qvx"}) {
        SCOPED_TRACE(nombre);
        const QString ruta = dir.filePath(QString::fromLatin1(nombre));
        // Each killed writer's file is left, until the next write of the file comes.
        ASSERT_TRUE(EscritorMatado(ruta));
        ASSERT_EQ(Ocultos(dir.path()).size(), 1);
        ASSERT_TRUE(EscritorMatado(ruta));
        ASSERT_EQ(Ocultos(dir.path()).size(), 1);

        util::EscrituraArchivo vivo(ruta);
        ASSERT_TRUE(vivo.Abrir() && vivo.Escribir("del vivo"));
        ASSERT_TRUE(util::EscribirArchivoPropio(ruta, "otro"));
        EXPECT_EQ(Ocultos(dir.path()), QStringList{QFileInfo(vivo.RutaIntermedia()).fileName()});
        ASSERT_TRUE(vivo.Terminar()) << vivo.Error().toStdString();
        EXPECT_EQ(Contenido(ruta), "del vivo");
        EXPECT_TRUE(Ocultos(dir.path()).isEmpty());
    }
    // Another file's intermediates are not this write's business.
    const QString otro = dir.filePath("otro.csv");
    ASSERT_TRUE(EscritorMatado(otro));
    ASSERT_TRUE(util::EscribirArchivoPropio(dir.filePath("x.pdf"), "pdf"));
    EXPECT_EQ(Ocultos(dir.path()).size(), 1);
    EXPECT_EQ(util::LimpiarIntermedios(otro), 1);
}

// At start, the program sweeps what killed writers left of its own files, beside the program
// and in the user's folders.
TEST(Intermedios, AlArrancarSeQuitanLosDeLosArchivosDelPrograma) {
    pruebas::CarpetaProgramaTemporal programa;
    QTemporaryDir usuario;
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME",
                                                  QFile::encodeName(usuario.filePath("config")));
    const pruebas::VariableTemporal datos("XDG_DATA_HOME",
                                          QFile::encodeName(usuario.filePath("datos")));
    ASSERT_TRUE(QDir().mkpath(util::CarpetaDatosUsuario()));
    ASSERT_TRUE(QDir().mkpath(util::CarpetaAjustesUsuario()));
    ASSERT_TRUE(Escribir(programa.Archivo("Consultas.QVX"), "mascaras"));
    const QStringList rutas = {programa.Archivo("Consultas.QVX"), programa.Archivo("BASES.TXT"),
                               util::CarpetaDatosUsuario() + "/CONSULTASLEN.QVX",
                               util::RutaAjustesUsuario("formularios")};
    for (const QString& ruta : rutas)
        ASSERT_TRUE(EscritorMatado(ruta)) << ruta.toStdString();
    const QString ajeno = programa.Archivo("informe.pdf");
    ASSERT_TRUE(EscritorMatado(ajeno));
    EXPECT_EQ(util::LimpiarIntermediosPrograma(), rutas.size());
    EXPECT_EQ(Ocultos(programa.Ruta()).size(), 1); // the report's, for its own next write
    EXPECT_TRUE(Ocultos(util::CarpetaDatosUsuario()).isEmpty());
    EXPECT_TRUE(Ocultos(util::CarpetaAjustesUsuario()).isEmpty());
}

// Each way of placing a finished file under a new name refuses a name another program took
// in the meantime, leaving that program's file as it was.
TEST(Intermedios, UnNombreTomadoNuncaSeReemplaza) {
    using util::detalle::Colocacion;
    for (const Colocacion forma :
         {Colocacion::Renombrar, Colocacion::Enlazar, Colocacion::Copiar}) {
        SCOPED_TRACE(int(forma));
        QTemporaryDir dir;
        const QString intermedio = dir.filePath(".informe.pdf.0000000000001");
        const QString tomado = dir.filePath("informe (2).pdf");
        const QString libre = dir.filePath("informe (3).pdf");
        ASSERT_TRUE(Escribir(intermedio, "nuevo"));
        ASSERT_TRUE(Escribir(tomado, "de otro programa"));
        int numero = 0;
        EXPECT_FALSE(util::detalle::ColocarSinReemplazar(intermedio, tomado, forma, &numero));
        EXPECT_EQ(numero, EEXIST);
        EXPECT_EQ(Contenido(tomado), "de otro programa");
        EXPECT_EQ(Contenido(intermedio), "nuevo");
        EXPECT_TRUE(util::detalle::ColocarSinReemplazar(intermedio, libre, forma, &numero));
        EXPECT_EQ(Contenido(libre), "nuevo");
        EXPECT_FALSE(QFile::exists(intermedio));
    }
}

// Changes that would pass the reader's limit are refused with a message; the file stays
// readable as it was.
TEST(CambiarArchivoPropio, NoDejaUnArchivoQueSuLectorRechace) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("BASES.TXT");
    const qint64 limite = 1024;
    const QByteArray lleno = QByteArray(limite - 11, 'a') + "\r\n";
    ASSERT_TRUE(Escribir(ruta, lleno));
    QString error;
    EXPECT_TRUE(util::AgregarArchivoPropio(ruta, "123456789", &error, true, limite));
    EXPECT_FALSE(util::AgregarArchivoPropio(ruta, "x", &error, true, limite));
    EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
    EXPECT_TRUE(error.contains("pasaría de 1 KB")) << error.toStdString();
    EXPECT_TRUE(error.contains("El archivo anterior queda como estaba")) << error.toStdString();
    EXPECT_TRUE(util::LeerArchivoPropio(ruta, limite).Leido());
    EXPECT_EQ(Contenido(ruta), lleno + "123456789");
}

// Two processes adding lines to one file at once: every line arrives.
TEST(CambiarArchivoPropio, DosProcesosALaVezNoPierdenNada) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("compartido.txt");
    ASSERT_TRUE(pruebas::EnProcesos(2, [&](int p) {
        for (int i = 0; i < 100; ++i)
            if (!util::AgregarArchivoPropio(ruta, QByteArray::number(p * 1000 + i) + "\r\n"))
                return false;
        return true;
    }));
    const QList<QByteArray> lineas = Contenido(ruta).trimmed().split('\n');
    EXPECT_EQ(lineas.size(), 200);
    EXPECT_TRUE(Ocultos(dir.path()).isEmpty());
}

// Two copies of the program closing at once keep each other's settings: each lays only its
// own changes over what the file holds then.
TEST(CambiarArchivoPropio, DosProcesosGuardanAjustesALaVez) {
    QTemporaryDir dir;
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    {
        util::Ajustes s = util::AjustesUsuario("formularios");
        s.setValue("Comun/Zoom", "ancho");
    }
    ASSERT_TRUE(pruebas::EnProcesos(2, [](int p) {
        for (int i = 0; i < 20; ++i) {
            util::Ajustes s = util::AjustesUsuario("formularios");
            s.setValue(QStringLiteral("P%1/Clave%2").arg(p).arg(i), i);
            QString error;
            if (!s.Escribir(&error)) return false;
        }
        return true;
    }));
    util::Ajustes s = util::AjustesUsuario("formularios");
    EXPECT_EQ(s.allKeys().size(), 41);
    EXPECT_EQ(s.value("Comun/Zoom").toString(), "ancho");
    EXPECT_EQ(s.value("P1/Clave19").toInt(), 19);
}

// A settings file swapped for a FIFO after the program read it is never opened again: the
// program neither waits on it nor writes through it.
TEST(Ajustes, UnaFifoPuestaDespuesDeLeerNoDetieneNada) {
    QTemporaryDir dir;
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString ruta = util::RutaAjustesUsuario("vista-previa");
    {
        util::Ajustes s = util::AjustesUsuario("vista-previa");
        s.setValue("Zoom", "ancho");
    }
    util::Ajustes s = util::AjustesUsuario("vista-previa");
    ASSERT_TRUE(QFile::remove(ruta));
    ASSERT_TRUE(pruebas::CrearFifo(ruta));
    EXPECT_EQ(s.value("Zoom").toString(), "ancho");
    s.setValue("Zoom", "pagina");
    s.sync();
    EXPECT_EQ(s.value("Zoom").toString(), "pagina");
    EXPECT_FALSE(util::GuardarAjustes(s)); // nobody is asked
    EXPECT_TRUE(pruebas::EsFifo(ruta));
}
