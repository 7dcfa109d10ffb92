/*
 * Turns one report request into a laid-out document. It checks the template's formula expansion,
 * plans the run, and passes every statement of the plan through the request's rewriter. It then
 * reads the rows, numbers the months, sorts the rows and builds the group tree, which ArmarLineas
 * and ArmarGraficos turn into lines and charts. Each stage takes the previous one's plain value,
 * and the plan carries the settings between them. The diagnostic is filled after the read, so it
 * holds the statement as rewritten and the count of rows read.
 */
#include "platform/engine/Reporte.h"

#include "platform/engine/LineasReporte.h"
#include "platform/engine/MesesReporte.h"
#include "platform/engine/PlanReporte.h"

#include <QDate>

namespace motor {

std::shared_ptr<DocumentoReporte> ArmarReporte(const PedidoReporte& pedido,
                                               DiagnosticoDatos* diagnostico) {
    ComprobarExpansionPlantilla(pedido.plantilla, pedido.formulas);
    PlanReporte plan = PlanearReporte(pedido);
    // The rewriter runs on the main statement, on the ungrouped variant when there is one, and on
    // each of the `unicas` statements. This happens before SentenciaAEjecutar picks the statement
    // to run, so whichever one it picks has already been rewritten.
    if (pedido.reescribir) {
        plan.consulta.sql = pedido.reescribir(plan.consulta.sql);
        if (!plan.consulta.sqlSinReagrupar.isEmpty())
            plan.consulta.sqlSinReagrupar = pedido.reescribir(plan.consulta.sqlSinReagrupar);
        for (auto& u : plan.consulta.unicas)
            u.sql = pedido.reescribir(u.sql);
    }
    const QString sql = SentenciaAEjecutar(plan.consulta, pedido.conexion, plan.plantilla);
    // The result's rows become the report's as they arrive: the result is never held whole.
    qint64 leidas = 0;
    std::vector<Fila> filas =
        LeerFilas(plan.lectura, sql, plan.consulta.parametros, pedido.conexion, &leidas);
    // A null diagnostic skips this step; the run itself does not depend on it.
    if (diagnostico) {
        diagnostico->sql = sql;
        diagnostico->parametros = int(plan.consulta.parametros.size());
        diagnostico->agrupadoEnSql = plan.consulta.agrupada;
        diagnostico->sumaAntesDeUnir = plan.consulta.sumaAntesDeUnir;
        diagnostico->pendientes = plan.pendientes;
        diagnostico->filasLeidas = leidas;
    }
    // The months are numbered from the rows as read, before sorting. Their count goes into
    // plan.totales before ArmarArbol and ArmarLineas, which both receive those totals rules.
    const std::vector<int> meses = NumerarMeses(filas);
    plan.totales.meses = meses.size();
    const std::vector<int> indices = OrdenarFilas(filas, plan.descendente);
    const Nodo raiz = ArmarArbol(filas, indices, plan.niveles, plan.totales);

    // The document is filled field by field from the plan; the date is the day the report is
    // built, as dd/MM/yyyy.
    auto reporte = std::make_shared<ReporteArmado>();
    reporte->titulo = plan.titulo;
    reporte->subtitulo = plan.subtitulo;
    reporte->empresa = plan.empresa;
    reporte->parametros = plan.parametros;
    reporte->etiquetaTitulo = plan.etiquetaTitulo;
    reporte->apaisada = plan.apaisada;
    reporte->fechaImpresion = QDate::currentDate().toString(u"dd/MM/yyyy"_qs);
    // One column per month of the month column, then the template's columns.
    for (int m : meses)
        reporte->columnas.push_back({TituloDeMes(m), plan.claseMes, 46});
    reporte->columnas.insert(reporte->columnas.end(), plan.columnas.begin(), plan.columnas.end());
    // ArmarLineas walks the same tree, rows and sort indices that ArmarArbol used, so line order
    // matches group order.
    LineasReporte lineas =
        ArmarLineas(raiz, filas, indices, plan.niveles.size(), plan.conDetalle, plan.totales);
    reporte->lineas = std::move(lineas.lineas);
    reporte->interior = std::move(lineas.interior);
    reporte->graficos = ArmarGraficos(raiz, plan.niveles.size(), plan.totales, plan.graficos);
    return reporte;
}

} // namespace motor
