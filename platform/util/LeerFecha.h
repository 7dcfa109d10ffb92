#pragma once
// Reading a date as users type it: day first (D/M/YYYY), whatever the machine's locale, or
// ISO (YYYY-MM-DD), with an optional time. The one reader of typed dates; each caller keeps
// its own output form. VB's #…# literals, which are month first, are read apart (by the
// SQL tokenizer).
#include <QDate>
#include <QStringView>
#include <QTime>
#include <optional>

namespace util {

struct FechaLeida {
    QDate fecha;
    QTime hora = QTime(0, 0); // midnight when none was written
    bool conHora = false;
};

// The forms a caller takes besides D/M/YYYY and YYYY-M-D.
struct FormasFecha {
    bool anioCorto = false; // D/M/YY: 00-29 are 2000-2029, 30-99 are 1930-1999
    bool guiones = false;   // D-M-YYYY
    bool compacta = false;  // YYYYMMDD
};

// D/M/YYYY (day and month of one or two digits), YYYY-M-D or YYYY/M/D, and the forms of
// `formas`; each optionally followed by blanks or a "T" and H:MM[:SS[.fff]]. Blanks around
// the text are ignored. Nullopt when it is none of them, or no valid date and time.
std::optional<FechaLeida> LeerFechaDiaPrimero(QStringView texto, FormasFecha formas = {});

// The forms of a date typed in a form's date field: D/M/YYYY, D-M-YYYY, D/M/YY, D-M-YY
// ("1-3-26" is 01/03/2026) or YYYY-M-D, without a time.
inline constexpr FormasFecha kFormasTecleadas{true, true, false};

// A date typed in a form's date field (kFormasTecleadas); an invalid QDate when it is none.
QDate FechaTecleada(QStringView texto);

// Reads 1 to `maximo` decimal digits at `pos`, which moves past them; false when there are
// none. `leidos`, when given, receives how many there were.
bool LeerDigitos(QStringView s, qsizetype& pos, int maximo, int& valor, int* leidos = nullptr);

} // namespace util
