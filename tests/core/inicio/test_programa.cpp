// The built program, started as `make demo` starts it: offscreen, the demo parameter string in
// the environment. It logs in without a dialog and writes its access row.
#include "demo/GeneradorDemo.h"
#include "platform/ado/Ado.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// RP_DIR_BINARIOS is fixed at build time, so the test always runs the program produced by the same
// build.
QString Programa() {
    return QString::fromUtf8(RP_DIR_BINARIOS) + QStringLiteral("/app/rp_tolvexa");
}

// The access rows of the demo database, as "MAQUINA|USUARIO|FORMULARIO".
QStringList FilasAcceso() {
    // An ErrorVB while opening or reading ends the read and returns the rows gathered so far. The
    // polling loop treats an empty list as not yet written and tries again.
    QStringList filas;
    try {
        auto cn = ado::Connection::Crear();
        cn->Open(pruebas::CadenaLocal(QStringLiteral("DEMO")));
        auto rs = cn->Execute(
            QStringLiteral("SELECT Usuario, Formulario, NombreUsuario FROM Control_Acceso"));
        while (!rs->Eof()) {
            filas << rs->operator[](0).toString() + u'|' + rs->operator[](1).toString() + u'|' +
                         rs->operator[](2).toString();
            rs->MoveNext();
        }
    } catch (const plataforma::ErrorVB&) {
    }
    return filas;
}

} // namespace

TEST(ProgramaDemo, ArrancaConectadoComoAdminPorElEntorno) {
    // CrearDemo fills a temporary program folder. The child process finds that folder through the
    // program-folder variable, and TEMP and TMP keep its scratch files there too.
    pruebas::CarpetaProgramaTemporal carpeta;
    QString error;
    ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), 1, &error)) << error.toStdString();

    QProcess programa;
    auto entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("QT_QPA_PLATFORM", "offscreen");
    entorno.insert(QString::fromLatin1(plataforma::VariableCarpetaPrograma), carpeta.Ruta());
    entorno.insert("TEMP", carpeta.Ruta());
    entorno.insert("TMP", carpeta.Ruta());
    entorno.insert("RP_TOLVEXA_PARAMETROS",
                   "@server=(local); @dbname=DEMO; @usuario=ADMIN; @Password=admin123; @Caja=1;");
    programa.setProcessEnvironment(entorno);
    programa.start(Programa(), {});
    ASSERT_TRUE(programa.waitForStarted(10000));

    QStringList filas;
    const QDeadlineTimer limite(30000);
    // The loop polls every 100 ms for at most 30 s. It stops as soon as a row appears or the
    // process is no longer running, so a crash fails at once instead of waiting out the deadline.
    while (filas.isEmpty() && !limite.hasExpired() && programa.state() == QProcess::Running) {
        QThread::msleep(100);
        filas = FilasAcceso();
    }
    // Logged in and still up: its window is waiting for the user.
    EXPECT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
    EXPECT_EQ(filas, QStringList{"ADMIN|RP_TOLVEXA|ADMIN"});
    // terminate closes the window that is still waiting. The wait ensures the child does not
    // outlive the test or its temporary folder.
    programa.terminate();
    ASSERT_TRUE(programa.waitForFinished(10000));
}

// With every display variable removed, the program must exit normally with a nonzero code and
// write exactly one line to stderr that mentions xvfb-run. The 10 s wait also catches a program
// that hangs.
TEST(ProgramaDemo, SinPantallaLoDiceEnUnaLinea) {
    QProcess programa;
    auto entorno = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        entorno.remove(QString::fromLatin1(v));
    programa.setProcessEnvironment(entorno);
    programa.start(Programa(), {});
    ASSERT_TRUE(programa.waitForFinished(10000));
    EXPECT_NE(programa.exitCode(), 0);
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    const QString salida = QString::fromUtf8(programa.readAllStandardError());
    EXPECT_EQ(salida.count(u'\n'), 1) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("xvfb-run"))) << salida.toStdString();
}
