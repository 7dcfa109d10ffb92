/*
 * Checks that form geometry is saved and restored by object name plus an optional key, and that
 * forms are placed within the primary screen's available area. The fixture points XDG_CONFIG_HOME
 * at a temporary folder for each test, so the settings file lands there and is deleted with the
 * folder. Saving happens while a widget is shown, and restoring reads the values into a fresh
 * widget with the same object name.
 */
#include "platform/util/Entorno.h"
#include "platform/util/Utilidades.h"
#include "tests/comun/Arnes.h"
#include "tests/platform/util/Impresion.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Window state goes to a temporary folder, never to the user's own settings.
class Formularios : public ::testing::Test {
protected:
    // Stops the test if the temporary folder could not be created.
    void SetUp() override { ASSERT_TRUE(carpeta_.isValid()); }
    QTemporaryDir carpeta_;
    // Members are initialised in declaration order, so carpeta_ must stay above this field, which
    // reads its path. In reverse, the variable is put back before the folder is removed.
    const pruebas::VariableTemporal configuracion_{"XDG_CONFIG_HOME",
                                                   QFile::encodeName(carpeta_.path())};
    const util::Utilidades u_{};
};

QRect areaPantalla() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST_F(Formularios, GuardarYRestaurarPorNombreYClave) {
    {
        QWidget form;
        form.setObjectName("FrmRankingConsumo");
        form.setGeometry(40, 50, 320, 210);
        form.show();
        u_.GuardarFormulario(&form, "");
        form.setGeometry(60, 70, 400, 300);
        // A second save under the key "Detalle" goes to its own entry, so the larger geometry does
        // not overwrite the unkeyed one restored first below.
        u_.GuardarFormulario(&form, "Detalle");
    }
    // The state is in the redirected folder.
    EXPECT_TRUE(QFileInfo::exists(carpeta_.filePath("rp_tolvexa/formularios.ini")));

    QWidget otra;
    otra.setObjectName("FrmRankingConsumo");
    otra.setGeometry(5, 5, 100, 100);
    u_.RestaurarFormulario(&otra, "");
    // Both size and position come from the unkeyed save, replacing the 5,5,100,100 the widget was
    // given.
    EXPECT_EQ(otra.size(), QSize(320, 210));
    EXPECT_EQ(otra.pos(), QPoint(40, 50));
    u_.RestaurarFormulario(&otra, "Detalle");
    EXPECT_EQ(otra.size(), QSize(400, 300));

    // A form never saved keeps what it has.
    QWidget nueva;
    nueva.setObjectName("FrmNuncaGuardado");
    nueva.setGeometry(7, 8, 150, 120);
    u_.RestaurarFormulario(&nueva, "");
    EXPECT_EQ(nueva.geometry(), QRect(7, 8, 150, 120));
}

TEST_F(Formularios, UnaVentanaPrincipalRecuperaTambienSuDisposicion) {
    QByteArray estado;
    {
        QMainWindow ventana;
        ventana.setObjectName("FrmPrincipal");
        ventana.addToolBar("Barra")->setObjectName("Barra");
        ventana.resize(500, 400);
        ventana.show();
        estado = ventana.saveState();
        // A window without a central widget is saved itself. Restoring a QMainWindow must also
        // bring back its bar layout. saveState identifies toolbars by object name, so both windows
        // name their toolbar "Barra".
        u_.GuardarFormulario(ventana.centralWidget() ? ventana.centralWidget() : &ventana);
    }
    QMainWindow otra;
    otra.setObjectName("FrmPrincipal");
    otra.addToolBar("Barra")->setObjectName("Barra");
    u_.RestaurarFormulario(&otra);
    EXPECT_EQ(otra.size(), QSize(500, 400));
    EXPECT_EQ(otra.saveState(), estado);
}

TEST_F(Formularios, PrepararFormularioLoCentraEnLaPantalla) {
    QWidget form;
    form.setGeometry(0, 0, 200, 100);
    // With 0 the form keeps its size and is centred. The one-pixel slack allows for rounding when
    // halving an odd difference.
    u_.PrepararFormulario(&form, 0);
    EXPECT_EQ(form.size(), QSize(200, 100));
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - areaPantalla().center().x()), 1);
    EXPECT_LE(std::abs(form.frameGeometry().center().y() - areaPantalla().center().y()), 1);
}

TEST_F(Formularios, UbicarFormularioNoSacaDeLaPantallaUnaVentanaGrande) {
    QWidget form;
    const QRect area = areaPantalla();
    form.setGeometry(-500, -500, area.width() + 300, area.height() + 300);
    util::EntornoGlobal().UbicarFormulario(&form);
    // The window is 300 pixels larger than the area each way and cannot fit. Its frame is pinned
    // to the area's top-left corner instead of staying at -500,-500.
    EXPECT_EQ(form.frameGeometry().topLeft(), area.topLeft());

    QWidget chico;
    chico.setGeometry(0, 0, 100, 60);
    util::EntornoGlobal().UbicarFormulario(&chico);
    // A window that fits ends up fully inside the area and horizontally centred.
    EXPECT_TRUE(area.contains(chico.frameGeometry()));
    EXPECT_LE(std::abs(chico.frameGeometry().center().x() - area.center().x()), 1);
}
