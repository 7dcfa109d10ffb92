// Start-up and login.
#include "core/Inicio.h"

#include "core/ArchivoMascaras.h"
#include "core/Configuracion.h"
#include "core/Dll_Display.h"
#include "core/Estadisticas.h"
#include "core/FallosRegistrados.h"
#include "core/Lanzador.h"
#include "core/LogErrores.h"
#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "core/Trazas.h"
#include "data/DB_Dll.h"
#include "data/frmAcceso.h"
#include "lookup/Lib_ClsCons3.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Sistema.h"
#include "platform/util/AjustesUsuario.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/AuxiliarReportes.h"
#include "platform/util/Entorno.h"
#include "platform/util/Utilidades.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <cmath>
#include <functional>
#include <vector>

using plataforma::ErrorVB;

namespace {

// The only INI file of the start-up; every station, suite and launcher setting is read from it
// through leerIni.
const QString kIni = QStringLiteral("DU000ri.INI");
// Put in ClaveActual by AsignarParametros when the launcher vouches and the password equals the
// database name; resolverMarca later replaces it with the stored password.
const QString kMarcaClave = QStringLiteral("* *");
// The INI fallback's login when the station names none; settings of their own, not secrets.
const QString kUsuarioIniPredeterminado = QStringLiteral("TesSora");
const QString kClaveIniPredeterminada = QStringLiteral("pelusin");

// A function-local static, so the override exists on first use whatever the order of static
// initialisation; only EstablecerLineaComando sets it.
std::optional<QString>& lineaComandoFijada() {
    static std::optional<QString> linea;
    return linea;
}

// The executable's name without folder and last extension; shown on the banner and compared with
// DORQEN in ValidarUsuario.
QString nombrePrograma() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// The test override wins; otherwise the arguments after the program path are joined with single
// spaces, e.g. ["prog", "@Server=a;", "@DbName=b"] gives "@Server=a; @DbName=b", so an argument's
// own grouping is lost.
QString lineaComando() {
    if (lineaComandoFijada()) return *lineaComandoFijada();
    return QCoreApplication::arguments().mid(1).join(u' ');
}

QString leerIni(const QString& seccion, const QString& clave, const QString& porDefecto) {
    return util::ArchivoIniGlobal().LeerValorIni(kIni, seccion, clave, porDefecto);
}

// An encoded INI value in clear; one that does not decode reads as empty.
QString desencriptar(const QString& texto) {
    try {
        return util::UtilidadesGlobal().Desencriptar(texto);
    } catch (const ErrorVB&) {
        return QString();
    }
}

// Ends the start-up: the banner closed, the reason shown (unless the operator chose to
// leave), one line in QVERR.LOG, and the exit code.
[[noreturn]] void terminarInicio(int codigo, const QString& mensaje, bool mostrar) {
    CartelProgreso().CartelCerrar();
    const QString texto = OcultarContrasenas(mensaje);
    // The log line gets the masked text and the button pressed, or 0 when nothing was shown.
    const int boton = mostrar ? plataforma::MsgBox(texto, plataforma::vbCritical) : 0;
    AgregarAlLog(
        RutaLogManejoError(),
        LineaLogErrores(plataforma::Ahora(), QStringLiteral("IniciarAplicacion"), texto, boton));
    plataforma::Terminar(codigo);
}

// The start-up's own rule for its steps: error 5 goes on with the next step (the banner
// closed), any other error ends the program.
void ejecutarPasosInicio(const std::vector<std::function<void()>>& pasos) {
    // Each step has its own try, so an error 5 in one step still lets the later steps run; within
    // a step, the lines after the failing one are skipped.
    for (const auto& paso : pasos) {
        try {
            paso();
        } catch (const ErrorVB& e) {
            CartelProgreso().CartelCerrar();
            if (e.Number == plataforma::ErroresVB::LlamadaInvalida) continue;
            // Any other ErrorVB ends the process; exceptions of other types are not caught here
            // and leave the loop.
            terminarInicio(plataforma::CodigoSalida::ErrorInicio,
                           QStringLiteral("No se pudo iniciar el programa: (") +
                               QString::number(e.Number) + QStringLiteral(") ") + e.Description,
                           true);
        }
    }
}

// A cosmetic setting never stops the program: a value that is no number a toolbar style can
// be (too long, out of range) falls back to the default style.
double estiloBarras(const QString& texto) {
    constexpr double kPredeterminado = 1;
    try {
        const double valor = util::UtilidadesGlobal().ValorNumerico(texto);
        // Text that ValorNumerico cannot read raises and falls back too; e.g. "2" gives 2, while
        // "40000" gives 1 because its magnitude exceeds 32767.
        return std::fabs(valor) <= 32767 ? valor : kPredeterminado;
    } catch (const ErrorVB&) {
        return kPredeterminado;
    }
}

// The database login: the station's settings UsuarioBD / ClaveBD (encoded), else the database
// name, the suite's convention. The connection dialog keeps the station's login too.
std::pair<QString, QString> credencialesBase(const QString& base) {
    // Both station values are stored on the main DB_Dll before the fallback, so gUsuarioEstacion
    // and gClaveEstacion stay empty when the INI has none; e.g. no keys and base "VENTAS" give
    // login VENTAS, password VENTAS.
    DB_Dll& p = gDBPrincipal();
    p.gUsuarioEstacion = RecortarBlancos(leerIni(SeccionEstacion, "UsuarioBD", QString()));
    p.gClaveEstacion =
        desencriptar(RecortarBlancos(leerIni(SeccionEstacion, "ClaveBD", QString())));
    return {p.gUsuarioEstacion.isEmpty() ? base : p.gUsuarioEstacion,
            p.gClaveEstacion.isEmpty() ? base : p.gClaveEstacion};
}

// Declared ahead because conectarPrincipal calls it on both of its paths.
void prepararConexion(const QString& carpeta);

// The connection values carried through the start-up; etapaLogin overwrites base and servidor when
// the dialog names another database, and the next pass reconnects with them.
struct Conexion {
    QString servidor, base, login, password;
};

// Opens the main and statistics connections and prepares what the report and the lookups
// need. With `abrir` false the main connection is already open: only the preparation runs.
void conectarPrincipal(const Conexion& c, QString& ConnString, long lCursor, const QString& carpeta,
                       bool abrir) {
    DB_Dll& p = gDBPrincipal();
    // A connection opened before IniciarAplicacion is reused as it stands: only the mask file,
    // report folder and configuration are prepared again.
    if (!abrir) {
        prepararConexion(carpeta);
        return;
    }
    // A local copy: the leading "#" is stripped from it, while c.servidor keeps it for the open
    // test below.
    QString servidor = c.servidor;
    ejecutarPasosInicio({
        [&] {
            // A server written "#NAME" selects Oracle; the connection string is built only when
            // the caller passed none, and its Data Source is the database name, not the server:
            // "#ORA1" with base X gives "Data Source=X".
            if (!RecortarBlancos(servidor).isEmpty() && servidor.startsWith(u'#')) {
                servidor = servidor.mid(1);
                if (ConnString.isEmpty())
                    ConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") +
                                 ado::ValorOdbc(c.base) + QStringLiteral(";User Id=") +
                                 ado::ValorOdbc(c.login) + QStringLiteral(";Password=") +
                                 ado::ValorOdbc(c.password) + u';';
            }
        },
        [&] {
            // gUsuario and gUserPassWord come from the station settings or the database name; the
            // parameter string's login and password reach only the Oracle string and the open
            // test.
            const auto [usuario, clave] = credencialesBase(c.base);
            p.gUsuario = usuario;
            p.gDBName = c.base;
            p.gUserPassWord = clave;
            p.gServidor = ExtraerServidor(servidor);
        },
        [&] {
            // The first argument is true when the server (tested with its "#") or the login is
            // blank.
            p.OpenServerADODB(RecortarBlancos(c.servidor).isEmpty() ||
                                  RecortarBlancos(c.login).isEmpty(),
                              lCursor, ConnString, true, true);
        },
    });
    // Cancelling the connection dialog is the operator's choice, as cancelling the login.
    if (!p.gOpenFlag && p.gDialogoCancelado)
        terminarInicio(plataforma::CodigoSalida::SinConexion,
                       QStringLiteral("Conexión cancelada por el usuario"), false);
    // Reached only when the open failed without a cancelled dialog, since terminarInicio does not
    // return.
    if (!p.gOpenFlag)
        terminarInicio(plataforma::CodigoSalida::SinConexion,
                       QStringLiteral("No se pudo abrir la base de datos ") + p.gDBName +
                           QStringLiteral(" en el servidor ") + p.gServidor +
                           QStringLiteral(". El programa termina."),
                       true);
    // The administrator flag belongs to the validated user: set after the login.
    p.gEsAdmin = false;
    // Statistics connection, command timeout and read-uncommitted isolation are separate steps, so
    // an error 5 in one does not skip the others.
    ejecutarPasosInicio({
        [] { ConectarEstadisticas(); },
        [&] { p.gCnn->SetCommandTimeout(TimeOutBD); },
        [&] { p.gCnn->SetIsolationLevel(ado::adXactReadUncommitted); },
    });
    // The same preparation as the already-open path, so both passes end alike.
    prepararConexion(carpeta);
}

void prepararConexion(const QString& carpeta) {
    DB_Dll& p = gDBPrincipal();
    // Without a database name nothing is prepared: no DSN string, mask file, report folder or
    // configuration.
    if (p.gDBName.isEmpty()) return;
    // The program folder's mask file, else the per-user one where the folder is read-only.
    const QString rutaMascaras = RutaMascaraConsultas();
    ejecutarPasosInicio({
        [&] {
            // Built from the values credencialesBase stored; e.g. base VENTAS with no station
            // login gives "DSN=VENTAS; UID=VENTAS; PWD=VENTAS".
            ConnStringDSN = QStringLiteral("DSN=") + p.gDBName + QStringLiteral("; UID=") +
                            p.gUsuario + QStringLiteral("; PWD=") + p.gUserPassWord;
        },
        [&] { util::AuxiliarReportesGlobal().RutaAplicacion(carpeta); },
        [&] { p.gCnn->SetDefaultDatabase(p.gDBName); },
        [&] { LibConsultas().gConnString = p.gConnString; },
        [] { LibConsultas().gUsarMascarasConsultas = true; },
        [&] { LibConsultas().gRutaMascaraConsultas = rutaMascaras; },
        [&] {
            // Never waited for: anyone who can read the folder can hold its lock, and the
            // lookups do without the file until a later start writes it.
            if (!ExisteArchivo(rutaMascaras)) CrearMascaraConsultas(rutaMascaras, false);
        },
        [&] { p.gCnn->SetDefaultDatabase(p.gDBName); },
        [&] { CargarConfiguracion(carpeta); },
    });
}

// The marker "* *": the password stored for the user, where the launcher vouches for it.
void resolverMarca() {
    // Only the marker, with the launcher vouching, is replaced; any other ClaveActual stays as
    // given.
    if (ClaveActual != kMarcaClave || !LanzadorValidaUsuarios()) return;
    DB_Dll& p = gDBPrincipal();
    ado::RecordsetPtr rs;
    p.AbrirRecordset(QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                         p.SQLValue(UsuarioActual).toString(),
                     rs);
    // No row, or a recordset that is not open, leaves "* *" in ClaveActual for validation to
    // compare.
    if (rs && rs->State() == ado::adStateOpen && !rs->Eof())
        ClaveActual = desencriptar(util::UtilidadesGlobal()
                                       .ValorNoNulo(rs->operator[](QStringLiteral("Password")))
                                       .toString());
    // Closed on every path, whether a row was found or not.
    p.CierraRecordset(rs);
}

bool validar() {
    try {
        return ValidarUsuario(UsuarioActual, ClaveActual);
    } catch (const ErrorVB& e) {
        // An error 5 during validation reads as a wrong user or password; other errors reach
        // ejecutarPasosInicio, which ends the program.
        if (e.Number == plataforma::ErroresVB::LlamadaInvalida) return false;
        throw;
    }
}

// Aceptado: the user passed on the current connection. OtraBase: the dialog's login passed but
// named another database or server, so IniciarAplicacion reconnects.
enum class ResultadoLogin { Aceptado, OtraBase };

// The login stage: the user validated, or the dialog's other database to reconnect to.
ResultadoLogin etapaLogin(Conexion& c) {
    DB_Dll& p = gDBPrincipal();
    // The marker is resolved before the first validation, so the stored password stands in its
    // place.
    ejecutarPasosInicio({[] { resolverMarca(); }});
    bool aceptado = false;
    ejecutarPasosInicio({[&] { aceptado = validar(); }});
    if (aceptado) return ResultadoLogin::Aceptado;
    plataforma::MsgBox(QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\n"
                                      "Intentelo nuevamente"),
                       plataforma::vbCritical + plataforma::vbOKOnly, QStringLiteral("Atencion!"));
    // Three dialog attempts; each failure shows a message and records a failed-login action, and
    // after the third the program ends with AccesoDenegado.
    for (int intento = 1; intento <= 3; ++intento) {
        frmAcceso dialogo;
        dialogo.TxtDbName->setText(p.gDBName);
        dialogo.TxtServidor->setText(p.gServidor);
        dialogo.TxtUserId->setText(UsuarioActual);
        // The dialog opens filled with the values that just failed, password included.
        dialogo.TxtUserPassword->setText(ClaveActual);
        dialogo.CboPlataformaDB->setCurrentIndex(0);
        plataforma::EjecutarModal(dialogo);
        if (!dialogo.Aceptar)
            terminarInicio(plataforma::CodigoSalida::AccesoDenegado,
                           QStringLiteral("Inicio de sesión cancelado por el usuario"), false);
        // validar checks UsuarioActual and ClaveActual; the dialog's user and password fields are
        // not read here.
        bool valido = false;
        ejecutarPasosInicio({[&] { valido = validar(); }});
        if (valido) {
            const QString base = dialogo.TxtDbName->text();
            const QString servidor = dialogo.TxtServidor->text();
            // Both names match without regard to case: the current connection is kept. Otherwise c
            // takes the dialog's base and server, keeping c.login and c.password.
            if (base.compare(p.gDBName, Qt::CaseInsensitive) == 0 &&
                servidor.compare(p.gServidor, Qt::CaseInsensitive) == 0)
                return ResultadoLogin::Aceptado;
            c.base = base;
            c.servidor = servidor;
            return ResultadoLogin::OtraBase;
        }
        plataforma::MsgBox(QStringLiteral("Usuario o Clave incorrecta"),
                           plataforma::vbInformation + plataforma::vbOKOnly,
                           QStringLiteral("Atencion"));
        QString complemento = QStringLiteral("0");
        RegistrarAccionCpte(QString(), QString(), complemento, true, false, false,
                            QStringLiteral("Intento de inicio de sesion fallido"), QString(),
                            false);
    }
    plataforma::MsgBox(QStringLiteral("Demasiados intentos para iniciar sesión!\r\n"
                                      "Comuniquese con el administrador de sistemas"),
                       plataforma::vbCritical, QStringLiteral("Atencion!"));
    // The message was shown just above, so terminarInicio only logs; the log line carries the user
    // name.
    terminarInicio(plataforma::CodigoSalida::AccesoDenegado,
                   QStringLiteral("Demasiados intentos para iniciar sesión: ") + UsuarioActual,
                   false);
}

} // namespace

// nullopt restores the real process arguments.
void EstablecerLineaComando(std::optional<QString> linea) {
    lineaComandoFijada() = std::move(linea);
}

ParametrosInicio LeerCadenaParametros(const QString& cadena) {
    const auto buscar = [&](const QString& clave) -> std::optional<QString> {
        const qsizetype n = cadena.size();
        qsizetype desde = 0;
        for (;;) {
            // A hit not followed by optional blanks and "=" resumes one character later: in
            // "@UsuarioLogeado=ana; @Usuario = bob", "@Usuario" first lands inside
            // "@UsuarioLogeado", finds "L", then matches the second item.
            const qsizetype pos = cadena.indexOf(clave, desde, Qt::CaseInsensitive);
            if (pos < 0) return std::nullopt;
            qsizetype i = pos + clave.size();
            while (i < n && cadena[i] == u' ')
                ++i;
            if (i < n && cadena[i] == u'=') {
                qsizetype fin = cadena.indexOf(u';', i);
                if (fin < 0) fin = n;
                // The text between "=" and the next ";", trimmed: "@Caja= 3;x" gives "3". Only the
                // first valid occurrence counts.
                return RecortarBlancos(cadena.mid(i + 1, fin - i - 1));
            }
            desde = pos + 1;
        }
    };
    ParametrosInicio p;
    // Each key scans the whole string on its own, so the order of items does not matter.
    p.ParametroAdicional = buscar(QStringLiteral("@ParametroAdicional"));
    p.Menu = buscar(QStringLiteral("@Menu"));
    p.Server = buscar(QStringLiteral("@Server"));
    p.DbName = buscar(QStringLiteral("@DbName"));
    p.Usuario = buscar(QStringLiteral("@Usuario"));
    p.UsuarioLogeado = buscar(QStringLiteral("@UsuarioLogeado"));
    p.Password = buscar(QStringLiteral("@Password"));
    p.Caja = buscar(QStringLiteral("@Caja"));
    return p;
}

QString CadenaParametrosIni() {
    const auto& e = util::EntornoGlobal();
    const auto& u = util::UtilidadesGlobal();
    // PC name and system user, upper-cased, plus "BaseDeDatos", e.g. "PC1|ANABaseDeDatos".
    const QString seccion = e.NombrePC().toUpper() + u'|' + e.UsuarioSistema().toUpper() +
                            QStringLiteral("BaseDeDatos");
    const auto sinBarras = [&](const QString& t) {
        return u.QuitarCaracteres(t, QStringLiteral("|"));
    };
    const QString servidor = sinBarras(leerIni(seccion, "Servidor", QString()));
    const QString base = sinBarras(leerIni(seccion, "DbName", QString()));
    // An absent key yields the default encrypted, so desencriptar turns it back; a stored value
    // that does not decode gives an empty login.
    const QString usuario = sinBarras(
        desencriptar(leerIni(seccion, "Usuario", u.Encriptar(kUsuarioIniPredeterminado))));
    const QString clave = sinBarras(
        desencriptar(leerIni(seccion, "UserPassWord", u.Encriptar(kClaveIniPredeterminada))));
    // The values are joined unquoted, so a ";" inside a stored value splits it when
    // LeerCadenaParametros reads the string.
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + base +
           QStringLiteral("; @usuario= ") + usuario + QStringLiteral("; @Password= ") + clave +
           QStringLiteral("; @ParametroAdicional=; @Caja=1;vexo@");
}

void AsignarParametros(const QString& cadena, QString& servidor, QString& base, QString& login,
                       QString& password) {
    const ParametrosInicio p = LeerCadenaParametros(cadena);
    ParametroAdicional = p.ParametroAdicional.value_or(QString());
    ParametroMenu = p.Menu.value_or(QString());
    servidor = p.Server.value_or(QString());
    base = p.DbName.value_or(QString());
    login = p.Usuario.value_or(QString());
    UsuarioActual = p.UsuarioLogeado.value_or(QString());
    if (RecortarBlancos(UsuarioActual).isEmpty()) UsuarioActual = RecortarBlancos(login);
    // Cleared first: without @Password the caller gets an empty password, while ClaveActual keeps
    // its earlier value.
    password.clear();
    if (p.Password) {
        password = *p.Password;
        // E.g. base VENTAS, @Password=ventas and the launcher vouching: ClaveActual becomes "* *"
        // while password stays "ventas".
        ClaveActual = LanzadorValidaUsuarios() && password.compare(base, Qt::CaseInsensitive) == 0
                          ? kMarcaClave
                          : password;
    }
    CajaActual = p.Caja && !p.Caja->isEmpty() ? *p.Caja : QStringLiteral("1");
}

bool LanzadorValidaUsuarios() {
    // Any value other than SI in any case, a missing key included, reads as NO.
    return RecortarBlancos(leerIni(SeccionEstacion, "LanzadorValidaUsuarios", "NO"))
               .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
}

bool ValidarUsuario(const QString& Usuario, const QString& Clave) {
    DB_Dll& p = gDBPrincipal();
    // With the launcher vouching, a user named like the database passes without a password or
    // table lookup.
    if (LanzadorValidaUsuarios() && Usuario.compare(p.gDBName, Qt::CaseInsensitive) == 0) {
        UsuarioActual = Usuario;
        return true;
    }
    // DORQEN looks only at its own rows; any other executable name accepts rows of du000ri or
    // VEXO.
    const QString sistemas =
        nombrePrograma().compare(QStringLiteral("DORQEN"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("SISTEMA = 'DORQEN'")
            : QStringLiteral("(SISTEMA = 'du000ri' OR SISTEMA = 'VEXO')");
    const QString sql = QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = ") +
                        p.SQLValue(RecortarBlancos(Usuario)).toString() + QStringLiteral(" AND ") +
                        sistemas;
    ado::RecordsetPtr rs;
    p.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
    // No open result or no row: no such user for these systems, and UsuarioActual stays unchanged.
    if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
        p.CierraRecordset(rs);
        return false;
    }
    rs->MoveFirst();
    // UsuarioActual takes the name as passed, though the query used it trimmed.
    UsuarioActual = Usuario;
    const QString guardada =
        desencriptar(util::UtilidadesGlobal()
                         .ValorNoNulo(rs->operator[](QStringLiteral("Password")))
                         .toString());
    p.CierraRecordset(rs);
    // Letter case is ignored; a stored password that does not decode is empty and matches only an
    // empty Clave.
    return guardada.compare(Clave, Qt::CaseInsensitive) == 0;
}

void IniciarAplicacion(bool LeerIni, QString& CadenaParametros, QString& ConnString, long lCursor) {
    // A settings save that fails leaves its line in the operator's log, as other silent
    // writers' failures do.
    util::EstablecerRegistroAjustes([](const QString& mensaje) {
        // Each failed save is logged under GuardarAjustes with number 75 and the save's message as
        // its description.
        RegistrarFalloSilencioso(QStringLiteral("GuardarAjustes"),
                                 plataforma::ErrorVB(75, mensaje));
    });
    QString carpeta;
    QString parametros;
    Conexion c;
    // Ordered so that later steps read what earlier ones set; e.g. SeccionEstacion is set before
    // FlatToolbars is read from it.
    ejecutarPasosInicio({
        [] {
            bool cancelado = false;
            CartelProgreso().CartelInicio(QStringLiteral("Conectando Base de Datos"), 0);
            CartelProgreso().CartelMostrar(cancelado, QStringLiteral("Iniciando Aplicacion"),
                                           nombrePrograma(), QStringLiteral("Espere por favor"));
        },
        [&] { carpeta = util::UtilidadesGlobal().AgregarBarra(plataforma::CarpetaPrograma()); },
        [] {
            ColorLetraFoco = 0;
            ColorFondoFoco = 0xFFFFFF;
        },
        [&] {
            // A caller string counts when not empty, even if only blanks; such a string is then
            // found blank below and replaced by the environment variable.
            parametros = !CadenaParametros.isEmpty() ? CadenaParametros : lineaComando();
            const QByteArray variable = VariableParametros;
            if (RecortarBlancos(parametros).isEmpty())
                parametros = plataforma::VariableEntorno(QString::fromLatin1(variable));
            // Started programs get their own; the password leaves this process's environment.
            qunsetenv(variable.constData());
        },
        [&] {
            // The INI is read only on request and only when the caller, command line and
            // environment all gave nothing.
            if (RecortarBlancos(parametros).isEmpty() && LeerIni)
                parametros = CadenaParametrosIni();
        },
        [] {
            const auto& e = util::EntornoGlobal();
            SeccionEstacion = e.NombrePC().toUpper() + u'|' + e.UsuarioSistema().toUpper();
            // The trimmed length decides, and the text keeps its first 50 characters.
            if (RecortarBlancos(SeccionEstacion).size() > 50) SeccionEstacion.truncate(50);
        },
        [] { EstiloBarras = estiloBarras(leerIni(SeccionEstacion, "FlatToolbars", "1")); },
    });

    // With a connection already open, the parameter string is not read at all; c takes the user
    // and password from UsuarioActual and ClaveActual.
    if (!gDBPrincipal().gOpenFlag) {
        AsignarParametros(parametros, c.servidor, c.base, c.login, c.password);
    } else {
        const DB_Dll& p = gDBPrincipal();
        c = {p.gServidor, p.gDBName, UsuarioActual, ClaveActual};
    }

    // Only the first pass over an open connection skips the open; a database named in the dialog
    // forces a real open and a fresh set of three attempts.
    bool conectar = !gDBPrincipal().gOpenFlag;
    for (;;) {
        conectarPrincipal(c, ConnString, lCursor, carpeta, conectar);
        if (etapaLogin(c) == ResultadoLogin::Aceptado) break;
        conectar = true; // another database named in the dialog: a new pass, a fresh count
    }

    DB_Dll& p = gDBPrincipal();
    ejecutarPasosInicio({
        [&] {
            const QVariant administrador = p.DatosTabla(
                QStringLiteral("ta_usuarios"), UsuarioActual, QStringLiteral("Administrador"),
                QStringLiteral("nombre"), 8, QString(), true, true);
            // Only an Administrador value of 1 makes gEsAdmin true; it was reset to false after
            // the connection opened.
            p.gEsAdmin = util::UtilidadesGlobal().ValorNumerico(administrador.toString()) == 1;
        },
        [] { RegistrarAccesoFormulario(QString()); },
        [] { CartelProgreso().CartelCerrar(); },
    });
}
