// The suite's one text order, through each of its users: the store's collation and LIKE in
// SQL, the formula evaluator, and the function itself. A WHERE and the evaluation of the
// same formula must pick the same records.
#include "platform/ado/Dialecto.h"
#include "platform/engine/FormulaEvaluador.h"
#include "platform/util/OrdenTexto.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace motor;

namespace {

// Folds any comparison result to -1, 0 or 1, so only the sign of CompararTextoSuite is checked
// against the table and not its magnitude.
int Signo(int c) {
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Each instance opens its own in-memory SQLite connection, and Orden and Como run on it with what
// RegistrarExtensionesSqlite installed there.
class Sql {
public:
    Sql() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_EQ(ado::RegistrarExtensionesSqlite(db_), SQLITE_OK);
    }
    ~Sql() { sqlite3_close(db_); }
    // Copying is deleted because two copies would both close the same handle in the destructor.
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;
    // Binds a and b as parameters 1 and 2 in UTF-8, steps once and reads column 0 of the first row
    // as an integer. SQLITE_TRANSIENT has SQLite copy the bytes, so the temporary arrays may go
    // before the step.
    int Entero(const char* sql, const QString& a, const QString& b) const {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        sqlite3_bind_text(st, 1, ua.constData(), int(ua.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, ub.constData(), int(ub.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        const int r = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return r;
    }
    // Each test in the CASE collates with SQLSERVER. Equality is checked first, so "Á" against "á"
    // gives 0, and only then does the less-than test pick -1 over 1.
    int Orden(const QString& a, const QString& b) const {
        return Entero("SELECT CASE WHEN ?1 = ?2 COLLATE SQLSERVER THEN 0 "
                      "WHEN ?1 < ?2 COLLATE SQLSERVER THEN -1 ELSE 1 END",
                      a, b);
    }
    // LIKE returns 1 on a match, so comparing with 1 turns the integer into the boolean.
    bool Como(const QString& a, const QString& patron) const {
        return Entero("SELECT ?1 LIKE ?2", a, patron) == 1;
    }

private:
    sqlite3* db_ = nullptr;
};

// The evaluator's order of two field values, read from its comparisons.
int OrdenEvaluador(const QString& a, const QString& b) {
    auto e = std::make_shared<Esquema>();
    e->Agregar(QStringLiteral("T.A"));
    e->Agregar(QStringLiteral("T.B"));
    Registro r(e);
    r.Fijar(QStringLiteral("T.A"), a);
    r.Fijar(QStringLiteral("T.B"), b);
    // Equality decides first. Only when it fails does the < formula choose between -1 and 1, the
    // same encoding Sql::Orden uses.
    const bool igual =
        FormulaCompilada::Compilar(QStringLiteral("{T.A} = {T.B}"), *e).Selecciona(r);
    const bool menor =
        FormulaCompilada::Compilar(QStringLiteral("{T.A} < {T.B}"), *e).Selecciona(r);
    return igual ? 0 : (menor ? -1 : 1);
}

} // namespace

TEST(OrdenTexto, CadaParIgualEnSqlEnElEvaluadorYEnLaFuncion) {
    const struct {
        const char* a;
        const char* b;
        int orden;
    } pares[] = {
        {"á", "b", -1},        {"Ñ", "o", -1},        {"é", "f", -1},      {"ä", "az", -1},
        {"a", "á", -1},        {"á", "ab", -1},       {"n", "ñ", -1},      {"nz", "ña", -1},
        {"ñ", "Ñ", 0},         {"Á", "á", 0},         {"ABC", "abc  ", 0}, {"abc", " abc", 1},
        {"Ábaco", "abaco", 1}, {"Ábaco", "abad", -1}, {"Zeta", "ñu", 1},   {"", "   ", 0},
        {"  12", "12", -1},    {"x", "", 1},          {"ü", "u", 1},       {"ü", "v", -1},
    };
    Sql sql;
    for (const auto& p : pares) {
        const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
        SCOPED_TRACE(std::string(p.a) + " / " + p.b);
        // Each pair is also checked reversed, so {"x", "", 1} asserts as well that "" sorts before
        // "x".
        EXPECT_EQ(Signo(util::CompararTextoSuite(a, b)), p.orden);
        EXPECT_EQ(Signo(util::CompararTextoSuite(b, a)), -p.orden);
        EXPECT_EQ(sql.Orden(a, b), p.orden);
        EXPECT_EQ(OrdenEvaluador(a, b), p.orden);
    }
}

TEST(OrdenTexto, LikeIgualEnSqlYEnElEvaluador) {
    const struct {
        const char* texto;
        const char* patronFormula; // * and ?
        const char* patronSql;     // % and _
        bool coincide;
    } casos[] = {
        {"ÁRBOL", "árb*", "árb%", true},         {"arbol", "árb*", "árb%", false},
        {"Ñandú", "ñand?", "ñand_", true},       {"nandu", "ñ*", "ñ%", false},
        {"Straße", "STRASSE", "STRASSE", false},
    };
    Sql sql;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // The same case goes through SQL LIKE with the % and _ pattern and through CoincidePatron
        // with the * and ? pattern. Both must agree; for example, "Straße" must not match
        // "STRASSE" in either.
        EXPECT_EQ(sql.Como(QString::fromUtf8(c.texto), QString::fromUtf8(c.patronSql)), c.coincide);
        EXPECT_EQ(CoincidePatron(QString::fromUtf8(c.texto), QString::fromUtf8(c.patronFormula)),
                  c.coincide);
    }
}
