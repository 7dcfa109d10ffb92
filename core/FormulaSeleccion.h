#pragma once
// The record-selection formula of the report, built from its range filters.
#include <QString>
#include <vector>

// One range filter of the report.
struct RangoFiltro {
    QString Desde;      // lower bound as typed; empty (after trimming blanks) = none
    QString Hasta;      // upper bound; empty = none
    QString Campo;      // the report field, written verbatim: "{VT_RankingConsumo.FECHA}"
    qint16 Tipo = 0;    // ADO type: 7 date; 5, 4, 2, 20, 6 numbers; any other code text
    qint16 SinTrim = 0; // non-zero: a text field is compared without TrimLeft/TrimRight
    QString Operador; // "AND" or "OR" in any case, joining this row to the ones before; empty = AND
};

// Checks every row and joins one condition per row that has a bound. On a bad row `Mensaje`
// receives the reason followed by the row's field and `Formula` keeps its value; otherwise
// `Formula` receives the joined text and `Mensaje` is not touched. A numeric bound that is
// not a number, and a failure of the date conversion, raise plataforma::ErrorVB.
// A quote inside a text bound is doubled, so that it stays inside its literal.
void ArmarFormulaSeleccion(const std::vector<RangoFiltro>& Filtros, QString& Formula,
                           QString& Mensaje);
