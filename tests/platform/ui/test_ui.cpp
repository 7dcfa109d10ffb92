/*
 * Checks the operator-facing platform layer: scripted message and input boxes, real Qt boxes
 * answering in Spanish, a test-driven modal dialog, and system facts (clock, environment, program
 * folder, termination) that tests fix and then restore. The guards (AvisosGuionados,
 * ModalesGuionados, RelojFijo, CarpetaProgramaTemporal, FinInterceptado) are scoped objects.
 * Leaving their scope puts back what they replaced. A scripted box that never appeared is reported
 * when its guard ends. The real-box test arms a timer before each call, because MsgBox and
 * InputBox block their caller until a button is pressed.
 */
#include "platform/ui/Avisos.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Sistema.h"
#include "tests/comun/Arnes.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace plataforma;
using pruebas::AvisosGuionados;

TEST(Avisos, GuionRespondeYRegistraCadaAviso) {
    AvisosGuionados guion;
    guion.Esperar("¿Continuar?", vbNo).EsperarEntrada("Clave", "secreta");
    EXPECT_EQ(MsgBox("¿Continuar?", vbYesNo + vbQuestion, "Aviso al Operador"), vbNo);
    EXPECT_EQ(InputBox("Clave:", "", "", true), "secreta");
    ASSERT_EQ(guion.Vistos().size(), 2u);
    EXPECT_EQ(guion.Vistos()[0].titulo, "Aviso al Operador");
    // 36 is vbYesNo (4) plus vbQuestion (32), recorded as the caller passed it.
    EXPECT_EQ(guion.Vistos()[0].estilo, 36);
    // The final true given to InputBox comes back as this record's clave flag.
    EXPECT_TRUE(guion.Vistos()[1].clave);
    EXPECT_EQ(guion.Vistos()[1].titulo, TituloPrograma()); // empty title: program name
}

TEST(Avisos, EntradaCanceladaDevuelveVacio) {
    AvisosGuionados guion;
    guion.EsperarEntrada("Nombre", "", true);
    // A scripted cancel returns an empty string even though a proposed value was given.
    EXPECT_EQ(InputBox("Nombre", "t", "propuesto"), "");
}

TEST(Avisos, AvisoInesperadoFallaLaPrueba) {
    EXPECT_NONFATAL_FAILURE(
        {
            AvisosGuionados guion;
            // Abort/Retry/Ignore has no Cancel: the refusal answer is Abort.
            EXPECT_EQ(MsgBox("Ha ocurrido el Siguiente Error", vbAbortRetryIgnore), vbAbort);
        },
        "Aviso inesperado");
    // No script is alive here, yet the box still fails the test, so a guard is in place outside
    // any script.
    EXPECT_NONFATAL_FAILURE(MsgBox("fuera de guion"), "Aviso inesperado");
    // The guard's end reports an expected box that was never consumed.
    EXPECT_NONFATAL_FAILURE(
        {
            AvisosGuionados g;
            g.Esperar("nunca", vbOK);
        },
        "no se mostró");
}

TEST(Avisos, BotonesPorEstilo) {
    struct Caso {
        int estilo;
        std::vector<int> respuestas;
    } casos[] = {
        {0, {vbOK}},
        {1, {vbOK, vbCancel}},
        {18, {vbAbort, vbRetry, vbIgnore}}, // 2 + 16
        {3 + 32, {vbYes, vbNo, vbCancel}},
        {20, {vbYes, vbNo}}, // 4 + 16
        {5 + 48, {vbRetry, vbCancel}},
        {64, {vbOK}},
    };
    for (const auto& c : casos)
        for (int r = vbOK; r <= vbNo; ++r) {
            const bool esperado =
                std::find(c.respuestas.begin(), c.respuestas.end(), r) != c.respuestas.end();
            EXPECT_EQ(RespuestaPosible(c.estilo, r), esperado) << c.estilo << " " << r;
        }
}

namespace {

// Runs `accion` on the modal box once it is up (a real box runs its own event loop).
template <typename Caja> void AlAbrirse(std::function<void(Caja&)> accion) {
    // The lambda polls every 10 ms until a modal widget of the wanted type is active. Each tick
    // runs inside the box's own loop while the caller stays blocked.
    QTimer::singleShot(10, [accion] {
        if (auto* caja = qobject_cast<Caja*>(QApplication::activeModalWidget()))
            accion(*caja);
        else
            AlAbrirse<Caja>(accion);
    });
}

QStringList TextosDeBotones(const QWidget& caja) {
    QStringList textos;
    for (const QPushButton* b : caja.findChildren<QPushButton*>())
        if (b->isVisible()) textos << b->text();
    // Sorting makes the comparison independent of the order of the dialog's buttons.
    textos.sort();
    return textos;
}

} // namespace

// The boxes the operator sees (not the scripted ones) answer in Spanish, whether or not Qt's
// own translations are installed.
TEST(Avisos, LasCajasRealesTienenBotonesEnCastellano) {
    pruebas::AvisosGuionados guardian; // puts the test guard back when it ends
    // Clearing the handler lets MsgBox and InputBox show real Qt boxes.
    EstablecerManejadorAvisos({});
    struct Caso {
        int estilo;
        QStringList botones; // sorted
        QString pulsado;
        int respuesta;
    } casos[] = {
        {vbOKOnly, {"Aceptar"}, "Aceptar", vbOK},
        {vbOKCancel, {"Aceptar", "Cancelar"}, "Cancelar", vbCancel},
        {vbAbortRetryIgnore + vbCritical,
         {"&Abortar", "&Ignorar", "&Reintentar"},
         "&Reintentar",
         vbRetry},
        {vbYesNoCancel, {"&No", "&Sí", "Cancelar"}, "&Sí", vbYes},
        {vbYesNo + vbQuestion, {"&No", "&Sí"}, "&No", vbNo},
        {vbRetryCancel, {"&Reintentar", "Cancelar"}, "Cancelar", vbCancel},
    };
    for (const auto& c : casos) {
        QStringList vistos;
        // The timer must be armed before MsgBox, since nothing runs after it until the box closes.
        AlAbrirse<QMessageBox>([&](QMessageBox& caja) {
            vistos = TextosDeBotones(caja);
            // Buttons are matched by their full text, including the & mnemonic.
            for (QAbstractButton* b : caja.buttons())
                if (b->text() == c.pulsado) b->click();
        });
        EXPECT_EQ(MsgBox("¿Seguir?", c.estilo, "Aviso"), c.respuesta) << c.estilo;
        EXPECT_EQ(vistos, c.botones) << c.estilo;
    }

    QStringList vistos;
    AlAbrirse<QInputDialog>([&](QInputDialog& caja) {
        vistos = TextosDeBotones(caja);
        caja.setTextValue("ADMIN");
        caja.accept();
    });
    EXPECT_EQ(InputBox("Usuario:", "Ingreso", "propuesto"), "ADMIN");
    EXPECT_EQ(vistos, QStringList({"Aceptar", "Cancelar"}));
}

TEST(Modal, UnaPruebaConduceElFormulario) {
    pruebas::ModalesGuionados modales;
    // The function runs on the dialog when EjecutarModal shows it, instead of waiting for a user.
    modales.Esperar([](QDialog& d) {
        d.findChild<QLineEdit*>("TxtNombre")->setText("ADMIN");
        d.accept();
    });
    QDialog dialogo;
    auto* caja = new QLineEdit(&dialogo);
    caja->setObjectName("TxtNombre");
    EXPECT_EQ(EjecutarModal(dialogo), QDialog::Accepted);
    EXPECT_EQ(caja->text(), "ADMIN");
    EXPECT_EQ(modales.Mostrados(), 1);
}

TEST(Sistema, RelojFijoYEntorno) {
    {
        pruebas::RelojFijo reloj(QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        EXPECT_EQ(Hoy(), QDate(2026, 3, 1));
        EXPECT_EQ(Ahora().time(), QTime(9, 30));
    }
    // After the fixed clock's scope ends, Hoy answers from the real clock again.
    EXPECT_GE(Hoy().year(), 2026);

    FijarNombreEquipo("PUESTO1");
    FijarNombreUsuario("operador");
    FijarVariableEntorno("TEMP", "/tmp/rp");
    EXPECT_EQ(NombreEquipo(), "PUESTO1");
    EXPECT_EQ(NombreUsuario(), "operador");
    EXPECT_EQ(CarpetaTemporalSistema(), "/tmp/rp");
    RestablecerEntorno();
    // RestablecerEntorno drops the overrides, so the real machine name answers.
    EXPECT_NE(NombreEquipo(), "PUESTO1");
}

TEST(Sistema, CarpetaProgramaYBarra) {
    {
        pruebas::CarpetaProgramaTemporal carpeta;
        EXPECT_EQ(CarpetaPrograma(), carpeta.Ruta());
    }
    EXPECT_EQ(AgregarBarra("/opt/rp"), "/opt/rp/");
    EXPECT_EQ(AgregarBarra("/opt/rp/"), "/opt/rp/");
    // A trailing backslash is replaced by a slash rather than kept. An empty path becomes "/".
    EXPECT_EQ(AgregarBarra("C:\\rp\\"), "C:\\rp/");
    EXPECT_EQ(AgregarBarra(""), "/");
}

TEST(Sistema, TerminarSeInterceptaYNoVuelve) {
    pruebas::FinInterceptado fin;
    // Under interception, Terminar throws FinPrograma instead of ending the process, and records
    // the call count and the exit code.
    EXPECT_THROW(Terminar(CodigoSalida::ConexionPerdida), FinPrograma);
    EXPECT_EQ(fin.Veces(), 1);
    EXPECT_EQ(fin.UltimoCodigo(), CodigoSalida::ConexionPerdida);
}
