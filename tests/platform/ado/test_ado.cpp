/*
 * Tests the ADO-style layer against the embedded store. It covers connection-string parsing and
 * quoting, opening by database name or by file, provider errors mapped to SQL Server numbers,
 * navigation and field types, transactions, stored procedures kept in a table, schema queries and
 * programmed failures. Most tests use the Embebido fixture: its SetUp writes the VENTAS file from
 * esquemaPrueba under the program folder's datos directory, then opens cn on it. Failures reach
 * the tests as thrown ErrorVB values and are also left in the connection's Errors collection,
 * which the tests read after capturar returns.
 */
#include "platform/ado/Ado.h"
#include "platform/ado/Dialecto.h"
#include "platform/ui/Sistema.h"
#include "tests/comun/Arnes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using plataforma::ErrorVB;

namespace {

// Returns the ErrorVB thrown by f. If nothing is thrown, it records a non-fatal failure and
// returns a default-constructed ErrorVB, so the test goes on with that value.
template <typename F> ErrorVB capturar(F&& f) {
    try {
        f();
    } catch (const ErrorVB& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return {};
}

// C1 is a fully typed row, C2 holds NULLs and a date without a time, and C3 has zero and short
// text. RP_PROCEDIMIENTOS stores procedure bodies with ?1, ?2 placeholders. SP_ALTA quotes
// 'al;ta', so a ';' inside a literal must not split the body. SP_ALTA_DOBLE inserts the same key
// twice, so its second statement always fails.
const char* const esquemaPrueba = R"(
CREATE TABLE TA_CLIENTES (
    CODIGO NVARCHAR(10) COLLATE SQLSERVER PRIMARY KEY,
    NOMBRE NVARCHAR(50) NOT NULL,
    SALDO MONEY,
    ALTA DATETIME,
    ACTIVO BIT,
    NOTAS NVARCHAR(200),
    CANTIDAD INT);
CREATE TABLE TA_MOV (ID INTEGER PRIMARY KEY,
    CLIENTE NVARCHAR(10) REFERENCES TA_CLIENTES(CODIGO), IMPORTE FLOAT);
INSERT INTO TA_CLIENTES VALUES ('C1','Ana',10.5,'2024-03-01 10:20:30',1,'',3),
    ('C2','Bruno',NULL,'2024-03-02',0,NULL,NULL), ('C3','Carla',0,NULL,1,'x',7);
CREATE VIEW V_CLIENTES AS SELECT CODIGO, NOMBRE FROM TA_CLIENTES;
CREATE TABLE RP_PROCEDIMIENTOS (NOMBRE TEXT PRIMARY KEY COLLATE SQLSERVER, CUERPO TEXT NOT NULL);
INSERT INTO RP_PROCEDIMIENTOS VALUES
 ('SP_ALTA', 'INSERT INTO TA_CLIENTES (CODIGO, NOMBRE, CANTIDAD) VALUES (?1, ?2, ?3);
              UPDATE TA_CLIENTES SET NOTAS = ''al;ta'' WHERE CODIGO = ?1'),
 ('SP_ALTA_DOBLE', 'INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES (?1, ''uno'');
                    INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES (?1, ''dos'')'),
 ('SP_LISTA', 'SELECT CODIGO FROM TA_CLIENTES WHERE CANTIDAD >= ?1 ORDER BY CODIGO');
)";

// Makes a database file of the embedded store with the given script.
void crearArchivo(const QString& ruta, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    // Extensions are registered on this handle before the script runs, because the tables declared
    // with COLLATE SQLSERVER need that collation to exist when they are created.
    ASSERT_EQ(RegistrarExtensionesSqlite(db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // A failing script is a non-fatal expectation that prints the store's message. sqlite3_free
    // also accepts the null left when there is no message.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The base name is used as database, user and password. The "(local)" server and the space in
// "Database =" are forms the parser has to accept.
QString cadenaLocal(const QString& base) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =%1;UId=%1;Pwd=%1;").arg(base);
}

class Embebido : public ::testing::Test {
protected:
    void SetUp() override {
        // The store's files live in the datos folder under the program folder, and Ruta builds
        // paths inside it.
        ASSERT_TRUE(QDir(carpeta.Ruta()).mkpath(QStringLiteral("datos")));
        crearArchivo(Ruta(QStringLiteral("VENTAS")), esquemaPrueba);
        cn = Connection::Crear();
        cn->Open(cadenaLocal(QStringLiteral("VENTAS")));
    }
    QString Ruta(const QString& base) const {
        return carpeta.Archivo(QStringLiteral("datos/") + base + QStringLiteral(".sqlite"));
    }
    // Counts TA_CLIENTES rows on c, or on cn when c is null. The where text is pasted into the SQL
    // unchanged and read from the column N.
    long Contar(const QString& where, const ConnectionPtr& c = nullptr) {
        auto rs = (c ? c : cn)
                      ->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM TA_CLIENTES "
                                               "WHERE ") +
                                where);
        return rs->GetFields()[0].Value().toLongLong();
    }
    pruebas::CarpetaProgramaTemporal carpeta;
    ConnectionPtr cn;
};

} // namespace

// ---- Connection strings ------------------------------------------------------------------

TEST(CadenaConexion, AnalizaComoLasArmaElSistema) {
    struct Caso {
        const char* cadena;
        QMap<QString, QString> esperado;
    };
    // Keys come back upper-cased and trimmed. Values keep inner spaces, such as in the Jet path,
    // and an empty Password stays an empty string. Double quotes also delimit values. Segments
    // without '=' and empty ones between ";;" are dropped.
    const Caso casos[] = {
        {"PROVIDER=SQLOLEDB;Server=SRV1;Database =VENTAS;UId=u;Pwd=p;",
         {{"PROVIDER", "SQLOLEDB"},
          {"SERVER", "SRV1"},
          {"DATABASE", "VENTAS"},
          {"UID", "u"},
          {"PWD", "p"}}},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORA1;User Id=u;Password=p;",
         {{"PROVIDER", "OraOLEDB.Oracle.1"},
          {"DATA SOURCE", "ORA1"},
          {"USER ID", "u"},
          {"PASSWORD", "p"}}},
        {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\a b\\x.mdb;User Id=admin;Password=;",
         {{"PROVIDER", "Microsoft.Jet.OLEDB.4.0"},
          {"DATA SOURCE", "C:\\a b\\x.mdb"},
          {"USER ID", "admin"},
          {"PASSWORD", ""}}},
        // Braced values hold ";" and "}}" stands for "}"; the first occurrence wins.
        {"Server = (local) ; Database ={ven;tas};PWD={a}}b};Server=otro",
         {{"SERVER", "(local)"}, {"DATABASE", "ven;tas"}, {"PWD", "a}b"}}},
        {"database=\"x;y\";sin valor;;", {{"DATABASE", "x;y"}}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AnalizarCadenaConexion(QString::fromUtf8(c.cadena)), c.esperado) << c.cadena;
}

TEST(CadenaConexion, ValorOdbcNoDejaAgregarClaves) {
    // Plain values pass unchanged. A value with ';', '}' or a leading blank is wrapped in braces
    // with each '}' doubled, so "a}b" becomes "{a}}b}".
    EXPECT_EQ(ValorOdbc("VENTAS"), "VENTAS");
    EXPECT_EQ(ValorOdbc("a;DRIVER=x"), "{a;DRIVER=x}");
    EXPECT_EQ(ValorOdbc("a}b"), "{a}}b}");
    EXPECT_EQ(ValorOdbc(" a"), "{ a}");
    // Whatever the value, reading the built string back gives exactly that value.
    for (const QString& v : {QString("p;w}d"), QString("}{;"), QString("x=1;UID=sa")}) {
        const auto claves = AnalizarCadenaConexion("UID=u;PWD=" + ValorOdbc(v) + ";X=1");
        EXPECT_EQ(claves.value("PWD"), v);
        EXPECT_EQ(claves.value("UID"), "u");
        // Exactly three keys means the value did not spill into extra keys, such as the UID inside
        // "x=1;UID=sa".
        EXPECT_EQ(claves.size(), 3);
    }
}

// ---- Opening -----------------------------------------------------------------------------

TEST_F(Embebido, AbreElArchivoDeLaBase) {
    EXPECT_EQ(cn->State(), adStateOpen);
    EXPECT_EQ(cn->TipoOrigen(), "embebido");
    // DefaultDatabase reports the name exactly as written in the connection string.
    EXPECT_EQ(cn->DefaultDatabase(), "VENTAS");
    EXPECT_EQ(cn->GetErrors().Count(), 0);
    // The server name and database name are read without regard to case.
    auto otra = Connection::Crear();
    otra->Open("provider=sqloledb;SERVER = (LOCAL);database=ventas;uid=x;pwd=y");
    EXPECT_EQ(Contar("1=1", otra), 3);
    // Setting the same base under other case is accepted. A different name throws with NativeError
    // 911.
    cn->SetDefaultDatabase("ventas");
    const ErrorVB e = capturar([&] { cn->SetDefaultDatabase("OTRA"); });
    EXPECT_EQ(e.NativeError, 911);
    cn->Close();
    EXPECT_EQ(cn->State(), adStateClosed);
    // A second Close is not ignored; it raises ObjetoCerrado.
    EXPECT_EQ(capturar([&] { cn->Close(); }).Number, Errores::ObjetoCerrado);
}

TEST_F(Embebido, BaseInexistenteNoCreaArchivo) {
    // Names with "..", path separators, an absolute path or no name fail the same way as a missing
    // base.
    for (const QString& base : {QString("NOEXISTE"), QString("../VENTAS"), QString("..\\x"),
                                QString("/tmp/x"), QString("")}) {
        auto c = Connection::Crear();
        const ErrorVB e = capturar([&] { c->Open(cadenaLocal(base)); });
        EXPECT_EQ(e.Number, Errores::E_FAIL) << base.toStdString();
        ASSERT_EQ(c->GetErrors().Count(), 1) << base.toStdString();
        EXPECT_EQ(c->GetErrors()[0].NativeError, Nativos::BaseNoDisponible);
        EXPECT_EQ(c->GetErrors()[0].SQLState, "42000");
        EXPECT_EQ(c->State(), adStateClosed);
    }
    // Afterwards the datos folder still holds only VENTAS.sqlite, and nothing was written one
    // level up where "../VENTAS" would point.
    EXPECT_EQ(QDir(carpeta.Archivo("datos")).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{"VENTAS.sqlite"});
    EXPECT_FALSE(QFileInfo::exists(carpeta.Archivo("VENTAS.sqlite")));
}

TEST_F(Embebido, NombreConPuntoYComaEntreLlaves) {
    // The file name itself contains ';', so the braced Database value has to be unbraced before
    // the path is built.
    crearArchivo(Ruta("ven;tas"), "CREATE TABLE T (A INT); INSERT INTO T VALUES (7);");
    auto c = Connection::Crear();
    c->Open("PROVIDER=SQLOLEDB;Server=(local);Database ={ven;tas};UId=a;Pwd=b;");
    // Field lookup "a" finds column A, so names are matched without regard to case.
    EXPECT_EQ(c->Execute("SELECT A FROM T")->GetFields()["a"].Value().toInt(), 7);
    EXPECT_EQ(c->DefaultDatabase(), "ven;tas");
}

TEST_F(Embebido, JetAbreElArchivoNombrado) {
    QTemporaryDir dir;
    const QString archivo = dir.filePath("contable.mdb");
    // A Jet string names a file path directly in Data Source, here outside the datos folder.
    crearArchivo(archivo, "CREATE TABLE T (A INT); INSERT INTO T VALUES (1),(2);");
    auto c = Connection::Crear();
    c->Open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + archivo +
            ";User Id=admin;Password=;");
    EXPECT_EQ(c->TipoOrigen(), "embebido");
    EXPECT_EQ(c->Execute("SELECT * FROM T")->RecordCount(), 2);

    auto falta = Connection::Crear();
    // The thrown error is not examined; only the Errors list is checked, and it must carry
    // SQLState "3024" while no file is created.
    capturar([&] {
        falta->Open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + dir.filePath("no.mdb") +
                    ";User Id=admin;Password=;");
    });
    ASSERT_EQ(falta->GetErrors().Count(), 1);
    EXPECT_EQ(falta->GetErrors()[0].SQLState, "3024");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no.mdb")));
}

TEST_F(Embebido, VariasConexionesAlMismoArchivo) {
    auto otra = Connection::Crear();
    otra->Open(cadenaLocal("VENTAS"));
    // The transaction is opened with SQL text rather than BeginTrans, and it stays open after
    // Execute returns.
    cn->Execute("BEGIN TRANSACTION");
    cn->Execute("INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('C9', 'Nueva')");
    // The reader sees the last committed state while the writer holds its transaction.
    EXPECT_EQ(Contar("CODIGO = 'C9'", otra), 0);
    cn->Execute("COMMIT TRANSACTION");
    EXPECT_EQ(Contar("CODIGO = 'C9'", otra), 1);
    // WAL journaling is what lets otra read committed data while cn holds a write transaction.
    auto rs = cn->Execute("PRAGMA journal_mode");
    EXPECT_EQ(rs->GetFields()[0].Value().toString().toLower(), "wal");
}

// ---- Errors ------------------------------------------------------------------------------

TEST_F(Embebido, ErroresDelProveedorConNumerosDeSqlServer) {
    struct Caso {
        const char* sentencia;
        long numero;
        long nativo;
        const char* estado;
    };
    const Caso casos[] = {
        {"INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('C1', 'Otra')",
         Errores::ViolacionIntegridad, Nativos::ClaveDuplicada, "23000"},
        // The key column compares as SQL Server does: case and trailing blanks ignored.
        {"INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('c1  ', 'Otra')",
         Errores::ViolacionIntegridad, Nativos::ClaveDuplicada, "23000"},
        {"INSERT INTO TA_MOV (ID, CLIENTE) VALUES (1, 'ZZ')", Errores::ViolacionIntegridad,
         Nativos::Restriccion, "23000"},
        {"INSERT INTO TA_CLIENTES (CODIGO) VALUES ('C8')", Errores::ViolacionIntegridad,
         Nativos::NuloNoPermitido, "23000"},
        {"SELECT * FROM TA_NOEXISTE", Errores::TablaNoExiste, Nativos::ObjetoDesconocido, "42S02"},
        {"SELECT NOEXISTE FROM TA_CLIENTES", Errores::ErroresEnComando, Nativos::ColumnaDesconocida,
         "42S22"},
        {"SELECT FROM WHERE", Errores::ErroresEnComando, Nativos::Sintaxis, "42000"},
    };
    // Each statement must fail, and the thrown ErrorVB must match the single Error left in the
    // collection in Number and NativeError.
    for (const Caso& c : casos) {
        const ErrorVB e = capturar([&] { cn->Execute(c.sentencia); });
        EXPECT_EQ(e.Number, c.numero) << c.sentencia;
        EXPECT_EQ(e.NativeError, c.nativo) << c.sentencia;
        ASSERT_EQ(cn->GetErrors().Count(), 1) << c.sentencia;
        const Error& err = cn->GetErrors()[0];
        EXPECT_EQ(err.Number, c.numero);
        EXPECT_EQ(err.NativeError, c.nativo);
        EXPECT_EQ(err.SQLState, c.estado) << c.sentencia;
        EXPECT_FALSE(err.Source.isEmpty());
        EXPECT_FALSE(err.Description.isEmpty());
        // The next good statement starts with a clean error list.
        cn->Execute("SELECT 1");
        EXPECT_EQ(cn->GetErrors().Count(), 0);
    }
    // The duplicate-key message names the table. None of the 'Otra' inserts above left a row
    // behind.
    const ErrorVB dup = capturar(
        [&] { cn->Execute("INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('C1', 'x')"); });
    EXPECT_TRUE(dup.Description.contains("TA_CLIENTES")) << dup.Description.toStdString();
    EXPECT_EQ(Contar("NOMBRE = 'Otra'"), 0);
}

TEST_F(Embebido, ErroresDeAdo) {
    // Open and SetConnectionString are refused while the connection is open.
    EXPECT_EQ(capturar([&] { cn->Open(cadenaLocal("VENTAS")); }).Number, Errores::ObjetoAbierto);
    EXPECT_EQ(capturar([&] { cn->SetConnectionString("x"); }).Number, Errores::ObjetoAbierto);
    // Item on an empty Errors collection raises ElementoNoEncontrado.
    EXPECT_EQ(capturar([&] { cn->GetErrors().Item(0); }).Number, Errores::ElementoNoEncontrado);

    // A default-constructed Recordset starts closed, so Close, RecordCount and EOF_ all raise
    // ObjetoCerrado. Opening it with a null connection raises ConexionInvalida.
    Recordset rs;
    EXPECT_EQ(capturar([&] { rs.Close(); }).Number, Errores::ObjetoCerrado);
    EXPECT_EQ(capturar([&] { rs.RecordCount(); }).Number, Errores::ObjetoCerrado);
    EXPECT_EQ(capturar([&] { rs.EOF_(); }).Number, Errores::ObjetoCerrado);
    EXPECT_EQ(capturar([&] { rs.Open("SELECT 1", nullptr); }).Number, Errores::ConexionInvalida);
    rs.Open("SELECT * FROM TA_CLIENTES ORDER BY CODIGO", cn);
    EXPECT_EQ(capturar([&] { rs.Open("SELECT 1", cn); }).Number, Errores::ObjetoAbierto);
    EXPECT_EQ(capturar([&] { rs.GetFields()["NOEXISTE"]; }).Number, Errores::ElementoNoEncontrado);
    // Index 99 is past the seven columns and raises the same error as an unknown name.
    EXPECT_EQ(capturar([&] { rs.GetFields()[99]; }).Number, Errores::ElementoNoEncontrado);
    EXPECT_EQ(capturar([&] { rs["NOEXISTE"]; }).Number, Errores::ElementoNoEncontrado);
    rs.Close();
    EXPECT_EQ(capturar([&] { rs["CODIGO"]; }).Number, Errores::ObjetoCerrado);

    // Once cn is closed, Execute, Recordset::Open and OpenSchema all report ConexionInvalida
    // rather than ObjetoCerrado.
    cn->Close();
    EXPECT_EQ(capturar([&] { cn->Execute("SELECT 1"); }).Number, Errores::ConexionInvalida);
    EXPECT_EQ(capturar([&] { rs.Open("SELECT 1", cn); }).Number, Errores::ConexionInvalida);
    EXPECT_EQ(capturar([&] { cn->OpenSchema(adSchemaTables); }).Number, Errores::ConexionInvalida);
}

// ---- Recordsets --------------------------------------------------------------------------

TEST_F(Embebido, NavegacionYRecordCount) {
    Recordset rs;
    rs.Open("SELECT CODIGO FROM TA_CLIENTES ORDER BY CODIGO", cn, adOpenForwardOnly,
            adLockReadOnly);
    EXPECT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(rs.CursorType(), adOpenForwardOnly);
    EXPECT_EQ(rs.LockType(), adLockReadOnly);
    // RecordCount is known (3) even on a forward-only cursor, and AbsolutePosition counts from 1.
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    QStringList vistos;
    while (!rs.EOF_()) {
        vistos << rs["codigo"].toString();
        rs.MoveNext();
    }
    EXPECT_EQ(vistos, (QStringList{"C1", "C2", "C3"}));
    // Past the last row the position is adPosEOF, and any further MoveNext or read raises BofEof.
    EXPECT_EQ(rs.AbsolutePosition(), adPosEOF);
    EXPECT_EQ(capturar([&] { rs.MoveNext(); }).Number, Errores::BofEof);
    EXPECT_EQ(capturar([&] { rs["CODIGO"]; }).Number, Errores::BofEof);
    // MoveLast and MovePrevious are accepted on this forward-only cursor. Three steps back from C3
    // pass C2 and C1 and land on BOF.
    rs.MoveLast();
    EXPECT_EQ(rs["CODIGO"].toString(), "C3");
    rs.MovePrevious();
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_EQ(rs.AbsolutePosition(), adPosBOF);
    EXPECT_EQ(capturar([&] { rs.MovePrevious(); }).Number, Errores::BofEof);
    rs.MoveFirst();
    EXPECT_EQ(rs[0].toString(), "C1");

    Recordset vacio;
    // An empty result still describes all seven columns, with BOF and EOF both true.
    vacio.Open("SELECT * FROM TA_CLIENTES WHERE 1=0", cn);
    EXPECT_TRUE(vacio.BOF());
    EXPECT_TRUE(vacio.EOF_());
    EXPECT_EQ(vacio.RecordCount(), 0);
    EXPECT_EQ(vacio.GetFields().Count(), 7);
    EXPECT_EQ(capturar([&] { vacio.MoveFirst(); }).Number, Errores::BofEof);
}

TEST_F(Embebido, GetRowsDesdeLaFilaActual) {
    Recordset rs;
    rs.Open("SELECT CODIGO, CANTIDAD FROM TA_CLIENTES ORDER BY CODIGO", cn);
    rs.MoveNext();
    // GetRows returns columns first: filas[column][row]. Starting at C2 with one row gives CODIGO
    // {"C2"} and a NULL CANTIDAD, and the cursor moves on to C3.
    auto filas = rs.GetRows(1);
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0], (QVector<QVariant>{"C2"}));
    EXPECT_TRUE(filas[1][0].isNull());
    EXPECT_EQ(rs["CODIGO"].toString(), "C3");
    filas = rs.GetRows();
    EXPECT_EQ(filas[0], (QVector<QVariant>{"C3"}));
    EXPECT_TRUE(rs.EOF_());
    // At EOF no row is left to read, so GetRows raises BofEof. After MoveFirst, all three rows
    // come back in each column.
    EXPECT_EQ(capturar([&] { rs.GetRows(); }).Number, Errores::BofEof);
    rs.MoveFirst();
    EXPECT_EQ(rs.GetRows()[0].size(), 3);
    rs.CancelUpdate(); // nothing pending: no error
}

TEST_F(Embebido, NuloDistintoDeVacioYTiposDeCampo) {
    auto rs = cn->Execute("SELECT * FROM TA_CLIENTES ORDER BY CODIGO");
    // f is a reference kept across MoveNext, so it shows the values of whichever row is current.
    const Fields& f = rs->GetFields();
    struct Caso {
        const char* nombre;
        int tipo;
        long tamano;
    };
    // DefinedSize is the declared length for NVARCHAR and a fixed size for the other types, such
    // as 8 for MONEY and 2 for BIT.
    const Caso casos[] = {{"CODIGO", adVarWChar, 10}, {"NOMBRE", adVarWChar, 50},
                          {"SALDO", adCurrency, 8},   {"ALTA", adDBTimeStamp, 16},
                          {"ACTIVO", adBoolean, 2},   {"NOTAS", adVarWChar, 200},
                          {"CANTIDAD", adInteger, 4}};
    ASSERT_EQ(f.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f[i].Name(), casos[i].nombre);
        EXPECT_EQ(f[i].Type(), casos[i].tipo) << casos[i].nombre;
        EXPECT_EQ(f[i].DefinedSize(), casos[i].tamano) << casos[i].nombre;
    }
    // C1: empty text, not null; values typed.
    EXPECT_FALSE(f["NOTAS"].Value().isNull());
    EXPECT_EQ(f["NOTAS"].Value().toString(), "");
    EXPECT_EQ(f["SALDO"].Value().toDouble(), 10.5);
    EXPECT_EQ(f["ALTA"].Value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(f["ALTA"].Value().toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(f["ACTIVO"].Value().typeId(), QMetaType::Bool);
    EXPECT_TRUE(f["ACTIVO"].Value().toBool());
    EXPECT_EQ(f["CANTIDAD"].Value().typeId(), QMetaType::Int);
    rs->MoveNext();
    // C2: nulls stay null; a date without time reads as midnight.
    EXPECT_TRUE(f["NOTAS"].Value().isNull());
    EXPECT_TRUE(f["SALDO"].Value().isNull());
    EXPECT_TRUE(f["CANTIDAD"].Value().isNull());
    EXPECT_EQ(f["ALTA"].Value().toDateTime(), QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
    EXPECT_FALSE(f["ACTIVO"].Value().toBool());

    // Expression columns take their type from their values: COUNT gives adInteger holding an Int,
    // 1.5 gives adDouble and text gives adVarWChar. MAX(CANTIDAD) is 7, from C3.
    auto expr = cn->Execute("SELECT COUNT(*) AS N, 1.5 AS D, 'ab' AS T, NULL AS Z, "
                            "MAX(CANTIDAD) AS M FROM TA_CLIENTES");
    const Fields& e = expr->GetFields();
    EXPECT_EQ(e["N"].Type(), adInteger);
    EXPECT_EQ(e["N"].Value().typeId(), QMetaType::Int);
    EXPECT_EQ(e["N"].Value().toInt(), 3);
    EXPECT_EQ(e["D"].Type(), adDouble);
    EXPECT_EQ(e["T"].Type(), adVarWChar);
    EXPECT_TRUE(e["Z"].Value().isNull());
    EXPECT_EQ(e["M"].Value().toInt(), 7);
}

TEST_F(Embebido, ExecuteSinFilasDevuelveRecordsetCerradoYAfectados) {
    long afectados = 0;
    auto rs =
        cn->Execute("UPDATE TA_CLIENTES SET CANTIDAD = 1 WHERE CANTIDAD IS NOT NULL", &afectados);
    EXPECT_EQ(rs->State(), adStateClosed);
    EXPECT_EQ(afectados, 2);
    // A batch gives the rows of its last result set.
    rs = cn->Execute("UPDATE TA_CLIENTES SET CANTIDAD = 2 WHERE CODIGO = 'C1'; "
                     "SELECT CANTIDAD FROM TA_CLIENTES WHERE CODIGO = 'C1'");
    EXPECT_EQ(rs->GetFields()[0].Value().toInt(), 2);
    // Recordset::Open on a statement without rows leaves it closed, without error.
    Recordset r2;
    r2.Open("UPDATE TA_CLIENTES SET CANTIDAD = 3 WHERE CODIGO = 'C1'", cn);
    EXPECT_EQ(r2.State(), adStateClosed);
    EXPECT_EQ(Contar("CANTIDAD = 3"), 1);
}

// ---- Transactions ------------------------------------------------------------------------

TEST_F(Embebido, TransaccionEntreDosLlamadas) {
    // The BEGIN and both inserts run in one batch. A second connection sees the two rows only
    // after COMMIT and sees 0 after ROLLBACK.
    for (const char* fin : {"ROLLBACK TRANSACTION", "COMMIT TRANSACTION"}) {
        cn->Execute("BEGIN TRANSACTION; "
                    "INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('T1', 'x'); "
                    "INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('T2', 'y')");
        EXPECT_EQ(Contar("CODIGO LIKE 'T%'"), 2);
        cn->Execute(fin);
        auto otra = Connection::Crear();
        otra->Open(cadenaLocal("VENTAS"));
        EXPECT_EQ(Contar("CODIGO LIKE 'T%'", otra), QByteArray(fin).startsWith("COMMIT") ? 2 : 0)
            << fin;
    }
    // With no transaction open, COMMIT fails with native 3902 and leaves one Error.
    const ErrorVB e = capturar([&] { cn->Execute("COMMIT TRANSACTION"); });
    EXPECT_EQ(e.NativeError, 3902);
    EXPECT_EQ(cn->GetErrors().Count(), 1);
}

TEST_F(Embebido, BeginTransYRollbackTrans) {
    // BeginTrans returns the nesting level, 1 and then 2. Each level needs its own CommitTrans, so
    // a third CommitTrans has nothing to close and fails with 3902.
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute("DELETE FROM TA_CLIENTES");
    EXPECT_EQ(Contar("1=1"), 0);
    cn->RollbackTrans();
    EXPECT_EQ(Contar("1=1"), 3);
    EXPECT_EQ(cn->BeginTrans(), 1);
    EXPECT_EQ(cn->BeginTrans(), 2);
    cn->Execute("DELETE FROM TA_CLIENTES WHERE CODIGO = 'C3'");
    cn->CommitTrans();
    cn->CommitTrans();
    EXPECT_EQ(Contar("1=1"), 2);
    EXPECT_EQ(capturar([&] { cn->CommitTrans(); }).NativeError, 3902);
    // A failing statement inside a transaction leaves the transaction and its work alive.
    cn->BeginTrans();
    cn->Execute("INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('T5', 'x')");
    capturar([&] { cn->Execute("INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('T5', 'x')"); });
    cn->CommitTrans();
    EXPECT_EQ(Contar("CODIGO = 'T5'"), 1);
}

// ---- Stored procedures -------------------------------------------------------------------

TEST_F(Embebido, ExecEjecutaElProcedimientoConSusArgumentos) {
    // The arguments bind to ?1, ?2 and ?3 in order. NOTAS ending as "al;ta" shows that the quoted
    // ';' did not split the body.
    cn->Execute("EXEC SP_ALTA 'P1', 'Pedro', 5");
    auto rs = cn->Execute("SELECT NOMBRE, CANTIDAD, NOTAS FROM TA_CLIENTES WHERE CODIGO = 'P1'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->GetFields()["NOMBRE"].Value().toString(), "Pedro");
    EXPECT_EQ(rs->GetFields()["CANTIDAD"].Value().toInt(), 5);
    EXPECT_EQ(rs->GetFields()["NOTAS"].Value().toString(), "al;ta");

    // Names ignore case; EXECUTE is the same; a procedure may return rows.
    rs = cn->Execute("execute sp_lista 5");
    EXPECT_EQ(rs->RecordCount(), 2);
    // CANTIDAD >= 5 keeps C3 (7) and P1 (5). Row [0] is the CODIGO column, in code order.
    EXPECT_EQ(rs->GetRows()[0], (QVector<QVariant>{"C3", "P1"}));
}

TEST_F(Embebido, ExecFallidoDeshaceTodoElProcedimiento) {
    // The second insert fails, and the first insert of the same call is undone too, so no D1 row
    // remains.
    const ErrorVB e = capturar([&] { cn->Execute("EXEC SP_ALTA_DOBLE 'D1'"); });
    EXPECT_EQ(e.NativeError, Nativos::ClaveDuplicada);
    EXPECT_EQ(Contar("CODIGO = 'D1'"), 0);
    // Inside the caller's transaction only the procedure's work is undone.
    cn->Execute("BEGIN TRANSACTION");
    cn->Execute("INSERT INTO TA_CLIENTES (CODIGO, NOMBRE) VALUES ('D2', 'x')");
    capturar([&] { cn->Execute("EXEC SP_ALTA_DOBLE 'D3'"); });
    cn->Execute("COMMIT TRANSACTION");
    // The caller's D2 survives the commit, but D3 from the failed procedure does not.
    EXPECT_EQ(Contar("CODIGO IN ('D2', 'D3')"), 1);
}

TEST_F(Embebido, ProcedimientoDesconocido) {
    const ErrorVB e = capturar([&] { cn->Execute("EXEC SP_NOEXISTE 'x'"); });
    EXPECT_EQ(e.Number, Errores::ErroresEnComando);
    ASSERT_EQ(cn->GetErrors().Count(), 1);
    EXPECT_EQ(cn->GetErrors()[0].NativeError, Nativos::ProcedimientoDesconocido);
    // Without the procedures table at all, the answer is the same.
    cn->Execute("DROP TABLE RP_PROCEDIMIENTOS");
    EXPECT_EQ(capturar([&] { cn->Execute("EXEC SP_ALTA 'x'"); }).NativeError,
              Nativos::ProcedimientoDesconocido);
}

// ---- Schema ------------------------------------------------------------------------------

TEST_F(Embebido, OpenSchemaTablasYColumnas) {
    // TABLE_CATALOG reports the database name, and views are listed together with tables.
    auto tablas = cn->OpenSchema(adSchemaTables);
    QStringList nombres;
    for (; !tablas->EOF_(); tablas->MoveNext()) {
        nombres << tablas->GetFields()["TABLE_NAME"].Value().toString();
        EXPECT_EQ(tablas->GetFields()["TABLE_CATALOG"].Value().toString(), "VENTAS");
    }
    EXPECT_TRUE(nombres.contains("TA_CLIENTES"));
    EXPECT_TRUE(nombres.contains("V_CLIENTES"));

    // Restrictions follow the order catalog, schema, table. A null entry does not filter, and the
    // table name matches regardless of case.
    auto una = cn->OpenSchema(adSchemaTables, {QVariant(), QVariant(), "v_clientes"});
    ASSERT_EQ(una->RecordCount(), 1);
    EXPECT_EQ(una->GetFields()["TABLE_TYPE"].Value().toString(), "VIEW");

    // An empty-string restriction also does not filter, so all seven columns come back, in
    // definition order starting with CODIGO.
    auto cols = cn->OpenSchema(adSchemaColumns, {"VENTAS", "", "ta_clientes", ""});
    EXPECT_EQ(cols->RecordCount(), 7);
    EXPECT_EQ(cols->GetFields()["COLUMN_NAME"].Value().toString(), "CODIGO");
    EXPECT_EQ(cols->GetFields()["DATA_TYPE"].Value().toInt(), adVarWChar);
    EXPECT_EQ(cols->GetFields()["CHARACTER_MAXIMUM_LENGTH"].Value().toInt(), 10);

    // The catalog matches in lower case too. A non-text column has a null
    // CHARACTER_MAXIMUM_LENGTH.
    auto col = cn->OpenSchema(adSchemaColumns, {"ventas", QVariant(), "TA_CLIENTES", "saldo"});
    ASSERT_EQ(col->RecordCount(), 1);
    EXPECT_EQ(col->GetFields()["DATA_TYPE"].Value().toInt(), adCurrency);
    EXPECT_TRUE(col->GetFields()["CHARACTER_MAXIMUM_LENGTH"].Value().isNull());
    EXPECT_TRUE(col->GetFields()["IS_NULLABLE"].Value().toBool());

    // Another catalog or an unknown table gives an empty recordset, not an error.
    EXPECT_EQ(cn->OpenSchema(adSchemaColumns, {"OTRA", "", "TA_CLIENTES", ""})->RecordCount(), 0);
    EXPECT_EQ(cn->OpenSchema(adSchemaColumns, {"VENTAS", "", "TA_NADA", ""})->RecordCount(), 0);
}

// ---- Test seam ---------------------------------------------------------------------------

TEST_F(Embebido, FallosProgramadosDeConexionPerdida) {
    // The next two calls fail as if the link were lost, each leaving one Error with SQLState
    // 08S01.
    cn->ProgramarFallos(2);
    for (int i = 0; i < 2; ++i) {
        const ErrorVB e = capturar([&] { cn->Execute("SELECT 1"); });
        EXPECT_EQ(e.Number, Errores::E_FAIL);
        ASSERT_EQ(cn->GetErrors().Count(), 1);
        EXPECT_EQ(cn->GetErrors()[0].NativeError, Nativos::ConexionPerdida);
        EXPECT_EQ(cn->GetErrors()[0].SQLState, "08S01");
    }
    // The link is gone: the connection still says open, statements fail with 3709 and the
    // network error, until it is reopened.
    EXPECT_EQ(cn->State(), adStateOpen);
    Recordset rs;
    EXPECT_EQ(capturar([&] { rs.Open("SELECT 1", cn); }).Number, Errores::ConexionInvalida);
    ASSERT_EQ(cn->GetErrors().Count(), 1);
    EXPECT_EQ(cn->GetErrors()[0].NativeError, Nativos::ConexionPerdida);
    cn->Close();
    // Open without a string reopens with the connection string stored from the earlier Open. The
    // working connection starts with an empty Errors list.
    cn->Open();
    EXPECT_EQ(Contar("1=1"), 3);
    EXPECT_EQ(cn->GetErrors().Count(), 0);
}

TEST_F(Embebido, FalloProgramadoElegidoYDeApertura) {
    // A programmed failure with a chosen native number and description also hits OpenSchema. The
    // duplicate-key number maps to ViolacionIntegridad and 23000, as a real duplicate does.
    cn->ProgramarFallos(1, Nativos::ClaveDuplicada, "duplicada");
    const ErrorVB e = capturar([&] { cn->OpenSchema(adSchemaTables); });
    EXPECT_EQ(e.Number, Errores::ViolacionIntegridad);
    EXPECT_EQ(e.Description, "duplicada");
    EXPECT_EQ(cn->GetErrors()[0].SQLState, "23000");
    EXPECT_EQ(Contar("1=1"), 3); // the link stays

    cn->Close();
    // Only the next Open fails, with SQLState 08001, and it leaves the connection closed. The
    // following Open succeeds and clears Errors.
    cn->ProgramarFallosApertura(1);
    const ErrorVB a = capturar([&] { cn->Open(); });
    EXPECT_EQ(a.Number, Errores::E_FAIL);
    EXPECT_EQ(cn->GetErrors()[0].NativeError, Nativos::ConexionPerdida);
    EXPECT_EQ(cn->GetErrors()[0].SQLState, "08001");
    EXPECT_EQ(cn->State(), adStateClosed);
    cn->Open();
    EXPECT_EQ(cn->GetErrors().Count(), 0);
    EXPECT_EQ(cn->State(), adStateOpen);
}
