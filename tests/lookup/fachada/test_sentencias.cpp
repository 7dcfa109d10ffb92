// The statement of each route as a table of cases, each also run on the demo company.
#include "ApoyoFachada.h"
#include "lookup/SentenciasConsulta.h"

#include <functional>

using namespace consultas;

namespace {

// Builds a mask with a fixed title "T"; the statement builders under test do not depend on the
// title.
MascaraConsulta Mascara(const QString& tabla, const QString& columnas,
                        const QString& condicion = QString()) {
    return MascaraConsulta{QStringLiteral("T"), tabla, columnas, condicion};
}

// Leading blanks are allowed and case is ignored. SELECT must be a whole word followed by more
// text: "SELECTOS" and a bare "SELECT" fail, and so does a text that only holds SELECT inside a
// literal after another word.
TEST(SentenciasConsulta, SoloUnTextoQueEmpiezaConSelectEsUnaSentencia) {
    EXPECT_TRUE(EsSentencia(QStringLiteral("SELECT a FROM t")));
    EXPECT_TRUE(EsSentencia(QStringLiteral("  select\ta from t")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("V_TA_SELECCION")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("SELECTOS")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("SELECT")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("EXEC x 'SELECT 1'")));
}

// Names as the tokenizer reads them: a table may carry up to three prefixes, a column one.
TEST(SentenciasConsulta, NombresDeTablaYDeColumna) {
    // Each text is paired with whether it is accepted as a table name and as a column name.
    // "srv.base.dbo.T" has three prefixes, so it is a table but not a column, and "*" is a column
    // only. Bracketed names with a doubled "]]" and an '@' start are accepted. Reserved words,
    // numbers, '#' names, calls, operators, comments, quotes, stray dots and statement tails are
    // refused by both.
    const struct {
        const char* texto;
        bool tabla;
        bool columna;
    } casos[] = {
        {"VT_CLIENTES", true, true},
        {"dbo.V_TA_RUBROS", true, true},
        {"[MA_CAMIONES]", true, true},
        {"\"Razon Social\"", true, true},
        {"[a]].b]", true, true},
        {"@Admin_V_X", true, true},
        {"srv.base.dbo.T", true, false},
        {"*", false, true},
        {"", false, false},
        {"VT_CLIENTES; DROP TABLE X", false, false},
        {"A B", false, false},
        {"T--", false, false},
        {"T/*x*/", false, false},
        {"T'", false, false},
        {"[T", false, false},
        {"T.", false, false},
        {".T", false, false},
        {"a..b", false, false},
        {"a.b.c.d.e", false, false},
        {"[a]DELETE[b]", false, false},
        {"DELETE", false, false},
        {"SELECT", false, false},
        {"NULL", false, false},
        {"#tmp", false, false},
        {"12", false, false},
        {"MAX(x)", false, false},
        {"a+b", false, false},
    };
    // Both checks run on every text; the message names the text that failed.
    for (const auto& c : casos) {
        EXPECT_EQ(EsNombreTabla(QString::fromUtf8(c.texto)), c.tabla) << c.texto;
        EXPECT_EQ(EsNombreColumna(QString::fromUtf8(c.texto)), c.columna) << c.texto;
    }
}

// What a condition may hold and stay one expression inside the statement's WHERE.
TEST(SentenciasConsulta, UnaCondicionEsUnaExpresion) {
    // Accepted conditions, each expected to give an empty reason. They include a leading WHERE,
    // balanced parentheses, sub-queries that hold ORDER BY or UNION inside their own parentheses,
    // '#' dates and '@' variables.
    for (const char* buena : {
             "Dada_De_Baja = 0",
             "WHERE x = 1",
             "(a = 1 OR b = 2) AND NOT c IS NULL",
             "x BETWEEN 1 AND 2 AND d LIKE 'a;--%' AND [a b] = N'/*'",
             "CASE WHEN a = 1 THEN 1 ELSE 0 END = 1",
             "IDRUBRO IN (SELECT IDRUBRO FROM TA_RUBROS WHERE x = 1 ORDER BY 1)",
             "EXISTS (SELECT 1 FROM T UNION SELECT 2) AND f > #1/2/2026#",
             "x = @v",
             // Statement words inside literals, delimited names and longer names are data.
             "[WAITFOR] = 'KILL' AND \"IF\" = N'SHUTDOWN' AND d LIKE '%BACKUP%'",
             "IF_ACTIVO = 1 AND SETUP = 2 AND KILLED = 0 AND T.[SET] = @IF AND RETURNS = 1",
         })
        EXPECT_EQ(FallaCondicion(QString::fromUtf8(buena)), QString()) << buena;
    // Each rejected condition is paired with a fragment that the reason must contain; only
    // containment is checked. The reason repeats the offending word as written, hence the
    // lowercase "update" and "dbcc".
    const std::pair<const char*, const char*> malas[] = {
        {"a = 1; DROP TABLE T", "separador"},
        {"a = 1 -- x", "comentario"},
        {"a = 1 /* x */", "comentario"},
        {"a = 1) OR (1 = 1", "cierra un paréntesis que no abrió"},
        {"(a = 1", "deja un paréntesis sin cerrar"},
        {"a = 1 SELECT 1", "la palabra SELECT empieza otra sentencia"},
        {"a IN (SELECT 1); SELECT 2", "separador"},
        {"a = (1) SELECT 1", "la palabra SELECT empieza otra sentencia"},
        {"a = 1 update T set a = 2", "la palabra update empieza otra sentencia"},
        {"a IN (INSERT INTO T VALUES (1))", "la palabra INSERT empieza otra sentencia"},
        {"a = 1 WITH x AS (SELECT 1) SELECT 1", "la palabra WITH empieza otra sentencia"},
        {"a = 1 GO", "la palabra GO empieza otra sentencia"},
        {"a = 1 UNION SELECT 1", "la palabra UNION no cabe en una condición"},
        {"a = 1 ORDER BY a", "la palabra ORDER no cabe en una condición"},
        {"a = 1 GROUP BY a", "la palabra GROUP no cabe en una condición"},
        {"1 = 1 WHERE a = 1", "la palabra WHERE no cabe en una condición"},
        {"a = 1 FROM T", "la palabra FROM no cabe en una condición"},
        {"a = 1 FOR XML AUTO", "la palabra FOR no cabe en una condición"},
        {"a = 'x", "no se puede leer"},
        // SQL Server starts a statement at each of these without any ";".
        {"a = 1 WAITFOR DELAY '00:00:05'", "la palabra WAITFOR empieza otra sentencia"},
        {"a = 1 BACKUP DATABASE D TO DISK = 'x'", "la palabra BACKUP empieza otra sentencia"},
        {"a = 1 KILL 52", "la palabra KILL empieza otra sentencia"},
        {"a = 1 dbcc checkdb", "la palabra dbcc empieza otra sentencia"},
        {"a = 1 WHILE 1 = 1 PRINT 1", "la palabra WHILE empieza otra sentencia"},
        {"a = 1 RAISERROR('x', 16, 1)", "la palabra RAISERROR empieza otra sentencia"},
        {"a = 1 RECONFIGURE", "la palabra RECONFIGURE empieza otra sentencia"},
        {"a = 1 CHECKPOINT", "la palabra CHECKPOINT empieza otra sentencia"},
        {"a = 1 IF 1 = 1 DELETE FROM T", "la palabra IF empieza otra sentencia"},
        {"a = 1 SHUTDOWN WITH NOWAIT", "la palabra SHUTDOWN empieza otra sentencia"},
        {"a = 1 EXEC('DELETE FROM T')", "la palabra EXEC empieza otra sentencia"},
        {"a = 1 EXECUTE SP_X", "la palabra EXECUTE empieza otra sentencia"},
        {"a = 1 MERGE T USING U ON 1 = 1", "la palabra MERGE empieza otra sentencia"},
        {"a = 1 DENY SELECT ON T TO P", "la palabra DENY empieza otra sentencia"},
        {"a = 1 DECLARE @x int", "la palabra DECLARE empieza otra sentencia"},
        {"a = 1 SET ROWCOUNT 1", "la palabra SET empieza otra sentencia"},
        {"a = 1 USE master", "la palabra USE empieza otra sentencia"},
        {"a = 1 GOTO fin", "la palabra GOTO empieza otra sentencia"},
        {"a = 1 RETURN", "la palabra RETURN empieza otra sentencia"},
        {"a = 1 BEGIN TRAN", "la palabra BEGIN empieza otra sentencia"},
        {"a = 1 TRUNCATE TABLE T", "la palabra TRUNCATE empieza otra sentencia"},
        {"a = 1 DROP TABLE T", "la palabra DROP empieza otra sentencia"},
        {"a IN (SELECT 1 WAITFOR DELAY '0:0:5')", "la palabra WAITFOR empieza otra sentencia"},
        {"a = 'x' OPEN c FETCH NEXT FROM c", "la palabra OPEN empieza otra sentencia"},
    };
    // On failure, the actual reason is printed next to the condition so a changed message is easy
    // to spot.
    for (const auto& [mala, motivo] : malas)
        EXPECT_TRUE(FallaCondicion(QString::fromUtf8(mala)).contains(QString::fromUtf8(motivo)))
            << mala << " -> " << FallaCondicion(QString::fromUtf8(mala)).toStdString();
}

// A WITH inside a sub-query that carries its table hints or options belongs to that query; a
// WITH that starts a statement does not, nor does a hint outside any sub-query.
TEST(SentenciasConsulta, WithDeUnaSubconsultaPasaYElQueEmpiezaSentenciaNo) {
    // A WITH passes only when it follows a sub-query's FROM, TOP or GROUP BY and carries a
    // parenthesised hint or TIES, ROLLUP or CUBE. Any other WITH is refused, with a different
    // reason inside and outside a sub-query.
    const struct {
        const char* condicion;
        const char* falla; // empty: the condition passes
    } casos[] = {
        {"IDRUBRO IN (SELECT IDRUBRO FROM TA_RUBROS WITH (NOLOCK))", ""},
        {"IDRUBRO IN (SELECT IDRUBRO FROM TA_RUBROS with(nolock))", ""},
        {"IDRUBRO IN (SELECT IDRUBRO FROM TA_RUBROS WITH(NOLOCK, INDEX(1)) WHERE x = 1)", ""},
        {"EXISTS (SELECT 1 FROM A WITH (NOLOCK) JOIN B WITH (NOLOCK) ON A.x = B.x)", ""},
        {"IDARTICULO IN (SELECT TOP 5 WITH TIES IDARTICULO FROM T ORDER BY N DESC)", ""},
        {"IDARTICULO IN (SELECT TOP (5) PERCENT with ties IDARTICULO FROM T ORDER BY N)", ""},
        {"IDRUBRO IN (SELECT IDRUBRO FROM T GROUP BY IDRUBRO WITH ROLLUP)", ""},
        {"IDRUBRO IN (SELECT IDRUBRO FROM T GROUP BY IDRUBRO WITH CUBE)", ""},
        {"IDRUBRO IN (SELECT IDRUBRO FROM T WITH\n\t(NOLOCK))", ""},
        // Words spelled like WITH that are data, or longer names.
        {"[WITH] = 'WITH x AS' AND WITHDRAWN = 0", ""},
        // A statement's WITH: a common table expression, XMLNAMESPACES, anywhere.
        {"a = 1 WITH x AS (SELECT 1) SELECT 1", "la palabra WITH empieza otra sentencia"},
        {"a = 1 with x (c) AS (SELECT 1) SELECT c FROM x",
         "la palabra with empieza otra sentencia"},
        {"a IN (WITH x AS (SELECT 1 c) SELECT c FROM x)", "la palabra WITH empieza otra sentencia"},
        {"WITH XMLNAMESPACES ('u' AS p) SELECT 1", "la palabra WITH empieza otra sentencia"},
        {"a IN (SELECT 1) WITH", "la palabra WITH empieza otra sentencia"},
        {"a IN (SELECT 1 FROM T WITH NOLOCK)", "la palabra WITH empieza otra sentencia"},
        {"a IN (SELECT 1 FROM T WITH 'x')", "la palabra WITH empieza otra sentencia"},
        // A hint or option outside a sub-query would go on the lookup's own statement.
        {"a = 1 WITH (NOLOCK)", "la palabra WITH no cabe en una condición"},
        {"a = 1 with ties", "la palabra with no cabe en una condición"},
        {"a = 1 WITH ROLLUP", "la palabra WITH no cabe en una condición"},
        // What follows the hint is checked as anything else.
        {"a IN (SELECT 1 FROM T WITH (NOLOCK)); DROP TABLE T", "separador"},
        {"a IN (SELECT 1 FROM T WITH (NOLOCK) DELETE FROM T)",
         "la palabra DELETE empieza otra sentencia"},
    };
    for (const auto& c : casos) {
        const QString falla = FallaCondicion(QString::fromUtf8(c.condicion));
        // An empty falla string means the condition must pass with no reason at all.
        if (*c.falla == '\0')
            EXPECT_EQ(falla, QString()) << c.condicion;
        else
            EXPECT_TRUE(falla.contains(QString::fromUtf8(c.falla)))
                << c.condicion << " -> " << falla.toStdString();
    }
}

// "a=1" comes back as " (a=1) ", with one space on each side of the parentheses. "(a=1)" and the
// one-character "x" come back unchanged. " (a)" is wrapped again because it begins with a blank,
// not with '('.
TEST(SentenciasConsulta, CondicionEnvuelta) {
    const std::pair<const char*, const char*> casos[] = {
        {"", ""},           {"x", "x"},       {" x ", " x "},       {"(a=1)", "(a=1)"},
        {"a=1", " (a=1) "}, {"ab", " (ab) "}, {" (a)", " ( (a)) "},
    };
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(EnvolverCondicion(QString::fromLatin1(entrada)), QString::fromLatin1(salida))
            << entrada;
}

TEST(SentenciasConsulta, LimiteDeFilas) {
    const std::pair<const char*, int> casos[] = {
        {"", 1000},   {" ", 1000}, {"0", 1000}, {"abc", 1000}, {"-5", 1000},  {"0.4", 1000},
        {"250", 250}, {" 75", 75}, {"2.5", 2},  {"3.5", 4},    {"12abc", 12}, {"1", 1},
    };
    for (const auto& [texto, filas] : casos)
        EXPECT_EQ(LimiteFilas(QString::fromLatin1(texto)), filas) << texto;
}

// The probe lists the columns last to first, each followed by a comma. In this case ID is left out
// and the search field becomes DESCRIPCION.
TEST(SentenciasConsulta, SondeoTomaLosCamposAlReves) {
    QString campo;
    EXPECT_EQ(ColumnasSondeo(QStringLiteral("V_X"),
                             {QStringLiteral("ID"), QStringLiteral("CODIGO"),
                              QStringLiteral("DESCRIPCION"), QStringLiteral("PRECIO")},
                             campo),
              QStringLiteral("PRECIO,DESCRIPCION,CODIGO,"));
    EXPECT_EQ(campo, QStringLiteral("DESCRIPCION"));

    // Here all three columns are kept and the search field is overwritten from "PROPIO" to
    // FECHAHORA_GRABACION.
    campo = QStringLiteral("PROPIO");
    EXPECT_EQ(ColumnasSondeo(QStringLiteral("v_mv_mutuales"),
                             {QStringLiteral("CODIGO"), QStringLiteral("Id"),
                              QStringLiteral("FECHAHORA_GRABACION")},
                             campo),
              QStringLiteral("FECHAHORA_GRABACION,Id,CODIGO,"));
    EXPECT_EQ(campo, QStringLiteral("FECHAHORA_GRABACION"));

    // With no columns the result is empty and the search field keeps its previous value.
    campo = QStringLiteral("PROPIO");
    EXPECT_EQ(ColumnasSondeo(QStringLiteral("V_X"), {}, campo), QString());
    EXPECT_EQ(campo, QStringLiteral("PROPIO"));
}

// A mask with a single column and no search field cannot be built: faltaConfigurar is set and no
// text is produced. A mask of blanks behaves the same.
TEST(SentenciasConsulta, MascaraDeUnaColumnaPideConfigurar) {
    const SentenciaConsulta s =
        SentenciaMascara(Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("|DESCRIPCION|")),
                         1000, QString(), QString());
    EXPECT_TRUE(s.faltaConfigurar);
    EXPECT_TRUE(s.texto.isEmpty());
    const SentenciaConsulta vacia = SentenciaMascara(
        Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("   ")), 1000, QString(), QString());
    EXPECT_TRUE(vacia.faltaConfigurar);
}

// One case: the statement a route builds, the search column it settles on and the rows the
// statement gives on the demo company (-1: the statement is not meant to run).
struct Caso {
    const char* nombre;
    // Built lazily inside the loop, after the demo is open.
    std::function<SentenciaConsulta()> construir;
    QString sentencia;
    QString campo;
    // Also called inside the loop, so counts taken from the demo follow its current data.
    std::function<long()> filas;
};

// Returns a fixed expected row count for cases whose count is not queried from the demo.
long Fijas(long n) {
    return n;
}

TEST(SentenciasConsulta, VectoresDeCadaRutaSobreLaDemo) {
    const QString sinCampo;
    const Caso casos[] = {
        {"mascara de clientes por defecto",
         [] {
             // The mask has no condition, yet VT_CLIENTES gets Dada_De_Baja = 0 and a with(nolock)
             // hint. The first column becomes both the ORDER BY and the search field. The doubled
             // spaces are part of the exact text.
             return SentenciaMascara(Mascara(QStringLiteral("VT_CLIENTES"),
                                             QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|")),
                                     1000, QString(), QString());
         },
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  "
                        "with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"),
         QStringLiteral("RAZON_SOCIAL"),
         [] {
             return apoyo::Leer(
                        QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 0"))
                 .toLongLong();
         }},
        {"mascara de clientes con el where del llamador",
         [] {
             // The caller's wrapped condition takes the place of the default one.
             return SentenciaMascara(Mascara(QStringLiteral("VT_CLIENTES"),
                                             QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|")),
                                     1000, QString(),
                                     EnvolverCondicion(QStringLiteral("Dada_De_Baja = 1")));
         },
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  "
                        "with(nolock)  WHERE  (Dada_De_Baja = 1)  ORDER BY RAZON_SOCIAL"),
         QStringLiteral("RAZON_SOCIAL"),
         [] {
             return apoyo::Leer(
                        QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 1"))
                 .toLongLong();
         }},
        {"mascara de articulos",
         [] {
             // The lowercase view name is rewritten to VT_MA_ARTICULOS and gets SUSPENDIDO = 0. A
             // limit of 50 becomes TOP 50, and 50 rows are expected.
             return SentenciaMascara(Mascara(QStringLiteral("v_ma_articulos"),
                                             QStringLiteral("|DESCRIPCION|IDARTICULO|")),
                                     50, QString(), QString());
         },
         QStringLiteral("SELECT TOP 50 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  "
                        "WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"), [] { return Fijas(50); }},
        {"mascara de articulos con condicion propia",
         [] {
             // The mask's own condition wins: the caller's "x=1" does not appear in the statement.
             return SentenciaMascara(Mascara(QStringLiteral("V_MA_ARTICULOS"),
                                             QStringLiteral("|DESCRIPCION|IDARTICULO|"),
                                             QStringLiteral("IDRUBRO = '0001'")),
                                     1000, QString(), EnvolverCondicion(QStringLiteral("x=1")));
         },
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  "
                        "with(nolock)  WHERE IDRUBRO = '0001' ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"),
         [] {
             return apoyo::Leer(
                        QStringLiteral("SELECT COUNT(*) FROM MA_ARTICULOS WHERE IDRUBRO = '0001'"))
                 .toLongLong();
         }},
        {"mascara de una columna con campo de busqueda",
         [] {
             // A single-column mask becomes buildable once a search field is given, and it gets no
             // WHERE.
             return SentenciaMascara(
                 Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("|DESCRIPCION|")), 1000,
                 QStringLiteral("DESCRIPCION"), QString());
         },
         QStringLiteral(
             "SELECT TOP 1000 DESCRIPCION FROM V_TA_RUBROS  with(nolock)  ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"), [] { return Fijas(10); }},
        {"mascara que empieza con dos barras",
         [] {
             // A mask that starts with "||" gets no ORDER BY, single spaces around the hint and an
             // empty search field.
             return SentenciaMascara(
                 Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("||DESCRIPCION|IDRUBRO|")),
                 1000, QString(), QString());
         },
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRUBRO FROM V_TA_RUBROS with(nolock) "),
         sinCampo, [] { return Fijas(10); }},
        {"mascara con entradas vacias y blancos entre las barras",
         [] {
             // Blanks around names are trimmed, and empty or blank entries between bars are
             // skipped.
             return SentenciaMascara(Mascara(QStringLiteral("V_TA_RUBROS"),
                                             QStringLiteral("| DESCRIPCION ||IDRUBRO| |")),
                                     1000, QString(), QString());
         },
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRUBRO FROM V_TA_RUBROS  with(nolock)  "
                        "ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"), [] { return Fijas(10); }},
        {"automatica con columnas fijas",
         [] {
             // The automatic route adds no with(nolock) hint. The fixed columns are found from a
             // lowercase name, and the given search field is the ORDER BY.
             return SentenciaAutomatica(QStringLiteral("V_TA_STATUS"), 1000,
                                        ColumnasFijasDe(QStringLiteral("v_ta_status"))->columnas,
                                        QStringLiteral("CodigoEstado"), QString());
         },
         QStringLiteral("SELECT TOP 1000 Descripcion,Tipo,CodigoEstado FROM V_TA_STATUS  ORDER BY "
                        "CodigoEstado"),
         QStringLiteral("CodigoEstado"),
         [] { return apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM TA_STATUS")).toLongLong(); }},
        {"automatica por sondeo de rubros",
         [] {
             QString campo;
             // The probe returns "DESCRIPCION,IDRUBRO,"; the trailing comma does not reach the
             // statement, and DESCRIPCION becomes the order.
             const QString columnas =
                 ColumnasSondeo(QStringLiteral("V_TA_RUBROS"),
                                {QStringLiteral("IDRUBRO"), QStringLiteral("DESCRIPCION")}, campo);
             return SentenciaAutomatica(QStringLiteral("V_TA_RUBROS"), 1000, columnas, campo,
                                        EnvolverCondicion(QStringLiteral("IDRUBRO < '0005'")));
         },
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRUBRO FROM V_TA_RUBROS WHERE   (IDRUBRO < "
                        "'0005')  ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"), [] { return Fijas(4); }},
        {"automatica sin campos ni campo de busqueda",
         [] {
             // With no columns the statement selects " * ", and with no search field it has no
             // ORDER BY.
             return SentenciaAutomatica(QStringLiteral("V_TA_RUBROS"), 1000, QString(), QString(),
                                        QString());
         },
         QStringLiteral("SELECT TOP 1000  *  FROM V_TA_RUBROS "), sinCampo,
         [] { return Fijas(10); }},
        {"sentencia dada con orden y where",
         [] {
             // SentenciaDada puts the new WHERE before the given ORDER BY. The result is wrapped
             // by hand with no search field and faltaConfigurar false.
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("select IDRUBRO, DESCRIPCION from V_TA_RUBROS "
                                              "order by IDRUBRO"),
                               EnvolverCondicion(QStringLiteral("IDRUBRO > '0007'"))),
                 QString(), false, QString()};
         },
         QStringLiteral("select IDRUBRO, DESCRIPCION from V_TA_RUBROS WHERE (IDRUBRO > '0007') "
                        "order by IDRUBRO"),
         sinCampo, [] { return Fijas(3); }},
        {"sentencia dada con su propio where y un OR",
         [] {
             // A statement that already has a WHERE gets its own condition parenthesised and
             // joined to the new one with AND, so the OR cannot widen the result.
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE IDRUBRO = "
                                              "'0001' OR IDRUBRO = '0002' ORDER BY IDRUBRO"),
                               QStringLiteral("(IDRUBRO = '0002')")),
                 QString(), false, QString()};
         },
         QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE (IDRUBRO = '0001' OR IDRUBRO = "
                        "'0002') AND (IDRUBRO = '0002') ORDER BY IDRUBRO"),
         sinCampo, [] { return Fijas(1); }},
        {"sentencia dada de articulos con un where corto",
         [] {
             // EnvolverCondicion leaves "1" unchanged, and the view name is rewritten even inside
             // a given statement.
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT IDARTICULO FROM v_ma_articulos"),
                               EnvolverCondicion(QStringLiteral("1"))),
                 QString(), false, QString()};
         },
         QStringLiteral("SELECT IDARTICULO FROM VT_MA_ARTICULOS WHERE 1"), sinCampo,
         [] {
             return apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM MA_ARTICULOS")).toLongLong();
         }},
        {"sentencia dada con subconsulta ordenada y agrupada",
         [] {
             // The ORDER BY inside the sub-query's parentheses is not taken as the outer one, so
             // the new condition lands before GROUP BY.
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT NIVEL, COUNT(*) FROM V_TA_FAMILIAS WHERE "
                                              "IDFAMILIA IN (SELECT IDFAMILIA FROM TA_FAMILIAS "
                                              "ORDER BY IDFAMILIA) GROUP BY NIVEL ORDER BY NIVEL"),
                               EnvolverCondicion(QStringLiteral("NIVEL < 3"))),
                 QString(), false, QString()};
         },
         QStringLiteral("SELECT NIVEL, COUNT(*) FROM V_TA_FAMILIAS WHERE (IDFAMILIA IN (SELECT "
                        "IDFAMILIA FROM TA_FAMILIAS ORDER BY IDFAMILIA)) AND (NIVEL < 3) GROUP BY "
                        "NIVEL ORDER BY NIVEL"),
         sinCampo, [] { return Fijas(2); }},
        {"sentencia dada con 'order by' dentro de un literal",
         [] {
             // "order by" inside a literal is ignored, and the caller's leading WHERE is dropped
             // before joining with AND.
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE DESCRIPCION "
                                              "<> 'x order by y'"),
                               QStringLiteral("WHERE IDRUBRO = '0001'")),
                 QString(), false, QString()};
         },
         QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE (DESCRIPCION <> 'x order by y') "
                        "AND (IDRUBRO = '0001')"),
         sinCampo, [] { return Fijas(1); }},
    };
    // The demo must be open before the loop, because the expected counts and ContarFilas query it.
    apoyo::AbrirDemo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const SentenciaConsulta s = c.construir();
        // Every case must give a complete statement whose text and search field match exactly.
        EXPECT_FALSE(s.faltaConfigurar);
        EXPECT_EQ(s.texto, c.sentencia);
        EXPECT_EQ(s.campoBusqueda, c.campo);
        const long esperadas = c.filas();
        // A negative count marks a statement not meant to run. Otherwise the count must be
        // positive, so an empty result cannot match by accident, and running the statement must
        // give that many rows.
        if (esperadas >= 0) {
            EXPECT_GT(esperadas, 0);
            EXPECT_EQ(apoyo::ContarFilas(s.texto), esperadas);
        }
    }
}

} // namespace
