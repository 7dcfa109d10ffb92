// Value quoting (SQLValue, SQLValue2) and the ADO type tests.
#include "ApoyoClaves.h"

#include <QDateTime>
#include <QLocale>

#include <clocale>
#include <limits>

namespace {

// A comma-decimal locale for the whole test, for Qt and for the C library.
class LocaleComa {
public:
    LocaleComa() : anteriorQt_(QLocale()) {
        // setlocale with a null name only reads the current C locale. Its text is copied at once,
        // because the next setlocale call may overwrite the buffer the pointer refers to.
        const char* actual = std::setlocale(LC_ALL, nullptr);
        anteriorC_ = actual ? actual : "C";
        // The first of these locales that the system accepts wins. If none is installed, the C
        // library keeps its locale and only the Qt default changes to comma decimals.
        for (const char* nombre : {"es_AR.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8"})
            if (std::setlocale(LC_ALL, nombre)) break;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    }
    // Restoring both settings in the destructor ties the change to the object's scope, so later
    // tests see the locale they started with.
    ~LocaleComa() {
        std::setlocale(LC_ALL, anteriorC_.c_str());
        QLocale::setDefault(anteriorQt_);
    }

private:
    QLocale anteriorQt_;
    std::string anteriorC_;
};

// A value, the mark for its column type, and the literal expected. "'" means text and "@" means
// number; an empty mark and an unknown one such as "x" are both written bare.
struct CasoValor {
    QVariant valor;
    QString tipo;
    QString esperado;
};

std::vector<CasoValor> CasosValor() {
    const QString texto = QStringLiteral("'");
    const QString numero = QStringLiteral("@");
    const QString bare = QStringLiteral("");
    // A null value gives NULL for text and bare types but 0 for "@", and a null variant of QString
    // type counts as null. Under "@" a text is read up to its first non-number, so "12abc" gives
    // 12 and "abc" gives 0. A bare text must be a number throughout. Dates are written as
    // yyyymmdd, with a time only when it is not midnight and milliseconds only when there are any.
    return {
        {QStringLiteral("abc"), texto, QStringLiteral("'abc'")},
        // Outside quotes a text is a number, read whole.
        {QStringLiteral("12"), bare, QStringLiteral("12")},
        {QStringLiteral(" -1,5 "), QStringLiteral("x"), QStringLiteral("-1.5")},
        {QStringLiteral("1e3"), bare, QStringLiteral("1000")},
        {QStringLiteral("getdate()"), bare, QStringLiteral("getdate()")},
        {QStringLiteral(""), texto, QStringLiteral("''")},
        {QVariant(), texto, QStringLiteral("NULL")},
        {QVariant(), bare, QStringLiteral("NULL")},
        {QVariant(), numero, QStringLiteral("0")},
        {QVariant(QMetaType::fromType<QString>()), texto, QStringLiteral("NULL")},
        {QStringLiteral("O'Brien"), texto, QStringLiteral("'O''Brien'")},
        {QStringLiteral("'; DROP TABLE TA_X; --"), texto,
         QStringLiteral("'''; DROP TABLE TA_X; --'")},
        {1234.5, numero, QStringLiteral("1234.5")},
        {QStringLiteral("1234.5"), numero, QStringLiteral("1234.5")},
        {QStringLiteral("1234,5"), numero, QStringLiteral("1234.5")},
        {QStringLiteral("12abc"), numero, QStringLiteral("12")},
        {QStringLiteral("abc"), numero, QStringLiteral("0")},
        {QStringLiteral(" -0.50 "), numero, QStringLiteral("-0.5")},
        {QStringLiteral("1e3"), numero, QStringLiteral("1000")},
        {0.1, numero, QStringLiteral("0.1")},
        {12, numero, QStringLiteral("12")},
        {true, numero, QStringLiteral("1")},
        // No Currency rounding to four decimals, no overflow above 9.2e14.
        {QStringLiteral("0.123456789"), numero, QStringLiteral("0.123456789")},
        {QStringLiteral("123456789012345678.25"), numero, QStringLiteral("123456789012345678.25")},
        {QVariant::fromValue<qlonglong>(9007199254740993LL), numero,
         QStringLiteral("9007199254740993")},
        {1234.5, texto, QStringLiteral("'1234.5'")},
        {-3, bare, QStringLiteral("-3")},
        // Dates read the same under any SQL Server login date format.
        {QDate(2026, 3, 1), texto, QStringLiteral("'20260301'")},
        {QDate(2026, 3, 1), bare, QStringLiteral("'20260301'")},
        {QDateTime(QDate(2026, 3, 1), QTime(10, 30, 5)), texto,
         QStringLiteral("'20260301 10:30:05'")},
        {QDateTime(QDate(2026, 3, 1), QTime(0, 0)), texto, QStringLiteral("'20260301'")},
        {QDateTime(QDate(2026, 3, 1), QTime(10, 30, 5, 250)), texto,
         QStringLiteral("'20260301 10:30:05.250'")},
    };
}

TEST(ValoresSQL, SQLValueEscribeCadaValorSinDependerDelLocale) {
    DB_Dll db;
    // Every case runs twice, first under the starting locale and then under the comma locale. The
    // pointer is destroyed at the end of each pass, which restores the locale before the next
    // test.
    for (bool conComa : {false, true}) {
        std::unique_ptr<LocaleComa> locale;
        if (conComa) locale = std::make_unique<LocaleComa>();
        for (const CasoValor& c : CasosValor()) {
            EXPECT_EQ(db.SQLValue(c.valor, c.tipo).toString(), c.esperado)
                << c.valor.toString().toStdString() << " tipo [" << c.tipo.toStdString()
                << "] coma " << conComa;
            // SQLValue2 must give the same result as SQLValue for every case.
            EXPECT_EQ(db.SQLValue2(c.valor, c.tipo), db.SQLValue(c.valor, c.tipo));
        }
    }
}

TEST(ValoresSQL, ElTipoPorDefectoEsTexto) {
    DB_Dll db;
    EXPECT_EQ(db.SQLValue(QStringLiteral("abc")).toString(), QStringLiteral("'abc'"));
    // The result is a QVariant holding a QString, so toString on it returns the literal unchanged.
    EXPECT_EQ(db.SQLValue(QStringLiteral("abc")).typeId(), QMetaType::QString);
}

// A text beyond the range of a double and an infinite double must both raise the overflow error
// instead of producing a literal.
TEST(ValoresSQL, NumeroFueraDeRangoEsDesbordamiento) {
    DB_Dll db;
    for (const QVariant& v :
         {QVariant(QStringLiteral("1e400")), QVariant(std::numeric_limits<double>::infinity())}) {
        try {
            db.SQLValue(v, QStringLiteral("@"));
            ADD_FAILURE() << v.toString().toStdString() << " did not raise";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, plataforma::ErroresVB::Desbordamiento);
        }
    }
}

// A value for a number column never reaches the statement as text outside quotes.
TEST(ValoresSQL, TextoSinComillasQueNoEsNumeroSeRechaza) {
    DB_Dll db;
    for (const char* v : {"0 OR 1=1", "abc", "1; DELETE FROM T", "12abc", "", "1 --", "0x10",
                          "getdate() OR 1=1", "f(1)", "(SELECT 1)", "db_name()", "xp_cmdshell()"}) {
        for (const QString& tipo :
             {QString(), db.ADOComilla(ado::adInteger), QStringLiteral("x")}) {
            try {
                db.SQLValue(QString::fromLatin1(v), tipo);
                ADD_FAILURE() << v << " was written bare";
            } catch (const plataforma::ErrorVB& e) {
                EXPECT_EQ(e.Number, plataforma::ErroresVB::TipoIncompatible) << v;
            }
        }
    }
}

class ValoresEnBase : public claves::PruebaClaves {};

// On the embedded store dates are ISO text: the literal must compare equal to them, and the
// quoted text must come back as it was.
TEST_F(ValoresEnBase, LosLiteralesEncuentranSusFilas) {
    DB_Dll& db = AbrirPrincipal();
    // The comma locale is set only for the literals built here, so "12,5" below must still reach
    // the store as 12.5.
    LocaleComa coma;
    // On this store, unlike the server form in CasosValor, the literal uses dashes and a time with
    // seconds.
    EXPECT_EQ(db.SQLValue(QDate(2026, 3, 1)).toString(), QStringLiteral("'2026-03-01'"));
    EXPECT_EQ(db.SQLValue(QDateTime(QDate(2026, 3, 1), QTime(10, 30))).toString(),
              QStringLiteral("'2026-03-01 10:30:00'"));

    // Runs a COUNT over TA_X with the given condition and returns N; each literal below must match
    // exactly one row.
    auto cuenta = [&](const QString& condicion) {
        ado::RecordsetPtr rs;
        db.AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TA_X WHERE ") + condicion, rs);
        return rs->GetFields().Item(QStringLiteral("N")).Value().toInt();
    };
    EXPECT_EQ(cuenta(QStringLiteral("Fecha = ") + db.SQLValue(QDate(2026, 3, 1)).toString()), 1);
    EXPECT_EQ(cuenta(QStringLiteral("Fecha = ") +
                     db.SQLValue(QDateTime(QDate(2026, 3, 1), QTime(10, 30))).toString()),
              1);
    EXPECT_EQ(cuenta(QStringLiteral("Importe = ") +
                     db.SQLValue(QStringLiteral("12,5"), QStringLiteral("@")).toString()),
              1);
    EXPECT_EQ(
        cuenta(QStringLiteral("Codigo = ") + db.SQLValue(QStringLiteral("O'Brien")).toString()), 1);

    // The text holds a lone apostrophe and a doubled one. Reading it back unchanged shows that
    // quoting doubled each apostrophe once and that the store undid it once.
    QString insertar = QStringLiteral("INSERT INTO TA_T (Codigo) VALUES (") +
                       db.SQLValue(QStringLiteral("it's '' odd")).toString() + QLatin1Char(')');
    db.EjecutaConsultaSQL(insertar);
    EXPECT_EQ(db.DatosTabla(QStringLiteral("TA_T"), QStringLiteral("it's '' odd"),
                            QStringLiteral("Codigo"))
                  .toString(),
              QStringLiteral("it's '' odd"));
}

// Every code from -1 to 300 is checked against every predicate. Each predicate is true only for
// the codes in its own list, ADOCurrency only for 6 and ADOBoolean only for 11. ADOComilla gives a
// quote for date and text codes and an empty mark for all others.
TEST(TiposADO, CadaPruebaReconoceSusCodigos) {
    DB_Dll db;
    const std::vector<int> fechas = {7, 133, 134, 135, 137, 64};
    const std::vector<int> textos = {8, 200, 201, 202, 203, 130, 129};
    const std::vector<int> numeros = {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17};
    auto en = [](const std::vector<int>& v, int c) {
        return std::find(v.begin(), v.end(), c) != v.end();
    };
    for (int c = -1; c <= 300; ++c) {
        const QVariant q(c);
        EXPECT_EQ(db.adodate(q), en(fechas, c)) << c;
        EXPECT_EQ(db.ADOText(q), en(textos, c)) << c;
        EXPECT_EQ(db.ADONumeric(q), en(numeros, c)) << c;
        EXPECT_EQ(db.ADOCurrency(q), c == 6) << c;
        EXPECT_EQ(db.ADOBoolean(q), c == 11) << c;
        EXPECT_EQ(db.ADOComilla(q),
                  en(fechas, c) || en(textos, c) ? QStringLiteral("'") : QStringLiteral(""))
            << c;
    }
    EXPECT_EQ(db.ADOComilla(135), QStringLiteral("'"));
    EXPECT_EQ(db.ADOComilla(3), QStringLiteral(""));
    // 6 is the currency code, and it must stay out of the numeric test.
    EXPECT_FALSE(db.ADONumeric(6));
    EXPECT_TRUE(db.adodate(64));
    // A code given as text counts; anything that is no code is no type.
    EXPECT_TRUE(db.ADOText(QStringLiteral("200")));
    EXPECT_FALSE(db.ADOText(QVariant()));
    EXPECT_FALSE(db.ADONumeric(QStringLiteral("abc")));
}

} // namespace
