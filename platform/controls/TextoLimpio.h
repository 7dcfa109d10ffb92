#pragma once
// Text boxes whose text becomes a search or a filter: control characters (a NUL, a line break,
// a tab pasted from a spreadsheet) never reach them. A pasted text is cleaned before the box
// cuts it to its length, so "00<NUL>04" pasted into a four-character box gives "0004"; what
// else could bring them (a drop, the selection's middle click, a program's setText) is cleaned
// by the box's validator.
#include <QString>

class QLineEdit;

namespace controles {

// `texto` without its control characters (Unicode category Cc).
QString SinCaracteresDeControl(const QString& texto);

// Keeps control characters out of `caja` from now on.
void AceptarSoloTextoLimpio(QLineEdit* caja);

} // namespace controles
