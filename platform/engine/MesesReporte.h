#pragma once
// The month columns: a template with a month field shows one column per month its rows fall
// in, in calendar order, before its own columns. A month is held as year * 12 + month - 1.
#include "platform/engine/FilasReporte.h"

#include <QStringList>
#include <vector>

namespace motor {

// Month of a value: 'M/YYYY', a date or a date text; -1 when none.
int MesDe(const Valor& v);

// The months the rows fall in, in order; each row's month becomes its index among them.
std::vector<int> NumerarMeses(std::vector<Fila>& filas);

// The heading of a month's column: "03/2026".
QString TituloDeMes(int mes);

// The four-digit years from `desde` to `hasta` as few patterns as whole decades, centuries and
// millennia allow, "?" standing for any digit: 1998..2021 gives "1998", "1999", "200?", "201?",
// "2020", "2021". At most 9 patterns a digit and side, so any span gives a short selection.
// Empty when the span is empty or leaves 1000..9999.
QStringList PatronesDeAnios(int desde, int hasta);

} // namespace motor
