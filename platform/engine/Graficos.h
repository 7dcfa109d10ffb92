#pragma once
// Charts drawn into the display list, so they show, print and export like the rest of a page.
// A report asks for charts with a text of letters, one chart per letter: T pie, B bar, L line.
// Every item a chart draws carries the role RolDibujo::Grafico.
#include "platform/engine/GanchoGraficos.h"
#include "platform/engine/ListaDibujo.h"

#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

namespace motor {

using DatosGrafico = std::vector<std::pair<QString, double>>;

// The most categories a chart draws one by one; beyond that the smallest (by absolute value)
// are summed into one "Otros" entry, kept last. A pie or a bar row of hundreds of slivers
// cannot be read, and the legend must fit.
inline constexpr int MaximoCategoriasGrafico = 12;

// The categories a chart shows for `datos`: the same list when it is short enough, else the
// largest ones in their original order followed by "Otros".
DatosGrafico CategoriasGrafico(const DatosGrafico& datos);

// Draws one chart of kind `tipo` ('T', 'B' or 'L', either case) inside `area` of `pagina`:
// a frame, the title, the plot and a legend naming each category with its value. An unknown
// letter draws nothing. Pie slices show only positive values; bars and lines show negatives
// below a zero line.
void DibujarGrafico(char tipo, const QString& titulo, const DatosGrafico& datos, const QRectF& area,
                    PaginaDibujo& pagina);

// One chart per known letter of `letras` ("TBL", "B", ...), stacked top to bottom in equal
// shares of `area`. Returns how many charts were drawn.
int DibujarGraficos(const QString& letras, const QString& titulo, const DatosGrafico& datos,
                    const QRectF& area, PaginaDibujo& pagina);

// The engine's chart drawer (FijarDibujanteGraficos): one chart of the request's kind over the
// group totals, titled with the report's title, the series and the group it covers. It charts the
// first amount column (serie1); when that column is zero throughout (amounts not shown) it charts
// the quantities instead.
void DibujarPedidoGrafico(const PedidoGrafico& pedido, PaginaDibujo& salida);

} // namespace motor
