// The data-access object: its instances' state, the connection opens and the error box.
#include "data/DB_Dll.h"

#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "data/frmAcceso.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"
#include "platform/util/ArchivosPrograma.h"
#include "platform/util/DialogoArchivo.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

using plataforma::ErrorVB;

namespace {
// CR alone ends each detail line of the connection box, while CRLF separates its blocks and its
// numbered advice lines.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
// Set as the provider when the connection dialog's platform list is on any entry but the first.
const QString kProveedorOracle = QStringLiteral("OraOLEDB.Oracle.1");

// The program's executable name, without folder and extension.
QString nombreProceso() {
    // completeBaseName keeps everything before the last dot, so a program file "app.v2.exe" gives
    // "app.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// The operator's box when the server cannot be opened: the provider's first error and what to
// check.
QString textoErrorConexion(const ado::Error& p) {
    // The server and login named in the advice are those of the main data-access object, which
    // need not be the instance whose open failed.
    const DB_Dll& principal = gDBPrincipal();
    return QStringLiteral(" Estado de Sql: ") + p.SQLState + CR +
           QStringLiteral("Numero de Error: ") + QString::number(p.Number) + CR +
           QStringLiteral("Descripcion: ") + p.Description + CR +
           QStringLiteral("Codigo Nativo: ") + QString::number(p.NativeError) + CR + CRLF +
           QStringLiteral("Nombre de Proceso: ") + nombreProceso() + CR + CRLF + CRLF +
           QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + CRLF +
           QStringLiteral("2. Verifique el nombre del servidor, quizas necesite agregarle el "
                          "nombre de la instancia, por ejemplo : ") +
           principal.gServidor + QStringLiteral("\\ORVANTA") + CRLF +
           QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") +
           principal.gUsuario + QStringLiteral(" existe") + CRLF + CRLF + CRLF +
           QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
}
} // namespace

QString OcultarContrasenas(const QString& texto) {
    // A whole-word pwd or password key, blanks and "=", then either a braced value (where "}}" is
    // a literal brace and the closing brace may be missing) or everything up to ";" or a line end;
    // for example "UId=a;Pwd={x;y}};z};" becomes "UId=a;Pwd=****;".
    static const QRegularExpression clave(
        QStringLiteral("(\\b(?:pwd|password)[ \\t]*=[ \\t]*)(\\{(?:[^}]|\\}\\})*\\}?|[^;\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString r = texto;
    // The first group keeps the key and its blanks, so only the value turns into four stars, and
    // every match in the text is replaced.
    return r.replace(clave, QStringLiteral("\\1****"));
}

bool EsCadenaOracle(const QString& cadenaConexion) {
    // A missing or blank provider gives false. "MSDAORA.1" matches by prefix, and "SQLOLEDB"
    // matches none of the three tests.
    const QString proveedor =
        ado::AnalizarCadenaConexion(cadenaConexion).value(QStringLiteral("PROVIDER")).trimmed();
    return proveedor.startsWith(QStringLiteral("OraOLEDB"), Qt::CaseInsensitive) ||
           proveedor.startsWith(QStringLiteral("MSDAORA"), Qt::CaseInsensitive) ||
           proveedor.contains(QStringLiteral("Oracle"), Qt::CaseInsensitive);
}

// The connection exists from construction on; ConexionPropia creates another one only if gCnn has
// been cleared.
DB_Dll::DB_Dll() : gCnn(ado::Connection::Crear()) {}

DB_Dll::~DB_Dll() = default;

util::DialogoArchivo& DB_Dll::CmdDlg() {
    // Built on first use and then reused, so a title or filter set by one caller remains until the
    // next caller sets its own.
    if (!cmdDlg_) cmdDlg_ = std::make_unique<util::DialogoArchivo>();
    return *cmdDlg_;
}

// ---- Connection strings ----------------------------------------------------------------

QString DB_Dll::ConnStringSQLServer() const {
    // Values typed by a user are braced when needed, so none can add a key to the string.
    return QStringLiteral("PROVIDER=") + pSQLOLEDB() + QStringLiteral(";") +
           QStringLiteral("Server=") + ado::ValorOdbc(gServidor) + QStringLiteral(";") +
           QStringLiteral("Database =") + ado::ValorOdbc(gDBName) + QStringLiteral(";") +
           QStringLiteral("UId=") + ado::ValorOdbc(gUsuario) + QStringLiteral(";") +
           QStringLiteral("Pwd=") + ado::ValorOdbc(gUserPassWord) + QStringLiteral(";") + gExtended;
}

QString DB_Dll::ConnStringOracle() const {
    // The Oracle form has no server key (the data source is gDBName), and gExtended is not
    // appended, unlike the SQL Server and local forms.
    return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + ado::ValorOdbc(gDBName) +
           QStringLiteral(";User Id=") + ado::ValorOdbc(gUsuario) + QStringLiteral(";Password=") +
           ado::ValorOdbc(gUserPassWord) + QStringLiteral(";");
}

QString DB_Dll::ConnStringJet(const QString& CadenaID, const QString& CadenaPWD) const {
    // CadenaID and CadenaPWD supply the login key names, so a provider with other key names can
    // still be opened.
    return QStringLiteral("PROVIDER=") + gProveedor + QStringLiteral(";") +
           QStringLiteral("Data Source =") + gDBName + QStringLiteral(";") + CadenaID +
           QStringLiteral("=") + gUsuario + QStringLiteral(";") + CadenaPWD + QStringLiteral("=") +
           gUserPassWord + QStringLiteral(";") + gExtended;
}

void DB_Dll::ArmarCadenaConexion() {
    // Example: server "srv#" builds the Oracle string and "srv" the SQL Server one; the connection
    // dialog appends the "#" when Oracle is chosen.
    gConnString = gServidor.contains(u'#') ? ConnStringOracle() : ConnStringSQLServer();
}

// ---- OpenServerADODB -------------------------------------------------------------------

bool DB_Dll::DialogoConexion() {
    // The dialog opens filled with the current database, server, user and proposed password, with
    // the first platform selected.
    frmAcceso dialogo;
    dialogo.TxtDbName->setText(gDBName);
    dialogo.TxtServidor->setText(gServidor);
    dialogo.TxtUserId->setText(UsuarioActual);
    dialogo.TxtUserPassword->setText(gUsuarioClave);
    dialogo.CboPlataformaDB->setCurrentIndex(0);
    // Blocks until the dialog closes; Aceptar then tells whether it was accepted.
    plataforma::EjecutarModal(dialogo);
    if (!dialogo.Aceptar) {
        // Cancelling leaves gDialogoCancelado set so the caller can tell a choice apart from a
        // failed open.
        gOpenFlag = false;
        gDialogoCancelado = true;
        return false;
    }
    gOpenFlag = true;
    gDBName = dialogo.TxtDbName->text();
    gServidor = dialogo.TxtServidor->text();
    // The suite's databases use the database name as login and password, unless the station
    // names its own login.
    gUsuario = gUsuarioEstacion.isEmpty() ? dialogo.TxtDbName->text() : gUsuarioEstacion;
    gUserPassWord = gClaveEstacion.isEmpty() ? dialogo.TxtDbName->text() : gClaveEstacion;
    // The "#" is added only when it is missing, so choosing Oracle in repeated dialogs does not
    // stack marks.
    if (dialogo.CboPlataformaDB->currentIndex() > 0) {
        gProveedor = kProveedorOracle;
        if (!gServidor.contains(u'#')) gServidor += u'#';
    } else {
        gProveedor = pSQLOLEDB();
    }
    return true;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
    // Both flags are reset first so that a cancel left over from an earlier call is not reported
    // again; gOpenFlag stays true unless a failure or a cancel clears it.
    gOpenFlag = true;
    gDialogoCancelado = false;
    if (gProveedor.isEmpty()) gProveedor = pSQLOLEDB();
    // A blank or whitespace-only string means the string is built from the fields; any other
    // string is used as given unless the dialog below replaces it.
    if (ConnString.trimmed().isEmpty())
        ArmarCadenaConexion();
    else
        gConnString = ConnString;
    if (PideParametrosSQL) {
        if (!DialogoConexion()) return;
        ArmarCadenaConexion();
    }

    // The cursor location must be set before Open. Cached optional views are dropped so the new
    // connection's list is read again. User and password go empty because they are carried in the
    // string.
    const auto abrir = [&] {
        gCnn->SetCursorLocation(lCursor);
        OlvidarVistasOpcionales();
        gCnn->Open(gConnString, QString(), QString(), -1);
    };
    // Without validation every user counts as administrator; with a blank database name or no
    // TA_USUARIOS table, gEsAdmin keeps its previous value; with validation but no error box, the
    // user is also taken as administrator.
    const auto validarAdministrador = [&] {
        if (!ValidaAdmin) {
            gEsAdmin = true;
            return;
        }
        if (gDBName.trimmed().isEmpty()) return;
        gCnn->SetDefaultDatabase(gDBName);
        // The table test runs on the main object's connection, not necessarily this instance's.
        if (!gDBPrincipal().ExisteTablaDB(QStringLiteral("TA_USUARIOS"))) return;
        if (!MuestraError) {
            gEsAdmin = true;
            return;
        }
        const QVariant valor = DatosTabla(QStringLiteral("ta_usuarios"), UsuarioActual,
                                          QStringLiteral("Administrador"), QStringLiteral("nombre"),
                                          8, QString(), true, false);
        // Example: an Administrador value of "1" makes the user an administrator; "0", an empty
        // value or a missing user do not.
        gEsAdmin = Util().ValorNumerico(valor.toString()) == 1;
    };

    // Limits the close-and-reopen answer to one per call, so an object that stays open cannot
    // loop.
    bool cerradaUnaVez = false;
    const auto tratar = [&](const ErrorVB& e, std::size_t) -> int {
        const ado::Errors& errores = gCnn->GetErrors();
        // No operator box when boxes are off or the provider reported no error of its own.
        if (!MuestraError || errores.Count() == 0) {
            // An open connection is closed and opened again, once per call.
            if (e.Number == ado::Errores::ObjetoAbierto && !cerradaUnaVez) {
                cerradaUnaVez = true;
                try {
                    // A failure while closing is swallowed so that the retry still happens.
                    gCnn->Close();
                } catch (const ErrorVB&) {
                }
                return plataforma::vbRetry;
            }
            gOpenFlag = false;
            if (MuestraError) plataforma::MsgBox(OcultarContrasenas(e.Description));
            return plataforma::vbAbort;
        }
        // Only the provider's first error is detailed in the box.
        const QString texto = textoErrorConexion(errores.Item(0));
        const int respuesta = plataforma::MsgBox(
            OcultarContrasenas(texto), plataforma::vbYesNo + plataforma::vbCritical,
            QStringLiteral(" Error de Conexion a Base de Datos"));
        // Any answer but Yes gives up and leaves gOpenFlag false.
        if (respuesta != plataforma::vbYes) {
            gOpenFlag = false;
            return plataforma::vbAbort;
        }
        gCnn->GetErrors().Clear();
        // Cancelling the dialog gives the attempt up rather than reopening the old values.
        if (!DialogoConexion()) return plataforma::vbAbort;
        ArmarCadenaConexion();
        return plataforma::vbRetry;
    };
    protocolo::EjecutarPasos({abrir, validarAdministrador}, tratar);
}

// ---- ReintentaConectar -----------------------------------------------------------------

void DB_Dll::ReintentaConectar() {
    protocolo::EjecutarPasos(
        {[&] { gOpenFlag = false; }, [&] { gCnn->SetCommandTimeout(90); }, [&] { gCnn->Close(); },
         // Each connection with its own login: the statistics database has its own.
         [&] {
             OlvidarVistasOpcionales();
             gCnn->Open(gCnn->ConnectionString(), gUsuario, gUserPassWord, -1);
         },
         [&] { gOpenFlag = true; }},
        [&](const ErrorVB& e, std::size_t) -> int {
            // Closing a connection that is already closed is not an error here: the reconnection
            // steps go on.
            if (e.Number == ado::Errores::ObjetoCerrado) return plataforma::vbIgnore;
            gOpenFlag = false;
            // E_FAIL ends the attempt with no box; any other error goes to the operator's box,
            // labelled with the routine "AbrirRecordset".
            if (e.Number == ado::Errores::E_FAIL) return plataforma::vbAbort;
            return TratamientoErrores(e, QVariant(), QStringLiteral("AbrirRecordset"));
        });
}

// ---- OpenLocalADODB --------------------------------------------------------------------

void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID,
                            const QString& CadenaPWD) {
    // Once set, this part is added to every later attempt of the loop.
    QString claveBase; // the database password part, once the provider asked for one
    bool pedirArchivo = false;
    for (;;) {
        // gDBName takes the dialog's file name before the cancel test, so a cancel can leave it
        // blank or changed.
        if (pedirArchivo || gDBName.trimmed().isEmpty()) {
            pedirArchivo = false;
            auto& dlg = CmdDlg();
            dlg.TituloDialogo(QStringLiteral("Buscar Base de Datos"));
            dlg.FiltroArchivos(QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));
            dlg.MostrarAbrir();
            gDBName = dlg.NombreArchivo();
            if (!dlg.Aceptado()) return;
        }
        const QString cadena =
            (ConnString.isEmpty() ? ConnStringJet(CadenaID, CadenaPWD) : ConnString) + claveBase;
        try {
            OlvidarVistasOpcionales();
            gCnn->Open(cadena, QString(), QString(), -1);
            // gConnString records only a string that actually opened.
            gConnString = cadena;
            return;
        } catch (const ErrorVB& e) {
            const ado::Errors& errores = gCnn->GetErrors();
            // An error with no provider detail gives an empty state and falls through to the
            // generic box.
            const QString estado = errores.Count() > 0 ? errores.Item(0).SQLState : QString();
            // These three states return to the file dialog to choose another file.
            if (estado == QStringLiteral("3024") || estado == QStringLiteral("3051") ||
                estado == QStringLiteral("3044")) {
                pedirArchivo = true;
                continue;
            }
            if (estado == QStringLiteral("3031")) {
                // A password already given and refused again ends the attempt instead of
                // asking for ever.
                const bool ignora = gIgnoraPassWord.toBool();
                // A database password sent from gUserPassWord and refused again ends the attempt
                // with a box.
                if (!claveBase.isEmpty() && ignora) {
                    plataforma::MsgBox(QString::number(e.Number) + QStringLiteral("  ") +
                                           OcultarContrasenas(e.Description),
                                       plataforma::vbCritical);
                    return;
                }
                QString clave;
                // With gIgnoraPassWord false, each refusal asks again until the operator enters
                // nothing.
                if (ignora) {
                    clave = gUserPassWord;
                    claveBase = QStringLiteral("Jet OLEDB:Database Password=") + clave +
                                QStringLiteral(";");
                } else {
                    clave =
                        plataforma::InputBox(QStringLiteral("ingrese el password:"),
                                             QStringLiteral("Password Access"), QString(), true);
                    if (clave.isEmpty()) return;
                    claveBase = QStringLiteral(" Jet OLEDB:Database Password=") + clave +
                                QStringLiteral(";");
                }
                continue;
            }
            // Any other failure shows its number and masked description, then ends the attempt.
            plataforma::MsgBox(QString::number(e.Number) + QStringLiteral("  ") +
                                   OcultarContrasenas(e.Description),
                               plataforma::vbCritical);
            return;
        }
    }
}

// ---- Error box and log -----------------------------------------------------------------

QVariant DB_Dll::ArchivoErrores() const {
    return gLogErr;
}

void DB_Dll::ArchivoErrores(const QVariant& vNewValue) {
    // Any variant is stored as its text.
    gLogErr = vNewValue.toString();
}

int DB_Dll::TratamientoErrores(const ErrorVB& CodErr, const QVariant& Botones,
                               const QVariant& Rutina) {
    // Example: with gLogErr empty, errors go to QVERR.LOG in the program's writable folder.
    const QString ruta =
        gLogErr.isEmpty() ? util::RutaEscrituraPrograma(QStringLiteral("QVERR.LOG")) : gLogErr;
    return CajaErrorOperador(CodErr, Botones, Rutina, 5, ruta);
}

// ---- Members kept for the interface ----------------------------------------------------

void DB_Dll::QConsulta(const QString&, const QVariant&, const QString&, const QString&,
                       const QString&, const QVariant&) {}

// Both bodies are empty: a call has no effect and reads none of its arguments.
void DB_Dll::QGridConsulta(const QString&, const QString&, const QString&, const QVariant&,
                           const QVariant&) {}
