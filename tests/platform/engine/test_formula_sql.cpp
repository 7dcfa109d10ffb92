/*
 * Checks that a selection formula picks the same records whether each record is evaluated or the
 * formula is turned into a SQL WHERE clause by TraducirSeleccion. AlmacenSeleccion runs both
 * paths, PorEvaluacion and PorSql, over one fixed set of numbered records, and each test compares
 * the two id sets as text. A part that cannot be translated is kept in TraduccionSql::pendientes
 * with a reason and the span of formula it covers, and the tests check that the final selection
 * still agrees with evaluation. Other cases pin the exact SQL text, the bound parameters, the LIKE
 * pattern conversion, dialect quoting and how long chains of month terms are folded.
 */
#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/FormulaSql.h"
#include "tests/platform/engine/AlmacenSeleccion.h"

#include <gtest/gtest.h>

using namespace motor;
using pruebas_formula::AlmacenSeleccion;

namespace {
// Joins the ids in the set's ascending order, each followed by a space, so two sets compare as
// plain strings and a failure prints both lists; an empty set gives an empty string.
std::string Ids(const std::set<int>& ids) {
    std::string s;
    for (int i : ids)
        s += std::to_string(i) + " ";
    return s;
}
} // namespace

TEST(FormulaSql, SeleccionesDelCatalogoIgualesPorEvaluacionYPorSql) {
    AlmacenSeleccion almacen;
    const QStringList formulas = pruebas_formula::LineasFixture(
        QStringLiteral("tests/platform/engine/catalogo_selecciones.txt"));
    // Guards against a missing or cut-short fixture, which would otherwise pass with no formulas
    // checked.
    ASSERT_GE(formulas.size(), 10);
    for (const QString& f : formulas) {
        SCOPED_TRACE(f.toStdString());
        TraduccionSql t;
        const auto porSql = almacen.PorSql(f, &t);
        // gtest streams the message only when the check fails, so front() is read only for a
        // translation that is not complete.
        EXPECT_TRUE(t.Completa()) << t.pendientes.front().motivo.toStdString();
        EXPECT_EQ(Ids(almacen.PorEvaluacion(f)), Ids(porSql));
    }
}

// Each formula lists its expected ids by hand; both paths must reach exactly those ids, and the
// SQL path must translate the whole formula.
TEST(FormulaSql, FilasEsperadasPorAmbosCaminos) {
    AlmacenSeleccion almacen;
    struct Caso {
        const char* formula;
        std::set<int> ids;
    } casos[] = {
        // Trailing blanks ignored (7), nulls never selected (8).
        {"{VT_RankingConsumo.CUENTA} >= '0001'  AND {VT_RankingConsumo.CUENTA} <= '0005' ",
         {1, 2, 3, 7, 9, 12}},
        // Months by their dates: a time late on the last day still counts.
        {"({VT_RankingConsumo.Fecha} = '1/2026' or {VT_RankingConsumo.Fecha} = '2/2026' or "
         "{VT_RankingConsumo.Fecha} = '3/2026' )",
         {1, 2, 3, 5, 7, 8, 10, 11}},
        {"{VT_RankingConsumo.FECHA} >= Date(2026,01,01)  AND {VT_RankingConsumo.FECHA} <= "
         "Date(2026,02,28) ",
         {1, 2, 7, 8, 11}},
        {"{VT_RankingConsumo.FECHA} > Date(2026,03,31) or {VT_RankingConsumo.FECHA} < "
         "Date(2025,12,31)",
         {4, 12}},
        {"{VT_RankingConsumo.FECHA} = Date(2026,03,31)", {3}},
        {"{VT_RankingConsumo.FECHA} <> Date(2026,03,31) and {VT_RankingConsumo.FECHA} >= "
         "Date(2026,03,01)",
         {4, 5, 10}},
        // Letter case ignored, accents kept.
        {"{VT_RankingConsumo.CUENTA} = 'ABC' or {VT_RankingConsumo.CUENTA} = 'ñANDÚ'", {5, 10}},
        {" ({v_ma_articulos.IDFAMILIA} LIKE '01*'  OR {v_ma_articulos.IDFAMILIA} LIKE '05*' )",
         {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Characters special to SQL's LIKE are plain characters in a formula's pattern.
        {"{V_MA_ARTICULOS.IDFAMILIA} like '01_?'", {9}},
        {"{V_MA_ARTICULOS.IDFAMILIA} like '05%*'", {10}},
        {"{V_MA_ARTICULOS.IDFAMILIA} like '05[a]'", {11}},
        {"{V_MA_ARTICULOS.IDFAMILIA} like '0?0?'", {1, 2, 3, 4, 8}},
        {"{VT_RankingConsumo.IDARTICULO} = 'o''brien'", {6}},
        // Trimming on both sides.
        {"TrimLeft(TrimRight({V_MA_ARTICULOS.IdRUBRO})) >= '0002'  AND "
         "TrimLeft(TrimRight({V_MA_ARTICULOS.IdRUBRO})) <= '0002' ",
         {2, 7, 8, 9}},
        {"{V_MA_ARTICULOS.IdRUBRO} = '0002'", {2, 8, 9}},
        // Null rules under or/not, and isnull.
        {"{VT_RankingConsumo.IDVENDEDOR} = '0030' or {VT_RankingConsumo.CUENTA} = '0006'", {5, 10}},
        {"{VT_RankingConsumo.CUENTA} = '0006' or {VT_RankingConsumo.IDVENDEDOR} = '0030'",
         {4, 5, 10}},
        {"not ({VT_RankingConsumo.IDVENDEDOR} = '0010')", {2, 5, 7, 9, 10, 12}},
        {"isnull({VT_RankingConsumo.IDVENDEDOR}) or {VT_RankingConsumo.IDVENDEDOR} = '0030'",
         {4, 5, 10}},
        {"isnull({VT_RankingConsumo.CUENTA}) and not isnull({VT_RankingConsumo.FECHA})", {8}},
        {"not ({VT_RankingConsumo.CUENTA} = 'x' and {V_MA_ARTICULOS.IDTIPO} = 'm1')",
         {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}},
        // Numbers and functions that translate.
        {"tonumber({VT_RankingConsumo.CONSUMO}) >= 5  AND tonumber({VT_RankingConsumo.CONSUMO}) "
         "<= 7 ",
         {1, 5, 9}},
        {"{VT_RankingConsumo.CONSUMO} * -1 < -7", {7, 10}},
        {"month({VT_RankingConsumo.FECHA}) = 12 and year({VT_RankingConsumo.FECHA}) = 2025",
         {6, 12}},
        {"UpperCase({V_MA_ARTICULOS.IDTIPO}) = 'M1' and true", {1, 3, 7, 8, 12}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formula);
        const QString f = QString::fromUtf8(c.formula);
        EXPECT_EQ(Ids(almacen.PorEvaluacion(f)), Ids(c.ids));
        TraduccionSql t;
        // The same TraduccionSql is then checked for completeness, so a formula that passes only
        // because evaluation filled in the rest still fails here.
        EXPECT_EQ(Ids(almacen.PorSql(f, &t)), Ids(c.ids));
        EXPECT_TRUE(t.Completa());
    }
}

// Each formula has one part the translator cannot express: that part must be reported once, with a
// reason containing the given word and the exact text it covers, while the selection still matches
// evaluation.
TEST(FormulaSql, LoQueNoSeTraduceQuedaParaEvaluar) {
    AlmacenSeleccion almacen;
    struct Caso {
        const char* formula;
        int pendientes;
        const char* motivo;
        std::set<int> ids;
    } casos[] = {
        {"{VT_RankingConsumo.CUENTA} >= '0001' and {VT_RankingConsumo.UNEGOCIO} & '' = '0001'",
         1,
         "operador",
         {1, 4, 6, 11}},
        {"if {VT_RankingConsumo.CONSUMO} > 5 then true else false", 1, "if", {5, 7, 9, 10}},
        {"{VT_RankingConsumo.CUENTA} like '0*' and {VT_Otra.X} = 1 and "
         "{VT_RankingConsumo.CONSUMO} > 2",
         1,
         "no está en la consulta",
         {}},
        {"{VT_RankingConsumo.CUENTA} = '0001' or {VT_RankingConsumo.UNEGOCIO} & '' = '0003'",
         1,
         "operador",
         {1, 2, 5, 9, 12}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formula);
        const QString f = QString::fromUtf8(c.formula);
        const TraduccionSql t = TraducirSeleccion(f, AlmacenSeleccion::Opciones());
        ASSERT_EQ(int(t.pendientes.size()), c.pendientes);
        EXPECT_TRUE(t.pendientes[0].motivo.contains(QString::fromUtf8(c.motivo)))
            << t.pendientes[0].motivo.toStdString();
        // arbol->inicio and fin are character offsets into the formula, so texto must equal the
        // substring between them; for inicio 40 and fin 70 that is f.mid(40, 30).
        EXPECT_EQ(t.pendientes[0].texto,
                  f.mid(t.pendientes[0].arbol->inicio,
                        t.pendientes[0].arbol->fin - t.pendientes[0].arbol->inicio));
        // VT_Otra is not in the query, and no record has that field, so neither path is compared
        // for this case.
        if (QString::fromUtf8(c.formula).contains(QStringLiteral("VT_Otra")))
            continue; // the field is in no record either
        EXPECT_EQ(Ids(almacen.PorSql(f)), Ids(c.ids));
        EXPECT_EQ(Ids(almacen.PorEvaluacion(f)), Ids(c.ids));
    }
}

TEST(FormulaSql, TextoYParametros) {
    // Values are always bound, never written into the text.
    const TraduccionSql t = TraducirSeleccion(QStringLiteral(
        "TrimLeft(TrimRight({VT_RankingConsumo.Unegocio})) >= '01'' or ''1''=''1'  AND "
        "{VT_RankingConsumo.FECHA} <= Date(2026,03,31)  AND ({v_ma_articulos.IDFAMILIA} LIKE "
        "'0_*' OR {v_ma_articulos.IDFAMILIA} LIKE '05*')"));
    EXPECT_TRUE(t.Completa());
    // The date's "<=" becomes "<" the next day, 2026-03-31 giving 2026-04-01 in parametros[1], so
    // a time on the last day still matches; only the pattern that needs escaping gets ESCAPE.
    EXPECT_EQ(t.where, QStringLiteral("LTRIM(RTRIM([VT_RankingConsumo].[Unegocio])) >= ? AND "
                                      "[VT_RankingConsumo].[FECHA] < ? AND "
                                      "([v_ma_articulos].[IDFAMILIA] LIKE ? ESCAPE '\\' OR "
                                      "[v_ma_articulos].[IDFAMILIA] LIKE ?)"));
    ASSERT_EQ(t.parametros.size(), 4);
    // The doubled quotes inside the literal collapse to single ones, and the whole value travels
    // as one parameter rather than as SQL text.
    EXPECT_EQ(t.parametros[0], QVariant(QStringLiteral("01' or '1'='1")));
    EXPECT_EQ(t.parametros[1], QVariant(QDate(2026, 4, 1)));
    // In '0_*' the underscore is a plain character, so it is escaped as \_, and '*' becomes '%'.
    EXPECT_EQ(t.parametros[2], QVariant(QStringLiteral("0\\_%")));
    EXPECT_EQ(t.parametros[3], QVariant(QStringLiteral("05%")));

    // The embedded store: its quoting, its collation, dates as ISO text.
    OpcionesTraduccion o;
    // With the Sqlite dialect names are double-quoted, COLLATE is added to the text comparison
    // only, the date is bound as ISO text and the number as a double.
    o.dialecto = DialectoSql::Sqlite;
    o.colacion = QStringLiteral("SQLSERVER");
    const TraduccionSql s =
        TraducirSeleccion(QStringLiteral("{T.A} = 'x' and {T.F} >= Date(2026,1,1) and {B} > 2"), o);
    EXPECT_EQ(s.where, QStringLiteral("\"T\".\"A\" COLLATE SQLSERVER = ? AND \"T\".\"F\" >= ? "
                                      "AND \"B\" > ?"));
    EXPECT_EQ(s.parametros, (QVariantList{QStringLiteral("x"), QStringLiteral("2026-01-01"), 2.0}));

    // Names that are not plain identifiers never reach the text.
    const TraduccionSql n = TraducirSeleccion(QStringLiteral("{T.A]; DROP TABLE X;--} = 1"));
    // The bracket and semicolons make the name invalid, so the WHERE stays empty and the single
    // comparison is left pending.
    EXPECT_TRUE(n.where.isEmpty());
    ASSERT_EQ(n.pendientes.size(), 1u);

    // Formula wildcards map to SQL ones ('*' to '%', '?' to '_'), while '%', '_', '[' and the
    // backslash itself are prefixed with a backslash.
    EXPECT_EQ(PatronSql(QStringLiteral("a*b?c%d_e[f]\\")),
              QStringLiteral("a%b_c\\%d\\_e\\[f]\\\\"));
    // The optional out flag is cleared when the result needs no escaping, which is how the caller
    // knows whether to add ESCAPE.
    bool escapar = true;
    EXPECT_EQ(PatronSql(QStringLiteral("01*"), &escapar), QStringLiteral("01%"));
    EXPECT_FALSE(escapar);

    // A formula that cannot be read is an error, not a selection of everything.
    EXPECT_THROW(TraducirSeleccion(QStringLiteral("{A.B} = ")), plataforma::ErrorVB);
}

// Named formulas written as {@Name} are replaced by their definitions from ConjuntoFormulas, even
// when nested and when the name's letter case differs from the definition.
TEST(FormulaSql, FormulasConNombreSeTraducenPorSuTexto) {
    AlmacenSeleccion almacen;
    ConjuntoFormulas f;
    f.Agregar(QStringLiteral("Unidad={VT_RankingConsumo.UNEGOCIO}"));
    f.Agregar(QStringLiteral("EsUno={@Unidad} = '0001'"));
    OpcionesTraduccion o = AlmacenSeleccion::Opciones();
    // The options hold a pointer to f, which must outlive the translation.
    o.formulas = &f;
    const TraduccionSql t =
        TraducirSeleccion(QStringLiteral("{@EsUno} and {@unidad} <> '0002'"), o);
    EXPECT_TRUE(t.Completa());
    EXPECT_EQ(t.where, QStringLiteral("v.UNEGOCIO COLLATE SQLSERVER = ? AND v.UNEGOCIO COLLATE "
                                      "SQLSERVER <> ?"));
    // Without the definitions the parts stay for evaluation.
    EXPECT_EQ(TraducirSeleccion(QStringLiteral("{@EsUno}"), AlmacenSeleccion::Opciones())
                  .pendientes.size(),
              1u);
}

// The months of a long period, one "or" term each: the chain stays one level deep, and the
// statement holds one IN list (a text month key) or the merged ranges (a date column).
TEST(FormulaSql, MesesDeUnPeriodoLargoEnUnaListaPlana) {
    // m counts months from year zero: m % 12 + 1 is the month and m / 12 the year, so m = 22800
    // gives '1/1900' and m = 22800 + 5999 gives '12/2399'; index salto is left out.
    auto meses = [](const QString& campo, int desde, int cuantos, int salto = -1) {
        QStringList t;
        for (int i = 0; i < cuantos; ++i) {
            if (i == salto) continue;
            const int m = desde + i;
            t << QStringLiteral("{%1} = '%2/%3'").arg(campo).arg(m % 12 + 1).arg(m / 12);
        }
        return u'(' + t.join(u" or "_qs) + u')';
    };
    OpcionesTraduccion o;
    o.dialecto = DialectoSql::Sqlite;
    o.colacion = QStringLiteral("SQLSERVER");
    // Only column F is declared a date, which is what turns its month keys into date ranges; every
    // other column stays unknown.
    o.tipoColumna = [](const QString&, const QString& c) {
        return c == u"F" ? TipoColumna::Fecha : TipoColumna::Desconocido;
    };
    // A chain of 6000 "or" terms; the test expects it translated into one flat list instead of a
    // deeply nested tree.
    const int n = 6000; // five hundred years of months
    const TraduccionSql texto = TraducirSeleccion(meses(u"T.M"_qs, 1900 * 12, n), o);
    ASSERT_TRUE(texto.Completa());
    // For a text column each month becomes one IN entry with its own parameter, in formula order.
    EXPECT_TRUE(texto.where.startsWith(u"\"T\".\"M\" COLLATE SQLSERVER IN (?, ?, "_qs));
    ASSERT_EQ(texto.parametros.size(), n);
    EXPECT_EQ(texto.parametros.front(), QVariant(u"1/1900"_qs));
    EXPECT_EQ(texto.parametros.back(), QVariant(u"12/2399"_qs));

    // Consecutive months on the date column merge into one half-open range; skipping i = 5 (June
    // 1900) splits it into two, before 1900-06-01 and from 1900-07-01.
    struct Caso {
        int salto;
        QString where;
        QVariantList parametros;
    } casos[] = {
        {-1, u"(\"T\".\"F\" >= ? AND \"T\".\"F\" < ?)"_qs, {u"1900-01-01"_qs, u"2400-01-01"_qs}},
        {5,
         u"((\"T\".\"F\" >= ? AND \"T\".\"F\" < ?) OR (\"T\".\"F\" >= ? AND \"T\".\"F\" < ?))"_qs,
         {u"1900-01-01"_qs, u"1900-06-01"_qs, u"1900-07-01"_qs, u"2400-01-01"_qs}},
    };
    for (const auto& c : casos) {
        const TraduccionSql fecha = TraducirSeleccion(meses(u"T.F"_qs, 1900 * 12, n, c.salto), o);
        ASSERT_TRUE(fecha.Completa());
        EXPECT_EQ(fecha.where, c.where);
        EXPECT_EQ(fecha.parametros, c.parametros);
    }

    // Evaluated per record the same chain selects the same months.
    Esquema e;
    // The schema registers the single field the compiled chain reads, so Selecciona takes one
    // value per record.
    e.Agregar(u"T.M"_qs);
    // '12/1899' lies one month before the first term, so it must not be selected, while the first
    // and last covered months must be.
    const auto f = FormulaCompilada::Compilar(meses(u"T.M"_qs, 1900 * 12, n), e);
    for (const auto& [mes, elegido] :
         {std::pair{u"3/2024"_qs, true}, std::pair{u"12/2399"_qs, true},
          std::pair{u"12/1899"_qs, false}}) {
        const Valor v = Valor::Texto(mes);
        EXPECT_EQ(f.Selecciona(&v), elegido) << mes.toStdString();
    }
}
