#pragma once
// The suite's one text order, SQL Server's default for its databases: letter case ignored,
// trailing blanks ignored, an accented letter right after its bare letter (the accent only
// breaks a tie: "a" < "á" < "ab" < "b"), and "ñ" a letter of its own between "n" and "o".
// The embedded store's collation and LIKE, the formula evaluator and the selection-formula
// builder all call it, so that a WHERE and the evaluation of the same formula agree.
#include <QLatin1String>
#include <QStringView>

namespace util {

// A name the program spells itself (a table, field, template or option name) against the
// text read or typed: equal when only the letter case differs. Not the order below: accents
// and trailing blanks count here, as they do in a name.
inline bool Igual(QStringView texto, const char* nombre) {
    return texto.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

// <0, 0 or >0.
int CompararTextoSuite(QStringView a, QStringView b);
// The same on UTF-8 text; a malformed byte stands for itself.
int CompararTextoSuite(const unsigned char* a, qsizetype na, const unsigned char* b, qsizetype nb);

// What LIKE compares character by character: the character without its letter case.
char32_t SinMayusculas(char32_t c);
// The character's place in the order, accents and case aside ("Á" and "a" share it; "ñ"
// has its own): what a range [a-z] of a LIKE pattern compares.
char32_t PesoPrimario(char32_t c);

// One character of UTF-8 text at `i`, which moves past it; a malformed byte stands for itself.
char32_t LeerUtf8(const unsigned char* s, qsizetype n, qsizetype& i);

} // namespace util
