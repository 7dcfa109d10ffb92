// Opening connections: the three connection strings, the connection dialog, the connection
// error box and its retry, the administrator test and the reconnection.
#include "Fixtura.h"

#include "data/frmAcceso.h"
#include "demo/GeneradorDemo.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using fixtura::PruebaDB;

namespace {

// One connection-string case: a label for the trace, the instance fields set before opening, and
// the exact text expected in gConnString.
struct CasoCadena {
    const char* nombre;
    QString servidor, base, usuario, clave, proveedor, extendido;
    QString esperada;
};

// Fills the connection dialog and presses one of its buttons.
std::function<void(QDialog&)> Dialogo(const QString& base, const QString& servidor,
                                      bool aceptar = true, int plataforma = 0) {
    // The lambda captures by value, so it can run later, when the dialog appears, after the
    // arguments are gone. Text boxes and buttons are found by object name. plataforma is the combo
    // index, and 1 is the value the "#"-server test uses.
    return [=](QDialog& d) {
        auto* f = qobject_cast<frmAcceso*>(&d);
        ASSERT_NE(f, nullptr);
        d.findChild<QLineEdit*>(QStringLiteral("TxtDbName"))->setText(base);
        d.findChild<QLineEdit*>(QStringLiteral("TxtServidor"))->setText(servidor);
        d.findChild<QLineEdit*>(QStringLiteral("TxtUserId"))->setText(QStringLiteral("operador"));
        d.findChild<QLineEdit*>(QStringLiteral("TxtUserPassword"))
            ->setText(QStringLiteral("clave"));
        d.findChild<QComboBox*>(QStringLiteral("CboPlataformaDB"))->setCurrentIndex(plataforma);
        d.findChild<QPushButton*>(aceptar ? QStringLiteral("bcAceptar")
                                          : QStringLiteral("bcCancelar"))
            ->click();
    };
}

} // namespace

// Any provider other than the "#" case yields a PROVIDER=SQLOLEDB string with gExtended appended.
// A "#" anywhere in the server name switches to the Data Source form, which takes the base as
// source and ignores both the provider and the extended text. The strings are compared exactly,
// including the space before "=" after Database.
TEST_F(PruebaDB, CadenasDeConexionServidorYOracle) {
    const CasoCadena casos[] = {
        {"sql server", "SRV1", "VENTAS", "VENTAS", "VENTAS", "SQLOLEDB", "",
         "PROVIDER=SQLOLEDB;Server=SRV1;Database =VENTAS;UId=VENTAS;Pwd=VENTAS;"},
        {"otro proveedor y extendido", "SRV1\\INST", "DB", "u", "p", "MSDASQL", "App=X;",
         "PROVIDER=SQLOLEDB;Server=SRV1\\INST;Database =DB;UId=u;Pwd=p;App=X;"},
        {"oracle por numeral", "SRV#", "ORCL", "u", "p", "SQLOLEDB", "App=X;",
         "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"},
        {"numeral en medio", "A#B", "ORCL", "u", "p", "", "",
         "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        DB_Dll db;
        db.gServidor = c.servidor;
        db.gDBName = c.base;
        db.gUsuario = c.usuario;
        db.gUserPassWord = c.clave;
        db.gProveedor = c.proveedor;
        db.gExtended = c.extendido;
        // The string must be set even when the open fails, so a single programmed failure is
        // enough to check it while the instance stays closed.
        db.gCnn->ProgramarFallosApertura(1); // the server is never reached
        // Across these tests, the arguments are: show the dialog, the cursor location, a given
        // connection string, validate the administrator, and show the error box.
        db.OpenServerADODB(false, 3, QString(), true, false);
        EXPECT_EQ(db.gConnString, c.esperada);
        EXPECT_FALSE(db.gOpenFlag);
        EXPECT_EQ(db.gCnn->State(), ado::adStateClosed);
    }
}

// A given string is stored verbatim and not rebuilt from the fields. The empty provider still
// becomes SQLOLEDB, and without administrator validation gEsAdmin comes out true.
TEST_F(PruebaDB, ProveedorVacioPasaASQLOLEDBYCadenaDadaSeUsaTalCual) {
    fixtura::CrearBase(carpeta, QStringLiteral("PRUEBA"), {});
    DB_Dll db;
    const QString dada = QStringLiteral("Provider=SQLOLEDB; Server=(local); Database=PRUEBA");
    db.OpenServerADODB(false, 3, dada, false, false);
    EXPECT_EQ(db.gProveedor, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(db.gConnString, dada);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(db.gCnn->CursorLocation(), 3);
    EXPECT_TRUE(db.gEsAdmin); // ValidaAdmin False
}

// OpenLocalADODB takes the key names for user and password from its caller, so each provider
// version gets its own spelling, and it appends gExtended after them.
TEST_F(PruebaDB, CadenaJetAbreArchivoLocal) {
    fixtura::CrearBase(carpeta, QStringLiteral("LOCAL"),
                       {QStringLiteral("CREATE TABLE T (A int)")});
    const QString archivo = carpeta.Archivo(QStringLiteral("datos/LOCAL.sqlite"));
    struct Caso {
        QString proveedor, id, pwd, extendido, esperada;
    };
    const Caso casos[] = {
        {QStringLiteral("Microsoft.Jet.OLEDB.4.0"), QStringLiteral("User Id"),
         QStringLiteral("Password"), QString(),
         QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =%1;User Id=adm;Password=pw;")
             .arg(archivo)},
        {QStringLiteral("Microsoft.Jet.OLEDB.3.51"), QStringLiteral("UID"), QStringLiteral("PWD"),
         QStringLiteral("Mode=Read;"),
         QStringLiteral(
             "PROVIDER=Microsoft.Jet.OLEDB.3.51;Data Source =%1;UID=adm;PWD=pw;Mode=Read;")
             .arg(archivo)},
    };
    for (const auto& c : casos) {
        DB_Dll db;
        db.gProveedor = c.proveedor;
        db.gDBName = archivo;
        db.gUsuario = QStringLiteral("adm");
        db.gUserPassWord = QStringLiteral("pw");
        db.gExtended = c.extendido;
        db.OpenLocalADODB(QString(), c.id, c.pwd);
        EXPECT_EQ(db.gConnString, c.esperada);
        EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    }
}

// The dialog proposes the old base, the old server, UsuarioActual as user and gUsuarioClave as
// password. Once accepted, the base name becomes the connection's user and password, and a rebuilt
// string replaces the given one. The dialog's user and password go to UsuarioActual and
// ClaveActual.
TEST_F(PruebaDB, DialogoAceptadoUsaLaBaseComoUsuarioYClave) {
    fixtura::CrearBase(carpeta, QStringLiteral("VENTAS"), {});
    DB_Dll& db = gDBPrincipal();
    db.gServidor = QStringLiteral("viejo");
    db.gDBName = QStringLiteral("VIEJA");
    db.gUsuarioClave = QStringLiteral("propuesta");
    UsuarioActual = QStringLiteral("JUAN");
    QString propuestos;
    pruebas::ModalesGuionados modales;
    // The proposed values are read before the dialog is filled, otherwise they would show the
    // scripted ones.
    modales.Esperar([&](QDialog& d) {
        propuestos = d.findChild<QLineEdit*>(QStringLiteral("TxtDbName"))->text() + u'|' +
                     d.findChild<QLineEdit*>(QStringLiteral("TxtServidor"))->text() + u'|' +
                     d.findChild<QLineEdit*>(QStringLiteral("TxtUserId"))->text() + u'|' +
                     d.findChild<QLineEdit*>(QStringLiteral("TxtUserPassword"))->text();
        Dialogo(QStringLiteral("VENTAS"), QStringLiteral("(local)"))(d);
    });
    db.OpenServerADODB(true, 3, QStringLiteral("cadena dada que el dialogo reemplaza"), false);
    EXPECT_EQ(propuestos, QStringLiteral("VIEJA|viejo|JUAN|propuesta"));
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(db.gDBName, QStringLiteral("VENTAS"));
    EXPECT_EQ(db.gUsuario, QStringLiteral("VENTAS"));
    EXPECT_EQ(db.gUserPassWord, QStringLiteral("VENTAS"));
    EXPECT_EQ(db.gProveedor, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(
        db.gConnString,
        QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =VENTAS;UId=VENTAS;Pwd=VENTAS;"));
    EXPECT_EQ(UsuarioActual, QStringLiteral("operador"));
    EXPECT_EQ(ClaveActual, QStringLiteral("clave"));
}

TEST_F(PruebaDB, DialogoConOracleMarcaElServidor) {
    // The registry exists: "Conectar" registers nothing (no test connection to SRV).
    QFile registro(carpeta.Archivo(QStringLiteral("BASES.TXT")));
    ASSERT_TRUE(registro.open(QIODevice::WriteOnly));
    registro.close();
    DB_Dll db;
    pruebas::ModalesGuionados modales;
    // Platform index 1 sets the provider to OraOLEDB.Oracle.1, adds a trailing "#" to the server,
    // and uses the base name as user and password.
    modales.Esperar(Dialogo(QStringLiteral("ORCL"), QStringLiteral("SRV"), true, 1));
    db.gCnn->ProgramarFallosApertura(1);
    db.OpenServerADODB(true, 3, QString(), true, false);
    EXPECT_EQ(db.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
    EXPECT_EQ(db.gServidor, QStringLiteral("SRV#"));
    EXPECT_EQ(
        db.gConnString,
        QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=ORCL;Password=ORCL;"));
    EXPECT_FALSE(db.gOpenFlag); // the silent open failed
}

// Cancelling keeps the configured base name and opens nothing.
TEST_F(PruebaDB, DialogoCanceladoNoAbreNada) {
    DB_Dll db;
    fixtura::Configurar(db, QStringLiteral("VENTAS"));
    pruebas::ModalesGuionados modales;
    modales.Esperar(Dialogo(QStringLiteral("OTRA"), QStringLiteral("(local)"), false));
    db.OpenServerADODB(true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateClosed);
    EXPECT_EQ(db.gDBName, QStringLiteral("VENTAS"));
}

// The base FALTA does not exist, so the open fails and the error box asks whether to retry.
// Answering Yes brings up the dialog, BUENA then opens, and the connection's error list is empty
// afterwards.
TEST_F(PruebaDB, CajaDeErrorSiYLuegoUnaBaseBuena) {
    fixtura::CrearBase(carpeta, QStringLiteral("BUENA"), {});
    DB_Dll& db = gDBPrincipal();
    fixtura::Configurar(db, QStringLiteral("FALTA"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Desea Intentarlo Nuevamente"), plataforma::vbYes);
    pruebas::ModalesGuionados modales;
    modales.Esperar(Dialogo(QStringLiteral("BUENA"), QStringLiteral("(local)")));
    db.OpenServerADODB(false, 3, QString(), false);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(db.gDBName, QStringLiteral("BUENA"));
    EXPECT_EQ(db.gCnn->GetErrors().Count(), 0);

    ASSERT_EQ(avisos.Vistos().size(), 1u);
    const auto& caja = avisos.Vistos()[0];
    // The title starts with a space. The text is checked only at its two ends, so the description
    // between them is not compared.
    EXPECT_EQ(caja.titulo, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(caja.estilo, 20);
    const QString proceso = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString inicio = QStringLiteral(" Estado de Sql: 42000\rNumero de Error: -2147467259\r"
                                          "Descripcion: ");
    EXPECT_TRUE(caja.texto.startsWith(inicio)) << caja.texto.toStdString();
    // The tail holds the running program's base name and repeats the configured user in the third
    // hint; its line breaks mix \r and \r\n exactly as written.
    const QString fin =
        QStringLiteral("\rCodigo Nativo: 4060\r\r\nNombre de Proceso: ") + proceso +
        QStringLiteral(
            "\r\r\n\r\n1. Verifique el Usuario, contraseña y base de datos\r\n"
            "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de "
            "la instancia, por ejemplo : (local)\\ORVANTA\r\n"
            "3. Verifique si el inicio de sesion para el usuario FALTA existe\r\n\r\n\r\n"
            " - Desea Intentarlo Nuevamente??? ");
    EXPECT_TRUE(caja.texto.endsWith(fin)) << caja.texto.toStdString();
}

// Yes in the box and then Cancel in the dialog ends the attempt after a single dialog, with
// nothing open.
TEST_F(PruebaDB, CajaDeErrorSiYDialogoCanceladoTerminaElIntento) {
    fixtura::CrearBase(carpeta, QStringLiteral("FALTA_NO"), {});
    DB_Dll db;
    fixtura::Configurar(db, QStringLiteral("FALTA"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Desea Intentarlo Nuevamente"), plataforma::vbYes);
    pruebas::ModalesGuionados modales;
    modales.Esperar(Dialogo(QStringLiteral("FALTA_NO"), QStringLiteral("(local)"), false));
    db.OpenServerADODB(false, 3, QString(), false);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateClosed);
    EXPECT_EQ(modales.Mostrados(), 1);
}

// Answering No in the box leaves the connection closed.
TEST_F(PruebaDB, CajaDeErrorNoDejaCerrado) {
    DB_Dll db;
    fixtura::Configurar(db, QStringLiteral("FALTA"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Codigo Nativo: 4060"), plataforma::vbNo);
    db.OpenServerADODB();
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateClosed);
}

// Opening an instance that is already open must leave it open after each call.
TEST_F(PruebaDB, AbrirDosVecesCierraYReabreUnaVez) {
    fixtura::CrearBase(carpeta, QStringLiteral("PRUEBA"), {});
    DB_Dll db;
    fixtura::Configurar(db, QStringLiteral("PRUEBA"));
    db.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(db.gOpenFlag);
    db.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    // With the box: no provider error, so the same rule applies without a prompt.
    db.OpenServerADODB(false, 3, QString(), false, true);
    EXPECT_TRUE(db.gOpenFlag);
}

// Administrator flag read from the users table of the demo company.
TEST_F(PruebaDB, MatrizDeAdministrador) {
    QString error;
    // CrearDemo builds the demo company in the program folder, and its error text is printed if it
    // fails.
    ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), 1, &error)) << error.toStdString();
    fixtura::CrearBase(carpeta, QStringLiteral("SINUSUARIOS"),
                       {QStringLiteral("CREATE TABLE T (A int)")});
    // The suite's own tables admit an empty flag.
    fixtura::CrearBase(carpeta, QStringLiteral("NULOS"),
                       {QStringLiteral("CREATE TABLE TA_USUARIOS (NOMBRE varchar(20) COLLATE "
                                       "SQLSERVER, ADMINISTRADOR int)"),
                        QStringLiteral("INSERT INTO TA_USUARIOS VALUES ('NULO', NULL)")});
    struct Caso {
        const char* nombre;
        QString base, usuario;
        bool validaAdmin, muestraError, esperado;
    };
    // The name match ignores case, so "admin" finds ADMIN. A NULL flag, an unknown user or an
    // empty one gives false. Skipping validation, or opening without the error box, gives true
    // even for OPERADOR.
    const Caso casos[] = {
        {"valor nulo", "NULOS", "NULO", true, true, false},
        {"administrador", "DEMO", "ADMIN", true, true, true},
        {"administrador escrito en minúsculas", "DEMO", "admin", true, true, true},
        {"no administrador", "DEMO", "OPERADOR", true, true, false},
        {"usuario inexistente", "DEMO", "NADIE", true, true, false},
        {"usuario vacío", "DEMO", "", true, true, false},
        {"sin validar", "DEMO", "OPERADOR", false, true, true},
        {"apertura silenciosa con tabla", "DEMO", "OPERADOR", true, false, true},
        {"sin tabla de usuarios", "SINUSUARIOS", "ADMIN", true, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from a fresh main instance whose gEsAdmin is false. The missing-table
        // case therefore reads false because the flag is left as it was, not because it was set.
        ReiniciarInstanciasDB();
        DB_Dll& db = gDBPrincipal();
        fixtura::Configurar(db, c.base);
        UsuarioActual = c.usuario;
        db.OpenServerADODB(false, 3, QString(), c.validaAdmin, c.muestraError);
        ASSERT_TRUE(db.gOpenFlag);
        EXPECT_EQ(db.gEsAdmin, c.esperado);
    }
}

// Without a users table the check leaves gEsAdmin untouched, so a true value set beforehand
// survives the open.
TEST_F(PruebaDB, SinTablaDeUsuariosElIndicadorQuedaComoEstaba) {
    fixtura::CrearBase(carpeta, QStringLiteral("SINUSUARIOS"), {});
    DB_Dll& db = gDBPrincipal();
    fixtura::Configurar(db, QStringLiteral("SINUSUARIOS"));
    db.gEsAdmin = true;
    db.OpenServerADODB();
    EXPECT_TRUE(db.gEsAdmin);
}

// ReintentaConectar reopens with the string from the last open and sets a command timeout of 90.
TEST_F(PruebaDB, ReintentaConectarReabreConLaMismaCadena) {
    fixtura::CrearBase(carpeta, QStringLiteral("PRUEBA"),
                       {QStringLiteral("CREATE TABLE T (A int)")});
    DB_Dll& db = gDBPrincipal();
    fixtura::Configurar(db, QStringLiteral("PRUEBA"));
    db.OpenServerADODB(false, 3, QString(), false);
    db.ReintentaConectar();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(db.gCnn->CommandTimeout(), 90);
    // Already closed: goes on with the open.
    db.gCnn->Close();
    db.ReintentaConectar();
    EXPECT_TRUE(db.gOpenFlag);
    // A server that cannot be reached: silent, the flag says it.
    db.gCnn->ProgramarFallosApertura(1);
    db.ReintentaConectar();
    EXPECT_FALSE(db.gOpenFlag);
}

// Each accessor returns the same instance on every call, and the four instances differ from one
// another. After ReiniciarInstanciasDB the next call sees an empty base name and both flags false.
TEST_F(PruebaDB, InstanciasGlobalesSeCreanAlUsarlasYSeReinician) {
    DB_Dll* p = &gDBPrincipal();
    EXPECT_EQ(p, &gDBPrincipal());
    EXPECT_NE(p, &gDBEstadisticas());
    EXPECT_NE(&gDBConsulta(), &gDBAuxiliar());
    p->gDBName = QStringLiteral("X");
    ReiniciarInstanciasDB();
    EXPECT_TRUE(gDBPrincipal().gDBName.isEmpty());
    EXPECT_FALSE(gDBPrincipal().gOpenFlag);
    EXPECT_FALSE(gDBPrincipal().gEsAdmin);
}
