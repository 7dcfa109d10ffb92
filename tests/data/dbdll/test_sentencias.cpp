// Recordsets and statements, and the lost-connection protocol through the ADO layer's test
// seam (a dropped network on the next statements, a server that cannot be reached).
#include "Fixtura.h"

using fixtura::PruebaDB;

namespace {

// Each test starts with PRUEBA holding T with one row (1, 'uno') and an empty SS_T, and with the
// main instance open.
class Sentencias : public PruebaDB {
protected:
    void SetUp() override {
        PruebaDB::SetUp();
        fixtura::CrearBase(carpeta, QStringLiteral("PRUEBA"),
                           {QStringLiteral("CREATE TABLE T (A int, B varchar(10))"),
                            QStringLiteral("INSERT INTO T VALUES (1, 'uno')"),
                            QStringLiteral("CREATE TABLE SS_T (A int)")});
        Abrir(gDBPrincipal());
    }
    // Points the instance at PRUEBA and opens it. gOpenFlag is the sign that the open succeeded.
    void Abrir(DB_Dll& db) {
        fixtura::Configurar(db, QStringLiteral("PRUEBA"));
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
    }
    // Counts rows through a connection of its own rather than the instance's gCnn. Faults
    // programmed on gCnn therefore do not touch the count.
    long Filas(const QString& condicion = QStringLiteral("1=1")) {
        auto cnn = ado::Connection::Crear();
        cnn->Open(fixtura::CadenaLocal(QStringLiteral("PRUEBA")));
        return cnn->Execute(QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + condicion)
            ->
            operator[](0)
            .toInt();
    }
    // The exact text of the lost-connection box: three blank lines, the database name, the server
    // "(local)", then the Yes and No instructions, all joined with CRLF.
    static QString CajaPerdida() {
        const QString crlf = QStringLiteral("\r\n");
        return crlf + crlf + crlf +
               QStringLiteral("Se perdio la conexion con la base de datos PRUEBA") + crlf +
               QStringLiteral(" Servidor (local)") + crlf + crlf +
               QStringLiteral("Elija SI para reintentar conectarse") + crlf +
               QStringLiteral("Elija NO para cerrar la aplicacion") + crlf + crlf + crlf;
    }
};

} // namespace

// AbrirRecordset takes the statement by reference and leaves the rewritten text in it. Here the
// marker is stripped, and T, which is not a listed name, stays T even though SS_T exists.
TEST_F(Sentencias, AbrirRecordsetReescribeYAbre) {
    DB_Dll& db = gDBPrincipal();
    db.gEsAdmin = false;
    ado::RecordsetPtr rs;
    QString sql = QStringLiteral("SELECT * FROM @Admin_T WHERE B = 'uno'");
    db.AbrirRecordset(sql, rs);
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM T WHERE B = 'uno'"));
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ((*rs)[QStringLiteral("A")].toInt(), 1);
    // An open recordset is closed first and opened on the new statement.
    db.AbrirRecordset(QStringLiteral("SELECT * FROM T WHERE A = 2"), rs);
    EXPECT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_TRUE(rs->EOF_());
    // CierraRecordset accepts an already closed recordset and a null one without complaint.
    db.CierraRecordset(rs);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    db.CierraRecordset(rs); // already closed: nothing
    db.CierraRecordset(nullptr);
}

TEST_F(Sentencias, AbrirRecordsetConOtraConexion) {
    // The passed connection is used, so an instance that was never opened can still read through
    // the main instance's gCnn.
    DB_Dll otro; // never opened: the given connection is used
    ado::RecordsetPtr rs;
    otro.gEsAdmin = true;
    otro.AbrirRecordset(QStringLiteral("SELECT * FROM T"), rs, gDBPrincipal().gCnn);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 1);
}

// A failing open goes to the error box. Retry runs it again, and Ignore, on the second failure,
// ends with a non-null but closed recordset. The title names the routine, and a line is written to
// QVERR.LOG in the fixture folder.
TEST_F(Sentencias, AbrirRecordsetErrorVaALaCajaConSuProtocolo) {
    DB_Dll& db = gDBPrincipal();
    ado::RecordsetPtr rs;
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error"), plataforma::vbRetry)
        .Esperar(QStringLiteral("Ha ocurrido el Siguiente Error"), plataforma::vbIgnore);
    db.AbrirRecordset(QStringLiteral("SELECT * FROM NO_EXISTE"), rs);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    EXPECT_TRUE(avisos.Vistos()[0].titulo.contains(
        QStringLiteral(" - AbrirRecordset Aviso al operador!!! - 5 ")));
    EXPECT_TRUE(QFile::exists(carpeta.Archivo(QStringLiteral("QVERR.LOG"))));
}

// A single lost connection is recovered without any box: the instance reconnects, the open is
// repeated, and the instance stays open.
TEST_F(Sentencias, AbrirRecordsetReconectaYRepite) {
    DB_Dll& db = gDBPrincipal();
    ado::RecordsetPtr rs;
    db.gCnn->ProgramarFallos(1);
    db.AbrirRecordset(QStringLiteral("SELECT * FROM T"), rs);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_TRUE(db.gOpenFlag);
}

// A third loss in one call is no longer recovered. It reaches the error box, and after Abort the
// recordset stays closed.
TEST_F(Sentencias, AbrirRecordsetTerceraPerdidaVaALaCaja) {
    DB_Dll& db = gDBPrincipal();
    ado::RecordsetPtr rs;
    db.gCnn->ProgramarFallos(3);
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error (-2147467259)"),
                   plataforma::vbAbort);
    db.AbrirRecordset(QStringLiteral("SELECT * FROM T"), rs);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
}

// The marker outside the literal is removed, while '@Admin_x' inside the literal is stored as it
// is. afectados receives the number of rows the INSERT changed, and the third argument receives
// the SELECT's recordset.
TEST_F(Sentencias, EjecutaConsultaSQLPreparaYEjecuta) {
    DB_Dll& db = gDBPrincipal();
    db.gEsAdmin = false;
    long afectados = -1;
    QString sql = QStringLiteral("INSERT INTO @Admin_T VALUES (2, '@Admin_x')");
    db.EjecutaConsultaSQL(sql, &afectados);
    EXPECT_EQ(sql, QStringLiteral("INSERT INTO T VALUES (2, '@Admin_x')"));
    EXPECT_EQ(afectados, 1);
    EXPECT_EQ(Filas(QStringLiteral("B = '@Admin_x'")), 1);
    ado::RecordsetPtr rs;
    db.EjecutaConsultaSQL(QStringLiteral("SELECT COUNT(*) FROM T"), nullptr, &rs);
    ASSERT_TRUE(rs);
    EXPECT_EQ((*rs)[0].toInt(), 2);
}

// The cases show that EjecutaConsultaSQL swaps to the restricted views only in a script that holds
// CREATE and DROP. A marker in the script keeps MA_CUENTAS real, and so does a DELETE. Those words
// inside a literal neither make a script nor switch the views off.
TEST_F(Sentencias, GuionConCreateYDropUsaLasVistasRestringidas) {
    DB_Dll& db = gDBPrincipal();
    db.gEsAdmin = false;
    struct Caso {
        QString entrada, salida;
    };
    const Caso casos[] = {
        {"CREATE TABLE X (A int) DROP TABLE X SELECT * FROM MA_CUENTAS WHERE 1=1",
         "CREATE TABLE X (A int) DROP TABLE X SELECT * FROM SS_MA_CUENTAS WHERE 1=1"},
        {"CREATE TABLE X (A int) DROP TABLE X SELECT * FROM @Admin_MA_CUENTAS WHERE 1=1",
         "CREATE TABLE X (A int) DROP TABLE X SELECT * FROM MA_CUENTAS WHERE 1=1"},
        {"CREATE TABLE X (A int) DROP TABLE X DELETE FROM MA_CUENTAS WHERE 1=1",
         "CREATE TABLE X (A int) DROP TABLE X DELETE FROM MA_CUENTAS WHERE 1=1"},
        // A value typed by a user does not switch the views off.
        {"CREATE TABLE X (A int) DROP TABLE X SELECT * FROM MA_CUENTAS WHERE N = 'DELETE @admin_'",
         "CREATE TABLE X (A int) DROP TABLE X SELECT * FROM SS_MA_CUENTAS WHERE N = 'DELETE "
         "@admin_'"},
        {"SELECT * FROM MA_CUENTAS WHERE N = 'CREATE DROP'",
         "SELECT * FROM MA_CUENTAS WHERE N = 'CREATE DROP'"},
    };
    for (const auto& c : casos) {
        QString sql = c.entrada;
        db.EjecutaConsultaSQL(sql);
        EXPECT_EQ(sql, c.salida);
    }
}

// One or two losses in the same call are repeated after reconnecting, and the error list is left
// empty once the statement succeeds.
TEST_F(Sentencias, EjecutaConsultaSQLReconectaYRepite) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->ProgramarFallos(1);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (5, 'cinco')"));
    EXPECT_EQ(Filas(QStringLiteral("A = 5")), 1);
    EXPECT_EQ(db.gCnn->GetErrors().Count(), 0);
    // Two losses in the same call are still retried.
    db.gCnn->ProgramarFallos(2);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (6, 'seis')"));
    EXPECT_EQ(Filas(QStringLiteral("A = 6")), 1);
}

// After three losses the statement is dropped without a box. The row is not written, the list
// holds a single ConexionPerdida, and the instance still counts as open.
TEST_F(Sentencias, TerceraPerdidaSeAbandonaEnSilencio) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->ProgramarFallos(3);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (7, 'siete')"));
    EXPECT_EQ(Filas(QStringLiteral("A = 7")), 0);
    ASSERT_EQ(db.gCnn->GetErrors().Count(), 1);
    EXPECT_EQ(db.gCnn->GetErrors()[0].NativeError, ado::Nativos::ConexionPerdida);
    EXPECT_TRUE(db.gOpenFlag);
}

// A script with a transaction is never repeated after a loss, so the row is absent and the one
// error is left for the caller.
TEST_F(Sentencias, GuionDeTransaccionNuncaSeRepite) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->ProgramarFallos(1);
    db.EjecutaConsultaSQL(
        QStringLiteral("BEGIN TRANSACTION INSERT INTO T VALUES (8, 'ocho') COMMIT TRANSACTION"));
    EXPECT_EQ(Filas(QStringLiteral("A = 8")), 0);
    EXPECT_EQ(db.gCnn->GetErrors().Count(), 1);
}

// When reopening keeps failing, the operator is asked with the lost-connection box, and Yes goes
// on trying until the insert succeeds. With four opening failures a single box is shown.
TEST_F(Sentencias, TresReconexionesFallidasPreguntanYSiReintenta) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->ProgramarFallos(1);
    db.gCnn->ProgramarFallosApertura(4);
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Se perdio la conexion"), plataforma::vbYes);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (9, 'nueve')"));
    EXPECT_EQ(Filas(QStringLiteral("A = 9")), 1);
    ASSERT_EQ(avisos.Vistos().size(), 1u);
    EXPECT_EQ(avisos.Vistos()[0].texto, CajaPerdida());
    EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(avisos.Vistos()[0].estilo, 20);
}

TEST_F(Sentencias, CadaFalloTrasLaCajaVuelveAPreguntar) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->ProgramarFallos(1);
    // With one more opening failure, a second box appears, and both are answered Yes.
    db.gCnn->ProgramarFallosApertura(5);
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Se perdio la conexion"), plataforma::vbYes)
        .Esperar(QStringLiteral("Se perdio la conexion"), plataforma::vbYes);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (10, 'diez')"));
    EXPECT_EQ(Filas(QStringLiteral("A = 10")), 1);
}

// Answering No ends the program through FinPrograma, which FinInterceptado catches here. The
// program is ended exactly once, with the lost-connection exit code, and the row is not written.
TEST_F(Sentencias, NoTerminaElPrograma) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->ProgramarFallos(1);
    db.gCnn->ProgramarFallosApertura(4);
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Se perdio la conexion"), plataforma::vbNo);
    pruebas::FinInterceptado fin;
    EXPECT_THROW(db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (11, 'once')")),
                 plataforma::FinPrograma);
    EXPECT_EQ(fin.Veces(), 1);
    EXPECT_EQ(fin.UltimoCodigo(), plataforma::CodigoSalida::ConexionPerdida);
    EXPECT_EQ(Filas(QStringLiteral("A = 11")), 0);
}

TEST_F(Sentencias, CadaInstanciaLeeSusPropiosErrores) {
    // The statistics instance loses its connection while the main one is healthy.
    DB_Dll& est = gDBEstadisticas();
    // The statistics instance is opened on the same database with its own connection.
    Abrir(est);
    est.gCnn->ProgramarFallos(1);
    est.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (12, 'doce')"));
    EXPECT_EQ(Filas(QStringLiteral("A = 12")), 1);
    // The main connection's error list stays empty, so a loss on one instance is not read by the
    // other.
    EXPECT_EQ(gDBPrincipal().gCnn->GetErrors().Count(), 0);
}

TEST_F(Sentencias, TruncamientoDeUnaSentenciaFallidaQuedaParaElLlamador) {
    DB_Dll& db = gDBPrincipal();
    // A truncation on a failed statement is not retried. Its error is the only one left in the
    // list for the caller.
    db.gCnn->ProgramarFallos(1, ado::Nativos::Truncamiento);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (13, 'trece')"));
    ASSERT_EQ(db.gCnn->GetErrors().Count(), 1);
    EXPECT_EQ(db.gCnn->GetErrors()[0].NativeError, ado::Nativos::Truncamiento);
}

TEST_F(Sentencias, OtrosErroresVuelvenEnSilencioConLaLista) {
    DB_Dll& db = gDBPrincipal();
    // An unknown table returns silently. At least one error is listed, and the first carries
    // ObjetoDesconocido.
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO NO_EXISTE VALUES (1)"));
    ASSERT_GE(db.gCnn->GetErrors().Count(), 1);
    EXPECT_EQ(db.gCnn->GetErrors()[0].NativeError, ado::Nativos::ObjetoDesconocido);
}

TEST_F(Sentencias, EjecutaConsultaRSQLMuestraSoloErroresNoConocidos) {
    DB_Dll& db = gDBPrincipal();
    {
        // Unknown object (80040E37): no box.
        db.EjecutaConsultaRSQL(QStringLiteral("INSERT INTO NO_EXISTE VALUES (1)"));
    }
    {
        // Other errors show a box titled "Aviso al operador!!!" with style 16, with the password
        // in the message masked. The error list is kept.
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Pwd=****"), plataforma::vbOK);
        db.gCnn->ProgramarFallos(1, ado::Nativos::Truncamiento,
                                 QStringLiteral("truncado Pwd=secreto"));
        db.EjecutaConsultaRSQL(QStringLiteral("INSERT INTO T VALUES (14, 'x')"));
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("Aviso al operador!!!"));
        EXPECT_EQ(avisos.Vistos()[0].estilo, 16);
        EXPECT_EQ(db.gCnn->GetErrors().Count(), 1);
    }
    {
        // A transaction script shows nothing; a lost connection is not recovered here.
        db.gCnn->ProgramarFallos(1, ado::Nativos::Truncamiento);
        // A script that opens a transaction shows no box, even for a truncation.
        db.EjecutaConsultaRSQL(QStringLiteral("BEGIN TRANSACTION INSERT INTO T VALUES (15, 'x')"));
    }
}

// A recordset opens on one statement: a text that carries another one runs none of them, and
// the operator reads why in the data layer's box. Nesting beyond reason is refused the same way.
TEST_F(Sentencias, AbrirRecordsetAbreUnaSolaSentencia) {
    // Administrator mode turns off the view swapping, so each case tests only the single-statement
    // rule.
    DB_Dll& db = gDBPrincipal();
    db.gEsAdmin = true;
    QString anidada;
    // Builds 20000 levels of "SELECT TOP (" around 1, each closed by ") A FROM T", so the text is
    // refused for its depth rather than for a second statement.
    for (int i = 0; i < 20000; ++i)
        anidada += QStringLiteral("SELECT TOP (");
    anidada += u'1';
    for (int i = 0; i < 20000; ++i)
        anidada += QStringLiteral(") A FROM T");
    const struct {
        QString sql;
        const char* aviso;
    } casos[] = {
        {QStringLiteral("SELECT * FROM T; DELETE FROM T"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T DELETE FROM T"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T WHERE A = 1; DROP TABLE T; --"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T UPDATE T SET A = 9"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T; EXEC SP_X"), "más de una sentencia"},
        // SQL Server starts a statement at each of these without any ";".
        {QStringLiteral("SELECT * FROM T WHERE A = 1 WAITFOR DELAY '00:00:05'"),
         "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T BACKUP DATABASE D TO DISK = 'x'"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T KILL 52"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T dbcc checkdb"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T WHERE A = 1 WHILE 1 = 1 PRINT 1"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T RAISERROR('x', 16, 1)"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T RECONFIGURE"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T CHECKPOINT"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T IF 1 = 1 SELECT 2"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T SHUTDOWN WITH NOWAIT"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T GOTO fin"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T RETURN"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T MERGE T USING T U ON 1 = 1 WHEN MATCHED THEN DELETE;"),
         "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T DENY SELECT ON T TO P"), "más de una sentencia"},
        {QStringLiteral("SELECT * FROM T WHERE A IN (SELECT 1 WAITFOR DELAY '0:0:5')"),
         "más de una sentencia"},
        {anidada, "nested too deeply"},
    };
    // For each refused text, the box expected with the given reason is answered Abort. The
    // recordset stays closed, T keeps its one row, and no row gets A = 9, which covers the UPDATE
    // case.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql.left(60).toStdString());
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString::fromUtf8(c.aviso), plataforma::vbAbort);
        ado::RecordsetPtr rs;
        db.AbrirRecordset(c.sql, rs);
        EXPECT_EQ(rs->State(), ado::adStateClosed);
        EXPECT_EQ(Filas(), 1);
        EXPECT_EQ(Filas(QStringLiteral("A = 9")), 0);
    }
    // One statement, with what means nothing here around it, opens as before.
    for (const char* bien :
         {"SET NOCOUNT ON; SELECT * FROM T", "SELECT * FROM T;",
          "SELECT * FROM T WHERE B <> 'x; DELETE FROM T'",
          // Statement words in literals, delimited names and comments are no statement.
          "SELECT A AS [WAITFOR], B AS \"KILL\" FROM T WHERE B <> N'IF 1=1 SHUTDOWN' /* DBCC */",
          "SELECT * FROM T WITH (NOLOCK) WHERE A IN (SELECT A FROM T UNION ALL SELECT 0)"}) {
        // Each accepted form must open as a single statement and return T's one row.
        ado::RecordsetPtr rs;
        db.AbrirRecordset(QString::fromUtf8(bien), rs);
        ASSERT_EQ(rs->State(), ado::adStateOpen) << bien;
        EXPECT_EQ(rs->RecordCount(), 1) << bien;
    }
}
