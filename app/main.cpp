#include "core/Dll_Display.h"
#include "core/Inicio.h"
#include "core/Skin.h"
#include "report/Rp_Tolvexa.h"

#include <QApplication>
#include <cstdio>

namespace {
// Without a display Qt would abort; the operator gets one line saying what to do instead.
bool HayPantalla() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char* argv[]) {
    if (!HayPantalla()) {
        std::fputs("rp_tolvexa: no hay pantalla (DISPLAY vacío); inícielo en un escritorio o "
                   "bajo una pantalla virtual: xvfb-run -a make demo (paquete xvfb)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rp_tolvexa"));

    // The start-up runs before the report form loads its lists from the database.
    QString parametros;
    QString conexion;
    IniciarAplicacion(false, parametros, conexion, 3);

    Rp_Tolvexa formulario;
    if (!formulario.findChild<SkinFramework*>(QStringLiteral("SkinFramework1")))
        new SkinFramework(&formulario);
    AplicarSkin(&formulario);
    ConfigurarFormulario(&formulario);
    formulario.show();
    const int codigo = QApplication::exec();
    ReiniciarCartelProgreso();
    return codigo;
}
