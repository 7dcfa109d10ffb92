#pragma once
// Text boxes whose text becomes a search or a filter: control characters (a NUL, a line break,
// a tab pasted from a spreadsheet, DEL, the C1 controls) never reach them, whatever brings
// them: typing, the keyboard's paste, the edit menu's, a drop, the selection's middle click,
// or the program's setText.
//
// Qt cuts a text to the box's maxLength before any validator sees it, so "00<NUL>04" would
// become "00<NUL>0" and then "000". A clean box therefore takes any length itself and its
// validator keeps the length: what an edit brought is cleaned first and then cut to what fits.
#include <QString>

class QLineEdit;

namespace controles {

// `texto` without its control characters (Unicode category Cc: U+0000–U+001F, DEL and
// U+0080–U+009F).
QString SinCaracteresDeControl(const QString& texto);

// What a clean box keeps of an edit that turned `antes` into `despues`, leaving the caret at
// `cursor` (Qt leaves it right after what it inserted).
struct TextoEditado {
    QString texto;
    int cursor = 0;
};
// The text the edit brought loses its control characters and is then cut to the room `largo`
// leaves beside the untouched head and tail; the caret stays right after it. A whole new text
// (a setText) is thus cleaned and then cut to `largo`; a clean edit that fits comes back as it
// was.
TextoEditado LimpiarEdicion(const QString& antes, const QString& despues, int cursor, int largo);

// Keeps control characters out of `caja` from now on. The box's maxLength becomes its clean
// length (read and set it with LargoMaximo and FijarLargoMaximo from now on).
void AceptarSoloTextoLimpio(QLineEdit* caja);

// The longest text `caja` takes: its clean length, or its maxLength when it is no clean box.
int LargoMaximo(const QLineEdit* caja);
// Sets that length; a box that is no clean box gets it as its maxLength.
void FijarLargoMaximo(QLineEdit* caja, int largo);

} // namespace controles
