#pragma once
// Top N of a level: its groups ordered by one column's total (as the line prints it, columns
// over totals included), the first N kept. A total that is no number counts as the lowest.
// Groups of equal totals keep their key order.
#include "platform/engine/ArbolTotales.h"

namespace motor {

void OrdenarYRecortar(std::vector<Nodo>& grupos, const NivelArbol& nivel,
                      const ReglasTotales& reglas);

} // namespace motor
