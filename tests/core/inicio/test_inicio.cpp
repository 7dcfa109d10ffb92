// The start-up on the demo database, offscreen, with scripted prompts and dialogs: a good
// login, three bad dialog attempts, a cancel, a dialog naming another database and a database
// that cannot be reached.
#include "core/Configuracion.h"
#include "data/frmAcceso.h"
#include "platform/util/Utilidades.h"
#include "tests/core/inicio/FixturaInicio.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using inicio::PruebaInicio;
using plataforma::FinPrograma;

namespace {

// The demo administrator's login with its right password, given as the parameter string. Tests
// that expect no dialog use it.
const QString kDemoAdmin =
    QStringLiteral("@server=(local); @dbname=DEMO; @usuario=ADMIN; @Password=admin123;");

// The dialog's answer: the user and password typed, optionally another database; Conectar.
std::function<void(QDialog&)> Teclear(const QString& usuario, const QString& clave,
                                      const QString& base = QString()) {
    // Captures by value, so the returned action keeps its strings after Teclear returns and runs
    // later, when the scripted modal is shown.
    return [=](QDialog& d) {
        // Each modal scripted with this action is the access dialog, and its fields are reached
        // through static_cast.
        auto& f = static_cast<frmAcceso&>(d);
        f.TxtUserId->setText(usuario);
        f.TxtUserPassword->setText(clave);
        // An empty base leaves the database the dialog proposes.
        if (!base.isEmpty()) f.TxtDbName->setText(base);
        f.bcAceptar->click();
    };
}

} // namespace

TEST_F(PruebaInicio, BuenInicioSinDialogo) {
    CrearDemo();
    // The value after @ParametroAdicional= is kept as given in ParametroAdicional.
    Iniciar(kDemoAdmin + QStringLiteral(" @ParametroAdicional=X;"));
    DB_Dll& p = gDBPrincipal();
    EXPECT_TRUE(p.gOpenFlag);
    EXPECT_EQ(p.gDBName, "DEMO");
    EXPECT_EQ(p.gServidor, "(local)");
    EXPECT_EQ(p.gUsuario, "DEMO"); // no station setting: the database's own login
    EXPECT_EQ(UsuarioActual, "ADMIN");
    EXPECT_EQ(ClaveActual, "admin123");
    EXPECT_EQ(CajaActual, "1");
    EXPECT_EQ(ParametroAdicional, "X");
    // The fixture's machine pc1 and user ana become the INI section name in upper case, joined by
    // a bar.
    EXPECT_EQ(SeccionEstacion, "PC1|ANA");
    // With no DU000ri.INI, the toolbar style stays at 1.
    EXPECT_EQ(EstiloBarras, 1.0);
    // The DSN string carries the database's own login in both UID and PWD, since no station login
    // is set.
    EXPECT_EQ(ConnStringDSN, "DSN=DEMO; UID=DEMO; PWD=DEMO");
    // The lookup facade reads through the same connection and the mask file, written now.
    EXPECT_EQ(LibConsultas().gConnString, p.gConnString);
    EXPECT_TRUE(LibConsultas().gUsarMascarasConsultas);
    EXPECT_EQ(LibConsultas().gRutaMascaraConsultas,
              carpeta.Archivo(QStringLiteral("consultas.qvx")));
    EXPECT_TRUE(QFileInfo(LibConsultas().gRutaMascaraConsultas).size() > 0);
    EXPECT_TRUE(p.gEsAdmin);
    EXPECT_EQ(p.gCnn->IsolationLevel(), ado::adXactReadUncommitted);
    EXPECT_EQ(TimeOutBD, 120); // the demo statistics database's setting
    // The main connection's command time-out follows TimeOutBD, which is 120 here.
    EXPECT_EQ(p.gCnn->CommandTimeout(), 120);
    EXPECT_TRUE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(CartelProgreso().Ventana(), nullptr); // the banner is closed
    // A successful login leaves one access row naming the machine, with the validated user in both
    // user columns.
    auto rs = p.gCnn->Execute(
        QStringLiteral("SELECT Maquina, Usuario, Formulario, NombreUsuario FROM Control_Acceso"));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->operator[](0).toString(), "PC1");
    EXPECT_EQ(rs->operator[](1).toString(), "ADMIN");
    EXPECT_EQ(rs->operator[](3).toString(), "ADMIN");
    EXPECT_EQ(Filas("Control_Acceso"), 1);
    // No failed attempts were recorded on this start.
    EXPECT_EQ(Filas("V_MV_CPTEACCIONES"), 0);
}

TEST_F(PruebaInicio, TresIntentosFallidosTerminanElPrograma) {
    CrearDemo();
    CrearRegistroVacio();
    pruebas::AvisosGuionados avisos;
    // Five scripted boxes: the parameter string's wrong password, one rejection after each of the
    // three dialog attempts, then the end of the start-up.
    avisos.Esperar(QStringLiteral("El usuario o clave en la base de datos es incorrecto!"),
                   plataforma::vbOK);
    for (int i = 0; i < 3; ++i)
        avisos.Esperar(QStringLiteral("Usuario o Clave incorrecta"), plataforma::vbOK);
    avisos.Esperar(QStringLiteral("Demasiados intentos para iniciar sesión!"), plataforma::vbOK);
    pruebas::ModalesGuionados modales;
    for (int i = 0; i < 3; ++i)
        modales.Esperar(Teclear(QStringLiteral("ADMIN"), QStringLiteral("mala%1").arg(i)));
    // While fin is alive, the program's end surfaces as a thrown FinPrograma, and fin keeps the
    // exit code.
    pruebas::FinInterceptado fin;
    EXPECT_THROW(Iniciar(QStringLiteral("@server=(local); @dbname=DEMO; @usuario=ADMIN; "
                                        "@Password=equivocada;")),
                 FinPrograma);
    EXPECT_EQ(fin.UltimoCodigo(), plataforma::CodigoSalida::AccesoDenegado);
    EXPECT_EQ(modales.Mostrados(), 3);
    // Box 1 is the first dialog rejection, titled Atencion.
    EXPECT_EQ(avisos.Vistos().at(1).titulo, "Atencion");
    // There are three action rows, and the first one, read below, holds type A and the
    // failed-login text.
    EXPECT_EQ(Filas("V_MV_CPTEACCIONES"), 3);
    auto rs = gDBPrincipal().gCnn->Execute(
        QStringLiteral("SELECT Tipo_accion, SYSTEMUSER, Usuario FROM V_MV_CPTEACCIONES"));
    EXPECT_EQ(rs->operator[](0).toString(), "A");
    EXPECT_EQ(rs->operator[](1).toString(), "Intento de inicio de sesion fallido");
    // No login succeeded, so no access row was written.
    EXPECT_EQ(Filas("Control_Acceso"), 0);
    // Why it ended is in the log; no password is.
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Demasiados intentos"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("mala")));
    EXPECT_FALSE(log.contains(QStringLiteral("equivocada")));
}

TEST_F(PruebaInicio, CancelarElDialogoTermina) {
    CrearDemo();
    CrearRegistroVacio();
    pruebas::AvisosGuionados avisos;
    // Only a fragment of the rejection box's text, the box the previous test names in full.
    avisos.Esperar(QStringLiteral("incorrecto"), plataforma::vbOK);
    pruebas::ModalesGuionados modales;
    modales.Esperar([](QDialog& d) {
        auto& f = static_cast<frmAcceso&>(d);
        // The dialog proposes the connection and the login given.
        EXPECT_EQ(f.TxtDbName->text(), "DEMO");
        EXPECT_EQ(f.TxtServidor->text(), "(local)");
        // The user field holds NADIE, the rejected login from the parameter string.
        EXPECT_EQ(f.TxtUserId->text(), "NADIE");
        f.bcCancelar->click();
    });
    pruebas::FinInterceptado fin;
    EXPECT_THROW(Iniciar(QStringLiteral("@server=(local); @dbname=DEMO; @usuario=NADIE; "
                                        "@Password=x;")),
                 FinPrograma);
    // Cancelling ends with AccesoDenegado, the same code as running out of attempts.
    EXPECT_EQ(fin.UltimoCodigo(), plataforma::CodigoSalida::AccesoDenegado);
    EXPECT_TRUE(Log().contains(QStringLiteral("cancelado")));
}

TEST_F(PruebaInicio, ElAdministradorEsElUsuarioValidado) {
    CrearDemo();
    CrearRegistroVacio();
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("incorrecto"), plataforma::vbOK);
    pruebas::ModalesGuionados modales;
    // OPERADOR, typed in the dialog, replaces the ADMIN named in the parameter string.
    modales.Esperar(Teclear(QStringLiteral("OPERADOR"), QStringLiteral("OPERADOR123")));
    // Claims ADMIN without its password, then logs in as the restricted user.
    Iniciar(QStringLiteral("@server=(local); @dbname=DEMO; @usuario=ADMIN; @Password=x;"));
    EXPECT_EQ(UsuarioActual, "OPERADOR");
    // Administrator rights come from the user who passed validation, not from the user claimed.
    EXPECT_FALSE(gDBPrincipal().gEsAdmin);
    EXPECT_EQ(Filas("Control_Acceso"), 1);
}

TEST_F(PruebaInicio, UsuarioConNombreDeLaBaseSoloSiElLanzadorResponde) {
    CrearDemo();
    CrearRegistroVacio();
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("incorrecto"), plataforma::vbOK);
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) { static_cast<frmAcceso&>(d).bcCancelar->click(); });
        pruebas::FinInterceptado fin;
        // The user demo with password DEMO, the database's own name and login, is still refused,
        // and the dialog is cancelled.
        EXPECT_THROW(Iniciar(QStringLiteral("@server=(local); @dbname=DEMO; @usuario=demo; "
                                            "@Password=DEMO;")),
                     FinPrograma);
    }
    Reiniciar();
    // With LanzadorValidaUsuarios=SI in the station section, the user demo is accepted even with
    // password x.
    EscribirIni("[PC1|ANA]\nLanzadorValidaUsuarios=SI\n");
    Iniciar(QStringLiteral("@server=(local); @dbname=DEMO; @usuario=demo; @Password=x;"));
    EXPECT_EQ(UsuarioActual, "demo");
    // The INI stays in place, so the third start also runs with the launcher setting.
    Reiniciar();
    // The marker: the password stored for the user.
    Iniciar(QStringLiteral("@server=(local); @dbname=DEMO; @usuario=ADMIN; @Password=demo;"));
    // The password demo is swapped for the stored admin123, and the user is an administrator.
    EXPECT_EQ(ClaveActual, "admin123");
    EXPECT_TRUE(gDBPrincipal().gEsAdmin);
}

TEST_F(PruebaInicio, ElDialogoNombraOtraBaseYSeReconecta) {
    CrearDemo();
    // Two databases, DEMO and OTRA, both with the demo logins.
    CrearDemo(QStringLiteral("OTRA"));
    CrearRegistroVacio();
    pruebas::AvisosGuionados avisos;
    // Three boxes: the parameter string's wrong password, then the two dialog rejections on DEMO.
    // The third attempt succeeds on OTRA and shows no box.
    avisos.Esperar(QStringLiteral("incorrecto"), plataforma::vbOK)
        .Esperar(QStringLiteral("Usuario o Clave incorrecta"), plataforma::vbOK)
        .Esperar(QStringLiteral("Usuario o Clave incorrecta"), plataforma::vbOK);
    pruebas::ModalesGuionados modales;
    // Two failures on DEMO, then the right login naming OTRA: a new pass with a fresh count.
    modales.Esperar(Teclear(QStringLiteral("ADMIN"), QStringLiteral("no")))
        .Esperar(Teclear(QStringLiteral("ADMIN"), QStringLiteral("tampoco")))
        .Esperar(
            Teclear(QStringLiteral("ADMIN"), QStringLiteral("admin123"), QStringLiteral("OTRA")));
    Iniciar(QStringLiteral("@server=(local); @dbname=DEMO; @usuario=ADMIN; @Password=x;"));
    EXPECT_EQ(gDBPrincipal().gDBName, "OTRA");
    // The database's own login follows the new name, as the DSN string below also shows.
    EXPECT_EQ(gDBPrincipal().gUsuario, "OTRA");
    EXPECT_EQ(ConnStringDSN, "DSN=OTRA; UID=OTRA; PWD=OTRA");
    EXPECT_EQ(UsuarioActual, "ADMIN");
    EXPECT_EQ(Filas("Control_Acceso"), 1); // on OTRA
    // Counted on OTRA, so any rows written while on DEMO are not seen here.
    EXPECT_EQ(Filas("V_MV_CPTEACCIONES"), 0);
}

TEST_F(PruebaInicio, BaseInalcanzableTerminaConMensaje) {
    CrearDemo();
    pruebas::AvisosGuionados avisos;
    // Answering No to the retry question leads to the message naming the database.
    avisos.Esperar(QStringLiteral("Desea Intentarlo Nuevamente"), plataforma::vbNo)
        .Esperar(QStringLiteral("No se pudo abrir la base de datos NOEXISTE"), plataforma::vbOK);
    pruebas::FinInterceptado fin;
    EXPECT_THROW(Iniciar(QStringLiteral("@server=(local); @dbname=NOEXISTE; @usuario=ADMIN; "
                                        "@Password=admin123;")),
                 FinPrograma);
    // An unreachable database ends with SinConexion rather than AccesoDenegado.
    EXPECT_EQ(fin.UltimoCodigo(), plataforma::CodigoSalida::SinConexion);
    EXPECT_TRUE(Log().contains(QStringLiteral("No se pudo abrir la base de datos NOEXISTE")));
    // The log names the database but not the password from the parameter string.
    EXPECT_FALSE(Log().contains(QStringLiteral("admin123")));
    // The progress banner is closed even on this failure path.
    EXPECT_EQ(CartelProgreso().Ventana(), nullptr);
}

TEST_F(PruebaInicio, CadenaDesdeLaLineaDeComandoOElEntorno) {
    CrearDemo();
    // With an empty parameter argument, the string is taken from the command line.
    EstablecerLineaComando(kDemoAdmin);
    Iniciar(QString());
    EXPECT_EQ(UsuarioActual, "ADMIN");
    Reiniciar();
    // Emptying the command line makes the start fall back to the RP_TOLVEXA_PARAMETROS variable.
    EstablecerLineaComando(QString());
    qputenv("RP_TOLVEXA_PARAMETROS", kDemoAdmin.toUtf8());
    Iniciar(QString());
    EXPECT_EQ(UsuarioActual, "ADMIN");
    // Read once, then gone from the process's environment.
    EXPECT_FALSE(qEnvironmentVariableIsSet("RP_TOLVEXA_PARAMETROS"));
}

TEST_F(PruebaInicio, UsuarioYClaveDeLaBaseDesdeLaEstacion) {
    CrearDemo();
    // ClaveBD holds the password encrypted by Encriptar, and the start decrypts it back to s3creta
    // for the main connection.
    EscribirIni("[PC1|ANA]\nUsuarioBD=lector\nClaveBD=" +
                util::UtilidadesGlobal().Encriptar("s3creta").toLatin1() + "\nFlatToolbars=2.5\n");
    Iniciar(kDemoAdmin);
    // The station's login replaces the database's own login.
    EXPECT_EQ(gDBPrincipal().gUsuario, "lector");
    EXPECT_EQ(gDBPrincipal().gUserPassWord, "s3creta");
    // FlatToolbars sets EstiloBarras, fractions included.
    EXPECT_EQ(EstiloBarras, 2.5);
}

// The station's login holds whatever road led to the connection: named in the parameter
// string, chosen in the connection dialog for want of a server, or chosen there after "Sí" in
// the connection-error box.
TEST_F(PruebaInicio, ElLoginDeLaEstacionValeTambienPorElDialogoDeConexion) {
    CrearDemo();
    CrearRegistroVacio();
    // Each case gives its road, the parameter string, and whether the retry box comes first and is
    // answered Yes.
    const struct {
        const char* camino;
        QString parametros;
        bool cajaDeError;
    } casos[] = {
        {"cadena", kDemoAdmin, false},
        {"sin servidor",
         QStringLiteral("@server=; @dbname=DEMO; @usuario=ADMIN; "
                        "@Password=admin123;"),
         false},
        {"Sí en la caja de error",
         QStringLiteral("@server=(local); @dbname=FALTA; "
                        "@usuario=ADMIN; @Password=admin123;"),
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.camino);
        // Each case starts from cleared globals and its own INI holding login_real and the
        // encrypted s3creta.
        Reiniciar();
        EscribirIni("[PC1|ANA]\nUsuarioBD=login_real\nClaveBD=" +
                    util::UtilidadesGlobal().Encriptar("s3creta").toLatin1() + "\n");
        pruebas::AvisosGuionados avisos;
        if (c.cajaDeError)
            avisos.Esperar(QStringLiteral("Desea Intentarlo Nuevamente"), plataforma::vbYes);
        pruebas::ModalesGuionados modales;
        // Only the full string connects without the dialog. The other two cases are answered with
        // server (local), database DEMO and the admin login.
        if (c.parametros != kDemoAdmin)
            modales.Esperar([](QDialog& d) {
                auto& f = static_cast<frmAcceso&>(d);
                f.TxtServidor->setText(QStringLiteral("(local)"));
                Teclear(QStringLiteral("ADMIN"), QStringLiteral("admin123"),
                        QStringLiteral("DEMO"))(d);
            });
        Iniciar(c.parametros);
        const DB_Dll& p = gDBPrincipal();
        ASSERT_TRUE(p.gOpenFlag);
        EXPECT_EQ(p.gDBName, "DEMO");
        EXPECT_EQ(p.gUsuario, "login_real");
        EXPECT_EQ(p.gUserPassWord, "s3creta");
        // The connection itself, not only the stored fields, was opened with the station's login.
        EXPECT_EQ(p.gCnn->Usuario(), "login_real");
        EXPECT_EQ(ConnStringDSN, "DSN=DEMO; UID=login_real; PWD=s3creta");
        EXPECT_EQ(UsuarioActual, "ADMIN");
    }
}

// A lost statistics connection comes back with the statistics database's own login, not the
// main connection's.
TEST_F(PruebaInicio, LaConexionDeEstadisticasSeReconectaConSuPropioLogin) {
    CrearDemo();
    // Only the user is set here, which is enough to tell the two logins apart.
    EscribirIni("[PC1|ANA]\nUsuarioBD=login_real\n");
    Iniciar(kDemoAdmin);
    DB_Dll& est = gDBEstadisticas();
    ASSERT_TRUE(est.gOpenFlag);
    // The statistics connection keeps ZR_MIRADORES_KX, not the station's login_real.
    EXPECT_EQ(est.gCnn->Usuario(), "ZR_MIRADORES_KX");
    est.gCnn->ProgramarFallos(1); // the network drops under the next read
    // CfgQV reads TimeOut through the statistics connection. After the dropped read it still
    // returns 120 and leaves the connection open.
    EXPECT_EQ(CfgQV(QStringLiteral("TimeOut")), "120");
    EXPECT_TRUE(est.gOpenFlag);
    EXPECT_EQ(est.gCnn->Usuario(), "ZR_MIRADORES_KX");
    // The reconnection touches only the statistics connection, and the main one keeps login_real.
    EXPECT_EQ(gDBPrincipal().gCnn->Usuario(), "login_real");
}

TEST_F(PruebaInicio, ConexionYaAbiertaSoloPreparaYValida) {
    CrearDemo();
    DB_Dll& p = gDBPrincipal();
    p.gServidor = QStringLiteral("(local)");
    p.gDBName = p.gUsuario = p.gUserPassWord = QStringLiteral("DEMO");
    // The main connection is opened by hand with the database's own login before the start-up
    // runs.
    p.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(p.gOpenFlag);
    UsuarioActual = QStringLiteral("ADMIN");
    ClaveActual = QStringLiteral("admin123");
    // The parameter string is not read again.
    Iniciar(QStringLiteral("@server=(local); @dbname=OTRA; @usuario=NADIE; @Password=x;"));
    // The open connection and the session already set are kept, so DEMO and ADMIN survive a string
    // naming OTRA and NADIE.
    EXPECT_EQ(p.gDBName, "DEMO");
    EXPECT_EQ(UsuarioActual, "ADMIN");
    // The DSN string and the access row are still produced for the connection that was already
    // open.
    EXPECT_EQ(ConnStringDSN, "DSN=DEMO; UID=DEMO; PWD=DEMO");
    EXPECT_EQ(Filas("Control_Acceso"), 1);
}
