#include "report/Rp_Tolvexa.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Rp_Tolvexa, AbreConSuTituloYSeCierraTerminandoElBucle) {
    Rp_Tolvexa formulario;
    formulario.show();
    EXPECT_EQ(formulario.windowTitle(), "Ranking de Compras");
    EXPECT_TRUE(formulario.isVisible());

    // Closing the last window ends the event loop, as closing the program's form does.
    QTimer::singleShot(0, &formulario, &QWidget::close);
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guardia.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(formulario.isVisible());
}

TEST(Rp_Tolvexa, ElProgramaArrancaSinPantallaYTerminaLimpio) {
    QProcess programa;
    auto entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("QT_QPA_PLATFORM", "offscreen");
    programa.setProcessEnvironment(entorno);
    programa.start(QString::fromUtf8(RP_DIR_BINARIOS) + "/app/rp_tolvexa", {});
    ASSERT_TRUE(programa.waitForStarted(10000));
    // Still running after start-up: it is waiting on its window.
    EXPECT_FALSE(programa.waitForFinished(1500));
    programa.terminate();
    ASSERT_TRUE(programa.waitForFinished(10000));
}
