#pragma once
// The number forms a report prints: Argentine thousands and decimal marks.
#include <QString>

namespace motor {

// "1.234.567,89"; quantities without needless decimals ("1.234,5", "12").
QString FormatoImporte(double valor);
QString FormatoCantidad(double valor);

} // namespace motor
