/*
 * Checks the text helpers DiasDelMes, SepararTexto, AdaptarSQLOracle and the text-to-number
 * conversions against tables of cases. Failures are expected as ErrorVB exceptions, whose Number
 * is compared.
 */
#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "data/DB_Dll.h"
#include "platform/ui/ErrorVB.h"

#include <gtest/gtest.h>

using plataforma::ErrorVB;

// February follows the leap-year rule: 1900 and 2100 get 28 days, 2000 gets 29. Months outside 1
// to 12 roll into a neighbouring year: 13/2024 is January 2025 (31), 14/2023 is February 2024
// (29), 0/2024 is December 2023 (31) and -1/2024 is November 2023 (30). A month of "2.4" counts as
// February.
TEST(DiasDelMes, MesesYAniosBisiestos) {
    struct Caso {
        const char* mes;
        const char* anio;
        int dias;
    } casos[] = {
        {"2", "2024", 29},    {"2", "1900", 28},   {"2", "2000", 29},  {"2", "2026", 28},
        {"02", " 2100 ", 28}, {"13", "2024", 31},  {"14", "2023", 29}, {"0", "2024", 31},
        {"-1", "2024", 30},   {"4", "2023", 30},   {"1", "2026", 31},  {"12", "2026", 31},
        {"6", "2026", 30},    {"2.4", "2024", 29},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DiasDelMes(QString::fromLatin1(c.mes), QString::fromLatin1(c.anio)), c.dias)
            << c.mes << "/" << c.anio;
    // Text that is no number, or is empty, fails with 13; a year of 70000 fails with 6.
    for (const auto& [mes, anio, numero] :
         {std::tuple{"x", "2024", 13L}, std::tuple{"2", "", 13L}, std::tuple{"2", "70000", 6L}}) {
        try {
            DiasDelMes(QString::fromLatin1(mes), QString::fromLatin1(anio));
            ADD_FAILURE() << mes << "/" << anio;
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Number, numero);
        }
    }
}

// Each result ends in an empty slot, so "1,2,3" gives four pieces, while "a,b," gets no second
// empty slot. The separator matches regardless of case, and an empty separator splits into single
// characters. The list's old content is replaced and the text is left empty.
TEST(SepararTexto, PiezasYUltimaRanuraVacia) {
    struct Caso {
        const char* texto;
        const char* separador;
        QStringList partes;
    } casos[] = {
        {"a,b,,c", ",", {"a", "b", "", "c", ""}},
        {"a,b,", ",", {"a", "b", ""}},
        {"", ",", {""}},
        {",a", ",", {"", "a", ""}},
        {"1,2,3", ",", {"1", "2", "3", ""}},
        {"aXbxc", "x", {"a", "b", "c", ""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"abc", "", {"a", "b", "c", ""}},
    };
    for (const auto& c : casos) {
        QString texto = QString::fromLatin1(c.texto);
        QStringList partes{QStringLiteral("viejo")};
        SepararTexto(texto, QString::fromLatin1(c.separador), partes);
        EXPECT_EQ(partes, c.partes) << c.texto;
        EXPECT_TRUE(texto.isEmpty());
    }
}

TEST(AdaptarSQLOracle, SoloEnOracle) {
    const QString oracle = QStringLiteral("PROVIDER=OraOLEDB.Oracle.1;Data Source=BASE;User ID=u;");
    // This string mentions oracle only in a database name and is left untouched, so that mention
    // does not count.
    const QString servidor =
        QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =oracle_historico;UId=u;");
    struct Caso {
        const char* texto;
        const char* enOracle;
    } casos[] = {
        {"Select TOP 1 * from Control_Acceso  with(nolock) ",
         "Select  *  from Control_Acceso  with(nolock)  WHERE ROWNUM <=  1 "},
        {"select top 5 * from T", "select  *  from T WHERE ROWNUM <=  5 "},
        {"len", "LENGTH"},
        {"LEN", "LENGTH"},
        {"LEN(x)", "LEN(x)"},
        {"select a from T", "select a from T"},
        // TOP only as a keyword of the code.
        {"select laptop * from T", "select laptop * from T"},
        {"select a from T where b = 'top 5 *'", "select a from T where b = 'top 5 *'"},
        {"select [top] * from T", "select [top] * from T"},
        {"", ""},
    };
    // For the Oracle string, "TOP n *" becomes "*" with " WHERE ROWNUM <=  n " appended, and only
    // a bare len becomes LENGTH. TOP inside a word, a quoted string or brackets is left as it is.
    for (const auto& c : casos) {
        const QString t = QString::fromLatin1(c.texto);
        EXPECT_EQ(AdaptarSQLOracle(t, oracle), QString::fromLatin1(c.enOracle)) << c.texto;
        EXPECT_EQ(AdaptarSQLOracle(t, servidor), t) << c.texto;
    }
    // TOP followed by a column list rather than * raises LlamadaInvalida.
    try {
        AdaptarSQLOracle(QStringLiteral("select top 5 a from T"), oracle);
        ADD_FAILURE() << "no error";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Number, plataforma::ErroresVB::LlamadaInvalida);
    }
    // The one-argument form reads the main connection.
    gDBPrincipal().gConnString = oracle;
    EXPECT_EQ(AdaptarSQLOracle(QStringLiteral("len")), QStringLiteral("LENGTH"));
    gDBPrincipal().gConnString = servidor;
    EXPECT_EQ(AdaptarSQLOracle(QStringLiteral("len")), QStringLiteral("len"));
    // Resets the shared connection set above so it does not reach other tests.
    ReiniciarInstanciasDB();
}

TEST(ConversionesNumericas, FormasAceptadas) {
    EXPECT_EQ(NumeroDeTexto(QStringLiteral(" -1.5 ")), -1.5);
    EXPECT_EQ(NumeroDeTexto(QStringLiteral(".5")), 0.5);
    EXPECT_EQ(NumeroDeTexto(QStringLiteral("+3.")), 3.0);
    EXPECT_EQ(EnteroDeTexto(QStringLiteral("2.5")), 2); // half to even
    EXPECT_EQ(EnteroDeTexto(QStringLiteral("3.5")), 4);
    EXPECT_EQ(EnteroDeTexto(QStringLiteral("-32768")), -32768);
    EXPECT_EQ(EnteroLargoDeTexto(QStringLiteral("9223372036854775807")),
              std::numeric_limits<qint64>::max());
    // Decimal commas, exponents, hex, inner spaces, double signs and a lone dot are all refused.
    for (const char* malo : {"", " ", "1,5", "1e3", "0x10", "1 2", "--1", "abc", "."})
        EXPECT_THROW(NumeroDeTexto(QString::fromLatin1(malo)), ErrorVB) << malo;
    // 32768 is one past the largest 16-bit integer, so EnteroDeTexto refuses it.
    EXPECT_THROW(EnteroDeTexto(QStringLiteral("32768")), ErrorVB);
}
