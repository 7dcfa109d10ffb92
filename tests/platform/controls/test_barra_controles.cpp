// The report toolbar and the range-field helpers.
#include "platform/controls/ControlesForm.h"
#include "platform/controls/TBarRep.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using controles::TBarRep;

TEST(TBarRep, BotonesYTeclasAnuncianSuClave) {
    TBarRep barra;
    QStringList pulsados;
    QObject::connect(&barra, &TBarRep::BotonClick, [&](const QString& k) { pulsados << k; });
    for (const char* clave : {"PANTALLA", "IMPRESORA", "CONSULTAR", "CERRAR"}) {
        ASSERT_NE(barra.Boton(clave), nullptr) << clave;
        barra.Boton(clave)->trigger();
    }
    EXPECT_EQ(pulsados, (QStringList{"PANTALLA", "IMPRESORA", "CONSULTAR", "CERRAR"}));

    pulsados.clear();
    barra.setConsultaHabilitada(false);
    EXPECT_FALSE(barra.ConsultaHabilitada());
    barra.ProcesarTecla(controles::Teclas::vbKeyF5); // not offered: nothing
    barra.ProcesarTecla(controles::Teclas::vbKeyF7);
    barra.ProcesarTecla(controles::Teclas::vbKeyF7); // the same keystroke from the field
    barra.ProcesarTecla(65);                         // an ordinary key
    QApplication::processEvents();
    barra.ProcesarTecla(controles::Teclas::vbKeyF8);
    barra.setConsultaHabilitada(true);
    barra.ProcesarTecla(controles::Teclas::vbKeyF5);
    EXPECT_EQ(pulsados, (QStringList{"PANTALLA", "IMPRESORA", "CONSULTAR"}));
}

TEST(TBarRep, CerrarTieneSuTecla) {
    // The only button without a function key: Ctrl+Q, anywhere in the form's window.
    TBarRep barra;
    const QAction* cerrar = barra.Boton("CERRAR");
    EXPECT_EQ(cerrar->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(cerrar->shortcutContext(), Qt::WindowShortcut);
    for (const char* clave : {"PANTALLA", "IMPRESORA", "CONSULTAR"})
        EXPECT_TRUE(barra.Boton(clave)->shortcut().isEmpty()) << clave; // F7, F8, F5 instead
}

// A button whose work turns the event loop (a modal preview): the same keystroke, handed on
// to the form's other handlers after the preview closes, must not open it again.
TEST(TBarRep, TeclaCuyoBotonAbreUnModalCuentaUnaVez) {
    TBarRep barra;
    int pantallas = 0;
    QObject::connect(&barra, &TBarRep::BotonClick, [&](const QString& k) {
        if (k == QLatin1String("PANTALLA")) ++pantallas;
        QApplication::processEvents();
    });
    barra.ProcesarTecla(controles::Teclas::vbKeyF7);
    barra.ProcesarTecla(controles::Teclas::vbKeyF7);
    EXPECT_EQ(pantallas, 1);
    QApplication::processEvents();
    barra.ProcesarTecla(controles::Teclas::vbKeyF7); // a new keystroke
    EXPECT_EQ(pantallas, 2);
}

TEST(ControlesForm, IndiceControlPorNombreDeFiltroSinMayusculas) {
    QWidget w;
    std::vector<QLineEdit*> campos;
    for (const char* nombre : {"CLIENTE_Hasta", "Titulo", "ZONA_DESDE"}) {
        campos.push_back(new QLineEdit(&w));
        campos.back()->setProperty(controles::PropiedadNombreFiltro, QString(nombre));
    }
    const auto& c = controles::ControlesFormGlobal();
    EXPECT_EQ(c.IndiceControl("CLIENTE_HASTA", campos), 0);
    EXPECT_EQ(c.IndiceControl("titulo", campos), 1);
    EXPECT_EQ(c.IndiceControl("zona_desde ", campos), 2);
    EXPECT_EQ(c.IndiceControl("TOP", campos), -1);
}

TEST(ControlesForm, EnterPasaAlCampoSiguienteDespuesDelFormulario) {
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* a = new QLineEdit(&w);
    auto* b = new QLineEdit(&w);
    l->addWidget(a);
    l->addWidget(b);
    w.show();
    QApplication::setActiveWindow(&w);
    a->setFocus();
    int caracter = 13;
    controles::ControlesFormGlobal().TeclaPresionada(a, caracter);
    EXPECT_TRUE(a->hasFocus()); // the form still handles Enter on this field
    QApplication::processEvents();
    EXPECT_TRUE(b->hasFocus());
    caracter = 'x';
    controles::ControlesFormGlobal().TeclaPresionada(b, caracter);
    EXPECT_EQ(caracter, 'x');
}
