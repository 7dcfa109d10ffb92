#pragma once
// A report run as a plan: from the request alone (the template, the formulas, the selection
// and the kind of connection), everything the run will do — the heading texts, the columns
// and group levels that show, the statement and its parameters, the formulas each row is
// read with, how totals and top-N are made, the charts. Planning reads no data; the stages
// carry the plan out apart: ConsultaReporte (statement) → FilasReporte (rows) → MesesReporte
// (month columns) → ArbolTotales with TopGrupos (group tree with totals) → LineasReporte
// (laid-out lines) → GraficosReporte (charts) → DocumentoArmado (pages).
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

} // namespace motor
