#pragma once
// One run of a template: reads the data with one statement and lays the report out into a
// display list, page by page. The run is planned first (PlanReporte.h) and carried out in
// stages, each handing the next a plain value.
//
// The data path: the template's sources become one SELECT with LEFT JOINs (only the sources
// the report uses); the selection formula becomes its WHERE with bound values; what does not
// translate is evaluated per record. When every value column is affine in the summed fields
// (quantities and amounts: Col1 = if {@MonedaOrigen} = 1 then x / rate else x), the
// statement groups by every other field it reads and sums those, so the database hands
// back one row per distinct line of the report instead of every purchase line. A column is
// then evaluated on the group's mean record and multiplied by its count, which is exact for
// affine formulas. Where joined fields follow from the keys the report groups by, the records
// are summed first and those joins meet the sums (ConsultaReporte.h).
// The statement goes through the program's rewriting for the user (restricted views) before
// it runs.
#include "platform/ado/Ado.h"
#include "platform/engine/FormatoNumero.h"
#include "platform/engine/FormulaArbol.h"
#include "platform/engine/ListaDibujo.h"
#include "platform/engine/Plantilla.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace motor {

struct PedidoReporte {
    Plantilla plantilla;
    ConjuntoFormulas formulas; // the template's defaults with the run's entries over them
    QString seleccion;
    QStringList orden; // sort fields: "{t.c}", "+{t.c}", "-{t.c}"
    ado::ConnectionPtr conexion;
    // Applied to the statement before it runs (restricted views); unset: none.
    std::function<QString(const QString&)> reescribir;
};

// What the last statement was, for tests and benchmarks.
struct DiagnosticoDatos {
    QString sql;
    int parametros = 0;
    bool agrupadoEnSql = false;
    bool sumaAntesDeUnir = false; // summed before joining (ConsultaReporte.h)
    int pendientes = 0;           // parts of the selection evaluated per record
    qint64 filasLeidas = 0;
};

// Reads the data and prepares the layout; pages are made by Avanzar. Throws
// plataforma::ErrorVB naming the template (and the formula at fault).
std::shared_ptr<DocumentoReporte> ArmarReporte(const PedidoReporte& pedido,
                                               DiagnosticoDatos* diagnostico = nullptr);

} // namespace motor
