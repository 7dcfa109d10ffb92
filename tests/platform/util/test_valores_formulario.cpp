// A form's control values kept by GuardarFormulario and put back by RestaurarFormulario.
#include "platform/util/AjustesUsuario.h"
#include "platform/util/Utilidades.h"
#include "tests/comun/Arnes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every instance builds the same six controls in the same order with the same object names, so a
// fresh `Form` can receive what an earlier one saved.
struct Form : QWidget {
    QRadioButton* a;
    QRadioButton* b;
    QCheckBox* c;
    QCheckBox* apagada;
    QLineEdit* t;
    QLineEdit* soloLectura;
    // Counts `toggled` emissions from `c`; the first test expects restoring to emit it exactly
    // once.
    int cambiosC = 0;
    Form() {
        setObjectName("FrmValores");
        auto* l = new QVBoxLayout(this);
        for (auto* w : std::initializer_list<QWidget*>{
                 a = new QRadioButton("A"), b = new QRadioButton("B"), c = new QCheckBox("C"),
      apagada = new QCheckBox("D"), t = new QLineEdit, soloLectura = new QLineEdit})
            l->addWidget(w);
        a->setObjectName("a");
        b->setObjectName("b");
        c->setObjectName("c");
        apagada->setObjectName("apagada");
        t->setObjectName("t");
        soloLectura->setObjectName("soloLectura");
        // Read-only, so the first test can check that text set by the program is not put back:
        // after restoring, it stays empty even though it held text when saved.
        soloLectura->setReadOnly(true);
        // Starts with `a` checked, so a saved `b` must make restoring switch the exclusive pair,
        // leaving `a` unchecked.
        a->setChecked(true);
        QObject::connect(c, &QCheckBox::toggled, [this] { ++cambiosC; });
    }
};

} // namespace

TEST(ValoresFormulario, VuelvenLasOpcionesYLosTextos) {
    QTemporaryDir dir;
    // Sends the user configuration into the temporary directory, so the test neither reads nor
    // writes the account's real settings.
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const util::Utilidades u;
    {
        // This form is destroyed at the end of the block, before restoring, so the values checked
        // below can only come from what was stored.
        Form f;
        f.b->setChecked(true);
        f.c->setChecked(true);
        f.apagada->setChecked(true);
        f.t->setText("0102");
        f.soloLectura->setText("del programa");
        u.GuardarFormulario(&f);
    }
    Form f;
    // Disabled before restoring: although it was saved checked, the test expects it to stay
    // unchecked.
    f.apagada->setEnabled(false);
    u.RestaurarFormulario(&f);
    EXPECT_TRUE(f.b->isChecked());
    EXPECT_FALSE(f.a->isChecked());
    EXPECT_TRUE(f.c->isChecked());
    EXPECT_EQ(f.cambiosC, 1); // its change signal ran, as a click's would
    EXPECT_FALSE(f.apagada->isChecked());
    EXPECT_EQ(f.t->text(), "0102");
    EXPECT_EQ(f.soloLectura->text(), "");
}

// An account that has never run a desktop program: no ~/.config at all. The first close
// makes the folder and the next start reads what it wrote; nothing else is left behind.
TEST(ValoresFormulario, LaPrimeraSesionDeUnaCuentaNueva) {
    QTemporaryDir casa;
    const pruebas::VariableTemporal home("HOME", QFile::encodeName(casa.path()));
    // With `HOME` pointing at an empty temporary folder and `XDG_CONFIG_HOME` set empty, the
    // location falls back to `$HOME/.config`, which does not exist yet.
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME", QByteArray());
    const util::Utilidades u;
    {
        Form f;
        // Nothing is stored yet, so restoring must leave the defaults in place, with `a` still
        // checked.
        u.RestaurarFormulario(&f);
        EXPECT_TRUE(f.a->isChecked());
        f.b->setChecked(true);
        f.t->setText("0102");
        u.GuardarFormulario(&f);
    }
    {
        // A second, separate settings file, used to check that it ends up beside the form file in
        // the same folder.
        util::Ajustes vista = util::AjustesUsuario("vista-previa");
        vista.setValue("Zoom", "pagina");
    }
    const QString config = casa.filePath(".config");
    // Exactly one entry, hidden ones included, may appear under `.config`.
    EXPECT_EQ(QDir(config).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"rp_tolvexa"});
    // The folder holds just the two ini files: the form values and the "vista-previa" settings.
    EXPECT_EQ(QDir(config + "/rp_tolvexa").entryList(QDir::Files | QDir::Hidden),
              (QStringList{"formularios.ini", "vista-previa.ini"}));

    Form f;
    u.RestaurarFormulario(&f);
    EXPECT_TRUE(f.b->isChecked());
    EXPECT_EQ(f.t->text(), "0102");
    EXPECT_EQ(util::AjustesUsuario("vista-previa").value("Zoom").toString(), "pagina");
}
