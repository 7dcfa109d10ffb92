/*
 * Splits SQL text into code and non-code pieces with the dialect tokenizer, and builds every other
 * rewrite on that split: quoting of values, dates and names, word transforms, search and replace
 * in the code only, admin-marker handling, the one-statement check and the Oracle batch cutter.
 * Trocear and TransformarPalabras both fall back to treating the whole text as code when the
 * tokenizer throws, so rewrites still apply to text the server will refuse. The one-statement
 * check combines the store's statement count with its own scan for statement words.
 * CortarLoteOracle normalises the batch with several code-only regular-expression passes, then
 * cuts it at keyword positions found in SoloCodigo, whose same-length output keeps those positions
 * valid in the rewritten text.
 */
#include "data/TextoSQL.h"

#include "core/TextoUtil.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Dialecto.h"
#include "platform/ado/Tokenizador.h"
#include "platform/ui/ErrorVB.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace textosql {

namespace {

// Shared by both failure paths of NumeroSQL: a value that is not finite, and a to_chars call that
// fails.
[[noreturn]] void Desbordamiento() {
    throw plataforma::ErrorVB(plataforma::ErroresVB::Desbordamiento,
                              QStringLiteral("Desbordamiento"), QStringLiteral("SQLValue"));
}

// Names separated by points, each bare or wholly in brackets, as the tokenizer reads them.
bool EsNombreCompuesto(const QString& nombre) {
    namespace d = ado::dialecto;
    // Any text the tokenizer refuses (an unclosed "[" above all) is not a name.
    std::vector<d::Token> tokens;
    try {
        tokens = d::Tokenizar(nombre);
    } catch (const plataforma::ErrorVB&) {
        return false;
    }
    // The tokens must alternate name, point, name and so on. "dbo.[T1]" gives Palabra, Punto,
    // NombreCorchete and passes; "dbo..T1" fails at the second point.
    bool esperaNombre = true;
    for (const d::Token& t : tokens) {
        const bool esNombre = t.tipo == d::TipoToken::Palabra ||
                              t.tipo == d::TipoToken::NombreCorchete ||
                              t.tipo == d::TipoToken::Variable;
        if (esperaNombre ? !esNombre : t.tipo != d::TipoToken::Punto) return false;
        esperaNombre = !esperaNombre;
    }
    // The text must end on a name, so "dbo." fails, and so does an empty token list, since no name
    // was ever seen.
    return !esperaNombre;
}

} // namespace

// ---- Values and names ----------------------------------------------------------------------

QString ComillasSQL(const QString& texto) {
    // Example: O'Brien becomes 'O''Brien', which the server reads back as the original text.
    QString doblado = texto;
    doblado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doblado + QLatin1Char('\'');
}

QString NumeroSQL(double valor) {
    if (!std::isfinite(valor)) Desbordamiento();
    // Negative zero compares equal to 0.0, so it is written as "0" as well, never "-0".
    if (valor == 0.0) return QStringLiteral("0");
    char buffer[400];
    // Fixed notation covers 1e-5 up to 1e17, so 2.5 gives "2.5" and 100000 gives "100000". Outside
    // that range the general shortest form may switch to an exponent: 1e20 gives "1e+20".
    const double magnitud = std::fabs(valor);
    // Shortest text that reads back as the same double; plain notation where it stays short.
    const auto r =
        (magnitud >= 1e-5 && magnitud < 1e17)
            ? std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed)
            : std::to_chars(buffer, buffer + sizeof buffer, valor);
    // A result that does not fit the buffer is reported as an overflow, like a value that is not
    // finite.
    if (r.ec != std::errc()) Desbordamiento();
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

// With soloFecha the SqlServer form gives 'yyyyMMdd'. Otherwise it gives 'yyyyMMdd HH:mm:ss',
// using a 24-hour clock; Iso only adds the hyphens to the date part.
QString FechaSQL(const QDateTime& momento, bool soloFecha, FormaFecha forma) {
    const bool iso = forma == FormaFecha::Iso;
    QString texto =
        momento.date().toString(iso ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd"));
    if (!soloFecha) {
        const QTime hora = momento.time();
        texto += QLatin1Char(' ') + hora.toString(QStringLiteral("HH:mm:ss"));
        // The milliseconds are appended only when they are non-zero, always as three digits after
        // a point.
        if (hora.msec() != 0) texto += hora.toString(QStringLiteral(".zzz"));
    }
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

const QString& NombreSQL(const QString& nombre) {
    // Only the trimmed copy is checked. The characters pass first, then the token structure, so a
    // blank is refused even inside brackets: "[Mi Tabla]" raises the error.
    const QString limpio = RecortarBlancos(nombre);
    bool valido = !limpio.isEmpty();
    for (QChar c : limpio) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') ||
              c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char(']'))) {
            valido = false;
            break;
        }
    }
    // Brackets must close where the name ends: an open "[" would swallow the text after
    // the name (a key's literal among it) into a longer name.
    if (valido) valido = EsNombreCompuesto(limpio);
    if (!valido)
        throw plataforma::ErrorVB(
            plataforma::ErroresVB::LlamadaInvalida,
            QStringLiteral("Nombre no válido para la base de datos: \"%1\"").arg(nombre),
            QStringLiteral("DB_Dll"));
    // Returns the caller's own argument, untrimmed, not the checked copy; the reference lives only
    // as long as the caller's string does.
    return nombre;
}

bool EsMarcaAdmin(const QString& palabra) {
    static const QString marca = QStringLiteral("@Admin_");
    // The size must be strictly greater than the marker's, so "@Admin_" alone is no marker. The
    // match ignores case, so "@ADMIN_x" counts.
    return palabra.size() > marca.size() && palabra.startsWith(marca, Qt::CaseInsensitive);
}

QString SinMarcaAdmin(const QString& palabra) {
    // 7 is the length of "@Admin_", so "@Admin_Clientes" gives "Clientes". Callers check
    // EsMarcaAdmin first.
    return palabra.mid(7);
}

bool TieneMarcaAdmin(const QString& sql) {
    // With the default delimitados, a marker inside brackets counts too: "[@Admin_X]" is found,
    // and QuitarMarcasAdmin rewrites it as "[X]".
    return AlgunaPalabra(sql, EsMarcaAdmin);
}

QString QuitarMarcasAdmin(const QString& sql) {
    return TransformarPalabras(sql, [](const QString& palabra) {
        return EsMarcaAdmin(palabra) ? SinMarcaAdmin(palabra) : palabra;
    });
}

// Each code piece runs from the start of its first code token to the start of the next non-code
// token, so adjacent code tokens merge into one piece. Example: "WHERE a='x'" gives the code piece
// "WHERE a=" and the literal "'x'".
std::vector<Trozo> Trocear(const QString& sql) {
    using ado::dialecto::TipoToken;
    std::vector<ado::dialecto::Token> tokens;
    try {
        tokens = ado::dialecto::Tokenizar(sql);
    } catch (const plataforma::ErrorVB&) {
        // An unterminated literal, name or comment: the server refuses the statement anyway.
        // Taking it all as code keeps every rewriting (the restricted views above all) on.
        return {{Trozo::Codigo, sql}};
    }
    std::vector<Trozo> trozos;
    qsizetype inicioCodigo = -1;
    // Empty ranges add no piece. Resetting the start lets the next code token open a new piece.
    auto cerrarCodigo = [&](qsizetype fin) {
        if (inicioCodigo >= 0 && fin > inicioCodigo)
            trozos.push_back({Trozo::Codigo, sql.mid(inicioCodigo, fin - inicioCodigo)});
        inicioCodigo = -1;
    };
    for (const auto& t : tokens) {
        Trozo::Clase clase = Trozo::Codigo;
        switch (t.tipo) {
        case TipoToken::Cadena:
        case TipoToken::CadenaN:
            clase = Trozo::Literal;
            break;
        case TipoToken::Comentario:
            clase = Trozo::Comentario;
            break;
        case TipoToken::NombreCorchete:
            clase = Trozo::Corchetes;
            break;
        case TipoToken::NombreCitado:
            clase = Trozo::Comillas;
            break;
        default:
            break;
        }
        if (clase == Trozo::Codigo) {
            if (inicioCodigo < 0) inicioCodigo = t.inicio;
            continue;
        }
        cerrarCodigo(t.inicio);
        trozos.push_back({clase, sql.mid(t.inicio, t.largo)});
    }
    // Closes the trailing code up to the end of the text, so a statement that ends in code keeps
    // its tail.
    cerrarCodigo(sql.size());
    return trozos;
}

QString Unir(const std::vector<Trozo>& trozos) {
    QString s;
    for (const auto& t : trozos)
        s += t.texto;
    return s;
}

QString SoloCodigo(const QString& sql) {
    QString s;
    s.reserve(sql.size());
    for (const auto& t : Trocear(sql)) {
        if (t.clase == Trozo::Codigo) {
            s += t.texto;
        } else {
            // Keep the delimiters so that "= ''" and the like can still be seen.
            QString blanco(t.texto.size(), u' ');
            // Literals and delimited names keep their opening and closing characters and are
            // blanked between them, so "'abc'" becomes "'   '". Comments are blanked entirely, so
            // "-- hi" becomes five blanks. The length is unchanged in every case.
            blanco[0] = t.texto[0];
            if (t.texto.size() > 1 && t.clase != Trozo::Comentario)
                blanco[blanco.size() - 1] = t.texto.back();
            if (t.clase == Trozo::Comentario) blanco[0] = u' ';
            s += blanco;
        }
    }
    return s;
}

namespace {

// Without tokens (a statement the tokenizer refuses): the words of the code as the tokenizer
// would make them, everything taken for code.
QString transformarSinTokens(const QString& codigo,
                             const std::function<QString(const QString&)>& f) {
    // Without tokens, quotes and comments are not recognised, so every run of name characters goes
    // through f, including words inside literals.
    QString r;
    const qsizetype n = codigo.size();
    qsizetype i = 0;
    while (i < n) {
        if (!ado::dialecto::EsCaracterDeNombre(codigo[i])) {
            r += codigo[i++];
            continue;
        }
        qsizetype j = i;
        while (j < n && ado::dialecto::EsCaracterDeNombre(codigo[j]))
            ++j;
        r += f(codigo.mid(i, j - i));
        i = j;
    }
    return r;
}

} // namespace

QString TransformarPalabras(const QString& sql, const std::function<QString(const QString&)>& f,
                            bool delimitados) {
    namespace d = ado::dialecto;
    std::vector<d::Token> tokens;
    try {
        tokens = d::Tokenizar(sql);
    } catch (const plataforma::ErrorVB&) {
        return transformarSinTokens(sql, f);
    }
    QString r;
    r.reserve(sql.size());
    for (const d::Token& t : tokens) {
        // Words and @variables always pass through f. Delimited names pass through only with
        // delimitados; every other token is copied as it stands.
        const QString texto = sql.mid(t.inicio, t.largo);
        switch (t.tipo) {
        case d::TipoToken::Palabra:
        case d::TipoToken::Variable:
            r += f(texto);
            break;
        case d::TipoToken::NombreCorchete:
        case d::TipoToken::NombreCitado: {
            if (!delimitados) {
                r += texto;
                break;
            }
            const QString nombre = d::ValorNombre(sql, t);
            const QString nuevo = f(nombre);
            // An unchanged name keeps its original token text, including any doubled delimiters it
            // held.
            if (nuevo == nombre) {
                r += texto;
                break;
            }
            const bool corchete = t.tipo == d::TipoToken::NombreCorchete;
            const QChar cierre = corchete ? u']' : u'"';
            // The closing delimiter is doubled inside the new name, so "a]b" is written as
            // "[a]]b]".
            r += (corchete ? u'[' : u'"') +
                 QString(nuevo).replace(QString(cierre), QString(2, cierre)) + cierre;
            break;
        }
        default:
            r += texto;
        }
    }
    return r;
}

bool AlgunaPalabra(const QString& sql, const std::function<bool(const QString&)>& f) {
    bool hallada = false;
    // Each word comes back unchanged, so only the flag matters. Once it is set, f is no longer
    // called, but the tokenizing still covers the whole text.
    TransformarPalabras(sql, [&](const QString& palabra) {
        if (!hallada && f(palabra)) hallada = true;
        return palabra;
    });
    return hallada;
}

bool ContieneEnCodigo(const QString& sql, const QString& buscar) {
    // In the blanked text, a search can match delimiters such as "''" but never the text inside
    // literals or comments.
    return SoloCodigo(sql).contains(buscar, Qt::CaseInsensitive);
}

QString ReemplazarEnCodigo(const QString& sql, const QString& buscar, const QString& por) {
    auto trozos = Trocear(sql);
    for (auto& t : trozos)
        if (t.clase == Trozo::Codigo) t.texto.replace(buscar, por, Qt::CaseInsensitive);
    return Unir(trozos);
}

QString ReemplazarPatronEnCodigo(const QString& sql, const QString& patron, const QString& por) {
    // The expression is compiled on every call and run piece by piece, so lookbehinds and anchors
    // see the edges of a piece as the edges of the text.
    const QRegularExpression re(patron, QRegularExpression::CaseInsensitiveOption);
    auto trozos = Trocear(sql);
    for (auto& t : trozos)
        if (t.clase == Trozo::Codigo) t.texto.replace(re, por);
    return Unir(trozos);
}

// ---- One statement --------------------------------------------------------------------------

bool EsPalabraDeSentencia(const QString& palabra) {
    // Sorted, for the binary search.
    static constexpr std::array<std::string_view, 51> kPalabras = {
        "ALTER",    "BACKUP",   "BEGIN",     "BREAK",      "BULK",        "CHECKPOINT", "CLOSE",
        "COMMIT",   "CONTINUE", "CREATE",    "DBCC",       "DEALLOCATE",  "DECLARE",    "DELETE",
        "DENY",     "DROP",     "DUMP",      "EXEC",       "EXECUTE",     "FETCH",      "GO",
        "GOTO",     "GRANT",    "IF",        "INSERT",     "KILL",        "LOAD",       "MERGE",
        "OPEN",     "PRINT",    "RAISERROR", "READTEXT",   "RECONFIGURE", "RESTORE",    "RETURN",
        "REVERT",   "REVOKE",   "ROLLBACK",  "SAVE",       "SELECT",      "SET",        "SETUSER",
        "SHUTDOWN", "TRUNCATE", "UPDATE",    "UPDATETEXT", "USE",         "WAITFOR",    "WHILE",
        "WITH",     "WRITETEXT"};
    // The longest word in the table, RECONFIGURE, has 11 characters, so any longer word is refused
    // without converting it.
    if (palabra.size() > 11) return false;
    const std::string mayusculas = palabra.toUpper().toStdString();
    // The word is upper-cased before the search, so the table must stay upper-case and sorted in
    // byte order for the binary search to work.
    return std::binary_search(kPalabras.begin(), kPalabras.end(), std::string_view(mayusculas));
}

QString FallaSentenciaUnica(const QString& sql) {
    namespace d = ado::dialecto;
    // The store cuts a batch at ";" and before the verbs the tokenizer knows; SQL Server also
    // starts a statement at every other statement word, which the store's count never sees.
    if (ado::ContarSentencias(sql) > 1) return QStringLiteral("tiene más de una sentencia");
    for (const d::Token& t : d::Tokenizar(sql)) {
        if (t.tipo != d::TipoToken::Palabra) continue;
        // Relies on the Clave values from Alter to With being the verbs the store already cuts at;
        // those are covered by the count above.
        const bool cortaElLote = t.clave >= d::Clave::Alter && t.clave <= d::Clave::With;
        const QString palabra = sql.mid(t.inicio, t.largo);
        // Only code words are seen, so a statement word inside a literal, a comment or a delimited
        // name never fails the check.
        if (!cortaElLote && EsPalabraDeSentencia(palabra))
            return QStringLiteral("la palabra %1 empieza otra sentencia").arg(palabra);
    }
    return QString();
}

void ExigirSentenciaUnica(const QString& sql) {
    // Only whether a reason exists matters here; the message does not include it.
    if (!FallaSentenciaUnica(sql).isEmpty())
        throw plataforma::ErrorVB(ado::Errores::ErroresEnComando,
                                  QStringLiteral("La consulta contiene más de una sentencia; no se "
                                                 "ejecutó ninguna."),
                                  QStringLiteral("DB_Dll"), QStringLiteral("42000"),
                                  ado::Nativos::Sintaxis);
}

QStringList CortarLoteOracle(const QString& lote) {
    // The lookbehind rejects a word character, "@", "#", "$" or "." just before a keyword, so
    // "dbo.GO" and "@GO" are not touched; finPalabra does the same after it.
    static const QString limite = QStringLiteral("(?<![\\w@#$.])");
    static const QString finPalabra = QStringLiteral("(?![\\w@#$])");
    QString s = lote;
    // Normalisation, in the code only: what Oracle has no use for, and the transaction words.
    s = ReemplazarPatronEnCodigo(
        s, limite + QStringLiteral("SET\\s+NOCOUNT\\s+(ON|OFF)") + finPalabra, QStringLiteral(" "));
    s = ReemplazarPatronEnCodigo(s, limite + QStringLiteral("GO") + finPalabra,
                                 QStringLiteral(" "));
    // Line breaks become blanks in the code only; literals keep theirs.
    s = ReemplazarPatronEnCodigo(s, QStringLiteral("[\\r\\n]"), QStringLiteral(" "));
    // BEGIN TRANS or BEGIN TRANSACTION becomes SET TRANSACTION, which is then one of the cut
    // points below.
    s = ReemplazarPatronEnCodigo(s, limite + QStringLiteral("BEGIN\\s+TRANS(ACTION)?") + finPalabra,
                                 QStringLiteral("SET TRANSACTION"));
    s = ReemplazarPatronEnCodigo(s,
                                 limite + QStringLiteral("COMMIT\\s+TRANS(ACTION)?") + finPalabra,
                                 QStringLiteral("COMMIT"));
    s = ReemplazarPatronEnCodigo(s,
                                 limite + QStringLiteral("ROLLBACK\\s+TRANS(ACTION)?") + finPalabra,
                                 QStringLiteral("ROLLBACK"));

    // Cut where a keyword starts, as a whole word of the code.
    static const QRegularExpression corte(
        limite +
            QStringLiteral("(INSERT|DELETE|UPDATE|CREATE|DROP|ALTER|SET\\s+TRANSACTION|COMMIT|"
                           "ROLLBACK|IF\\s+NOT\\s+EXISTS?|IF\\s+EXISTS?|GRANT)") +
            finPalabra,
        QRegularExpression::CaseInsensitiveOption);
    // SoloCodigo keeps the length of s, so positions found in the blanked text are valid in s.
    const QString codigo = SoloCodigo(s);
    std::vector<qsizetype> inicios;
    for (auto it = corte.globalMatch(codigo); it.hasNext();)
        inicios.push_back(it.next().capturedStart());
    QStringList piezas;
    // Anything before the first keyword is not kept, and a batch with no keyword gives an empty
    // list. Example: "SET NOCOUNT ON\nINSERT INTO t VALUES(1) COMMIT TRAN" gives "INSERT INTO t
    // VALUES(1)" and "COMMIT".
    for (std::size_t k = 0; k < inicios.size(); ++k) {
        const qsizetype desde = inicios[k];
        const qsizetype hasta = k + 1 < inicios.size() ? inicios[k + 1] : s.size();
        const QString pieza = s.mid(desde, hasta - desde).trimmed();
        // Each piece is trimmed, and a piece left empty is skipped.
        if (!pieza.isEmpty()) piezas << pieza;
    }
    return piezas;
}

} // namespace textosql
