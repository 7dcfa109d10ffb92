// The statement stage, without a database: the whole statement of a table of small templates
// that take every road (plain, summed, summed before joins with and without detail lines, a
// bound join, a WHERE, a second name of one record, a date field), in both stores; then each
// step apart.
#include "platform/engine/PlanReporte.h"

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
        EXPECT_EQ(v, QString::fromUtf8(e.volcado)) << v.toStdString();
    }
}
