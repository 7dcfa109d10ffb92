// The report engine's stages on small vectors of rows, without a database: the rows read from
// a result, the month columns, the group tree with its totals and top N, the laid-out lines
// and the charts.
#include "platform/engine/ArbolTotales.h"
#include "platform/engine/FilasReporte.h"
#include "platform/engine/GraficosReporte.h"
#include "platform/engine/LineasReporte.h"
#include "platform/engine/MesesReporte.h"
#include "platform/engine/TopGrupos.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

using namespace motor;

namespace {

Valor T(const char* t) {
    return Valor::Texto(QString::fromUtf8(t));
}

// A row keyed by one or two texts, with its column values and month (-1: none).
Fila F(std::vector<Valor> claves, std::vector<double> valores, int mes = -1,
       const char* texto = "") {
    Fila f;
    f.claves = std::move(claves);
    f.valores = std::move(valores);
    f.mes = mes;
    f.texto = QString::fromUtf8(texto);
    return f;
}

ReglasTotales Reglas(size_t columnas, int columnaMes = -1, size_t meses = 0) {
    ReglasTotales r;
    r.columnas = columnas;
    r.columnaMes = columnaMes;
    r.meses = meses;
    return r;
}

Esquema EsquemaDeTotales(const QStringList& ids) {
    Esquema e;
    for (const auto& id : ids)
        e.Agregar(u"Suma."_qs + id);
    return e;
}

std::vector<QString> Etiquetas(const std::vector<Nodo>& nodos) {
    std::vector<QString> s;
    for (const auto& n : nodos)
        s.push_back(n.etiqueta);
    return s;
}

} // namespace

TEST(EtapasArbol, GruposPorClaveYTotalesDeAbajoArriba) {
    std::vector<Fila> filas{F({T("B"), T("y")}, {1, 10}), F({T("A"), T("x")}, {2, 20}),
                            F({T("B"), T("x")}, {3, 30}), F({T("a"), T("x")}, {4, 40})};
    const auto reglas = Reglas(2);
    const auto indices = OrdenarFilas(filas, {});
    const Nodo raiz = ArmarArbol(filas, indices, {{}, {}}, reglas);
    // Keys compare as the suite's text order: "A" and "a" are one group.
    ASSERT_EQ(Etiquetas(raiz.hijos), (std::vector<QString>{u"A"_qs, u"B"_qs}));
    EXPECT_EQ(Etiquetas(raiz.hijos[1].hijos), (std::vector<QString>{u"x"_qs, u"y"_qs}));
    EXPECT_EQ(raiz.hijos[0].hijos[0].filas.size(), 2u);
    EXPECT_DOUBLE_EQ(raiz.hijos[0].totales[1].Valor(), 60);
    EXPECT_DOUBLE_EQ(raiz.hijos[1].totales[0].Valor(), 4);
    EXPECT_DOUBLE_EQ(raiz.totales[0].Valor(), 10);
    EXPECT_DOUBLE_EQ(raiz.totales[1].Valor(), 100);
}

TEST(EtapasArbol, OrdenDelDetalleAscendenteYDescendente) {
    std::vector<Fila> filas;
    for (int i : {2, 3, 1}) {
        Fila f = F({T("g")}, {double(i)});
        f.orden = {Valor::Numero(i)};
        filas.push_back(f);
    }
    EXPECT_EQ(OrdenarFilas(filas, {false}), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(OrdenarFilas(filas, {true}), (std::vector<int>{1, 0, 2}));
}

// Rows sort as a stable sort comparing their values would sort them, whatever the keys: texts
// equal under the suite's order (case, trailing blanks) stay ties in their arrival order,
// accents and "ñ" fall where the order puts them, nulls first (last when descending), and
// slots that mix kinds or hold NaN still sort.
TEST(EtapasArbol, OrdenIgualAlDeComparar) {
    const std::vector<Valor> textos{
        T("Peso"),  T("peso"), T("PESO  "), T("pesó"), T("Pesos"), T("nube"), T("ñandú"),
        T("Ñandu"), T("oso"),  T("a"),      T("á"),    T("ab"),    T("b"),    T("10"),
        T("9"),     T("1 0"),  T(""),       T(" "),    Valor(),    T("Zeta"), T("zeta ")};
    const std::vector<Valor> numeros{Valor::Numero(2),   Valor::Numero(-1),   Valor(),
                                     Valor::Numero(0.0), Valor::Numero(-0.0), Valor::Numero(2)};
    const std::vector<Valor> fechas{Valor::DeFecha(QDate(2025, 3, 1)),
                                    Valor::DeFechaHora(QDateTime(QDate(2025, 3, 1), QTime())),
                                    Valor::DeFecha(QDate(2024, 12, 31)), Valor()};
    const std::vector<Valor> mezcla{T("b"), Valor::Numero(3), T("A"), Valor::Numero(std::nan(""))};
    struct Caso {
        const char* nombre;
        std::vector<const std::vector<Valor>*> claves, orden;
        std::vector<bool> descendente;
    } casos[] = {
        {"textos", {&textos}, {}, {}},
        {"texto y número", {&textos, &numeros}, {}, {}},
        {"detalle descendente", {&numeros}, {&textos, &fechas}, {true, false}},
        {"detalle ascendente", {&fechas}, {&textos}, {false}},
        {"tipos mezclados", {&mezcla, &textos}, {&numeros}, {true}},
    };
    for (const auto& c : casos) {
        // Enough rows for every slot to repeat its values out of step with the others.
        std::vector<Fila> filas;
        for (size_t i = 0; i < 97; ++i) {
            Fila f;
            size_t paso = 1;
            for (const auto* v : c.claves)
                f.claves.push_back((*v)[(i * 7 + paso++ * i / 3) % v->size()]);
            for (const auto* v : c.orden)
                f.orden.push_back((*v)[(i * 5 + paso++ * i / 2) % v->size()]);
            filas.push_back(std::move(f));
        }
        std::vector<int> esperado(filas.size());
        std::iota(esperado.begin(), esperado.end(), 0);
        std::stable_sort(esperado.begin(), esperado.end(), [&](int a, int b) {
            const Fila& x = filas[size_t(a)];
            const Fila& y = filas[size_t(b)];
            for (size_t i = 0; i < x.claves.size(); ++i)
                if (int r = CompararValor(x.claves[i], y.claves[i])) return r < 0;
            for (size_t i = 0; i < x.orden.size(); ++i)
                if (int r = CompararValor(x.orden[i], y.orden[i]))
                    return c.descendente[i] ? r > 0 : r < 0;
            return false;
        });
        EXPECT_EQ(OrdenarFilas(filas, c.descendente), esperado) << c.nombre;
    }
}

// A total is the exact sum of its rows, rounded only when printed: three rows of 0.004 print
// 0,00 each and total 0,01 at every level.
TEST(EtapasArbol, TotalesExactos) {
    std::vector<Fila> filas{F({T("g")}, {0.004}), F({T("g")}, {0.004}), F({T("g")}, {0.004})};
    const Nodo raiz = ArmarArbol(filas, OrdenarFilas(filas, {}), {{}}, Reglas(1));
    EXPECT_NEAR(raiz.totales[0].Valor(), 0.012, 1e-12);
    EXPECT_NEAR(raiz.hijos[0].totales[0].Valor(), 0.012, 1e-12);
}

TEST(EtapasTop, OrdenPorTotalYRecorte) {
    struct Caso {
        const char* nombre;
        NivelArbol nivel;
        std::vector<QString> grupos;
        double total;
    } casos[] = {
        {"por clave, todos", {-1, false, 0}, {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs}, 18},
        {"por clave, dos", {-1, false, 2}, {u"A"_qs, u"B"_qs}, 13},
        // Equal totals (A and C) keep their key order.
        {"mayores primero", {0, true, 2}, {u"B"_qs, u"A"_qs}, 13},
        {"menores primero", {0, false, 3}, {u"D"_qs, u"A"_qs, u"C"_qs}, 9},
        {"top mayor que los grupos", {0, true, 9}, {u"B"_qs, u"A"_qs, u"C"_qs, u"D"_qs}, 18},
    };
    for (const auto& c : casos) {
        std::vector<Fila> filas{F({T("A")}, {4}), F({T("B")}, {6}), F({T("B")}, {3}),
                                F({T("C")}, {4}), F({T("D")}, {1})};
        const Nodo raiz = ArmarArbol(filas, OrdenarFilas(filas, {}), {c.nivel}, Reglas(1));
        EXPECT_EQ(Etiquetas(raiz.hijos), c.grupos) << c.nombre;
        // The parent's total covers only the groups kept.
        EXPECT_DOUBLE_EQ(raiz.totales[0].Valor(), c.total) << c.nombre;
    }
}

// A level ordered by a column over totals orders by the value the line prints; a total that
// is no number (a division by zero) counts as the lowest.
TEST(EtapasTop, OrdenPorColumnaDeTotales) {
    ReglasTotales reglas = Reglas(3);
    reglas.deTotales.resize(3);
    reglas.deTotales[2] =
        FormulaCompilada::Compilar(u"{Suma.b} / {Suma.a}"_qs, EsquemaDeTotales({"a", "b", "r"}));
    std::vector<Nodo> grupos;
    for (auto [clave, a, b] : {std::tuple{"uno", 2.0, 10.0}, std::tuple{"cero", 0.0, 5.0},
                               std::tuple{"dos", 1.0, 8.0}}) {
        Nodo n = reglas.NuevoNodo(T(clave));
        n.totales[0].Agregar(a);
        n.totales[1].Agregar(b);
        grupos.push_back(std::move(n));
    }
    OrdenarYRecortar(grupos, {2, true, 0}, reglas);
    EXPECT_EQ(Etiquetas(grupos), (std::vector<QString>{u"dos"_qs, u"uno"_qs, u"cero"_qs}));
    OrdenarYRecortar(grupos, {2, false, 2}, reglas);
    EXPECT_EQ(Etiquetas(grupos), (std::vector<QString>{u"cero"_qs, u"uno"_qs}));
    const auto v = reglas.Valores(grupos[1].totales, {});
    EXPECT_DOUBLE_EQ(v[2], 5);
    EXPECT_TRUE(std::isnan(reglas.Valores(grupos[0].totales, {})[2]));
}

TEST(EtapasMeses, MesDeUnValor) {
    struct Caso {
        Valor v;
        int mes;
    } casos[] = {
        {T("3/2026"), 2026 * 12 + 2},
        {T("12/2025"), 2025 * 12 + 11},
        {Valor::DeFecha(QDate(2024, 2, 29)), 2024 * 12 + 1},
        {T("15/01/2026"), 2026 * 12},
        {T("no es un mes"), -1},
        {Valor(), -1},
        {Valor::Numero(3), -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MesDe(c.v), c.mes) << TextoDeValor(c.v).toStdString();
}

// Spans of years as the fewest digit patterns; every year of the span matches exactly one
// pattern and no year outside matches any.
TEST(EtapasMeses, AniosComoPatrones) {
    struct Caso {
        int desde, hasta;
        const char* patrones;
    } casos[] = {
        {2025, 2025, "2025"},
        {1998, 2021, "1998 1999 200? 201? 2020 2021"},
        {2000, 2999, "2???"},
        {2000, 2099, "20??"},
        {1753, 9998,
         "1753 1754 1755 1756 1757 1758 1759 176? 177? 178? 179? 18?? 19?? 2??? 3??? "
         "4??? 5??? 6??? 7??? 8??? 90?? 91?? 92?? 93?? 94?? 95?? 96?? 97?? 98?? 990? "
         "991? 992? 993? 994? 995? 996? 997? 998? 9990 9991 9992 9993 9994 9995 9996 "
         "9997 9998"},
        {1000, 9999, "1??? 2??? 3??? 4??? 5??? 6??? 7??? 8??? 9???"},
        {2026, 2025, ""},
        {999, 1001, ""},
    };
    for (const auto& c : casos) {
        const QStringList patrones = PatronesDeAnios(c.desde, c.hasta);
        EXPECT_EQ(patrones.join(u' '), QString::fromLatin1(c.patrones))
            << c.desde << "-" << c.hasta;
        if (patrones.isEmpty()) continue;
        const auto coincidencias = [&](int anio) {
            const QString texto = QString::number(anio);
            int n = 0;
            for (const QString& p : patrones) {
                bool igual = p.size() == texto.size();
                for (qsizetype i = 0; igual && i < p.size(); ++i)
                    igual = p[i] == u'?' || p[i] == texto[i];
                n += igual ? 1 : 0;
            }
            return n;
        };
        for (int anio = 1000; anio <= 9999; ++anio)
            ASSERT_EQ(coincidencias(anio), anio >= c.desde && anio <= c.hasta ? 1 : 0) << anio;
    }
}

TEST(EtapasMeses, ColumnasEnOrdenYTotalesPorMes) {
    const int ene = 2026 * 12, dic = 2025 * 12 + 11;
    std::vector<Fila> filas{F({T("g")}, {1, 100}, ene), F({T("g")}, {2, 200}, dic),
                            F({T("h")}, {4, 400}, ene), F({T("h")}, {8, 800}, -1)};
    const auto meses = NumerarMeses(filas);
    ASSERT_EQ(meses, (std::vector<int>{dic, ene}));
    EXPECT_EQ(TituloDeMes(meses[0]), u"12/2025"_qs);
    EXPECT_EQ(TituloDeMes(meses[1]), u"01/2026"_qs);
    EXPECT_EQ(filas[0].mes, 1);
    EXPECT_EQ(filas[1].mes, 0);
    EXPECT_EQ(filas[3].mes, -1);
    // The month column is column 0; a line shows the months first, then the columns.
    const auto reglas = Reglas(2, 0, meses.size());
    const Nodo raiz = ArmarArbol(filas, OrdenarFilas(filas, {}), {{}}, reglas);
    EXPECT_EQ(reglas.Valores(raiz.hijos[0].totales, raiz.hijos[0].meses),
              (std::vector<double>{2, 1, 3, 300}));
    EXPECT_EQ(reglas.Valores(raiz.totales, raiz.meses), (std::vector<double>{2, 5, 15, 1500}));
    EXPECT_EQ(reglas.ValoresDeFila(filas[2]), (std::vector<double>{0, 4, 4, 400}));
}

TEST(EtapasLineas, ConDetalleSinDetalleYSinNiveles) {
    std::vector<Fila> filas{F({T("A"), T("x")}, {1.5}, -1, "uno"),
                            F({T("A"), T("y")}, {2.25}, -1, "dos"),
                            F({T("B"), T("x")}, {4}, -1, "tres")};
    const auto reglas = Reglas(1);
    const auto indices = OrdenarFilas(filas, {});
    auto clases = [](const LineasReporte& l) {
        QString s;
        for (const auto& x : l.lineas)
            s += QStringLiteral("CDPLT")[int(x.clase)];
        return s;
    };
    {
        const Nodo raiz = ArmarArbol(filas, indices, {{}, {}}, reglas);
        const auto l = ArmarLineas(raiz, filas, indices, 2, true, reglas);
        EXPECT_EQ(clases(l), u"CCDPCDPPCCDPPT"_qs);
        EXPECT_EQ(l.lineas[2].etiqueta, u"uno"_qs);
        EXPECT_EQ(l.lineas[2].nivel, 2);
        EXPECT_EQ(l.lineas[3].etiqueta, u"Total x"_qs);
        EXPECT_EQ(l.lineas[3].abre, 1);
        // A detail line has its group headings open; a total still has its own.
        EXPECT_EQ(l.Abiertas(2), (std::vector<int>{0, 1}));
        EXPECT_EQ(l.Abiertas(3), (std::vector<int>{0, 1}));
        EXPECT_EQ(l.Abiertas(7), (std::vector<int>{0}));
        EXPECT_EQ(l.lineas.back().etiqueta, u"Total general"_qs);
        EXPECT_DOUBLE_EQ(l.lineas.back().valores[0], 7.75);
    }
    {
        const Nodo raiz = ArmarArbol(filas, indices, {{}, {}}, reglas);
        const auto l = ArmarLineas(raiz, filas, indices, 2, false, reglas);
        EXPECT_EQ(clases(l), u"CLLPCLPT"_qs);
        EXPECT_EQ(l.lineas[1].etiqueta, u"x"_qs);
        EXPECT_DOUBLE_EQ(l.lineas[1].valores[0], 1.5);
    }
    {
        // Without levels every row is a detail line; the grand total counts each once.
        std::vector<Fila> sueltas{F({}, {1.5}, -1, "uno"), F({}, {2.25}, -1, "dos")};
        const auto idx = OrdenarFilas(sueltas, {});
        const Nodo raiz = ArmarArbol(sueltas, idx, {}, reglas);
        const auto l = ArmarLineas(raiz, sueltas, idx, 0, true, reglas);
        EXPECT_EQ(clases(l), u"DDT"_qs);
        EXPECT_DOUBLE_EQ(l.lineas.back().valores[0], 3.75);
    }
}

// Under outer groups (currencies), one chart per outer group and letter, named by its group:
// "x" bought in A and in B is a category of each chart, never twice in one.
TEST(EtapasGraficos, UnoPorLetraYGrupoExteriorSobreLosGruposInternos) {
    std::vector<Fila> filas{F({T("A"), T("x")}, {1, 10, 100}), F({T("A"), T("y")}, {2, 20, 200}),
                            F({T("B"), T("x")}, {4, 40, 400})};
    const auto reglas = Reglas(3);
    const auto indices = OrdenarFilas(filas, {});
    const Nodo raiz = ArmarArbol(filas, indices, {{}, {}}, reglas);
    PlanGraficos plan;
    plan.tipos = u"TXB"_qs;
    plan.titulo = u"Ranking"_qs;
    plan.serie1 = u"Costo"_qs;
    plan.columna1 = 1;
    plan.columna2 = -1;
    plan.cantidad = 0;
    const auto g = ArmarGraficos(raiz, 2, reglas, plan);
    struct Esperado {
        char16_t tipo;
        const char* grupo;
        std::vector<QString> etiquetas;
    } esperados[] = {{u'T', "A", {u"x"_qs, u"y"_qs}},
                     {u'B', "A", {u"x"_qs, u"y"_qs}},
                     {u'T', "B", {u"x"_qs}},
                     {u'B', "B", {u"x"_qs}}};
    ASSERT_EQ(g.size(), std::size(esperados));
    for (size_t i = 0; i < g.size(); ++i) {
        EXPECT_EQ(g[i].tipo, esperados[i].tipo) << i;
        EXPECT_EQ(g[i].grupo, QString::fromLatin1(esperados[i].grupo)) << i;
        EXPECT_EQ(g[i].titulo, u"Ranking"_qs);
        std::vector<QString> etiquetas;
        for (const auto& t : g[i].totales)
            etiquetas.push_back(t.etiqueta);
        EXPECT_EQ(etiquetas, esperados[i].etiquetas) << i;
    }
    EXPECT_DOUBLE_EQ(g[0].totales[1].columna1, 20);
    EXPECT_DOUBLE_EQ(g[0].totales[1].columna2, 0);
    EXPECT_DOUBLE_EQ(g[2].totales[0].cantidad, 4);
    // One level: one chart per letter over its groups, with no group named.
    const Nodo plano = ArmarArbol(filas, indices, {{}}, reglas);
    const auto uno = ArmarGraficos(plano, 1, reglas, plan);
    ASSERT_EQ(uno.size(), 2u);
    EXPECT_TRUE(uno[0].grupo.isEmpty());
    EXPECT_EQ(uno[0].totales.size(), 2u);
    plan.tipos.clear();
    EXPECT_TRUE(ArmarGraficos(raiz, 2, reglas, plan).empty());
}

// A summing statement's row is the group's sums and count: fields are read as the mean
// record, values multiplied back by the count; the selection's leftover parts drop rows.
TEST(EtapasFilas, DeUnResultadoAgrupado) {
    LecturaFilas l;
    l.plantilla = u"Prueba"_qs;
    l.esquema = std::make_shared<Esquema>();
    l.posiciones = {{l.esquema->Agregar(u"V.G"_qs)},
                    {l.esquema->Agregar(u"V.M"_qs)},
                    {l.esquema->Agregar(u"V.F"_qs)}};
    l.esSumado = {false, true, false};
    l.esFecha = {false, false, true};
    l.agrupado = true;
    const Esquema& e = *l.esquema;
    l.pendientes.push_back(FormulaCompilada::Compilar(u"{V.G} <> 'fuera'"_qs, e));
    l.claves.push_back({u"grupo 1"_qs, FormulaCompilada::Compilar(u"{V.G}"_qs, e)});
    l.valores.push_back({u"columna c"_qs, FormulaCompilada::Compilar(u"{V.M} * 2"_qs, e)});
    l.texto = {u"detalle"_qs, FormulaCompilada::Compilar(u"ToText({V.F})"_qs, e)};
    l.mes = {u"meses"_qs, FormulaCompilada::Compilar(u"{V.F}"_qs, e)};
    // By column: G, SUM(M), F (ISO text), COUNT(*).
    const QVector<QVector<QVariant>> datos{
        {u"a"_qs, u"fuera"_qs, u"b"_qs, u"c"_qs},
        {30.0, 1.0, 5.0, 7.0},
        {u"2026-03-15"_qs, u"2026-03-15"_qs, u"2025-12-01"_qs, u"2025-12-01"_qs},
        {3, 1, 1, 0}};
    const auto filas = FilasDeDatos(l, datos);
    ASSERT_EQ(filas.size(), 2u); // "fuera" is not selected; a count of 0 is no row
    EXPECT_EQ(TextoDeValor(filas[0].claves[0]), u"a"_qs);
    EXPECT_DOUBLE_EQ(filas[0].valores[0], 60);
    EXPECT_EQ(filas[0].mes, 2026 * 12 + 2);
    EXPECT_EQ(filas[1].mes, 2025 * 12 + 11);
    EXPECT_DOUBLE_EQ(filas[1].valores[0], 10);

    // A value that is no number names its column.
    l.valores[0].formula = FormulaCompilada::Compilar(u"{V.G}"_qs, e);
    l.idsColumnas = QStringList{u"c"_qs};
    try {
        FilasDeDatos(l, datos);
        FAIL() << "a text value was taken as a number";
    } catch (const plataforma::ErrorVB& err) {
        EXPECT_TRUE(err.Description.contains(u"Plantilla Prueba, columna c"_qs))
            << err.Description.toStdString();
        EXPECT_TRUE(err.Description.contains(u"no da un número"_qs));
    }
}
