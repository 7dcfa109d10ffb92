/*
 * Checks the formula language on the report's own formulas and on small cases: parsing, name=value
 * entries, binding to a schema, evaluating values and selections, and the errors each stage
 * raises. EsquemaCatalogo and RegistroCatalogo build the schema and a single record with fixed
 * numbers that most tests share, so expected results can be worked out by hand. Evaluar and Texto
 * wrap evaluation and the reading of a text result. Named formulas live in a ConjuntoFormulas
 * passed when compiling or evaluating, and a later definition of a name replaces an earlier one.
 * The catalogue cases read their formulas from fixture files, so edits there change what these
 * tests demand.
 */
#include "platform/engine/FormulaArbol.h"
#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/FormulaSql.h"
#include "platform/ui/ErrorVB.h"
#include "tests/platform/engine/AlmacenSeleccion.h"

#include <gtest/gtest.h>

using namespace motor;

namespace {

// Every field the catalogue of report formulas reads.
std::shared_ptr<Esquema> EsquemaCatalogo() {
    auto e = std::make_shared<Esquema>();
    for (const char* n : {"VT_RankingConsumo.ValorCosto",
                          "VT_RankingConsumo.ArtCotizacion",
                          "VT_RankingConsumo.Consumo",
                          "VT_RankingConsumo.ValorVenta",
                          "VT_RankingConsumo.UNEGOCIO",
                          "VT_RankingConsumo.IdArticulo",
                          "VT_RankingConsumo.CUENTA",
                          "VT_RankingConsumo.IdVendedor",
                          "VT_RankingConsumo.FECHA",
                          "VT_RankingConsumo.ArtMoneda",
                          "VT_RankingConsumo.CUENTAPROVEEDOR",
                          "V_MA_ARTICULOS.IDRUBRO",
                          "V_MA_ARTICULOS.IDTIPO",
                          "V_MA_ARTICULOS.idvendedor",
                          "V_MA_ARTICULOS.CUENTAPROVEEDOR",
                          "V_MA_ARTICULOS.DESCRIPCION",
                          "V_MA_ARTICULOS.CODIGOBARRA",
                          "V_MA_ARTICULOS.IDUNIDAD",
                          "V_MA_ARTICULOS.IDFAMILIA",
                          "V_MA_ARTICULOS.PRESENTACION",
                          "V_MA_ARTICULOS.DESCRIPABREV",
                          "V_MA_ARTICULOS.CodigoBarraDun",
                          "V_MA_ARTICULOS.CodigoArtProveedor",
                          "V_TA_Rubros.Descripcion",
                          "V_TA_TipoArticulo.Descripcion",
                          "V_TA_Vendedores.Nombre",
                          "V_TA_UNIDADNEGOCIO.DESCRIPCION",
                          "Vt_Proveedores.RAZON_SOCIAL",
                          "ma_cuentas.descripcion",
                          "ma_cuentas_1.descripcion",
                          "VT_FAMILIAS_NIVELES.IdFAMILIA",
                          "VT_FAMILIAS_NIVELES.DESCRIPCION",
                          "TA_MONEDAS.DESCRIPCION"})
        e->Agregar(QString::fromLatin1(n));
    // PRECIO1 to PRECIO8 in both price tables, sixteen fields; RegistroCatalogo gives values to
    // only three of them.
    for (int i = 1; i <= 8; ++i) {
        e->Agregar(QStringLiteral("v_ma_articulos.PRECIO%1").arg(i));
        e->Agregar(QStringLiteral("v_ma_precios.PRECIO%1").arg(i));
    }
    return e;
}

Registro RegistroCatalogo(const std::shared_ptr<Esquema>& e) {
    Registro r(e);
    // Fixed values chosen for hand-checked results: ValorCosto 100, ArtCotizacion 4 (the rate in
    // the currency cases), Consumo 5 and ValorVenta -80. Prices are -10, 6 and -7.5, and several
    // texts carry leading or trailing blanks for the trim cases.
    const std::pair<const char*, QVariant> valores[] = {
        {"VT_RankingConsumo.ValorCosto", 100.0},
        {"VT_RankingConsumo.ArtCotizacion", 4.0},
        {"VT_RankingConsumo.Consumo", 5},
        {"VT_RankingConsumo.ValorVenta", -80.0},
        {"VT_RankingConsumo.UNEGOCIO", "0001"},
        {"VT_RankingConsumo.IdArticulo", " ART1  "},
        {"VT_RankingConsumo.CUENTA", "0100"},
        {"VT_RankingConsumo.IdVendedor", "0010 "},
        {"VT_RankingConsumo.FECHA", QDateTime(QDate(2026, 3, 15), QTime(0, 0))},
        {"VT_RankingConsumo.ArtMoneda", 2},
        {"VT_RankingConsumo.CUENTAPROVEEDOR", "0100"},
        {"V_MA_ARTICULOS.IDRUBRO", "01"},
        {"V_MA_ARTICULOS.IDTIPO", "M1"},
        {"V_MA_ARTICULOS.idvendedor", "0010"},
        {"V_MA_ARTICULOS.CUENTAPROVEEDOR", "0100"},
        {"V_MA_ARTICULOS.DESCRIPCION", "Yerba 1kg"},
        {"V_TA_Rubros.Descripcion", "Bebidas"},
        {"V_TA_TipoArticulo.Descripcion", "Marca Uno"},
        {"V_TA_Vendedores.Nombre", "Ana"},
        {"V_TA_UNIDADNEGOCIO.DESCRIPCION", "Central"},
        {"Vt_Proveedores.RAZON_SOCIAL", "Proveedor SA"},
        {"ma_cuentas.descripcion", "Cuenta"},
        {"ma_cuentas_1.descripcion", "Cuenta 1"},
        {"VT_FAMILIAS_NIVELES.IdFAMILIA", " 01 "},
        {"VT_FAMILIAS_NIVELES.DESCRIPCION", "Almacen "},
        {"TA_MONEDAS.DESCRIPCION", "Dolar"},
        {"v_ma_articulos.PRECIO3", -10.0},
        {"v_ma_articulos.PRECIO2", 6.0},
        {"v_ma_precios.PRECIO2", -7.5},
    };
    // Fijar by name returns false for a name the schema lacks, which flags a misspelt entry here.
    for (const auto& [n, v] : valores)
        EXPECT_TRUE(r.Fijar(QString::fromLatin1(n), v)) << n;
    // Text fields nobody set read as empty texts, as a view gives them.
    for (int i = 0; i < e->Cantidad(); ++i)
        if (r.Campo(i).EsNulo() && !e->Nombre(i).contains(QStringLiteral("PRECIO")))
            r.Fijar(i, Valor::Texto(QString()));
    return r;
}

// A null set means the formula can reach no {@...} formulas.
Valor Evaluar(const QString& texto, const Registro& r, const ConjuntoFormulas* f = nullptr) {
    return EvaluarFormula(texto, r, f);
}

QString Texto(const Valor& v) {
    // A non-text result becomes a marker that equals no expected text, so a wrong type fails the
    // comparison.
    return v.EsTexto() ? v.texto() : QStringLiteral("<no texto>");
}

} // namespace

// Every catalogue line must be a name=value entry that parses, compiles under its own name and
// evaluates on the sample record without raising ErrorVB.
TEST(FormulaLenguaje, CadaFormulaDelCatalogoSeLeeYSeEvalua) {
    const QStringList lineas = pruebas_formula::LineasFixture(
        QStringLiteral("tests/platform/engine/catalogo_formulas.txt"));
    ASSERT_GT(lineas.size(), 50);
    const auto esquema = EsquemaCatalogo();
    const Registro r = RegistroCatalogo(esquema);
    ConjuntoFormulas formulas;
    // The value columns change with {@MonedaOrigen} (see ColumnasDeValorEnAmbasMonedas), so it is
    // defined before any catalogue formula is compiled.
    formulas.Agregar(QStringLiteral("MonedaOrigen=1"));
    for (const QString& linea : lineas) {
        SCOPED_TRACE(linea.toStdString());
        const auto entrada = LeerEntradaFormula(linea);
        ASSERT_TRUE(entrada.has_value());
        const ResultadoAnalisis a = AnalizarFormula(entrada->texto);
        ASSERT_TRUE(a.Correcto()) << a.error->Descripcion().toStdString();
        try {
            FormulaCompilada::Compilar(entrada->texto, *esquema, &formulas, entrada->nombre)
                .Evaluar(r);
        } catch (const plataforma::ErrorVB& e) {
            ADD_FAILURE() << e.Description.toStdString();
        }
    }
}

// The name is trimmed on both sides, and the value is everything after the first '=', leading
// blank included. "  Grupo= {A.B} = 'x'" gives Grupo and " {A.B} = 'x'", and "QueNivel =" gives an
// empty value.
TEST(FormulaLenguaje, EntradasNombreValor) {
    struct Caso {
        const char* entrada;
        const char* nombre;
        const char* valor;
    } casos[] = {
        {"QueNivel =2", "QueNivel", "2"},
        {"QueNivel =", "QueNivel", ""},
        {"NombreEmpresa = ' '", "NombreEmpresa", " ' '"},
        {"  Grupo= {A.B} = 'x'", "Grupo", " {A.B} = 'x'"},
    };
    for (const auto& c : casos) {
        const auto e = LeerEntradaFormula(QString::fromUtf8(c.entrada));
        ASSERT_TRUE(e.has_value()) << c.entrada;
        EXPECT_EQ(e->nombre, QString::fromUtf8(c.nombre));
        EXPECT_EQ(e->texto, QString::fromUtf8(c.valor));
    }
    // A blank line yields no entry. A line without '=', or with an empty name, throws ErrorVB
    // instead.
    EXPECT_FALSE(LeerEntradaFormula(QStringLiteral("   ")).has_value());
    EXPECT_THROW(LeerEntradaFormula(QStringLiteral("sin igual")), plataforma::ErrorVB);
    EXPECT_THROW(LeerEntradaFormula(QStringLiteral(" =1")), plataforma::ErrorVB);

    // Names are found without regard to case; the last definition wins; empty is allowed.
    ConjuntoFormulas f;
    f.Agregar(QStringLiteral("MonedaOrigen=0"));
    f.Agregar(QStringLiteral("monedaorigen =1"));
    f.Agregar(QStringLiteral("QueNivel ="));
    // MonedaOrigen and monedaorigen are the same name, so two formulas remain: MonedaOrigen, now
    // 1, and QueNivel.
    EXPECT_EQ(f.Cantidad(), 2);
    Registro vacio(std::make_shared<Esquema>());
    // {@MONEDAORIGEN} resolves to the last definition, 1, so the sum is 2.
    EXPECT_EQ(Evaluar(QStringLiteral("{@MONEDAORIGEN} + 1"), vacio, &f), Valor::Numero(2));
    // An empty definition evaluates to null, which isnull reports as true.
    EXPECT_TRUE(Evaluar(QStringLiteral("{@QueNivel}"), vacio, &f).EsNulo());
    EXPECT_EQ(Evaluar(QStringLiteral("isnull({@QueNivel})"), vacio, &f), Valor::Logico(true));
}

// The catalogue must hold exactly two Col1 lines and three Col2 lines. l.mid(5) drops the five
// characters of "Col1=" or "Col2=".
TEST(FormulaLenguaje, ColumnasDeValorEnAmbasMonedas) {
    const auto esquema = EsquemaCatalogo();
    const Registro r = RegistroCatalogo(esquema);
    QStringList col1, col2;
    for (const QString& l : pruebas_formula::LineasFixture(
             QStringLiteral("tests/platform/engine/catalogo_formulas.txt"))) {
        if (l.startsWith(QStringLiteral("Col1="))) col1 << l.mid(5);
        if (l.startsWith(QStringLiteral("Col2="))) col2 << l.mid(5);
    }
    ASSERT_EQ(col1.size(), 2);
    ASSERT_EQ(col2.size(), 3);
    // Worked with rate 4 and Consumo 5. Cost 100 gives 100 / 4 = 25 or 100. |PRECIO3| = 10 gives
    // 10 × 5 = 50 or 10 × 4 × 5 = 200. ValorVenta -80 times -1 gives 20 or 80.
    struct Caso {
        QString formula;
        double origen;  // MonedaOrigen=1: stored values over the rate, list prices as they are
        double general; // otherwise: stored values as they are, list prices times the rate
    } casos[] = {
        {col1[0], 100.0 / 4, 100},         // cost
        {col1[1], 10.0 * 5, 10.0 * 4 * 5}, // |PRECIO3| * consumo
        {col2[0], 80.0 / 4, 80},           // sale value * -1
        {col2[1], 6.0 * 5, 6.0 * 4 * 5},   // article price * consumo, the cost's sign
        {col2[2], 7.5 * 5, 7.5 * 4 * 5},   // price list
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formula.toStdString());
        ConjuntoFormulas f;
        f.Agregar(QStringLiteral("MonedaOrigen=1"));
        EXPECT_EQ(Evaluar(c.formula, r, &f), Valor::Numero(c.origen));
        // Adding MonedaOrigen again replaces the earlier value in the same set, so the second
        // check runs with 0.
        f.Agregar(QStringLiteral("MonedaOrigen=0"));
        EXPECT_EQ(Evaluar(c.formula, r, &f), Valor::Numero(c.general));
    }
}

TEST(FormulaLenguaje, ProveedorEnAmbasRamasDeIsnull) {
    const QString proveedor = QStringLiteral(
        "\"(\" & {VT_RankingConsumo.UNEGOCIO} & \") -\" &  if "
        "isnull({V_MA_ARTICULOS.CUENTAPROVEEDOR}) then \"Sin Proveedor Asociado\" Else  "
        "{V_MA_ARTICULOS.CUENTAPROVEEDOR} & \"   \" & {Vt_Proveedores.RAZON_SOCIAL} ");
    const auto esquema = EsquemaCatalogo();
    Registro r = RegistroCatalogo(esquema);
    // With every field set, the else branch runs: "(" & 0001 & ") -" & 0100 & three blanks & the
    // provider's name.
    EXPECT_EQ(Texto(Evaluar(proveedor, r)), QStringLiteral("(0001) -0100   Proveedor SA"));
    // With both provider fields null, the isnull branch runs, and the nulls in the else branch are
    // never reached, so the result is not null.
    r.Fijar(QStringLiteral("V_MA_ARTICULOS.CUENTAPROVEEDOR"), QVariant());
    r.Fijar(QStringLiteral("Vt_Proveedores.RAZON_SOCIAL"), QVariant());
    EXPECT_EQ(Texto(Evaluar(proveedor, r)), QStringLiteral("(0001) -Sin Proveedor Asociado"));
    // Outside isnull a null field makes the whole value null.
    r.Fijar(QStringLiteral("VT_RankingConsumo.UNEGOCIO"), QVariant());
    EXPECT_TRUE(Evaluar(proveedor, r).EsNulo());
}

// Concatenation turns other values into text. Numbers lose trailing zeros and keep at most 15
// significant digits (1/3 gives fifteen 3s), dates read dd/MM/yyyy and logicals read True. '+'
// between texts joins them as '&' does, and a table name in another letter case (V_TA_VENDEDORES)
// still finds its field.
TEST(FormulaLenguaje, ConcatenacionYGrupos) {
    const auto esquema = EsquemaCatalogo();
    Registro r = RegistroCatalogo(esquema);
    struct Caso {
        const char* formula;
        const char* esperado;
    } casos[] = {
        {"month({VT_RankingConsumo.FECHA}) & '/' & year({VT_RankingConsumo.FECHA})", "3/2026"},
        {"{VT_RankingConsumo.UNEGOCIO} & \" \" & {VT_RankingConsumo.FECHA}", "0001 15/03/2026"},
        {"{VT_RankingConsumo.ArtMoneda} & ' ' & {TA_MONEDAS.DESCRIPCION}", "2 Dolar"},
        {"1.5 & '|' & 10/4 & '|' & 3*1.0 & '|' & -0.25 & '|' & 1/3",
         "1.5|2.5|3|-0.25|0.333333333333333"},
        {"Date(2026,3,1) & ''", "01/03/2026"},
        // A monthly view's 'M/YYYY' text, or a date text, gives its month and year.
        {"month('11/2025') & '/' & year(' 3/2026 ') & '|' & month('15/03/2026') & '|' & "
         "year('2026-03-15 10:30')",
         "11/2026|3|2026"},
        {"true & ''", "True"},
        {"trim({VT_RankingConsumo.IdArticulo}) & \" \" & trim({V_MA_ARTICULOS.DESCRIPCION})",
         "ART1 Yerba 1kg"},
        {"trim({VT_FAMILIAS_NIVELES.IdFAMILIA}) + '-' + trim({VT_FAMILIAS_NIVELES.DESCRIPCION})",
         "01-Almacen"},
        {"trim({VT_RankingConsumo.IdVendedor}) + \" - \" & {V_TA_VENDEDORES.Nombre}", "0010 - Ana"},
        {"TrimLeft({VT_RankingConsumo.IdArticulo}) & '|' & "
         "TrimRight({VT_RankingConsumo.IdArticulo})",
         "ART1  | ART1"},
        {"UpperCase('ñandú') & ToText(2.5) & ToText(2.456, 1) & ToText('x')", "ÑANDÚ2.502.5x"},
        {"'it''s ' & \"say \"\"hi\"\"\"", "it's say \"hi\""},
    };
    // Worked: month('11/2025') is 11 and year(' 3/2026 ') is 2026, which together give "11/2026".
    // ToText(2.5) shows two decimals, while ToText(2.456, 1) rounds to one.
    for (const auto& c : casos)
        EXPECT_EQ(Texto(Evaluar(QString::fromUtf8(c.formula), r)), QString::fromUtf8(c.esperado))
            << c.formula;
    // A time of day shows after the date.
    r.Fijar(QStringLiteral("VT_RankingConsumo.FECHA"),
            QDateTime(QDate(2026, 3, 15), QTime(10, 5, 0)));
    EXPECT_EQ(Texto(Evaluar(QStringLiteral("{VT_RankingConsumo.FECHA} & ''"), r)),
              QStringLiteral("15/03/2026 10:05:00"));
}

// Fields are set under names in another letter case (t.TEXTO), which Fijar still resolves. Each
// case must evaluate to exactly the logical given.
TEST(FormulaLenguaje, ComparacionesYPatrones) {
    auto esquema = std::make_shared<Esquema>();
    esquema->Agregar(QStringLiteral("T.Texto"));
    esquema->Agregar(QStringLiteral("T.Fecha"));
    esquema->Agregar(QStringLiteral("T.N"));
    Registro r(esquema);
    r.Fijar(QStringLiteral("t.TEXTO"), QStringLiteral("Abc "));
    r.Fijar(QStringLiteral("T.Fecha"), QDateTime(QDate(2026, 3, 31), QTime(18, 0)));
    r.Fijar(QStringLiteral("T.N"), 10);
    struct Caso {
        const char* formula;
        bool esperado;
    } casos[] = {
        // Letter case and trailing blanks do not count; leading blanks do.
        {"{T.Texto} = 'ABC'", true},
        {"{T.Texto} = 'abc  '", true},
        {"{T.Texto} = ' abc'", false},
        {"{T.Texto} <> 'abd'", true},
        {"{T.Texto} >= 'ABB' and {T.Texto} <= 'abc'", true},
        {"'abd' > {T.Texto}", true},
        // The constant on the left, at equality and beside it.
        {"'ABC  ' = {T.Texto}", true},
        {"'abd' = {T.Texto}", false},
        {"10 = {T.N} and 10 >= {T.N} and not (10 < {T.N})", true},
        {"Date(2026,3,31) = {T.Fecha}", true},
        // LIKE: * any run, ? one character, the whole text, letter case ignored.
        {"{T.Texto} like 'a*'", true},
        {"{T.Texto} LIKE 'A?C*'", true},
        {"{T.Texto} like 'a?c'", false}, // the trailing blank must be matched
        {"{T.Texto} like '*C ' ", true},
        {"{T.Texto} like '?'", false},
        {"'a*b' like 'A?B'", true},
        {"'' like '*'", true},
        // Dates: a date without time stands for its day; a month text for its month.
        {"{T.Fecha} <= Date(2026,03,31)", true},
        {"{T.Fecha} < Date(2026,03,31)", false},
        {"{T.Fecha} = Date(2026,3,31)", true},
        {"{T.Fecha} > Date(2026,3,30)", true},
        {"{T.Fecha} = '3/2026'", true},
        {"{T.Fecha} = '4/2026'", false},
        {"{T.Fecha} < '4/2026' and {T.Fecha} > '2/2026'", true},
        {"{T.Fecha} = '31/03/2026'", true},
        {"month({T.Fecha}) = 3 and year({T.Fecha}) = 2026", true},
        {"{T.Fecha} - Date(2026,3,1) = 30", true},
        {"Date(2026,3,1) + 31 = Date(2026,4,1)", true},
        // Numbers, arithmetic, logic.
        {"{T.N} * -1 = -10 and abs({T.N} * -1) = 10", true},
        {"tonumber('1,5') = 1.5 and tonumber(' 2.25 ') = 2.25 and tonumber({T.N}) = 10", true},
        {"not {T.N} > 10 or false", true},
        {"({T.N} > 1 or {T.N} < 0) and not ({T.N} = 3)", true},
        {"if {T.N} > 5 then {T.Texto} = 'abc' else false", true},
        {"10 - 2 - 3 = 5 and 2 + 3 * 4 = 14 and (2 + 3) * 4 = 20", true},
    };
    // Worked examples: 18:00 on 31 March equals Date(2026,3,31) and is not below it. 31 March
    // minus 1 March is 30 days. "not {T.N} > 10" is true because not applies to the comparison 10
    // > 10, not to {T.N}. 10 - 2 - 3 groups from the left to give 5.
    for (const auto& c : casos) {
        const Valor v = Evaluar(QString::fromUtf8(c.formula), r);
        EXPECT_EQ(v, Valor::Logico(c.esperado)) << c.formula;
    }
}

// A comparison that meets a null stops the formula, and the record is not selected. Terms run left
// to right, so an 'or' that is already true never reaches the null. Only isnull examines a null
// without stopping, and an empty formula selects the record.
TEST(FormulaLenguaje, NuloNoSeleccionaSalvoBajoIsnull) {
    auto esquema = std::make_shared<Esquema>();
    esquema->Agregar(QStringLiteral("T.A"));
    esquema->Agregar(QStringLiteral("T.B"));
    Registro r(esquema);
    r.Fijar(QStringLiteral("T.B"), QStringLiteral("x"));
    struct Caso {
        const char* formula;
        bool selecciona;
    } casos[] = {
        {"{T.A} = 'x'", false},
        {"{T.A} <> 'x'", false},
        {"not ({T.A} = 'x')", false},
        {"{T.A} = 'x' or {T.B} = 'x'", false}, // the null stops the formula
        {"{T.B} = 'x' or {T.A} = 'x'", true},  // "or" decided before reaching it
        {"{T.B} = 'y' and {T.A} = 'x'", false},
        {"isnull({T.A})", true},
        {"isnull({T.A}) or {T.A} = 'x'", true},
        {"not isnull({T.A}) and {T.A} = 'x'", false},
        {"isnull({T.B})", false},
        {"{T.A} like '*'", false},
        {"trim({T.A}) = ''", false},
        {"", true}, // no formula: every record
    };
    for (const auto& c : casos) {
        const auto f = FormulaCompilada::Compilar(QString::fromUtf8(c.formula), *esquema);
        EXPECT_EQ(f.Selecciona(r), c.selecciona) << c.formula;
    }
}

// Positions count characters from 1, and an error at the end points one past the last character:
// "({T.A} = 'x'" has 12 characters and reports 13. In "if {T.A} = 1 'x' else 'y'", the 'x' that
// stands where 'then' belongs starts at 14. Date with constant parts is checked while parsing, so
// Date(2026,2,30) fails at its start, 9.
TEST(FormulaLenguaje, ErroresDicenLaPosicionYLoEsperado) {
    struct Caso {
        const char* formula;
        int posicion;
        const char* fragmento;
    } casos[] = {
        {"{VT_RankingConsumo.CUENTA >= '0001'", 1, "'}'"},
        {"{T.A} = 'abc", 9, "comilla"},
        {"Mayusculas({T.A}) = 'X'", 1, "función desconocida 'Mayusculas'"},
        {"({T.A} = 'x'", 13, "se esperaba ')'"},
        {"if {T.A} = 1 'x' else 'y'", 14, "se esperaba 'then'"},
        {"{T.A} = ", 9, "se esperaba una expresión"},
        {"{T.A} = 'x' 'y'", 13, "el fin de la fórmula"},
        {"Trim({T.A}, 2)", 1, "Trim lleva 1 argumento y recibió 2"},
        {"{T.A} = Date(2026,2,30)", 9, "fecha inválida"},
        {"{T.A} # 2", 7, "carácter inesperado '#'"},
        {"{T.A} = and", 9, "se esperaba una expresión y se encontró 'and'"},
        {"{}", 1, "nombre entre las llaves"},
        {"{T.} = 1", 1, "{Tabla.Campo}"},
    };
    for (const auto& c : casos) {
        const ResultadoAnalisis r = AnalizarFormula(QString::fromUtf8(c.formula));
        ASSERT_FALSE(r.Correcto()) << c.formula;
        EXPECT_EQ(r.error->posicion, c.posicion) << c.formula;
        EXPECT_TRUE(r.error->Descripcion().contains(QString::fromUtf8(c.fragmento)))
            << c.formula << " -> " << r.error->Descripcion().toStdString();
    }
    // Thrown as the program's one error type, with the number of formula errors.
    try {
        // The message names the formula as {@Col1}. "{A.B} = (" is 9 characters long, so its end
        // is position 10.
        AnalizarFormulaOLanzar(QStringLiteral("{A.B} = ("), QStringLiteral("Col1"));
        ADD_FAILURE() << "no error";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, ErrorEnFormula);
        EXPECT_EQ(e.Description,
                  QStringLiteral("Error en la fórmula {@Col1}, posición 10: se esperaba una "
                                 "expresión y se encontró el fin de la fórmula"));
    }
}

// Binding errors carry ErrorEnFormula: an unknown field or formula, a circular reference, or a
// syntax error inside a referenced formula. Evaluation errors carry 13 for type mismatches, 11 for
// division by zero and 5 for a Date call whose parts make no date.
TEST(FormulaLenguaje, ErroresAlEnlazarYAlEvaluar) {
    auto esquema = std::make_shared<Esquema>();
    esquema->Agregar(QStringLiteral("T.A"));
    esquema->Agregar(QStringLiteral("T.N"));
    Registro r(esquema);
    r.Fijar(QStringLiteral("T.A"), QStringLiteral("abc"));
    r.Fijar(QStringLiteral("T.N"), 0);
    ConjuntoFormulas f;
    f.Agregar(QStringLiteral("Uno={@Dos} + 1"));
    // Dos names uno in another letter case, which still resolves to Uno and closes the cycle Uno →
    // Dos → Uno.
    f.Agregar(QStringLiteral("Dos={@uno}"));
    // "1 +" ends after 3 characters, so Rota's error sits at position 4 and names {@Rota}.
    f.Agregar(QStringLiteral("Rota=1 +"));
    struct Caso {
        const char* formula;
        long numero;
        const char* fragmento;
    } casos[] = {
        {"{T.A} = 'x' and {T.Falta} = 1", ErrorEnFormula,
         "posición 17: campo desconocido {T.Falta}"},
        {"{Otra.A} = 1", ErrorEnFormula, "campo desconocido {Otra.A}"},
        {"{@NoEsta} = 1", ErrorEnFormula, "fórmula desconocida {@NoEsta}"},
        {"{@Uno}", ErrorEnFormula, "referencia circular"},
        {"{@Rota}", ErrorEnFormula, "{@Rota}, posición 4"},
        {"{T.A} * 2", 13, "posición 1: se esperaba un número y se encontró un texto"},
        {"{T.A} + 1", 13, "se esperaba un texto y se encontró un número"},
        {"{T.A} = 1", 13, "Tipo incompatible"},
        {"tonumber({T.A})", 13, "'abc' no es un número"},
        {"1 / {T.N}", 11, "División por cero"},
        {"month({T.A})", 13, "se esperaba una fecha"},
        {"year('13/2025')", 13, "se esperaba una fecha"},
        {"{T.N}", 13, "se esperaba un valor lógico"}, // as a selection
        {"Date(2026, 13, {T.N})", 5, "no es una fecha"},
    };
    // {T.Falta} starts after the 16 characters of "{T.A} = 'x' and ", hence position 17.
    // Date(2026, 13, {T.N}) is not constant, so unlike Date(2026,2,30) it fails only when
    // evaluated.
    for (const auto& c : casos) {
        try {
            const auto formula =
                FormulaCompilada::Compilar(QString::fromUtf8(c.formula), *esquema, &f);
            // Selecciona evaluates as a selection, so a numeric result such as {T.N} is itself a
            // type mismatch.
            formula.Selecciona(r);
            ADD_FAILURE() << "no error: " << c.formula;
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, c.numero) << c.formula;
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.fragmento)))
                << c.formula << " -> " << e.Description.toStdString();
        }
    }
}

// The parser refuses 5,000 nested parentheses, 3,000 unary minuses and 5,000 and-joined terms. 300
// terms still parse and evaluate to true.
TEST(FormulaLenguaje, FormulasHostilesNoRompenNada) {
    // Deep nesting and long chains are refused or evaluated, never a crash.
    const QString profunda = QString(5000, u'(') + QStringLiteral("1") + QString(5000, u')');
    EXPECT_FALSE(AnalizarFormula(profunda).Correcto());
    const QString negaciones = QString(3000, u'-') + QStringLiteral("1");
    EXPECT_FALSE(AnalizarFormula(negaciones).Correcto());
    QStringList terminos;
    for (int i = 0; i < 5000; ++i)
        terminos << QStringLiteral("1 = 1");
    EXPECT_FALSE(AnalizarFormula(terminos.join(QStringLiteral(" and "))).Correcto());
    terminos = terminos.mid(0, 300);
    Registro vacio(std::make_shared<Esquema>());
    EXPECT_EQ(EvaluarFormula(terminos.join(QStringLiteral(" and ")), vacio), Valor::Logico(true));
    // Each fragment may parse or not; when one fails, the reported position must be at least 1.
    for (const char* basura : {"{", "'", "\"", "(", ")", "if", "if 1 then", "not", "-", "Date(",
                               "1 2", "{@}", "// solo un comentario\n1 = 1 // y otro"}) {
        const ResultadoAnalisis a = AnalizarFormula(QString::fromUtf8(basura));
        if (!a.Correcto()) {
            EXPECT_GT(a.error->posicion, 0) << basura;
        }
    }
    // // starts a comment that runs to the end of its line, and a formula may begin with one.
    EXPECT_TRUE(AnalizarFormula(QStringLiteral("// comentario\n1 = 1 // otro")).Correcto());
}

// Agregar returns the existing index for a name that differs only in letter case. The lowercase
// repeat therefore gets 0, and the next new field gets 1.
TEST(FormulaLenguaje, EsquemaResuelveNombresSinDistinguirMayusculas) {
    Esquema e;
    EXPECT_EQ(e.Agregar(QStringLiteral("VT_RankingConsumo.CUENTA")), 0);
    EXPECT_EQ(e.Agregar(QStringLiteral("vt_rankingconsumo.cuenta")), 0);
    EXPECT_EQ(e.Agregar(QStringLiteral("V_MA_ARTICULOS.IDRUBRO")), 1);
    EXPECT_EQ(e.Agregar(QStringLiteral("ma_cuentas.descripcion")), 2);
    EXPECT_EQ(e.Agregar(QStringLiteral("ma_cuentas_1.DESCRIPCION")), 3);
    EXPECT_EQ(e.Agregar(QStringLiteral("SoloCampo")), 4);
    EXPECT_EQ(e.Buscar(QStringLiteral("Vt_RANKINGconsumo"), QStringLiteral("Cuenta")), 0);
    // With no table given, the field name alone must pick out a single field.
    EXPECT_EQ(e.Buscar(QString(), QStringLiteral("idrubro")), 1);
    EXPECT_EQ(e.Buscar(QString(), QStringLiteral("descripcion")), -1); // two tables have it
    EXPECT_EQ(e.Buscar(QStringLiteral("Otra"), QStringLiteral("IDRUBRO")), -1);
    // A field added without a table is found under any table name.
    EXPECT_EQ(e.Buscar(QStringLiteral("CualquierTabla"), QStringLiteral("solocampo")), 4);
}

// A blank formula (not an empty one) is no formula: no tree, no error, every record selected,
// no WHERE.
TEST(FormulaLenguaje, FormulaEnBlancoNoEsFormula) {
    // Tab, carriage return and line feed count as blank, just as spaces do.
    for (const QString& blanca : {QStringLiteral("   "), QStringLiteral(" \t\r\n ")}) {
        const ResultadoAnalisis r = AnalizarFormula(blanca);
        EXPECT_TRUE(r.Correcto());
        EXPECT_FALSE(r.arbol);
        auto esquema = std::make_shared<Esquema>();
        esquema->Agregar(QStringLiteral("T.N"));
        const Registro registro(esquema);
        // Compilar takes the blank text directly and gives an empty formula rather than an error.
        const FormulaCompilada f = FormulaCompilada::Compilar(blanca, *esquema);
        EXPECT_TRUE(f.Vacia());
        EXPECT_TRUE(f.Selecciona(registro));
        EXPECT_TRUE(f.Evaluar(registro).EsNulo());
        const TraduccionSql t = TraducirSeleccion(blanca);
        EXPECT_TRUE(t.where.isEmpty());
        EXPECT_TRUE(t.Completa());
    }
}
