#include "data/frmAcceso.h"

#include "core/ModGlobal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* nuevaCaja(QWidget* padre, const char* nombre, const QString& ayuda) {
    auto* caja = new QLineEdit(padre);
    caja->setObjectName(QString::fromLatin1(nombre));
    caja->setToolTip(ayuda);
    return caja;
}
} // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));

    TxtUserId = nuevaCaja(this, "TxtUserId", QStringLiteral("Ingrese el nombre de usuario"));
    TxtUserId->setText(QStringLiteral(" "));
    TxtUserPassword = nuevaCaja(this, "TxtUserPassword", QStringLiteral("Ingrese la contraseña"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtDbName =
        nuevaCaja(this, "TxtDbName", QStringLiteral("ingrese el nombre de la base de datos"));
    TxtServidor = nuevaCaja(this, "TxtServidor",
                            QStringLiteral("ingrese el nombre del servidor e instancia"));
    CboPlataformaDB = new QComboBox(this);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    CboPlataformaDB->setCurrentIndex(0);

    auto* formulario = new QFormLayout;
    formulario->addRow(new QLabel(QStringLiteral("Usuario"), this), TxtUserId);
    formulario->addRow(new QLabel(QStringLiteral("Contraseña"), this), TxtUserPassword);
    formulario->addRow(new QLabel(QStringLiteral("Base de datos"), this), TxtDbName);
    formulario->addRow(new QLabel(QStringLiteral("Servidor"), this), TxtServidor);
    formulario->addRow(new QLabel(QStringLiteral("Plataforma"), this), CboPlataformaDB);

    bcAceptar = new QPushButton(QStringLiteral("Conectar"), this);
    bcAceptar->setObjectName(QStringLiteral("bcAceptar"));
    bcCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcCancelar->setObjectName(QStringLiteral("bcCancelar"));
    for (auto* b : {bcAceptar, bcCancelar}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setAutoDefault(false);
    }
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bcAceptar);
    botones->addWidget(bcCancelar);

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(formulario);
    principal->addLayout(botones);

    connect(bcAceptar, &QPushButton::clicked, this, [this] { bcAceptar_Click(); });
    connect(bcCancelar, &QPushButton::clicked, this, [this] { bcCancelar_Click(); });
}

void frmAcceso::bcAceptar_Click() {
    Aceptar = true;
    UsuarioActual = TxtUserId->text();
    ClaveActual = TxtUserPassword->text();
    accept();
}

void frmAcceso::bcCancelar_Click() {
    Aceptar = false;
    reject();
}
