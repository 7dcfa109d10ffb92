// The statement stage, without a database: the whole statement of a table of small templates
// that take every road (plain, summed, summed before joins with and without detail lines, a
// bound join, a WHERE, a second name of one record, a date field), in both stores; then each
// step apart.
#include "platform/engine/PlanReporte.h"
#include "tests/platform/util/Impresion.h"

#include <gtest/gtest.h>

using namespace motor;

namespace {

struct Caso {
    Plantilla pl;
    ConjuntoFormulas formulas;

    Caso(const QString& texto, const std::vector<std::pair<const char*, const char*>>& entradas) {
        const auto error = LeerPlantilla(texto, pl);
        EXPECT_FALSE(error) << (error ? error->mensaje.toStdString() : std::string());
        pl.nombre = u"P"_qs;
        for (const auto& [n, t] : pl.formulas)
            formulas.Definir(n, t);
        for (const auto& [n, t] : entradas)
            formulas.Definir(QString::fromUtf8(n), QString::fromUtf8(t));
    }
};

QString Valores(const QVariantList& l) {
    QStringList o;
    for (const QVariant& v : l)
        o << QString::fromLatin1(v.typeName()) + u' ' + v.toString();
    return o.join(u", "_qs);
}

// A statement a clause a line, so the expected texts read.
QString Partida(QString sql) {
    for (const char* clausula : {" FROM ", " LEFT JOIN ", " WHERE ", " GROUP BY "})
        sql.replace(QString::fromLatin1(clausula), u"\n   "_qs + QString::fromLatin1(clausula));
    return sql;
}

// Lines longer than the page cut after a comma.
QString Cortada(const QString& texto) {
    QStringList lineas;
    for (QString l : texto.split(u'\n')) {
        while (l.size() > 92) {
            const qsizetype corte = l.lastIndexOf(u", "_qs, 90);
            if (corte < 0) break;
            lineas << l.left(corte + 1);
            l = u"    "_qs + l.mid(corte + 2);
        }
        lineas << l;
    }
    return lineas.join(u'\n');
}

// Everything the statement stage gives, one item a line.
QString Volcado(const ConsultaReporte& q) {
    QString t = u"sql: "_qs + Partida(q.sql) + u'\n';
    if (!q.parametros.isEmpty()) t += u"parámetros: "_qs + Valores(q.parametros) + u'\n';
    if (!q.sqlSinReagrupar.isEmpty())
        t += u"sin reagrupar: "_qs + Partida(q.sqlSinReagrupar) + u'\n';
    for (const auto& u : q.unicas) {
        t += u"única: "_qs + Partida(u.sql) + u'\n';
        if (!u.parametros.isEmpty()) t += u"parámetros: "_qs + Valores(u.parametros) + u'\n';
    }
    t += QStringLiteral("agrupada %1, antes de unir %2\n").arg(q.agrupada).arg(q.sumaAntesDeUnir);
    QStringList esquema;
    for (int i = 0; i < q.esquema->Cantidad(); ++i)
        esquema << q.esquema->Nombre(i);
    t += u"esquema: "_qs + esquema.join(u", "_qs) + u'\n';
    QStringList columnas;
    for (size_t i = 0; i < q.posiciones.size(); ++i) {
        QStringList pos;
        for (int p : q.posiciones[i])
            pos << QString::number(p);
        columnas << pos.join(u'+') + (q.esSumado[i] ? u" suma"_qs : QString()) +
                        (q.esFecha[i] ? u" fecha"_qs : QString());
    }
    t += u"columnas: "_qs + columnas.join(u", "_qs) + u'\n';
    return Cortada(t.replace(u" \n"_qs, u"\n"_qs));
}

ConsultaReporte Armar(const QString& texto,
                      const std::vector<std::pair<const char*, const char*>>& entradas,
                      const QString& seleccion, bool embebido) {
    Caso c(texto, entradas);
    AnalisisPlantilla an(c.formulas, c.pl);
    c.pl.columnas = ColumnasActivas(an, c.pl.columnas);
    const NivelesActivos n = PlanearNiveles(an, c.pl, c.formulas);
    const FormulasDeRegistro f = PlanearFormulas(an, c.pl, n, {});
    const SeleccionPlan s = PlanearSeleccion(an, c.pl, seleccion, c.formulas, embebido);
    return ArmarConsulta(an, c.pl, PlanearCampos(an, f, s, n.conDetalle), s.sql, embebido);
}

// Lines, article, currency and a price list bound by a formula; the ranking's shape.
const char* const kVentas = R"(
[fuentes]
L = LINEAS
A = ARTICULOS : ID = L.ART
R = RUBROS : COD = A.RUBRO
M = MONEDAS : COD = L.MON
T = TASAS : MON = L.MON, TIPO = @Tipo
P = PRECIOS : ART = L.ART, LISTA = @Lista
B = @L
[formulas]
Lista = 'MAYORISTA'
Tipo = 2
Detalle = false
[grupos]
grupo = {L.MON} & ' ' & {M.NOMBRE}
grupo = {A.RUBRO} & ' ' & {R.NOMBRE}
[detalle]
mostrar = {@Detalle}
texto = {B.ART} & ' ' & {P.PRECIO}
[columnas]
cant = 'Cantidad' | {L.CANT} | cantidad | 60
imp = 'Importe' | {L.IMP} * 2 + {T.RECARGO} | importe | 80
)";

} // namespace

TEST(ConsultaEtapas, SentenciaEnteraDeCadaCamino) {
    struct Esperado {
        const char* que;
        QString plantilla;
        std::vector<std::pair<const char*, const char*>> entradas;
        const char* seleccion;
        bool embebido;
        const char* volcado;
    } casos[] = {
        {"detalle sin sumas, con WHERE y fecha",
         u"[fuentes]\nV = VENTAS\n[columnas]\nimp = 'I' | {V.IMP} * {V.CANT} | importe | 80\n"
         u"[detalle]\ntexto = ToText({V.FECHA})\n"_qs,
         {},
         "{V.G} = 'x' and {V.FECHA} >= Date(2026,1,1)",
         true,
         R"(sql: SELECT "V"."CANT" AS c0, "V"."FECHA" AS c1, "V"."IMP" AS c2
    FROM "VENTAS" AS "V"
    WHERE "V"."G" COLLATE SQLSERVER = ? AND "V"."FECHA" >= ?
parámetros: QString x, QString 2026-01-01
agrupada 0, antes de unir 0
esquema: V.CANT, V.FECHA, V.IMP
columnas: 0, 1 fecha, 2
)"},
        {"sin campos",
         u"[fuentes]\nV = VENTAS\n[columnas]\nimp = 'I' | 1 | importe | 80\n"_qs,
         {},
         "",
         false,
         R"(sql: SELECT 1 AS c0
    FROM [VENTAS] AS [V]
agrupada 0, antes de unir 0
esquema:
columnas:
)"},
        {"sumas sin uniones después",
         u"[fuentes]\nV = VENTASMes\n[grupos]\ngrupo = {V.FECHA}\n"
         u"[detalle]\nmostrar = false\n[columnas]\nimp = 'I' | {V.IMP} | importe | 80\n"_qs,
         {},
         "",
         true,
         R"(sql: SELECT "V"."FECHA" AS c0, SUM("V"."IMP") AS c1, COUNT(*) AS c2
    FROM "VENTASMes" AS "V"
    GROUP BY "V"."FECHA"
agrupada 1, antes de unir 0
esquema: V.FECHA, V.IMP
columnas: 0, 1 suma
)"},
        {"sumas antes de unir, sin detalle",
         QString::fromUtf8(kVentas),
         {},
         "",
         true,
         R"(sql: SELECT "L"."A__RUBRO" AS c0, "L"."CANT" AS c1, "L"."IMP" AS c2, "L"."MON" AS c3,
    "M"."NOMBRE" AS c4, "R"."NOMBRE" AS c5, "L"."T__RECARGO" AS c6, "L"."RP_FILAS" AS c7
    FROM (SELECT "A"."RUBRO" AS "A__RUBRO", SUM("L"."CANT") AS "CANT",
    SUM("L"."IMP") AS "IMP", "L"."MON" AS "MON", SUM("T"."RECARGO") AS "T__RECARGO",
    COUNT(*) AS "RP_FILAS"
    FROM "LINEAS" AS "L"
    LEFT JOIN "ARTICULOS" AS "A" ON "A"."ID" = "L"."ART"
    LEFT JOIN "TASAS" AS "T" ON "T"."MON" = "L"."MON" AND "T"."TIPO" = ?
    GROUP BY "A"."RUBRO" COLLATE BINARY, "L"."MON" COLLATE BINARY) AS "L"
    LEFT JOIN "RUBROS" AS "R" ON "R"."COD" = "L"."A__RUBRO"
    LEFT JOIN "MONEDAS" AS "M" ON "M"."COD" = "L"."MON"
parámetros: double 2
agrupada 1, antes de unir 1
esquema: A.RUBRO, L.CANT, B.CANT, L.IMP, B.IMP, L.MON, B.MON, M.NOMBRE, R.NOMBRE, T.RECARGO
columnas: 0, 1+2 suma, 3+4 suma, 5+6, 7, 8, 9 suma
)"},
        {"sumas antes de unir, sin detalle, SQL Server",
         QString::fromUtf8(kVentas),
         {},
         "",
         false,
         R"(sql: SELECT [L].[A__RUBRO] AS c0, [L].[CANT] AS c1, [L].[IMP] AS c2, [L].[MON] AS c3,
    [M].[NOMBRE] AS c4, [R].[NOMBRE] AS c5, [L].[T__RECARGO] AS c6, [L].[RP_FILAS] AS c7
    FROM (SELECT [A].[RUBRO] AS [A__RUBRO], SUM([L].[CANT]) AS [CANT],
    SUM([L].[IMP]) AS [IMP], [L].[MON] AS [MON], SUM([T].[RECARGO]) AS [T__RECARGO],
    COUNT(*) AS [RP_FILAS]
    FROM [LINEAS] AS [L]
    LEFT JOIN [ARTICULOS] AS [A] ON [A].[ID] = [L].[ART]
    LEFT JOIN [TASAS] AS [T] ON [T].[MON] = [L].[MON] AND [T].[TIPO] = ?
    GROUP BY [A].[RUBRO], [L].[MON]) AS [L]
    LEFT JOIN [RUBROS] AS [R] ON [R].[COD] = [L].[A__RUBRO]
    LEFT JOIN [MONEDAS] AS [M] ON [M].[COD] = [L].[MON]
parámetros: double 2
agrupada 1, antes de unir 1
esquema: A.RUBRO, L.CANT, B.CANT, L.IMP, B.IMP, L.MON, B.MON, M.NOMBRE, R.NOMBRE, T.RECARGO
columnas: 0, 1+2 suma, 3+4 suma, 5+6, 7, 8, 9 suma
)"},
        {"sumas antes de unir, con detalle",
         QString::fromUtf8(kVentas),
         {{"Detalle", "true"}},
         "{R.NOMBRE} <> 'x'",
         true,
         R"(sql: SELECT "L"."A__RUBRO" AS c0, "L"."ART" AS c1, SUM("L"."CANT") AS c2,
    SUM("L"."IMP") AS c3, "L"."MON" AS c4, "M"."NOMBRE" AS c5, "P"."PRECIO" AS c6,
    "L"."R__NOMBRE" AS c7, SUM("L"."T__RECARGO") AS c8, SUM("L"."RP_FILAS") AS c9
    FROM (SELECT "A"."RUBRO" AS "A__RUBRO", "L"."ART" AS "ART", SUM("L"."CANT") AS "CANT",
    SUM("L"."IMP") AS "IMP", "L"."MON" AS "MON", "R"."NOMBRE" AS "R__NOMBRE",
    SUM("T"."RECARGO") AS "T__RECARGO", COUNT(*) AS "RP_FILAS"
    FROM "LINEAS" AS "L"
    LEFT JOIN "ARTICULOS" AS "A" ON "A"."ID" = "L"."ART"
    LEFT JOIN "RUBROS" AS "R" ON "R"."COD" = "A"."RUBRO"
    LEFT JOIN "TASAS" AS "T" ON "T"."MON" = "L"."MON" AND "T"."TIPO" = ?
    WHERE "R"."NOMBRE" COLLATE SQLSERVER <> ?
    GROUP BY "A"."RUBRO", "L"."ART", "L"."MON", "R"."NOMBRE") AS "L"
    LEFT JOIN "MONEDAS" AS "M" ON "M"."COD" = "L"."MON"
    LEFT JOIN "PRECIOS" AS "P" ON "P"."ART" = "L"."ART" AND "P"."LISTA" = ?
    GROUP BY "L"."A__RUBRO" COLLATE BINARY, "L"."ART" COLLATE BINARY,
    "L"."MON" COLLATE BINARY, "L"."R__NOMBRE" COLLATE BINARY, "M"."NOMBRE", "P"."PRECIO"
parámetros: double 2, QString x, QString MAYORISTA
sin reagrupar: SELECT "L"."A__RUBRO" AS c0, "L"."ART" AS c1, "L"."CANT" AS c2,
    "L"."IMP" AS c3, "L"."MON" AS c4, "M"."NOMBRE" AS c5, "P"."PRECIO" AS c6,
    "L"."R__NOMBRE" AS c7, "L"."T__RECARGO" AS c8, "L"."RP_FILAS" AS c9
    FROM (SELECT "A"."RUBRO" AS "A__RUBRO", "L"."ART" AS "ART", SUM("L"."CANT") AS "CANT",
    SUM("L"."IMP") AS "IMP", "L"."MON" AS "MON", "R"."NOMBRE" AS "R__NOMBRE",
    SUM("T"."RECARGO") AS "T__RECARGO", COUNT(*) AS "RP_FILAS"
    FROM "LINEAS" AS "L"
    LEFT JOIN "ARTICULOS" AS "A" ON "A"."ID" = "L"."ART"
    LEFT JOIN "RUBROS" AS "R" ON "R"."COD" = "A"."RUBRO"
    LEFT JOIN "TASAS" AS "T" ON "T"."MON" = "L"."MON" AND "T"."TIPO" = ?
    WHERE "R"."NOMBRE" COLLATE SQLSERVER <> ?
    GROUP BY "A"."RUBRO", "L"."ART", "L"."MON", "R"."NOMBRE") AS "L"
    LEFT JOIN "MONEDAS" AS "M" ON "M"."COD" = "L"."MON"
    LEFT JOIN "PRECIOS" AS "P" ON "P"."ART" = "L"."ART" AND "P"."LISTA" = ?
única: SELECT 1
    FROM "MONEDAS" AS "M"
    WHERE "M"."COD" IS NOT NULL
    GROUP BY "M"."COD" HAVING COUNT(*) > 1
única: SELECT 1
    FROM "PRECIOS" AS "P"
    WHERE "P"."ART" IS NOT NULL AND "P"."LISTA" = ?
    GROUP BY "P"."ART" HAVING COUNT(*) > 1
parámetros: QString MAYORISTA
agrupada 1, antes de unir 1
esquema: A.RUBRO, L.ART, B.ART, L.CANT, B.CANT, L.IMP, B.IMP, L.MON, B.MON, M.NOMBRE,
    P.PRECIO, R.NOMBRE, T.RECARGO
columnas: 0, 1+2, 3+4 suma, 5+6 suma, 7+8, 9, 10, 11, 12 suma
)"},
        {"sumas antes de unir, con detalle, SQL Server",
         QString::fromUtf8(kVentas),
         {{"Detalle", "true"}},
         "{R.NOMBRE} <> 'x'",
         false,
         R"(sql: SELECT [L].[A__RUBRO] AS c0, [L].[ART] AS c1, SUM([L].[CANT]) AS c2,
    SUM([L].[IMP]) AS c3, [L].[MON] AS c4, [M].[NOMBRE] AS c5, [P].[PRECIO] AS c6,
    [L].[R__NOMBRE] AS c7, SUM([L].[T__RECARGO]) AS c8, SUM([L].[RP_FILAS]) AS c9
    FROM (SELECT [A].[RUBRO] AS [A__RUBRO], [L].[ART] AS [ART], SUM([L].[CANT]) AS [CANT],
    SUM([L].[IMP]) AS [IMP], [L].[MON] AS [MON], [R].[NOMBRE] AS [R__NOMBRE],
    SUM([T].[RECARGO]) AS [T__RECARGO], COUNT(*) AS [RP_FILAS]
    FROM [LINEAS] AS [L]
    LEFT JOIN [ARTICULOS] AS [A] ON [A].[ID] = [L].[ART]
    LEFT JOIN [RUBROS] AS [R] ON [R].[COD] = [A].[RUBRO]
    LEFT JOIN [TASAS] AS [T] ON [T].[MON] = [L].[MON] AND [T].[TIPO] = ?
    WHERE [R].[NOMBRE] <> ?
    GROUP BY [A].[RUBRO], [L].[ART], [L].[MON], [R].[NOMBRE]) AS [L]
    LEFT JOIN [MONEDAS] AS [M] ON [M].[COD] = [L].[MON]
    LEFT JOIN [PRECIOS] AS [P] ON [P].[ART] = [L].[ART] AND [P].[LISTA] = ?
    GROUP BY [L].[A__RUBRO], [L].[ART], [L].[MON], [L].[R__NOMBRE], [M].[NOMBRE],
    [P].[PRECIO]
parámetros: double 2, QString x, QString MAYORISTA
sin reagrupar: SELECT [L].[A__RUBRO] AS c0, [L].[ART] AS c1, [L].[CANT] AS c2,
    [L].[IMP] AS c3, [L].[MON] AS c4, [M].[NOMBRE] AS c5, [P].[PRECIO] AS c6,
    [L].[R__NOMBRE] AS c7, [L].[T__RECARGO] AS c8, [L].[RP_FILAS] AS c9
    FROM (SELECT [A].[RUBRO] AS [A__RUBRO], [L].[ART] AS [ART], SUM([L].[CANT]) AS [CANT],
    SUM([L].[IMP]) AS [IMP], [L].[MON] AS [MON], [R].[NOMBRE] AS [R__NOMBRE],
    SUM([T].[RECARGO]) AS [T__RECARGO], COUNT(*) AS [RP_FILAS]
    FROM [LINEAS] AS [L]
    LEFT JOIN [ARTICULOS] AS [A] ON [A].[ID] = [L].[ART]
    LEFT JOIN [RUBROS] AS [R] ON [R].[COD] = [A].[RUBRO]
    LEFT JOIN [TASAS] AS [T] ON [T].[MON] = [L].[MON] AND [T].[TIPO] = ?
    WHERE [R].[NOMBRE] <> ?
    GROUP BY [A].[RUBRO], [L].[ART], [L].[MON], [R].[NOMBRE]) AS [L]
    LEFT JOIN [MONEDAS] AS [M] ON [M].[COD] = [L].[MON]
    LEFT JOIN [PRECIOS] AS [P] ON [P].[ART] = [L].[ART] AND [P].[LISTA] = ?
única: SELECT 1
    FROM [MONEDAS] AS [M]
    WHERE [M].[COD] IS NOT NULL
    GROUP BY [M].[COD] HAVING COUNT(*) > 1
única: SELECT 1
    FROM [PRECIOS] AS [P]
    WHERE [P].[ART] IS NOT NULL AND [P].[LISTA] = ?
    GROUP BY [P].[ART] HAVING COUNT(*) > 1
parámetros: QString MAYORISTA
agrupada 1, antes de unir 1
esquema: A.RUBRO, L.ART, B.ART, L.CANT, B.CANT, L.IMP, B.IMP, L.MON, B.MON, M.NOMBRE,
    P.PRECIO, R.NOMBRE, T.RECARGO
columnas: 0, 1+2, 3+4 suma, 5+6 suma, 7+8, 9, 10, 11, 12 suma
)"},
    };
    for (const auto& e : casos) {
        SCOPED_TRACE(e.que);
        const QString v =
            Volcado(Armar(e.plantilla, e.entradas, QString::fromUtf8(e.seleccion), e.embebido));
        EXPECT_EQ(v, QString::fromUtf8(e.volcado));
    }
}

namespace {

// The fields a statement reads, as "Alias.CAMPO"; those of `sumados` summed.
CamposConsulta Campos(const QStringList& usados, const QStringList& sumados = {},
                      const QStringList& aliasSeleccion = {}, bool detalle = false) {
    CamposConsulta c;
    for (const QString& u : usados) {
        const Campo campo{u.section(u'.', 0, 0), u.section(u'.', 1, 1)};
        c.usados.emplace(campo.Clave(), campo);
    }
    for (const QString& s : sumados)
        c.sumados.insert(s.toLower());
    for (const QString& a : aliasSeleccion)
        c.aliasSeleccion.insert(a.toLower());
    c.detalle = detalle;
    return c;
}

Plantilla Fuentes(const char* fuentes) {
    Plantilla pl;
    const auto error = LeerPlantilla(u"[fuentes]\n"_qs + QString::fromUtf8(fuentes), pl);
    EXPECT_FALSE(error) << (error ? error->mensaje.toStdString() : std::string());
    pl.nombre = u"P"_qs;
    return pl;
}

QStringList Alias(const Plantilla& pl, const std::vector<size_t>& indices) {
    QStringList a;
    for (size_t i : indices)
        a << pl.fuentes[i].alias;
    return a;
}

// Lines, their article and its rubro, a currency, a price list bound by a formula, a table
// joined on nothing, and a second name of the lines.
const char* const kCadena = "L = LINEAS\n"
                            "A = ARTICULOS : ID = L.ART\n"
                            "R = RUBROS : COD = A.RUBRO\n"
                            "M = MONEDAS : COD = B.MON\n"
                            "P = PRECIOS : ART = L.ART, LISTA = @Lista\n"
                            "X = EXTRA\n"
                            "B = @L\n";

} // namespace

// Each field fills its place under every name of its record; a date the daily store keeps as
// text is read as a date unless it is summed, a monthly view's FECHA never; fields of branches
// never taken get a place after the statement's.
TEST(ConsultaEtapas, EsquemaDeLasFilas) {
    Plantilla pl = Fuentes("V = VENTAS\nB = @V\nM = MENSUAL : ID = V.ID\n");
    CamposConsulta c = Campos({u"V.FECHA"_qs, u"V.IMP"_qs, u"M.FECHA"_qs, u"B.CANT"_qs},
                              {u"V.IMP"_qs, u"B.CANT"_qs});
    pl.fuentes[2].tabla = u"VENTASMes"_qs;
    c.todos = QStringList{u"V.OTRO"_qs, u"V.FECHA"_qs};
    const EsquemaConsulta e = PlanearEsquema(pl, c);
    QStringList nombres;
    for (int i = 0; i < e.esquema->Cantidad(); ++i)
        nombres << e.esquema->Nombre(i);
    // In the order of the keys: b.cant, m.fecha, v.fecha, v.imp.
    EXPECT_EQ(nombres, (QStringList{u"B.CANT"_qs, u"M.FECHA"_qs, u"V.FECHA"_qs, u"B.FECHA"_qs,
                                    u"V.IMP"_qs, u"B.IMP"_qs, u"V.OTRO"_qs}));
    EXPECT_EQ(e.posiciones, (std::vector<std::vector<int>>{{0}, {1}, {2, 3}, {4, 5}}));
    EXPECT_EQ(e.esSumado, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(e.esFecha, (std::vector<bool>{false, false, true, false}));
    // A summed FECHA is a number.
    c.sumados.insert(u"v.fecha"_qs);
    EXPECT_EQ(PlanearEsquema(pl, c).esFecha, (std::vector<bool>{false, false, false, false}));
}

// Which sources are joined: those read, with those they join through (also through a second
// name of a record, whatever its case), never a second name itself nor a source nobody reads.
TEST(ConsultaEtapas, FuentesQueSeUnen) {
    const Plantilla pl = Fuentes(kCadena);
    EXPECT_EQ(Destino(pl.fuentes, u"b"_qs), u"L"_qs);
    EXPECT_EQ(Destino(pl.fuentes, u"A"_qs), u"A"_qs);
    QSet<QString> conjunto{u"r"_qs, u"m"_qs};
    ConLasQueUnen(pl.fuentes, conjunto);
    EXPECT_EQ(conjunto, (QSet<QString>{u"r"_qs, u"a"_qs, u"l"_qs, u"m"_qs}));
    // A bound key reaches no source.
    conjunto = {u"p"_qs};
    ConLasQueUnen(pl.fuentes, conjunto);
    EXPECT_EQ(conjunto, (QSet<QString>{u"p"_qs, u"l"_qs}));

    struct Esperado {
        CamposConsulta campos;
        QStringList unidas;
    } casos[] = {
        {Campos({u"L.CANT"_qs}), {}},
        {Campos({u"B.CANT"_qs}), {}},
        {Campos({u"R.NOMBRE"_qs}), {u"A"_qs, u"R"_qs}},
        {Campos({u"L.CANT"_qs, u"M.NOMBRE"_qs, u"X.N"_qs}), {u"M"_qs, u"X"_qs}},
        {Campos({u"L.CANT"_qs}, {}, {u"r"_qs}), {u"A"_qs, u"R"_qs}},
        {Campos({u"P.PRECIO"_qs}), {u"P"_qs}},
    };
    for (const auto& e : casos) {
        SCOPED_TRACE(e.unidas.join(u',').toStdString());
        EXPECT_EQ(Alias(pl, FuentesUnidas(pl, e.campos)), e.unidas);
    }
}

// Where each source goes: inside the sums when the sums need it (a summed field, the WHERE, a
// join on a field not read as it is, a source they join through), after them when it hangs on
// group keys alone; nothing goes after when nothing is summed.
TEST(ConsultaEtapas, RepartoDeLasFuentes) {
    const Plantilla pl = Fuentes(kCadena);
    struct Esperado {
        const char* que;
        CamposConsulta campos;
        QStringList fuera; // joined after the sums
    } casos[] = {
        {"sin sumas",
         Campos({u"L.CANT"_qs, u"L.ART"_qs, u"L.MON"_qs, u"A.RUBRO"_qs, u"M.NOMBRE"_qs}),
         {}},
        {"por claves del grupo",
         Campos({u"L.CANT"_qs, u"L.ART"_qs, u"L.MON"_qs, u"A.RUBRO"_qs, u"R.NOMBRE"_qs,
                 u"M.NOMBRE"_qs},
                {u"L.CANT"_qs}),
         {u"A"_qs, u"R"_qs, u"M"_qs}},
        // L.ART is no key: the article goes inside, its rubro hangs on A.RUBRO.
        {"unida por un campo que no es clave",
         Campos({u"L.CANT"_qs, u"A.RUBRO"_qs, u"R.NOMBRE"_qs}, {u"L.CANT"_qs}),
         {u"R"_qs}},
        // The rubro read by the WHERE brings the article inside with it.
        {"leída por el WHERE",
         Campos({u"L.CANT"_qs, u"L.ART"_qs, u"A.RUBRO"_qs}, {u"L.CANT"_qs}, {u"r"_qs}),
         {}},
        {"con un campo sumado",
         Campos({u"L.CANT"_qs, u"L.ART"_qs, u"P.PRECIO"_qs}, {u"L.CANT"_qs, u"P.PRECIO"_qs}),
         {}},
        // Joined on nothing: no key holds it outside.
        {"unida sin claves", Campos({u"L.CANT"_qs, u"X.N"_qs}, {u"L.CANT"_qs}), {u"X"_qs}},
    };
    for (const auto& e : casos) {
        SCOPED_TRACE(e.que);
        const RepartoFuentes r = RepartirFuentes(pl, e.campos);
        QStringList fuera;
        for (size_t i : r.unidas)
            if (!r.Dentro(pl.fuentes[i].alias)) fuera << pl.fuentes[i].alias;
        EXPECT_EQ(fuera, e.fuera);
        EXPECT_EQ(r.antes, !e.fuera.isEmpty());
    }
}

// A field of a source inside the sums is read from the summed rows, named after its source
// unless it is the main one's; every other field from its own source.
TEST(ConsultaEtapas, ReferenciaDeUnCampo) {
    const Plantilla pl = Fuentes(kCadena);
    RepartoFuentes r;
    r.interior = {u"l"_qs, u"a"_qs};
    for (bool embebido : {true, false}) {
        SCOPED_TRACE(embebido);
        auto sinCitas = [](QString t) { return t.remove(u'"').remove(u'[').remove(u']'); };
        r.antes = false;
        EXPECT_EQ(sinCitas(Referencia(pl, r, u"A"_qs, u"RUBRO"_qs, embebido)), u"A.RUBRO"_qs);
        r.antes = true;
        EXPECT_EQ(sinCitas(Referencia(pl, r, u"A"_qs, u"RUBRO"_qs, embebido)), u"L.A__RUBRO"_qs);
        EXPECT_EQ(sinCitas(Referencia(pl, r, u"l"_qs, u"CANT"_qs, embebido)), u"L.CANT"_qs);
        EXPECT_EQ(sinCitas(Referencia(pl, r, u"M"_qs, u"NOMBRE"_qs, embebido)), u"M.NOMBRE"_qs);
    }
}

// The joins: a bound key as "?" with its value, another source's field as the join's level
// reads it, a source joined on nothing on "1 = 1"; each source after the sums with its check.
TEST(ConsultaEtapas, UnionesYSusComprobaciones) {
    const Plantilla pl = Fuentes(kCadena);
    const RepartoFuentes r = RepartirFuentes(pl, Campos({u"L.CANT"_qs, u"L.ART"_qs, u"L.MON"_qs,
                                                         u"P.PRECIO"_qs, u"X.N"_qs, u"M.NOMBRE"_qs},
                                                        {u"L.CANT"_qs}));
    ASSERT_EQ(Alias(pl, r.unidas), (QStringList{u"M"_qs, u"P"_qs, u"X"_qs}));
    ASSERT_TRUE(r.antes);
    const std::vector<QVariantList> valores{{}, {u"MAYORISTA"_qs}, {}};
    const UnionesConsulta u = ArmarUniones(pl, r, valores, false);
    EXPECT_EQ(u.interiores, QString());
    EXPECT_EQ(u.exteriores,
              u" LEFT JOIN [MONEDAS] AS [M] ON [M].[COD] = [L].[MON]"
              u" LEFT JOIN [PRECIOS] AS [P] ON [P].[ART] = [L].[ART] AND [P].[LISTA] = ?"
              u" LEFT JOIN [EXTRA] AS [X] ON 1 = 1"_qs);
    EXPECT_TRUE(u.parametrosInteriores.isEmpty());
    EXPECT_EQ(u.parametrosExteriores, QVariantList{u"MAYORISTA"_qs});
    ASSERT_EQ(u.unicas.size(), 3u);
    EXPECT_EQ(u.unicas[1].sql, u"SELECT 1 FROM [PRECIOS] AS [P] WHERE [P].[ART] IS NOT NULL AND "
                               u"[P].[LISTA] = ? GROUP BY [P].[ART] HAVING COUNT(*) > 1"_qs);
    EXPECT_EQ(u.unicas[1].parametros, QVariantList{u"MAYORISTA"_qs});
    // Joined on nothing: any second record is a twin.
    EXPECT_EQ(u.unicas[2].sql, u"SELECT 1 FROM [EXTRA] AS [X] HAVING COUNT(*) > 1"_qs);
    // Joined on a bound value alone: no key to group by.
    FuentePlantilla soloValor{u"Q"_qs, u"TASAS"_qs, {}, {{u"TIPO"_qs, u"@Tipo"_qs}}};
    EXPECT_EQ(ComprobacionDeFuente(soloValor, {2}, false).sql,
              u"SELECT 1 FROM [TASAS] AS [Q] WHERE [Q].[TIPO] = ? HAVING COUNT(*) > 1"_qs);

    // Inside the sums (or when nothing is summed first) a join reads the sources' own fields.
    EXPECT_EQ(UnionDeFuente(pl, pl.fuentes[3], r, true, true),
              u" LEFT JOIN \"MONEDAS\" AS \"M\" ON \"M\".\"COD\" = \"L\".\"MON\""_qs);
}

// The values a join binds are the formulas' values, in order; one that reads a field fails
// naming the source.
TEST(ConsultaEtapas, ValoresDeLasUniones) {
    Caso c(u"[fuentes]\nL = LINEAS\nP = PRECIOS : ART = L.ART, LISTA = @Lista, TIPO = @Tipo\n"
           u"[formulas]\nLista = 'MAYORISTA'\nTipo = 1 + 1\n"_qs,
           {});
    AnalisisPlantilla an(c.formulas, c.pl);
    const auto valores = ValoresDeUniones(an, c.pl, {1});
    ASSERT_EQ(valores.size(), 1u);
    EXPECT_EQ(Valores(valores[0]), u"QString MAYORISTA, double 2"_qs);
    EXPECT_TRUE(ValoresDeUniones(an, c.pl, {}).empty());
    c.formulas.Definir(u"Tipo"_qs, u"{L.TIPO}"_qs);
    AnalisisPlantilla otro(c.formulas, c.pl);
    try {
        ValoresDeUniones(otro, c.pl, {1});
        ADD_FAILURE() << "a join bound a field";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_TRUE(e.Description.startsWith(u"Plantilla P, fuente P: "_qs))
            << e.Description.toStdString();
    }
}

// Over sums, the twins a join may give are added up only for detail lines; without sums no
// count is read, and a statement that reads no field still has a column.
TEST(ConsultaEtapas, SentenciasSegunSumasYDetalle) {
    const Plantilla pl = Fuentes(kCadena);
    for (bool detalle : {false, true}) {
        SCOPED_TRACE(detalle);
        const CamposConsulta campos =
            Campos({u"L.CANT"_qs, u"L.MON"_qs, u"M.NOMBRE"_qs}, {u"L.CANT"_qs}, {}, detalle);
        const RepartoFuentes r = RepartirFuentes(pl, campos);
        ASSERT_TRUE(r.antes);
        const ColumnasConsulta columnas = ColumnasDeConsulta(pl, campos, r, true);
        EXPECT_EQ(columnas.grupoExterior,
                  (QStringList{u"\"L\".\"MON\" COLLATE BINARY"_qs, u"\"M\".\"NOMBRE\""_qs}));
        const UnionesConsulta u = ArmarUniones(pl, r, {{}}, true);
        const SentenciasSumadas s = SentenciaSumaAntes(pl, campos, r, columnas, u, {}, true);
        const QString plana =
            u"SELECT \"L\".\"CANT\" AS c0, \"L\".\"MON\" AS c1, \"M\".\"NOMBRE\" AS c2, "
            u"\"L\".\"RP_FILAS\" AS c3 FROM (SELECT SUM(\"L\".\"CANT\") AS \"CANT\", "
            u"\"L\".\"MON\" AS \"MON\", COUNT(*) AS \"RP_FILAS\" FROM \"LINEAS\" AS \"L\" "
            u"GROUP BY \"L\".\"MON\"%1) AS \"L\" LEFT JOIN \"MONEDAS\" AS \"M\" ON "
            u"\"M\".\"COD\" = \"L\".\"MON\""_qs;
        if (!detalle) {
            // Grouped by bytes, nothing left to add up.
            EXPECT_EQ(s.sql, plana.arg(u" COLLATE BINARY"_qs));
            EXPECT_EQ(s.sqlSinReagrupar, QString());
            continue;
        }
        EXPECT_EQ(s.sqlSinReagrupar, plana.arg(QString()));
        EXPECT_EQ(s.sql, u"SELECT SUM(\"L\".\"CANT\") AS c0, \"L\".\"MON\" AS c1, "
                         u"\"M\".\"NOMBRE\" AS c2, SUM(\"L\".\"RP_FILAS\") AS c3"_qs +
                             s.sqlSinReagrupar.mid(s.sqlSinReagrupar.indexOf(u" FROM ("_qs)) +
                             u" GROUP BY \"L\".\"MON\" COLLATE BINARY, \"M\".\"NOMBRE\""_qs);
    }

    const CamposConsulta suma = Campos({u"L.CANT"_qs}, {u"L.CANT"_qs});
    const RepartoFuentes r = RepartirFuentes(pl, suma);
    EXPECT_FALSE(r.antes);
    const ColumnasConsulta c = ColumnasDeConsulta(pl, suma, r, false);
    EXPECT_EQ(SentenciaDirecta(pl, c, {}, u" WHERE x"_qs, true, false),
              u"SELECT SUM([L].[CANT]) AS c0, COUNT(*) AS c1 FROM [LINEAS] AS [L] WHERE x"_qs);
    EXPECT_EQ(
        SentenciaDirecta(pl, ColumnasDeConsulta(pl, Campos({}), r, false), {}, {}, false, false),
        u"SELECT 1 AS c0 FROM [LINEAS] AS [L]"_qs);
}
