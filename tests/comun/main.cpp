#include "tests/comun/Arnes.h"
#include "tests/comun/BaseDemo.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests never open real windows or block on a real box.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rp_tolvexa"));
    // The program's locale (app/main.cpp), so widgets show dates in tests as they do there.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    ::testing::InitGoogleTest(&argc, argv);
    pruebas::InstalarGuardianes();
    // Saved window states, other settings and the per-user files go to a folder of the run,
    // never the user's.
    QTemporaryDir ajustes;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ajustes.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(ajustes.filePath(QStringLiteral("datos"))));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ajustes.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ajustes.path());
    const int resultado = RUN_ALL_TESTS();
    pruebas::SoltarDemo();
    return resultado;
}
