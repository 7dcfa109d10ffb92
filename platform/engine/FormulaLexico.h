#pragma once
// The scanner of the formula language: one pass over the text, one token at a time. Every
// token carries where it starts and ends, so that errors can point into the formula.
#include <QString>

namespace motor {

enum class ClaseToken : quint8 {
    Fin,
    Numero,
    Texto,         // '…' or "…", quotes already undoubled in `texto`
    Campo,         // {Tabla.Campo}: `texto` holds what stands between the braces, trimmed
    RefFormula,    // {@Nombre}: `texto` holds the name
    Identificador, // names, keywords and functions; the parser tells them apart
    ParentesisA,
    ParentesisC,
    Coma,
    Igual,
    Distinto,
    Menor,
    MenorIgual,
    Mayor,
    MayorIgual,
    Mas,
    Menos,
    Por,
    Entre,
    Ampersand,
};

struct Token {
    ClaseToken clase = ClaseToken::Fin;
    int inicio = 0; // offset of the first character
    int fin = 0;    // offset just past the last character
    QString texto;
    double numero = 0;
};

// Raised by the scanner and the parser; the public entry points turn it into a diagnosis.
struct FallaAnalisis {
    int inicio;         // offset in the formula
    QString esperado;   // what was expected ("')'", "una expresión"); may be empty
    QString encontrado; // what stood there instead
    QString mensaje;    // the whole message when it is not a plain "expected"
};

class Lexico {
public:
    explicit Lexico(const QString& texto) : texto_(texto) {}
    // The next token; throws FallaAnalisis on text it cannot read.
    Token Siguiente();

private:
    Token Texto(Token& t, QChar comilla);
    Token Campo(Token& t);
    Token Numero(Token& t);
    Token Identificador(Token& t);

    const QString& texto_;
    int pos_ = 0;
};

// How a token is shown in a message: "'then'", "el fin de la fórmula", …
QString DescribirToken(const Token& t);

// A text to write between single quotes in a formula: its quotes doubled, as the scanner
// reads them back, so that it can never close its literal.
QString DentroDeComillasFormula(const QString& texto);

} // namespace motor
