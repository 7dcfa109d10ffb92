/*
 * Reads typed dates without the locale. LeerDigitos takes bounded runs of digits.
 * LeerFechaDiaPrimero picks the compact, ISO or day-first order from how many digits come first,
 * builds a QDate, and passes any trailing time to LeerHora. FechaTecleada uses the typed-field
 * forms and rejects a time.
 */
#include "platform/util/LeerFecha.h"

namespace util {

bool LeerDigitos(QStringView s, qsizetype& pos, int maximo, int& valor, int* leidos) {
    int n = 0;
    valor = 0;
    // Stops at a non-digit or after maximo digits: "20260301" read with maximo 2 gives 20 and
    // leaves pos at 2.
    while (pos < s.size() && n < maximo && s[pos] >= u'0' && s[pos] <= u'9') {
        valor = valor * 10 + (s[pos].unicode() - '0');
        ++pos;
        ++n;
    }
    if (leidos) *leidos = n;
    return n > 0;
}

namespace {

// H:MM[:SS[.fff]] from `p` to the end.
bool LeerHora(QStringView s, qsizetype p, QTime& hora) {
    int h = 0, m = 0, seg = 0, ms = 0, n = 0;
    if (!LeerDigitos(s, p, 2, h) || p >= s.size() || s[p] != u':') return false;
    ++p;
    // Minutes and seconds need exactly two digits, so "9:5" fails, while the hour may have one.
    if (!LeerDigitos(s, p, 2, m, &n) || n != 2) return false;
    if (p < s.size() && s[p] == u':') {
        ++p;
        if (!LeerDigitos(s, p, 2, seg, &n) || n != 2) return false;
        if (p < s.size() && s[p] == u'.') {
            ++p;
            // Each fraction digit is worth a tenth of the one before: ".25" gives 200 + 50 = 250
            // ms. Digits after the third add nothing once escala reaches 0.
            int escala = 100;
            const qsizetype desde = p;
            while (p < s.size() && s[p] >= u'0' && s[p] <= u'9') {
                ms += (s[p].unicode() - '0') * escala;
                escala /= 10;
                ++p;
            }
            if (p == desde) return false;
        }
    }
    if (p != s.size()) return false;
    hora = QTime(h, m, seg, ms);
    return hora.isValid();
}

} // namespace

std::optional<FechaLeida> LeerFechaDiaPrimero(QStringView texto, FormasFecha formas) {
    const QStringView s = texto.trimmed();
    qsizetype p = 0;
    int a = 0, b = 0, c = 0, digitosA = 0, digitosC = 0;
    if (!LeerDigitos(s, p, 8, a, &digitosA)) return std::nullopt;
    int anio = 0, mes = 0, dia = 0;
    // Eight digits with no separator are read as YYYYMMDD: 20260301 gives 2026, 03, 01.
    if (digitosA == 8) {
        if (!formas.compacta) return std::nullopt;
        anio = a / 10000;
        mes = a / 100 % 100;
        dia = a % 100;
    } else {
        if (p >= s.size()) return std::nullopt;
        const QChar sep = s[p];
        // Four leading digits mean ISO order, which always takes "-"; day-first text takes "-"
        // only with formas.guiones.
        const bool iso = digitosA == 4;
        if (!(sep == u'/' || (sep == u'-' && (iso || formas.guiones)))) return std::nullopt;
        ++p;
        // The second separator must match the first, so "1/3-2026" fails.
        if (!LeerDigitos(s, p, 2, b) || p >= s.size() || s[p] != sep) return std::nullopt;
        ++p;
        if (!LeerDigitos(s, p, 4, c, &digitosC)) return std::nullopt;
        if (iso) {
            if (digitosC > 2) return std::nullopt;
            anio = a;
            mes = b;
            dia = c;
        } else {
            if (digitosA > 2) return std::nullopt;
            // Example: "1/3/26" is 2026 and "1/3/45" is 1945.
            if (digitosC == 2 && formas.anioCorto)
                c += c < 30 ? 2000 : 1900;
            else if (digitosC != 4)
                return std::nullopt;
            anio = c;
            mes = b;
            dia = a;
        }
    }
    FechaLeida r;
    r.fecha = QDate(anio, mes, dia);
    // QDate rejects impossible days, so "31/2/2026" ends here.
    if (!r.fecha.isValid()) return std::nullopt;
    if (p == s.size()) return r;
    if (s[p] == u'T') {
        ++p;
    } else if (s[p] == u' ') {
        while (p < s.size() && s[p] == u' ')
            ++p;
    } else {
        return std::nullopt;
    }
    if (!LeerHora(s, p, r.hora)) return std::nullopt;
    r.conHora = true;
    return r;
}

QDate FechaTecleada(QStringView texto) {
    const auto leida = LeerFechaDiaPrimero(texto, kFormasTecleadas);
    return leida && !leida->conHora ? leida->fecha : QDate();
}

} // namespace util
