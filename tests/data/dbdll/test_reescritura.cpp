// Statement rewriting: restricted views, the "@Admin_" marker, the Oracle dialect and the
// cutting of batches for Oracle.
#include "Fixtura.h"

#include "data/TextoSQL.h"

using fixtura::PruebaDB;

namespace {
// admin and confidencialidad are passed straight to SinonimosRestringidos. entrada is the text
// before rewriting and salida the expected text after.
struct Caso {
    const char* nombre;
    bool admin;
    bool confidencialidad;
    QString entrada;
    QString salida;
};
} // namespace

// A listed name is replaced by its restricted view only as a whole word, matched in any case. The
// word may be bounded by a blank, parenthesis, comma, dot, bracket, brace or the end of the text,
// so MA_CUENTAS_X stays. The replacement is always written in upper case. Most views are the name
// with SS_ in front, but AC_CUENTASDIARIO_CCOSTO becomes SS_AC_CUENTAS_DIARIO_CCOSTO.
TEST_F(PruebaDB, SS_TSinonimos) {
    // Behaviour the cases fix: the @Admin_ marker, in any case, is removed and names the real
    // object. Once a statement carries a marker, MA_CUENTAS is not swapped, and SS_MA_CUENTAS even
    // becomes MA_CUENTAS, while V_TA_FAMILIAS is still swapped. MV_ASIENTOS keeps MA_CUENTAS real
    // unless confidentiality is on, in which case both are swapped. An administrator gets only the
    // markers removed. Literals, doubled quotes and comments are never touched. An unclosed
    // literal does not stop the swap before it.
    const Caso casos[] = {
        // The five textual forms and the report field reference.
        {"blanco y blanco", false, false, "SELECT * FROM MA_CUENTAS WHERE 1=1",
         "SELECT * FROM SS_MA_CUENTAS WHERE 1=1"},
        {"parentesis y blanco", false, false, "SELECT * FROM (MA_CUENTAS A)",
         "SELECT * FROM (SS_MA_CUENTAS A)"},
        {"blanco y punto", false, false, "SELECT MA_CUENTAS.CODIGO FROM X",
         "SELECT SS_MA_CUENTAS.CODIGO FROM X"},
        {"parentesis y punto", false, false, "SELECT MAX(MA_CUENTAS.CODIGO) FROM X",
         "SELECT MAX(SS_MA_CUENTAS.CODIGO) FROM X"},
        {"coma y punto", false, false, "SELECT A,MA_CUENTAS.NOMBRE FROM X",
         "SELECT A,SS_MA_CUENTAS.NOMBRE FROM X"},
        {"referencia de informe", false, false, "{MA_CUENTAS.CODIGO} = 'X'",
         "{SS_MA_CUENTAS.CODIGO} = 'X'"},
        {"sin distinguir mayusculas", false, false, "select * from ma_cuentas where 1=1",
         "select * from SS_MA_CUENTAS where 1=1"},
        // End of text and brackets are swapped too.
        {"fin del texto", false, false, "SELECT * FROM MA_CUENTAS", "SELECT * FROM SS_MA_CUENTAS"},
        {"entre corchetes", false, false, "SELECT * FROM [MA_CUENTAS] C",
         "SELECT * FROM [SS_MA_CUENTAS] C"},
        // The other objects.
        {"deposito, familias y cajas", false, false,
         "SELECT * FROM V_TA_DEPOSITO D, V_TA_FAMILIAS F, V_TA_CAJAS C",
         "SELECT * FROM SS_V_TA_DEPOSITO D, SS_V_TA_FAMILIAS F, SS_V_TA_CAJAS C"},
        {"cuentas diario y centro de costo", false, false,
         "SELECT * FROM AC_CUENTASDIARIO A JOIN AC_CUENTASDIARIO_CCOSTO B ON 1=1",
         "SELECT * FROM SS_AC_CUENTASDIARIO A JOIN SS_AC_CUENTAS_DIARIO_CCOSTO B ON 1=1"},
        // The suite's views that read accounts, families or the statistics, as the lookups
        // and the report engine name them (quoted names and their aliases alike).
        {"vistas de consulta", false, false,
         "SELECT * FROM VT_CLIENTES C, VT_PROVEEDORES P, V_MA_ARTICULOS A, VT_MA_ARTICULOS B, "
         "VT_FAMILIAS_NIVELES N",
         "SELECT * FROM SS_VT_CLIENTES C, SS_VT_PROVEEDORES P, SS_V_MA_ARTICULOS A, "
         "SS_VT_MA_ARTICULOS B, SS_VT_FAMILIAS_NIVELES N"},
        {"vistas de estadisticas", false, false,
         "SELECT \"VT_RankingConsumo\".\"CONSUMO\" FROM \"VT_RankingConsumo\" AS "
         "\"VT_RankingConsumo\", VT_RankingConsumo_Cliente, VT_RankingConsumoMes, "
         "VT_RankingConsumo_ClienteMes",
         "SELECT \"SS_VT_RankingConsumo\".\"CONSUMO\" FROM \"SS_VT_RankingConsumo\" AS "
         "\"SS_VT_RankingConsumo\", SS_VT_RankingConsumo_Cliente, SS_VT_RankingConsumoMes, "
         "SS_VT_RankingConsumo_ClienteMes"},
        {"administrador lee las vistas de la suite", true, false,
         "SELECT * FROM VT_PROVEEDORES, VT_RankingConsumo",
         "SELECT * FROM VT_PROVEEDORES, VT_RankingConsumo"},
        {"nombres mas largos no se tocan", false, false, "SELECT * FROM MA_CUENTAS_X ",
         "SELECT * FROM MA_CUENTAS_X "},
        // The marker.
        {"marca de cuentas", false, false, "SELECT * FROM @Admin_MA_CUENTAS A, MA_CUENTAS B",
         "SELECT * FROM MA_CUENTAS A, MA_CUENTAS B"},
        {"marca en minusculas lee cuentas reales", false, false,
         "SELECT * FROM @admin_V_TA_CAJAS C, MA_CUENTAS M, SS_MA_CUENTAS S",
         "SELECT * FROM V_TA_CAJAS C, MA_CUENTAS M, MA_CUENTAS S"},
        {"marca de otro objeto", false, false, "SELECT * FROM @Admin_V_TA_DEPOSITO, V_TA_FAMILIAS ",
         "SELECT * FROM V_TA_DEPOSITO, SS_V_TA_FAMILIAS "},
        // MV_ASIENTOS and the confidentiality setting.
        {"asientos sin confidencialidad", false, false,
         "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C ",
         "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C "},
        {"asientos sin confidencialidad quita marcas", false, false,
         "SELECT * FROM MV_ASIENTOS A, @Admin_V_TA_CAJAS C ",
         "SELECT * FROM MV_ASIENTOS A, V_TA_CAJAS C "},
        {"asientos con confidencialidad", false, true, "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C ",
         "SELECT * FROM SS_MV_ASIENTOS A, SS_MA_CUENTAS C "},
        // Administrator.
        {"administrador", true, true, "SELECT * FROM @Admin_MA_CUENTAS, MA_CUENTAS, MV_ASIENTOS ",
         "SELECT * FROM MA_CUENTAS, MA_CUENTAS, MV_ASIENTOS "},
        // What a user typed is data, never a marker nor a name.
        {"marca dentro de un literal", false, false,
         "SELECT * FROM MA_CUENTAS WHERE NOMBRE = '@admin_x'",
         "SELECT * FROM SS_MA_CUENTAS WHERE NOMBRE = '@admin_x'"},
        {"asientos dentro de un literal", false, false,
         "SELECT * FROM MA_CUENTAS WHERE NOMBRE = 'MV_ASIENTOS'",
         "SELECT * FROM SS_MA_CUENTAS WHERE NOMBRE = 'MV_ASIENTOS'"},
        {"tabla dentro de un literal", false, false,
         "UPDATE T SET OBS = ' FROM MA_CUENTAS ' WHERE 1=1",
         "UPDATE T SET OBS = ' FROM MA_CUENTAS ' WHERE 1=1"},
        {"literal con comillas dobladas", false, false,
         "SELECT * FROM MA_CUENTAS WHERE N = 'it''s @Admin_MA_CUENTAS '",
         "SELECT * FROM SS_MA_CUENTAS WHERE N = 'it''s @Admin_MA_CUENTAS '"},
        {"marca en un comentario", false, false, "SELECT * FROM MA_CUENTAS -- @Admin_\n",
         "SELECT * FROM SS_MA_CUENTAS -- @Admin_\n"},
        {"administrador no toca literales", true, false, "SELECT '@Admin_X' FROM @Admin_T",
         "SELECT '@Admin_X' FROM T"},
        // A literal left open cannot hide a table from the restricted views.
        {"literal sin cerrar", false, false, "SELECT * FROM MA_CUENTAS WHERE N = 'x",
         "SELECT * FROM SS_MA_CUENTAS WHERE N = 'x"},
    };
    // Passing every optional view makes the database look as if it defines all restricted views.
    // This isolates the text rules from the view list.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A database that defines every restricted view.
        EXPECT_EQ(DB_Dll::SinonimosRestringidos(c.entrada, c.admin, c.confidencialidad,
                                                DB_Dll::VistasRestringidasOpcionales()),
                  c.salida);
    }
}

// The views that only some databases define are swapped only when the database has them; the
// tables of every database are swapped always.
TEST_F(PruebaDB, SinonimosSegunLasVistasDeLaBase) {
    // The statement mixes a table that is always swapped (MA_CUENTAS) with two views that are
    // swapped only if the database lists their restricted form.
    const QString sql = QStringLiteral(
        "SELECT * FROM VT_PROVEEDORES P JOIN MA_CUENTAS C ON 1=1, VT_RankingConsumo R");
    // The list is compared by exact name in any case. SS_VT_RankingConsumoMes does not switch on
    // VT_RankingConsumo even though one name starts with the other.
    const struct {
        const char* nombre;
        QStringList vistas;
        QString salida;
    } casos[] = {
        {"ninguna",
         {},
         "SELECT * FROM VT_PROVEEDORES P JOIN SS_MA_CUENTAS C ON 1=1, VT_RankingConsumo R"},
        {"una, sin distinguir mayusculas",
         {"ss_vt_proveedores"},
         "SELECT * FROM SS_VT_PROVEEDORES P JOIN SS_MA_CUENTAS C ON 1=1, VT_RankingConsumo R"},
        {"la de otro objeto no cuenta",
         {"SS_VT_RankingConsumoMes"},
         "SELECT * FROM VT_PROVEEDORES P JOIN SS_MA_CUENTAS C ON 1=1, VT_RankingConsumo R"},
        {"todas", DB_Dll::VistasRestringidasOpcionales(),
         "SELECT * FROM SS_VT_PROVEEDORES P JOIN SS_MA_CUENTAS C ON 1=1, SS_VT_RankingConsumo R"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Whatever the list holds, a marked name comes out as the plain object.
        EXPECT_EQ(DB_Dll::SinonimosRestringidos(sql, false, false, c.vistas), c.salida);
        // The marker still asks for the object itself.
        EXPECT_EQ(
            DB_Dll::SinonimosRestringidos(QStringLiteral("SELECT * FROM @Admin_VT_PROVEEDORES"),
                                          false, false, c.vistas),
            QStringLiteral("SELECT * FROM VT_PROVEEDORES"));
    }
}

// Expected rewrites: TOP n with ORDER BY or GROUP BY wraps the query and filters ROWNUM outside.
// TOP n with a WHERE appends AND ROWNUM <= n, and with neither it adds WHERE ROWNUM <= n.
// with(nolock) is dropped. A bare column compared with a date literal is wrapped in
// TO_DATE(TO_CHAR(...)), while T.FECHA is not. The ISO literal '2024-03-01' becomes '01/03/2024'.
// An empty-string comparison becomes IS NULL. Literals and words containing TOP, like LAPTOP, stay
// as they are.
TEST_F(PruebaDB, ORACLE_Dicc) {
    const std::pair<QString, QString> casos[] = {
        {"len", "LENGTH"},
        {"codigo", "codigo"},
        {"SELECT TOP 10 CODIGO FROM MA_ARTICULOS ORDER BY CODIGO",
         "SELECT * FROM (SELECT CODIGO FROM MA_ARTICULOS ORDER BY CODIGO) WHERE ROWNUM <= 10"},
        {"SELECT TOP 3 RUBRO, COUNT(*) FROM T with(nolock) GROUP BY RUBRO",
         "SELECT * FROM (SELECT RUBRO, COUNT(*) FROM T GROUP BY RUBRO) WHERE ROWNUM <= 3"},
        {"select top 1 * from T with(nolock) where A = 1",
         "select * from T where A = 1 AND ROWNUM <= 1"},
        {"SELECT TOP 5 A FROM T", "SELECT A FROM T WHERE ROWNUM <= 5"},
        {"SELECT LEN(NOMBRE), LEN  (X) FROM T", "SELECT LENGTH(NOMBRE), LENGTH(X) FROM T"},
        {"SELECT A FROM T WHERE FECHA >= '01/02/2024' AND T.FECHA < '2024-03-01'",
         "SELECT A FROM T WHERE TO_DATE(TO_CHAR(FECHA,'DD/MM/YYYY'),'DD/MM/YYYY') >= "
         "TO_DATE('01/02/2024','DD/MM/YYYY') AND T.FECHA < TO_DATE('01/03/2024','DD/MM/YYYY')"},
        {"SELECT getDate() FROM DUAL", "SELECT SYSDATE FROM DUAL"},
        {"SELECT [MI CAMPO] FROM [MI TABLA]", "SELECT \"MI CAMPO\" FROM \"MI TABLA\""},
        {"SELECT ISNULL(A,0), SUBSTRING(B,1,2), Charindex('x',B) FROM T",
         "SELECT NVL(A,0), SUBSTR(B,1,2), InStr('x',B) FROM T"},
        {"SELECT CONVERT(NVARCHAR,FECHAALTA,103), CONVERT(INT,B) FROM T",
         "SELECT TO_CHAR(FECHAALTA,'DD/MM/YYYY'), TO_NUMBER(B) FROM T"},
        {"SELECT A FROM T WHERE B = '' AND C=''",
         "SELECT A FROM T WHERE B  IS NULL  AND C IS NULL "},
        {"SELECT A FROM T WHERE NOTA = 'top 5 ISNULL( LEN( getdate() [x]'",
         "SELECT A FROM T WHERE NOTA = 'top 5 ISNULL( LEN( getdate() [x]'"},
        {"SELECT LAPTOP FROM T", "SELECT LAPTOP FROM T"},
        {"SELECT [top] FROM T", "SELECT \"top\" FROM T"},
        {"SELECT [a]]b] FROM T", "SELECT \"a]b\" FROM T"},
    };
    DB_Dll db;
    // ORACLE_Dicc rewrites only when the connection string names an Oracle provider, so this
    // string turns the dialect on for every case.
    db.gConnString =
        QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;");
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(db.ORACLE_Dicc(entrada), salida) << entrada.toStdString();
}

// Oracle is recognised by the provider value alone, with spaces allowed around '='. "ORACLE" in
// the server, database or user of a SQLOLEDB string does not count. When the dialect is off,
// ORACLE_Dicc returns its input unchanged, as "len" shows.
TEST_F(PruebaDB, OracleSeReconocePorElProveedor) {
    const std::pair<QString, bool> cadenas[] = {
        {"Provider=OraOLEDB.Oracle.1;Data Source=X;", true},
        {"PROVIDER = MSDAORA; Data Source=X", true},
        {"PROVIDER=SQLOLEDB;Server=ORACLESRV;Database =ORACLEDB;UId=ORACLE;Pwd=x;", false},
        {"ORACLE", false},
        {"", false},
    };
    for (const auto& [cadena, oracle] : cadenas) {
        EXPECT_EQ(EsCadenaOracle(cadena), oracle) << cadena.toStdString();
        DB_Dll db;
        db.gConnString = cadena;
        EXPECT_EQ(db.ORACLE_Dicc(QStringLiteral("len")), oracle ? "LENGTH" : "len");
    }
}

// The batch is cut into Oracle statements. BEGIN TRANSACTION or BEGIN TRANS becomes SET
// TRANSACTION, and COMMIT or ROLLBACK TRANSACTION becomes COMMIT or ROLLBACK. SET NOCOUNT ON, GO
// and text before the first recognised statement are dropped. An IF [NOT] EXISTS (...) head
// becomes a piece of its own. Words inside literals and longer words like COMMITTED or GOAL do not
// cut. A lone SELECT gives no pieces.
TEST(CortarLoteOracle, Casos) {
    const std::pair<QString, QStringList> casos[] = {
        {"SET NOCOUNT ON\r\nGO\r\nBEGIN TRANSACTION\r\nINSERT INTO T VALUES (1)\r\nCOMMIT "
         "TRANSACTION",
         {"SET TRANSACTION", "INSERT INTO T VALUES (1)", "COMMIT"}},
        {"BEGIN TRANS UPDATE T SET A = 1 ROLLBACK TRANS",
         {"SET TRANSACTION", "UPDATE T SET A = 1", "ROLLBACK"}},
        {"basura INSERT INTO T (N) VALUES ('a DELETE b; COMMIT')\r\nUPDATE T SET E = 'X'",
         {"INSERT INTO T (N) VALUES ('a DELETE b; COMMIT')", "UPDATE T SET E = 'X'"}},
        {"UPDATE T SET COMMITTED = 1, GOAL = 2", {"UPDATE T SET COMMITTED = 1, GOAL = 2"}},
        {"IF NOT EXISTS (SELECT 1 FROM T) INSERT INTO T VALUES (1)",
         {"IF NOT EXISTS (SELECT 1 FROM T)", "INSERT INTO T VALUES (1)"}},
        {"IF EXISTS (SELECT 1) DROP TABLE X", {"IF EXISTS (SELECT 1)", "DROP TABLE X"}},
        {"INSERT INTO T VALUES ('linea1\r\nlinea2')",
         {"INSERT INTO T VALUES ('linea1\r\nlinea2')"}},
        {"GRANT SELECT ON T TO U", {"GRANT SELECT ON T TO U"}},
        {"SELECT 1", {}},
    };
    for (const auto& [lote, piezas] : casos)
        EXPECT_EQ(textosql::CortarLoteOracle(lote), piezas) << lote.toStdString();
}

TEST(TextoSQL, SoloCodigoConservaLasPosiciones) {
    const QString s = QStringLiteral("SELECT 'a--b' /* x */ [c d] -- e\nFROM \"f\"");
    const QString c = textosql::SoloCodigo(s);
    EXPECT_EQ(c.size(), s.size());
    EXPECT_EQ(c, QStringLiteral("SELECT '    '         [   ]     \nFROM \" \""));
}
