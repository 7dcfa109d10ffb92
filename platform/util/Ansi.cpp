/*
 * Converts single bytes to UTF-16 characters and back. Codes 0x80..0x9F go through the 32-entry
 * table kAlto, and every other code maps to the character of the same number. Encoding runs the
 * same mapping in reverse.
 */
#include "platform/util/Ansi.h"

namespace util {

namespace {
// 0x80..0x9F; the five bytes Windows leaves undefined keep their own value, as
// MultiByteToWideChar maps them.
constexpr char16_t kAlto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QChar CaracterAnsi(int codigo) {
    // Example: code 0x85 yields kAlto[5], while code 0xE9 falls through and becomes U+00E9.
    if (codigo >= 0x80 && codigo <= 0x9F) return QChar(kAlto[codigo - 0x80]);
    return QChar(static_cast<char16_t>(codigo));
}

QString DecodificarAnsi(const QByteArray& bytes) {
    // One character per byte, so the string is sized up front and filled in place; each byte is
    // cast to unsigned first so 0x80..0xFF never turn negative.
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar* destino = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        destino[i] = CaracterAnsi(static_cast<unsigned char>(bytes[i]));
    return texto;
}

bool EsCaracterAnsi(QChar caracter) {
    const char16_t c = caracter.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    for (const char16_t alto : kAlto)
        if (alto == c) return true;
    return false;
}

QByteArray CodificarAnsi(const QString& texto) {
    QByteArray bytes(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        int codigo = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            codigo = c;
        } else {
            // A reverse scan of the table; a character found in neither range nor the table keeps
            // the '?' default, so U+0100 encodes as '?'.
            for (int k = 0; k < 32; ++k)
                if (kAlto[k] == c) codigo = 0x80 + k;
        }
        bytes[i] = static_cast<char>(codigo);
    }
    return bytes;
}

} // namespace util
