#pragma once
// The laid-out lines: the group tree walked in order into the lines a report prints (group
// headings, detail lines, group totals, the grand total), each with the values it shows and
// the headings open at it, which a page that breaks inside a group repeats. Pages are made
// from these lines apart (DocumentoArmado.h).
#include "platform/engine/ArbolTotales.h"

#include <vector>

namespace motor {

enum class ClaseLinea { Cabecera, Detalle, Pie, LineaGrupo, TotalGeneral };

struct Linea {
    ClaseLinea clase = ClaseLinea::Detalle;
    int nivel = 0;
    QString etiqueta;
    std::vector<double> valores; // per shown column (months first when any)
    int abre = -1;               // Pie: index of its Cabecera
};

struct LineasReporte {
    std::vector<Linea> lineas;
    std::vector<std::vector<int>> abiertas; // per line: the headings open at it, outermost first
};

// The lines of a tree of `niveles` levels. Without detail, the innermost groups print as one
// line each; without levels, the rows print as detail lines. Ends with "Total general"
// unless the totals keep currencies apart.
LineasReporte ArmarLineas(const Nodo& raiz, const std::vector<Fila>& filas,
                          const std::vector<int>& indices, size_t niveles, bool conDetalle,
                          const ReglasTotales& reglas);

} // namespace motor
