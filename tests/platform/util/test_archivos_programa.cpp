// Where the program's own files are written and read: the program folder when it can be
// written, else the per-user data folder.
#include "platform/ui/Sistema.h"
#include "platform/util/ArchivosPrograma.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/OtroUsuario.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Escribir(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// The user's data folder inside a temporary folder, for the test's length.
class DatosUsuario : public ::testing::Test {
protected:
    void SetUp() override {
        anterior_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(datos_.path()));
    }
    void TearDown() override {
        if (anterior_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", anterior_);
    }
    QString Usuario() const { return datos_.path() + QStringLiteral("/rp_tolvexa"); }

    QTemporaryDir datos_;
    QByteArray anterior_;
};

TEST_F(DatosUsuario, CarpetaDelProgramaCuandoSePuedeEscribir) {
    pruebas::CarpetaProgramaTemporal carpeta;
    EXPECT_EQ(util::CarpetaDatosUsuario(), Usuario());
    EXPECT_EQ(util::CarpetaEscrituraPrograma(), carpeta.Ruta());
    EXPECT_EQ(util::RutaEscrituraPrograma("consultas.qvx"), carpeta.Archivo("consultas.qvx"));
    // The probe leaves nothing behind.
    EXPECT_TRUE(QDir(carpeta.Ruta()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Usuario()));
}

TEST_F(DatosUsuario, CarpetaDelUsuarioCuandoNoSePuede) {
    pruebas::CarpetaProgramaTemporal carpeta;
    // A folder below a plain file can be neither made nor written, even by root.
    Escribir(carpeta.Archivo("archivo"), "x");
    plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                     carpeta.Archivo("archivo/programa"));
    EXPECT_EQ(util::CarpetaEscrituraPrograma(), Usuario());
    EXPECT_TRUE(QFileInfo(Usuario()).isDir());
    EXPECT_EQ(util::RutaEscrituraPrograma("consultas.qvx"), Usuario() + "/consultas.qvx");
    EXPECT_EQ(util::RutaLecturaPrograma("consultas.qvx"), Usuario() + "/consultas.qvx");
}

TEST_F(DatosUsuario, LecturaBuscaEnAmbasCarpetas) {
    pruebas::CarpetaProgramaTemporal carpeta;
    QDir().mkpath(Usuario());
    Escribir(Usuario() + "/CONSULTAS.QVX", "usuario");
    EXPECT_EQ(util::RutaLecturaPrograma("consultas.qvx"), Usuario() + "/CONSULTAS.QVX");
    Escribir(carpeta.Archivo("Consultas.qvx"), "programa");
    EXPECT_EQ(util::RutaLecturaPrograma("consultas.qvx"), carpeta.Archivo("Consultas.qvx"));
    EXPECT_EQ(util::RutaLecturaPrograma("otro.qvx"), carpeta.Archivo("otro.qvx"));
}

// A file others may share (the connection registry): a change goes to the program folder's
// file only when it is this user's own and the folder takes a new file; otherwise to the
// user's own, and the reader reads both.
TEST_F(DatosUsuario, UnArchivoCompartidoSeCambiaSoloSiEsPropio) {
    pruebas::DiscoPequeno disco;
    SALTAR_SIN_DISCO(disco);
    const QString variable = QString::fromLatin1(plataforma::VariableCarpetaPrograma);
    const QString propio = Usuario() + "/BASES.TXT";
    struct Caso {
        const char* nombre;
        std::function<void(const QString& programa)> preparar; // the file at `programa`
        bool usuarioAntes;                                     // the user's own file exists before
        bool soloLectura;                                      // the program folder is read-only
        bool escribeEnPrograma; // the change goes to the program folder's file
        bool leePrograma;       // the program folder's file is read
    };
    const auto deOtro = [](mode_t modo) {
        return [modo](const QString& r) {
            pruebas::Escribir(r, "x\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(r).constData(), modo), 0);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(QFile::encodeName(r).constData(), pruebas::kOtroUsuario,
                                  pruebas::kOtroUsuario),
                          0);
            }
        };
    };
    const auto nada = [](const QString&) {};
    const auto suyo = [](const QString& r) { pruebas::Escribir(r, "x\r\n"); };
    const Caso casos[] = {
        {"ninguno", nada, false, false, true, false},
        {"solo el del usuario", nada, true, false, false, false},
        {"propio", suyo, false, false, true, true},
        {"propio y el del usuario", suyo, true, false, true, true},
        {"de otro, legible", deOtro(0644), false, false, false, true},
        {"de otro, legible, y el del usuario", deOtro(0644), true, false, false, true},
        {"de otro, ilegible", deOtro(0600), false, false, false, false},
        {"una FIFO", [](const QString& r) { ASSERT_TRUE(pruebas::CrearFifo(r)); }, false, false,
         false, true},
        {"una FIFO y el del usuario", [](const QString& r) { ASSERT_TRUE(pruebas::CrearFifo(r)); },
         true, false, false, false},
        {"propio en una carpeta de solo lectura", suyo, false, true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(Usuario()).removeRecursively();
        QDir(disco.Ruta()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(disco.Archivo("programa")));
        const QString programa = disco.Archivo("programa/Bases.txt");
        plataforma::FijarVariableEntorno(variable, disco.Archivo("programa"));
        c.preparar(programa);
        if (c.usuarioAntes) {
            ASSERT_TRUE(QDir().mkpath(Usuario()));
            pruebas::Escribir(propio, "u\r\n");
        }
        if (c.soloLectura) {
            ASSERT_TRUE(disco.SoloLectura());
        }
        QString escritura;
        QStringList lectura;
        {
            const pruebas::ComoUsuarioComun comun;
            escritura = util::RutaEscrituraCompartida("BASES.TXT");
            lectura = util::RutasLecturaCompartida("BASES.TXT");
        }
        const bool hayPrograma = QFileInfo::exists(programa) || pruebas::EsFifo(programa);
        EXPECT_EQ(escritura, c.escribeEnPrograma
                                 ? (hayPrograma ? programa : disco.Archivo("programa/BASES.TXT"))
                                 : propio);
        EXPECT_TRUE(QFileInfo(Usuario()).isDir() || c.escribeEnPrograma);
        QStringList esperada;
        if (c.leePrograma) esperada += programa;
        if (c.usuarioAntes) esperada += propio;
        EXPECT_EQ(lectura, esperada);
        if (c.soloLectura) {
            ASSERT_TRUE(disco.SoloLectura(false));
        }
    }
    plataforma::FijarVariableEntorno(variable, QString());
}

} // namespace

namespace {

// Whether another user could open the folder (and so hold its lock): a child process that
// becomes that user and tries. Only root can become another user; otherwise nothing is said.
std::optional<bool> OtroUsuarioLaAbre(const QString& carpeta) {
    if (::geteuid() != 0) return std::nullopt;
    const QByteArray nativa = QFile::encodeName(carpeta);
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        if (::setgid(pruebas::kOtroUsuario) != 0 || ::setuid(pruebas::kOtroUsuario) != 0)
            ::_exit(2);
        const int fd = ::open(nativa.constData(), O_RDONLY | O_DIRECTORY);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int estado = 0;
    if (hijo < 0 || ::waitpid(hijo, &estado, 0) != hijo || !WIFEXITED(estado) ||
        WEXITSTATUS(estado) == 2)
        return std::nullopt;
    return WEXITSTATUS(estado) == 0;
}

mode_t Modo(const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

// The per-user folders the program makes are its user's alone: nobody else can open them to
// read, nor to hold the lock of a save there. Missing parents are made as usual; a folder
// that is already there keeps its mode; a folder that cannot be made says so.
TEST_F(DatosUsuario, LasCarpetasDelUsuarioSeHacenSoloParaEl) {
    const QString padre = datos_.path() + QStringLiteral("/nueva");
    const QString carpeta = padre + QStringLiteral("/rp_tolvexa");
    // The temporary folder is owner-only itself: open it to others so only the new mode counts.
    ASSERT_EQ(::chmod(QFile::encodeName(datos_.path()).constData(), 0755), 0);
    ASSERT_TRUE(util::CrearCarpetaPrivada(carpeta));
    EXPECT_EQ(Modo(carpeta), mode_t(0700));
    EXPECT_EQ(Modo(padre) & 0700, mode_t(0700));
    EXPECT_NE(Modo(padre) & 0077, mode_t(0)) << "a parent is made as usual";
    if (const auto abre = OtroUsuarioLaAbre(carpeta)) {
        EXPECT_FALSE(*abre);
    }
    if (const auto abre = OtroUsuarioLaAbre(padre)) {
        EXPECT_TRUE(*abre);
    }

    // Already there: left as it is.
    const QString abierta = datos_.path() + QStringLiteral("/abierta");
    ASSERT_TRUE(QDir().mkdir(abierta));
    ASSERT_EQ(::chmod(QFile::encodeName(abierta).constData(), 0755), 0);
    EXPECT_TRUE(util::CrearCarpetaPrivada(abierta));
    EXPECT_EQ(Modo(abierta), mode_t(0755));

    // Below a plain file nothing can be made, even by root.
    Escribir(datos_.path() + QStringLiteral("/archivo"), "x");
    EXPECT_FALSE(util::CrearCarpetaPrivada(datos_.path() + QStringLiteral("/archivo/sub")));

    // The program's own road: the program folder read-only, the per-user data folder made.
    pruebas::CarpetaProgramaTemporal programa;
    plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                     datos_.path() + QStringLiteral("/archivo/programa"));
    EXPECT_EQ(util::CarpetaEscrituraPrograma(), Usuario());
    EXPECT_EQ(Modo(Usuario()), mode_t(0700));
    if (const auto abre = OtroUsuarioLaAbre(Usuario())) {
        EXPECT_FALSE(*abre);
    }
}
