/*
 * These table tests drive ArmarFormulaSeleccion, which turns RangoFiltro rows (from and to bounds,
 * a field, a type code, a sinTrim flag and a connector) into a selection formula or a message. The
 * main table checks each output text exactly and requires motor::AnalizarFormula to parse it.
 * Separate tests check that an existing message survives success and that numeric bounds that do
 * not parse throw ErrorVB. A last test checks that the formulas select the same AlmacenSeleccion
 * records by evaluation as by SQL translation. When a message is set or an error is thrown, the
 * formula argument keeps its earlier value.
 */
#include "core/FormulaSeleccion.h"
#include "platform/engine/FormulaArbol.h"
#include "platform/ui/ErrorVB.h"
#include "tests/platform/engine/AlmacenSeleccion.h"

#include <gtest/gtest.h>

namespace {

// This is the value the cases pass as sinTrim. With it text fields appear bare, while 0 wraps text
// fields in TrimLeft(TrimRight(...)) but leaves date and number rows as they are.
constexpr qint16 Si = -1;

// sinTrim defaults to Si and the connector to empty, which the table shows is joined as AND.
RangoFiltro Fila(const char* desde, const char* hasta, const char* campo, qint16 tipo,
                 qint16 sinTrim = Si, const char* operador = "") {
    return RangoFiltro{QString::fromUtf8(desde),
                       QString::fromUtf8(hasta),
                       QString::fromUtf8(campo),
                       tipo,
                       sinTrim,
                       QString::fromUtf8(operador)};
}

const char* const Cuenta = "{VT_RankingConsumo.CUENTA}";
const char* const Unegocio = "{VT_RankingConsumo.Unegocio}";
const char* const Fecha = "{VT_RankingConsumo.FECHA}";
const char* const Familia = "{v_ma_articulos.IDFAMILIA}";

// mensaje defaults to null, so cases that expect a formula need only three initializers.
struct Caso {
    const char* nombre;
    std::vector<RangoFiltro> filas;
    const char* formula; // expected formula, or nullptr when a message is expected
    const char* mensaje = nullptr;
};

std::vector<Caso> Casos() {
    // Each condition ends in a blank, and the connector is inserted with a blank on each side,
    // keeping the row's spelling. Rows whose bounds are empty or blank add nothing, not even their
    // connector, but the connector is still checked. A bound with '*' becomes LIKE, and two
    // starred bounds are joined by OR in parentheses. Text is quoted with each ' doubled and is
    // not trimmed. Type 7 day/month/year bounds become Date(y,mm,dd), and NUL characters are
    // dropped. Type 5 fields are wrapped in tonumber. Reversed text compares without case, and
    // types 5 and 6 compare with decimals. Types 6 and 20 take values beyond 16 bits. The first
    // error stops the build.
    return {
        {"ejemplo con texto, fila vacía y fechas",
         {Fila("01", "05", Unegocio, 129), Fila("", "", "{X.Y}", 129),
          Fila("01/03/2024", "31/03/2024", Fecha, 7)},
         "{VT_RankingConsumo.Unegocio} >= '01'  AND {VT_RankingConsumo.Unegocio} <= '05'  AND "
         "{VT_RankingConsumo.FECHA} >= Date(2024,03,01)  AND {VT_RankingConsumo.FECHA} <= "
         "Date(2024,03,31) "},
        {"comodines unidos por OR tras un conector or",
         {Fila("0001", "", Cuenta, 129), Fila("A*", "C*", Unegocio, 129, 0, "or")},
         "{VT_RankingConsumo.CUENTA} >= '0001'  or  (TrimLeft(TrimRight({VT_RankingConsumo."
         "Unegocio})) LIKE 'A*'  OR TrimLeft(TrimRight({VT_RankingConsumo.Unegocio})) LIKE "
         "'C*' )"},
        {"doble con tonumber",
         {Fila("10", "100", "{VT_RankingConsumo_Cliente.Consumo}", 5)},
         "tonumber({VT_RankingConsumo_Cliente.Consumo}) >= 10  AND "
         "tonumber({VT_RankingConsumo_Cliente.Consumo}) <= 100 "},
        {"fechas invertidas",
         {Fila("31/03/2024", "01/03/2024", Fecha, 7)},
         nullptr,
         "Fecha Desde Mayor que Hasta , Campo : {VT_RankingConsumo.FECHA}"},
        {"conector inválido en una fila sin cotas",
         {Fila("0001", "0002", Cuenta, 129), Fila("  ", "", Cuenta, 129, Si, "XOR")},
         nullptr,
         "Operador logico incorrecto"},
        {"filas sin cotas no ponen conector delante de la primera condición",
         {Fila("", "", Cuenta, 129, Si, "AND"), Fila("0001", "", Cuenta, 129, Si, " Or ")},
         "{VT_RankingConsumo.CUENTA} >= '0001' "},
        {"conector en la grafía de la fila",
         {Fila("0001", "", Cuenta, 129), Fila("0003", "", Unegocio, 129, Si, " oR ")},
         "{VT_RankingConsumo.CUENTA} >= '0001'  oR {VT_RankingConsumo.Unegocio} >= '0003' "},
        {"cotas iguales pasan",
         {Fila("01/03/2024", "1/3/2024", Fecha, 7), Fila("5", "5", "{T.N}", 2),
          Fila("b", "B", Cuenta, 129)},
         "{VT_RankingConsumo.FECHA} >= Date(2024,03,01)  AND {VT_RankingConsumo.FECHA} <= "
         "Date(2024,03,01)  AND {T.N} >= 5  AND {T.N} <= 5  AND {VT_RankingConsumo.CUENTA} >= "
         "'b'  AND {VT_RankingConsumo.CUENTA} <= 'B' "},
        {"SinTrim no toca fechas ni números",
         {Fila("01/03/2024", "", Fecha, 7, 0), Fila("1", "2", "{T.N}", 20, 0)},
         "{VT_RankingConsumo.FECHA} >= Date(2024,03,01)  AND {T.N} >= 1  AND {T.N} <= 2 "},
        {"comodín solo en la cota superior",
         {Fila("A", "C*", Cuenta, 129, 0)},
         "TrimLeft(TrimRight({VT_RankingConsumo.CUENTA})) >= 'A'  AND "
         "TrimLeft(TrimRight({VT_RankingConsumo.CUENTA})) LIKE 'C*' "},
        {"comodín solo en la cota inferior",
         {Fila("A*", "", Cuenta, 129)},
         " ({VT_RankingConsumo.CUENTA} LIKE 'A*' )"},
        {"códigos numéricos también con comodín",
         {Fila("1*", "", "{T.N}", 2)},
         " ({T.N} LIKE '1*' )"},
        {"cotas sin recortar",
         {Fila(" 01", "02 ", Cuenta, 129)},
         "{VT_RankingConsumo.CUENTA} >= ' 01'  AND {VT_RankingConsumo.CUENTA} <= '02 ' "},
        {"ninguna fila con cotas", {Fila("", "", Cuenta, 129), Fila(" ", " ", Fecha, 7)}, ""},
        {"fecha desde inválida con hasta",
         {Fila("32/01/2024", "01/02/2024", Fecha, 7)},
         nullptr,
         "Fecha Desde Incorrecta , Campo : {VT_RankingConsumo.FECHA}"},
        {"fecha hasta inválida con desde",
         {Fila("01/01/2024", "enero", Fecha, 7)},
         nullptr,
         "Fecha Hasta Incorrecta , Campo : {VT_RankingConsumo.FECHA}"},
        {"fecha hasta inválida sola",
         {Fila("", "30/02/2024", Fecha, 7)},
         nullptr,
         "Fecha Hasta Incorrecta , Campo : {VT_RankingConsumo.FECHA}"},
        {"fecha desde inválida sola",
         {Fila("hoy') or true or ('", "", Fecha, 7)},
         nullptr,
         "Fecha Desde Incorrecta , Campo : {VT_RankingConsumo.FECHA}"},
        {"caracteres de código 0 en una fecha",
         {RangoFiltro{QStringLiteral("01/03/2024") + QChar(0), QString(QChar(0)),
                      QString::fromUtf8(Fecha), 7, Si, QString()}},
         "{VT_RankingConsumo.FECHA} >= Date(2024,03,01) "},
        {"texto invertido",
         {Fila("0005", "0001", Cuenta, 129)},
         nullptr,
         "Desde Mayor que Hasta, Campo : {VT_RankingConsumo.CUENTA}"},
        {"texto invertido ignorando mayúsculas",
         {Fila("b", "A", Cuenta, 129)},
         nullptr,
         "Desde Mayor que Hasta, Campo : {VT_RankingConsumo.CUENTA}"},
        {"número invertido",
         {Fila("10", "5", "{T.N}", 2)},
         nullptr,
         "Desde Mayor que Hasta, Campo : {T.N}"},
        {"doble invertido por decimales",
         {Fila("1.25", "1.2", "{T.N}", 5)},
         nullptr,
         "Desde Mayor que Hasta, Campo : {T.N}"},
        {"moneda comparada con decimales",
         {Fila("1.4", "1.2", "{T.N}", 6)},
         nullptr,
         "Desde Mayor que Hasta, Campo : {T.N}"},
        {"moneda más allá de 16 bits",
         {Fila("40000", "50000.5", "{T.N}", 6)},
         "{T.N} >= 40000  AND {T.N} <= 50000.5 "},
        {"entero largo de 64 bits",
         {Fila("3000000000", "4000000000", "{T.N}", 20)},
         "{T.N} >= 3000000000  AND {T.N} <= 4000000000 "},
        {"simple", {Fila("0.5", "2.5", "{T.N}", 4)}, "{T.N} >= 0.5  AND {T.N} <= 2.5 "},
        {"número con solo cota superior", {Fila("", "10", "{T.N}", 2)}, "{T.N} <= 10 "},
        {"comilla dentro de un texto",
         {Fila("O'Brien", "x' or '1'='1", Cuenta, 129)},
         "{VT_RankingConsumo.CUENTA} >= 'O''Brien'  AND {VT_RankingConsumo.CUENTA} <= 'x'' or "
         "''1''=''1' "},
        {"comilla dentro de un patrón",
         {Fila("O'B*", "", Cuenta, 129)},
         " ({VT_RankingConsumo.CUENTA} LIKE 'O''B*' )"},
        {"cliente del reporte",
         {Fila("0001", "0005", Cuenta, 129)},
         "{VT_RankingConsumo.CUENTA} >= '0001'  AND {VT_RankingConsumo.CUENTA} <= '0005' "},
        {"familias del reporte",
         {Fila("01*", "05*", Familia, 129)},
         " ({v_ma_articulos.IDFAMILIA} LIKE '01*'  OR {v_ma_articulos.IDFAMILIA} LIKE '05*' )"},
        {"el primer error detiene todo",
         {Fila("0005", "0001", Cuenta, 129), Fila("", "", Cuenta, 129, Si, "NI")},
         nullptr,
         "Desde Mayor que Hasta, Campo : {VT_RankingConsumo.CUENTA}"},
    };
}

} // namespace

// The formula starts as "previa" so a message case can prove it was left alone. A formula case
// must leave mensaje null, not just empty.
TEST(ArmarFormulaSeleccion, TablaDeFilasAFormulaOMensaje) {
    for (const Caso& c : Casos()) {
        SCOPED_TRACE(c.nombre);
        QString formula = QStringLiteral("previa");
        QString mensaje;
        ArmarFormulaSeleccion(c.filas, formula, mensaje);
        if (c.formula) {
            EXPECT_EQ(formula, QString::fromUtf8(c.formula));
            EXPECT_TRUE(mensaje.isNull()) << mensaje.toStdString();
            // Everything the builder writes is a formula the engine reads.
            const auto r = motor::AnalizarFormula(formula);
            EXPECT_TRUE(r.Correcto()) << r.error->Descripcion().toStdString();
        } else {
            EXPECT_EQ(mensaje, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(formula, QStringLiteral("previa"));
        }
    }
}

// A successful build never writes mensaje, so a caller that reuses it must clear it first.
TEST(ArmarFormulaSeleccion, ElMensajeNuncaSeBorra) {
    QString formula, mensaje = QStringLiteral("de antes");
    ArmarFormulaSeleccion({Fila("0001", "0002", Cuenta, 129)}, formula, mensaje);
    EXPECT_EQ(mensaje, QStringLiteral("de antes"));
    EXPECT_FALSE(formula.isEmpty());
}

// TipoIncompatible is thrown for bounds that are words, use an exponent or a comma decimal, or
// carry extra text after a number. It is also thrown for a '*' in a type 2 row that has a second
// bound, although a lone starred type 2 bound becomes LIKE in the main table. Values past the
// type's range throw Desbordamiento. Either throw leaves both outputs as they were.
TEST(ArmarFormulaSeleccion, CotasNumericasQueNoSonNumeros) {
    struct Caso {
        RangoFiltro fila;
        long numero;
    } casos[] = {
        {Fila("abc", "5", "{T.N}", 2), plataforma::ErroresVB::TipoIncompatible},
        {Fila("1", "1e3", "{T.N}", 5), plataforma::ErroresVB::TipoIncompatible},
        {Fila("1,5", "", "{T.N}", 4), plataforma::ErroresVB::TipoIncompatible},
        // A lone bound would otherwise reach the formula as it was typed.
        {Fila("1 or 1=1", "", "{T.N}", 5), plataforma::ErroresVB::TipoIncompatible},
        // Also with a "*" in it: a type 5 row has no LIKE to put it in quotes.
        {Fila("0 or 1*1 = 1", "", "{T.N}", 5), plataforma::ErroresVB::TipoIncompatible},
        {Fila("", "1 or 1*1 = 1", "{T.N}", 5), plataforma::ErroresVB::TipoIncompatible},
        {Fila("70000", "1", "{T.N}", 2), plataforma::ErroresVB::Desbordamiento},
        {Fila("1", "99999999999999999999", "{T.N}", 20), plataforma::ErroresVB::Desbordamiento},
        {Fila("1*", "5", "{T.N}", 2), plataforma::ErroresVB::TipoIncompatible},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fila.Desde.toStdString() + " / " + c.fila.Hasta.toStdString());
        QString formula = QStringLiteral("previa"), mensaje;
        try {
            ArmarFormulaSeleccion({c.fila}, formula, mensaje);
            // Reached only if the call returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, c.numero);
        }
        EXPECT_EQ(formula, QStringLiteral("previa"));
        EXPECT_TRUE(mensaje.isEmpty());
    }
}

// The formulas of the builder select the same records by evaluation and in SQL.
TEST(ArmarFormulaSeleccion, SeleccionaLasFilasEsperadasPorAmbosCaminos) {
    // AlmacenSeleccion holds numbered records, and each case lists the ids that both PorEvaluacion
    // and PorSql must return. The SQL translation must also report itself complete. The rubro pair
    // shows that sinTrim 0 and Si select different rows, m1 to M1 shows case-insensitive matching
    // on both paths, and the quoted injection text selects nothing.
    pruebas_formula::AlmacenSeleccion almacen;
    struct Caso {
        std::vector<RangoFiltro> filas;
        std::set<int> ids;
    } casos[] = {
        {{Fila("0001", "0005", Cuenta, 129)}, {1, 2, 3, 7, 9, 12}},
        {{Fila("0001", "0005", Cuenta, 129), Fila("01/01/2026", "31/03/2026", Fecha, 7)},
         {1, 2, 3, 7}},
        {{Fila("01*", "05*", Familia, 129)}, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {{Fila("ART1*", "ART10", "{VT_RankingConsumo.IDARTICULO}", 129, 0)}, {1, 10}},
        {{Fila("0002", "0002", "{V_MA_ARTICULOS.IdRUBRO}", 129, 0)}, {2, 7, 8, 9}},
        {{Fila("0002", "0002", "{V_MA_ARTICULOS.IdRUBRO}", 129, Si)}, {2, 8, 9}},
        {{Fila("m1", "M1", "{V_MA_ARTICULOS.IdTIPO}", 129)}, {1, 3, 7, 8, 12}},
        {{Fila("", "3", "{VT_RankingConsumo.CONSUMO}", 5)}, {2, 3, 4, 6, 11, 12}},
        {{Fila("4", "", "{VT_RankingConsumo.CONSUMO}", 2),
          Fila("0001", "0001", "{VT_RankingConsumo.UNEGOCIO}", 129, Si, "OR")},
         {1, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{Fila("O'Brien", "O'Brien", "{VT_RankingConsumo.IDARTICULO}", 129)}, {6}},
        {{Fila("x' or '1'='1", "x' or '1'='1", Cuenta, 129)}, {}},
        {{Fila("", "28/02/2026", Fecha, 7)}, {1, 2, 6, 7, 8, 11, 12}},
    };
    for (const auto& c : casos) {
        QString formula, mensaje;
        ArmarFormulaSeleccion(c.filas, formula, mensaje);
        // Traced after the build so a failing case prints the formula that was actually produced.
        SCOPED_TRACE(formula.toStdString());
        ASSERT_TRUE(mensaje.isEmpty()) << mensaje.toStdString();
        motor::TraduccionSql t;
        const auto porSql = almacen.PorSql(formula, &t);
        EXPECT_TRUE(t.Completa());
        EXPECT_EQ(almacen.PorEvaluacion(formula), c.ids);
        EXPECT_EQ(porSql, c.ids);
    }
}
