// The window dressing of the core: the progress banner, the skin and icon, the status control
// and the sales form placeholder, on the offscreen platform.
#include "core/Dll_Display.h"
#include "core/FSS_Status.h"
#include "core/FrmMvVentas.h"
#include "core/ModGlobal.h"
#include "core/Skin.h"
#include "data/DB_Dll.h"
#include "tests/comun/Arnes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// One Dll_Display goes through its whole life: created hidden by CartelMostrar, shown by
// CartelInicio, lines updated, cancelled, closed and created again, so each step relies on the
// state the earlier ones left.
TEST(Cartel, TituloLineasYBotonDeCancelar) {
    Dll_Display cartel;
    EXPECT_EQ(cartel.Ventana(), nullptr);
    // Seeded true so the check below proves that CartelMostrar writes false into the flag rather
    // than leaving it as it was.
    bool cancelado = true;
    // Before CartelInicio: the window is loaded, hidden, and takes the lines.
    cartel.CartelMostrar(cancelado, QVariant(QStringLiteral("uno")));
    ASSERT_NE(cartel.Ventana(), nullptr);
    Lbf_CtrlDisplay& v = *cartel.Ventana();
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(v.CmdDisplayCancelar->text(), "&Cancelar");
    EXPECT_EQ(v.FrameMostrado, 1);
    // The wheel timer runs at 100 ms as soon as the window exists, even while it is still hidden.
    EXPECT_TRUE(v.Timer1->isActive());
    EXPECT_EQ(v.Timer1->interval(), 100);

    // The second argument picks the cancel button: 0 keeps it hidden here, and -1 further down
    // shows it.
    cartel.CartelInicio(QStringLiteral("Conectando Base de Datos"), 0);
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), "Conectando Base de Datos");
    EXPECT_FALSE(v.CmdDisplayCancelar->isVisible());
    EXPECT_TRUE(v.windowFlags() & Qt::FramelessWindowHint);
    // Opacity 200 of 255, about 0.78; the tolerance covers rounding of the platform's alpha.
    EXPECT_NEAR(v.windowOpacity(), 200.0 / 255.0, 0.01);

    // std::nullopt leaves a line as it was, a number is shown as its text, and an empty QVariant
    // clears the line to "".
    cartel.CartelMostrar(cancelado, std::nullopt, QVariant(42), QVariant());
    EXPECT_EQ(v.LblCtrol[0]->text(), "uno"); // an absent line stays
    EXPECT_EQ(v.LblCtrol[1]->text(), "42");
    EXPECT_EQ(v.LblCtrol[2]->text(), "");

    cartel.CartelInicio(QStringLiteral("Otro"), -1);
    EXPECT_TRUE(v.CmdDisplayCancelar->isVisible());
    v.CmdDisplayCancelar->click();
    v.CmdDisplayCancelar->click();
    // After the clicks the button reads "Abortado", and the next CartelMostrar reports the
    // cancellation through the flag.
    EXPECT_EQ(v.CmdDisplayCancelar->text(), "Abortado");
    cartel.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);

    // Closing drops the window so Ventana() returns nullptr; a second close must do nothing.
    cartel.CartelCerrar();
    EXPECT_EQ(cartel.Ventana(), nullptr);
    cartel.CartelCerrar(); // twice: nothing more
    // A window made after a close starts over: counter 0, button text restored, and the old
    // cancellation does not carry over into the flag.
    cartel.CartelInicio(QStringLiteral("Nuevo"), 1);
    EXPECT_EQ(cartel.Ventana()->Contador, 0);
    EXPECT_EQ(cartel.Ventana()->CmdDisplayCancelar->text(), "&Cancelar");
    cartel.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    // Changing window flags hides a shown Qt widget, so the visibility check proves
    // Siempre_Visible shows it again after adding WindowStaysOnTopHint.
    cartel.Siempre_Visible(true);
    EXPECT_TRUE(cartel.Ventana()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(cartel.Ventana()->isVisible());
}

TEST(Cartel, LaRuedaGiraUnRayoPorTick) {
    Lbf_CtrlDisplay v;
    ASSERT_EQ(v.ImageList1.size(), 12u);
    EXPECT_EQ(v.ImageList1[0].size(), QSize(32, 32));
    // Frames differ one from the next; the twelfth comes back to the first after a turn.
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(v.ImageList1[std::size_t(i)].toImage(),
                  v.ImageList1[std::size_t((i + 1) % 12)].toImage());
    std::vector<int> vistos;
    // Each tick moves FrameMostrado one step through 1 to 12 and wraps from 12 back to 1, so
    // fourteen ticks end on 2.
    for (int i = 0; i < 14; ++i) {
        v.Timer1_Timer();
        vistos.push_back(v.FrameMostrado);
    }
    EXPECT_EQ(vistos, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}));
    // The real timer turns it as well.
    const int antes = v.FrameMostrado;
    // The application loop runs for 350 ms, about three ticks of the 100 ms timer, then exits so
    // the test can go on.
    QTimer::singleShot(350, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    EXPECT_NE(v.FrameMostrado, antes);
}

namespace {
// SetUp fixes the user and database names that make up the INI section; TearDown clears them so
// later tests do not inherit them.
class PruebaSkin : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciarInstanciasDB();
        plataforma::FijarNombreUsuario(QStringLiteral("ana"));
        gDBPrincipal().gDBName = QStringLiteral("gestion");
    }
    void TearDown() override {
        plataforma::FijarNombreUsuario(QString());
        ReiniciarInstanciasDB();
    }
    // Opening WriteOnly truncates the file, so a null value leaves an empty INI with no Styles
    // entry and the default number applies.
    void Ini(const QByteArray& valor) {
        QFile f(carpeta.Archivo(QStringLiteral("DU000ri.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (!valor.isNull()) f.write("[ANA_GESTIONStyles]\nStyles=" + valor + "\n");
    }
    pruebas::CarpetaProgramaTemporal carpeta;
};
} // namespace

TEST_F(PruebaSkin, NumeroDelIniYSuArchivo) {
    // The section is the user and database names upper-cased, joined by an underscore and followed
    // by "Styles".
    EXPECT_EQ(SeccionSkin(), "ANA_GESTIONStyles");
    struct Caso {
        QByteArray valor;
        int numero;
        const char* archivo;
    };
    // No entry gives 4; halves round to the even neighbour (1.5 and 2.5 give 2, 3.5 gives 4); 0
    // and 5 share one file; text gives 0. The cases run in order because NumeroSkin is global and
    // 40000 keeps the 0 left by "abc".
    const Caso casos[] = {
        {QByteArray(), 4, "Styles/iTunes"},
        {"2", 2, "Styles/WinXP.Luna.cjstyles"},
        {"1.5", 2, "Styles/WinXP.Luna.cjstyles"},
        {"2.5", 2, "Styles/WinXP.Luna.cjstyles"},
        {"3.5", 4, "Styles/iTunes"},
        {"1", 1, "Styles/Vista.cjstyles"},
        {"3", 3, "Styles/WinXP.Royale.cjstyles"},
        {"5", 5, "Styles/Office2007.cjstyles"},
        {"0", 0, "Styles/Office2007.cjstyles"},
        {"abc", 0, "Styles/Office2007.cjstyles"},
        {"40000", 0, "Styles/Office2007.cjstyles"}, // out of range: the last number stays
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        Ini(c.valor);
        QMainWindow form;
        // The skin control must be a child of the form before AplicarSkin runs, since it is looked
        // up there; the form deletes it at the end of each pass.
        auto* skin = new SkinFramework(&form);
        AplicarSkin(&form);
        EXPECT_EQ(NumeroSkin, c.numero);
        EXPECT_EQ(skin->Archivo(), carpeta.Archivo(QString::fromLatin1(c.archivo)));
        // Only number 4 comes with an extra INI file; every other number leaves it empty.
        EXPECT_EQ(skin->Ini(), c.numero == 4 ? "Normalitunes.ini" : "");
        EXPECT_EQ(skin->ApplyOptions & 1, 1);
        EXPECT_EQ(form.property("skin").toString(),
                  QFileInfo(QString::fromLatin1(c.archivo)).fileName());
    }
    // A form without the skin control is accepted as it is.
    QMainWindow sinSkin;
    // With no skin child the form gets no "skin" property at all.
    AplicarSkin(&sinSkin);
    EXPECT_FALSE(sinSkin.property("skin").isValid());
}

TEST_F(PruebaSkin, IconoDelArchivoYEstiloDeLaBarra) {
    QImage imagen(16, 16, QImage::Format_ARGB32);
    imagen.fill(Qt::red);
    const QString anterior = QDir::currentPath();
    // The icon is loaded from tessora.ico in the current directory, so the directory is switched
    // to the temporary folder and restored before any ASSERT can return early and leave it
    // changed.
    QDir::setCurrent(carpeta.Ruta());
    const bool guardado = imagen.save(QStringLiteral("tessora.ico"), "ICO");
    // EstiloBarras is global and reaches the bar named TBarRep1 as its StyleBar property; it is
    // reset to 0 at the end for other tests.
    EstiloBarras = 2;
    QMainWindow form;
    auto* barra = new QWidget(&form);
    barra->setObjectName(QStringLiteral("TBarRep1"));
    ConfigurarFormulario(&form);
    QDir::setCurrent(anterior);
    ASSERT_TRUE(guardado);
    EXPECT_FALSE(form.windowIcon().availableSizes().isEmpty());
    EXPECT_EQ(barra->property("StyleBar").toDouble(), 2.0);
    EstiloBarras = 0;
}

TEST(EstadoAnimado, TresPasosUnoPorSegundo) {
    FSS_Status estado;
    EXPECT_EQ(estado.Timer1->interval(), 1000);
    EXPECT_EQ(estado.lblMsn->text(), "...");
    // The first tick puts Mensaje, still empty, in place of the design-time "...".
    estado.Timer1_Timer();
    EXPECT_EQ(estado.lblMsn->text(), ""); // the message replaces the design text
    estado.Opcion = 3;
    estado.Mensaje = QStringLiteral("Procesando");
    estado.Inicializar();
    // Opcion 3 uses the third image set, Img[2], whose first image sits at (92, 24).
    auto& set = estado.Img[2];
    EXPECT_FALSE(set[0]->isHidden());
    EXPECT_EQ(set[0]->pos(), QPoint(92, 24));
    std::vector<int> visibles;
    const auto visible = [&] {
        for (int i = 0; i < 3; ++i)
            if (!set[std::size_t(i)]->isHidden()) return i;
        return -1;
    };
    for (int t = 0; t < 4; ++t) {
        estado.Timer1_Timer();
        visibles.push_back(visible());
    }
    EXPECT_EQ(estado.lblMsn->text(), "Procesando");
    // After Inicializar image 0 shows; each tick moves to the next of the three and wraps, giving
    // 1, 2, 0, 1.
    EXPECT_EQ(visibles, (std::vector<int>{1, 2, 0, 1}));
    // gStop freezes the animation on the image shown; clearing it resumes from there, so the next
    // tick shows 2.
    estado.gStop = true;
    estado.Timer1_Timer();
    EXPECT_EQ(visible(), 1);
    estado.gStop = false;
    estado.Timer1_Timer();
    EXPECT_EQ(visible(), 2);
    // Options out of range show nothing but still advance.
    estado.Opcion = 15;
    estado.Inicializar();
    const auto antes = estado.Cuadro();
    estado.Timer1_Timer();
    EXPECT_NE(estado.Cuadro(), antes);
}

TEST(FormularioVentas, ExisteConSusOperacionesVacias) {
    FrmMvVentas f;
    EXPECT_EQ(f.windowTitle(), "Form1");
    double importe = 10;
    QString tc, sucursal, numero, letra;
    // The three operations return without touching their arguments, so the amount stays 10.
    f.AgregoRegargo(importe);
    f.AnulacionCompleta(tc, sucursal, numero, letra);
    f.ObtieneBorrador();
    EXPECT_EQ(importe, 10);
    EXPECT_NE(f.findChild<QObject*>(QStringLiteral("MSComm1")), nullptr);
}
