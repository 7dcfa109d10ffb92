#pragma once
// Carrying out a report run's plan: the statistics rebuild, the engine's settings and the run
// to the chosen destination. A failed stage stops the run with one message; the engine keeps
// nothing of an earlier run.
#include "platform/engine/MotorReporte.h"
#include "report/PlanEmision.h"

#include <memory>

class DB_Dll;

namespace emision {

// The report folder under the program folder, ending in "/".
QString CarpetaInformes();

// Runs the plan on `db` (its open connection) and the engine. Returns the laid-out document
// when the report reached its destination, null when the run was refused or failed (the
// operator has been told why). The engine's hold on the job is released before returning.
std::shared_ptr<motor::DocumentoReporte> EjecutarPlan(const Plan& plan, DB_Dll& db,
                                                      motor::MotorReporte& motor,
                                                      motor::DestinoReporte destino);

} // namespace emision
