#pragma once
// A report run as a plan: from the request alone (the template, the formulas, the selection
// and the kind of connection), everything the run will do — the heading texts, the columns
// and group levels that show, the statement and its parameters, the formulas each row is
// read with, how totals and top-N are made, the charts. Planning reads no data; the stages
// carry the plan out apart: ConsultaReporte (statement) → FilasReporte (rows) → MesesReporte
// (month columns) → ArbolTotales with TopGrupos (group tree with totals) → LineasReporte
// (laid-out lines) → GraficosReporte (charts) → DocumentoArmado (pages).
//
// Planning is itself in stages, each a function of the template and the formulas (read
// through AnalisisPlantilla, which names the part of the template at fault): which columns
// show, which levels, which formulas each record reads, the selection's split, the fields the
// statement reads and sums, then the compiled forms, totals, levels and charts.
#include "platform/engine/AnalisisPlantilla.h"
#include "platform/engine/ArbolTotales.h"
#include "platform/engine/ConsultaReporte.h"
#include "platform/engine/DocumentoArmado.h"
#include "platform/engine/FilasReporte.h"
#include "platform/engine/GraficosReporte.h"
#include "platform/engine/Reporte.h"

namespace motor {

struct PlanReporte {
    QString plantilla; // the template's name
    QString titulo, subtitulo, empresa, parametros, etiquetaTitulo;
    bool apaisada = false;

    ConsultaReporte consulta;
    int pendientes = 0; // selection parts evaluated per record
    LecturaFilas lectura;
    std::vector<bool> descendente; // per detail order field

    std::vector<NivelArbol> niveles;               // the active group levels, outermost first
    bool conDetalle = true;                        // detail lines print
    ReglasTotales totales;                         // `meses` is set once the rows are read
    ClaseColumna claseMes = ClaseColumna::Importe; // the month columns' class
    std::vector<ColumnaMostrada> columnas;         // the template's columns that show
    PlanGraficos graficos;
};

// Throws plataforma::ErrorVB naming the template (and the formula at fault).
PlanReporte PlanearReporte(const PedidoReporte& pedido);

// ---- The stages --------------------------------------------------------------------------

// The template's columns whose condition holds, in order.
std::vector<ColumnaPlantilla> ColumnasActivas(AnalisisPlantilla& an,
                                              const std::vector<ColumnaPlantilla>& columnas);

// Which group levels exist: a level's condition holds, the formulas it names under "con"
// read a field of the data and those under "sin" read none. Detail lines print when the
// template says so, or when no level exists.
struct NivelesActivos {
    std::vector<size_t> grupos; // indices into the template's groups, outermost first
    bool conDetalle = true;
};
NivelesActivos PlanearNiveles(AnalisisPlantilla& an, const Plantilla& pl,
                              const ConjuntoFormulas& formulas);

// A formula read per record, with the part of the template it comes from.
struct FormulaLeida {
    QString contexto;
    ArbolFormula arbol; // null: none (a column over totals, no detail)
};

// What each record is read with: the active levels' keys, the columns' values, the detail's
// order (the template's, then the run's sort fields) and label, and the month.
struct FormulasDeRegistro {
    std::vector<FormulaLeida> claves; // per level its key, after its order key where it has one
    std::vector<bool> conClave;       // per level: an order key before its key
    std::vector<FormulaLeida> valores;
    std::vector<FormulaLeida> ordenes;
    std::vector<bool> descendente; // per detail order field
    FormulaLeida texto, mes;
    int columnaMes = -1; // the column shown per month
    ClaseColumna claseMes = ClaseColumna::Importe;
};
// `pl` holds only the columns that show.
FormulasDeRegistro PlanearFormulas(AnalisisPlantilla& an, const Plantilla& pl,
                                   const NivelesActivos& niveles, const QStringList& orden);

// The selection formula split: what translates is the WHERE, the rest is read per record.
struct SeleccionPlan {
    TraduccionSql sql;
    QSet<QString> aliasSeleccion; // sources the WHERE reads, lower case
};
SeleccionPlan PlanearSeleccion(AnalisisPlantilla& an, const Plantilla& pl, const QString& seleccion,
                               const ConjuntoFormulas& formulas, bool embebido);

// The fields the statement reads, and which of them it sums: those only the value columns
// read, while every column stays affine in them.
CamposConsulta PlanearCampos(AnalisisPlantilla& an, const FormulasDeRegistro& f,
                             const SeleccionPlan& seleccion, bool detalle);

// The formulas compiled against the statement's schema.
LecturaFilas PlanearLectura(AnalisisPlantilla& an, const Plantilla& pl, const FormulasDeRegistro& f,
                            const SeleccionPlan& seleccion, const ConsultaReporte& consulta,
                            const ConjuntoFormulas& formulas);

// Totals: the columns over the totals of the other columns, the month column.
ReglasTotales PlanearTotales(AnalisisPlantilla& an, const Plantilla& pl,
                             const ConjuntoFormulas& formulas, int columnaMes);

// Amounts in each currency's own money: when the template says so, the currency becomes the
// outermost level (added to `pl`'s groups unless the outermost active level already is it).
// True when currencies are kept apart, so no grand total may add them.
bool SepararMonedas(AnalisisPlantilla& an, Plantilla& pl, const ConjuntoFormulas& formulas,
                    NivelesActivos& niveles);

// The active levels' order and top N; `conClave` as PlanearFormulas gave it.
std::vector<NivelArbol> PlanearOrdenNiveles(AnalisisPlantilla& an, const Plantilla& pl,
                                            const NivelesActivos& niveles,
                                            const std::vector<bool>& conClave = {});

// The charts, when the template has them and they show.
PlanGraficos PlanearGraficos(AnalisisPlantilla& an, const Plantilla& pl, const QString& titulo);

} // namespace motor
