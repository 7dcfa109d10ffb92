/*
 * Sorts one tree level's groups by a column's total and keeps the first `top`. For each group the
 * column totals are copied into a vector and ReglasTotales::CalcularDeTotales fills the columns
 * computed from other totals; the sort key is then read from that vector at columnaOrden. A key
 * that is not finite becomes -HUGE_VAL, and stable_sort keeps ties in their incoming order. Groups
 * are moved, not copied. With columnaOrden below 0 only the cut applies.
 */
#include "platform/engine/TopGrupos.h"

#include <algorithm>

namespace motor {

void OrdenarYRecortar(std::vector<Nodo>& grupos, const NivelArbol& nivel,
                      const ReglasTotales& reglas) {
    if (nivel.columnaOrden >= 0) {
        std::vector<std::pair<double, size_t>> clave;
        for (size_t i = 0; i < grupos.size(); ++i) {
            std::vector<double> v(reglas.columnas);
            for (size_t c = 0; c < reglas.columnas; ++c)
                v[c] = grupos[i].totales[c].Valor();
            reglas.CalcularDeTotales(v);
            const double x = v[size_t(nivel.columnaOrden)];
            // NaN and both infinities become -HUGE_VAL, so they sort last when descending and
            // first when ascending.
            clave.emplace_back(std::isfinite(x) ? x : -HUGE_VAL, i);
        }
        std::stable_sort(clave.begin(), clave.end(), [&](const auto& a, const auto& b) {
            return nivel.descendente ? a.first > b.first : a.first < b.first;
        });
        std::vector<Nodo> ordenados;
        for (const auto& [x, i] : clave)
            ordenados.push_back(std::move(grupos[i]));
        grupos = std::move(ordenados);
    }
    // A `top` of 0 or less keeps every group; with 25 groups and a top of 10 the first 10 after
    // sorting remain.
    if (nivel.top > 0 && int(grupos.size()) > nivel.top) grupos.resize(size_t(nivel.top));
}

} // namespace motor
