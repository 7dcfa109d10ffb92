/*
 * The login dialog: the operator types a login, database, server and port, or picks a registered
 * connection from a list read from the registry files. Picking a connection fills the server,
 * database and port; Conectar keeps the typed user and password in UsuarioActual and ClaveActual,
 * sets Aceptar and closes the dialog. The remembered fields (servidorRecordado_ and the others)
 * are filled by DatosBase and read by AsignarDatosBase and CmdRegistrar_Click. DatosBase does
 * nothing until rutaRegistro_ is set, which llenarlist does in the constructor. Registration and
 * the desktop shortcut run as ordered steps through protocolo::EjecutarPasos, each with an error
 * handler.
 */
#include "data/frmAcceso.h"

#include "core/Lanzador.h"
#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/Utilidades.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using plataforma::ErrorVB;

namespace {

// Used only for the first connection probe of a registration.
const QString kProveedorPrueba = QStringLiteral("SQLOLEDB");
// The optional helper beside the program that sets up a registered connection's data source.
const QString kAyudanteOdbc = QStringLiteral("ODBC");

// The object name matters: Sugerencia chooses a box's hint by it.
QLineEdit* nuevaCaja(QWidget* padre, const char* nombre, const QString& ayuda) {
    auto* caja = new QLineEdit(padre);
    caja->setObjectName(QString::fromLatin1(nombre));
    caja->setToolTip(ayuda);
    return caja;
}

QLabel* nuevaEtiqueta(QWidget* padre, const QString& nombre, const QString& texto) {
    auto* etiqueta = new QLabel(texto, padre);
    etiqueta->setObjectName(nombre);
    return etiqueta;
}

QPushButton* nuevoBoton(QWidget* padre, const char* nombre, const QString& texto, bool negrita) {
    auto* boton = new QPushButton(texto, padre);
    boton->setObjectName(QString::fromLatin1(nombre));
    if (negrita) {
        QFont f = boton->font();
        f.setBold(true);
        boton->setFont(f);
    }
    return boton;
}

// VB's Str(): a blank before a number that is not negative.
QString numeroConSigno(long n) {
    // Example: 5 gives " 5" and -5 gives "-5".
    return n < 0 ? QString::number(n) : u' ' + QString::number(n);
}

// A desktop entry's string value: backslashes and control characters escaped.
QString valorEscritorio(const QString& texto) {
    // Example: a path holding "a\b" is written as "a\\b", and a line break as "\n", so a value
    // always stays on its own line of the entry.
    QString r;
    for (QChar c : texto) {
        if (c == u'\\')
            r += QStringLiteral("\\\\");
        else if (c == u'\n')
            r += QStringLiteral("\\n");
        else if (c == u'\r')
            r += QStringLiteral("\\r");
        else if (c == u'\t')
            r += QStringLiteral("\\t");
        else
            r += c;
    }
    return r;
}

// One argument of a desktop entry's Exec key: always quoted, with the characters that are
// special inside quotes escaped, and "%" doubled so it is no field code.
QString argumentoExec(const QString& argumento) {
    // Example: /opt/x%y becomes "/opt/x%%y" in quotes. The result is escaped a second time by
    // valorEscritorio, since the Exec value is itself a string value.
    QString r = QStringLiteral("\"");
    for (QChar c : argumento) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            r += u'\\';
        else if (c == u'%')
            r += u'%';
        r += c;
    }
    return r + u'"';
}

QString carpetaEscritorio() {
    // A non-blank XDG_DESKTOP_DIR environment variable wins; otherwise Qt's desktop location is
    // used.
    const QString xdg = plataforma::VariableEntorno(QStringLiteral("XDG_DESKTOP_DIR"));
    if (!xdg.trimmed().isEmpty()) return xdg;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString nombreEjecutable() {
    // completeBaseName drops only the last suffix of the program's file name.
    return RecortarBlancos(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

} // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("network-server")));

    // Label1[0] heads the login frame, Label1[1] heads the list and Label1[2] is the title.
    const char* titulos[] = {"AUTENTICACION", "Conexiones registradas", "Control de Acceso"};
    for (int i = 0; i < 3; ++i)
        Label1.push_back(nuevaEtiqueta(this, QStringLiteral("Label1_%1").arg(i),
                                       QString::fromLatin1(titulos[i])));
    {
        QFont f = Label1[2]->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        Label1[2]->setFont(f);
        Label1[2]->setAlignment(Qt::AlignCenter);
        Label1[2]->setAutoFillBackground(true);
    }
    Label7 = nuevaEtiqueta(this, QStringLiteral("Label7"), QStringLiteral("TesSora Gestión"));
    {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSizeF(Label7->font().pointSizeF() * 1.8);
        Label7->setFont(f);
        Label7->setAlignment(Qt::AlignCenter);
    }
    const QString direccion = QString::fromLatin1(DireccionFabricante);
    Label8 = nuevaEtiqueta(this, QStringLiteral("Label8"),
                           QStringLiteral("<a href=\"%1\">%1</a>").arg(direccion));
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // External links are off, so a click only emits linkActivated, and the handler below opens the
    // page.
    Label8->setOpenExternalLinks(false);

    framAcceso = new QGroupBox(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    Label2 = nuevaEtiqueta(framAcceso, QStringLiteral("Label2"), QStringLiteral("Usuario"));
    Label3 = nuevaEtiqueta(framAcceso, QStringLiteral("Label3"), QStringLiteral("Contraseña"));
    Label4 = nuevaEtiqueta(framAcceso, QStringLiteral("Label4"), QStringLiteral("Base de datos"));
    Label5 = nuevaEtiqueta(framAcceso, QStringLiteral("Label5"), QStringLiteral("Servidor"));
    Label6 = nuevaEtiqueta(framAcceso, QStringLiteral("Label6"), QStringLiteral("Plataforma"));
    TxtUserId = nuevaCaja(framAcceso, "TxtUserId", QStringLiteral("Ingrese el nombre de usuario"));
    // The single blank is cleared by the MensajeInicial calls at the end of the constructor, since
    // it trims to empty.
    TxtUserId->setText(QStringLiteral(" "));
    TxtUserPassword =
        nuevaCaja(framAcceso, "TxtUserPassword", QStringLiteral("Ingrese la contraseña"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtDbName =
        nuevaCaja(framAcceso, "TxtDbName", QStringLiteral("ingrese el nombre de la base de datos"));
    TxtServidor = nuevaCaja(framAcceso, "TxtServidor",
                            QStringLiteral("ingrese el nombre del servidor e instancia"));
    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    CboPlataformaDB->setCurrentIndex(0);
    TxtPuerto = nuevaCaja(framAcceso, "TxtPuerto", QStringLiteral("Ingrese el Puerto "));
    // Only a default: AsignarDatosBase overwrites it with the remembered port, or empties it.
    TxtPuerto->setText(QStringLiteral("1433"));
    TxtPuerto->setMaximumWidth(70);
    for (auto [etiqueta, caja] : {std::pair{Label2, TxtUserId}, std::pair{Label3, TxtUserPassword},
                                  std::pair{Label4, TxtDbName}, std::pair{Label5, TxtServidor}}) {
        etiqueta->setBuddy(caja);
        caja->setMinimumWidth(209); // 3135 twips
    }
    Label6->setBuddy(CboPlataformaDB);

    auto* rejilla = new QGridLayout(framAcceso);
    rejilla->addWidget(Label2, 0, 0);
    rejilla->addWidget(TxtUserId, 0, 1, 1, 2);
    rejilla->addWidget(Label3, 1, 0);
    rejilla->addWidget(TxtUserPassword, 1, 1, 1, 2);
    rejilla->addWidget(Label4, 2, 0);
    rejilla->addWidget(TxtDbName, 2, 1, 1, 2);
    rejilla->addWidget(Label5, 3, 0);
    rejilla->addWidget(TxtServidor, 3, 1, 1, 2);
    rejilla->addWidget(Label6, 4, 0);
    rejilla->addWidget(CboPlataformaDB, 4, 1);
    rejilla->addWidget(TxtPuerto, 4, 2);

    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    CmdRegistrar = nuevoBoton(this, "CmdRegistrar", QStringLiteral("Registrar"), false);
    CmdLineaComando =
        nuevoBoton(this, "CmdLineaComando", QStringLiteral("Crear Acceso Directo"), false);
    bcAceptar = nuevoBoton(this, "bcAceptar", QStringLiteral("Conectar"), true);
    bcCancelar = nuevoBoton(this, "bcCancelar", QStringLiteral("Cancelar"), true);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(Label1[0]);
    izquierda->addWidget(framAcceso);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(Label1[1]);
    derecha->addWidget(lstBases);
    auto* botonesLista = new QHBoxLayout;
    botonesLista->addWidget(CmdRegistrar);
    botonesLista->addWidget(CmdLineaComando);
    derecha->addLayout(botonesLista);
    auto* centro = new QHBoxLayout;
    centro->addLayout(izquierda, 3);
    centro->addLayout(derecha, 2);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bcAceptar);
    botones->addWidget(bcCancelar);
    botones->addStretch();
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(Label1[2]);
    principal->addWidget(Label7);
    principal->addWidget(Label8);
    principal->addLayout(centro);
    principal->addWidget(Line1);
    principal->addLayout(botones);
    resize(579, 313); // 8685 x 4695 twips

    // Enter in a box moves on; only on "Conectar" itself does it confirm.
    setTabOrder(TxtUserId, TxtUserPassword);
    setTabOrder(TxtUserPassword, TxtDbName);
    setTabOrder(TxtDbName, TxtServidor);
    setTabOrder(TxtServidor, bcAceptar);
    setTabOrder(bcAceptar, bcCancelar);
    setTabOrder(bcCancelar, lstBases);
    setTabOrder(lstBases, CmdRegistrar);
    setTabOrder(CmdRegistrar, CboPlataformaDB);
    setTabOrder(CboPlataformaDB, TxtPuerto);
    setTabOrder(TxtPuerto, CmdLineaComando);
    // The filter moves on with Enter in these four boxes and, for TxtUserId only, refreshes the
    // hint on focus.
    for (QLineEdit* caja : {TxtUserId, TxtUserPassword, TxtDbName, TxtServidor})
        caja->installEventFilter(this);
    // Clears a box as soon as its text is all blanks or equals its hint; TxtUserId is handled on
    // focus instead.
    for (QLineEdit* caja : {TxtUserPassword, TxtDbName, TxtServidor})
        connect(caja, &QLineEdit::textChanged, this, [this, caja] { MensajeInicial(caja); });

    // Row -1 (a cleared list) is ignored. llenarlist blocks signals while it refills the list and
    // then selects row 0, which lands here and fills the fields from the first entry.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0) AsignarDatosBase();
    });
    // Clicking the row that is already current does not change the row, so this refills the fields
    // anyway, clearing whatever user and password were typed.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] { lstBases_DblClick(); });
    connect(bcAceptar, &QPushButton::clicked, this, [this] { bcAceptar_Click(); });
    connect(bcCancelar, &QPushButton::clicked, this, [this] { bcCancelar_Click(); });
    connect(CmdRegistrar, &QPushButton::clicked, this, [this] { CmdRegistrar_Click(); });
    connect(CmdLineaComando, &QPushButton::clicked, this, [this] { CmdLineaComando_Click(); });
    connect(Label8, &QLabel::linkActivated, this,
            [](const QString&) { AbrirDocumento(QString::fromLatin1(DireccionFabricante), true); });

    // The form's load.
    llenarlist();
    // Clears the blank preset in TxtUserId and sets each box's hint.
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
}

bool frmAcceso::eventFilter(QObject* objeto, QEvent* evento) {
    // Only TxtUserId refreshes its hint on focus.
    if (objeto == TxtUserId && evento->type() == QEvent::FocusIn) MensajeInicial(TxtUserId);
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Taken here, so the dialog never reads it as a press of its default button.
            QWidget* siguiente = objeto == TxtUserId         ? TxtUserPassword
                                 : objeto == TxtUserPassword ? TxtDbName
                                 : objeto == TxtDbName       ? TxtServidor
                                 : objeto == TxtServidor     ? static_cast<QWidget*>(bcAceptar)
                                                             : nullptr;
            // Only the four filtered boxes are in the chain; anything else falls through to the
            // base filter.
            if (siguiente) {
                siguiente->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- Hints -------------------------------------------------------------------------------

QString frmAcceso::Sugerencia(const QString& nombreControl) {
    // TxtUserPassword has no hint, so it gets an empty placeholder.
    if (nombreControl == QStringLiteral("TxtUserId")) return QStringLiteral("Ingrese el usuario");
    if (nombreControl == QStringLiteral("TxtDbName"))
        return QStringLiteral("ingrese el nombre de la base de datos");
    if (nombreControl == QStringLiteral("TxtServidor"))
        return QStringLiteral("ingrese el nombre del servidor e instancia");
    return QString();
}

void frmAcceso::MensajeInicial(QLineEdit* ObjTxt) {
    if (!ObjTxt) return;
    const QString sugerencia = Sugerencia(ObjTxt->objectName());
    ObjTxt->setPlaceholderText(sugerencia);
    const QString texto = ObjTxt->text();
    // Example: TxtUserId holding " " trims to empty and is cleared, as is text equal to its hint,
    // "Ingrese el usuario".
    const bool vacio = RecortarBlancos(texto).isEmpty() || texto == sugerencia;
    // The !isEmpty test ends the recursion: clearing emits textChanged again, and that call finds
    // empty text and does nothing.
    if (vacio && !texto.isEmpty()) ObjTxt->setText(QString());
}

// ---- Buttons -----------------------------------------------------------------------------

void frmAcceso::bcAceptar_Click() {
    const QString clave = ClaveRegistroBases(TxtDbName->text(), TxtServidor->text());
    // Cleared first, so a server left over from an earlier lookup cannot survive a key that is not
    // in the registry.
    servidorRecordado_.clear();
    DatosBase(clave);
    // The login comes from the boxes, never from the registry's user and password fields.
    UsuarioActual = TxtUserId->text();
    ClaveActual = TxtUserPassword->text();
    Aceptar = true;
    // Runs before accept, so a registration it triggers shows its messages while the dialog is
    // still open.
    RegistrarBases();
    accept();
}

void frmAcceso::bcCancelar_Click() {
    Aceptar = false;
    reject();
}

void frmAcceso::lstBases_DblClick() {
    // AsignarDatosBase empties the user and password boxes, so a double-click connects with both
    // empty.
    AsignarDatosBase();
    bcAceptar_Click();
}

QString frmAcceso::RutaAccesoDirecto() {
    // The same path that CmdLineaComando_Click builds and writes.
    return plataforma::AgregarBarra(carpetaEscritorio()) + nombreEjecutable() +
           QStringLiteral(".desktop");
}

// Example: /opt/app/prog gives Name=prog, Exec="/opt/app/prog" (the quotes are part of the line)
// and Path=/opt/app. The Icon line is present only when an icon is given.
QString frmAcceso::TextoAccesoDirecto(const QString& ejecutable, const QString& icono) {
    QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") +
                    valorEscritorio(QFileInfo(ejecutable).completeBaseName()) +
                    QStringLiteral("\nExec=") + valorEscritorio(argumentoExec(ejecutable)) +
                    QStringLiteral("\nPath=") +
                    valorEscritorio(QFileInfo(ejecutable).absolutePath()) + u'\n';
    if (!icono.isEmpty()) texto += QStringLiteral("Icon=") + valorEscritorio(icono) + u'\n';
    return texto + QStringLiteral("Terminal=false\n");
}

void frmAcceso::CmdLineaComando_Click() {
    QString carpeta;
    QString ruta;
    QString texto;
    // The steps run in order, and any ErrorVB goes to ManejoError with "Click" as the procedure
    // name.
    protocolo::EjecutarPasos(
        {[&] {
             carpeta = carpetaEscritorio();
             // mkpath creates a missing desktop folder; a blank path or a failure to create it
             // raises the error.
             if (carpeta.trimmed().isEmpty() || !QDir().mkpath(carpeta))
                 throw ErrorVB(plataforma::ErroresVB::RutaNoEncontrada,
                               QStringLiteral("No se encontró la carpeta del escritorio"));
         },
         [&] { ruta = plataforma::AgregarBarra(carpeta) + nombreEjecutable() + ".desktop"; },
         [&] {
             // The icon is used only when the .ico file exists in the program folder; otherwise
             // the entry has no Icon line.
             const QString icono = plataforma::AgregarBarra(plataforma::CarpetaPrograma()) +
                                   QStringLiteral("tessora.ico");
             texto = TextoAccesoDirecto(QCoreApplication::applicationFilePath(),
                                        QFileInfo::exists(icono) ? icono : QString());
         },
         [&] {
             // Written whole beside itself, never through a link planted at its name.
             QString error;
             // Any write failure becomes ErrorVB 75 carrying the helper's message.
             if (!util::EscribirArchivoPropio(ruta, texto.toUtf8(), &error))
                 throw ErrorVB(75, error);
             QFile archivo(ruta);
             // Mode 0755: the owner can read, write and run the entry; group and others can read
             // and run it.
             archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
         }},
        [](const ErrorVB& e, std::size_t) {
            return ManejoError(e, QVariant(), QStringLiteral("Click"));
        });
}

// Starts the program with no arguments and, while it runs, pumps events and waits in 50 ms slices.
// Returns true whenever it started, whatever its exit code; ErrDevuelto is set only when it fails
// to start.
bool frmAcceso::EjecutarCmdRegDB(const QString& Archivo, QString* ErrDevuelto) {
    QProcess proceso;
    proceso.start(Archivo, QStringList());
    if (!proceso.waitForStarted()) {
        if (ErrDevuelto) *ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    }
    while (proceso.state() != QProcess::NotRunning) {
        plataforma::DoEvents();
        proceso.waitForFinished(50);
    }
    return true;
}

// ---- Registry ----------------------------------------------------------------------------

void frmAcceso::llenarlist() {
    // Set first, since DatosBase does nothing while this path is empty.
    rutaRegistro_ = RutaRegistroBases();
    if (RutasRegistroBases().isEmpty()) {
        lstBases->clear();
        return;
    }
    std::vector<RegistroBases> registros;
    protocolo::EjecutarPasos({[&] { registros = LeerRegistrosBases(); },
                              [&] {
                                  // Blocks signals so the refill does not call AsignarDatosBase
                                  // once for each row added.
                                  const QSignalBlocker bloqueo(lstBases);
                                  lstBases->clear();
                                  for (const RegistroBases& r : registros) {
                                      // Ends holding the last record read. Records with a blank
                                      // key are read but not listed.
                                      ultimoLeido_ = r;
                                      if (!RecortarBlancos(r.Nombre).isEmpty())
                                          lstBases->addItem(r.Nombre);
                                  }
                              },
                              [&] {
                                  // Done in its own step, with the signals no longer blocked, so
                                  // selecting row 0 fills the fields.
                                  if (lstBases->count() > 0) lstBases->setCurrentRow(0);
                              }},
                             [](const ErrorVB& e, std::size_t) {
                                 return ManejoError(e, QVariant(), QStringLiteral("FormLoad"));
                             });
}

void frmAcceso::DatosBase(const QString& Nombre) {
    try {
        // Nothing is looked up, and no remembered field changes, until rutaRegistro_ has been set.
        if (rutaRegistro_.isEmpty()) return;
        const QString buscado = RecortarBlancos(Nombre);
        // Reads every registry file again on each call, the program folder's first; the first
        // record whose trimmed key matches wins.
        for (const RegistroBases& r : LeerRegistrosBases()) {
            ultimoLeido_ = r;
            if (RecortarBlancos(r.Nombre) != buscado) continue;
            servidorRecordado_ = r.Servidor;
            baseRecordada_ = r.Base;
            usuarioRecordado_ = r.Usuario;
            // Fields are set only on a match; on a miss they keep whatever an earlier lookup left.
            claveRecordada_ = util::UtilidadesGlobal().Desencriptar(r.Password);
            break;
        }
    } catch (const ErrorVB& e) {
        ManejoError(e, QVariant(), QStringLiteral("DatosBase"));
    }
}

void frmAcceso::AsignarDatosBase() {
    const QListWidgetItem* elegido = lstBases->currentItem();
    DatosBase(RecortarBlancos(elegido ? elegido->text() : QString()));
    // Example: "srv01:1521" gives the port "1521" and the server "SRV01". The server is
    // upper-cased only when it holds a colon; without one, the port keeps its earlier value.
    const qsizetype dosPuntos = servidorRecordado_.indexOf(u':');
    if (dosPuntos >= 0) {
        puertoRecordado_ = servidorRecordado_.mid(dosPuntos + 1);
        servidorRecordado_ = RecortarBlancos(servidorRecordado_.toUpper().left(dosPuntos));
    }
    TxtServidor->setText(servidorRecordado_);
    // The registry's user and password are not shown; the operator types the login.
    TxtUserId->setText(QString());
    TxtUserPassword->setText(QString());
    TxtDbName->setText(baseRecordada_);
    // An empty port box means no port has ever been remembered.
    TxtPuerto->setText(puertoRecordado_.isValid() ? puertoRecordado_.toString() : QString());
}

bool frmAcceso::ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname,
                                  const QString& Usuario, const QString& Password,
                                  const QString& Proveedor) {
    // A connection of its own: the main connection is never closed or repointed here. Typed
    // values are braced, so none can add a key to the string.
    try {
        auto conexion = ado::Connection::Crear();
        conexion->Open(QStringLiteral("PROVIDER=") + ado::ValorOdbc(Proveedor) +
                           QStringLiteral(";Server=") + ado::ValorOdbc(Servidor) +
                           QStringLiteral(";Database =") + ado::ValorOdbc(Dbname) +
                           QStringLiteral(";UId=") + ado::ValorOdbc(Usuario) +
                           QStringLiteral(";Pwd=") + ado::ValorOdbc(Password) + u';',
                       QString(), QString(), -1);
        conexion->Close();
        return true;
    } catch (const ErrorVB&) {
        // Any ErrorVB while opening or closing counts as "not reachable".
        return false;
    }
}

void frmAcceso::RegistrarBases() {
    rutaRegistro_ = RutaRegistroBases();
    // From Conectar, registration runs only when there is no registry file to read.
    if (RutasRegistroBases().isEmpty()) CmdRegistrar_Click();
}

void frmAcceso::CmdRegistrar_Click() {
    QString clave;
    QString servidor;
    bool detener = false;    // the registration ends here, with its message
    bool alAyudante = false; // an unexpected error: go on with the helper and the list
    // Steps wrapped by hasta9 run only while neither flag is set; those wrapped by desde10 run
    // unless detener is set. An unexpected error therefore skips the remaining checks and the
    // registration, but still runs the helper and the list refresh.
    const auto hasta9 = [&](std::function<void()> paso) {
        return [&detener, &alAyudante, paso = std::move(paso)] {
            if (!detener && !alAyudante) paso();
        };
    };
    const auto desde10 = [&](std::function<void()> paso) {
        return [&detener, paso = std::move(paso)] {
            if (!detener) paso();
        };
    };
    const auto registrar = [&] {
        const QString base = TxtDbName->text();
        // The record takes the database name as its base, user and password, and is written as a
        // SQL Server record.
        AgregarConexionBases(clave, base, base, base, servidor, QString(), false);
    };
    protocolo::EjecutarPasos(
        {hasta9([&] { clave = ClaveRegistroBases(TxtDbName->text(), TxtServidor->text()); }),
         hasta9([&] {
             // Any record found with a non-blank server counts as an existing registration with
             // this key.
             servidorRecordado_.clear();
             DatosBase(clave);
             if (!RecortarBlancos(servidorRecordado_).isEmpty()) {
                 plataforma::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "),
                                    plataforma::vbInformation, QStringLiteral("Atencion"));
                 detener = true;
             }
         }),
         hasta9([&] {
             // A port read as 0 becomes 1433.
             const double puerto = util::UtilidadesGlobal().ValorNumerico(TxtPuerto->text());
             puertoRecordado_ = puerto == 0 ? 1433.0 : puerto;
         }),
         hasta9([&] {
             // Trimmed in the boxes themselves, so the key and the server are recomputed from
             // trimmed text below.
             for (QLineEdit* caja : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName})
                 caja->setText(RecortarBlancos(caja->text()));
         }),
         hasta9([&] {
             clave = ClaveRegistroBases(TxtDbName->text(), TxtServidor->text());
             servidor = TxtServidor->text();
             // The database, the server and the composed key are each checked; the first value
             // that cannot be written is shown, and the registration stops.
             for (const QString& valor : {TxtDbName->text(), servidor, clave}) {
                 const QString motivo = MotivoNoRegistrable(valor);
                 if (motivo.isEmpty()) continue;
                 plataforma::MsgBox(QStringLiteral("El valor \"") + valor +
                                        QStringLiteral("\" no puede registrarse: ") + motivo,
                                    plataforma::vbInformation, QStringLiteral("Atencion"));
                 detener = true;
                 return;
             }
         }),
         hasta9([&] {
             // The first probe uses the upper-cased database name as database, user and password
             // with SQLOLEDB; only if it fails is the typed login tried.
             const QString base = TxtDbName->text().toUpper();
             if (ExisteBaseDeDatos(servidor, base, base, base, kProveedorPrueba)) {
                 registrar();
                 return;
             }
             // The user's own login, on a connection of its own.
             DB_Dll prueba;
             prueba.gServidor = servidor;
             prueba.gUsuario = TxtUserId->text();
             prueba.gUserPassWord = TxtUserPassword->text();
             prueba.gDBName = TxtDbName->text();
             prueba.OpenServerADODB(false, 3, QString(), false, true);
             // gOpenFlag tells whether the probe connection opened; only then is the connection
             // registered.
             if (prueba.gOpenFlag) {
                 registrar();
                 return;
             }
             plataforma::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") +
                                    TxtServidor->text() +
                                    QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD "
                                                   "INGRESADO"),
                                plataforma::vbInformation, QStringLiteral("AVISO AL OPERADOR"));
             // With both probes failed, the registration and the later steps stop here.
             detener = true;
         }),
         desde10([&] {
             QString ayudante;
             try {
                 ayudante = ResolverPrograma(kAyudanteOdbc);
             } catch (const ErrorVB&) {
                 // A helper that cannot be found skips this step only; the list is still
                 // refreshed.
                 return; // the helper is optional
             }
             ProgramaIniciado p;
             p.programa = ayudante;
             // The helper receives a single argument of the form "Server=...;DB=...;".
             p.argumentos << QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") +
                                 TxtDbName->text() + u';';
             IniciarPrograma(p);
         }),
         desde10([&] { llenarlist(); })},
        [&](const ErrorVB& e, std::size_t) {
            // Every error yields vbIgnore; the listed numbers are ignored silently, and any other
            // is shown first and sets alAyudante, so that only the desde10 steps still act.
            switch (e.Number) {
            case ado::Errores::ObjetoCerrado:
            case -2147023840: // &H80070420: the service is already running
            case 1056:
            case 440:
            case 20480:
                return plataforma::vbIgnore;
            default:
                break;
            }
            plataforma::MsgBox(QStringLiteral("SQL Server start failed.  ") + u'\r' +
                                   QStringLiteral("SQL-DMO error:  ") + numeroConSigno(e.Number) +
                                   u' ' + OcultarContrasenas(e.Description),
                               plataforma::vbOKOnly, plataforma::TituloPrograma());
            alAyudante = true;
            return plataforma::vbIgnore;
        });
}
