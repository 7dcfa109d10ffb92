#pragma once
// Where the layout hands a report's charts to the code that draws them. The layout reserves
// a box for each chart a template asks for (one per letter of its chart formula: T pie,
// B bar, L line) over the totals of the innermost printed group, and calls the drawer set
// here, which appends its items (role RolDibujo::Grafico) to the page. With no drawer set the box
// stays empty.
#include "platform/engine/ListaDibujo.h"

#include <QChar>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

namespace motor {

struct TotalGrafico {
    QString etiqueta; // the group's heading text
    double columna1 = 0;
    double columna2 = 0;
    double cantidad = 0;
};

struct PedidoGrafico {
    QChar tipo;             // 'T' pie, 'B' bar, 'L' line
    QString titulo;         // the report's title
    QString serie1, serie2; // captions of the two value columns
    // The outermost group the chart covers ("1 Pesos"), when the report has groups inside
    // groups: one chart per outermost group, so no chart adds up pesos and dollars; empty
    // otherwise.
    QString grupo;
    std::vector<TotalGrafico> totales; // in the order printed
    QRectF rect;                       // the box on the page, in points
};

using DibujanteGraficos = std::function<void(const PedidoGrafico& pedido, PaginaDibujo& salida)>;

// Program-wide drawer (set once at start-up by the charts' code); an empty function removes it.
void FijarDibujanteGraficos(DibujanteGraficos dibujante);
const DibujanteGraficos& DibujanteGraficosActual();

} // namespace motor
