// The program launcher and documents: programs start from the program folder with an argument
// list and the parameter string in the environment, never through a shell.
#include "core/Lanzador.h"
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "tests/comun/Arnes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The fixture swaps the program starter and the document opener for recorders, so MenuExes and
// AbrirDocumento run without starting anything. The starter returns respuesta as the process id,
// and SetUp fills the globals that the parameter string is built from.
class PruebaLanzador : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciarInstanciasDB();
        gDBPrincipal().gServidor = QStringLiteral("SRV01");
        gDBPrincipal().gDBName = QStringLiteral("VENTAS");
        UsuarioActual = QStringLiteral("ana");
        ClaveActual = QStringLiteral("secreta");
        CajaActual = QStringLiteral("3");
        // Both lambdas capture this, so TearDown must reset both hooks before the fixture is
        // destroyed. Passing {} brings back the real starter, which ArranqueRealSinShell relies
        // on.
        EstablecerIniciadorProgramas([this](const ProgramaIniciado& p) {
            iniciados.push_back(p);
            return respuesta;
        });
        EstablecerAbridorDocumentos([this](const QString& ruta, int mostrar) {
            abiertos.push_back({ruta, mostrar});
            return 42;
        });
    }
    void TearDown() override {
        EstablecerIniciadorProgramas({});
        EstablecerAbridorDocumentos({});
        ReiniciarInstanciasDB();
        UsuarioActual.clear();
        ClaveActual.clear();
        CajaActual.clear();
    }
    // Writes an owner-executable file into the temporary program folder, where MenuExes looks up
    // program names. It returns the absolute path so cases can compare it with what the starter
    // received.
    QString CrearPrograma(const QString& nombre, const QByteArray& contenido = "#!/bin/sh\n") {
        QFile f(carpeta.Archivo(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return QFileInfo(f).absoluteFilePath();
    }
    // Builds the exact parameter string expected in a started program's environment from the
    // values SetUp sets, with adicional as the additional parameter. It must match character for
    // character, including the leading " ; ".
    QString Cola(const QString& adicional) const {
        return " ; @server=SRV01; @dbname=VENTAS; @usuario=ana; @Password=secreta; "
               "@ParametroAdicional=" +
               adicional + "; vexo@ ; @UsuarioLogeado = ana; @Caja=3;";
    }

    pruebas::CarpetaProgramaTemporal carpeta;
    std::vector<ProgramaIniciado> iniciados;
    std::vector<std::pair<QString, int>> abiertos;
    // This is the process id the recording starter reports; a test that sets it to 0 makes the
    // start count as failed.
    qint64 respuesta = 777;
};

} // namespace

// A SHELL: prefix in either letter case and a bare name both resolve to a file in the program
// folder. The parameter keeps only the text after its first blank, that text becomes
// ParametroAdicional in the environment, and no argument is passed.
TEST_F(PruebaLanzador, ProgramaDeLaCarpetaConLaCadenaEnElEntorno) {
    const QString ruta = CrearPrograma(QStringLiteral("V_TA_TABLAS"));
    CrearPrograma(QStringLiteral("CO_MAESTRO"));
    struct Caso {
        QString programa, esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("SHELL:V_TA_TABLAS"), ruta},
        {QStringLiteral("shell:v_ta_tablas"), ruta}, // names match without regard to case
        {QStringLiteral("CO_MAESTRO"), QFileInfo(carpeta.Archivo("CO_MAESTRO")).absoluteFilePath()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.programa.toStdString());
        // Cleared per case so the size check counts only this case's start.
        iniciados.clear();
        QString parametro = QStringLiteral("ALTA ARTICULOS");
        qint64 id = 0;
        MenuExes(c.programa, parametro, id);
        EXPECT_EQ(id, 777);
        EXPECT_EQ(parametro, "ARTICULOS"); // cut after its first blank
        ASSERT_EQ(iniciados.size(), 1u);
        EXPECT_EQ(iniciados[0].programa, c.esperado);
        EXPECT_TRUE(iniciados[0].argumentos.isEmpty()); // nothing in the process listing
        EXPECT_EQ(iniciados[0].entorno.value(QString::fromLatin1(VariableParametros)),
                  Cola(QStringLiteral("ARTICULOS")));
    }
}

// With ClaveActual empty, the string carries an empty @Password=. A parameter with no blank stays
// whole, both in the variable and in the environment.
TEST_F(PruebaLanzador, ClaveVaciaYParametroDeUnaPalabra) {
    CrearPrograma(QStringLiteral("V_TA_TABLAS"));
    ClaveActual.clear();
    QString parametro = QStringLiteral("UNO");
    qint64 id = 0;
    MenuExes(QStringLiteral("SHELL:V_TA_TABLAS"), parametro, id);
    ASSERT_EQ(iniciados.size(), 1u);
    const QString cola = iniciados[0].entorno.value(QString::fromLatin1(VariableParametros));
    EXPECT_TRUE(cola.contains(QStringLiteral("; @Password=; @ParametroAdicional=UNO;")));
    EXPECT_EQ(parametro, "UNO");
}

// A start that returns 0 is reported as error 75. Answering Ignore then shows a critical notice
// titled Atención, and id stays 0.
TEST_F(PruebaLanzador, ProgramaQueNoArrancaEsOpcionNoImplementada) {
    CrearPrograma(QStringLiteral("V_TA_TABLAS"));
    respuesta = 0;
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error (75)"), plataforma::vbIgnore)
            .Esperar(QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de "
                                    "sistemas"),
                     plataforma::vbOK);
        QString parametro;
        qint64 id = 0;
        MenuExes(QStringLiteral("SHELL:V_TA_TABLAS"), parametro, id);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(avisos.Vistos().at(1).titulo, "Atención");
        EXPECT_EQ(avisos.Vistos().at(1).estilo, plataforma::vbCritical);
    }
    {
        // Any other answer leaves silently.
        pruebas::AvisosGuionados avisos;
        // Here only the error 75 notice is scripted, answered with Abort, and nothing follows it.
        avisos.Esperar(QStringLiteral("(75)"), plataforma::vbAbort);
        QString parametro;
        qint64 id = 0;
        MenuExes(QStringLiteral("SHELL:V_TA_TABLAS"), parametro, id);
    }
}

// A missing program gives error 53, and the title of that first notice names MenuExes. Retry looks
// the name up again and fails the same way, and Ignore leads to the not-implemented notice. The
// recording starter is never called.
TEST_F(PruebaLanzador, ProgramaQueFaltaSePuedeReintentar) {
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("(53)"), plataforma::vbRetry)
        .Esperar(QStringLiteral("(53)"), plataforma::vbIgnore)
        .Esperar(QStringLiteral("Opcion no Implementada!"), plataforma::vbOK);
    QString parametro;
    qint64 id = 0;
    MenuExes(QStringLiteral("SHELL:NO_EXISTE"), parametro, id);
    EXPECT_TRUE(iniciados.empty());
    EXPECT_EQ(avisos.Vistos().at(0).titulo.contains(QStringLiteral("MenuExes")), true);
}

// Names are refused with error 5 before any start if they have path separators, a drive path, a
// blank, shell characters, nothing after the prefix, or "..". The last two checks show that
// underscores, hyphens and a dot are allowed.
TEST_F(PruebaLanzador, NombresQueNoSonSimplesSeRechazan) {
    CrearPrograma(QStringLiteral("V_TA_TABLAS"));
    for (const char* programa :
         {"SHELL:../V_TA_TABLAS", "SHELL:/bin/sh", "C:\\SISTEMA\\V_TA_TABLAS", "SHELL:a b",
          "SHELL:V_TA_TABLAS;rm", "SHELL:$(id)", "SHELL:", "SHELL:.."}) {
        SCOPED_TRACE(programa);
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error (5)"), plataforma::vbIgnore)
            .Esperar(QStringLiteral("Opcion no Implementada!"), plataforma::vbOK);
        QString parametro;
        qint64 id = 0;
        MenuExes(QString::fromUtf8(programa), parametro, id);
    }
    EXPECT_TRUE(iniciados.empty());
    EXPECT_TRUE(NombreProgramaValido(QStringLiteral("V_TA_TABLAS")));
    EXPECT_TRUE(NombreProgramaValido(QStringLiteral("rp-tolvexa.bin")));
}

// Here the real starter runs a script that writes its argument count and the received variable to
// a temporary file, then renames it, so salida.txt appears only when complete. The expected result
// is zero arguments and the parameter text verbatim. Had it gone through a shell, the command
// substitution would have created the file checked at the end.
TEST_F(PruebaLanzador, ArranqueRealSinShell) {
    // The started program records its arguments and the parameter string it received.
    const QString salida = carpeta.Archivo(QStringLiteral("salida.txt"));
    CrearPrograma(QStringLiteral("V_TA_TABLAS"),
                  "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$RP_TOLVEXA_PARAMETROS\" > \"$0.tmp\"\n"
                  "mv \"$0.tmp\" \"$(dirname \"$0\")/salida.txt\"\n");
    EstablecerIniciadorProgramas({});
    QString parametro = QStringLiteral("x $(touch pwned)");
    qint64 id = 0;
    MenuExes(QStringLiteral("SHELL:V_TA_TABLAS"), parametro, id);
    EXPECT_NE(id, 0);
    // Polls every 20 ms for at most 10 s, since the program runs detached from this call.
    const QDeadlineTimer limite(10000);
    while (!QFileInfo::exists(salida) && !limite.hasExpired())
        QThread::msleep(20);
    QFile f(salida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "0|" + Cola(QStringLiteral("$(touch pwned)")));
    EXPECT_FALSE(QFileInfo::exists(carpeta.Archivo(QStringLiteral("pwned"))));
}

// AbrirDocumento strips surrounding double quotes and passes blanks through as they are. In these
// calls true becomes show mode 6 and false becomes 0.
TEST_F(PruebaLanzador, AbrirDocumentoSinComillasDeLineaDeComando) {
    AbrirDocumento(QStringLiteral("/tmp/mi informe.pdf"), true);
    AbrirDocumento(QStringLiteral("\"/tmp/ya citado.pdf\""), false);
    AbrirDocumento(QStringLiteral("https://example.org/a b"), true);
    ASSERT_EQ(abiertos.size(), 3u);
    EXPECT_EQ(abiertos[0], std::make_pair(QStringLiteral("/tmp/mi informe.pdf"), 6));
    EXPECT_EQ(abiertos[1], std::make_pair(QStringLiteral("/tmp/ya citado.pdf"), 0));
    EXPECT_EQ(abiertos[2].first, "https://example.org/a b");
}
