/*
 * Translates a batch of SQL Server text into a list of statements for SQLite. TraducirSqlServer
 * tokenizes the text once. Divisor cuts the token list into half-open ranges (Tramo). Sentencia
 * takes each range and either turns it into a transaction command or a literal-only EXEC, drops it
 * as having no effect, or hands it to Traductor for a token-by-token rewrite. All three classes
 * keep references to the same text and token vector, and token indices into that vector are their
 * common coordinates, so both must outlive them. ContarSentencias runs the same split and counts
 * the ranges that SinEfecto keeps.
 */
#include "platform/ado/Dialecto.h"

#include "platform/ado/Tokenizador.h"
#include "platform/ui/ErrorVB.h"

#include <QStringView>
#include <vector>

namespace ado {

using dialecto::Clave;
using dialecto::TipoToken;
using dialecto::Token;

namespace {

// Blanks and comments are skipped wherever the code looks for the next or previous meaningful
// token. Every other token kind counts.
inline bool Significativo(const Token& t) {
    return t.tipo != TipoToken::Espacio && t.tipo != TipoToken::Comentario;
}

// These are the only token kinds that can stand for an object name. A Palabra may still be a
// keyword, so callers check its clave where that matters.
inline bool EsNombre(const Token& t) {
    return t.tipo == TipoToken::Palabra || t.tipo == TipoToken::NombreCorchete ||
           t.tipo == TipoToken::NombreCitado;
}

// Wraps the name in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString Citar(const QString& nombre) {
    QString r = nombre;
    r.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

// Any code unit at 0x80 or above makes it false. Callers use this to replace non-ASCII blanks with
// a plain space.
bool EsAscii(QStringView s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// Compares a word token with a fixed spelling, ignoring case. It serves words that have no Clave
// of their own, such as TABLE, DEFERRED or OUTPUT.
bool EsPalabra(QStringView texto, const Token& t, QLatin1StringView palabra) {
    return t.tipo == TipoToken::Palabra &&
           texto.mid(t.inicio, t.largo).compare(palabra, Qt::CaseInsensitive) == 0;
}

// Words that open a table hint list: WITH (NOLOCK), WITH (ROWLOCK, UPDLOCK), ...
bool EsPista(QStringView palabra) {
    static const char* const kPistas[] = {
        "NOLOCK",       "READUNCOMMITTED", "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD",
        "SERIALIZABLE", "SNAPSHOT",        "ROWLOCK",       "PAGLOCK",           "TABLOCK",
        "TABLOCKX",     "UPDLOCK",         "XLOCK",         "HOLDLOCK",          "READPAST",
        "NOWAIT",       "INDEX",           "FORCESEEK",     "FORCESCAN",         "NOEXPAND",
        "FASTFIRSTROW"};
    // This is a linear, case-insensitive scan. The caller only checks the first word inside the
    // parenthesis, so WITH (ROWLOCK, x) counts as a hint list because ROWLOCK comes first.
    for (const char* p : kPistas)
        if (palabra.compare(QLatin1StringView(p), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// SET options that mean nothing to the embedded store.
bool EsOpcionSinEfecto(QStringView palabra) {
    static const char* const kOpciones[] = {"NOCOUNT",
                                            "ANSI_NULLS",
                                            "ANSI_PADDING",
                                            "ANSI_WARNINGS",
                                            "ANSI_NULL_DFLT_ON",
                                            "QUOTED_IDENTIFIER",
                                            "ARITHABORT",
                                            "CONCAT_NULL_YIELDS_NULL",
                                            "NUMERIC_ROUNDABORT",
                                            "XACT_ABORT",
                                            "DATEFORMAT",
                                            "DATEFIRST",
                                            "LANGUAGE",
                                            "DEADLOCK_PRIORITY",
                                            "LOCK_TIMEOUT",
                                            "TRANSACTION"};
    // Only the option name right after SET is matched and the rest is not read, so SET NOCOUNT ON
    // and SET NOCOUNT OFF are both dropped.
    for (const char* p : kOpciones)
        if (palabra.compare(QLatin1StringView(p), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- Splitting a batch -------------------------------------------------------------------
// A batch is cut at ";" and, since the system also separates statements with nothing but
// blanks or CR, before every keyword that starts a statement, unless that keyword belongs to
// the statement under way (INSERT … SELECT, UPDATE … SET, ON DELETE, a trigger body, …).
// Nothing inside parentheses is ever cut.
struct Tramo {
    // Index of the first token of the range, counted in the batch's token vector.
    int desde;
    // One past the last token; a ";" that closed the range lies outside it.
    int hasta;
};

// Relies on the declaration order of Clave: a keyword counts as a statement opener only if it is
// declared between Alter and Use, inclusive.
bool IniciaSentencia(Clave c) {
    return c >= Clave::Alter && c <= Clave::Use;
}

// Walks the tokens once. It tracks parenthesis depth, trigger BEGIN/END bodies and what the
// current statement has already shown, and from these it decides where each range ends.
class Divisor {
public:
    Divisor(const QString& texto, const std::vector<Token>& tk) : texto_(texto), tk_(tk) {}

    // A ";" at depth zero outside a trigger body closes the range and belongs to neither side.
    // Words go through Palabra, which may close the range just before the word. The final
    // Cerrar(n) flushes the last range. The result is moved out, so Dividir is meant to run once
    // per Divisor.
    std::vector<Tramo> Dividir() {
        const int n = static_cast<int>(tk_.size());
        for (int k = 0; k < n; ++k) {
            const Token& t = tk_[k];
            if (!Significativo(t)) continue;
            switch (t.tipo) {
            case TipoToken::ParenAbre:
                ++profundidad_;
                break;
            case TipoToken::ParenCierra:
                if (profundidad_ > 0) --profundidad_;
                break;
            case TipoToken::PuntoYComa:
                if (profundidad_ == 0 && bloque_ == 0) {
                    Cerrar(k);
                    inicio_ = k + 1;
                    previa_ = Clave::Ninguna;
                    // This skips the update of previa_ at the bottom, which was just reset, so no
                    // keyword pairs across a ";".
                    continue;
                }
                break;
            default:
                break;
            }
            // Any significant token that is not a word, such as a number, string or parenthesis,
            // marks the statement as begun, so a later opener keyword can cut it.
            if (t.tipo == TipoToken::Palabra)
                Palabra(k, t.clave);
            else
                vacia_ = false;
            // previa_ holds the keyword of the previous significant word, for pairs such as UNION
            // SELECT or ON DELETE. Any other token resets it to Ninguna.
            previa_ = t.tipo == TipoToken::Palabra ? t.clave : Clave::Ninguna;
        }
        Cerrar(n);
        return std::move(tramos_);
    }

private:
    // A range with no tokens is not stored. Example: ten tokens with ";" at index 4 give Cerrar(4)
    // → {0,4}, then inicio_ = 5, and at the end Cerrar(10) → {5,10}. Every per-statement flag is
    // reset, but profundidad_ is not, because it spans the whole batch.
    void Cerrar(int hasta) {
        if (hasta > inicio_) tramos_.push_back({inicio_, hasta});
        inicio_ = hasta;
        vacia_ = true;
        verbo_ = Clave::Ninguna;
        esTrigger_ = vistoValues_ = vistoSelect_ = vistoSet_ = verboPrincipal_ = false;
        bloque_ = casos_ = 0;
    }

    // DROP or ALTER inside ALTER TABLE (DROP COLUMN, ALTER COLUMN), not DROP TABLE.
    bool SobreUnObjeto(int k) const {
        // Looks at the next significant token after the DROP or ALTER at k. In ALTER TABLE t DROP
        // COLUMN c, COLUMN follows and the DROP stays. A following TABLE, VIEW and so on starts a
        // statement of its own.
        int j = k + 1;
        while (j < static_cast<int>(tk_.size()) && !Significativo(tk_[j]))
            ++j;
        if (j >= static_cast<int>(tk_.size())) return false;
        static const char* const kObjetos[] = {"TABLE",    "VIEW",      "INDEX",
                                               "TRIGGER",  "PROCEDURE", "PROC",
                                               "FUNCTION", "DATABASE",  "SCHEMA"};
        for (const char* o : kObjetos)
            if (EsPalabra(texto_, tk_[j], QLatin1StringView(o))) return true;
        return false;
    }

    // Decides whether an opener keyword c found mid-statement belongs to the statement. conCte
    // means a WITH statement that has not yet reached its main verb. insertAbierto means an INSERT
    // not yet followed by VALUES or SELECT, so INSERT INTO t SELECT … and INSERT INTO t EXEC p
    // stay whole.
    bool Continua(Clave c, int k) const {
        const bool conCte = verbo_ == Clave::With && !verboPrincipal_;
        const bool insertAbierto = verbo_ == Clave::Insert && !vistoValues_ && !vistoSelect_;
        switch (c) {
        case Clave::Select:
            return previa_ == Clave::Union || previa_ == Clave::All || previa_ == Clave::Except ||
                   previa_ == Clave::Intersect || previa_ == Clave::As || previa_ == Clave::For ||
                   insertAbierto || conCte;
        case Clave::Insert:
            return conCte || (verbo_ == Clave::Create && esTrigger_);
        case Clave::Update:
        case Clave::Delete:
            // ON DELETE and ON UPDATE in a reference clause stay put. So do the event words and
            // body statements of a CREATE TRIGGER.
            return previa_ == Clave::On || conCte || (verbo_ == Clave::Create && esTrigger_);
        case Clave::Set:
            // Only the first SET after UPDATE continues it; a second SET opens a new statement.
            // DELETE SET and UPDATE SET cover ON DELETE SET NULL and similar.
            return (verbo_ == Clave::Update && !vistoSet_) || previa_ == Clave::Delete ||
                   previa_ == Clave::Update;
        case Clave::Drop:
        case Clave::Alter:
            return verbo_ == Clave::Alter && !SobreUnObjeto(k);
        case Clave::Begin:
            return verbo_ == Clave::Create && esTrigger_;
        case Clave::Rollback:
            // OR ROLLBACK and CONFLICT ROLLBACK are conflict clauses inside another statement, not
            // a ROLLBACK of their own.
            return previa_ == Clave::Or || previa_ == Clave::Conflict;
        case Clave::Exec:
        case Clave::Execute:
            return insertAbierto;
        default:
            return false;
        }
    }

    // CASE and END are counted before the depth check, even inside parentheses. END lowers casos_
    // first, so a CASE … END inside a trigger body does not close the body. Within parentheses or
    // a body nothing is cut. The first word of a statement becomes verbo_.
    void Palabra(int k, Clave c) {
        if (c == Clave::Case) {
            ++casos_;
        } else if (c == Clave::End) {
            if (casos_ > 0)
                --casos_;
            else if (bloque_ > 0)
                --bloque_;
        }
        if (profundidad_ > 0 || bloque_ > 0) return;
        if (vacia_) {
            vacia_ = false;
            verbo_ = c;
        } else if (IniciaSentencia(c) && !Continua(c, k)) {
            Cerrar(k);
            vacia_ = false;
            verbo_ = c;
            return;
        }
        switch (c) {
        case Clave::Values:
            vistoValues_ = true;
            break;
        case Clave::Select:
            vistoSelect_ = true;
            [[fallthrough]];
        case Clave::Insert:
        case Clave::Update:
        case Clave::Delete:
            if (verbo_ == Clave::With) verboPrincipal_ = true;
            break;
        case Clave::Set:
            vistoSet_ = true;
            break;
        case Clave::Trigger:
            // TRIGGER only counts after CREATE. The BEGIN that follows then opens a body in which
            // neither ";" nor opener words cut until its END.
            esTrigger_ = verbo_ == Clave::Create;
            break;
        case Clave::Begin:
            if (verbo_ == Clave::Create && esTrigger_) ++bloque_;
            break;
        default:
            break;
        }
    }

    const QString& texto_;
    const std::vector<Token>& tk_;
    std::vector<Tramo> tramos_;
    int inicio_ = 0;
    int profundidad_ = 0;
    int bloque_ = 0; // BEGIN … END of a trigger body
    int casos_ = 0;  // CASE … END inside it
    // True until the current range shows its first significant token.
    bool vacia_ = true;
    // First word of the current statement; Ninguna while the range is empty.
    Clave verbo_ = Clave::Ninguna;
    Clave previa_ = Clave::Ninguna;
    bool esTrigger_ = false;
    bool vistoValues_ = false;
    bool vistoSelect_ = false;
    bool vistoSet_ = false;
    // Set once a WITH statement reaches its own SELECT, INSERT, UPDATE or DELETE. Opener words
    // after that point cut as usual.
    bool verboPrincipal_ = false;
};

// ---- Translating one statement -----------------------------------------------------------
// A TOP (…) is translated by a nested translator; text that nests them deeper than any the
// system writes is refused before the recursion can exhaust the stack.
constexpr int kAnidamientoMaximo = 128;

// Rewrites tokens [desde_, hasta_) into one SQLite statement in out_. niveles_ holds one Nivel for
// the outer level plus one per open parenthesis, so the + chain state, the LIMIT owed and the
// FROM-list state are all kept per nesting level. previo_ lets each step look back at the last
// token it wrote.
class Traductor {
public:
    Traductor(const QString& texto, const std::vector<Token>& tk, int desde, int hasta,
              int anidamiento = 0)
        : texto_(texto), tk_(tk), desde_(desde), hasta_(hasta), anidamiento_(anidamiento) {}

    // Requires desde_ < hasta_, because the reserve reads tk_[hasta_ - 1]. Example: SELECT TOP 5 a
    // FROM t drops the TOP clause in Select and ends here as SELECT a FROM t LIMIT 5, blanks
    // aside.
    QString Traducir() {
        // This statement's share of the batch only: memory stays proportional to the text.
        out_.reserve(static_cast<qsizetype>(tk_[hasta_ - 1].inicio + tk_[hasta_ - 1].largo -
                                            tk_[desde_].inicio) +
                     16);
        // The outer level is never popped, because ")" pops only while more than one level exists.
        niveles_.push_back({});
        PrepararSelectInto();
        int i = desde_;
        while (i < hasta_) {
            if (i == saltoDesde_) {
                i = saltoHasta_;
                continue;
            }
            // Token1 returns the next index to handle. It may jump several tokens ahead, past a
            // dbo. prefix, a table hint or a TOP clause.
            i = Token1(i);
        }
        // The row limits still open belong to the outer SELECT (or to SELECTs whose
        // parenthesis was never closed: SQLite reports those).
        for (auto it = niveles_.rbegin(); it != niveles_.rend(); ++it)
            if (!it->limite.isEmpty()) {
                // Trailing blanks are cut so that each LIMIT follows the last token after one
                // space. Open levels add their LIMITs innermost first.
                RecortarFinal();
                out_ += QStringLiteral(" LIMIT ") + it->limite;
            }
        return out_.trimmed();
    }

private:
    struct Nivel {
        bool cadena = false;  // the `+` chain under way at this level is text
        bool llamada = false; // the parenthesis holds a function's arguments
        QString limite;       // LIMIT owed at the end of this level's SELECT
        bool enFrom = false;  // inside this level's FROM list
    };

    // SQLite takes a literal where a table belongs for the table's name; SQL Server refuses
    // it. Taken, 'MA_CUENTAS' would read the real table past the restricted views.
    void RechazarLiteralComoTabla(int i) const {
        // A literal right after FROM, JOIN, INTO, UPDATE or TABLE, or after a comma inside a FROM
        // list, raises a syntax error instead of being copied.
        const Clave previa = ClavePrevia();
        const bool tabla =
            previa == Clave::From || previa == Clave::Join || previa == Clave::Into ||
            previa == Clave::Update || previa == Clave::Table ||
            (previo_ >= 0 && tk_[previo_].tipo == TipoToken::Coma && niveles_.back().enFrom);
        if (tabla)
            dialecto::ErrorSintaxis(
                QStringLiteral("Incorrect syntax near '%1'.").arg(Texto(tk_[i]).toString()));
    }

    QStringView Texto(const Token& t) const { return QStringView(texto_).mid(t.inicio, t.largo); }
    // For an empty range it returns an empty view at the start of tk_[desde].
    QStringView Texto(int desde, int hasta) const { // tokens [desde, hasta)
        const int fin =
            hasta > desde ? tk_[hasta - 1].inicio + tk_[hasta - 1].largo : tk_[desde].inicio;
        return QStringView(texto_).mid(tk_[desde].inicio, fin - tk_[desde].inicio);
    }
    // Returns hasta_ when no significant token remains. Every Es check treats that index as false.
    int Sig(int i) const {
        while (i < hasta_ && !Significativo(tk_[i]))
            ++i;
        return i;
    }
    bool Es(int i, TipoToken tipo) const { return i < hasta_ && tk_[i].tipo == tipo; }
    bool Es(int i, Clave c) const {
        return i < hasta_ && tk_[i].tipo == TipoToken::Palabra && tk_[i].clave == c;
    }
    // The matching ")" of the "(" at `i`, or hasta_.
    int Cierre(int i) const {
        // Counting starts at the "(" itself, so prof is 1 straight away. For ( a ( b ) ) the
        // result is the last ")". An unbalanced "(" yields hasta_, which callers test for.
        int prof = 0;
        for (int k = i; k < hasta_; ++k) {
            if (tk_[k].tipo == TipoToken::ParenAbre)
                ++prof;
            else if (tk_[k].tipo == TipoToken::ParenCierra && --prof == 0)
                return k;
        }
        return hasta_;
    }
    Nivel& nivel() { return niveles_.back(); }
    // Drops trailing whitespace only, so an appended LIMIT follows the last token after exactly
    // one space.
    void RecortarFinal() {
        qsizetype n = out_.size();
        while (n > 0 && out_[n - 1].isSpace())
            --n;
        out_.truncate(n);
    }
    void Significa(int i) { previo_ = i; }
    // Gives Ninguna when nothing has been written yet or when the last token written is not a
    // word.
    Clave ClavePrevia() const {
        return previo_ >= 0 && tk_[previo_].tipo == TipoToken::Palabra ? tk_[previo_].clave
                                                                       : Clave::Ninguna;
    }
    // Tokens copied as they are, but for comments (a "--" would swallow what is appended).
    void Copiar(int desde, int hasta) {
        // Non-ASCII blanks also become one space here, as they do in Token1. Significant tokens
        // still move previo_.
        for (int k = desde; k < hasta; ++k) {
            const bool blanco = tk_[k].tipo == TipoToken::Comentario ||
                                (tk_[k].tipo == TipoToken::Espacio && !EsAscii(Texto(tk_[k])));
            out_ += blanco ? QStringView(u" ") : Texto(tk_[k]);
            if (Significativo(tk_[k])) Significa(k);
        }
    }

    // A name as SQLite reads it: [x] and #temp become "x" and "#temp"; "dbo." goes.
    QString Nombre(const Token& t) const {
        // A plain word keeps its spelling and case. Only bracketed, double-quoted and # names are
        // quoted.
        if (t.tipo == TipoToken::NombreCorchete || t.tipo == TipoToken::NombreCitado)
            return Citar(dialecto::ValorNombre(texto_, t));
        const QStringView s = Texto(t);
        if (s.startsWith(QLatin1Char('#'))) return Citar(s.toString());
        return s.toString();
    }
    // Matches dbo, [dbo] or "dbo" when "." is the very next token, with no blank between them.
    // Callers skip both tokens by returning i + 2, so dbo.t is written as t.
    bool EsDbo(int i) const {
        const Token& t = tk_[i];
        if (!(Es(i + 1, TipoToken::Punto))) return false;
        if (t.tipo == TipoToken::Palabra) return t.clave == Clave::Dbo;
        if (t.tipo == TipoToken::NombreCorchete || t.tipo == TipoToken::NombreCitado)
            return dialecto::ValorNombre(texto_, t).compare(u"dbo", Qt::CaseInsensitive) == 0;
        return false;
    }

    // SELECT … INTO t FROM … becomes CREATE TABLE t AS SELECT … FROM ….
    void PrepararSelectInto() {
        // Scans only the top level of a statement that starts with SELECT. A FROM or UNION found
        // first means there is no INTO to move. For INTO a.b.c the last name part is used.
        // Example: SELECT * INTO #x FROM t writes CREATE TEMP TABLE "#x" AS, and the main loop
        // then skips from INTO through #x.
        const int primero = Sig(desde_);
        if (!Es(primero, Clave::Select)) return;
        int prof = 0;
        for (int k = primero + 1; k < hasta_; ++k) {
            const Token& t = tk_[k];
            if (t.tipo == TipoToken::ParenAbre)
                ++prof;
            else if (t.tipo == TipoToken::ParenCierra)
                --prof;
            else if (prof == 0 && t.tipo == TipoToken::Palabra &&
                     (t.clave == Clave::From || t.clave == Clave::Union))
                return;
            else if (prof == 0 && t.tipo == TipoToken::Palabra && t.clave == Clave::Into) {
                int j = Sig(k + 1);
                int ultimo = -1;
                while (j < hasta_ && EsNombre(tk_[j])) {
                    ultimo = j;
                    if (!Es(j + 1, TipoToken::Punto)) break;
                    j += 2;
                }
                if (ultimo < 0) return;
                const QString nombre = Nombre(tk_[ultimo]);
                // A temporary name is recognised by the quote Nombre puts before the "#".
                const bool temporal = nombre.startsWith(QLatin1String("\"#"));
                out_ += (temporal ? QStringLiteral("CREATE TEMP TABLE ")
                                  : QStringLiteral("CREATE TABLE ")) +
                        nombre + QStringLiteral(" AS ");
                saltoDesde_ = k;
                saltoHasta_ = ultimo + 1;
                return;
            }
        }
    }

    // Writes one token and returns the next index. The cases that break record the token in
    // previo_. Blanks, comments and a skipped dbo. prefix leave previo_ as it was.
    int Token1(int i) {
        const Token& t = tk_[i];
        switch (t.tipo) {
        case TipoToken::Espacio:
            // SQLite takes blanks beyond ASCII for letters of a name.
            out_ += EsAscii(Texto(t)) ? Texto(t) : QStringView(u" ");
            return i + 1;
        case TipoToken::Comentario:
            out_ += QLatin1Char(' ');
            return i + 1;
        case TipoToken::Cadena:
        case TipoToken::CadenaN:
            RechazarLiteralComoTabla(i);
            Literal(i);
            // A string literal makes this level's + chain text, so the next + becomes ||.
            nivel().cadena = true;
            break;
        case TipoToken::Fecha:
            out_ += QLatin1Char('\'') + dialecto::ValorFecha(texto_, t) + QLatin1Char('\'');
            break;
        case TipoToken::NombreCorchete:
        case TipoToken::NombreCitado:
            if (EsDbo(i)) return i + 2;
            out_ += Nombre(t);
            break;
        case TipoToken::Palabra:
            return Palabra(i);
        case TipoToken::ParenAbre:
            return ParenAbre(i);
        case TipoToken::ParenCierra:
            // The outer level is never popped, so an unmatched ")" is copied without changing any
            // state. A closed level flushes its own LIMIT inside the parenthesis. Only a bare
            // parenthesised text expression, not a call, passes its text state outward, so ('a' +
            // b) + c becomes ('a' || b) || c.
            if (niveles_.size() > 1) {
                const Nivel cerrado = niveles_.back();
                niveles_.pop_back();
                if (!cerrado.limite.isEmpty()) {
                    RecortarFinal();
                    out_ += QStringLiteral(" LIMIT ") + cerrado.limite;
                }
                // A bracketed text expression is a text operand of the enclosing chain.
                if (!cerrado.llamada && cerrado.cadena) nivel().cadena = true;
            }
            out_ += QLatin1Char(')');
            break;
        case TipoToken::Coma:
            // A comma ends the operand, so the next list item starts with no text chain.
            nivel().cadena = false;
            out_ += QLatin1Char(',');
            break;
        case TipoToken::Operador:
            Operador(i);
            break;
        default:
            out_ += Texto(t);
            break;
        }
        Significa(i);
        return i + 1;
    }

    int Ant(int i) const {
        for (int j = i - 1; j >= 0; --j)
            if (tk_[j].tipo != TipoToken::Espacio && tk_[j].tipo != TipoToken::Comentario) return j;
        return -1;
    }

    // The bounds are checked against the whole token vector rather than the statement, so a
    // neighbour can be reached across its edge.
    bool EsComparacion(int j) const {
        if (j < 0 || j >= static_cast<int>(tk_.size()) || tk_[j].tipo != TipoToken::Operador)
            return false;
        const QStringView op = Texto(tk_[j]);
        return op == u"=" || op == u"<" || op == u">" || op == u"<=" || op == u">=" ||
               op == u"<>" || op == u"!=" || op == u"!<" || op == u"!>";
    }

    // A text literal. Compared, it carries the collation (below), unless it is a date: a
    // date's digits compare alike under any collation, and without one SQLite can use the
    // date column's index. Compared with a column alone, a date in one of SQL Server's
    // unambiguous forms is written as the store keeps dates (ISO), so that it orders as a
    // date there, as it does on SQL Server.
    void Literal(int i) {
        const Token& t = tk_[i];
        // N'…' loses its leading N. The quoted part is kept as written.
        const QStringView texto = t.tipo == TipoToken::CadenaN ? Texto(t).mid(1) : Texto(t);
        if (!LiteralComparado(i)) {
            out_ += texto;
            return;
        }
        // An empty result means the text is not a date this code handles. Examples: name = 'abc'
        // becomes 'abc' COLLATE SQLSERVER; a date compared with a bare column becomes its ISO
        // form; a date compared with anything else stays as written, with no collation.
        const QString iso = dialecto::FechaLiteralAIso(dialecto::ValorCadena(texto_, t));
        if (iso.isEmpty()) {
            out_ += texto;
            out_ += QStringLiteral(" COLLATE SQLSERVER");
        } else if (ConColumnaSola(i))
            out_ += QLatin1Char('\'') + iso + QLatin1Char('\'');
        else
            out_ += texto;
    }

    // A non-keyword word or a bracketed or quoted name counts as a column. Words starting with "#"
    // are temporary tables.
    bool EsColumna(int k) const {
        if (k < desde_ || k >= hasta_) return false;
        const Token& t = tk_[k];
        if (t.tipo == TipoToken::NombreCorchete || t.tipo == TipoToken::NombreCitado) return true;
        return t.tipo == TipoToken::Palabra && t.clave == Clave::Ninguna &&
               !Texto(t).startsWith(QLatin1Char('#'));
    }
    // True when nothing that binds tighter than a comparison stands at `k`, beside an operand.
    bool Limite(int k) const {
        // An index outside the statement also counts as a boundary.
        if (k < desde_ || k >= hasta_) return true;
        const Token& t = tk_[k];
        return t.tipo == TipoToken::ParenAbre || t.tipo == TipoToken::ParenCierra ||
               t.tipo == TipoToken::Coma ||
               (t.tipo == TipoToken::Palabra && dialecto::EsReservada(t.clave));
    }
    // A column alone ([t.]col) ends at `k` / starts at `k`.
    bool ColumnaHastaAqui(int k) const {
        // Walks back over the name.part pairs. For t.col = '…', k is col, the step passes "." and
        // t, and the token before t must be a boundary by Limite, such as "(" or a comma.
        if (!EsColumna(k)) return false;
        int p = Ant(k);
        while (p >= desde_ && tk_[p].tipo == TipoToken::Punto) {
            const int q = Ant(p);
            if (!EsColumna(q)) return false;
            p = Ant(q);
        }
        return Limite(p);
    }
    // This is the mirror of ColumnaHastaAqui, walking forward for a column on the literal's right.
    bool ColumnaDesdeAqui(int k) const {
        if (!EsColumna(k)) return false;
        int p = Sig(k + 1);
        while (p < hasta_ && tk_[p].tipo == TipoToken::Punto) {
            const int q = Sig(p + 1);
            if (!EsColumna(q)) return false;
            p = Sig(q + 1);
        }
        return Limite(p);
    }
    // The compared literal at `i` has a column alone as its other operand.
    bool ConColumnaSola(int i) const {
        // A comparison on the left is checked first, then one on the right.
        const int a = Ant(i);
        const int d = Sig(i + 1);
        if (EsComparacion(a)) return ColumnaHastaAqui(Ant(a));
        if (EsComparacion(d)) return ColumnaDesdeAqui(Sig(d + 1));
        int entre = -1; // x [NOT] BETWEEN 'a' AND 'b'
        // For the first bound, a is BETWEEN. For the second bound, a is AND and the token two
        // before it is taken as BETWEEN without a check here. Literal calls this only after
        // LiteralComparado has confirmed it.
        if (a >= 0 && tk_[a].clave == Clave::Between)
            entre = a;
        else if (a >= 0 && tk_[a].clave == Clave::And && Ant(a) >= 0)
            entre = Ant(Ant(a));
        if (entre < 0) return false;
        int k = Ant(entre);
        if (k >= 0 && tk_[k].clave == Clave::Not) k = Ant(k);
        return ColumnaHastaAqui(k);
    }

    // SQL Server compares text by the database's collation whatever the expression; SQLite
    // only by a column's, which LTRIM(RTRIM(col)) = 'x' loses. A compared literal therefore
    // carries the collation itself (SQLite uses an operand's explicit collation first).
    bool LiteralComparado(int i) const {
        // The + test comes first, so in col = 'x' + y the literal gets no collation either.
        const int a = Ant(i);
        const int d = Sig(i + 1);
        // A literal that starts a concatenation is left alone: the chain is the operand.
        if (d < hasta_ && tk_[d].tipo == TipoToken::Operador && Texto(tk_[d]) == u"+") return false;
        // A comparison on either side makes the literal compared.
        if (EsComparacion(a) || EsComparacion(d)) return true;
        if (a >= 0 && tk_[a].clave == Clave::Between) return true;
        if (a >= 0 && tk_[a].clave == Clave::And) {
            const int b = Ant(a); // x BETWEEN 'a' AND 'b': b is 'a'
            const int c = b >= 0 ? Ant(b) : -1;
            return c >= 0 && tk_[c].clave == Clave::Between;
        }
        return false;
    }

    // `+` is concatenation when one of its operands is text: a text literal next to it, or
    // a chain of `+` that already is text (SQL Server works left to right).
    void Operador(int i) {
        // Example: 'a' + b + 1 becomes 'a' || b || 1, because the chain is text from its first
        // literal. In 1 + 2 + 'x' the first + stays numeric and only the second becomes ||, which
        // follows the left-to-right rule.
        const QStringView op = Texto(tk_[i]);
        if (op == u"+") {
            const int j = Sig(i + 1);
            const bool literal = Es(j, TipoToken::Cadena) || Es(j, TipoToken::CadenaN);
            if (nivel().cadena || literal) {
                out_ += QStringLiteral("||");
                nivel().cadena = true;
                return;
            }
        } else if (op == u"=" || op == u"<" || op == u">" || op == u"<=" || op == u">=" ||
                   op == u"<>" || op == u"!=" || op == u"!<" || op == u"!>") {
            // A comparison starts a fresh operand on its right, so text state from the left side
            // does not carry over.
            nivel().cadena = false;
        }
        out_ += op;
    }

    // Pushes a new level for every "(" it writes. The only case that pushes none is the old bare
    // NOLOCK hint, which is dropped.
    int ParenAbre(int i) {
        const Clave previa = ClavePrevia();
        // The old hint form without WITH: FROM t (NOLOCK).
        {
            const int j = Sig(i + 1);
            // FROM t (NOLOCK): the previous token is a non-reserved name and the parenthesis holds
            // only NOLOCK, so all three tokens go and no level is pushed.
            if (Es(j, Clave::Nolock) && previo_ >= 0 && EsNombre(tk_[previo_]) &&
                !dialecto::EsReservada(tk_[previo_].clave)) {
                const int k = Sig(j + 1);
                if (Es(k, TipoToken::ParenCierra)) return k + 1;
            }
        }
        Nivel nuevo;
        // A "(" right after a non-reserved word or a double-quoted name marks a call. Its text
        // state then does not leak into the enclosing chain.
        nuevo.llamada = previo_ >= 0 && ((tk_[previo_].tipo == TipoToken::Palabra &&
                                          !dialecto::EsReservada(tk_[previo_].clave)) ||
                                         tk_[previo_].tipo == TipoToken::NombreCitado);
        niveles_.push_back(nuevo);
        out_ += QLatin1Char('(');
        Significa(i);

        // DATEADD(day, …): the date part goes to the registered function as text.
        if (previa == Clave::Dateadd || previa == Clave::Datediff || previa == Clave::Datepart ||
            previa == Clave::Datename) {
            // Example: DATEADD(day, 1, d) becomes DATEADD('day', 1, d). The date part is
            // lowercased, and the loop resumes at the comma.
            const int j = Sig(i + 1);
            const int k = Sig(j + 1);
            if (Es(j, TipoToken::Palabra) && Es(k, TipoToken::Coma)) {
                Copiar(i + 1, j);
                out_ += QLatin1Char('\'') + Texto(tk_[j]).toString().toLower() + QLatin1Char('\'');
                Significa(j);
                return j + 1;
            }
        }
        // CONVERT(varchar(10), …): the type goes to the registered function as text.
        if (previa == Clave::Convert) {
            // Takes every token up to the first top-level comma as the type, dropping blanks.
            // CONVERT(decimal (10, 2), x) becomes CONVERT('decimal(10,2)', x). Any other token
            // kind, an unmatched ")" or an empty type abandons this, and the tokens are translated
            // one by one instead.
            int prof = 0;
            QString tipo;
            for (int k = i + 1; k < hasta_; ++k) {
                const Token& t = tk_[k];
                if (!Significativo(t)) continue;
                if (t.tipo == TipoToken::Coma && prof == 0) {
                    if (tipo.isEmpty()) break;
                    out_ += QLatin1Char('\'') + tipo.toLower() + QLatin1Char('\'');
                    return k;
                }
                if (t.tipo == TipoToken::ParenAbre) {
                    ++prof;
                } else if (t.tipo == TipoToken::ParenCierra) {
                    if (--prof < 0) break;
                } else if (t.tipo != TipoToken::Palabra && t.tipo != TipoToken::Numero &&
                           t.tipo != TipoToken::Coma) {
                    break;
                }
                tipo += Texto(t);
            }
        }
        return i + 1;
    }

    int Palabra(int i) {
        const Token& t = tk_[i];
        const QStringView w = Texto(t);
        if (w.startsWith(QLatin1Char('#'))) { // temporary table
            out_ += Nombre(t);
            Significa(i);
            return i + 1;
        }
        // ISNULL, LEFT and RIGHT are renamed only when a "(" follows, that is, when they are used
        // as functions.
        const bool conParentesis = Es(Sig(i + 1), TipoToken::ParenAbre);
        switch (t.clave) {
        case Clave::Dbo:
            if (EsDbo(i)) return i + 2;
            break;
        case Clave::Isnull:
            if (conParentesis) {
                out_ += QStringLiteral("IFNULL");
                Significa(i);
                return i + 1;
            }
            break;
        case Clave::Left:
        case Clave::Right:
            // LEFT and RIGHT are join words to SQLite; quoted, they name our functions.
            if (conParentesis) {
                out_ += t.clave == Clave::Left ? QStringLiteral("\"left\"")
                                               : QStringLiteral("\"right\"");
                Significa(i);
                return i + 1;
            }
            break;
        case Clave::With: {
            // Table hints: WITH (NOLOCK), with(nolock), WITH ( NOLOCK , ROWLOCK ), …
            const int j = Sig(i + 1);
            const int k = Sig(j + 1);
            if (Es(j, TipoToken::ParenAbre) && Es(k, TipoToken::Palabra) &&
                EsPista(Texto(tk_[k]))) {
                // The whole hint list, WITH included, is dropped. If its ")" is missing, WITH is
                // written as it stands.
                const int c = Cierre(j);
                if (c < hasta_) return c + 1;
            }
            break;
        }
        case Clave::Select:
            return Select(i);
        case Clave::From:
            // enFrom lets RechazarLiteralComoTabla treat the item after a comma in the FROM list
            // as a table.
            nivel().enFrom = true;
            break;
        case Clave::Where:
        case Clave::Group:
        case Clave::Having:
        case Clave::Order:
            nivel().enFrom = false;
            break;
        case Clave::Union:
        case Clave::Except:
        case Clave::Intersect:
            nivel().enFrom = false;
            // A TOP on the SELECT before the set operator gets its LIMIT here. SELECT TOP 1 a FROM
            // t UNION SELECT b FROM u is written as SELECT a FROM t LIMIT 1 UNION SELECT b FROM u.
            if (!nivel().limite.isEmpty()) {
                RecortarFinal();
                out_ += QStringLiteral(" LIMIT ") + nivel().limite + QLatin1Char(' ');
                nivel().limite.clear();
            }
            break;
        default:
            break;
        }
        // A reserved word ends any + chain under way.
        if (dialecto::EsReservada(t.clave)) nivel().cadena = false;
        out_ += w;
        Significa(i);
        return i + 1;
    }

    // SELECT [DISTINCT | ALL] TOP n [PERCENT]: the limit goes to the end of this SELECT.
    int Select(int i) {
        // Returning i + 1 leaves every following token, TOP included, to the main loop as written.
        out_ += Texto(tk_[i]);
        Significa(i);
        nivel().cadena = false;
        int k = Sig(i + 1);
        if (Es(k, Clave::Distinct) || Es(k, Clave::All)) k = Sig(k + 1);
        if (!Es(k, Clave::Top)) return i + 1;
        const int m = Sig(k + 1);
        int finN;
        QString n;
        if (Es(m, TipoToken::Numero)) {
            n = Texto(tk_[m]).toString();
            finN = m + 1;
        } else if (Es(m, TipoToken::ParenAbre)) {
            const int c = Cierre(m);
            // A TOP ( with no matching ")" is left as written.
            if (c >= hasta_) return i + 1;
            // Translated token by token like the rest: a comment inside must not reach the
            // end of the statement as text.
            if (anidamiento_ >= kAnidamientoMaximo)
                throw plataforma::ErrorVB(
                    -2147217900,
                    QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                   "Rewrite the query or break it up into smaller queries."),
                    QString(), QStringLiteral("42000"), 191);
            // The nested translator covers the parentheses too, so TOP (@n) gives LIMIT (@n).
            n = Traductor(texto_, tk_, m, c + 1, anidamiento_ + 1).Traducir();
            finN = c + 1;
        } else {
            return i + 1;
        }
        const int p = Sig(finN);
        if (Es(p, Clave::Percent)) {
            bool ok = false;
            // A share below 100, or text that is not a plain number such as (50), keeps TOP …
            // PERCENT as written. TOP 100 PERCENT drops the whole clause and sets no limit.
            if (n.toDouble(&ok) < 100 || !ok) return i + 1; // a share of the rows: left as written
            Copiar(i + 1, k);
            return p + 1; // TOP 100 PERCENT: every row
        }
        // TOP n WITH TIES has no translation and is left as written.
        if (Es(p, Clave::With) && Es(Sig(p + 1), Clave::Ties)) return i + 1;
        // Copies what lies between SELECT and TOP, such as DISTINCT, then resumes after n. SELECT
        // DISTINCT TOP 3 x keeps DISTINCT and gets LIMIT 3.
        Copiar(i + 1, k);
        nivel().limite = n;
        return finN;
    }

    const QString& texto_;
    const std::vector<Token>& tk_;
    const int desde_;
    const int hasta_;
    const int anidamiento_;
    QString out_;
    std::vector<Nivel> niveles_;
    int previo_ = -1; // last significant token written
    // saltoDesde_ and saltoHasta_ give the INTO clause range that Traducir skips; both are -1 when
    // there is none.
    int saltoDesde_ = -1;
    int saltoHasta_ = -1;
};

// ---- Statements the store runs itself ------------------------------------------------------
class Sentencia {
public:
    Sentencia(const QString& texto, const std::vector<Token>& tk, Tramo tramo)
        : texto_(texto), tk_(tk), desde_(tramo.desde), hasta_(tramo.hasta) {}

    // Nothing to run: an empty statement, GO, or a SET option the store ignores.
    bool SinEfecto() const {
        // The first significant token decides it. SET is ignored only when the word after it is
        // one of the listed options.
        const int primero = Sig(desde_);
        if (primero >= hasta_) return true;
        if (Es(primero, Clave::Go)) return true;
        const int segundo = Sig(primero + 1);
        return Es(primero, Clave::Set) && Es(segundo, TipoToken::Palabra) &&
               EsOpcionSinEfecto(Texto(tk_[segundo]));
    }

    // Appends at most one SentenciaSqlite. BEGIN alone, or followed by TRAN, TRANSACTION,
    // DISTRIBUTED, DEFERRED, IMMEDIATE or EXCLUSIVE, becomes Comenzar. Any other BEGIN is
    // translated. Every COMMIT becomes Confirmar. ROLLBACK without TO becomes Deshacer. A
    // literal-only EXEC becomes Exec. Anything else is translated SQL, and an empty translation is
    // dropped.
    void Agregar(QVector<SentenciaSqlite>& salida) const {
        if (SinEfecto()) return;
        const int primero = Sig(desde_);
        if (primero >= hasta_) return;
        const Token& t = tk_[primero];
        const int segundo = Sig(primero + 1);
        SentenciaSqlite s;
        switch (t.tipo == TipoToken::Palabra ? t.clave : Clave::Ninguna) {
        case Clave::Begin:
            if (segundo >= hasta_ || Es(segundo, Clave::Tran) || Es(segundo, Clave::Transaction) ||
                EsPalabra(texto_, tk_[segundo], QLatin1StringView("DISTRIBUTED")) ||
                EsPalabra(texto_, tk_[segundo], QLatin1StringView("DEFERRED")) ||
                EsPalabra(texto_, tk_[segundo], QLatin1StringView("IMMEDIATE")) ||
                EsPalabra(texto_, tk_[segundo], QLatin1StringView("EXCLUSIVE"))) {
                s.clase = SentenciaSqlite::Clase::Comenzar;
                salida.push_back(s);
                return;
            }
            break;
        case Clave::Commit:
            s.clase = SentenciaSqlite::Clase::Confirmar;
            salida.push_back(s);
            return;
        case Clave::Rollback: {
            bool aPunto = false; // ROLLBACK TO a savepoint is SQLite's own
            // Every significant token after ROLLBACK is scanned; a TO anywhere sends the statement
            // to translation.
            for (int k = segundo; k < hasta_; k = Sig(k + 1))
                aPunto = aPunto || Es(k, Clave::To);
            if (!aPunto) {
                s.clase = SentenciaSqlite::Clase::Deshacer;
                salida.push_back(s);
                return;
            }
            break;
        }
        case Clave::Exec:
        case Clave::Execute:
            if (LeerExec(segundo, s)) {
                salida.push_back(s);
                return;
            }
            break;
        default:
            break;
        }
        s.clase = SentenciaSqlite::Clase::Sql;
        s.sql = Traductor(texto_, tk_, desde_, hasta_).Traducir();
        if (!s.sql.isEmpty()) salida.push_back(s);
    }

private:
    QStringView Texto(const Token& t) const { return QStringView(texto_).mid(t.inicio, t.largo); }
    int Sig(int i) const {
        while (i < hasta_ && !Significativo(tk_[i]))
            ++i;
        return i;
    }
    bool Es(int i, TipoToken tipo) const { return i < hasta_ && tk_[i].tipo == tipo; }
    bool Es(int i, Clave c) const {
        return i < hasta_ && tk_[i].tipo == TipoToken::Palabra && tk_[i].clave == c;
    }

    // A 0x prefix is read in base 16, so 0x1F gives 31. Text without ".", "e" or "E" is read as a
    // 64-bit integer. Anything else, including an integer that overflows, is read as a double.
    // Text Qt cannot parse gives zero.
    static QVariant Numero(QStringView s, bool negativo) {
        bool ok = false;
        if (s.startsWith(u"0x") || s.startsWith(u"0X")) {
            const qlonglong v = s.mid(2).toLongLong(&ok, 16);
            if (ok) return negativo ? -v : v;
        }
        if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) &&
            !s.contains(QLatin1Char('E'))) {
            const qlonglong v = s.toLongLong(&ok);
            if (ok) return negativo ? -v : v;
        }
        const double d = s.toDouble(&ok);
        return negativo ? -d : d;
    }

    // EXEC [owner.]name [[@param =] value [OUTPUT]], …   with literal values only.
    bool LeerExec(int k, SentenciaSqlite& s) const {
        // Any failure returns false, and Agregar then translates the statement as SQL. Of a dotted
        // name owner.name only the last part is the procedure, and it must be neither a keyword
        // nor a "#" name.
        int ultimo = -1;
        while (k < hasta_ && EsNombre(tk_[k])) {
            ultimo = k;
            if (!Es(k + 1, TipoToken::Punto)) break;
            k += 2;
        }
        if (ultimo < 0 || tk_[ultimo].clave != Clave::Ninguna ||
            Texto(tk_[ultimo]).startsWith(QLatin1Char('#')))
            return false;
        const Token& nombre = tk_[ultimo];
        s.clase = SentenciaSqlite::Clase::Exec;
        s.procedimiento = nombre.tipo == TipoToken::Palabra ? Texto(nombre).toString()
                                                            : dialecto::ValorNombre(texto_, nombre);
        k = Sig(ultimo + 1);
        while (k < hasta_) {
            // For @p = value only the value is kept, so arguments are stored by position in the
            // order written.
            if (Es(k, TipoToken::Variable)) {
                const int igual = Sig(k + 1);
                if (!(Es(igual, TipoToken::Operador) && Texto(tk_[igual]) == u"=")) return false;
                k = Sig(igual + 1);
            }
            bool negativo = false;
            // A sign is accepted only before a number: - 5 gives -5, while - 'x' fails.
            if (Es(k, TipoToken::Operador) && (Texto(tk_[k]) == u"-" || Texto(tk_[k]) == u"+")) {
                negativo = Texto(tk_[k]) == u"-";
                k = Sig(k + 1);
                if (!Es(k, TipoToken::Numero)) return false;
            }
            if (k >= hasta_) return false;
            const Token& v = tk_[k];
            switch (v.tipo) {
            case TipoToken::Cadena:
            case TipoToken::CadenaN:
                s.argumentos.push_back(dialecto::ValorCadena(texto_, v));
                break;
            case TipoToken::Numero:
                s.argumentos.push_back(Numero(Texto(v), negativo));
                break;
            case TipoToken::Fecha:
                s.argumentos.push_back(dialecto::ValorFecha(texto_, v));
                break;
            // NULL gives an empty QVariant. A bare word such as abc in EXEC p abc is passed as the
            // text abc.
            case TipoToken::Palabra:
                if (v.clave == Clave::Null)
                    s.argumentos.push_back(QVariant());
                else if (v.clave == Clave::Ninguna && !Texto(v).startsWith(QLatin1Char('#')))
                    s.argumentos.push_back(Texto(v).toString()); // SQL Server reads it as text
                else
                    return false;
                break;
            default:
                return false;
            }
            // A trailing OUTPUT is skipped and no output binding is recorded.
            k = Sig(k + 1);
            if (k < hasta_ && EsPalabra(texto_, tk_[k], QLatin1StringView("OUTPUT")))
                k = Sig(k + 1);
            // A comma must follow every argument but the last. A trailing comma fails.
            if (k < hasta_) {
                if (!Es(k, TipoToken::Coma)) return false;
                k = Sig(k + 1);
                if (k >= hasta_) return false;
            }
        }
        return true;
    }

    const QString& texto_;
    const std::vector<Token>& tk_;
    const int desde_;
    const int hasta_;
};

} // namespace

// Example: BEGIN TRAN; UPDATE t SET a = 1; COMMIT gives three entries: Comenzar, Sql UPDATE t SET
// a = 1, and Confirmar.
QVector<SentenciaSqlite> TraducirSqlServer(const QString& texto) {
    const std::vector<Token> tokens = dialecto::Tokenizar(texto);
    QVector<SentenciaSqlite> salida;
    for (const Tramo& tramo : Divisor(texto, tokens).Dividir())
        Sentencia(texto, tokens, tramo).Agregar(salida);
    return salida;
}

// Counts with the same split but translates nothing. A transaction command counts, and so does a
// statement whose translation would come out empty.
int ContarSentencias(const QString& texto) {
    const std::vector<Token> tokens = dialecto::Tokenizar(texto);
    int n = 0;
    for (const Tramo& tramo : Divisor(texto, tokens).Dividir())
        if (!Sentencia(texto, tokens, tramo).SinEfecto()) ++n;
    return n;
}

} // namespace ado
