/*
 * Splits T-SQL text into tokens that cover every character, in order and without gaps, each
 * recording its start, length and type, with a keyword looked up for plain words. A 128-entry
 * character-class table picks the branch for each starting character. Helpers find where quoted
 * literals, nested block comments, #dates#, numbers and operators end, and an unclosed literal or
 * comment raises the SQL Server syntax error. The Valor* functions read a token's value back from
 * the same text the tokens were cut from. The date helpers turn VB #date# text and SQL date
 * literals into ISO text, or return an empty string when the input does not fit.
 */
#include "platform/ado/Tokenizador.h"

#include "platform/ui/ErrorVB.h"
#include "platform/util/LeerFecha.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <string_view>

namespace ado::dialecto {

namespace {

// ---- Keywords ----------------------------------------------------------------------------
struct EntradaClave {
    // Upper-case spelling, compared byte for byte against the upper-cased word.
    std::string_view texto;
    Clave clave;
};

// Sorted by text, for a binary search on the upper-cased word.
constexpr std::array<EntradaClave, 87> kClaves{{
    {"AFTER", Clave::After},
    {"ALL", Clave::All},
    {"ALTER", Clave::Alter},
    {"AND", Clave::And},
    {"AS", Clave::As},
    {"ASC", Clave::Asc},
    {"BEFORE", Clave::Before},
    {"BEGIN", Clave::Begin},
    {"BETWEEN", Clave::Between},
    {"BY", Clave::By},
    {"CASE", Clave::Case},
    {"COLLATE", Clave::Collate},
    {"COMMIT", Clave::Commit},
    {"CONFLICT", Clave::Conflict},
    {"CONVERT", Clave::Convert},
    {"CREATE", Clave::Create},
    {"CROSS", Clave::Cross},
    {"DATEADD", Clave::Dateadd},
    {"DATEDIFF", Clave::Datediff},
    {"DATENAME", Clave::Datename},
    {"DATEPART", Clave::Datepart},
    {"DBO", Clave::Dbo},
    {"DECLARE", Clave::Declare},
    {"DEFAULT", Clave::Default},
    {"DELETE", Clave::Delete},
    {"DESC", Clave::Desc},
    {"DISTINCT", Clave::Distinct},
    {"DROP", Clave::Drop},
    {"ELSE", Clave::Else},
    {"END", Clave::End},
    {"ESCAPE", Clave::Escape},
    {"EXCEPT", Clave::Except},
    {"EXEC", Clave::Exec},
    {"EXECUTE", Clave::Execute},
    {"EXISTS", Clave::Exists},
    {"FOR", Clave::For},
    {"FROM", Clave::From},
    {"FULL", Clave::Full},
    {"GO", Clave::Go},
    {"GRANT", Clave::Grant},
    {"GROUP", Clave::Group},
    {"HAVING", Clave::Having},
    {"IF", Clave::If},
    {"IN", Clave::In},
    {"INNER", Clave::Inner},
    {"INSERT", Clave::Insert},
    {"INSTEAD", Clave::Instead},
    {"INTERSECT", Clave::Intersect},
    {"INTO", Clave::Into},
    {"IS", Clave::Is},
    {"ISNULL", Clave::Isnull},
    {"JOIN", Clave::Join},
    {"LEFT", Clave::Left},
    {"LIKE", Clave::Like},
    {"NOLOCK", Clave::Nolock},
    {"NOT", Clave::Not},
    {"NULL", Clave::Null},
    {"OF", Clave::Of},
    {"ON", Clave::On},
    {"OR", Clave::Or},
    {"ORDER", Clave::Order},
    {"OUTER", Clave::Outer},
    {"PERCENT", Clave::Percent},
    {"PRINT", Clave::Print},
    {"REVOKE", Clave::Revoke},
    {"RIGHT", Clave::Right},
    {"ROLLBACK", Clave::Rollback},
    {"SAVE", Clave::Save},
    {"SELECT", Clave::Select},
    {"SET", Clave::Set},
    {"TABLE", Clave::Table},
    {"THEN", Clave::Then},
    {"TIES", Clave::Ties},
    {"TO", Clave::To},
    {"TOP", Clave::Top},
    {"TRAN", Clave::Tran},
    {"TRANSACTION", Clave::Transaction},
    {"TRIGGER", Clave::Trigger},
    {"TRUNCATE", Clave::Truncate},
    {"UNION", Clave::Union},
    {"UPDATE", Clave::Update},
    {"USE", Clave::Use},
    {"VALUES", Clave::Values},
    {"WHEN", Clave::When},
    {"WHERE", Clave::Where},
    {"WITH", Clave::With},
    {"WORK", Clave::Work},
}};

// Ensures at compile time that the table is sorted, which the lower_bound in BuscarClave relies
// on; an entry added out of order fails the build.
static_assert(std::is_sorted(kClaves.begin(), kClaves.end(),
                             [](const EntradaClave& a, const EntradaClave& b) {
                                 return a.texto < b.texto;
                             }));

// Upper-cases ASCII letters and rejects anything else except '_', so a word holding a digit or a
// non-ASCII letter is never a keyword. For example, "select" becomes "SELECT" and gives
// Clave::Select, while "select1" gives Ninguna at the '1'. Lengths outside 2..11 are rejected
// before any copying.
Clave BuscarClave(const QChar* z, int n) {
    constexpr int kMaximo = 11; // TRANSACTION
    if (n < 2 || n > kMaximo) return Clave::Ninguna;
    // Eleven bytes always suffice because n was capped at kMaximo just above.
    char buf[kMaximo];
    for (int i = 0; i < n; ++i) {
        const char16_t c = z[i].unicode();
        if (c >= 'a' && c <= 'z')
            buf[i] = static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || c == '_')
            buf[i] = static_cast<char>(c);
        else
            return Clave::Ninguna;
    }
    const std::string_view palabra(buf, static_cast<size_t>(n));
    const auto it =
        std::lower_bound(kClaves.begin(), kClaves.end(), palabra,
                         [](const EntradaClave& e, std::string_view p) { return e.texto < p; });
    // lower_bound only gives the first entry not less than the word, so equality is checked too:
    // "ORD" would land on "ORDER".
    return (it != kClaves.end() && it->texto == palabra) ? it->clave : Clave::Ninguna;
}

// ---- Character classes -------------------------------------------------------------------
enum Clase : std::uint8_t {
    // Default class. Characters such as + * % and any other unlisted ASCII character end up in
    // FinOperador as one-character operators.
    cOtro,
    cEspacio,
    cLetra,
    cDigito,
    cComilla,
    cDobleComilla,
    cCorchete,
    cNumeral,
    cArroba,
    cMenos,
    cBarra,
    cPunto,
    cParenAbre,
    cParenCierra,
    cComa,
    cPuntoYComa,
    cMenor,
    cMayor,
    cExclamacion,
    cBarraVertical,
    cIgual
};

// Built at compile time and covers ASCII only; ClaseDe classifies every code unit at 128 or above
// separately.
constexpr std::array<Clase, 128> ConstruirClases() {
    std::array<Clase, 128> t{};
    for (auto& c : t)
        c = cOtro;
    for (char c : {' ', '\t', '\n', '\r', '\f', '\v'})
        t[static_cast<unsigned char>(c)] = cEspacio;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = cLetra;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = cLetra;
    t['_'] = cLetra;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = cDigito;
    t['\''] = cComilla;
    t['"'] = cDobleComilla;
    t['['] = cCorchete;
    t['#'] = cNumeral;
    t['@'] = cArroba;
    t['-'] = cMenos;
    t['/'] = cBarra;
    t['.'] = cPunto;
    t['('] = cParenAbre;
    t[')'] = cParenCierra;
    t[','] = cComa;
    t[';'] = cPuntoYComa;
    t['<'] = cMenor;
    t['>'] = cMayor;
    t['!'] = cExclamacion;
    t['|'] = cBarraVertical;
    t['='] = cIgual;
    return t;
}
constexpr std::array<Clase, 128> kClases = ConstruirClases();

// Above ASCII, Unicode spaces count as blanks, while letters, digits and either half of a
// surrogate pair count as letters. So 'é', or a non-ASCII digit, starts a word rather than a
// number.
inline Clase ClaseDe(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128) return kClases[u];
    if (c.isSpace()) return cEspacio;
    if (c.isLetterOrNumber() || c.isSurrogate()) return cLetra;
    return cOtro;
}

// Characters that go on a name after its first: letters, digits, _ @ # $.
inline bool SigueNombre(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return kClases[u] == cLetra || kClases[u] == cDigito || u == '@' || u == '#' || u == '$';
    // Above ASCII, combining marks are also accepted, so an accent written as a separate code
    // point stays inside the name.
    return !c.isSpace() && (c.isLetterOrNumber() || c.isMark() || c.isSurrogate());
}

inline bool EsDigito(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}
inline bool EsHexa(QChar c) {
    const char16_t u = c.unicode();
    return EsDigito(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Up to `largo` characters starting at `desde`, clipped at the end of the text; used to quote the
// text that follows an opener in error messages.
QString Fragmento(QStringView texto, int desde, int largo = 30) {
    return texto.mid(desde, std::min<qsizetype>(largo, texto.size() - desde)).toString();
}

// End (one past the closer) of a literal or quoted name that starts at `i` with `abre` and
// ends with `cierra`, where a doubled closer stands for itself; -1 when it is not closed.
int FinCitado(const QChar* z, int n, int i, char16_t cierra) {
    // Scans from just after the opener. Example "'a''b'" with i=0: the quote at 2 is followed by
    // the one at 3, so j skips to 3; at 5 the quote has no partner, so the result is 6.
    for (int j = i + 1; j < n; ++j) {
        if (z[j].unicode() == cierra) {
            if (j + 1 < n && z[j + 1].unicode() == cierra) {
                ++j;
                continue;
            }
            return j + 1;
        }
    }
    return -1;
}

// The #date# test: the inside is short, on one line, starts with a digit and holds only what
// dates and times are written with.
bool PareceFecha(QStringView contenido) {
    // An empty inside or one not starting with a digit is not a date, which is what lets "#temp"
    // fall through to the name case.
    if (contenido.isEmpty() || !EsDigito(contenido.front())) return false;
    for (QChar c : contenido) {
        const char16_t u = c.unicode();
        const bool valido = EsDigito(c) || u == '/' || u == '-' || u == ':' || u == '.' ||
                            u == ' ' || u == 'A' || u == 'a' || u == 'P' || u == 'p' || u == 'M' ||
                            u == 'm' || u == 'T';
        if (!valido) return false;
    }
    return true;
}

} // namespace

// Public form of SigueNombre, so other code sees the same name characters as the tokenizer.
bool EsCaracterDeNombre(QChar c) {
    return SigueNombre(c);
}

// Treats as reserved every keyword whose enumerator is not after Clave::Where, except LEFT, RIGHT
// and NULL; so it depends on the order of the Clave enumerators.
bool EsReservada(Clave clave) {
    switch (clave) {
    case Clave::Ninguna:
    case Clave::Left:
    case Clave::Right:
    case Clave::Null:
        return false;
    default:
        return clave <= Clave::Where;
    }
}

// Always throws and never returns. Callers such as FinCitadoOError rely on this and go on to use
// the returned end only when no error was raised.
void ErrorSintaxis(const QString& descripcion) {
    throw plataforma::ErrorVB(-2147217900, descripcion, QString(), QStringLiteral("42000"), 102);
}

// Year first when the first group has four digits, otherwise month/day/year with a two- or
// four-digit year, and the separator must repeat. The time may be 24-hour or end in AM/PM. Example
// "12/25/2023 3:05 PM": month 12, day 25, year 2023, hour 3+12, giving "2023-12-25 15:05:00". Any
// mismatch gives an empty string.
QString FechaHashAIso(QStringView contenido) {
    const QStringView s = contenido.trimmed();
    qsizetype p = 0;
    int a = 0, b = 0, c = 0, digitosA = 0, digitosC = 0;
    if (!util::LeerDigitos(s, p, 4, a, &digitosA) || p >= s.size()) return {};
    const QChar sep = s[p];
    if (sep != u'/' && sep != u'-') return {};
    ++p;
    if (!util::LeerDigitos(s, p, 2, b) || p >= s.size() || s[p] != sep) return {};
    ++p;
    if (!util::LeerDigitos(s, p, 4, c, &digitosC)) return {};
    int anio, mes, dia;
    if (digitosA == 4) { // ISO
        anio = a;
        mes = b;
        dia = c;
        // In the year-first form the day may have at most two digits.
        if (digitosC > 2) return {};
    } else {
        if (digitosA > 2 || (digitosC != 2 && digitosC != 4)) return {};
        mes = a;
        dia = b;
        // A month above 12 paired with a day of 12 or less is read day first: "25/12/2023" gives
        // 2023-12-25. With "13/13/2020" both stay as they are, and QDate then rejects the date.
        if (mes > 12 && dia <= 12) std::swap(mes, dia);
        // Two-digit years pivot at 30: 29 gives 2029, 30 gives 1930.
        anio = digitosC == 2 ? (c < 30 ? 2000 + c : 1900 + c) : c;
    }
    const QDate fecha(anio, mes, dia);
    if (!fecha.isValid()) return {};
    const QString iso = fecha.toString(QStringLiteral("yyyy-MM-dd"));

    // Time, when there is one.
    while (p < s.size() && (s[p] == u' ' || s[p] == u'T'))
        ++p;
    // Date only: no time text follows.
    if (p >= s.size()) return iso;
    int h = 0, m = 0, seg = 0;
    if (!util::LeerDigitos(s, p, 2, h) || p >= s.size() || s[p] != u':') return {};
    ++p;
    if (!util::LeerDigitos(s, p, 2, m)) return {};
    if (p < s.size() && s[p] == u':') {
        ++p;
        if (!util::LeerDigitos(s, p, 2, seg)) return {};
    }
    while (p < s.size() && s[p] == u' ')
        ++p;
    if (p < s.size()) {
        const QStringView resto = s.mid(p);
        const bool am = resto.compare(u"AM", Qt::CaseInsensitive) == 0;
        const bool pm = resto.compare(u"PM", Qt::CaseInsensitive) == 0;
        // AM/PM requires an hour from 1 to 12. 12 AM maps to 0 and 12 PM to 12 through h % 12 plus
        // 12.
        if ((!am && !pm) || h < 1 || h > 12) return {};
        h = (h % 12) + (pm ? 12 : 0);
    }
    const QTime hora(h, m, seg);
    if (!hora.isValid()) return {};
    // Midnight is dropped, so "#1/2/2020 00:00#" gives the same text as "#1/2/2020#".
    if (hora == QTime(0, 0)) return iso;
    return iso + u' ' + hora.toString(QStringLiteral("HH:mm:ss"));
}

// Accepts "yyyymmdd" or "yyyy-mm-dd", optionally followed by "hh:mm", optional ":ss" and up to
// seven fraction digits. The compact form takes only a blank before the time; the dashed form also
// takes 'T'. Example "20240229 13:05" gives "2024-02-29 13:05:00".
QString FechaLiteralAIso(QStringView s) {
    auto digitos = [&](qsizetype desde, qsizetype n, int& valor) {
        if (desde + n > s.size()) return false;
        valor = 0;
        for (qsizetype k = desde; k < desde + n; ++k) {
            if (!EsDigito(s[k])) return false;
            valor = valor * 10 + (s[k].unicode() - '0');
        }
        return true;
    };
    int anio = 0, mes = 0, dia = 0;
    qsizetype p = 0;
    bool compacta = false;
    // s[8] is read only when the size is not 8, and digitos has already proved there are at least
    // 8 characters.
    if (digitos(0, 8, anio) && (s.size() == 8 || s[8] == u' ')) {
        compacta = true;
        // Splits the eight digits arithmetically: 20240229 gives day 29, month 2 and year 2024.
        dia = anio % 100;
        mes = anio / 100 % 100;
        anio /= 10000;
        p = 8;
    } else if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && digitos(0, 4, anio) &&
               digitos(5, 2, mes) && digitos(8, 2, dia)) {
        p = 10;
    } else {
        return {};
    }
    if (!QDate(anio, mes, dia).isValid()) return {};
    QString iso = QStringLiteral("%1-%2-%3")
                      .arg(anio, 4, 10, QLatin1Char('0'))
                      .arg(mes, 2, 10, QLatin1Char('0'))
                      .arg(dia, 2, 10, QLatin1Char('0'));
    if (p == s.size()) return iso;
    // The time: after a blank, or after "T" in the ISO form.
    if (!(s[p] == u' ' || (!compacta && s[p] == u'T'))) return {};
    ++p;
    int h = 0, m = 0, seg = 0;
    // The bounds test comes before s[p + 2] is read, so a time cut short after the hour returns
    // empty instead of reading past the end.
    if (!digitos(p, 2, h) || p + 2 >= s.size() || s[p + 2] != u':' || !digitos(p + 3, 2, m))
        return {};
    p += 5;
    if (p < s.size() && s[p] == u':') {
        if (!digitos(p + 1, 2, seg)) return {};
        p += 3;
    }
    QString fraccion;
    if (p < s.size() && s[p] == u'.') {
        const qsizetype desde = ++p;
        // At most seven fraction digits are taken; an eighth leaves p short of the end, and the
        // check below then rejects the text.
        while (p < s.size() && EsDigito(s[p]) && p - desde < 7)
            ++p;
        if (p == desde) return {};
        fraccion = u'.' + s.mid(desde, p - desde).toString();
    }
    // Trailing text of any kind, or an out-of-range time such as 25:00, rejects the whole literal.
    if (p != s.size() || !QTime(h, m, seg).isValid()) return {};
    return iso +
           QStringLiteral(" %1:%2:%3")
               .arg(h, 2, 10, QLatin1Char('0'))
               .arg(m, 2, 10, QLatin1Char('0'))
               .arg(seg, 2, 10, QLatin1Char('0')) +
           fraccion;
}

namespace {

// End of a literal or quoted name opened at `i` (one past its closer); the syntax error of an
// unclosed one, quoting what follows the opener at `desde`.
int FinCitadoOError(const QString& texto, int i, char16_t cierre, int desde) {
    const int fin = FinCitado(texto.constData(), int(texto.size()), i, cierre);
    if (fin < 0)
        ErrorSintaxis(QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                          .arg(Fragmento(texto, desde)));
    return fin;
}

// End of a /* … */ comment opened at `i`; SQL Server nests them.
int FinComentarioBloque(const QChar* z, int n, int i) {
    int profundidad = 1;
    int fin = i + 2;
    while (fin < n && profundidad > 0) {
        if (z[fin] == u'/' && fin + 1 < n && z[fin + 1] == u'*') {
            ++profundidad;
            fin += 2;
        } else if (z[fin] == u'*' && fin + 1 < n && z[fin + 1] == u'/') {
            --profundidad;
            fin += 2;
        } else {
            ++fin;
        }
    }
    // Text that ends while the depth is still above zero is a syntax error rather than a comment
    // that runs to the end.
    if (profundidad > 0) ErrorSintaxis(QStringLiteral("Missing end comment mark '*/'."));
    return fin;
}

// A token that starts with "#": a #date# as VB writes it, a #temp name, or an operator.
int FinNumeral(const QChar* z, int n, int i, TipoToken& tipo) {
    // Looks for the closing '#' within 40 characters on the same line; a newline ends the search.
    int cierre = -1;
    for (int j = i + 1; j < n && j <= i + 40; ++j) {
        if (z[j] == u'#') {
            cierre = j;
            break;
        }
        if (z[j] == u'\n' || z[j] == u'\r') break;
    }
    const QStringView contenido =
        cierre > 0 ? QStringView(z + i + 1, cierre - i - 1) : QStringView();
    // Text that looks like a date but does not convert, such as "#13/13/2020#", is a syntax error
    // rather than an operator followed by a number.
    if (cierre > 0 && PareceFecha(contenido)) {
        if (FechaHashAIso(contenido).isEmpty())
            ErrorSintaxis(
                QStringLiteral("Incorrect syntax near '#%1#'.").arg(contenido.toString()));
        tipo = TipoToken::Fecha;
        return cierre + 1;
    }
    int fin = i + 1;
    // A second '#' passes SigueNombre, so "##temp" becomes a single word as well.
    if (fin < n && SigueNombre(z[fin])) {
        tipo = TipoToken::Palabra; // #temp, ##temp
        while (fin < n && SigueNombre(z[fin]))
            ++fin;
        return fin;
    }
    // A '#' that is neither a date nor a name becomes a one-character operator.
    tipo = TipoToken::Operador;
    return fin;
}

// End of a number at `i`: 12, 1.5, .5, 1e3, 0x1F.
int FinNumero(const QChar* z, int n, int i) {
    int fin = i;
    // The hex form accepts zero or more hex digits after "0x", so "0x" alone is one number token.
    if (z[i] == u'0' && i + 1 < n && (z[i + 1] == u'x' || z[i + 1] == u'X')) {
        fin = i + 2;
        while (fin < n && EsHexa(z[fin]))
            ++fin;
        return fin;
    }
    while (fin < n && EsDigito(z[fin]))
        ++fin;
    if (fin < n && z[fin] == u'.') {
        ++fin;
        while (fin < n && EsDigito(z[fin]))
            ++fin;
    }
    // The exponent is taken only when a digit follows the optional sign: "1e" gives the number "1"
    // and then the word "e".
    if (fin < n && (z[fin] == u'e' || z[fin] == u'E')) {
        int j = fin + 1;
        if (j < n && (z[j] == u'+' || z[j] == u'-')) ++j;
        if (j < n && EsDigito(z[j])) {
            fin = j;
            while (fin < n && EsDigito(z[fin]))
                ++fin;
        }
    }
    return fin;
}

// End of an operator of one or two characters at `i`.
int FinOperador(const QChar* z, int n, int i, Clase clase) {
    // Recognises the two-character forms <= <> << >= >> != !< !> || ==; any other pair stays a
    // one-character operator.
    const int fin = i + 1;
    if (fin >= n) return fin;
    const QChar s = z[fin];
    switch (clase) {
    case cMenor:
        return fin + (s == u'=' || s == u'>' || s == u'<');
    case cMayor:
        return fin + (s == u'=' || s == u'>');
    case cExclamacion:
        return fin + (s == u'=' || s == u'<' || s == u'>');
    case cBarraVertical:
        return fin + (s == u'|');
    case cIgual:
        return fin + (s == u'=');
    default:
        return fin + (z[i].isHighSurrogate() && s.isLowSurrogate());
    }
}

} // namespace

// The loop always moves forward by at least one character, so the tokens' starts and lengths add
// up to the whole text.
std::vector<Token> Tokenizar(const QString& texto) {
    std::vector<Token> tokens;
    const QChar* z = texto.constData();
    const int n = static_cast<int>(texto.size());
    // SQLite ends a statement's text at a NUL, so it would see less than was checked here.
    if (texto.contains(QChar(u'\0')))
        ErrorSintaxis(QStringLiteral("Incorrect syntax near the character of code 0."));
    // Reserves about one token for every three characters, only to limit reallocations.
    tokens.reserve(static_cast<size_t>(n / 3 + 4));
    int i = 0;
    while (i < n) {
        Token t;
        t.inicio = i;
        int fin = i + 1;
        const QChar ch = z[i];
        const Clase clase = ClaseDe(ch);
        switch (clase) {
        case cEspacio:
            t.tipo = TipoToken::Espacio;
            while (fin < n && ClaseDe(z[fin]) == cEspacio)
                ++fin;
            break;
        case cMenos:
            t.tipo = TipoToken::Operador;
            // "--" runs to the end of the line. The newline is left out, so it becomes the next
            // blank token.
            if (fin < n && z[fin] == u'-') {
                t.tipo = TipoToken::Comentario;
                while (fin < n && z[fin] != u'\n' && z[fin] != u'\r')
                    ++fin;
            }
            break;
        case cBarra:
            t.tipo = TipoToken::Operador;
            if (fin < n && z[fin] == u'*') {
                t.tipo = TipoToken::Comentario;
                fin = FinComentarioBloque(z, n, i);
            }
            break;
        case cComilla:
            t.tipo = TipoToken::Cadena;
            fin = FinCitadoOError(texto, i, u'\'', i + 1);
            break;
        case cDobleComilla:
            t.tipo = TipoToken::NombreCitado;
            fin = FinCitadoOError(texto, i, u'"', i + 1);
            break;
        case cCorchete:
            t.tipo = TipoToken::NombreCorchete;
            fin = FinCitadoOError(texto, i, u']', i + 1);
            break;
        case cNumeral:
            fin = FinNumeral(z, n, i, t.tipo);
            break;
        case cArroba:
            t.tipo = TipoToken::Variable;
            while (fin < n && SigueNombre(z[fin]))
                ++fin;
            break;
        case cLetra:
            // N'...' becomes a single CadenaN token; the end search starts at the quote, one
            // character after the N.
            if ((ch == u'N' || ch == u'n') && fin < n && z[fin] == u'\'') {
                t.tipo = TipoToken::CadenaN;
                fin = FinCitadoOError(texto, i + 1, u'\'', i + 2);
                break;
            }
            t.tipo = TipoToken::Palabra;
            while (fin < n && SigueNombre(z[fin]))
                ++fin;
            // Every plain word gets a keyword lookup; Ninguna marks an ordinary name.
            t.clave = BuscarClave(z + i, fin - i);
            break;
        case cPunto:
            // A '.' followed by a digit starts a number such as ".5"; otherwise it is the
            // separator in names like dbo.tabla.
            if (!(fin < n && EsDigito(z[fin]))) {
                t.tipo = TipoToken::Punto;
                break;
            }
            [[fallthrough]];
        case cDigito:
            t.tipo = TipoToken::Numero;
            fin = FinNumero(z, n, i);
            break;
        case cParenAbre:
            t.tipo = TipoToken::ParenAbre;
            break;
        case cParenCierra:
            t.tipo = TipoToken::ParenCierra;
            break;
        case cComa:
            t.tipo = TipoToken::Coma;
            break;
        case cPuntoYComa:
            t.tipo = TipoToken::PuntoYComa;
            break;
        case cOtro:
            // SQL Server refuses it; SQLite would read it as the start of a quoted name.
            if (ch == u'`') ErrorSintaxis(QStringLiteral("Incorrect syntax near '`'."));
            [[fallthrough]];
        case cMenor:
        case cMayor:
        case cExclamacion:
        case cBarraVertical:
        case cIgual:
            t.tipo = TipoToken::Operador;
            fin = FinOperador(z, n, i, clase);
            break;
        }
        t.largo = fin - i;
        tokens.push_back(t);
        i = fin;
    }
    return tokens;
}

// Drops the N prefix and the outer quotes, then undoes doubled quotes: N'it''s' gives it's.
QString ValorCadena(QStringView texto, const Token& t) {
    const int salto = t.tipo == TipoToken::CadenaN ? 2 : 1;
    QString valor = texto.mid(t.inicio + salto, t.largo - salto - 1).toString();
    valor.replace(QStringLiteral("''"), QStringLiteral("'"));
    return valor;
}

// Strips the first and last character and, for bracket and double-quoted names, undoes the doubled
// closer: [a]]b] gives a]b.
QString ValorNombre(QStringView texto, const Token& t) {
    QString valor = texto.mid(t.inicio + 1, t.largo - 2).toString();
    if (t.tipo == TipoToken::NombreCorchete)
        valor.replace(QStringLiteral("]]"), QStringLiteral("]"));
    else if (t.tipo == TipoToken::NombreCitado)
        valor.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return valor;
}

// Strips both '#' characters. Tokenizar has already checked that the content converts, so an empty
// result is not expected for a Fecha token.
QString ValorFecha(QStringView texto, const Token& t) {
    return FechaHashAIso(texto.mid(t.inicio + 1, t.largo - 2));
}

} // namespace ado::dialecto
