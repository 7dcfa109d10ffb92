// The connection dialog on the offscreen platform: hints, keyboard, list, its two buttons, the
// first-run registration, "Registrar", the desktop shortcut and the maker's address.
#include "data/frmAcceso.h"
#include "platform/ui/Modal.h"
#include "platform/util/Utilidades.h"
#include "tests/data/acceso/FixturaAcceso.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using acceso::PruebaAcceso;

namespace {

// Press and release go straight to the widget, so neither focus nor the offscreen window manager
// decides who gets the key.
void Tecla(QWidget* w, int tecla) {
    QKeyEvent presion(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(w, &presion);
    QKeyEvent suelta(QEvent::KeyRelease, tecla, Qt::NoModifier);
    QApplication::sendEvent(w, &suelta);
}

// Creates an empty BASES.TXT; while the registry exists, confirming does not register the typed
// connection.
void CrearBasesVacio(const pruebas::CarpetaProgramaTemporal& carpeta) {
    QFile f(carpeta.Archivo(QStringLiteral("BASES.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST_F(PruebaAcceso, SugerenciasSonTextosDeFondoNuncaValores) {
    frmAcceso f;
    EXPECT_EQ(f.windowTitle(), "Control de Acceso");
    EXPECT_FALSE(f.Aceptar);
    EXPECT_EQ(f.lstBases->count(), 0);
    // The user box's initial blank is taken for empty.
    EXPECT_EQ(f.TxtUserId->text(), "");
    EXPECT_EQ(f.TxtUserId->placeholderText(), "Ingrese el usuario");
    EXPECT_EQ(f.TxtUserPassword->placeholderText(), "");
    EXPECT_EQ(f.TxtUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.TxtDbName->placeholderText(), "ingrese el nombre de la base de datos");
    EXPECT_EQ(f.TxtServidor->placeholderText(), "ingrese el nombre del servidor e instancia");
    EXPECT_EQ(f.TxtUserId->toolTip(), "Ingrese el nombre de usuario");
    EXPECT_EQ(f.TxtPuerto->text(), "1433");
    EXPECT_EQ(f.TxtPuerto->toolTip(), "Ingrese el Puerto ");
    EXPECT_EQ(f.CboPlataformaDB->count(), 2);
    EXPECT_EQ(f.CboPlataformaDB->itemText(1), "ORACLE");
    EXPECT_EQ(f.bcAceptar->text(), "Conectar");
    EXPECT_TRUE(f.bcAceptar->font().bold());
    // Every line edit, button, label and list needs an object name so code and tests can find it;
    // widgets inside a combo box are its own parts and are skipped.
    for (QWidget* w : f.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) ||
                             qobject_cast<QLabel*>(w) || qobject_cast<QListWidget*>(w);
        if (control && w->parentWidget() && !qobject_cast<QComboBox*>(w->parentWidget())) {
            EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        }
    }

    // Erasing a box, or a text equal to its hint, leaves it empty under its hint.
    f.TxtDbName->setText(QStringLiteral("VENTAS"));
    f.TxtDbName->setText(QString());
    EXPECT_EQ(f.TxtDbName->text(), "");
    // Text equal to the hint, or made only of spaces, is stored as empty so the hint can never be
    // taken for a value.
    f.TxtServidor->setText(QStringLiteral("ingrese el nombre del servidor e instancia"));
    EXPECT_EQ(f.TxtServidor->text(), "");
    f.TxtServidor->setText(QStringLiteral("   "));
    EXPECT_EQ(f.TxtServidor->text(), "");

    // Confirming at once (the registry exists, empty) hands back empty boxes.
    CrearBasesVacio(carpeta);
    // With the registry present and empty, Conectar accepts and hides the dialog, and the empty
    // boxes leave UsuarioActual empty.
    f.bcAceptar->click();
    EXPECT_TRUE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.TxtUserId->text(), "");
    EXPECT_EQ(f.TxtDbName->text(), "");
    EXPECT_EQ(f.TxtServidor->text(), "");
    EXPECT_EQ(UsuarioActual, "");
}

TEST_F(PruebaAcceso, EnterPasaDeCajaEnCajaYSoloConectarConfirma) {
    CrearBasesVacio(carpeta);
    frmAcceso f;
    // The dialog is shown and activated so focus changes are real and focusWidget() can be
    // checked.
    f.show();
    f.activateWindow();
    f.TxtUserId->setFocus();
    const std::pair<QWidget*, QWidget*> cadena[] = {{f.TxtUserId, f.TxtUserPassword},
                                                    {f.TxtUserPassword, f.TxtDbName},
                                                    {f.TxtDbName, f.TxtServidor},
                                                    {f.TxtServidor, f.bcAceptar}};
    // Return in each box moves focus to the next and neither accepts nor hides the dialog; only
    // Return on Conectar confirms.
    for (auto [desde, hacia] : cadena) {
        Tecla(desde, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), hacia) << desde->objectName().toStdString();
        EXPECT_FALSE(f.Aceptar);
        EXPECT_TRUE(f.isVisible());
    }
    Tecla(f.bcAceptar, Qt::Key_Return);
    EXPECT_TRUE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());

    // Tab order: the four boxes, then the two buttons.
    EXPECT_EQ(f.TxtUserId->nextInFocusChain(), f.TxtUserPassword);
    EXPECT_EQ(f.TxtServidor->nextInFocusChain(), f.bcAceptar);
    EXPECT_EQ(f.bcAceptar->nextInFocusChain(), f.bcCancelar);
}

// Three dialogs run one after another; UsuarioActual and ClaveActual are globals, so the second
// block still sees what the first stored.
TEST_F(PruebaAcceso, ConectarGuardaUsuarioYClaveTalCualYCancelarNo) {
    CrearBasesVacio(carpeta);
    {
        frmAcceso f;
        // Spaces around the user are kept: Conectar stores user and password exactly as typed.
        f.TxtUserId->setText(QStringLiteral(" ana "));
        f.TxtUserPassword->setText(QStringLiteral("Clave 1"));
        f.TxtDbName->setText(QStringLiteral("VENTAS"));
        f.TxtServidor->setText(QStringLiteral("SRV\\INST:1500"));
        pruebas::ModalesGuionados modales;
        // The scripted action runs on the next modal dialog, so EjecutarModal returns as soon as
        // the button is clicked.
        modales.Esperar([](QDialog& d) { static_cast<frmAcceso&>(d).bcAceptar->click(); });
        plataforma::EjecutarModal(f);
        EXPECT_TRUE(f.Aceptar);
        EXPECT_EQ(UsuarioActual, " ana ");
        EXPECT_EQ(ClaveActual, "Clave 1");
        EXPECT_EQ(f.TxtServidor->text(), "SRV\\INST:1500");
    }
    {
        frmAcceso f;
        f.TxtUserId->setText(QStringLiteral("otro"));
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) { static_cast<frmAcceso&>(d).bcCancelar->click(); });
        // Cancel rejects the dialog and leaves the globals from the previous block untouched.
        EXPECT_EQ(plataforma::EjecutarModal(f), QDialog::Rejected);
        EXPECT_FALSE(f.Aceptar);
        EXPECT_EQ(UsuarioActual, " ana ");
    }
    {
        // Closing the window by other means leaves Aceptar False.
        frmAcceso f;
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) { d.close(); });
        plataforma::EjecutarModal(f);
        EXPECT_FALSE(f.Aceptar);
    }
}

TEST_F(PruebaAcceso, ClicYDobleClicEnLaLista) {
    // Entries are listed in the order they were added, so row 1 is DEMO.
    AgregarConexionBases("VENTAS / SRV01", "VENTAS", "VENTAS", "VENTAS", "SRV01:1500", "", false);
    AgregarConexionBases("DEMO / (LOCAL)", "DEMO", "DEMO", "DEMO", "(local)", "", false);
    frmAcceso f;
    f.TxtUserId->setText(QStringLiteral("ana"));
    f.TxtUserPassword->setText(QStringLiteral("secreta"));
    auto* item = f.lstBases->item(1);
    f.lstBases->setCurrentItem(item);
    // A single click copies server and database from the entry and clears user and password, so no
    // typed login is kept with another connection.
    emit f.lstBases->itemClicked(item);
    EXPECT_EQ(f.TxtServidor->text(), "(local)");
    EXPECT_EQ(f.TxtDbName->text(), "DEMO");
    EXPECT_EQ(f.TxtUserId->text(), "");
    EXPECT_EQ(f.TxtUserPassword->text(), "");

    f.TxtUserId->setText(QStringLiteral("ana"));
    f.lstBases->setCurrentRow(0);
    // The double click fills the boxes like a click, clearing the typed user, splits "SRV01:1500"
    // into server and port, then accepts, so the stored user ends empty.
    emit f.lstBases->itemDoubleClicked(f.lstBases->item(0));
    EXPECT_TRUE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.TxtServidor->text(), "SRV01");
    EXPECT_EQ(f.TxtPuerto->text(), "1500");
    EXPECT_EQ(f.TxtDbName->text(), "VENTAS");
    EXPECT_EQ(UsuarioActual, "");
    EXPECT_EQ(ClaveActual, "");
    EXPECT_EQ(LineasBases().size(), 2); // the registry exists: nothing registered
}

// With no BASES.TXT yet, the first Conectar registers the typed connection before accepting.
TEST_F(PruebaAcceso, PrimerConectarRegistraSinTocarLaConexionPrincipal) {
    pruebas::CrearBase(carpeta, QStringLiteral("DEMO"), {QStringLiteral("CREATE TABLE T (A int)")});
    pruebas::CrearBase(carpeta, QStringLiteral("OTRA"), {});
    AbrirPrincipal(QStringLiteral("DEMO"));
    ASSERT_FALSE(QFileInfo::exists(RutaBases()));

    frmAcceso f;
    f.TxtDbName->setText(QStringLiteral(" otra "));
    f.TxtServidor->setText(QStringLiteral("(local)"));
    f.TxtUserId->setText(QStringLiteral("ana"));
    f.TxtUserPassword->setText(QStringLiteral("pw"));
    f.bcAceptar->click();

    EXPECT_TRUE(f.Aceptar);
    // The key is the trimmed database upper-cased, " / " and the server upper-cased; the trimmed
    // name, as typed, is written as database and user, its encrypted form as password, then the
    // server; the typed login is not written.
    ASSERT_EQ(LineasBases(),
              QStringList{"OTRA / (LOCAL),otra,otra," +
                          util::UtilidadesGlobal().Encriptar(QStringLiteral("otra")) + ",(local)"});
    // The refreshed list proposes the new record; the typed login stays in the variables.
    EXPECT_EQ(f.lstBases->count(), 1);
    // After registering, the list is reloaded and the boxes are cleared except the server.
    EXPECT_EQ(f.TxtUserId->text(), "");
    EXPECT_EQ(f.TxtServidor->text(), "(local)");
    EXPECT_EQ(UsuarioActual, "ana");
    EXPECT_EQ(ClaveActual, "pw");
    // No helper file exists in the folder, so nothing is started.
    EXPECT_TRUE(iniciados.empty()); // no helper beside the program
    // The main connection is still open on its database.
    EXPECT_TRUE(gDBPrincipal().gOpenFlag);
    EXPECT_EQ(gDBPrincipal().gDBName, "DEMO");
    EXPECT_NO_THROW(gDBPrincipal().gCnn->Execute(QStringLiteral("SELECT * FROM T")));
}

TEST_F(PruebaAcceso, RegistrarDuplicadoYServidorQueNoResponde) {
    pruebas::CrearBase(carpeta, QStringLiteral("DEMO"), {});
    AbrirPrincipal(QStringLiteral("DEMO"));
    AgregarConexionBases("DEMO / (LOCAL)", "DEMO", "DEMO", "DEMO", "(local)", "", false);
    // One dialog is reused through the three blocks; each block sets only the boxes it needs.
    frmAcceso f;
    {
        // Same key after upper-casing and cutting the port: refused, whatever the login.
        f.TxtDbName->setText(QStringLiteral("demo"));
        f.TxtServidor->setText(QStringLiteral("(LOCAL):1500"));
        f.TxtUserId->setText(QStringLiteral("otro"));
        // Each expected message box is answered in order with the scripted button; the record of
        // boxes seen lets the titles be checked.
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("La conexion que intenta registrar ya existe "),
                       plataforma::vbOK);
        f.CmdRegistrar->click();
        EXPECT_EQ(avisos.Vistos().at(0).titulo, "Atencion");
        EXPECT_EQ(LineasBases().size(), 1);
    }
    {
        f.TxtDbName->setText(QStringLiteral(" NOEXISTE "));
        f.TxtServidor->setText(QStringLiteral(" (local) "));
        f.TxtUserId->setText(QStringLiteral(" ana "));
        f.TxtUserPassword->setText(QStringLiteral("clave"));
        pruebas::AvisosGuionados avisos;
        // The failed connection first asks about retrying, answered No, then reports the failure
        // naming the server.
        avisos.Esperar(QStringLiteral("Desea Intentarlo Nuevamente"), plataforma::vbNo)
            .Esperar(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR (local) VERIFIQUE EL NOMBRE "
                                    "DE USUARIO Y PASSWORD INGRESADO"),
                     plataforma::vbOK);
        f.CmdRegistrar->click();
        EXPECT_EQ(avisos.Vistos().at(1).titulo, "AVISO AL OPERADOR");
        // The boxes were trimmed in place; nothing was written.
        EXPECT_EQ(f.TxtUserId->text(), "ana");
        EXPECT_EQ(f.TxtDbName->text(), "NOEXISTE");
        EXPECT_EQ(LineasBases().size(), 1);
        // No password in any box shown.
        for (const auto& a : avisos.Vistos())
            EXPECT_FALSE(a.texto.contains(QStringLiteral("clave")));
    }
    {
        // A value that no quoting can carry is refused before anything is tried.
        f.TxtDbName->setText(QStringLiteral("\"OTRA"));
        f.TxtServidor->setText(QStringLiteral("(local)"));
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("no puede registrarse"), plataforma::vbOK);
        f.CmdRegistrar->click();
        EXPECT_EQ(LineasBases().size(), 1);
    }
    // None of the three attempts disturbed the main connection.
    EXPECT_TRUE(gDBPrincipal().gOpenFlag);
    EXPECT_EQ(gDBPrincipal().gCnn->State(), ado::adStateOpen);
}

TEST_F(PruebaAcceso, RegistrarIniciaElAyudanteSoloSiExiste) {
    pruebas::CrearBase(carpeta, QStringLiteral("OTRA"), {});
    {
        // An executable file named ODBC in the program folder is the helper; without it nothing is
        // started, as in the first-registration test.
        QFile ayudante(carpeta.Archivo(QStringLiteral("ODBC")));
        ASSERT_TRUE(ayudante.open(QIODevice::WriteOnly));
        ayudante.write("#!/bin/sh\n");
        ayudante.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                QFileDevice::WriteOwner);
    }
    frmAcceso f;
    f.TxtDbName->setText(QStringLiteral("OTRA"));
    f.TxtServidor->setText(QStringLiteral("(local)"));
    f.CmdRegistrar->click();
    ASSERT_EQ(iniciados.size(), 1u);
    EXPECT_EQ(iniciados[0].programa, QFileInfo(carpeta.Archivo("ODBC")).absoluteFilePath());
    // The helper gets one argument naming server and database, and the registration is still
    // written and listed.
    EXPECT_EQ(iniciados[0].argumentos, QStringList{"Server=(local);DB=OTRA;"});
    EXPECT_EQ(LineasBases().size(), 1);
    EXPECT_EQ(f.lstBases->count(), 1);
}

TEST_F(PruebaAcceso, AccesoDirectoEnElEscritorio) {
    QTemporaryDir escritorio;
    // The desktop folder does not exist yet, so the shortcut can only be found there if the dialog
    // creates it.
    plataforma::FijarVariableEntorno(QStringLiteral("XDG_DESKTOP_DIR"),
                                     escritorio.filePath(QStringLiteral("Escritorio")));
    frmAcceso f;
    f.CmdLineaComando->click();
    // The variable is cleared before the checks so a failed ASSERT cannot leave it set.
    plataforma::FijarVariableEntorno(QStringLiteral("XDG_DESKTOP_DIR"), QString());

    // The shortcut is named after the executable's base name with ".desktop".
    const QString ruta = escritorio.filePath(QStringLiteral("Escritorio/")) +
                         QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                         QStringLiteral(".desktop");
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly)) << ruta.toStdString();
    const QString texto = QString::fromUtf8(archivo.readAll());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(texto.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"));
    EXPECT_TRUE(QFileInfo(ruta).isExecutable());

    // Every path reaches the entry as one quoted argument, whatever it holds.
    EXPECT_EQ(frmAcceso::TextoAccesoDirecto(QStringLiteral("/opt/mi prog/a$b%c\"d\\e"), QString()),
              QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=a$b%c\"d\\\\e"
                             "\nExec=\"/opt/mi prog/a\\\\$b%%c\\\\\"d\\\\\\\\e\"\n"
                             "Path=/opt/mi prog\nTerminal=false\n"));
}

TEST_F(PruebaAcceso, LaDireccionDelFabricanteSeAbreConSuPrograma) {
    frmAcceso f;
    // The link's own text is ignored; the recorded call holds the maker's address and show mode 6.
    emit f.Label8->linkActivated(QString());
    EXPECT_EQ(abiertos, QStringList{QString::fromLatin1(frmAcceso::DireccionFabricante) + " | 6"});
}
