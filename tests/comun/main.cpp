#include "tests/comun/Arnes.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests never open real windows or block on a real box.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rp_tolvexa"));
    ::testing::InitGoogleTest(&argc, argv);
    pruebas::InstalarGuardianes();
    return RUN_ALL_TESTS();
}
