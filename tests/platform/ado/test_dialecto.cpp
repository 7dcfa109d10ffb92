/*
 * Tests the conversion of SQL Server text into SQLite statements (ado::TraducirSqlServer) and the
 * SQLite extensions that ado::RegistrarExtensionesSqlite installs, running everything on a raw
 * in-memory database. Base owns one such database and offers three ways in: Ejecutar runs raw
 * SQLite text and returns the error text, Filas reads the rows of one statement as "|"-joined
 * strings, and Correr translates SQL Server text and runs each resulting piece in order. Traducir
 * and Describir turn the translation result into text so tests can compare it with expected
 * strings after Normalizar collapses blanks. Tests that read the clock install pruebas::RelojFijo
 * at kMomento before anything runs.
 */
#include "platform/ado/Dialecto.h"
#include "platform/ado/Tokenizador.h"
#include "platform/ui/ErrorVB.h"
#include "tests/comun/Arnes.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using ado::SentenciaSqlite;
using Clase = ado::SentenciaSqlite::Clase;

namespace {

// A raw SQLite database in memory with the dialect's extensions and the suite's tables.
class Base {
public:
    // Failures here use EXPECT so construction goes on; each Base is its own in-memory database,
    // so cases never see each other's tables or open transactions.
    Base() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // Registration has to come before any statement that names the SQLSERVER collation or
        // calls the dialect's functions, including CrearTablasSuite's schema.
        EXPECT_EQ(ado::RegistrarExtensionesSqlite(db_), SQLITE_OK);
    }
    // Copying is deleted because two copies would close the same handle twice.
    ~Base() { sqlite3_close(db_); }
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // Runs SQLite text; the error message, or empty on success.
    QString Ejecutar(const QString& sql) {
        // sqlite3_exec runs every statement in the text in turn and stops at the first that fails;
        // it sets the error text only on failure.
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
        QString mensaje;
        // When SQLite gives no message, the generic text for the result code is used, so a failure
        // never comes back as an empty string that tests would read as success.
        if (rc != SQLITE_OK) mensaje = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        // The message was allocated by SQLite and must be freed with sqlite3_free, which also
        // accepts null.
        sqlite3_free(error);
        return mensaje;
    }

    // The rows of one SQLite statement, each as its columns joined by "|" (NULL for null).
    QStringList Filas(const QString& sql, QString* error = nullptr) {
        // Only the first statement of the text is prepared, since the tail is not kept; any later
        // statement is silently ignored.
        QStringList filas;
        sqlite3_stmt* st = nullptr;
        const QByteArray u = sql.toUtf8();
        // With an error pointer the failure is handed back instead of failing the test, which is
        // how tests that expect a rejection read it; the -1 length reads up to the terminating
        // NUL.
        if (sqlite3_prepare_v2(db_, u.constData(), -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db_));
            else
                ADD_FAILURE() << sqlite3_errmsg(db_) << " in: " << sql.toStdString();
            // On a failed prepare SQLite leaves the statement null, so there is nothing to
            // finalize on this path.
            return filas;
        }
        // rc is kept after the loop to tell a normal end (SQLITE_DONE) from an error part-way
        // through.
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList columnas;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // NULL is checked by type because sqlite3_column_text gives null for it, which
                // would otherwise read as an empty string like ''. Other values go through
                // SQLite's text conversion, so 3 stored in a REAL column shows as "3.0".
                if (sqlite3_column_type(st, c) == SQLITE_NULL)
                    columnas << QStringLiteral("NULL");
                else
                    columnas << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
            // Rows read before a stepping error stay in the result, which is returned alongside
            // the reported error.
            filas << columnas.join(QLatin1Char('|'));
        }
        // An error raised while stepping, such as one from a dialect function, is reported the
        // same way as a prepare error.
        if (rc != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db_));
            else
                ADD_FAILURE() << sqlite3_errmsg(db_) << " in: " << sql.toStdString();
        }
        // Reached on both the normal and the error end of stepping, so the statement is always
        // released.
        sqlite3_finalize(st);
        return filas;
    }

    // Runs SQL Server text as the embedded store does; the rows of the last statement.
    QStringList Correr(const QString& sqlServer) {
        // Each piece overwrites filas, so only the rows of the last Sql piece come back; in
        // "SELECT … INTO #caros … SELECT * FROM #caros" they are the rows of the second SELECT.
        QStringList filas;
        // The translation may throw ErrorVB for unreadable text; that leaves this function and
        // reaches the test.
        for (const SentenciaSqlite& s : ado::TraducirSqlServer(sqlServer)) {
            switch (s.clase) {
            // Transaction pieces become plain BEGIN, COMMIT and ROLLBACK with nothing added, so a
            // transaction begun in one call stays open into the next call.
            case Clase::Comenzar:
                EXPECT_EQ(Ejecutar("BEGIN"), "");
                break;
            case Clase::Confirmar:
                EXPECT_EQ(Ejecutar("COMMIT"), "");
                break;
            case Clase::Deshacer:
                EXPECT_EQ(Ejecutar("ROLLBACK"), "");
                break;
            case Clase::Sql:
                filas = Filas(s.sql);
                break;
            // EXEC pieces name a procedure with arguments, which this raw database has nothing to
            // run, so meeting one fails the test.
            case Clase::Exec:
                ADD_FAILURE() << "unexpected EXEC";
                break;
            }
        }
        return filas;
    }

    // The tables of the suite that the system's fixed statements read and write.
    void CrearTablasSuite() {
        // Raw SQLite text, not translated. Text columns that the cases compare are declared
        // COLLATE SQLSERVER, so case and trailing blanks follow the collation; columns without it,
        // such as PASSWORD or FECHAALTA, compare byte by byte.
        const char* esquema = R"(
CREATE TABLE TA_CONFIGURACION (CLAVE TEXT PRIMARY KEY COLLATE SQLSERVER,
  VALOR TEXT COLLATE SQLSERVER, VALORAUX TEXT COLLATE SQLSERVER DEFAULT '',
  GRUPO TEXT COLLATE SQLSERVER, POLITICANEGOCIO INTEGER DEFAULT 0);
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, VALORAUX, GRUPO) VALUES
  ('TopConsArt', '500', '', 'LOOKUP'), ('NOMBRE', 'Tolvexa S.A.', '', 'EMPRESA'),
  ('ABC', '5', '', 'DATOS');
CREATE TABLE TA_USUARIOS (NOMBRE TEXT COLLATE SQLSERVER, PASSWORD TEXT,
  SISTEMA TEXT COLLATE SQLSERVER, UNEGOCIO TEXT, VERPROFORMA INTEGER);
INSERT INTO TA_USUARIOS VALUES ('ANA', 'x1', 'du000ri', '0001', 1),
  ('JOSÉ', 'x2', 'VEXO', '0002', 0), ('LUIS', 'x3', 'DORQEN', '0001', 0);
CREATE TABLE V_MA_ARTICULOS (IDARTICULO TEXT COLLATE SQLSERVER,
  DESCRIPCION TEXT COLLATE SQLSERVER, PRECIO REAL, FECHAALTA TEXT, CUENTAPROVEEDOR TEXT);
INSERT INTO V_MA_ARTICULOS VALUES ('0001', 'Tornillo', 12.5, '2026-03-15', 'P01'),
  ('  0002 ', 'Tuerca', 3, '2026-03-16 10:20:00', NULL),
  ('1000', 'Arandela', 0.75, '2025-12-31', NULL), ('1001', 'Ácido', 20, '2026-01-10', 'P02');
CREATE TABLE TA_ESTADOS (CODIGO TEXT COLLATE SQLSERVER, DESCRIPCION TEXT COLLATE SQLSERVER,
  ACTIVO INTEGER);
INSERT INTO TA_ESTADOS VALUES ('CODI', 'Codificado', 1), ('ANUL', 'Anulado', 0),
  ('PEND', 'Pendiente', 1);
CREATE TABLE AUX_ERR (Proceso TEXT, fecha TEXT, Error INTEGER, Descripcion TEXT, sql TEXT,
  PC TEXT, Usuario TEXT);
CREATE TABLE V_MV_CPTEACCIONES (TC TEXT, IdComprobante TEXT, IdComplemento INTEGER,
  Tipo_accion TEXT, FECHAHORA TEXT, Usuario TEXT, PC TEXT, SYSTEMUSER TEXT, Proceso TEXT,
  ProcesoLote TEXT, Cuenta TEXT);
CREATE TABLE Control_Acceso (Id INTEGER PRIMARY KEY, Maquina TEXT, Usuario TEXT,
  Formulario TEXT, Tarea TEXT, Ingreso TEXT, NombreUsuario TEXT);
CREATE TABLE TA_TAREAS (USUARIO TEXT COLLATE SQLSERVER, TAREA TEXT COLLATE SQLSERVER);
INSERT INTO TA_TAREAS VALUES ('ANA', 'M01');
CREATE TABLE TA_MENU (Clave TEXT COLLATE SQLSERVER, Proceso TEXT COLLATE SQLSERVER,
  Nombre TEXT);
INSERT INTO TA_MENU VALUES ('M01', 'RP_TOLVEXA.EXE', 'Ranking de Compras'),
  ('M02', 'OTRO.EXE', 'Otro');
CREATE TABLE V_TA_FAMILIAS (IdFamilia TEXT COLLATE SQLSERVER, Descripcion TEXT);
INSERT INTO V_TA_FAMILIAS VALUES ('0102', 'Tuercas'), ('01', 'Ferretería'),
  ('0201', 'Látex'), ('0101', 'Tornillos'), ('02', 'Pinturas');
CREATE TABLE V_MA_PRECIOSCAB (NOMBRE TEXT COLLATE SQLSERVER, TIPOLISTA TEXT COLLATE SQLSERVER);
INSERT INTO V_MA_PRECIOSCAB VALUES ('minorista', 'v'), ('COMPRAS', 'C'), ('MAYORISTA', 'V');
CREATE TABLE V_TA_UNIDADNEGOCIO (CODIGO TEXT COLLATE SQLSERVER, DESCRIPCION TEXT);
INSERT INTO V_TA_UNIDADNEGOCIO VALUES ('0002', 'Sucursal'), ('0001', 'Central');
CREATE TABLE V_ta_cpra_vta (IDCond_Cpra_Vta INTEGER, descripcion TEXT, CantidadDias INTEGER,
  porcrecargo REAL);
INSERT INTO V_ta_cpra_vta VALUES (1, 'Contado', 0, 0), (2, '30 días', 30, 5.5);
CREATE TABLE VT_CLIENTES (RAZON_SOCIAL TEXT COLLATE SQLSERVER, CODIGO TEXT COLLATE SQLSERVER,
  CONTACTO TEXT, Dada_De_Baja INTEGER);
INSERT INTO VT_CLIENTES VALUES ('Zapata SRL', '0003', 'Zoe', 0),
  ('álvarez SA', '0001', 'Ana', 0), ('Baja SA', '0002', 'Bob', 1), ('Beta SA', '0004', 'Bea', 0);
CREATE TABLE V_TA_STATUS (Descripcion TEXT, Tipo TEXT, CodigoEstado TEXT COLLATE SQLSERVER);
INSERT INTO V_TA_STATUS VALUES ('Inactivo', 'I', '2'), ('Activo', 'A', '1');
CREATE TABLE V_TA_RUBROS (CODIGO TEXT COLLATE SQLSERVER, DESCRIPCION TEXT COLLATE SQLSERVER);
INSERT INTO V_TA_RUBROS VALUES ('R1', 'Ferretería'), ('R2', 'Pinturas'),
  ('R3', 'ferreteria gruesa');
CREATE TABLE V_MV_FALTANTES (FechaHora TEXT, IdArticulo TEXT, Descripcion TEXT, Usuario TEXT);
)";
        // ASSERT in a void function returns from this function only; the calling test goes on with
        // whatever tables were created.
        ASSERT_EQ(Ejecutar(QString::fromUtf8(esquema)), "");
    }

    // Exposes the raw handle for checks the wrapper does not offer, such as
    // sqlite3_get_autocommit.
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

QString Normalizar(const QString& s) {
    // simplified() trims both ends and turns every run of whitespace, CR LF included, into one
    // space, so the expected texts need not match the rewrite's spacing.
    return s.simplified();
}

// The one SQLite statement a SQL Server text becomes.
QString Traducir(const QString& sqlServer) {
    // Anything other than exactly one Sql piece records a failure and yields an empty string, so
    // the comparison that follows fails as well.
    const auto r = ado::TraducirSqlServer(sqlServer);
    if (r.size() != 1 || r[0].clase != Clase::Sql) {
        ADD_FAILURE() << "not one statement: " << sqlServer.toStdString();
        return {};
    }
    return r[0].sql;
}

// The moment RelojFijo fixes in the tests that install it; results such as day(getdate()) = 15
// follow from it.
const QDateTime kMomento(QDate(2026, 3, 15), QTime(10, 20, 30));

// ---- The system's fixed statements on the suite's tables ---------------------------------

struct CasoSuite {
    const char* sqlServer;
    const char* verificacion; // SQLite query read afterwards (writes); null: the rows above
    // Expected rows in order, each with its columns joined by "|" and NULL for null, as Filas
    // builds them.
    std::vector<const char*> filas;
};

// Every case gets a fresh database and tables, so the UPDATE and INSERT cases cannot change what
// later cases read.
TEST(Dialecto, SentenciasDelSistemaCorrenSobreLasTablasDeLaSuite) {
    // getdate() in the cases reads this fixed moment instead of the real clock.
    pruebas::RelojFijo reloj(kMomento);
    // In the families-tree case each family's "relative" is the largest shorter key that sorts
    // before it: for 0101 only 01 qualifies ('02' sorts after '0101'), while for 0201 both 01 and
    // 02 do and DESC picks 02.
    const std::vector<CasoSuite> casos = {
        // Existence tests and key lookups.
        {"SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(IDARTICULO)) "
         "='0002'",
         nullptr,
         {"  0002 |Tuerca|3.0|2026-03-16 10:20:00|NULL"}},
        {"SELECT TOP 1 * FROM TA_ESTADOS with(nolock)  WHERE ACTIVO = 1",
         nullptr,
         {"CODI|Codificado|1"}},
        {"SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE FECHAALTA = #03/15/2026# ",
         nullptr,
         {"0001|Tornillo|12.5|2026-03-15|P01"}},
        {"SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE PRECIO = 12.5",
         nullptr,
         {"0001|Tornillo|12.5|2026-03-15|P01"}},
        {"SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE IDARTICULO = 1000",
         nullptr,
         {"1000|Arandela|0.75|2025-12-31|NULL"}},
        {"SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE IDARTICULO ='1001' ",
         nullptr,
         {"1001|Ácido|20.0|2026-01-10|P02"}},
        {"SELECT * FROM TA_ESTADOS with(nolock)   WHERE CODIGO = 'pend'",
         nullptr,
         {"PEND|Pendiente|1"}},
        {"SELECT * FROM TA_ESTADOS with(nolock)  WHERE ACTIVO = 1",
         nullptr,
         {"CODI|Codificado|1", "PEND|Pendiente|1"}},
        // Aggregate lookups.
        {"SELECT MAX(IDARTICULO) AS MAYOR FROM V_MA_ARTICULOS", nullptr, {"1001"}},
        {"SELECT MAX(IDARTICULO) AS MAYOR FROM V_MA_ARTICULOS WHERE "
         "substring(ltrim(idarticulo),1,1)<>'0'",
         nullptr,
         {"1001"}},
        {"SELECT MAX(IDARTICULO) AS MAYOR FROM V_MA_ARTICULOS WHERE  PRECIO < 10",
         nullptr,
         {"1000"}},
        {"SELECT MIN(PRECIO) AS MENOR FROM V_MA_ARTICULOS  with(nolock)  WHERE PRECIO > 1",
         nullptr,
         {"3.0"}},
        // Login and user row.
        {"SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'ana' AND (SISTEMA = 'du000ri' OR SISTEMA "
         "= 'VEXO')",
         nullptr,
         {"ANA|x1|du000ri|0001|1"}},
        {"Select * from ta_usuarios  with(nolock)  where Nombre = 'josé'",
         nullptr,
         {"JOSÉ|x2|VEXO|0002|0"}},
        // Configuration store.
        {"SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = "
         "'TOPCONSART'",
         nullptr,
         {"500|"}},
        {"SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'abc'",
         nullptr,
         {"ABC|5||DATOS|0"}},
        {"UPDATE TA_CONFIGURACION SET VALOR = '7',GRUPO = 'DATOS' WHERE CLAVE = 'abc'",
         "SELECT VALOR, GRUPO FROM TA_CONFIGURACION WHERE CLAVE = 'ABC'",
         {"7|DATOS"}},
        // Trace rows.
        {" INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,"
         "Usuario,PC,SYSTEMUSER,Proceso,ProcesoLote,Cuenta) VALUES ('    ','',0,'A','15/03/2026 "
         "10:20:30','ANA','PC1','Intento de inicio de sesion fallido','RP_TOLVEXA ','','')",
         "SELECT Tipo_accion, IdComplemento, SYSTEMUSER FROM V_MV_CPTEACCIONES",
         {"A|0|Intento de inicio de sesion fallido"}},
        {"select  top 1 * from AUX_ERR  with(nolock) ", nullptr, {}},
        {"SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM "
         "TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE "
         "(TA_TAREAS.USUARIO = 'ANA ') AND (TA_MENU.Proceso LIKE '%rp_tolvexa%')",
         nullptr,
         {"ANA|RP_TOLVEXA.EXE|M01|Ranking de Compras"}},
        {"INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) "
         "VALUES ('PC1','ANA','RP_TOLVEXA','RANKING DE COMPRAS','15/03/26 10:20','ana')",
         "SELECT Id, Formulario, NombreUsuario FROM Control_Acceso",
         {"1|RP_TOLVEXA|ana"}},
        {"select  getDate() as fecha", nullptr, {"2026-03-15 10:20:30"}},
        // Lookup dialogs.
        {"select Razon_Social,CODIGO from VT_CLIENTES ",
         nullptr,
         {"Zapata SRL|0003", "álvarez SA|0001", "Baja SA|0002", "Beta SA|0004"}},
        {"SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE "
         "Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
         nullptr,
         {"álvarez SA|0001|Ana", "Beta SA|0004|Bea", "Zapata SRL|0003|Zoe"}},
        {"SELECT TOP 1000 Descripcion,Tipo,CodigoEstado FROM V_TA_STATUS  ORDER BY CodigoEstado",
         nullptr,
         {"Activo|A|1", "Inactivo|I|2"}},
        {"select top 1 * from V_TA_STATUS", nullptr, {"Inactivo|I|2"}},
        {"SELECT TOP 1000 CODIGO,DESCRIPCION FROM V_TA_RUBROS  with(nolock)  where DESCRIPCION "
         "like '%FERR%' ORDER BY CODIGO",
         nullptr,
         {"R1|Ferretería", "R3|ferreteria gruesa"}},
        {"SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA",
         nullptr,
         {"01|Ferretería", "0101|Tornillos", "0102|Tuercas", "02|Pinturas", "0201|Látex"}},
        {"SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS  where Descripcion like '%LÁTEX%' "
         "ORDER BY IDFAMILIA",
         nullptr,
         {"0201|Látex"}},
        {"select IDCond_Cpra_Vta, descripcion, CantidadDias, porcrecargo from V_ta_cpra_vta "
         "order by porcrecargo desc",
         nullptr,
         {"2|30 días|30|5.5", "1|Contado|0|0.0"}},
        {"select CODIGO, descripcion from TA_ESTADOS WHERE CODIGO <>'CODI' order by CODIGO ",
         nullptr,
         {"ANUL|Anulado", "PEND|Pendiente"}},
        // The families tree: each family with its nearest enclosing one.
        {"SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM "
         "v_ta_familias a   Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) "
         "< Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] FROM "
         "dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
         nullptr,
         {"01|Ferretería|NULL", "0101|Tornillos|01", "0102|Tuercas|01", "02|Pinturas|NULL",
          "0201|Látex|02"}},
        // The report's list loads.
        {"SELECT NOMBRE FROM V_MA_PRECIOSCAB WHERE TIPOLISTA='V' ORDER BY NOMBRE ",
         nullptr,
         {"MAYORISTA", "minorista"}},
        {"SELECT * FROM V_TA_UNIDADNEGOCIO ORDER BY CODIGO",
         nullptr,
         {"0001|Central", "0002|Sucursal"}},
        // A batch that copies rows into a temporary table and reads them back.
        {"SELECT IDARTICULO, DESCRIPCION INTO #caros FROM dbo.V_MA_ARTICULOS WHERE PRECIO > 10 "
         "SELECT * FROM #caros ORDER BY IDARTICULO",
         nullptr,
         {"0001|Tornillo", "1001|Ácido"}},
        // The shortage row of the list dialog.
        {"INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) "
         "values('15/03/2026 10:20:30','0001                     ','Tornillo','sa')",
         "SELECT Descripcion, Usuario FROM V_MV_FALTANTES",
         {"Tornillo|sa"}},
    };
    // Each case is traced by its SQL Server text so a failure names the statement.
    for (const CasoSuite& c : casos) {
        SCOPED_TRACE(c.sqlServer);
        Base base;
        base.CrearTablasSuite();
        // Rows of the last SELECT in the translated text, or nothing useful for writes.
        QStringList filas = base.Correr(QString::fromUtf8(c.sqlServer));
        // For writes the rows of the statement itself are thrown away and the verification query,
        // raw SQLite, is read instead.
        if (c.verificacion) filas = base.Filas(QString::fromUtf8(c.verificacion));
        QStringList esperadas;
        for (const char* f : c.filas)
            esperadas << QString::fromUtf8(f);
        // QStringList equality also checks row order, so cases without ORDER BY depend on SQLite's
        // insertion-order scan.
        EXPECT_EQ(filas, esperadas);
    }
}

// ---- The rewrites, as text ---------------------------------------------------------------

TEST(Dialecto, ReescriturasComoTexto) {
    // Each pair is the SQL Server input and the exact SQLite text expected after translation.
    const struct {
        const char* entrada;
        const char* salida; // compared with runs of blanks made one
    } casos[] = {
        // Row limits, also inside sub-queries.
        {"SELECT TOP 1 * FROM T with(nolock)  WHERE A = 1", "SELECT * FROM T WHERE A = 1 LIMIT 1"},
        {"select top 5 a from T order by a", "select a from T order by a LIMIT 5"},
        {"SELECT DISTINCT TOP 3 a FROM T", "SELECT DISTINCT a FROM T LIMIT 3"},
        {"SELECT TOP (10) a FROM T", "SELECT a FROM T LIMIT (10)"},
        {"SELECT TOP 100 PERCENT a FROM T ORDER BY a", "SELECT a FROM T ORDER BY a"},
        {"SELECT a, (SELECT TOP 1 b FROM U ORDER BY b DESC) AS c FROM T",
         "SELECT a, (SELECT b FROM U ORDER BY b DESC LIMIT 1) AS c FROM T"},
        {"SELECT a FROM T WHERE EXISTS (SELECT TOP 1 * FROM U WHERE U.a = T.a) ORDER BY a",
         "SELECT a FROM T WHERE EXISTS (SELECT * FROM U WHERE U.a = T.a LIMIT 1) ORDER BY a"},
        {"INSERT INTO T (a) SELECT TOP 2 a FROM U ORDER BY a",
         "INSERT INTO T (a) SELECT a FROM U ORDER BY a LIMIT 2"},
        // Table hints in any spacing, and the old form without WITH.
        {"SELECT * FROM T WITH (NOLOCK) WHERE a = 1", "SELECT * FROM T WHERE a = 1"},
        {"SELECT * FROM T with ( nolock ) , U WITH(NOLOCK, ROWLOCK)", "SELECT * FROM T , U"},
        {"SELECT * FROM T (nolock) INNER JOIN U (NOLOCK) ON T.a = U.a",
         "SELECT * FROM T INNER JOIN U ON T.a = U.a"},
        // Owners, bracketed and temporary names.
        {"SELECT * FROM dbo.T INNER JOIN [dbo].[Mi Tabla] m ON m.[id] = T.id",
         "SELECT * FROM T INNER JOIN \"Mi Tabla\" m ON m.\"id\" = T.id"},
        {"SELECT [a]]b], [x\"y] FROM #tmp", "SELECT \"a]b\", \"x\"\"y\" FROM \"#tmp\""},
        // Functions that SQLite spells otherwise or reads as keywords.
        {"SELECT ISNULL(a, 0), Isnull (b,'') FROM T", "SELECT IFNULL(a, 0), IFNULL (b,'') FROM T"},
        {"SELECT LEFT(a, 2), Right (a,1) FROM T LEFT JOIN U ON 1=1 RIGHT OUTER JOIN V ON 1=1",
         "SELECT \"left\"(a, 2), \"right\" (a,1) FROM T LEFT JOIN U ON 1=1 RIGHT OUTER JOIN V "
         "ON 1=1"},
        {"SELECT DATEADD(day, 1, f), datediff( MONTH , a, b), DATEPART(dw, f) FROM T",
         "SELECT DATEADD('day', 1, f), datediff( 'month' , a, b), DATEPART('dw', f) FROM T"},
        {"SELECT CONVERT(varchar(10), f, 103), convert(INT, '5'), CONVERT(decimal(18, 2), x)",
         "SELECT CONVERT('varchar(10)', f, 103), convert('int', '5'), CONVERT('decimal(18,2)', "
         "x)"},
        // Literals.
        {"SELECT * FROM T WHERE f = #03/15/2026# OR f = #2026-03-16 10:20:30#",
         "SELECT * FROM T WHERE f = '2026-03-15' OR f = '2026-03-16 10:20:30'"},
        {"SELECT #3/5/2026 10:20:30 PM#, #15/03/2026#, #1/2/26#",
         "SELECT '2026-03-05 22:20:30', '2026-03-15', '2026-01-02'"},
        {"SELECT N'Añil', n'x''y' FROM T", "SELECT 'Añil', 'x''y' FROM T"},
        // Nothing inside literals, quoted names or comments is touched.
        {"SELECT 'top 5 with(nolock) -- a+b dbo.x #1/2/2026# ISNULL(' AS \"top 1\" FROM T",
         "SELECT 'top 5 with(nolock) -- a+b dbo.x #1/2/2026# ISNULL(' AS \"top 1\" FROM T"},
        {"SELECT a -- TOP 5 with(nolock)\r\nFROM T /* SELECT TOP 1 /* nested */ x */ WHERE b = 1",
         "SELECT a FROM T WHERE b = 1"},
        {"SELECT [top 1 +] FROM [with(nolock)]", "SELECT \"top 1 +\" FROM \"with(nolock)\""},
        // `+` between texts.
        {"SELECT 'a' + b + c FROM T", "SELECT 'a' || b || c FROM T"},
        {"SELECT 'a+b' + c, '--' + d FROM T", "SELECT 'a+b' || c, '--' || d FROM T"},
        {"SELECT a + b, c + 1 FROM T", "SELECT a + b, c + 1 FROM T"},
        {"SELECT a + 'x', b + c FROM T", "SELECT a || 'x', b + c FROM T"},
        {"SELECT * FROM T WHERE a = 'x' + b AND c + d > 0",
         "SELECT * FROM T WHERE a = 'x' || b AND c + d > 0"},
        {"SELECT LTRIM(a) + ' - ' + RTRIM(b) + c FROM T",
         "SELECT LTRIM(a) || ' - ' || RTRIM(b) || c FROM T"},
        {"SELECT len(a + N'x') + 1, ('(' + a) + b FROM T",
         "SELECT len(a || 'x') + 1, ('(' || a) || b FROM T"},
        // SELECT … INTO.
        {"SELECT a, b INTO #tmp FROM T WHERE x = 1",
         "CREATE TEMP TABLE \"#tmp\" AS SELECT a, b FROM T WHERE x = 1"},
        {"SELECT TOP 5 * INTO dbo.Copia FROM T ORDER BY a",
         "CREATE TABLE Copia AS SELECT * FROM T ORDER BY a LIMIT 5"},
        // What the dialect does not know passes unchanged.
        {"DECLARE @n INT", "DECLARE @n INT"},
        {"SELECT TOP 10 PERCENT a FROM T", "SELECT TOP 10 PERCENT a FROM T"},
        {"SELECT a FROM T WHERE b ISNULL", "SELECT a FROM T WHERE b ISNULL"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        // Both sides are normalized, so only the words and symbols of the rewrite count, not its
        // blanks.
        EXPECT_EQ(Normalizar(Traducir(QString::fromUtf8(c.entrada))),
                  Normalizar(QString::fromUtf8(c.salida)));
    }
}

TEST(Dialecto, LosTokensCubrenElTextoExactamente) {
    // The text mixes every token kind with doubled quotes, doubled closing brackets, a #date#, a
    // variable, numbers, a line comment ending in CR LF and a block comment.
    const QString texto = QStringLiteral(
        "SELECT N'a''b', [c]]d], \"e\"\"f\", #3/15/2026#, @v, 1.5e3, 0x1F -- fin\r\n/*x*/;");
    QString rehecho;
    // Concatenating every token's slice, inicio and largo, in order must give back the input, so
    // tokens have no gaps or overlaps and their offsets are positions in the original text.
    for (const auto& t : ado::dialecto::Tokenizar(texto))
        rehecho += texto.mid(t.inicio, t.largo);
    EXPECT_EQ(rehecho, texto);
}

TEST(Dialecto, TextoIlegibleEsErrorDeSintaxis) {
    // Unclosed literals, bracketed or quoted names and block comments, plus a #date# with an
    // impossible month and day, must all be refused during translation itself.
    const char* casos[] = {"SELECT 'abc",   "SELECT N'abc",
                           "SELECT [abc",   "SELECT \"abc",
                           "SELECT 1 /* x", "SELECT * FROM T WHERE f = #13/45/2026#"};
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        try {
            ado::TraducirSqlServer(QString::fromUtf8(c));
            ADD_FAILURE() << "no error";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, -2147217900); // 0x80040E14
            // Every unreadable text reports the same native error, whichever kind of token was
            // left open.
            EXPECT_EQ(e.NativeError, 102);
            EXPECT_FALSE(e.Description.isEmpty());
        }
    }
}

// ---- Batches -----------------------------------------------------------------------------

QString Describir(const QVector<SentenciaSqlite>& r) {
    // Renders each piece so a whole batch compares as one string: Sql pieces normalized,
    // transaction pieces as markers, EXEC pieces with the procedure and its arguments.
    QStringList partes;
    for (const auto& s : r) {
        switch (s.clase) {
        case Clase::Sql:
            partes << Normalizar(s.sql);
            break;
        case Clase::Comenzar:
            partes << QStringLiteral("<BEGIN>");
            break;
        case Clase::Confirmar:
            partes << QStringLiteral("<COMMIT>");
            break;
        case Clase::Deshacer:
            partes << QStringLiteral("<ROLLBACK>");
            break;
        case Clase::Exec: {
            QStringList args;
            for (const auto& a : s.argumentos)
                args << (a.isNull() ? QStringLiteral("NULL")
                                    : QStringLiteral("%1:%2").arg(a.typeName(), a.toString()));
            partes << QStringLiteral("<EXEC %1(%2)>").arg(s.procedimiento, args.join(','));
            break;
        }
        }
    }
    // Pieces are joined with " ; "; a batch that yields no pieces renders as an empty string.
    return partes.join(QStringLiteral(" ; "));
}

// The cases show GO and SET lines dropped, a new statement keyword starting a new piece even with
// no separator, INSERT … SELECT and UNION kept whole, trigger bodies kept with their inner
// semicolons, and compared literals gaining COLLATE SQLSERVER.
TEST(Dialecto, LotesSePartenEnSentencias) {
    const struct {
        const char* lote;
        const char* sentencias;
    } casos[] = {
        {"SET NOCOUNT ON\r\nGO\r\nBEGIN TRANSACTION\r\nINSERT INTO T (a) VALUES (1)\r\nCOMMIT "
         "TRANSACTION",
         "<BEGIN> ; INSERT INTO T (a) VALUES (1) ; <COMMIT>"},
        {"BEGIN TRANSACTION \r\r\rINSERT INTO T (a) VALUES ('x')\rUPDATE T SET a = 'y' WHERE a "
         "= 'x'\r",
         "<BEGIN> ; INSERT INTO T (a) VALUES ('x') ; UPDATE T SET a = 'y' COLLATE SQLSERVER WHERE "
         "a = 'x' COLLATE SQLSERVER"},
        {"INSERT INTO T (a) SELECT a FROM U WHERE a IN (SELECT a FROM V)",
         "INSERT INTO T (a) SELECT a FROM U WHERE a IN (SELECT a FROM V)"},
        {"INSERT INTO T VALUES (1) SELECT * FROM T", "INSERT INTO T VALUES (1) ; SELECT * FROM T"},
        {"DELETE FROM T; DELETE FROM U;;", "DELETE FROM T ; DELETE FROM U"},
        {"SELECT a FROM T UNION ALL SELECT a FROM U", "SELECT a FROM T UNION ALL SELECT a FROM U"},
        {"CREATE VIEW V1 AS\r\nSELECT a FROM T", "CREATE VIEW V1 AS SELECT a FROM T"},
        {"CREATE TRIGGER TR AFTER INSERT ON T BEGIN UPDATE U SET n = CASE WHEN n > 0 THEN n + 1 "
         "ELSE 1 END; DELETE FROM W; END",
         "CREATE TRIGGER TR AFTER INSERT ON T BEGIN UPDATE U SET n = CASE WHEN n > 0 THEN n + 1 "
         "ELSE 1 END; DELETE FROM W; END"},
        {"ALTER TABLE T ADD b INT\rALTER TABLE T DROP COLUMN c",
         "ALTER TABLE T ADD b INT ; ALTER TABLE T DROP COLUMN c"},
        {"ALTER TABLE T ALTER COLUMN c INT\rDROP TABLE U",
         "ALTER TABLE T ALTER COLUMN c INT ; DROP TABLE U"},
        {"CREATE TABLE T2 (a INT REFERENCES T(a) ON DELETE SET NULL) DROP TABLE T3",
         "CREATE TABLE T2 (a INT REFERENCES T(a) ON DELETE SET NULL) ; DROP TABLE T3"},
        {"UPDATE T SET a = 1 SET NOCOUNT OFF", "UPDATE T SET a = 1"},
        {"SET ANSI_NULLS ON SET QUOTED_IDENTIFIER ON SELECT 1", "SELECT 1"},
        {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED\rSELECT 1", "SELECT 1"},
        {"BEGIN TRAN\rCOMMIT\rBEGIN TRANSACTION x\rROLLBACK TRAN x\rGO",
         "<BEGIN> ; <COMMIT> ; <BEGIN> ; <ROLLBACK>"},
        {"INSERT OR ROLLBACK INTO T VALUES (1)", "INSERT OR ROLLBACK INTO T VALUES (1)"},
        {"EXEC QV_RECONS_ESTADISTICASCPRA_MES_PASO1 'C'",
         "<EXEC QV_RECONS_ESTADISTICASCPRA_MES_PASO1(QString:C)>"},
        {"EXECUTE dbo.P N'x''y', -2, 1.5, NULL, #03/15/2026#, abc",
         "<EXEC P(QString:x'y,qlonglong:-2,double:1.5,NULL,QString:2026-03-15,QString:abc)>"},
        {"EXEC [dbo].[Mi Proc]\rEXEC P @a = 'x', @b = 2 OUTPUT",
         "<EXEC Mi Proc()> ; <EXEC P(QString:x,qlonglong:2)>"},
        {"EXEC ('SELECT 1')", "EXEC ('SELECT 1')"},
        {"", ""},
        {" \r\n ; ;\r\n-- nada\r\n", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lote);
        // An empty batch, or one of only blanks, semicolons and comments, must yield no pieces at
        // all.
        EXPECT_EQ(Describir(ado::TraducirSqlServer(QString::fromUtf8(c.lote))),
                  QString::fromUtf8(c.sentencias));
    }
}

TEST(Dialecto, TransaccionEnLlamadasSeparadasConfirmaODeshace) {
    // A transaction begun in one call must outlive it, with the outcome decided by a later call.
    Base base;
    ASSERT_EQ(base.Ejecutar("CREATE TABLE T (a TEXT COLLATE SQLSERVER)"), "");
    const QString script = QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO T (a) VALUES "
                                          "('x')\rINSERT INTO T (a) VALUES ('y')\r");
    base.Correr(script);
    // sqlite3_get_autocommit returns zero while a transaction is open, so the BEGIN of the script
    // is still in force after its inserts.
    EXPECT_EQ(sqlite3_get_autocommit(base.db()), 0); // the transaction stays open
    // Rolling back in a separate call discards both inserts, hence a count of 0.
    base.Correr(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(base.Filas("SELECT count(*) FROM T"), QStringList{"0"});

    base.Correr(script);
    // Committing instead keeps both rows; autocommit is nonzero again once the transaction has
    // ended.
    base.Correr(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(base.Filas("SELECT a FROM T ORDER BY a"), (QStringList{"x", "y"}));
    EXPECT_NE(sqlite3_get_autocommit(base.db()), 0);
}

// ---- Functions ---------------------------------------------------------------------------

TEST(Dialecto, FuncionesBajoUnRelojFijo) {
    // Fixes getdate(), so every date result below can be written out exactly.
    pruebas::RelojFijo reloj(kMomento);
    const struct {
        const char* expresion; // SQL Server text after SELECT
        const char* valor;
    } casos[] = {
        {"getdate()", "2026-03-15 10:20:30"},
        {"GETDATE ( )", "2026-03-15 10:20:30"},
        {"len('ab  ')", "2"},
        {"len('  ab')", "4"},
        {"len(N'áéí')", "3"},
        {"len('')", "0"},
        {"len(NULL)", "NULL"},
        {"len(12345)", "5"},
        {"charindex('B', 'abc')", "2"},
        {"charindex('x', 'abc')", "0"},
        {"charindex('a', 'banana', 3)", "4"},
        {"charindex(N'É', N'café')", "4"},
        {"charindex(NULL, 'abc')", "NULL"},
        {"year('2026-03-15')", "2026"},
        {"month('2026-03-15 10:20:30')", "3"},
        {"day(getdate())", "15"},
        {"year(#12/31/2025#)", "2025"},
        {"dateadd(day, 1, '2026-02-28')", "2026-03-01"},
        {"DATEADD(dd, -1, '2026-03-01')", "2026-02-28"},
        {"dateadd(month, 1, '2026-01-31')", "2026-02-28"},
        {"dateadd(year, -1, '2024-02-29')", "2023-02-28"},
        {"dateadd(hour, 2, '2026-03-15 23:30:00')", "2026-03-16 01:30:00"},
        {"dateadd(minute, 90, '2026-03-15')", "2026-03-15 01:30:00"},
        {"dateadd(day, 1, getdate())", "2026-03-16 10:20:30"},
        {"dateadd(week, 2, '2026-03-15')", "2026-03-29"},
        {"datediff(day, '2026-03-15 23:59:00', '2026-03-16 00:01:00')", "1"},
        {"datediff(day, '2026-03-16', '2026-03-15')", "-1"},
        {"datediff(month, '2025-12-31', '2026-01-01')", "1"},
        {"datediff(year, '2025-12-31', '2026-01-01')", "1"},
        {"datediff(week, '2026-03-14', '2026-03-15')", "1"}, // Saturday to Sunday
        {"datediff(week, '2026-03-15', '2026-03-21')", "0"},
        {"datediff(hour, '2026-03-15 10:59:00', '2026-03-15 11:00:00')", "1"},
        {"datediff(minute, '2026-03-15 10:00:59', '2026-03-15 10:01:00')", "1"},
        {"datediff(second, '2026-03-15', '2026-03-15 00:01:05')", "65"},
        {"datepart(dw, '2026-03-15')", "1"},
        {"datepart(quarter, '2026-08-01')", "3"},
        {"convert(varchar(10), '2026-03-15 10:20:30', 103)", "15/03/2026"},
        {"CONVERT(VARCHAR, getdate(), 112)", "20260315"},
        {"convert(varchar(8), getdate(), 108)", "10:20:30"},
        {"convert(nvarchar, 12)", "12"},
        {"convert(char(5), 'ab') + '|'", "ab   |"},
        {"convert(varchar(3), 'abcdef')", "abc"},
        {"convert(int, ' 42 ')", "42"},
        {"convert(int, 7.9)", "7"},
        {"convert(decimal(18,2), '2.5')", "2.5"},
        {"convert(datetime, '15/03/2026', 103)", "2026-03-15"},
        {"convert(datetime, '03/15/2026 10:20', 101)", "2026-03-15 10:20:00"},
        {"convert(date, '2026-03-15 10:20:30')", "2026-03-15"},
        {"convert(varchar(10), NULL, 103)", "NULL"},
        {"LEFT('abcd', 2) + '-' + RIGHT('abcd', 2)", "ab-cd"},
        {"left(N'ñandú', 3)", "ñan"},
        {"right('ab', 5)", "ab"},
        {"upper(N'ñandú')", "ÑANDÚ"},
        {"lower(N'ÁRBOL')", "árbol"},
        {"ISNULL(NULL, 'x')", "x"},
    };
    // One database serves every case because the expressions read nothing and write nothing.
    Base base;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.expresion);
        // Going through Correr means the rewrites run first, such as quoting the DATEADD unit or
        // renaming LEFT, before the registered functions see the values.
        EXPECT_EQ(base.Correr(QStringLiteral("SELECT ") + QString::fromUtf8(c.expresion)),
                  QStringList{QString::fromUtf8(c.valor)});
    }
}

TEST(Dialecto, FuncionesRechazanLoQueSqlServerRechaza) {
    // Each expression must fail inside SQLite, at prepare or while stepping, instead of returning
    // a guessed value.
    Base base;
    const char* casos[] = {
        "SELECT year('no es fecha')",      "SELECT dateadd(fortnight, 1, '2026-01-01')",
        "SELECT convert(int, 'abc')",      "SELECT left('abc', -1)",
        "SELECT 'a' LIKE 'a' ESCAPE 'xy'", "SELECT convert(datetime, '31/02/2026', 103)",
    };
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        QString error;
        // The error pointer makes Filas hand the message back instead of failing, and a non-empty
        // message is the pass condition.
        base.Filas(Traducir(QString::fromUtf8(c)), &error);
        EXPECT_FALSE(error.isEmpty());
    }
}

// ---- Collation and LIKE ------------------------------------------------------------------

TEST(Dialecto, ColacionComparaComoSqlServer) {
    Base base;
    // Only the column carries the collation, so the first query checks column collation and the
    // second checks an explicit COLLATE on a literal.
    ASSERT_EQ(base.Ejecutar("CREATE TABLE C (t TEXT COLLATE SQLSERVER)"), "");
    const struct {
        const char* condicion;
        bool cumple;
    } casos[] = {
        {"'ABC' = 'abc '", true}, {"'abc' = ' abc'", false},         {"'á' = 'Á'", true},
        {"'a' = 'á'", false},     {"'b' BETWEEN 'A' AND 'Z'", true}, {"'ñ' = 'Ñ'", true},
        {"'Ábaco' < 'b'", true},  {"'abc' < 'ABD'", true},           {"'' = '   '", true},
        {"'x' > ''", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.condicion);
        // Both on a column of the collation and with COLLATE written out.
        const QString condicion = QString::fromUtf8(c.condicion);
        // The condition splits at its first blank: "'ABC' = 'abc '" stores 'ABC' and then appends
        // "= 'abc '" after column t, so each left operand is written without inner blanks.
        const QString izquierda = condicion.section(QLatin1Char(' '), 0, 0);
        const QString resto = condicion.section(QLatin1Char(' '), 1);
        // The table is emptied each time, so the count is 1 exactly when the single stored value
        // meets the condition.
        ASSERT_EQ(base.Ejecutar("DELETE FROM C; INSERT INTO C VALUES (" + izquierda + ")"), "");
        EXPECT_EQ(base.Filas("SELECT count(*) FROM C WHERE t " + resto),
                  QStringList{c.cumple ? "1" : "0"});
        EXPECT_EQ(base.Filas("SELECT " + izquierda + " COLLATE SQLSERVER " + resto),
                  QStringList{c.cumple ? "1" : "0"});
    }
    // Order: accents after the bare letter, before the next letter; case does not count.
    ASSERT_EQ(base.Ejecutar("DELETE FROM C; INSERT INTO C VALUES ('b'), ('Á'), ('a'), ('Z'), "
                            "('ábaco'), ('abaco'), ('C ')"),
              "");
    // Bare letters sort before their accented forms and before the next letter, upper and lower
    // case interleave, and the trailing blank in "C " does not move it.
    EXPECT_EQ(base.Filas("SELECT t FROM C ORDER BY t"),
              (QStringList{"a", "Á", "abaco", "ábaco", "b", "C ", "Z"}));
}

TEST(Dialecto, ClavesConLaColacionNoAdmitenDuplicadosPorMayusculasOBlancos) {
    Base base;
    // The primary key's uniqueness check uses the column's collation, not byte equality.
    ASSERT_EQ(base.Ejecutar("CREATE TABLE K (CLAVE TEXT PRIMARY KEY COLLATE SQLSERVER)"), "");
    ASSERT_EQ(base.Ejecutar("INSERT INTO K VALUES ('Añil')"), "");
    // 'AÑIL  ' differs from 'Añil' only in case and trailing blanks, which the collation ignores,
    // so the insert is refused as a duplicate.
    EXPECT_NE(base.Ejecutar("INSERT INTO K VALUES ('AÑIL  ')"), "");
    EXPECT_EQ(base.Ejecutar("INSERT INTO K VALUES ('Anil')"), ""); // accents count
    // The lookup finds the stored spelling, not the spelling the query used.
    EXPECT_EQ(base.Filas("SELECT CLAVE FROM K WHERE CLAVE = 'añil'"), QStringList{"Añil"});
}

TEST(Dialecto, LikeSinDistinguirMayusculasMasAllaDeAscii) {
    // LIKE goes through Correr so its translated form runs, including the ESCAPE and bracket
    // classes.
    Base base;
    const struct {
        const char* condicion;
        const char* valor;
    } casos[] = {
        {"'ÁB' LIKE 'áb%'", "1"},
        {"'abc' LIKE 'AB_'", "1"},
        {"'a' LIKE 'á'", "0"},
        {"'xxAxxBxx' LIKE '%a%b%'", "1"},
        {"'ab' LIKE '%a%b%c'", "0"},
        {"'b' LIKE '[a-c]'", "1"},
        {"'B' LIKE '[a-c]'", "1"},
        {"'d' LIKE '[^a-c]'", "1"},
        {"'d' LIKE '[abc]'", "0"},
        {"'[x' LIKE '[x'", "1"},
        {"'50%' LIKE '50!%' ESCAPE '!'", "1"},
        {"'500' LIKE '50!%' ESCAPE '!'", "0"},
        {"'a_b' LIKE 'a[_]b'", "1"},
        {"'x' LIKE NULL", "NULL"},
        {"'Ferretería' NOT LIKE '%FERRETERIA%'", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.condicion);
        // Each result is one row with one column: 1 or 0, or NULL when the pattern is null.
        EXPECT_EQ(base.Correr(QStringLiteral("SELECT ") + QString::fromUtf8(c.condicion)),
                  QStringList{QString::fromUtf8(c.valor)});
    }
}

TEST(Dialecto, FechasIsoSeComparanComoFechas) {
    Base base;
    // FECHA has no collation: these dates compare as plain text, which orders ISO dates correctly.
    ASSERT_EQ(base.Ejecutar("CREATE TABLE M (FECHA TEXT)"), "");
    ASSERT_EQ(base.Ejecutar("INSERT INTO M VALUES ('2026-02-28'), ('2026-03-01 08:00:00'), "
                            "('2026-03-31 23:59:59'), ('2026-04-01')"),
              "");
    // The #…# literals become ISO texts; '2026-04-01' equals the upper bound and is left out by <,
    // while '2026-03-01 08:00:00' sorts after '2026-03-01' because it is longer with the same
    // start.
    EXPECT_EQ(base.Correr("SELECT FECHA FROM M WHERE FECHA >= #03/01/2026# AND FECHA < "
                          "#04/01/2026# ORDER BY FECHA"),
              (QStringList{"2026-03-01 08:00:00", "2026-03-31 23:59:59"}));
    // month and year read both date-only and date-time texts; two rows fall in March.
    EXPECT_EQ(base.Correr("SELECT count(*) FROM M WHERE month(FECHA) = 3 AND year(FECHA) = 2026"),
              QStringList{"2"});
    // dateadd gives '2026-03-31', and '2026-03-31 23:59:59' compares greater because it extends
    // that text.
    EXPECT_EQ(base.Correr("SELECT FECHA FROM M WHERE FECHA > dateadd(day, -1, '2026-04-01') "
                          "ORDER BY FECHA"),
              (QStringList{"2026-03-31 23:59:59", "2026-04-01"}));
}

} // namespace

// Defined outside the anonymous namespace, yet it still uses Base and Traducir, which are visible
// to the rest of this file.
TEST(Dialecto, LiteralesComparadosLlevanLaColacionAunqueLaColumnaEsteEnvuelta) {
    Base base;
    // Values carry a trailing blank ('Peón ') and mixed case to show that the comparisons below go
    // through the collation.
    ASSERT_EQ(base.Ejecutar("CREATE TABLE U (NOMBRE TEXT COLLATE SQLSERVER);"
                            "INSERT INTO U VALUES ('JEFE'), ('Peón '), ('ana')"),
              "");
    // Each case is SQL Server text with its expected single-row, single-column result.
    const struct {
        const char* sql;
        const char* filas;
    } casos[] = {
        {"SELECT count(*) FROM U WHERE LTRIM(RTRIM(NOMBRE)) = 'jefe'", "1"},
        {"SELECT count(*) FROM U WHERE 'PEÓN' = LTRIM(RTRIM(NOMBRE))", "1"},
        {"SELECT count(*) FROM U WHERE UPPER(NOMBRE) <> 'jefe'", "2"},
        {"SELECT count(*) FROM U WHERE LTRIM(NOMBRE) BETWEEN 'A' AND 'jz'", "2"},
        {"SELECT count(*) FROM U WHERE LTRIM(NOMBRE) = N'Ana'", "1"},
        // Only compared literals change: a selected or inserted one keeps its bytes.
        {"SELECT 'abc'", "abc"},
    };
    // In SQLite a function result such as LTRIM(RTRIM(NOMBRE)) loses the column's collation, so
    // these counts hold only because translation adds COLLATE SQLSERVER to the compared literal;
    // for example UPPER(NOMBRE) <> 'jefe' excludes 'JEFE' and counts 2.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // The translated text runs through Filas directly, since every case is exactly one Sql
        // piece.
        EXPECT_EQ(base.Filas(Traducir(QString::fromUtf8(c.sql))),
                  QStringList{QString::fromUtf8(c.filas)});
    }
}

// #m/d/yy#: two-digit years at the century cut-off, 00-29 this century and 30-99 the last.
TEST(Dialecto, FechasNumeralConAnioDeDosCifras) {
    // Each case pairs an m/d/yy text, without the # marks, with the ISO date expected.
    const struct {
        const char* fecha;
        const char* iso;
    } casos[] = {
        {"1/2/29", "2029-01-02"},
        {"1/2/30", "1930-01-02"},
        {"12/31/99", "1999-12-31"},
        {"2/29/00", "2000-02-29"},
    };
    // 2/29/00 converts because 00 falls in this century and 2000 is a leap year.
    for (const auto& c : casos)
        EXPECT_EQ(ado::dialecto::FechaHashAIso(QString::fromLatin1(c.fecha)),
                  QString::fromLatin1(c.iso))
            << c.fecha;
}
