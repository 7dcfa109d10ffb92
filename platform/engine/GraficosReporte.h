#pragma once
// The charts stage: one chart per letter the template asks for (T pie, B bar, L line), each
// over the totals of the innermost printed groups, in the order they print.
#include "platform/engine/ArbolTotales.h"
#include "platform/engine/GanchoGraficos.h"

#include <vector>

namespace motor {

struct PlanGraficos {
    QString tipos; // the letters, upper case; empty: no charts
    QString titulo;
    QString serie1, serie2; // captions of the columns col1 and col2
    // The columns charted: col1, col2 and cantidad; -1 where the template has none.
    int columna1 = -1, columna2 = -1, cantidad = -1;
};

std::vector<PedidoGrafico> ArmarGraficos(const Nodo& raiz, size_t niveles,
                                         const ReglasTotales& reglas, const PlanGraficos& plan);

} // namespace motor
