#pragma once
// The group tree with its totals: the rows sorted by their keys, one node per distinct key
// at each level, the innermost nodes holding their rows. Totals come from the bottom up; a
// level ordered by a column's total is reordered and cut to its top N (TopGrupos.h) before
// its parent sums it, so a parent's total covers only the groups it prints.
//
// Rounding: a total is the exact sum of the records it covers, rounded once when it is printed,
// whatever the report groups by or prints above it; so every report of one period shows one
// grand total, the base tables' sum rounded once, as accountants and report engines do.
#include "platform/engine/FilasReporte.h"

#include <cmath>
#include <vector>

namespace motor {

// Sums kept exactly enough to round once to the cent: long double with compensation.
struct Suma {
    long double s = 0, c = 0;
    void Agregar(long double x) {
        const long double t = s + x;
        c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
        s = t;
    }
    void Agregar(const Suma& otra) {
        Agregar(otra.s);
        Agregar(otra.c);
    }
    double Valor() const { return double(s + c); }
};

struct Nodo {
    Valor clave;
    QString etiqueta;
    std::vector<Nodo> hijos;
    std::vector<int> filas; // innermost level: the rows, in order
    std::vector<Suma> totales;
    std::vector<Suma> meses;
};

// What a total is made of: the template's columns (some computed over the others' totals,
// read as {Suma.id}) and the month column, split by month.
struct ReglasTotales {
    size_t columnas = 0;
    int columnaMes = -1; // the column shown per month, or -1
    size_t meses = 0;    // months shown
    // Per column: the formula over the totals, or empty for a column summed from its rows.
    std::vector<FormulaCompilada> deTotales;
    bool general = true; // a grand total over every group prints (false: currencies apart)

    Nodo NuevoNodo(const Valor& clave) const;
    // Adds a row to a node, exactly.
    void Sumar(Nodo& n, const Fila& f) const;
    // The columns computed over totals, in place; NaN where a formula gives no number.
    void CalcularDeTotales(std::vector<double>& v) const;
    // What a line shows: one value per month, then one per column.
    std::vector<double> Valores(const std::vector<Suma>& totales,
                                const std::vector<Suma>& porMes) const;
    std::vector<double> ValoresDeFila(const Fila& f) const;
};

// How a level orders and cuts its groups.
struct NivelArbol {
    int columnaOrden = -1; // groups ordered by this column's total; -1: by their key
    bool descendente = false;
    int top = 0; // keep the first N groups in that order; 0: all
    // The level's key in Fila::claves follows its order key: rows sort by the order key, then
    // by the key, and the groups are named by the key.
    bool conClave = false;
};

// The row indices in report order: by group keys (order keys included), then by the detail order
// (each field ascending or, where `descendente` says so, descending). Stable.
std::vector<int> OrdenarFilas(const std::vector<Fila>& filas, const std::vector<bool>& descendente);

// The tree over `indices` (as OrdenarFilas returns them), with every total.
Nodo ArmarArbol(const std::vector<Fila>& filas, const std::vector<int>& indices,
                const std::vector<NivelArbol>& niveles, const ReglasTotales& reglas);

} // namespace motor
