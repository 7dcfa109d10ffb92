// The functions, LIKE and collation that make SQLite answer as SQL Server does. The same
// source also builds the loadable extension for other SQLite tools (RP_EXTENSION_SQLITE),
// where every sqlite3_* call goes through the table the loading program hands over.
#include "platform/ado/Dialecto.h"
#include "platform/util/LeerFecha.h"
#include "platform/util/OrdenTexto.h"

#ifdef RP_EXTENSION_SQLITE
#include <QDateTime>
#include <sqlite3ext.h>
// Declares, as extern, the API-table pointer that the sqlite3ext.h macros route each sqlite3_*
// call through. SQLITE_EXTENSION_INIT1 defines the pointer where the extension is initialized.
SQLITE_EXTENSION_INIT3
#else
#include "platform/ui/Sistema.h"

#include <sqlite3.h>
#endif

#include <QDate>
#include <QTime>
#include <QVarLengthArray>
#include <cmath>
#include <cstdint>

namespace ado {

namespace {

// ---- Text --------------------------------------------------------------------------------
int RecortarBlancos(const unsigned char* s, int n) {
    // Only the byte 0x20 counts as a blank; tabs and other white space stay. The result is a byte
    // length. It can never split a UTF-8 character, because a space byte is never part of a
    // multibyte sequence.
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

// The store's collation is the suite's one text order.
int CompararSqlServer(void*, int n1, const void* p1, int n2, const void* p2) {
    // SQLite passes byte lengths, and the texts need not end in NUL, so n1 and n2 bound the
    // comparison. The sign of the result orders the two values, and the unused first argument is
    // the null user data given at registration.
    return util::CompararTextoSuite(static_cast<const unsigned char*>(p1), n1,
                                    static_cast<const unsigned char*>(p2), n2);
}

using Texto32 = QVarLengthArray<char32_t, 128>;

// The characters of a value with case folded away (accents kept).
Texto32 Plegado(const unsigned char* s, int n) {
    Texto32 r;
    // Reserving n is an upper bound, since each character takes at least one byte.
    r.reserve(n);
    // LeerUtf8 advances i past the character it reads. The loop ends only because each call moves
    // i forward.
    for (qsizetype i = 0; i < n;)
        r.push_back(util::SinMayusculas(util::LeerUtf8(s, n, i)));
    return r;
}

const unsigned char* Utf8(sqlite3_value* v) {
    // The pointer belongs to SQLite and stays valid only until the value is converted again or the
    // function returns.
    return sqlite3_value_text(v);
}
int Bytes(sqlite3_value* v) {
    return sqlite3_value_bytes(v);
}

QString TextoDe(sqlite3_value* v) {
    // The text is fetched before its byte count, so the count is that of the UTF-8 form SQLite has
    // just produced. A NULL value gives a null pointer and an empty string.
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(s, sqlite3_value_bytes(v));
}

void DevolverTexto(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before `u` is destroyed at the end of this
    // function.
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void DevolverError(sqlite3_context* ctx, const QString& mensaje) {
    const QByteArray u = mensaje.toUtf8();
    // SQLite copies the message and fails the statement with it.
    sqlite3_result_error(ctx, u.constData(), static_cast<int>(u.size()));
}

// Callers use this so that any NULL argument gives a NULL result, as SQL Server's functions do.
bool AlgunoNulo(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// ---- LIKE --------------------------------------------------------------------------------
// SQL Server's patterns: % _ [abc] [a-z] [^…], with an optional ESCAPE character; letters
// compare without regard to case, accents count.
struct Elemento {
    // Literal matches one exact character, Uno matches any one character (`_`), Varios matches any
    // run (`%`), and Conjunto matches a bracketed set.
    enum Tipo : std::uint8_t { Literal, Uno, Varios, Conjunto } tipo;
    char32_t c = 0;
    // The set's members are rangos_[desde, hasta), a half-open span.
    int desde = 0; // Conjunto: its ranges in `rangos`
    int hasta = 0;
    bool negado = false;
};

class Patron {
public:
    Patron(const Texto32& p, char32_t escape, bool conEscape)
        : escape_(escape), conEscape_(conEscape) {
        // `p` has already been case-folded by the caller, so every comparison below is between
        // folded code points.
        const int n = static_cast<int>(p.size());
        // A "[" with no "]" after it is an ordinary character; knowing where the last "]"
        // stands keeps a pattern of many unclosed "[" linear.
        ultimoCierre_ = -1;
        // Scanning from the end stops at the first "]" found, which is the last one in the
        // pattern.
        for (int i = n - 1; i >= 0 && ultimoCierre_ < 0; --i)
            if (p[i] == ']') ultimoCierre_ = i;
        for (int i = 0; i < n; ++i) {
            const char32_t c = p[i];
            // An escape character in the last position has nothing to escape. It falls through to
            // the branches below and is read as whatever character it is.
            if (conEscape && c == escape && i + 1 < n) {
                // The character after the escape is a literal even when it is `%`, `_` or `[`.
                elementos_.push_back({Elemento::Literal, p[++i]});
            } else if (c == '%') {
                // Runs of `%` collapse into one Varios element. This keeps a single backtrack
                // point valid in Coincide and does not change what the pattern matches.
                if (elementos_.isEmpty() || elementos_.back().tipo != Elemento::Varios)
                    elementos_.push_back({Elemento::Varios});
            } else if (c == '_') {
                elementos_.push_back({Elemento::Uno});
            } else if (c == '[' && LeerConjunto(p, i)) {
                // read
            } else {
                // Ordinary characters, including an unclosed "[" and a lone "]", become literals.
                elementos_.push_back({Elemento::Literal, c});
            }
        }
    }

    // The pattern was read with this escape character.
    bool MismoEscape(char32_t escape, bool conEscape) const {
        // A stored pattern is reused only if it was built for the same escape. When there is no
        // escape, the stored escape_ is ignored.
        return conEscape == conEscape_ && (!conEscape || escape == escape_);
    }

    // This is a greedy wildcard match that remembers only the latest `%`. On a mismatch it retries
    // one character further along from that `%`. Example: for "a%c" against "abc", `a` matches,
    // `%` sets estrella=1 and marca=1, and `c` fails against `b`. It then retries with i=2, where
    // `c` matches, so the result is true. The worst case is the length of the pattern times the
    // length of the text.
    bool Coincide(const Texto32& s) const {
        const qsizetype m = elementos_.size(), n = s.size();
        qsizetype p = 0, i = 0, estrella = -1, marca = 0;
        while (i < n) {
            if (p < m && elementos_[p].tipo == Elemento::Varios) {
                estrella = p++;
                marca = i;
            } else if (p < m && Uno(elementos_[p], s[i])) {
                ++p;
                ++i;
            } else if (estrella >= 0) {
                p = estrella + 1;
                i = ++marca;
            } else {
                return false;
            }
        }
        // Trailing `%` elements match the empty rest. Any other element left over means the text
        // ran out first.
        while (p < m && elementos_[p].tipo == Elemento::Varios)
            ++p;
        return p == m;
    }

private:
    bool LeerConjunto(const Texto32& p, int& i) {
        // With no "]" after position i, the "[" is not a set, and nothing is read or added.
        if (ultimoCierre_ <= i) return false;
        int j = i + 1;
        const int n = static_cast<int>(p.size());
        Elemento e{Elemento::Conjunto};
        // A "^" right after "[" negates the set; a "^" anywhere else is a member.
        if (j < n && p[j] == '^') {
            e.negado = true;
            ++j;
        }
        e.desde = static_cast<int>(rangos_.size());
        for (; j < n && p[j] != ']'; ++j) {
            // "x-y" is a range only when y is not "]". So "[a-]" holds `a` and `-` as two single
            // members.
            if (j + 2 < n && p[j + 1] == '-' && p[j + 2] != ']') {
                rangos_.push_back({p[j], p[j + 2]});
                j += 2;
            } else {
                rangos_.push_back({p[j], p[j]});
            }
        }
        if (j >= n) { // no "]": the "[" is an ordinary character
            // Cutting rangos_ back to desde drops the members read for the set that was abandoned.
            rangos_.resize(e.desde);
            return false;
        }
        e.hasta = static_cast<int>(rangos_.size());
        elementos_.push_back(e);
        // Leaving i on the "]" lets the constructor's ++i step past it.
        i = j;
        return true;
    }

    // This tests one character against one element. Single set members compare by exact code
    // point, while ranges compare the util::PesoPrimario of c against those of the two ends.
    bool Uno(const Elemento& e, char32_t c) const {
        switch (e.tipo) {
        case Elemento::Literal:
            return e.c == c;
        case Elemento::Uno:
            return true;
        case Elemento::Conjunto: {
            bool dentro = false;
            const char32_t pc = util::PesoPrimario(c);
            for (int k = e.desde; k < e.hasta && !dentro; ++k) {
                const auto [lo, hi] = rangos_[k];
                dentro = lo == hi ? c == lo
                                  : util::PesoPrimario(lo) <= pc && pc <= util::PesoPrimario(hi);
            }
            // A negated set inverts the membership test by comparing with `negado`.
            return dentro != e.negado;
        }
        case Elemento::Varios:
            // Coincide handles Varios before calling this, so the case only closes the switch.
            return false;
        }
        return false;
    }

    // The inline capacities hold typical patterns without a heap allocation.
    QVarLengthArray<Elemento, 32> elementos_;
    QVarLengthArray<std::pair<char32_t, char32_t>, 16> rangos_;
    char32_t escape_ = 0;
    bool conEscape_ = false;
    int ultimoCierre_ = -1;
};

void BorrarPatron(void* p) {
    // SQLite calls this when it drops the stored pattern, which hands ownership of the Patron to
    // SQLite.
    delete static_cast<Patron*>(p);
}

// like(pattern, value [, escape]), as SQLite calls it for "value LIKE pattern".
void FuncionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL in any argument, the escape included, gives NULL rather than 0.
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    char32_t escape = 0;
    if (argc == 3) {
        // The escape is folded like the pattern so the two compare alike. It must be exactly one
        // character once folded, or the statement fails with SQL Server's message.
        const Texto32 e = Plegado(Utf8(argv[2]), Bytes(argv[2]));
        if (e.size() != 1)
            return DevolverError(ctx, QStringLiteral("The invalid escape character \"%1\" was "
                                                     "specified in a LIKE predicate.")
                                          .arg(TextoDe(argv[2])));
        escape = e[0];
    }
    // The value is folded as well, which is what makes the match ignore case.
    const Texto32 valor = Plegado(Utf8(argv[1]), Bytes(argv[1]));
    // A constant pattern is read once per statement: SQLite keeps it with the argument for
    // the following rows.
    if (const auto* guardado = static_cast<const Patron*>(sqlite3_get_auxdata(ctx, 0));
        guardado && guardado->MismoEscape(escape, argc == 3)) {
        // SQLite keeps slot 0 only while argument 0 stays the same, so a stored pattern always
        // belongs to the current pattern text.
        sqlite3_result_int(ctx, guardado->Coincide(valor) ? 1 : 0);
        return;
    }
    // A new Patron is built on the first row, after the pattern changes, or when the escape
    // differs.
    auto* patron = new Patron(Plegado(Utf8(argv[0]), Bytes(argv[0])), escape, argc == 3);
    // The result is set first because sqlite3_set_auxdata may call BorrarPatron at once, and
    // `patron` must not be used after that.
    sqlite3_result_int(ctx, patron->Coincide(valor) ? 1 : 0);
    sqlite3_set_auxdata(ctx, 0, patron, &BorrarPatron); // SQLite owns it from here
}

// ---- Dates -------------------------------------------------------------------------------
// Dates in the embedded store are ISO text: 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS[.fff]'.
struct Momento {
    // The day number is the one used by QDate::fromJulianDay.
    qint64 dia = 0; // Julian day
    qint64 ms = 0;  // milliseconds since midnight
    // This records whether the value is written with its time; Iso drops the time when it is
    // false.
    bool conHora = false;

    QDate Fecha() const { return QDate::fromJulianDay(dia); }
    QTime Hora() const { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)); }
    // Days and milliseconds combine into one count so that time arithmetic can carry across
    // midnight.
    qint64 TotalMs() const { return dia * 86400000LL + ms; }
    static Momento DesdeMs(qint64 total, bool conHora) {
        Momento m;
        // This is floor division, so negative totals land on the day before. Example: total = -1
        // gives dia = -((1 + 86399999) / 86400000) = -1 and ms = -1 + 86400000 = 86399999, which
        // is the last millisecond of day -1.
        m.dia = total >= 0 ? total / 86400000LL : -((-total + 86399999LL) / 86400000LL);
        m.ms = total - m.dia * 86400000LL;
        m.conHora = conHora;
        return m;
    }
};

// Reads the store's forms: 'YYYY-MM-DD', 'YYYYMMDD' or 'DD/MM/YYYY', each optionally
// followed by a blank or "T" and H:MM[:SS[.fff]].
bool LeerMomento(QStringView s, Momento& m) {
    // Dates are read day-first, with `compacta` turned on; the forms it accepts are listed above.
    util::FormasFecha formas;
    formas.compacta = true;
    const auto leida = util::LeerFechaDiaPrimero(s, formas);
    // On a failed read, m is left as it was.
    if (!leida) return false;
    m = Momento{leida->fecha.toJulianDay(), leida->hora.msecsSinceStartOfDay(), leida->conHora};
    return true;
}

QString Iso(const Momento& m) {
    // Example: ms = 45296789 with conHora gives " 12:34:56.789". The fraction is added only when
    // it is not zero, and a date without conHora loses its time entirely.
    QString r = m.Fecha().toString(QStringLiteral("yyyy-MM-dd"));
    if (m.conHora) {
        r += m.Hora().toString(QStringLiteral(" HH:mm:ss"));
        if (m.ms % 1000 != 0) r += QStringLiteral(".%1").arg(m.ms % 1000, 3, 10, QLatin1Char('0'));
    }
    return r;
}

// Reads a date argument; false (with the error set) when it is not a date.
bool MomentoDe(sqlite3_context* ctx, sqlite3_value* v, Momento& m) {
    // On failure the error is already set, so the caller must return without setting another
    // result.
    if (LeerMomento(TextoDe(v), m)) return true;
    DevolverError(ctx, QStringLiteral("Conversion failed when converting date and/or time "
                                      "from character string."));
    return false;
}

enum class Parte {
    Anio,
    Trimestre,
    Mes,
    DiaAnio,
    Dia,
    Semana,
    DiaSemana,
    Hora,
    Minuto,
    Segundo,
    Milisegundo,
    Ninguna
};

Parte LeerParte(const QString& texto) {
    // These are SQL Server's datepart names and abbreviations. A name must match one entry
    // exactly, ignoring case.
    static const struct {
        const char* nombre;
        Parte parte;
    } kPartes[] = {{"year", Parte::Anio},
                   {"yy", Parte::Anio},
                   {"yyyy", Parte::Anio},
                   {"quarter", Parte::Trimestre},
                   {"qq", Parte::Trimestre},
                   {"q", Parte::Trimestre},
                   {"month", Parte::Mes},
                   {"mm", Parte::Mes},
                   {"m", Parte::Mes},
                   {"dayofyear", Parte::DiaAnio},
                   {"dy", Parte::DiaAnio},
                   {"y", Parte::DiaAnio},
                   {"day", Parte::Dia},
                   {"dd", Parte::Dia},
                   {"d", Parte::Dia},
                   {"week", Parte::Semana},
                   {"wk", Parte::Semana},
                   {"ww", Parte::Semana},
                   {"weekday", Parte::DiaSemana},
                   {"dw", Parte::DiaSemana},
                   {"w", Parte::DiaSemana},
                   {"hour", Parte::Hora},
                   {"hh", Parte::Hora},
                   {"minute", Parte::Minuto},
                   {"mi", Parte::Minuto},
                   {"n", Parte::Minuto},
                   {"second", Parte::Segundo},
                   {"ss", Parte::Segundo},
                   {"s", Parte::Segundo},
                   {"millisecond", Parte::Milisegundo},
                   {"ms", Parte::Milisegundo}};
    // Surrounding blanks are allowed, so " dd " reads as Dia.
    const QString t = texto.trimmed();
    for (const auto& p : kPartes)
        if (t.compare(QLatin1String(p.nombre), Qt::CaseInsensitive) == 0) return p.parte;
    return Parte::Ninguna;
}

bool ParteDe(sqlite3_context* ctx, sqlite3_value* v, const char* funcion, Parte& parte) {
    parte = LeerParte(TextoDe(v));
    if (parte != Parte::Ninguna) return true;
    // The message names the SQL function the caller passes in.
    DevolverError(ctx, QStringLiteral("'%1' is not a recognized %2 option.")
                           .arg(TextoDe(v), QLatin1String(funcion)));
    return false;
}

// Weeks start on Sunday (SQL Server's default DATEFIRST 7); Julian day 0 was a Monday.
qint64 IndiceSemana(qint64 diaJuliano) {
    // This computes floor((diaJuliano + 1) / 7). The index steps up when diaJuliano + 1 is a
    // multiple of 7, which is a Sunday when Julian day 0 is a Monday. Example: day 5 (a Saturday)
    // gives 0 and day 6 (a Sunday) gives 1. For negatives, day -2 gives -1.
    return (diaJuliano + 1) >= 0 ? (diaJuliano + 1) / 7 : -((-(diaJuliano + 1) + 6) / 7);
}

void FuncionGetdate(sqlite3_context* ctx, int, sqlite3_value**) {
#ifdef RP_EXTENSION_SQLITE
    const QDateTime ahora = QDateTime::currentDateTime(); // another program: the system's clock
#else
    const QDateTime ahora = plataforma::Ahora();
#endif
    // The result carries whole seconds only. It is registered without SQLITE_DETERMINISTIC because
    // each call reads the clock anew.
    DevolverTexto(ctx, ahora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void FuncionAnio(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Momento m;
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    // A date that cannot be read leaves the error set by MomentoDe as the result.
    if (MomentoDe(ctx, argv[0], m)) sqlite3_result_int(ctx, m.Fecha().year());
}
void FuncionMes(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Momento m;
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    if (MomentoDe(ctx, argv[0], m)) sqlite3_result_int(ctx, m.Fecha().month());
}
void FuncionDia(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Momento m;
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    if (MomentoDe(ctx, argv[0], m)) sqlite3_result_int(ctx, m.Fecha().day());
}

// dateadd(part, number, date): the date keeps its form; time parts add a time.
void FuncionDateadd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    Parte parte;
    Momento m;
    // Short-circuiting means only the first failure sets the error.
    if (!ParteDe(ctx, argv[0], "dateadd", parte) || !MomentoDe(ctx, argv[2], m)) return;
    // SQLite converts a text or real `number` to an integer here.
    const qint64 n = sqlite3_value_int64(argv[1]);
    QDate f = m.Fecha();
    switch (parte) {
    case Parte::Anio:
        // QDate::addYears moves an invalid day, such as 29 February in a non-leap year, to the
        // last valid day of that month. addMonths does the same.
        f = f.addYears(static_cast<int>(n));
        break;
    case Parte::Trimestre:
        f = f.addMonths(static_cast<int>(n * 3));
        break;
    case Parte::Mes:
        f = f.addMonths(static_cast<int>(n));
        break;
    case Parte::DiaAnio:
    // As in SQL Server, dayofyear and weekday add whole days.
    case Parte::Dia:
    case Parte::DiaSemana:
        f = f.addDays(n);
        break;
    case Parte::Semana:
        f = f.addDays(n * 7);
        break;
    default: {
        // Hour, minute and second scale to milliseconds, and Milisegundo takes 1. The result
        // always carries a time: 30 hours added to a midnight date gives the next day at 06:00:00.
        const qint64 escala = parte == Parte::Hora      ? 3600000LL
                              : parte == Parte::Minuto  ? 60000LL
                              : parte == Parte::Segundo ? 1000LL
                                                        : 1LL;
        return DevolverTexto(ctx, Iso(Momento::DesdeMs(m.TotalMs() + n * escala, true)));
    }
    }
    // Qt marks a date outside its range as invalid, which is reported with SQL Server's overflow
    // message.
    if (!f.isValid())
        return DevolverError(ctx, QStringLiteral("Adding a value to a 'datetime' column "
                                                 "caused an overflow."));
    // Only the day changes here; the time of day and conHora are kept.
    m.dia = f.toJulianDay();
    DevolverTexto(ctx, Iso(m));
}

// datediff(part, start, end): the number of part boundaries crossed from start to end.
void FuncionDatediff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    Parte parte;
    Momento a, b;
    if (!ParteDe(ctx, argv[0], "datediff", parte) || !MomentoDe(ctx, argv[1], a) ||
        !MomentoDe(ctx, argv[2], b))
        return;
    const QDate fa = a.Fecha(), fb = b.Fecha();
    // Days count Julian-day boundaries, so the time of day is ignored: 23:59 to 00:01 of the next
    // day is one day.
    const qint64 dias = b.dia - a.dia;
    // Hours count hour boundaries: 23:59 to 00:01 of the next day is 24 + 0 - 23 = 1 hour. Minutes
    // and seconds are built the same way from the hours and minutes.
    const qint64 horas = dias * 24 + (b.ms / 3600000) - (a.ms / 3600000);
    const qint64 minutos = horas * 60 + (b.ms / 60000 % 60) - (a.ms / 60000 % 60);
    qint64 r = 0;
    switch (parte) {
    case Parte::Anio:
        // Only the years are compared, so the last day of one year to the first day of the next is
        // 1.
        r = fb.year() - fa.year();
        break;
    case Parte::Trimestre:
        // Each date maps to its quarter index, (month - 1) / 3, before taking the difference.
        r = (fb.year() - fa.year()) * 4 + (fb.month() - 1) / 3 - (fa.month() - 1) / 3;
        break;
    case Parte::Mes:
        r = (fb.year() - fa.year()) * 12 + fb.month() - fa.month();
        break;
    case Parte::DiaAnio:
    case Parte::Dia:
    case Parte::DiaSemana:
        r = dias;
        break;
    case Parte::Semana:
        // Weeks count the Sundays crossed, using IndiceSemana.
        r = IndiceSemana(b.dia) - IndiceSemana(a.dia);
        break;
    case Parte::Hora:
        r = horas;
        break;
    case Parte::Minuto:
        r = minutos;
        break;
    case Parte::Segundo:
        r = minutos * 60 + (b.ms / 1000 % 60) - (a.ms / 1000 % 60);
        break;
    default:
        // Milliseconds are the exact difference of the two totals.
        r = b.TotalMs() - a.TotalMs();
        break;
    }
    sqlite3_result_int64(ctx, r);
}

void FuncionDatepart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    Parte parte;
    Momento m;
    if (!ParteDe(ctx, argv[0], "datepart", parte) || !MomentoDe(ctx, argv[1], m)) return;
    const QDate f = m.Fecha();
    const QTime h = m.Hora();
    int r = 0;
    switch (parte) {
    case Parte::Anio:
        r = f.year();
        break;
    case Parte::Trimestre:
        r = (f.month() - 1) / 3 + 1;
        break;
    case Parte::Mes:
        r = f.month();
        break;
    case Parte::DiaAnio:
        r = f.dayOfYear();
        break;
    case Parte::Dia:
        r = f.day();
        break;
    case Parte::Semana: {
        // Qt numbers Monday 1 to Sunday 7, so "% 7" makes Sunday 0. Week 1 runs from January 1 to
        // the first Saturday. Example: if January 1 is a Saturday, it is week 1 and the next day
        // is week 2.
        const int domingoDelUno = QDate(f.year(), 1, 1).dayOfWeek() % 7; // Sunday = 0
        r = (f.dayOfYear() + domingoDelUno - 1) / 7 + 1;
        break;
    }
    case Parte::DiaSemana:
        // Sunday 7 % 7 + 1 = 1, Monday 2, and so on to Saturday 7.
        r = f.dayOfWeek() % 7 + 1; // Sunday = 1
        break;
    case Parte::Hora:
        r = h.hour();
        break;
    case Parte::Minuto:
        r = h.minute();
        break;
    case Parte::Segundo:
        r = h.second();
        break;
    default:
        // Milisegundo lands here; Ninguna cannot, since ParteDe has already rejected it.
        r = h.msec();
        break;
    }
    sqlite3_result_int(ctx, r);
}

// ---- convert -----------------------------------------------------------------------------
// A date as text in one of SQL Server's CONVERT styles.
QString FormatoEstilo(const Momento& m, int estilo) {
    const QDate f = m.Fecha();
    const QTime h = m.Hora();
    auto F = [&](const char* patron) { return f.toString(QLatin1String(patron)); };
    // In these styles, a number below 100 writes a two-digit year and the same number plus 100
    // writes four digits.
    switch (estilo) {
    case 1:
        return F("MM/dd/yy");
    case 101:
        return F("MM/dd/yyyy");
    case 2:
        return F("yy.MM.dd");
    case 102:
        return F("yyyy.MM.dd");
    case 3:
        return F("dd/MM/yy");
    case 103:
        return F("dd/MM/yyyy");
    case 4:
        return F("dd.MM.yy");
    case 104:
        return F("dd.MM.yyyy");
    case 5:
        return F("dd-MM-yy");
    case 105:
        return F("dd-MM-yyyy");
    case 10:
        return F("MM-dd-yy");
    case 110:
        return F("MM-dd-yyyy");
    case 11:
        return F("yy/MM/dd");
    case 111:
        return F("yyyy/MM/dd");
    case 12:
        return F("yyMMdd");
    case 112:
        return F("yyyyMMdd");
    case 8:
    case 108:
        // Styles 8 and 108 write only the time.
        return h.toString(QStringLiteral("HH:mm:ss"));
    case 23:
        return F("yyyy-MM-dd");
    case 20:
    case 120:
        return F("yyyy-MM-dd") + h.toString(QStringLiteral(" HH:mm:ss"));
    case 21:
    case 121:
        return F("yyyy-MM-dd") + h.toString(QStringLiteral(" HH:mm:ss.zzz"));
    case 126:
        return F("yyyy-MM-dd") + h.toString(QStringLiteral("'T'HH:mm:ss"));
    // Any style not listed, and not only 0 or 100, takes this form.
    default: { // 0 / 100: "mon dd yyyy hh:miAM"
        static const char* const kMeses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const int h12 = h.hour() % 12 == 0 ? 12 : h.hour() % 12;
        // The day and the 12-hour hour are padded with spaces to width 2, and the minutes with
        // zeros. Example: 13:05 gives " 1:05PM", and hour 0 gives "12".
        return QStringLiteral("%1 %2 %3 %4:%5%6")
            .arg(QLatin1String(kMeses[f.month() - 1]))
            .arg(f.day(), 2)
            .arg(f.year())
            .arg(h12, 2)
            .arg(h.minute(), 2, 10, QLatin1Char('0'))
            .arg(h.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
    }
    }
}

// Reads a date written in a CONVERT style (103: dd/mm/yyyy, 101: mm/dd/yyyy, ...), with
// "/", "-" or "." between its numbers and perhaps a time after it; other styles, and none,
// read the store's own forms.
bool LeerConEstilo(const QString& texto, int estilo, Momento& m) {
    const QString t = texto.trimmed();
    // Month-first styles read the first number as the month; day-first styles read the first as
    // the day.
    const bool mesPrimero = estilo == 101 || estilo == 1 || estilo == 110 || estilo == 10;
    const bool diaPrimero = estilo == 103 || estilo == 3 || estilo == 104 || estilo == 4 ||
                            estilo == 105 || estilo == 5;
    // Styles other than the ones named above, and -1 for no style, read the store's forms.
    if (!mesPrimero && !diaPrimero) return LeerMomento(t, m);
    QString p[3];
    qsizetype i = 0;
    for (int k = 0; k < 3; ++k) {
        // Each field takes at most four digits. A field with none fails the read.
        while (i < t.size() && t[i].isDigit() && p[k].size() < 4)
            p[k] += t[i++];
        if (p[k].isEmpty()) return false;
        if (k < 2) {
            // Each of the first two fields must be followed by "/", "-" or ".", and the separators
            // may differ.
            if (i >= t.size() || !(t[i] == u'/' || t[i] == u'-' || t[i] == u'.')) return false;
            ++i;
        }
    }
    // The day and month are one or two digits; the year is exactly two or four.
    if (p[0].size() > 2 || p[1].size() > 2 || (p[2].size() != 2 && p[2].size() != 4)) return false;
    if (p[2].size() == 2)
        p[2] = (p[2].toInt() < 50 ? QStringLiteral("20") : QStringLiteral("19")) + p[2];
    const QString& dia = mesPrimero ? p[1] : p[0];
    const QString& mes = mesPrimero ? p[0] : p[1];
    // The numbers are rebuilt as the ISO form, zero-padded, and whatever follows the third field
    // is appended so that LeerMomento reads any time after it.
    return LeerMomento(QStringLiteral("%1-%2-%3")
                               .arg(p[2])
                               .arg(mes, 2, QLatin1Char('0'))
                               .arg(dia, 2, QLatin1Char('0')) +
                           t.mid(i),
                       m);
}

// convert(type, value [, style]) for the types the system writes: whole and decimal
// numbers, text of any length, dates.
void FuncionConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Only a NULL value gives NULL. The type and style are read either way.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    QString tipo = TextoDe(argv[0]).trimmed().toLower();
    int largo = -1;
    // A type such as "varchar(10)" becomes "varchar" with largo 10. For "varchar(max)", largo
    // stays -1. For "decimal(10,2)", largo takes the precision 10, which the numeric branch does
    // not use.
    const qsizetype paren = tipo.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        // chopped removes the closing ")" only when there is one.
        const QString dentro = tipo.mid(paren + 1).chopped(tipo.endsWith(QLatin1Char(')')));
        bool ok = false;
        largo = dentro.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
        if (!ok) largo = -1; // max, or precision and scale
        tipo = tipo.left(paren).trimmed();
    }
    // A style that is absent or NULL reads as -1.
    const int estilo =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int(argv[2]) : -1;
    sqlite3_value* v = argv[1];
    const int clase = sqlite3_value_type(v);

    if (tipo == u"int" || tipo == u"integer" || tipo == u"bigint" || tipo == u"smallint" ||
        tipo == u"tinyint" || tipo == u"bit") {
        qint64 r = 0;
        if (clase == SQLITE_INTEGER) {
            r = sqlite3_value_int64(v);
        } else if (clase == SQLITE_FLOAT) {
            // Reals truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
            r = static_cast<qint64>(std::trunc(sqlite3_value_double(v)));
        } else {
            bool ok = false;
            // Text must be a whole number once trimmed. "12.5" fails here with SQL Server's
            // message.
            r = TextoDe(v).trimmed().toLongLong(&ok);
            if (!ok)
                return DevolverError(ctx, QStringLiteral("Conversion failed when converting "
                                                         "the varchar value '%1' to data type "
                                                         "%2.")
                                              .arg(TextoDe(v), tipo));
        }
        // Any nonzero value becomes 1 for bit.
        if (tipo == u"bit") r = r != 0;
        return sqlite3_result_int64(ctx, r);
    }
    if (tipo == u"decimal" || tipo == u"numeric" || tipo == u"float" || tipo == u"real" ||
        tipo == u"money" || tipo == u"smallmoney") {
        // Every numeric type becomes a double, so precision, scale and money's four decimals are
        // not applied.
        if (clase == SQLITE_INTEGER || clase == SQLITE_FLOAT)
            return sqlite3_result_double(ctx, sqlite3_value_double(v));
        bool ok = false;
        const double d = TextoDe(v).trimmed().toDouble(&ok);
        if (!ok)
            return DevolverError(ctx, QStringLiteral("Error converting data type varchar to "
                                                     "%1.")
                                          .arg(tipo));
        return sqlite3_result_double(ctx, d);
    }
    if (tipo == u"datetime" || tipo == u"smalldatetime" || tipo == u"datetime2" ||
        tipo == u"date" || tipo == u"time") {
        Momento m;
        // The style picks the day-first or month-first reading for text such as "dd/mm/yyyy".
        if (!LeerConEstilo(TextoDe(v), estilo, m))
            return DevolverError(ctx, QStringLiteral("Conversion failed when converting date "
                                                     "and/or time from character string."));
        if (tipo == u"date")
            m.conHora = false;
        else if (tipo == u"time")
            return DevolverTexto(ctx, m.Hora().toString(QStringLiteral("HH:mm:ss")));
        else if (m.ms == 0)
            m.conHora = false; // a date at midnight is written as the date alone
        // smalldatetime drops seconds and milliseconds.
        if (tipo == u"smalldatetime") m.ms -= m.ms % 60000;
        return DevolverTexto(ctx, Iso(m));
    }
    if (tipo == u"varchar" || tipo == u"nvarchar" || tipo == u"char" || tipo == u"nchar" ||
        tipo == u"text" || tipo == u"ntext" || tipo == u"sysname") {
        QString r;
        Momento m;
        // A style reformats only text that reads as a date. Numbers, and text that is not a date,
        // pass through as they are.
        if (clase == SQLITE_TEXT && estilo >= 0 && LeerMomento(TextoDe(v), m))
            r = FormatoEstilo(m, estilo);
        else
            r = TextoDe(v);
        // With no parenthesis, varchar, nvarchar, char and nchar are cut to 30 characters. Text
        // types such as "text" and "sysname" keep their whole value.
        if (largo < 0 && paren < 0 && (tipo == u"varchar" || tipo == u"nvarchar"))
            largo = 30; // CONVERT's default length
        if (largo < 0 && paren < 0 && (tipo == u"char" || tipo == u"nchar")) largo = 30;
        if (largo >= 0) {
            // char and nchar are then padded with blanks to the full length: char(5) of "ab" gives
            // "ab   ".
            r.truncate(largo);
            if (tipo == u"char" || tipo == u"nchar") r = r.leftJustified(largo, QLatin1Char(' '));
        }
        return DevolverTexto(ctx, r);
    }
    // The value is returned unchanged, with its SQLite type.
    sqlite3_result_value(ctx, v); // a type the system does not write: the value as it is
}

// ---- Text functions ----------------------------------------------------------------------
// len(text): characters, trailing blanks not counted.
void FuncionLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    const unsigned char* s = Utf8(argv[0]);
    // The trailing blanks are trimmed in bytes before counting.
    const int n = RecortarBlancos(s, Bytes(argv[0]));
    int caracteres = 0;
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character. So "á", the
    // bytes C3 A1, counts as 1.
    for (int i = 0; i < n; ++i)
        caracteres += (s[i] & 0xC0) != 0x80;
    sqlite3_result_int(ctx, caracteres);
}

// charindex(sought, text [, start]): 1-based position, 0 when absent; case ignored.
void FuncionCharindex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    const Texto32 aguja = Plegado(Utf8(argv[0]), Bytes(argv[0]));
    const Texto32 pajar = Plegado(Utf8(argv[1]), Bytes(argv[1]));
    // A start below 1 reads as 1, and the result is turned into a 0-based index into the folded
    // characters.
    qsizetype inicio = argc > 2 ? std::max<qint64>(sqlite3_value_int64(argv[2]), 1) - 1 : 0;
    // An empty sought text gives 0, as it does in SQL Server.
    if (aguja.isEmpty()) return sqlite3_result_int(ctx, 0);
    // Positions count characters, not bytes, because both texts are folded into code points.
    for (qsizetype i = inicio; i + aguja.size() <= pajar.size(); ++i)
        if (std::equal(aguja.begin(), aguja.end(), pajar.begin() + i))
            return sqlite3_result_int64(ctx, i + 1);
    sqlite3_result_int(ctx, 0);
}

void FuncionLeftRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    // The user data set at registration picks the function: non-null means left, null means right.
    const bool izquierda = sqlite3_user_data(ctx) != nullptr;
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return DevolverError(ctx,
                             QStringLiteral("Invalid length parameter passed to the %1 "
                                            "function.")
                                 .arg(izquierda ? QLatin1String("left") : QLatin1String("right")));
    const QString s = TextoDe(argv[0]);
    const QList<uint> cp = s.toUcs4(); // whole characters, never half a surrogate pair
    // n beyond the length takes the whole text, and n = 0 gives an empty one.
    const qsizetype k = std::min<qsizetype>(n, cp.size());
    const QList<uint> parte = izquierda ? cp.first(k) : cp.last(k);
    DevolverTexto(
        ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(parte.constData()), parte.size()));
}

// upper and lower beyond ASCII ("á" -> "Á"), as SQL Server's.
void FuncionMayusMinus(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
    const QString s = TextoDe(argv[0]);
    // QString's case mapping covers all of Unicode. Non-null user data means upper.
    DevolverTexto(ctx, sqlite3_user_data(ctx) != nullptr ? s.toUpper() : s.toLower());
}

} // namespace

int RegistrarExtensionesSqlite(sqlite3* db) {
    // Text columns declared COLLATE SQLSERVER compare through CompararSqlServer on this
    // connection.
    int rc = sqlite3_create_collation_v2(db, ColacionSqlServer, SQLITE_UTF8, nullptr,
                                         &CompararSqlServer, nullptr);
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for the same arguments within a statement,
    // so getdate, which reads the clock, is left out of it.
    constexpr int kPura = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The flag is static so its address outlives every connection; only its being non-null
    // matters.
    static int marca = 1; // non-null user data picks left/upper
    const struct {
        const char* nombre;
        int argumentos;
        void (*funcion)(sqlite3_context*, int, sqlite3_value**);
        int opciones;
        void* datos;
    } kFunciones[] = {
        {"like", 2, &FuncionLike, kPura, nullptr},
        {"like", 3, &FuncionLike, kPura, nullptr},
        {"getdate", 0, &FuncionGetdate, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr},
        {"len", 1, &FuncionLen, kPura, nullptr},
        {"charindex", 2, &FuncionCharindex, kPura, nullptr},
        {"charindex", 3, &FuncionCharindex, kPura, nullptr},
        {"year", 1, &FuncionAnio, kPura, nullptr},
        {"month", 1, &FuncionMes, kPura, nullptr},
        {"day", 1, &FuncionDia, kPura, nullptr},
        {"dateadd", 3, &FuncionDateadd, kPura, nullptr},
        {"datediff", 3, &FuncionDatediff, kPura, nullptr},
        {"datepart", 2, &FuncionDatepart, kPura, nullptr},
        {"convert", 2, &FuncionConvert, kPura, nullptr},
        {"convert", 3, &FuncionConvert, kPura, nullptr},
        {"left", 2, &FuncionLeftRight, kPura, &marca},
        {"right", 2, &FuncionLeftRight, kPura, nullptr},
        {"upper", 1, &FuncionMayusMinus, kPura, &marca},
        {"lower", 1, &FuncionMayusMinus, kPura, nullptr},
    };
    for (const auto& f : kFunciones) {
        // Registration stops at the first failure, and that code is returned.
        if (rc != SQLITE_OK) break;
        // Registering "like" with two and three arguments replaces SQLite's built-in LIKE, with
        // and without ESCAPE, on this connection. The same holds for "upper" and "lower".
        rc = sqlite3_create_function_v2(db, f.nombre, f.argumentos, f.opciones, f.datos, f.funcion,
                                        nullptr, nullptr, nullptr);
    }
    return rc;
}

} // namespace ado
