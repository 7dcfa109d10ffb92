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

#include <QListWidget>
#include <QTemporaryDir>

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
