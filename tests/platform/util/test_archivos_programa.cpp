// Where the program's own files are written and read: the program folder when it can be
// written, else the per-user data folder.
#include "platform/ui/Sistema.h"
#include "platform/util/ArchivosPrograma.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
