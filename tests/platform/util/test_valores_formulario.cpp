// A form's control values kept by GuardarFormulario and put back by RestaurarFormulario.
#include "platform/util/Utilidades.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Form : QWidget {
    QRadioButton* a;
    QRadioButton* b;
    QCheckBox* c;
    QCheckBox* apagada;
    QLineEdit* t;
    QLineEdit* soloLectura;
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
        soloLectura->setReadOnly(true);
        a->setChecked(true);
        QObject::connect(c, &QCheckBox::toggled, [this] { ++cambiosC; });
    }
};

} // namespace

TEST(ValoresFormulario, VuelvenLasOpcionesYLosTextos) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const util::Utilidades u;
    {
        Form f;
        f.b->setChecked(true);
        f.c->setChecked(true);
        f.apagada->setChecked(true);
        f.t->setText("0102");
        f.soloLectura->setText("del programa");
        u.GuardarFormulario(&f);
    }
    Form f;
    f.apagada->setEnabled(false);
    u.RestaurarFormulario(&f);
    EXPECT_TRUE(f.b->isChecked());
    EXPECT_FALSE(f.a->isChecked());
    EXPECT_TRUE(f.c->isChecked());
    EXPECT_EQ(f.cambiosC, 1); // its change signal ran, as a click's would
    EXPECT_FALSE(f.apagada->isChecked());
    EXPECT_EQ(f.t->text(), "0102");
    EXPECT_EQ(f.soloLectura->text(), "");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QDir::tempPath() + "/rp_util_ajustes");
}
