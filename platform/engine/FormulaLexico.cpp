/*
 * Splits formula text into tokens, one per call to Lexico::Siguiente, which skips blanks and
 * comments, records each token's start and end offsets, and picks a reader by the first character:
 * quoted text, braced name, number or identifier. The lexer keeps its place in pos_, which each
 * token moves past itself, so calls read the text strictly in order. Malformed input raises
 * FallaAnalisis with the offset where the token began. DescribirToken words tokens for error
 * messages, and DentroDeComillasFormula prepares text for a single-quoted literal.
 */
#include "platform/engine/FormulaLexico.h"

#include <cmath>

namespace motor {

namespace {
bool EsLetra(QChar c) {
    return c.isLetter() || c == u'_';
}
bool EsDigitoAscii(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

Token Lexico::Siguiente() {
    const int n = int(texto_.size());
    // Blanks, line ends and "//" comments.
    for (;;) {
        while (pos_ < n && texto_[pos_].isSpace())
            ++pos_;
        // A "//" runs to the line end, then the loop skips blanks again, so several comment lines
        // in a row are all consumed; a lone "/" falls through to the division token.
        if (pos_ + 1 < n && texto_[pos_] == u'/' && texto_[pos_ + 1] == u'/') {
            while (pos_ < n && texto_[pos_] != u'\n' && texto_[pos_] != u'\r')
                ++pos_;
            continue;
        }
        break;
    }
    Token t;
    t.inicio = pos_;
    // At the end the Fin token is empty, with start and end both at the text length, and later
    // calls keep returning Fin.
    if (pos_ >= n) {
        t.clase = ClaseToken::Fin;
        t.fin = pos_;
        return t;
    }
    const QChar c = texto_[pos_];
    // Moves pos_ past the operator's one or two characters and returns a copy of t with its end
    // set.
    auto simple = [&](ClaseToken clase, int largo) {
        t.clase = clase;
        pos_ += largo;
        t.fin = pos_;
        return t;
    };
    switch (c.unicode()) {
    case u'(':
        return simple(ClaseToken::ParentesisA, 1);
    case u')':
        return simple(ClaseToken::ParentesisC, 1);
    case u',':
        return simple(ClaseToken::Coma, 1);
    case u'=':
        return simple(ClaseToken::Igual, 1);
    case u'+':
        return simple(ClaseToken::Mas, 1);
    case u'-':
        return simple(ClaseToken::Menos, 1);
    case u'*':
        return simple(ClaseToken::Por, 1);
    case u'/':
        return simple(ClaseToken::Entre, 1);
    case u'&':
        return simple(ClaseToken::Ampersand, 1);
    case u'<':
        // The two-character operators are tried first, so "<>" is one Distinto token rather than
        // Menor followed by Mayor.
        if (pos_ + 1 < n && texto_[pos_ + 1] == u'>') return simple(ClaseToken::Distinto, 2);
        if (pos_ + 1 < n && texto_[pos_ + 1] == u'=') return simple(ClaseToken::MenorIgual, 2);
        return simple(ClaseToken::Menor, 1);
    case u'>':
        if (pos_ + 1 < n && texto_[pos_ + 1] == u'=') return simple(ClaseToken::MayorIgual, 2);
        return simple(ClaseToken::Mayor, 1);
    case u'\'':
    case u'"':
        return Texto(t, c);
    case u'{':
        return Campo(t);
    default:
        break;
    }
    // A dot starts a number only when a digit follows, so ".5" is a number while a lone "." is an
    // unexpected character.
    if (EsDigitoAscii(c) || (c == u'.' && pos_ + 1 < n && EsDigitoAscii(texto_[pos_ + 1])))
        return Numero(t);
    if (EsLetra(c)) return Identificador(t);
    throw FallaAnalisis{t.inicio, {}, {}, QStringLiteral("carácter inesperado '%1'").arg(c)};
}

// '…' or "…": a doubled quote stands for one quote character.
Token Lexico::Texto(Token& t, QChar comilla) {
    const int n = int(texto_.size());
    // A doubled quote stands for one quote character.
    QString contenido;
    // Scanning begins after the opening quote and only the same quote closes, so 'say "hi"' keeps
    // its double quotes as content and 'it''s' yields it's.
    int i = pos_ + 1;
    for (;;) {
        if (i >= n)
            throw FallaAnalisis{
                t.inicio,
                {},
                {},
                QStringLiteral("texto sin cerrar: falta la comilla %1 final").arg(comilla)};
        if (texto_[i] == comilla) {
            if (i + 1 < n && texto_[i + 1] == comilla) {
                contenido += comilla;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        contenido += texto_[i++];
    }
    t.clase = ClaseToken::Texto;
    t.texto = contenido;
    pos_ = i;
    t.fin = pos_;
    return t;
}

// {Tabla.Campo} or {@Nombre}.
Token Lexico::Campo(Token& t) {
    // The closing brace must come before any further opening brace, so "{a{b}" fails at the first
    // brace instead of taking "a{b" as a name.
    const int cierre = int(texto_.indexOf(u'}', pos_ + 1));
    const int apertura = int(texto_.indexOf(u'{', pos_ + 1));
    if (cierre < 0 || (apertura >= 0 && apertura < cierre))
        throw FallaAnalisis{
            t.inicio, QStringLiteral("'}'"), {}, QStringLiteral("falta la llave de cierre '}'")};
    // Blanks inside the braces are trimmed, and for a formula reference also after the @, so "{ @
    // Total }" names Total.
    const QString dentro = texto_.mid(pos_ + 1, cierre - pos_ - 1).trimmed();
    if (dentro.startsWith(u'@')) {
        t.clase = ClaseToken::RefFormula;
        t.texto = dentro.mid(1).trimmed();
    } else {
        t.clase = ClaseToken::Campo;
        t.texto = dentro;
    }
    // "{}" and "{@}" are rejected at the token's start.
    if (t.texto.isEmpty())
        throw FallaAnalisis{t.inicio, QStringLiteral("un nombre entre las llaves"), {}, {}};
    pos_ = cierre + 1;
    t.fin = pos_;
    return t;
}

// 12, 1.5, .5
Token Lexico::Numero(Token& t) {
    const int n = int(texto_.size());
    int i = pos_;
    while (i < n && EsDigitoAscii(texto_[i]))
        ++i;
    // Only one decimal point is taken: "1.2.3" gives 1.2 and leaves ".3" as the next number. No
    // exponent is read, so "1e5" is 1 followed by the identifier e5.
    if (i < n && texto_[i] == u'.') {
        ++i;
        while (i < n && EsDigitoAscii(texto_[i]))
            ++i;
    }
    t.clase = ClaseToken::Numero;
    t.texto = texto_.mid(pos_, i - pos_);
    t.numero = t.texto.toDouble();
    // A result that is not finite is rejected, and the message shows at most the first 20
    // characters of the literal.
    if (!std::isfinite(t.numero))
        throw FallaAnalisis{t.inicio,
                            {},
                            {},
                            QStringLiteral("desbordamiento: el número %1… no cabe en un Double")
                                .arg(t.texto.left(20))};
    pos_ = i;
    t.fin = pos_;
    return t;
}

Token Lexico::Identificador(Token& t) {
    const int n = int(texto_.size());
    int i = pos_;
    // After the first character any Unicode digit is accepted, unlike numbers, which take only
    // ASCII digits.
    while (i < n && (EsLetra(texto_[i]) || texto_[i].isDigit()))
        ++i;
    t.clase = ClaseToken::Identificador;
    t.texto = texto_.mid(pos_, i - pos_);
    pos_ = i;
    t.fin = pos_;
    return t;
}

QString DentroDeComillasFormula(const QString& texto) {
    // Doubling each single quote lets the text sit between single quotes and read back unchanged
    // through Texto; double quotes are left as they are, so the result suits only single-quoted
    // literals.
    QString r = texto;
    return r.replace(u'\'', QStringLiteral("''"));
}

// Gives the wording for a token in parse error messages, naming literals with their text and
// quoting operators.
QString DescribirToken(const Token& t) {
    switch (t.clase) {
    case ClaseToken::Fin:
        return QStringLiteral("el fin de la fórmula");
    case ClaseToken::Numero:
        return QStringLiteral("el número %1").arg(t.texto);
    case ClaseToken::Texto:
        return QStringLiteral("el texto '%1'").arg(t.texto);
    case ClaseToken::Campo:
        return QStringLiteral("el campo {%1}").arg(t.texto);
    case ClaseToken::RefFormula:
        return QStringLiteral("la fórmula {@%1}").arg(t.texto);
    case ClaseToken::Identificador:
        return QStringLiteral("'%1'").arg(t.texto);
    case ClaseToken::ParentesisA:
        return QStringLiteral("'('");
    case ClaseToken::ParentesisC:
        return QStringLiteral("')'");
    case ClaseToken::Coma:
        return QStringLiteral("','");
    case ClaseToken::Igual:
        return QStringLiteral("'='");
    case ClaseToken::Distinto:
        return QStringLiteral("'<>'");
    case ClaseToken::Menor:
        return QStringLiteral("'<'");
    case ClaseToken::MenorIgual:
        return QStringLiteral("'<='");
    case ClaseToken::Mayor:
        return QStringLiteral("'>'");
    case ClaseToken::MayorIgual:
        return QStringLiteral("'>='");
    case ClaseToken::Mas:
        return QStringLiteral("'+'");
    case ClaseToken::Menos:
        return QStringLiteral("'-'");
    case ClaseToken::Por:
        return QStringLiteral("'*'");
    case ClaseToken::Entre:
        return QStringLiteral("'/'");
    case ClaseToken::Ampersand:
        return QStringLiteral("'&'");
    }
    return {};
}

} // namespace motor
