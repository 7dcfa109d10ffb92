/*
 * Stores the folder of the one program-wide report helper, falling back to the platform's program
 * folder while none has been set.
 */
#include "platform/util/AuxiliarReportes.h"

#include "platform/ui/Sistema.h"

namespace util {

QString AuxiliarReportes::RutaAplicacion() const {
    return ruta_.isEmpty() ? plataforma::AgregarBarra(plataforma::CarpetaPrograma()) : ruta_;
}

void AuxiliarReportes::RutaAplicacion(const QString& ruta) {
    // An empty path clears the stored one, so the fallback applies again.
    ruta_ = ruta.isEmpty() ? QString() : plataforma::AgregarBarra(ruta);
}

void AuxiliarReportes::FinalizarReporte(int /*codigo*/) {}

AuxiliarReportes& AuxiliarReportesGlobal() {
    static AuxiliarReportes instancia;
    return instancia;
}

} // namespace util
