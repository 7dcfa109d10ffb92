#include "platform/engine/GraficosReporte.h"

namespace motor {

namespace {

void Hojas(const Nodo& n, size_t nivel, size_t niveles, const ReglasTotales& reglas,
           const PlanGraficos& plan, std::vector<TotalGrafico>& salida) {
    if (nivel + 1 >= niveles) {
        const auto v = reglas.Valores(n.totales, {});
        auto valor = [&](int i) { return i >= 0 ? v[size_t(i)] : 0.0; };
        salida.push_back(
            {n.etiqueta, valor(plan.columna1), valor(plan.columna2), valor(plan.cantidad)});
        return;
    }
    for (const auto& h : n.hijos)
        Hojas(h, nivel + 1, niveles, reglas, plan, salida);
}

} // namespace

std::vector<PedidoGrafico> ArmarGraficos(const Nodo& raiz, size_t niveles,
                                         const ReglasTotales& reglas, const PlanGraficos& plan) {
    std::vector<PedidoGrafico> graficos;
    if (plan.tipos.isEmpty()) return graficos;
    // The innermost groups, under each outermost one when there are levels inside it (a
    // currency, a business unit): a category bought in two currencies is two bars of two
    // charts, each titled with its group, never two unnamed bars of one.
    std::vector<std::pair<QString, std::vector<TotalGrafico>>> partes;
    if (niveles > 1) {
        for (const auto& h : raiz.hijos) {
            partes.emplace_back(h.etiqueta, std::vector<TotalGrafico>());
            for (const auto& n : h.hijos)
                Hojas(n, 1, niveles, reglas, plan, partes.back().second);
        }
    } else {
        partes.emplace_back(QString(), std::vector<TotalGrafico>());
        if (niveles > 0)
            for (const auto& h : raiz.hijos)
                Hojas(h, 0, niveles, reglas, plan, partes.back().second);
    }
    for (const auto& [grupo, totales] : partes)
        for (QChar letra : plan.tipos)
            if (letra == u'T' || letra == u'B' || letra == u'L') {
                PedidoGrafico g;
                g.tipo = letra;
                g.titulo = plan.titulo;
                g.serie1 = plan.serie1;
                g.serie2 = plan.serie2;
                g.grupo = grupo;
                g.totales = totales;
                graficos.push_back(std::move(g));
            }
    return graficos;
}

} // namespace motor
