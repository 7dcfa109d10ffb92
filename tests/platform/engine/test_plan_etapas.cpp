// The stages that plan a run, on small templates and formulas, without a database: which
// columns and levels show, what each record is read with, the selection's split and the
// fields the statement reads and sums.
#include "platform/engine/PlanReporte.h"

#include <functional>
#include <gtest/gtest.h>

using namespace motor;

namespace {

// A template of one file, with its formulas and the run's entries over them.
struct Caso {
    Plantilla pl;
    ConjuntoFormulas formulas;

    Caso(const char* texto, const std::vector<std::pair<const char*, const char*>>& entradas) {
        const auto error = LeerPlantilla(QString::fromUtf8(texto), pl);
        EXPECT_FALSE(error) << (error ? error->mensaje.toStdString() : std::string());
        pl.nombre = u"P"_qs;
        for (const auto& [n, t] : pl.formulas)
            formulas.Definir(n, t);
        for (const auto& [n, t] : entradas)
            formulas.Definir(QString::fromUtf8(n), QString::fromUtf8(t));
    }
};

QStringList Ids(const std::vector<ColumnaPlantilla>& columnas) {
    QStringList ids;
    for (const auto& c : columnas)
        ids << c.id;
    return ids;
}

QStringList Ordenadas(const QSet<QString>& s) {
    QStringList l(s.begin(), s.end());
    l.sort();
    return l;
}

const char* const kNiveles = R"(
[fuentes]
V = V
A = A : ID = V.IDA
[formulas]
Extra = 0
Agrupar = ''
Familia = {A.FAM}
[grupos]
grupo = {V.MONEDA}
grupo = {@Agrupar} | con = Agrupar
grupo = {@Familia} | si = {@Extra} = 1
grupo = {V.IDA} | sin = Agrupar
[detalle]
mostrar = {@Extra} <> 1
[columnas]
cant = 'Cantidad' | {V.CANT} | cantidad | 60
extra = 'Extra' | {V.IMPORTE} | importe | 80 | si = {@Extra} = 1
)";

} // namespace

TEST(PlanEtapas, ColumnasYNivelesSegunLasFormulasDelPedido) {
    struct Esperado {
        std::vector<std::pair<const char*, const char*>> entradas;
        QStringList columnas;
        std::vector<size_t> grupos;
        bool detalle;
    } casos[] = {
        {{}, {u"cant"_qs}, {0, 3}, true},
        {{{"Extra", "1"}}, {u"cant"_qs, u"extra"_qs}, {0, 2, 3}, false},
        // A grouping over the data brings its level and drops the one kept for its absence.
        {{{"Agrupar", "{A.DESC}"}}, {u"cant"_qs}, {0, 1}, true},
        // A constant reads no field: as if it were not sent.
        {{{"Agrupar", "'x'"}}, {u"cant"_qs}, {0, 3}, true},
    };
    for (const auto& e : casos) {
        Caso c(kNiveles, e.entradas);
        SCOPED_TRACE(e.columnas.join(u',').toStdString() + " " + std::to_string(e.grupos.size()));
        AnalisisPlantilla an(c.formulas, c.pl);
        EXPECT_EQ(Ids(ColumnasActivas(an, c.pl.columnas)), e.columnas);
        const NivelesActivos n = PlanearNiveles(an, c.pl, c.formulas);
        EXPECT_EQ(n.grupos, e.grupos);
        EXPECT_EQ(n.conDetalle, e.detalle);
    }
    // Without any level the records print as detail lines, whatever the template says.
    Caso c("[fuentes]\nV = V\n[detalle]\nmostrar = false\n", {});
    AnalisisPlantilla an(c.formulas, c.pl);
    EXPECT_TRUE(PlanearNiveles(an, c.pl, c.formulas).conDetalle);
}

TEST(PlanEtapas, FormulasDeCadaRegistro) {
    const char* const texto = R"(
[fuentes]
V = V
[grupos]
grupo = {V.G} | orden = cant desc | top = 2
grupo = {V.H}
[detalle]
texto = {V.CUENTA}
orden = {V.FECHA}, -{V.CANT}
[columnas]
cant = 'Cantidad' | {V.CANT} | cantidad | 60
imp = 'Importe' | {V.IMP} | importe | 80
porc = '%' | ={Suma.imp} / {Suma.cant} | porcentaje | 50
[meses]
campo = {V.FECHA}
columna = imp
)";
    Caso c(texto, {});
    AnalisisPlantilla an(c.formulas, c.pl);
    const NivelesActivos n = PlanearNiveles(an, c.pl, c.formulas);
    const FormulasDeRegistro f = PlanearFormulas(an, c.pl, n, {u"+{V.H}"_qs});
    ASSERT_EQ(f.claves.size(), 2u);
    EXPECT_EQ(f.claves[1].contexto, u"grupo 2"_qs);
    ASSERT_EQ(f.valores.size(), 3u);
    EXPECT_TRUE(f.valores[1].arbol);
    EXPECT_FALSE(f.valores[2].arbol) << "a column over totals reads no record";
    // The template's order, then the run's sort fields.
    ASSERT_EQ(f.ordenes.size(), 3u);
    EXPECT_EQ(f.ordenes[1].contexto, u"orden {V.CANT}"_qs);
    EXPECT_EQ(f.descendente, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(f.texto.arbol);
    EXPECT_EQ(f.columnaMes, 1);
    EXPECT_EQ(f.claseMes, ClaseColumna::Importe);

    // The levels' order and top N, and the totals of a column over totals.
    const auto niveles = PlanearOrdenNiveles(an, c.pl, n);
    ASSERT_EQ(niveles.size(), 2u);
    EXPECT_EQ(niveles[0].columnaOrden, 0);
    EXPECT_TRUE(niveles[0].descendente);
    EXPECT_EQ(niveles[0].top, 2);
    EXPECT_EQ(niveles[1].columnaOrden, -1);
    const ReglasTotales t = PlanearTotales(an, c.pl, c.formulas, f.columnaMes);
    EXPECT_EQ(t.columnas, 3u);
    EXPECT_EQ(t.columnaMes, 1);
    EXPECT_TRUE(t.deTotales[0].Vacia());
    EXPECT_FALSE(t.deTotales[2].Vacia());

    // Without detail lines nothing is read for them.
    c.pl.detalleMostrar = u"false"_qs;
    const NivelesActivos sin = PlanearNiveles(an, c.pl, c.formulas);
    const FormulasDeRegistro g = PlanearFormulas(an, c.pl, sin, {u"{V.H}"_qs});
    EXPECT_TRUE(g.ordenes.empty());
    EXPECT_FALSE(g.texto.arbol);

    // Faults name the part of the template.
    struct Falla {
        const char* que;
        std::function<void(Plantilla&)> cambiar;
        std::function<void(AnalisisPlantilla&, const Plantilla&)> etapa;
        const char* mensaje;
    } fallas[] = {
        {"meses sobre una columna de totales", [](Plantilla& p) { p.mesColumna = u"porc"_qs; },
         [&](AnalisisPlantilla& a, const Plantilla& p) { PlanearFormulas(a, p, n, {}); },
         "Plantilla P, meses: columna de meses desconocida 'porc'"},
        {"orden por una columna que no hay", [](Plantilla& p) { p.grupos[0].orden = u"nada"_qs; },
         [&](AnalisisPlantilla& a, const Plantilla& p) { PlanearOrdenNiveles(a, p, n); },
         "Plantilla P, grupo 1: orden por una columna desconocida 'nada'"},
    };
    for (const auto& x : fallas) {
        Caso d(texto, {});
        x.cambiar(d.pl);
        AnalisisPlantilla a(d.formulas, d.pl);
        try {
            x.etapa(a, d.pl);
            ADD_FAILURE() << x.que;
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Description, QString::fromUtf8(x.mensaje)) << x.que;
        }
    }
}

// A field is summed when only the value columns read it and every column stays affine in the
// summed fields; the selection's WHERE brings its sources, its leftover parts their fields.
TEST(PlanEtapas, CamposQueLaConsultaLeeYSuma) {
    struct Esperado {
        const char* columnas; // [columnas] lines
        std::vector<std::pair<const char*, const char*>> entradas;
        const char* seleccion;
        QStringList sumados;
        QStringList usados;
        QStringList aliasSeleccion;
        int pendientes;
    } casos[] = {
        {"cant = 'C' | {V.CANT} | cantidad | 60\nimp = 'I' | {V.IMP} * 2 | importe | 80",
         {},
         "",
         {u"v.cant"_qs, u"v.imp"_qs},
         {u"v.cant"_qs, u"v.g"_qs, u"v.imp"_qs},
         {},
         0},
        // A product is not affine: neither factor is summed.
        {"p = 'P' | {V.CANT} * {V.IMP} | importe | 80",
         {},
         "",
         {},
         {u"v.cant"_qs, u"v.g"_qs, u"v.imp"_qs},
         {},
         0},
        // A key field is read as it is, never summed.
        {"g = 'G' | {V.G} | cantidad | 60\nimp = 'I' | {V.IMP} | importe | 80",
         {},
         "",
         {u"v.imp"_qs},
         {u"v.g"_qs, u"v.imp"_qs},
         {},
         0},
        // The branch a constant condition takes decides.
        {"imp = 'I' | if {@M} = 1 then {V.IMP} / {A.COT} else {V.IMP} | importe | 80",
         {},
         "",
         {u"v.imp"_qs},
         {u"v.g"_qs, u"v.imp"_qs},
         {},
         0},
        {"imp = 'I' | if {@M} = 1 then {V.IMP} / {A.COT} else {V.IMP} | importe | 80",
         {{"M", "1"}},
         "",
         {},
         {u"a.cot"_qs, u"v.g"_qs, u"v.imp"_qs},
         {},
         0},
        // The WHERE joins the source it reads; a part left for each record reads its fields.
        {"imp = 'I' | {V.IMP} | importe | 80",
         {},
         "{A.FAM} = 'x' and {V.CUENTA} & '' = '1'",
         {u"v.imp"_qs},
         {u"v.cuenta"_qs, u"v.g"_qs, u"v.imp"_qs},
         {u"a"_qs},
         1},
    };
    for (const auto& e : casos) {
        SCOPED_TRACE(e.columnas);
        const QString texto = u"[fuentes]\nV = V\nA = A : ID = V.IDA\n[formulas]\nM = 0\n"
                              u"[grupos]\ngrupo = {V.G}\n[detalle]\nmostrar = false\n"
                              u"[columnas]\n"_qs +
                              QString::fromUtf8(e.columnas) + u'\n';
        const QByteArray utf8 = texto.toUtf8();
        Caso c(utf8.constData(), e.entradas);
        AnalisisPlantilla an(c.formulas, c.pl);
        const NivelesActivos n = PlanearNiveles(an, c.pl, c.formulas);
        const FormulasDeRegistro f = PlanearFormulas(an, c.pl, n, {});
        const SeleccionPlan s =
            PlanearSeleccion(an, c.pl, QString::fromUtf8(e.seleccion), c.formulas, true);
        EXPECT_EQ(Ordenadas(s.aliasSeleccion), e.aliasSeleccion);
        EXPECT_EQ(int(s.sql.pendientes.size()), e.pendientes);
        const CamposConsulta campos = PlanearCampos(an, f, s, n.conDetalle);
        EXPECT_EQ(Ordenadas(campos.sumados), e.sumados);
        QStringList usados;
        for (const auto& [k, campo] : campos.usados)
            usados << k;
        EXPECT_EQ(usados, e.usados);
        EXPECT_FALSE(campos.detalle);
    }
}

// The statement's shape: the article (joined on a field the report does not group by) inside
// the sums, the currency's name after them; the keys compared by their bytes only where the
// embedded store groups, SQL Server's text left plain.
TEST(PlanEtapas, FormaDeLaConsultaEnCadaAlmacen) {
    Caso c(R"(
[fuentes]
L = L
A = A : ID = L.ART
M = M : COD = L.MON
[grupos]
grupo = {L.MON} & ' ' & {M.NOMBRE}
grupo = {A.RUBRO}
[detalle]
mostrar = false
[columnas]
cant = 'Cantidad' | {L.CANT} | cantidad | 60
)",
           {});
    for (bool embebido : {true, false}) {
        SCOPED_TRACE(embebido ? "embebido" : "SQL Server");
        AnalisisPlantilla an(c.formulas, c.pl);
        const NivelesActivos n = PlanearNiveles(an, c.pl, c.formulas);
        const FormulasDeRegistro f = PlanearFormulas(an, c.pl, n, {});
        const SeleccionPlan s = PlanearSeleccion(an, c.pl, {}, c.formulas, embebido);
        const ConsultaReporte q =
            ArmarConsulta(an, c.pl, PlanearCampos(an, f, s, n.conDetalle), s.sql, embebido);
        EXPECT_TRUE(q.sumaAntesDeUnir);
        const qsizetype corte = q.sql.lastIndexOf(u") AS "_qs);
        const QString interior = q.sql.left(corte);
        const QString exterior = q.sql.mid(corte);
        const QString a = embebido ? u"\"A\""_qs : u"[A]"_qs;
        const QString m = embebido ? u"\"M\""_qs : u"[M]"_qs;
        EXPECT_TRUE(interior.contains(u"LEFT JOIN "_qs + a)) << q.sql.toStdString();
        EXPECT_TRUE(exterior.contains(u"LEFT JOIN "_qs + m)) << q.sql.toStdString();
        EXPECT_FALSE(interior.contains(u"LEFT JOIN "_qs + m)) << q.sql.toStdString();
        EXPECT_EQ(q.sql.contains(u"COLLATE BINARY"_qs), embebido) << q.sql.toStdString();
    }
}
