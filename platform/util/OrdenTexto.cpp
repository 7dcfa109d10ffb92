#include "platform/util/OrdenTexto.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace util {

char32_t LeerUtf8(const unsigned char* s, qsizetype n, qsizetype& i) {
    const unsigned c = s[i];
    auto cont = [&](int k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    if (c < 0x80) {
        ++i;
        return c;
    }
    if (c >= 0xC2 && c < 0xE0 && cont(1)) {
        const char32_t r = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
        i += 2;
        return r;
    }
    if (c >= 0xE0 && c < 0xF0 && cont(1) && cont(2)) {
        const char32_t r = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        i += 3;
        return r;
    }
    if (c >= 0xF0 && c < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const char32_t r = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) |
                           ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
        i += 4;
        return r;
    }
    ++i;
    return c;
}

namespace {

// Sort weights of one character: the primary weight ignores case and accents, the secondary
// one case only. Primary weights are twice the bare letter, so that "ñ" fits between "n"
// and "o".
struct Pesos {
    char32_t primario;
    char32_t secundario;
};

constexpr char32_t kFinTabla = 0x250; // Latin-1 and Latin Extended-A/B

struct TablaPesos {
    std::array<Pesos, kFinTabla> p{};
    TablaPesos() {
        for (char32_t c = 0; c < kFinTabla; ++c) {
            const char32_t plegado = QChar::toCaseFolded(c);
            char32_t base = plegado;
            if (plegado == U'ñ') {
                p[c] = {U'n' * 2 + 1, plegado};
                continue;
            }
            if (QChar::decompositionTag(plegado) == QChar::Canonical) {
                const QString d = QChar::decomposition(plegado);
                if (!d.isEmpty()) base = QChar::toCaseFolded(char32_t(d.at(0).unicode()));
            }
            p[c] = {base * 2, plegado};
        }
    }
};

inline unsigned MinusculaAscii(unsigned c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

inline Pesos PesosDe(char32_t c) {
    if (c < 0x80) {
        const char32_t l = MinusculaAscii(c);
        return {l * 2, l};
    }
    static const TablaPesos tabla;
    if (c < kFinTabla) return tabla.p[c];
    const char32_t plegado = QChar::toCaseFolded(c);
    return {plegado * 2, plegado};
}

// UTF-16 and UTF-8 text read the same way.
struct Utf16 {
    using Unidad = char16_t;
    static char32_t Leer(const char16_t* s, qsizetype n, qsizetype& i) {
        const char16_t c = s[i++];
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(s[i]))
            return QChar::surrogateToUcs4(c, s[i++]);
        return c;
    }
    static bool Continua(char16_t c) { return QChar::isLowSurrogate(c); }
};
struct Utf8 {
    using Unidad = unsigned char;
    static char32_t Leer(const unsigned char* s, qsizetype n, qsizetype& i) {
        return LeerUtf8(s, n, i);
    }
    static bool Continua(unsigned char c) { return (c & 0xC0) == 0x80; }
};

template <class T> qsizetype SinBlancosFinales(const T* s, qsizetype n) {
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

template <class T> bool SoloBlancos(const T* s, qsizetype n) {
    for (qsizetype k = 0; k < n; ++k)
        if (s[k] != ' ') return false;
    return true;
}

// The whole comparison, character by character.
template <class L>
int CompararCompleto(const typename L::Unidad* a, qsizetype n1, const typename L::Unidad* b,
                     qsizetype n2) {
    n1 = SinBlancosFinales(a, n1);
    n2 = SinBlancosFinales(b, n2);
    int desempate = 0;
    qsizetype i = 0, j = 0;
    while (i < n1 && j < n2) {
        const Pesos pa = PesosDe(L::Leer(a, n1, i));
        const Pesos pb = PesosDe(L::Leer(b, n2, j));
        if (pa.primario != pb.primario) return pa.primario < pb.primario ? -1 : 1;
        if (desempate == 0 && pa.secundario != pb.secundario)
            desempate = pa.secundario < pb.secundario ? -1 : 1;
    }
    if (i < n1) return 1;
    if (j < n2) return -1;
    return desempate;
}

// The common case, ASCII keys (codes padded with blanks), in one pass without decoding or
// trimming first; anything beyond ASCII that decides the order goes to the whole comparison,
// which this equals on every input.
template <class L>
int Comparar(const typename L::Unidad* a, qsizetype n1, const typename L::Unidad* b, qsizetype n2) {
    const qsizetype n = std::min(n1, n2);
    qsizetype k = 0;
    if constexpr (sizeof(typename L::Unidad) == 1 && std::endian::native == std::endian::little) {
        // Equal bytes (the blanks that pad codes, shared prefixes) eight at a time.
        while (k + 8 <= n) {
            std::uint64_t x, y;
            std::memcpy(&x, a + k, 8);
            std::memcpy(&y, b + k, 8);
            if (x != y) {
                k += std::countr_zero(x ^ y) / 8;
                break;
            }
            k += 8;
        }
    }
    for (; k < n; ++k) {
        const unsigned ca = a[k], cb = b[k];
        if (ca == cb) continue;
        if ((ca | cb) >= 0x80 || (k > 0 && unsigned(a[k - 1]) >= 0x80))
            return CompararCompleto<L>(a, n1, b, n2);
        const unsigned la = MinusculaAscii(ca), lb = MinusculaAscii(cb);
        if (la == lb) continue;
        // A blank that only trailing blanks follow ends its text: the other one is longer.
        if (ca == ' ' && SoloBlancos(a + k, n1 - k)) return -1;
        if (cb == ' ' && SoloBlancos(b + k, n2 - k)) return 1;
        return la < lb ? -1 : 1;
    }
    if (n1 == n2) return 0;
    const typename L::Unidad* resto = n1 > n2 ? a + n : b + n;
    // The shorter text ends inside a character of the longer one: only decoding tells.
    if (L::Continua(resto[0])) return CompararCompleto<L>(a, n1, b, n2);
    if (SoloBlancos(resto, n1 > n2 ? n1 - n2 : n2 - n1)) return 0;
    return n1 > n2 ? 1 : -1;
}

} // namespace

int CompararTextoSuite(QStringView a, QStringView b) {
    return Comparar<Utf16>(a.utf16(), a.size(), b.utf16(), b.size());
}

int CompararTextoSuite(const unsigned char* a, qsizetype na, const unsigned char* b, qsizetype nb) {
    return Comparar<Utf8>(a, na, b, nb);
}

char32_t SinMayusculas(char32_t c) {
    return PesosDe(c).secundario;
}

char32_t PesoPrimario(char32_t c) {
    return PesosDe(c).primario;
}

} // namespace util
