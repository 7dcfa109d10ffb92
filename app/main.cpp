#include "core/Dll_Display.h"
#include "core/Inicio.h"
#include "core/ModGlobal.h"
#include "core/Skin.h"
#include "platform/util/ArchivosPrograma.h"
#include "report/Rp_Tolvexa.h"
#include "report/ServiciosFormulario.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace {

// Without a display Qt would abort; the operator gets one line saying what to do instead.
bool HayPantalla() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What the report form's load calls: the start-up, the skin and the form's dressing.
void ConectarServiciosInicio() {
    reporte::ServiciosFormulario& s = reporte::Servicios();
    s.IniciarAplicacion = [](QWidget&) {
        QString parametros;
        QString conexion;
        IniciarAplicacion(false, parametros, conexion, 3);
    };
    s.AplicarSkin = [](QWidget& formulario) {
        if (!formulario.findChild<SkinFramework*>(QStringLiteral("SkinFramework1")))
            new SkinFramework(&formulario);
        AplicarSkin(&formulario);
    };
    s.ConfigurarFormulario = [](QWidget& formulario) { ConfigurarFormulario(&formulario); };
    s.ParametroAdicional = [] { return ParametroAdicional; };
    reporte::ConectarConsultas(s);
}

// Qt's own texts (file and print dialogs, standard buttons) read Spanish like the program's,
// whatever the machine's language. Missing translation files leave them in English.
void CargarTraduccionesQt(QApplication& app) {
    auto* traductor = new QTranslator(&app);
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (traductor->load(QStringLiteral("qtbase_es"), carpeta)) {
        QApplication::installTranslator(traductor);
        return;
    }
    std::fprintf(stderr,
                 "rp_tolvexa: no se encontró qtbase_es.qm en %s (paquete "
                 "qt6-translations-l10n); los diálogos de Qt quedan en inglés\n",
                 qPrintable(carpeta));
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
    // Every widget that shows a date (the calendar's month and day names, its first day of the
    // week) speaks as the suite's users do, whatever the machine's language. The program's own
    // dates and numbers are written without regard to the locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    CargarTraduccionesQt(app);
    // What a copy of the program killed mid-write left of its files.
    util::LimpiarIntermediosPrograma();
    ConectarServiciosInicio();
    Rp_Tolvexa formulario;
    formulario.Form_Load();
    formulario.show();
    const int codigo = QApplication::exec();
    ReiniciarCartelProgreso();
    return codigo;
}
