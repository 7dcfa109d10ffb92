// The dialect pass against hostile text: SQLite must be handed exactly the statements SQL
// Server would see, and the pass must end, in memory proportional to the text.
#include "platform/ado/Dialecto.h"
#include "platform/ado/Tokenizador.h"
#include "platform/ui/ErrorVB.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

using ado::SentenciaSqlite;
using Clase = ado::SentenciaSqlite::Clase;

namespace {

// An in-memory store with the dialect's functions and a table T of three rows.
class Almacen {
public:
    Almacen() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_EQ(ado::RegistrarExtensionesSqlite(db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_,
                               "CREATE TABLE T (x INTEGER, c TEXT COLLATE SQLSERVER);"
                               "INSERT INTO T VALUES (1,'a'),(2,'b'),(3,'c');"
                               "CREATE TABLE MA_CUENTAS (c TEXT)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~Almacen() { sqlite3_close(db_); }
    Almacen(const Almacen&) = delete;
    Almacen& operator=(const Almacen&) = delete;

    // The number of statements SQLite finds in the text (preparing, never running them);
    // -1 when the first one is not SQL. Text after the first statement counts as another
    // one even when SQLite cannot read it.
    int Sentencias(const QString& sql) const {
        const QByteArray u = sql.toUtf8();
        const char* p = u.constData();
        const char* fin = p + u.size();
        int n = 0;
        while (p < fin) {
            sqlite3_stmt* st = nullptr;
            const char* cola = nullptr;
            const int rc = sqlite3_prepare_v2(db_, p, int(fin - p), &st, &cola);
            sqlite3_finalize(st);
            if (rc != SQLITE_OK || cola <= p) return n > 0 ? n + 1 : -1;
            if (st) ++n;
            p = cola;
        }
        return n;
    }
    // Runs every statement of the text, as the store does; false on the first error.
    bool Correr(const QString& sqlServer) {
        for (const SentenciaSqlite& s : ado::TraducirSqlServer(sqlServer)) {
            if (s.clase != Clase::Sql) continue;
            if (Sentencias(s.sql) > 1) return false;
            if (sqlite3_exec(db_, s.sql.toUtf8().constData(), nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                return false;
        }
        return true;
    }
    int Filas() const {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM T", -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
};

bool ErrorDeSintaxis(const QString& texto) {
    try {
        ado::TraducirSqlServer(texto);
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.NativeError, 102) << e.Description.toStdString();
        return true;
    }
    return false;
}

} // namespace

// Comments are read as SQL Server reads them (nested) and never passed on: what a comment
// hides stays hidden, whatever SQLite would make of the comment's text.
TEST(DialectoHostil, UnComentarioNoEscondeUnaSentencia) {
    const char* casos[] = {
        "SELECT TOP (1 /* /* */ ) ; DELETE FROM T; -- */) * FROM T",
        "SELECT TOP (1 -- x\n) * FROM T /* /* */ ; DELETE FROM T; */",
        "SELECT * FROM (SELECT TOP (2 /* /* */ ) ; DELETE FROM T; -- */) x FROM T) q",
        "SELECT DISTINCT TOP (/* /* */ ); DELETE FROM T; */ 1) c FROM T ORDER BY c",
        "SELECT c FROM T WHERE c = 'a' /* /* */ ; DELETE FROM T; */",
    };
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        Almacen a;
        for (const SentenciaSqlite& s : ado::TraducirSqlServer(QString::fromUtf8(c)))
            if (s.clase == Clase::Sql) {
                EXPECT_EQ(a.Sentencias(s.sql), 1) << s.sql.toStdString();
            }
        a.Correr(QString::fromUtf8(c));
        EXPECT_EQ(a.Filas(), 3);
    }
}

// Characters SQL Server refuses and SQLite reads otherwise are syntax errors before anything
// runs: a NUL (SQLite ends the text there) and a backtick (a quoted name to SQLite).
TEST(DialectoHostil, NulYAcentoGraveSonErroresDeSintaxis) {
    const QString nul(QChar(u'\0'));
    const QString casos[] = {
        QStringLiteral("DELETE FROM T WHERE x = 1") + nul,
        nul + QStringLiteral("SELECT 1"),
        QStringLiteral("SELECT '") + nul + QStringLiteral("'"),
        QStringLiteral("SELECT 1 /* ") + nul + QStringLiteral(" */"),
        QStringLiteral("SELECT `x` FROM T"),
        QStringLiteral("SELECT 1 `; DELETE FROM T; `"),
    };
    for (const QString& c : casos) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_TRUE(ErrorDeSintaxis(c));
    }
    // Inside a literal or a comment a backtick is text like any other.
    EXPECT_FALSE(ErrorDeSintaxis(QStringLiteral("SELECT '`' /* ` */ -- `")));
}

// A literal where a table belongs is SQL Server's syntax error; SQLite would read the table.
TEST(DialectoHostil, UnLiteralNoNombraUnaTabla) {
    const char* malos[] = {
        "SELECT c FROM 'MA_CUENTAS'",
        "SELECT c FROM N'MA_CUENTAS'",
        "SELECT c FROM T, 'MA_CUENTAS'",
        "SELECT c FROM T JOIN 'MA_CUENTAS' ON 1 = 1",
        "SELECT * FROM (SELECT c FROM 'MA_CUENTAS') x",
        "INSERT INTO 'MA_CUENTAS' VALUES ('x')",
        "UPDATE 'MA_CUENTAS' SET c = 'x'",
        "DELETE FROM 'MA_CUENTAS'",
        "CREATE TABLE 'X' (a int)",
    };
    for (const char* c : malos) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(ErrorDeSintaxis(QString::fromUtf8(c)));
    }
    const char* buenos[] = {
        "SELECT c AS 'alias', 'x' FROM T WHERE c IN ('a', 'b') ORDER BY 1",
        "SELECT c FROM T WHERE c = 'a', 'b'",
        "SELECT COALESCE(c, 'a'), 'b' FROM T GROUP BY c",
        "INSERT INTO T (x, c) VALUES (1, 'a')",
        "UPDATE T SET c = 'x', x = 2",
    };
    for (const char* c : buenos) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(ErrorDeSintaxis(QString::fromUtf8(c)));
    }
}

// Each statement's text reserves its own share, not the whole batch's.
TEST(DialectoHostil, MemoriaProporcionalAlTexto) {
    for (const char* sentencia : {"INSERT INTO T VALUES (1, 'a');", "SELECT TOP 1 c FROM T;"}) {
        QString lote;
        for (int i = 0; i < 4000; ++i)
            lote += QString::fromUtf8(sentencia);
        qsizetype reservado = 0;
        const QVector<SentenciaSqlite> r = ado::TraducirSqlServer(lote);
        ASSERT_EQ(r.size(), 4000);
        for (const SentenciaSqlite& s : r)
            reservado += s.sql.capacity();
        EXPECT_LT(reservado, 8 * lote.size()) << sentencia;
    }
}

// ---- Seeded random and mutation test -------------------------------------------------------

namespace {

const char* const kSemillasSql[] = {
    "SELECT TOP 5 c FROM T WITH (NOLOCK) WHERE c LIKE 'a%' ORDER BY c",
    "SELECT TOP (2) x, ISNULL(c, '') + 'z' AS d FROM dbo.T WHERE x BETWEEN 1 AND 3",
    "INSERT INTO T (x, c) VALUES (4, N'd''e'); UPDATE T SET c = 'q' WHERE x = 4",
    "DELETE FROM T WHERE x = 99 -- nada\r\nSELECT COUNT(*) FROM T",
    "SELECT DATEADD(day, 1, #3/15/2026#), CONVERT(varchar(10), getdate(), 103), LEN(c) FROM T",
    "BEGIN TRAN UPDATE T SET x = x WHERE c = [c] COMMIT TRAN",
    "SELECT * FROM (SELECT TOP 1 c FROM T ORDER BY c DESC) q UNION SELECT 'k'",
    "EXEC SP_NADA 'a', 1, NULL",
    "SELECT c INTO #tmp FROM T; DROP TABLE #tmp",
    "SELECT [x y], \"c\" FROM T /* comentario /* anidado */ fin */ WHERE 1 = 1",
    "SELECT TOP (1 /* x */) c FROM T -- y",
};

const char* const kPiezasSql[] = {
    "/*",         "*/",
    "--",         "\n",
    "'",          "''",
    "N'",         "[",
    "]",          "]]",
    "\"",         ";",
    "(",          ")",
    "TOP",        "TOP (",
    "SELECT",     "DELETE FROM T",
    " ",          "#",
    "#1/2/2026#", "@v",
    "0x1F",       "1e9",
    "`",          "\\",
    "\xc3\xa1",   "+",
    "||",         "GO",
    "BEGIN",      "END",
    "CASE",       "WITH",
    "INTO",       "FROM 'T'",
    "PERCENT",    "dbo.",
    "ISNULL(",    "\xe2\x80\xa8",
    "\xc2\xa0",
};

QString Mutar(QString s, QRandomGenerator& azar) {
    const int cambios = 1 + int(azar.bounded(4));
    for (int k = 0; k < cambios; ++k) {
        const int pos = s.isEmpty() ? 0 : int(azar.bounded(s.size() + 1));
        switch (azar.bounded(5)) {
        case 0:
        case 1: {
            const char* p = kPiezasSql[azar.bounded(int(std::size(kPiezasSql)))];
            s.insert(pos, QString::fromUtf8(p));
            break;
        }
        case 2:
            s.remove(pos, int(azar.bounded(8)));
            break;
        case 3:
            if (!s.isEmpty()) s.insert(pos, s.mid(int(azar.bounded(s.size())), 12));
            break;
        default:
            s.insert(pos, QChar(char16_t(azar.bounded(1, 0x3000))));
            break;
        }
    }
    return s;
}

} // namespace

// No crash, no hang, errors only as the one exception type, and never a statement the
// tokenizer did not see: every piece sent to SQLite is at most one statement to SQLite.
TEST(DialectoHostil, MutacionesAlAzar) {
    QRandomGenerator azar(20261212);
    Almacen a;
    QElapsedTimer reloj;
    reloj.start();
    int casos = 0;
    while (casos < 60000 && reloj.elapsed() < 2000) {
        const QString semilla =
            QString::fromUtf8(kSemillasSql[azar.bounded(int(std::size(kSemillasSql)))]);
        const QString texto = Mutar(semilla, azar);
        ++casos;
        QVector<SentenciaSqlite> r;
        try {
            r = ado::TraducirSqlServer(texto);
        } catch (const plataforma::ErrorVB&) {
            continue;
        }
        for (const SentenciaSqlite& s : r) {
            if (s.clase != Clase::Sql) continue;
            ASSERT_FALSE(s.sql.contains(QChar(u'\0')));
            ASSERT_LE(a.Sentencias(s.sql), 1)
                << "from: " << texto.toStdString() << "\nto: " << s.sql.toStdString();
        }
    }
    EXPECT_GT(casos, 200);
}

// ---- Dates as SQL Server reads them ----------------------------------------------------------

namespace {

// Runs one translated SELECT on a store with dated rows; its rows joined by ",".
class Fechas {
public:
    Fechas() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_EQ(ado::RegistrarExtensionesSqlite(db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_,
                               "CREATE TABLE M (ID INTEGER, FECHA TEXT, CODIGO TEXT COLLATE "
                               "SQLSERVER); CREATE INDEX IX_M_FECHA ON M (FECHA);"
                               "INSERT INTO M VALUES (1, '2026-02-28', '20260228'),"
                               "(2, '2026-03-01', '20260301'), (3, '2026-03-01 08:00:00', 'x'),"
                               "(4, '2026-03-31 23:59:59', 'y'), (5, '2026-04-01', 'z')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~Fechas() { sqlite3_close(db_); }
    Fechas(const Fechas&) = delete;
    Fechas& operator=(const Fechas&) = delete;

    QString Filas(const QString& sqlServer, QString* plan = nullptr) const {
        const QVector<SentenciaSqlite> r = ado::TraducirSqlServer(sqlServer);
        EXPECT_EQ(r.size(), 1);
        if (r.isEmpty()) return {};
        QStringList filas;
        const QByteArray sql = r.front().sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_) << " in " << sql.constData();
        while (sqlite3_step(st) == SQLITE_ROW)
            filas << QString::number(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        if (plan) {
            const QByteArray explicar = "EXPLAIN QUERY PLAN " + sql;
            sqlite3_prepare_v2(db_, explicar.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                *plan +=
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
        }
        return filas.join(u',');
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

// A date in SQL Server's unambiguous forms against a date column compares as a date, and
// the comparison keeps using the column's index.
TEST(DialectoHostil, FechasSinAmbiguedadContraUnaColumnaDeFechas) {
    Fechas f;
    const struct {
        const char* sql;
        const char* filas;
    } casos[] = {
        {"SELECT ID FROM M WHERE FECHA >= '20260301' AND FECHA < '20260401' ORDER BY ID", "2,3,4"},
        {"SELECT ID FROM M WHERE M.FECHA BETWEEN '20260301' AND '20260331 23:59:59' ORDER BY ID",
         "2,3,4"},
        {"SELECT ID FROM M WHERE [FECHA] NOT BETWEEN '20260301' AND '20260331' ORDER BY ID",
         "1,4,5"},
        {"SELECT ID FROM M WHERE '20260301 08:00' <= FECHA ORDER BY ID", "3,4,5"},
        {"SELECT ID FROM M WHERE FECHA > '2026-03-01T08:00:00' ORDER BY ID", "4,5"},
        {"SELECT ID FROM M WHERE FECHA = '20260301' OR (FECHA = '2026-04-01')", "2,5"},
        // Against an expression the literal is text, as on SQL Server.
        {"SELECT ID FROM M WHERE LTRIM(CODIGO) = '20260301'", "2"},
        {"SELECT ID FROM M WHERE CODIGO + '' = '20260228'", "1"},
        // Not a date: still text, and still compared without regard to case.
        {"SELECT ID FROM M WHERE LTRIM(CODIGO) = 'X'", "3"},
        {"SELECT ID FROM M WHERE FECHA >= '20261301'", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(f.Filas(QString::fromUtf8(c.sql)), QString::fromUtf8(c.filas));
    }
    QString plan;
    f.Filas(QStringLiteral("SELECT ID FROM M WHERE FECHA >= '20260301' AND FECHA <= '20260331'"),
            &plan);
    EXPECT_TRUE(plan.contains(QStringLiteral("IX_M_FECHA"))) << plan.toStdString();
    plan.clear();
    f.Filas(QStringLiteral("SELECT ID FROM M WHERE FECHA >= '2026-03-01' AND FECHA < '2026-04-01'"),
            &plan);
    EXPECT_TRUE(plan.contains(QStringLiteral("IX_M_FECHA"))) << plan.toStdString();
}

TEST(DialectoHostil, LiteralesDeFechaDeSqlServer) {
    const struct {
        const char* texto;
        const char* iso;
    } casos[] = {
        {"20251213", "2025-12-13"},
        {"20251213 10:30", "2025-12-13 10:30:00"},
        {"20251213 10:30:05.250", "2025-12-13 10:30:05.250"},
        {"2025-12-13", "2025-12-13"},
        {"2025-12-13T10:30:05", "2025-12-13 10:30:05"},
        {"2025-12-13 10:30:05", "2025-12-13 10:30:05"},
        {"20251313", ""},
        {"20251213T10:30", ""},
        {"2025121", ""},
        {"202512131", ""},
        {"2025-12-13 25:00", ""},
        {"13/12/2025", ""},
        {"20251213 10:30 ", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ado::dialecto::FechaLiteralAIso(QString::fromLatin1(c.texto)),
                  QString::fromLatin1(c.iso))
            << c.texto;
}

// ---- The collation's fast path ------------------------------------------------------------

namespace {

// The order of ASCII text under the collation, written plainly: trailing blanks trimmed,
// letters without case, then byte order with the shorter text first.
int OrdenAscii(QByteArray a, QByteArray b) {
    while (a.endsWith(' '))
        a.chop(1);
    while (b.endsWith(' '))
        b.chop(1);
    const int c = a.toLower().compare(b.toLower());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int OrdenColacion(sqlite3* db, const QByteArray& a, const QByteArray& b) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT CASE WHEN ?1 = ?2 COLLATE SQLSERVER THEN 0 "
                       "WHEN ?1 < ?2 COLLATE SQLSERVER THEN -1 ELSE 1 END",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    const int r = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return r;
}

} // namespace

// Codes padded with blanks, shared prefixes longer than a word, blanks against control
// characters, trailing blanks: the fast path orders as the plain rule says, and texts beyond
// ASCII keep their place whatever bytes they share.
TEST(DialectoHostil, ColacionRapidaOrdenaComoLaRegla) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(ado::RegistrarExtensionesSqlite(db), SQLITE_OK);
    QRandomGenerator azar(42);
    const char alfabeto[] = {' ', ' ', ' ', 'a', 'A', 'b', 'B', 'z', '0', '9', '\t', '\x1f', '~'};
    for (int caso = 0; caso < 20000; ++caso) {
        QByteArray comun;
        for (int k = int(azar.bounded(20)); k > 0; --k)
            comun += alfabeto[azar.bounded(int(sizeof alfabeto))];
        QByteArray a = comun, b = comun;
        for (int k = int(azar.bounded(4)); k > 0; --k)
            a += alfabeto[azar.bounded(int(sizeof alfabeto))];
        for (int k = int(azar.bounded(4)); k > 0; --k)
            b += alfabeto[azar.bounded(int(sizeof alfabeto))];
        ASSERT_EQ(OrdenColacion(db, a, b), OrdenAscii(a, b))
            << "[" << a.constData() << "] [" << b.constData() << "]";
    }
    const struct {
        const char* a;
        const char* b;
        int orden;
    } casos[] = {
        {"        1387", "       12909", -1}, {"ABCDEFGHIJá", "abcdefghija", 1},
        {"ABCDEFGHIJa", "abcdefghijá", -1},   {"abcdefghijÁ", "abcdefghijá", 0},
        {"abcdefghijñ", "abcdefghijo", -1},   {"abcdefghij\xc3", "abcdefghij\xc3\xb1", -1},
        {"abcdefghijé   ", "ABCDEFGHIJÉ", 0}, {"abcdefghij", "abcdefghij\t", -1},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(OrdenColacion(db, c.a, c.b), c.orden) << c.a << " / " << c.b;
        EXPECT_EQ(OrdenColacion(db, c.b, c.a), -c.orden) << c.b << " / " << c.a;
    }
    sqlite3_close(db);
}

// ---- One statement, bounded nesting, patterns read once --------------------------------------

namespace {

// `niveles` SELECTs, each the TOP of the one around it: SELECT TOP (SELECT TOP (…) x FROM T) x
// FROM T.
QString TopsAnidados(int niveles) {
    QString texto;
    texto.reserve(niveles * 24);
    for (int i = 0; i < niveles; ++i)
        texto += QStringLiteral("SELECT TOP (");
    texto += u'1';
    for (int i = 0; i < niveles; ++i)
        texto += QStringLiteral(") x FROM T");
    return texto;
}

} // namespace

// The row limit of a TOP (…) is translated by a nested pass: deep text is refused with SQL
// Server's own error before the recursion can exhaust the stack; ordinary depths run.
TEST(DialectoHostil, TopsAnidadosTienenUnLimiteClaro) {
    for (const int niveles : {20000, 129}) {
        SCOPED_TRACE(niveles);
        try {
            ado::TraducirSqlServer(TopsAnidados(niveles));
            ADD_FAILURE() << "translated";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.NativeError, 191);
            EXPECT_TRUE(e.Description.contains(QStringLiteral("nested too deeply")));
        }
    }
    EXPECT_EQ(ado::TraducirSqlServer(TopsAnidados(128)).size(), 1);
    // SQLite's own parser takes only a few levels.
    Almacen a;
    const QVector<SentenciaSqlite> r = ado::TraducirSqlServer(TopsAnidados(5));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(a.Sentencias(r[0].sql), 1);
    EXPECT_TRUE(a.Correr(TopsAnidados(5)));
}

// What the data layer counts before it opens a recordset: the statements the store would run.
TEST(DialectoHostil, ContarSentenciasComoElAlmacen) {
    const std::pair<const char*, int> casos[] = {
        {"", 0},
        {"SELECT 1", 1},
        {"SELECT 1;", 1},
        {"SET NOCOUNT ON; SELECT c FROM T", 1},
        {"SELECT c FROM T GO", 1},
        {"SELECT c FROM T WHERE c = 'a; DELETE FROM T'", 1},
        {"SELECT c FROM T /* ; DROP TABLE T */ -- ; DELETE FROM T", 1},
        {"SELECT x FROM T WHERE x IN (SELECT x FROM T UNION SELECT 2)", 1},
        {"SELECT c FROM T; DELETE FROM T", 2},
        {"SELECT c FROM T DELETE FROM T", 2},
        {"SELECT c FROM T WHERE x = 1 UPDATE T SET x = 9", 2},
        {"SELECT c FROM T; EXEC SP_X", 2},
        {"BEGIN TRAN UPDATE T SET x = 1 COMMIT TRAN", 3},
    };
    for (const auto& [texto, n] : casos) {
        SCOPED_TRACE(texto);
        const QString t = QString::fromUtf8(texto);
        EXPECT_EQ(ado::ContarSentencias(t), n);
        EXPECT_EQ(ado::TraducirSqlServer(t).size(), n);
    }
    EXPECT_THROW(ado::ContarSentencias(QStringLiteral("SELECT 'a")), plataforma::ErrorVB);
}

// A search for thousands of "[" (none closed) is read once per statement, in time linear in
// the pattern; patterns that change from row to row are read for each row.
TEST(DialectoHostil, PatronLikeDeMilesDeCorchetes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(ado::RegistrarExtensionesSqlite(db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE A (d TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 2000) INSERT INTO A SELECT 'articulo ' || i FROM n;"
                           "INSERT INTO A VALUES ('[[[');"
                           "CREATE TABLE P (v TEXT, p TEXT);"
                           "INSERT INTO P VALUES ('a[b', 'a[b'), ('a[b', 'a[[]b'), ('ab', "
                           "'a[^c]'), ('a]', 'a]'), ('[', '['), ('x[', '%['), ('ab', 'a[b-c]'), "
                           "('ac', 'a[b]'), ('Ab', 'a[B]')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto contar = [&](const QString& sqlServer) {
        const QVector<SentenciaSqlite> r = ado::TraducirSqlServer(sqlServer);
        EXPECT_EQ(r.size(), 1);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, r[0].sql.toUtf8().constData(), -1, &st, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    const QString corchetes(20000, u'[');
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM A WHERE d LIKE '%") + corchetes +
                     QStringLiteral("%'")),
              0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM A WHERE d LIKE '%[[[%'")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM A WHERE d LIKE 'articulo 1[0-4]%'")),
              555);
    // One pattern per row: rows 1 to 8 match, 'ac' against 'a[b]' does not.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM P WHERE v LIKE p")), 8);
    sqlite3_close(db);
}
