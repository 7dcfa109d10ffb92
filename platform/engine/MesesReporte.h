#pragma once
// The month columns: a template with a month field shows one column per month its rows fall
// in, in calendar order, before its own columns. A month is held as year * 12 + month - 1.
#include "platform/engine/FilasReporte.h"

#include <vector>

namespace motor {

// Month of a value: 'M/YYYY', a date or a date text; -1 when none.
int MesDe(const Valor& v);

// The months the rows fall in, in order; each row's month becomes its index among them.
std::vector<int> NumerarMeses(std::vector<Fila>& filas);

// The heading of a month's column: "03/2026".
QString TituloDeMes(int mes);

} // namespace motor
