/*
 * Converts typed text to numbers strictly, raising plataforma::ErrorVB codes instead of returning
 * defaults: a regular expression checks the shape, and RedondearEntero rounds and range-checks the
 * integer forms. DiasDelMes builds on the 16-bit conversion and rolls out-of-range months into
 * neighbouring years. AdaptarSQLOracle rewrites a TOP query by reading the ado::dialecto tokens,
 * and turns a lone LEN into LENGTH. SepararTexto and RecortarBlancos are plain text cutters.
 */
#include "core/TextoUtil.h"

#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/ado/Tokenizador.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/Utilidades.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

using plataforma::ErrorVB;
namespace ErroresVB = plataforma::ErroresVB;

namespace {
[[noreturn]] void TipoIncompatible() {
    throw ErrorVB(ErroresVB::TipoIncompatible, QStringLiteral("No coinciden los tipos"));
}
[[noreturn]] void Desbordamiento() {
    throw ErrorVB(ErroresVB::Desbordamiento, QStringLiteral("Desbordamiento"));
}

// Round half to even, within the limits; otherwise overflow.
qint64 RedondearEntero(double x, double minimo, double maximo) {
    // For example, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    const double r = std::nearbyint(x); // the default rounding mode is to nearest even
    // The test is written negated so that a NaN, which fails every comparison, also counts as
    // overflow.
    if (!(r >= minimo && r <= maximo)) Desbordamiento();
    return qint64(r);
}
} // namespace

double NumeroDeTexto(const QString& texto) {
    // Only blanks (no tabs) may surround the number. " +.5 " and "12." pass; "1e3", "1,5", "." and
    // "" raise type mismatch.
    static const QRegularExpression forma(QStringLiteral("^ *[+-]?(\\d+(\\.\\d*)?|\\.\\d+) *$"));
    if (!forma.match(texto).hasMatch()) TipoIncompatible();
    bool ok = false;
    const double n = texto.trimmed().toDouble(&ok);
    // A digit string too long for a double comes back either as not ok or as infinite, and both
    // cases count as overflow.
    if (!ok || !std::isfinite(n)) Desbordamiento();
    return n;
}

qint16 EnteroDeTexto(const QString& texto) {
    // For example, "32767.5" rounds to 32768 and overflows, while "-32768.5" rounds to the even
    // -32768 and is accepted.
    return qint16(RedondearEntero(NumeroDeTexto(texto), -32768, 32767));
}

qint64 EnteroLargoDeTexto(const QString& texto) {
    static const QRegularExpression entero(QStringLiteral("^ *[+-]?\\d+ *$"));
    // Whole-number text is parsed directly as a 64-bit integer, so values above 2^53 keep every
    // digit. Text beyond 64 bits fails toLongLong and counts as overflow.
    if (entero.match(texto).hasMatch()) {
        bool ok = false;
        const qint64 n = texto.trimmed().toLongLong(&ok);
        if (!ok) Desbordamiento();
        return n;
    }
    // Doubles reach 2^63 exactly only as its upper limit, which is itself out of range.
    return RedondearEntero(NumeroDeTexto(texto), -9223372036854775808.0,
                           std::nextafter(9223372036854775808.0, 0.0));
}

QString AdaptarSQLOracle(const QString& Texto) {
    return AdaptarSQLOracle(Texto, gDBPrincipal().gConnString);
}

QString AdaptarSQLOracle(const QString& Texto, const QString& CadenaConexion) {
    if (!EsCadenaOracle(CadenaConexion)) return Texto;
    // Text of two or more words only goes to the TOP rewrite; the LEN replacement applies only to
    // text of fewer words.
    if (util::UtilidadesGlobal().ContarPalabras(Texto) >= 2) {
        // TOP as the tokenizer reads it: never inside a literal or a name such as "laptop".
        namespace d = ado::dialecto;
        std::vector<d::Token> tokens;
        try {
            tokens = d::Tokenizar(Texto);
        } catch (const ErrorVB&) {
            return Texto; // unreadable text: the server refuses it as it stands
        }
        const auto top = std::find_if(tokens.begin(), tokens.end(), [](const d::Token& t) {
            return t.tipo == d::TipoToken::Palabra && t.clave == d::Clave::Top;
        });
        // TOP must be followed by a blank token, so "top(5)" or a TOP at the very end comes back
        // unchanged.
        if (top == tokens.end() || top + 1 == tokens.end() ||
            (top + 1)->tipo != d::TipoToken::Espacio)
            return Texto;
        const qsizetype p = top->inicio;
        const QString cabeza = Texto.left(p);
        // Skips the three letters of the TOP keyword. Trace: "select top 5 * from t" gives cabeza
        // "select ", resto " 5 * from t", and estrella 3. The result is "select  *  from t WHERE
        // ROWNUM <=  5 ".
        const QString resto = Texto.mid(p + 3);
        // This is the first "*" anywhere after TOP, whatever token it belongs to.
        const qsizetype estrella = resto.indexOf(u'*');
        if (estrella < 0)
            throw ErrorVB(ErroresVB::LlamadaInvalida,
                          QStringLiteral("Llamada a procedimiento o argumento no válidos"));
        return cabeza + QStringLiteral(" * ") + resto.mid(estrella + 1) +
               QStringLiteral(" WHERE ROWNUM <= ") + resto.left(estrella);
    }
    // Matches only when the whole text is the word, in any letter case.
    if (Texto.compare(QStringLiteral("LEN"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("LENGTH");
    return Texto;
}

void SepararTexto(QString& Texto, const QString& Separador, QStringList& Partes) {
    // Starts with one empty slot, so an empty Texto leaves Partes as a single empty string.
    Partes = QStringList{QString()};
    while (!Texto.isEmpty()) {
        qsizetype largo = 1; // an empty separator cuts one character at a time
        qsizetype salto = 1;
        if (!Separador.isEmpty()) {
            const qsizetype k = Texto.indexOf(Separador, 0, Qt::CaseInsensitive);
            largo = k < 0 ? Texto.size() : k;
            salto = largo + Separador.size();
        }
        Partes.last() = Texto.left(largo);
        // A trailing separator adds no extra piece. Trace: "a,b," gives ["a","b",""], and "a,,b"
        // gives ["a","","b",""].
        Texto = salto >= Texto.size() ? QString() : Texto.mid(salto);
        Partes.append(QString());
    }
}

qint16 DiasDelMes(const QString& Mes, const QString& Anio) {
    // Both texts go through EnteroDeTexto, so "2.5" becomes 2 and values beyond 16 bits raise 6.
    const qint64 mes = EnteroDeTexto(Mes);
    qint64 anio = EnteroDeTexto(Anio);
    // Month 13 is January of the next year, 0 December of the year before.
    qint64 m0 = mes - 1;
    // This is floor division on the zero-based month. Mes 13 gives m0 12, so the year goes up by
    // one and m0 becomes 0 (January). Mes 0 gives m0 -1, so the year goes down by one and m0
    // becomes 11 (December).
    anio += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    static const int dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m0 == 1) {
        // Gregorian rule, applied after any year roll. Anio 1900 gives 28 and 2000 gives 29; Mes
        // 14 with Anio 2023 is February 2024, which gives 29.
        const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
        return bisiesto ? 29 : 28;
    }
    return qint16(dias[m0]);
}

QString RecortarBlancos(const QString& texto) {
    qsizetype desde = 0, hasta = texto.size();
    // Only U+0020 is removed; tabs and line breaks stay, unlike QString::trimmed.
    while (desde < hasta && texto[desde] == u' ')
        ++desde;
    while (hasta > desde && texto[hasta - 1] == u' ')
        --hasta;
    return texto.mid(desde, hasta - desde);
}
