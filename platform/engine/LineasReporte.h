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

// The headings open at line `i`, outermost first, from the lines' innermost ones.
std::vector<int> AbiertasEn(const std::vector<int>& interior, int i);

// The lines with the headings open at each, kept as one index a line: a report has hundreds of
// thousands of lines and only a few levels.
struct LineasReporte {
    std::vector<Linea> lineas;
    // Per line: the innermost heading open at it (-1: none). A heading's own entry is the one
    // it opens inside, so following the entries gives every open heading.
    std::vector<int> interior;
    std::vector<int> Abiertas(int i) const { return AbiertasEn(interior, i); }
};

// The lines of a tree of `niveles` levels. Without detail, the innermost groups print as one
// line each; without levels, the rows print as detail lines. Ends with "Total general"
// unless the totals keep currencies apart.
LineasReporte ArmarLineas(const Nodo& raiz, const std::vector<Fila>& filas,
                          const std::vector<int>& indices, size_t niveles, bool conDetalle,
                          const ReglasTotales& reglas);

} // namespace motor
