// BASES.TXT shared: two processes registering connections at the same moment, a registry
// at its size limit, and a program folder whose registry belongs to another user.
#include "data/frmAcceso.h"
#include "platform/util/Ansi.h"
#include "platform/util/ArchivosPrograma.h"
#include "platform/util/Utilidades.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/OtroUsuario.h"
#include "tests/comun/Procesos.h"
#include "tests/data/acceso/FixturaAcceso.h"

#include "platform/ui/Sistema.h"
#include "tests/comun/BaseEmbebida.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <sys/stat.h>

using acceso::PruebaAcceso;
using plataforma::ErrorVB;

TEST_F(PruebaAcceso, DosProcesosRegistranALaVezSinPerderConexiones) {
    gRutaBasesRegistro = RutaBases();
    ASSERT_TRUE(pruebas::EnProcesos(2, [](int p) {
        for (int i = 0; i < 60; ++i) {
            const QString base = QStringLiteral("BASE_%1_%2").arg(p).arg(i);
            AgregarConexionBases(base + " / SRV", base, "u", "clave", "srv", "", false);
        }
        return true;
    }));
    const std::vector<RegistroBases> registros = LeerRegistroBases(RutaBases());
    EXPECT_EQ(registros.size(), 120u);
    QStringList claves;
    for (const RegistroBases& r : registros)
        claves += r.Nombre;
    claves.removeDuplicates();
    EXPECT_EQ(claves.size(), 120);
}

// The registration that would take the file past what its reader accepts is refused and
// says why; the registry stays readable, the dialog keeps listing it.
TEST_F(PruebaAcceso, UnRegistroLlenoRechazaElAgregadoYSigueLeyendose) {
    const QString clave = CampoRegistro(util::UtilidadesGlobal().Encriptar("clave"));
    const auto linea = [&](const QString& nombre) {
        return util::CodificarAnsi(nombre + " / SRV,b,u," + clave + ",srv\r\n");
    };
    QByteArray lleno;
    int lineas = 0;
    while (lleno.size() + linea(QString::number(lineas)).size() + 100 <= 65496)
        lleno += linea(QString::number(lineas++));
    lleno += linea(QString(65496 - lleno.size() - linea(QString()).size(), u'Z'));
    ++lineas;
    ASSERT_EQ(lleno.size(), 65496);
    ASSERT_TRUE(pruebas::Escribir(RutaBases(), lleno));
    gRutaBasesRegistro = RutaBases();
    try {
        AgregarConexionBases("DEMO / (LOCAL)", "DEMO", "DEMO", "DEMO", "(local)", "", false);
        ADD_FAILURE() << "the registry went past its limit";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Number, 75);
        EXPECT_TRUE(e.Description.contains(RutaBases())) << e.Description.toStdString();
        EXPECT_TRUE(e.Description.contains("pasaría de 64 KB")) << e.Description.toStdString();
    }
    EXPECT_EQ(pruebas::Contenido(RutaBases()), lleno);
    EXPECT_EQ(LeerRegistroBases(RutaBases()).size(), std::size_t(lineas));
    frmAcceso f; // no box
    EXPECT_EQ(f.lstBases->count(), lineas);
}

// Another user's owner-only registry in a shared program folder: this user's dialog opens
// without a word and keeps the user's own registry in the per-user folder.
TEST_F(PruebaAcceso, ElRegistroDeOtroUsuarioDejaUnoPropio) {
    QTemporaryDir datos;
    const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
    ASSERT_TRUE(pruebas::Escribir(RutaBases(), "AJENA / SRV,ajena,ajena,x,srv\r\n"));
    ASSERT_TRUE(pruebas::DeOtroUsuario(RutaBases()));
    const pruebas::ComoUsuarioComun comun;
    const QString propio = util::CarpetaDatosUsuario() + "/BASES.TXT";
    EXPECT_EQ(RutaRegistroBases(), propio);
    {
        frmAcceso f;
        EXPECT_EQ(f.lstBases->count(), 0);
    }
    AgregarConexionBases("DEMO / (LOCAL)", "DEMO", "DEMO", "DEMO", "(local)", "", false);
    EXPECT_EQ(gRutaBasesRegistro, propio);
    frmAcceso f;
    ASSERT_EQ(f.lstBases->count(), 1);
    EXPECT_EQ(f.lstBases->item(0)->text(), "DEMO / (LOCAL)");
}

// A registry in a shared program folder (mode 1777) that everyone reads: a registration keeps
// its owner and mode when it is this user's own; another user's stays exactly as it was and
// the registration goes to this user's own file. The dialog lists both.
TEST_F(PruebaAcceso, UnRegistroCompartidoSigueSiendoDeSusLectores) {
    struct Caso {
        const char* nombre;
        bool deOtro;
        mode_t modo;
        bool grupoAjeno = false; // the file's group is not the one a new file of this user gets
    };
    const Caso casos[] = {{"de otro usuario, legible", true, 0644},
                          {"propio, legible por todos", false, 0644},
                          {"propio, legible por el grupo", false, 0640},
                          {"propio, legible por un grupo de lectores", false, 0640, true}};
    const QByteArray compartido =
        "COMPARTIDA / SRV,comp,comp," +
        util::CodificarAnsi(CampoRegistro(util::UtilidadesGlobal().Encriptar("comp"))) + ",srv\r\n";
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta.Ruta()).constData(), 01777), 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir datos;
        const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
        gRutaBasesRegistro.clear();
        const QString propio = util::CarpetaDatosUsuario() + "/BASES.TXT";
        const QByteArray nativa = QFile::encodeName(RutaBases());
        ASSERT_TRUE(pruebas::Escribir(RutaBases(), compartido));
        ASSERT_EQ(::chmod(nativa.constData(), c.modo), 0);
        struct stat antes {};
        if (c.deOtro && ::geteuid() == 0) {
            ASSERT_EQ(::chown(nativa.constData(), pruebas::kOtroUsuario, pruebas::kOtroUsuario), 0);
        }
        if (c.grupoAjeno) {
            if (::geteuid() != 0) GTEST_SKIP() << "another group needs root";
            ASSERT_EQ(::chown(nativa.constData(), ::geteuid(), pruebas::kOtroUsuario), 0);
        }
        ASSERT_EQ(::stat(nativa.constData(), &antes), 0);
        {
            const pruebas::ComoUsuarioComun comun;
            AgregarConexionBases("DEMO / (LOCAL)", "DEMO", "DEMO", "DEMO", "(local)", "", false);
        }
        struct stat despues {};
        ASSERT_EQ(::stat(nativa.constData(), &despues), 0);
        EXPECT_EQ(despues.st_uid, antes.st_uid);
        EXPECT_EQ(despues.st_gid, antes.st_gid);
        EXPECT_EQ(despues.st_mode & 07777, c.modo);
        if (c.deOtro || c.grupoAjeno) {
            EXPECT_EQ(pruebas::Contenido(RutaBases()), compartido);
            EXPECT_EQ(gRutaBasesRegistro, propio);
            ASSERT_EQ(LeerRegistroBases(propio).size(), 1u);
        } else {
            EXPECT_EQ(LeerRegistroBases(RutaBases()).size(), 2u);
            EXPECT_FALSE(QFile::exists(propio));
        }
        frmAcceso f;
        ASSERT_EQ(f.lstBases->count(), 2);
        EXPECT_EQ(f.lstBases->item(0)->text(), "COMPARTIDA / SRV");
        EXPECT_EQ(f.lstBases->item(1)->text(), "DEMO / (LOCAL)");
        QFile::remove(RutaBases());
    }
}

// A read-only program folder with a registry everyone reads: "Registrar" goes to the user's
// own file without a word, and the dialog lists the shared entries and the new one.
TEST_F(PruebaAcceso, RegistrarConLaCarpetaDelProgramaDeSoloLectura) {
    pruebas::DiscoPequeno disco;
    SALTAR_SIN_DISCO(disco);
    QTemporaryDir datos;
    const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
    const QString variable = QString::fromLatin1(plataforma::VariableCarpetaPrograma);
    plataforma::FijarVariableEntorno(variable, disco.Ruta());
    // The database stays writable elsewhere: only the registry's folder is read-only.
    QTemporaryDir bases;
    ASSERT_TRUE(pruebas::CrearEnlace(bases.path(), disco.Archivo("datos")));
    {
        auto cnn = ado::Connection::Crear();
        ASSERT_TRUE(pruebas::Escribir(disco.Archivo("datos/OTRA.sqlite"), QByteArray()));
        cnn->Open(pruebas::CadenaLocal("OTRA"));
        cnn->Close();
    }
    const QByteArray compartido =
        "CONTA / SRV01,conta,conta," +
        util::CodificarAnsi(CampoRegistro(util::UtilidadesGlobal().Encriptar("conta"))) +
        ",srv01\r\n";
    ASSERT_TRUE(pruebas::Escribir(disco.Archivo("BASES.TXT"), compartido));
    ASSERT_TRUE(disco.SoloLectura());
    {
        pruebas::AvisosGuionados avisos; // no box at all
        frmAcceso f;
        f.TxtDbName->setText(QStringLiteral("OTRA"));
        f.TxtServidor->setText(QStringLiteral("(local)"));
        f.CmdRegistrar->click();
        EXPECT_TRUE(avisos.Vistos().empty());
        ASSERT_EQ(f.lstBases->count(), 2);
        EXPECT_EQ(f.lstBases->item(1)->text(), "OTRA / (LOCAL)");
    }
    EXPECT_EQ(pruebas::Contenido(disco.Archivo("BASES.TXT")), compartido);
    const std::vector<RegistroBases> propios =
        LeerRegistroBases(util::CarpetaDatosUsuario() + "/BASES.TXT");
    ASSERT_EQ(propios.size(), 1u);
    EXPECT_EQ(propios[0].Nombre, "OTRA / (LOCAL)");
    plataforma::FijarVariableEntorno(variable, carpeta.Ruta());
    EXPECT_TRUE(disco.SoloLectura(false));
}

// Something another user planted at BASES.TXT in a shared program folder (a FIFO, a link)
// that this user already keeps a registry of his own beside: the dialog lists his own
// connections without a word, as it did before the planted file.
TEST_F(PruebaAcceso, UnRegistroPlantadoNoEscondeElPropio) {
    const QByteArray propia =
        "PROPIA / SRV,prop,prop," +
        util::CodificarAnsi(CampoRegistro(util::UtilidadesGlobal().Encriptar("prop"))) + ",srv\r\n";
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"FIFO", [&] { ASSERT_TRUE(pruebas::CrearFifo(RutaBases())); }},
        {"enlace",
         [&] {
             ASSERT_TRUE(pruebas::Escribir(carpeta.Archivo("ajeno.txt"), "AJENA / X,a,a,x,x\r\n"));
             ASSERT_TRUE(pruebas::CrearEnlace(carpeta.Archivo("ajeno.txt"), RutaBases()));
         }},
    };
    for (const auto& [nombre, plantar] : casos) {
        SCOPED_TRACE(nombre);
        QTemporaryDir datos;
        const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
        ASSERT_TRUE(QDir().mkpath(util::CarpetaDatosUsuario()));
        ASSERT_TRUE(pruebas::Escribir(util::CarpetaDatosUsuario() + "/BASES.TXT", propia));
        QFile::remove(RutaBases());
        plantar();
        pruebas::AvisosGuionados avisos; // no box at all
        {
            frmAcceso f;
            ASSERT_EQ(f.lstBases->count(), 1);
            EXPECT_EQ(f.lstBases->item(0)->text(), "PROPIA / SRV");
            f.AsignarDatosBase();
            EXPECT_EQ(f.TxtDbName->text(), "prop");
        }
        EXPECT_TRUE(avisos.Vistos().empty());
        QFile::remove(RutaBases());
    }
}
