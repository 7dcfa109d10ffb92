// The formula language against hostile formulas: named formulas that nest or expand without
// bound, numbers that are not finite, and random mutations of the report's own formulas.
#include "platform/engine/FormulaArbol.h"
#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/FormulaSql.h"
#include "tests/platform/engine/AlmacenSeleccion.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace motor;

namespace {

// Field order here is the index order that RegistrosSimples fills: CUENTA, FECHA, CONSUMO,
// UNEGOCIO, then IDFAMILIA.
std::shared_ptr<Esquema> EsquemaSimple() {
    auto e = std::make_shared<Esquema>();
    for (const char* n :
         {"VT_RankingConsumo.CUENTA", "VT_RankingConsumo.FECHA", "VT_RankingConsumo.CONSUMO",
          "VT_RankingConsumo.UNEGOCIO", "V_MA_ARTICULOS.IDFAMILIA"})
        e->Agregar(QString::fromLatin1(n));
    return e;
}

// Three records: ordinary values, all nulls, and edge values. The third holds 1e300 in CONSUMO,
// which the overflow cases multiply, and also a non-ASCII text with a trailing blank, an empty
// text and a text containing '%'.
std::vector<Registro> RegistrosSimples(const std::shared_ptr<Esquema>& e) {
    std::vector<Registro> r;
    const QVariant filas[][5] = {
        {QStringLiteral("0001"), QDate(2026, 1, 15), 5.0, QStringLiteral("0001"),
         QStringLiteral("01")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("Ñandú "), QDateTime(QDate(2026, 2, 28), QTime(23, 59)), 1e300,
         QStringLiteral(""), QStringLiteral("05%")},
    };
    for (const auto& f : filas) {
        Registro x(e);
        for (int i = 0; i < 5; ++i)
            x.Fijar(i, Valor::DesdeVariant(f[i]));
        r.push_back(std::move(x));
    }
    return r;
}

// Runs `f`; true when it raised the formula error (ErrorEnFormula).
template <typename F> bool ErrorDeFormula(F&& f) {
    // Exceptions of any other type propagate and fail the test. An ErrorVB with a different number
    // still counts as raised but records a failure.
    try {
        f();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, ErrorEnFormula) << e.Description.toStdString();
        return true;
    }
    return false;
}

} // namespace

// Depth counts across references: 50 formulas, each 990 "not"s around the one before.
TEST(FormulaHostil, ProfundidadContadaAtravesDeLasReferencias) {
    // F0 is one comparison and each Fk wraps 990 nots around F(k-1). {@F50} therefore reaches
    // about 50 × 990 = 49,500 levels only by following references, while no single text is that
    // deep.
    ConjuntoFormulas formulas;
    formulas.Definir(QStringLiteral("F0"), QStringLiteral("{VT_RankingConsumo.CONSUMO} > 1"));
    for (int k = 1; k <= 50; ++k)
        formulas.Definir(QStringLiteral("F%1").arg(k), QStringLiteral("not ").repeated(990) +
                                                           QStringLiteral("{@F%1}").arg(k - 1));
    const auto esquema = EsquemaSimple();
    EXPECT_TRUE(ErrorDeFormula(
        [&] { FormulaCompilada::Compilar(QStringLiteral("{@F50}"), *esquema, &formulas); }));
    OpcionesTraduccion o;
    o.formulas = &formulas;
    // Translation to SQL expands the same references and must refuse the same depth.
    EXPECT_TRUE(ErrorDeFormula([&] { TraducirSeleccion(QStringLiteral("{@F50}"), o); }));
    // One such formula on its own, or two, still compile.
    EXPECT_FALSE(ErrorDeFormula(
        [&] { FormulaCompilada::Compilar(QStringLiteral("{@F2}"), *esquema, &formulas); }));
}

// Expanded size is capped: G(k) = G(k-1) and G(k-1) doubles at each level.
TEST(FormulaHostil, ExpansionQueSeDuplicaEsUnErrorRapido) {
    // Gk names G(k-1) twice, so it expands to 2^k copies of G0. {@G18} is 262,144 copies and
    // {@G40} about 1.1 × 10^12, which only a cap on expanded size can stop quickly.
    ConjuntoFormulas formulas;
    formulas.Definir(QStringLiteral("G0"), QStringLiteral("{VT_RankingConsumo.CUENTA} = 'a'"));
    for (int k = 1; k <= 40; ++k)
        formulas.Definir(QStringLiteral("G%1").arg(k),
                         QStringLiteral("{@G%1} and {@G%1}").arg(k - 1));
    const auto esquema = EsquemaSimple();
    OpcionesTraduccion o;
    o.formulas = &formulas;
    // The third case buries {@G18} inside a larger formula, so the cap must also hold below the
    // top level.
    for (const char* f : {"{@G40}", "{@G18}", "{VT_RankingConsumo.CONSUMO} > 1 and {@G18}"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(ErrorDeFormula(
            [&] { FormulaCompilada::Compilar(QString::fromLatin1(f), *esquema, &formulas); }));
        EXPECT_TRUE(ErrorDeFormula([&] { TraducirSeleccion(QString::fromLatin1(f), o); }));
    }
    // A few levels are an ordinary formula.
    const TraduccionSql t = TraducirSeleccion(QStringLiteral("{@G3}"), o);
    EXPECT_EQ(t.parametros.size(), 8);
}

// Infinities and NaN are errors, never values.
TEST(FormulaHostil, NumerosNoFinitosSonErrores) {
    // A 1 followed by 401 zeros exceeds the largest double (about 1.8 × 10^308) and is refused at
    // parse time. 10^300 is within range.
    EXPECT_FALSE(AnalizarFormula(QStringLiteral("1") + QString(401, u'0')).Correcto());
    EXPECT_TRUE(AnalizarFormula(QStringLiteral("1") + QString(300, u'0')).Correcto());
    const auto esquema = EsquemaSimple();
    const std::vector<Registro> registros = RegistrosSimples(esquema);
    // Each case pairs a formula with the error number expected. A text that reads as NaN or an
    // infinity is a type mismatch, and one that reads as out of range is an overflow. Arithmetic
    // on CONSUMO = 1e300 overflows too: 1e300 × 10^10 = 10^310, or 1e300 squared inside ToText or
    // inside a concatenation.
    struct Caso {
        std::string formula;
        long numero;
    } casos[] = {
        {"tonumber('nan')", plataforma::ErroresVB::TipoIncompatible},
        {"tonumber('inf')", plataforma::ErroresVB::TipoIncompatible},
        {"tonumber('-infinity')", plataforma::ErroresVB::TipoIncompatible},
        {"tonumber('1e999')", plataforma::ErroresVB::Desbordamiento},
        {"1e300", ErrorEnFormula}, // no exponents in the language: "e300" is no operator
        {"{VT_RankingConsumo.CONSUMO} * 1" + std::string(10, '0') + " * 1" + std::string(300, '0'),
         plataforma::ErroresVB::Desbordamiento},
        {"ToText({VT_RankingConsumo.CONSUMO} * {VT_RankingConsumo.CONSUMO})",
         plataforma::ErroresVB::Desbordamiento},
        {"'x' & ({VT_RankingConsumo.CONSUMO} + {VT_RankingConsumo.CONSUMO} * 1" +
             std::string(300, '0') + ")",
         plataforma::ErroresVB::Desbordamiento},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formula.substr(0, 60));
        try {
            // Compilation is inside the try, so a formula refused at compile time, as 1e300 is, is
            // checked the same way.
            const auto f = FormulaCompilada::Compilar(QString::fromStdString(c.formula), *esquema);
            // registros[2] is the record with CONSUMO = 1e300.
            f.Evaluar(registros[2]);
            ADD_FAILURE() << "no error";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, c.numero) << e.Description.toStdString();
        }
    }
}

// ---- Seeded random and mutation test -------------------------------------------------------

namespace {

// Fragments that Mutar inserts: unbalanced braces, quotes and parentheses, operators and keywords,
// function openers, large numbers, control characters, multibyte UTF-8, and characters with
// meaning in SQL text or LIKE patterns. The adjacent literals after "1" join into one piece, a 1
// followed by zeros.
const char* const kPiezasFormula[] = {
    "{",
    "}",
    "{@",
    "{@Col1}",
    "{VT_RankingConsumo.CONSUMO}",
    "(",
    ")",
    "'",
    "\"",
    "''",
    "not ",
    " and ",
    " or ",
    " if ",
    " then ",
    " else ",
    " like ",
    "*",
    "?",
    "/",
    "/ 0",
    "-",
    "&",
    "+",
    "=",
    "<>",
    "<=",
    "Date(",
    ",",
    "tonumber(",
    "ToText(",
    "abs(",
    "isnull(",
    "9999999999",
    "0.",
    ".5",
    "1"
    "000000000000000000000000000000",
    "\n",
    "\t",
    "\xc3\x91",
    "\xe2\x80\xa8",
    "month(",
    "year(",
    "trim(",
    "%",
    "_",
    "[",
    "]",
    "\\",
    ";",
    "--",
    "/*",
};

QString Mutar(QString s, QRandomGenerator& azar) {
    // One to four edits per call, each applied to the result of the one before.
    const int cambios = 1 + int(azar.bounded(4));
    for (int k = 0; k < cambios; ++k) {
        // pos ranges over 0..size, so insertions may also land at the end.
        const int pos = s.isEmpty() ? 0 : int(azar.bounded(s.size() + 1));
        switch (azar.bounded(5)) {
        case 0:
        case 1:
            // Kinds 0 and 1 both insert a piece, which makes insertion twice as likely as any
            // other edit.
            s.insert(pos, QString::fromUtf8(
                              kPiezasFormula[azar.bounded(int(std::size(kPiezasFormula)))]));
            break;
        case 2:
            // Removes 0 to 9 characters; QString::remove clips a count that runs past the end.
            s.remove(pos, int(azar.bounded(10)));
            break;
        case 3:
            // Copies up to 16 characters from elsewhere in the same text, repeating tokens it
            // already holds.
            if (!s.isEmpty()) s.insert(pos, s.mid(int(azar.bounded(s.size())), 16));
            break;
        default:
            // A random UTF-16 unit from 1 up to 0x2FFF. The range includes control characters but
            // stays below the surrogate range.
            s.insert(pos, QChar(char16_t(azar.bounded(1, 0x3000))));
            break;
        }
    }
    return s;
}

// An in-memory store with the tables the translations name, to prepare (never run) them.
class Preparador {
public:
    // Opens a private in-memory database and registers the project's SQLite extensions. It then
    // creates the two tables with the columns that translated conditions may name.
    Preparador() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_EQ(ado::RegistrarExtensionesSqlite(db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_,
                               "CREATE TABLE VT_RankingConsumo (ID INTEGER, CUENTA TEXT, FECHA "
                               "TEXT, UNEGOCIO TEXT, IDARTICULO TEXT, IDVENDEDOR TEXT, CONSUMO "
                               "REAL); CREATE TABLE V_MA_ARTICULOS (IDARTICULO TEXT, IDRUBRO "
                               "TEXT, IDTIPO TEXT, IDFAMILIA TEXT)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~Preparador() { sqlite3_close(db_); }
    // Copying is deleted because the object owns db_ and the destructor closes it.
    Preparador(const Preparador&) = delete;
    Preparador& operator=(const Preparador&) = delete;

    // The WHERE is one expression with exactly the bound values: nothing after it, no value
    // pasted into the text.
    void Comprobar(const TraduccionSql& t, const QString& origen) const {
        // An empty WHERE means no condition, so there is nothing to prepare.
        if (t.where.isEmpty()) return;
        const QByteArray sql = (QStringLiteral("SELECT v.ID FROM VT_RankingConsumo v JOIN "
                                               "V_MA_ARTICULOS a ON a.IDARTICULO = v.IDARTICULO "
                                               "WHERE ") +
                                t.where)
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* cola = nullptr;
        // prepare_v2 compiles only the first statement and points cola at whatever follows. A
        // condition that ends the statement early, say with ';' and more text, leaves cola short
        // of the end.
        const int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, &cola);
        // A statement that failed to prepare gives no handle, and -1 then marks the count as
        // unknown.
        const int parametros = st ? sqlite3_bind_parameter_count(st) : -1;
        // The statement is finalized before the asserts, since a failed ASSERT returns from the
        // method.
        sqlite3_finalize(st);
        ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db_) << "\n"
                                 << origen.toStdString() << "\n"
                                 << sql.constData();
        ASSERT_EQ(cola, sql.constData() + sql.size()) << origen.toStdString();
        // A value pasted into the text instead of bound would leave fewer parameters than
        // t.parametros holds.
        ASSERT_EQ(parametros, int(t.parametros.size())) << origen.toStdString();
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

// No crash, no hang, errors only as the one exception type; the parser never throws, and a
// translation is always one expression with its values bound.
TEST(FormulaHostil, MutacionesAlAzar) {
    // Seeds are every catalogue selection plus the text of every catalogue formula. Each formula
    // is also defined by name, so mutated {@Name} references can resolve.
    QStringList semillas = pruebas_formula::LineasFixture(
        QStringLiteral("tests/platform/engine/catalogo_selecciones.txt"));
    ConjuntoFormulas formulas;
    for (const QString& linea : pruebas_formula::LineasFixture(
             QStringLiteral("tests/platform/engine/catalogo_formulas.txt"))) {
        const auto e = LeerEntradaFormula(linea);
        if (!e) continue;
        formulas.Definir(e->nombre, e->texto);
        semillas << e->texto;
    }
    ASSERT_GE(semillas.size(), 20);
    // Despite its name the variable holds translation options, which are copied and given the
    // formula set.
    const auto esquema = pruebas_formula::AlmacenSeleccion::Opciones(); // translation options
    OpcionesTraduccion opciones = esquema;
    opciones.formulas = &formulas;
    auto campos = EsquemaSimple();
    const std::vector<Registro> registros = RegistrosSimples(campos);
    Preparador preparador;

    // A fixed seed gives the same cases in the same order on each run.
    QRandomGenerator azar(1212);
    QElapsedTimer reloj;
    reloj.start();
    int casos = 0;
    // Stops at 40,000 cases or two seconds, whichever comes first. A slow build must still get
    // past 200.
    while (casos < 40000 && reloj.elapsed() < 2000) {
        const QString texto = Mutar(semillas[int(azar.bounded(semillas.size()))], azar);
        ++casos;
        ResultadoAnalisis r;
        // The parser reports errors in its result and must never throw.
        ASSERT_NO_THROW(r = AnalizarFormula(texto)) << texto.toStdString();
        // No tree means a syntax error or a blank text, leaving nothing to compile.
        if (!r.arbol) continue;
        try {
            // Any exception other than ErrorVB escapes these catches and fails the test.
            const FormulaCompilada f = FormulaCompilada::Compilar(r.arbol, *campos, &formulas);
            for (const Registro& x : registros) {
                try {
                    f.Evaluar(x);
                    // Both the value path and the selection path run on each record, including the
                    // all-null one and the one with extreme values.
                    f.Selecciona(x);
                } catch (const plataforma::ErrorVB&) {
                }
            }
        } catch (const plataforma::ErrorVB&) {
        }
        try {
            // Translation takes the text itself. A refusal as ErrorVB is accepted, but any WHERE
            // it does yield must pass Comprobar.
            preparador.Comprobar(TraducirSeleccion(texto, opciones), texto);
        } catch (const plataforma::ErrorVB&) {
        }
        // ASSERT failures inside Comprobar only return from that method, so the loop checks for
        // them here and stops.
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(casos, 200);
}
