#pragma once
// A template of a test's own folder run strictly over a test's connection, laid out to its last
// page.
#include "platform/ado/Ado.h"
#include "platform/engine/MotorReporte.h"

#include <QString>
#include <memory>

namespace pruebas {

inline std::shared_ptr<motor::DocumentoReporte>
CorrerHastaLaUltimaPagina(const QString& carpeta, const ado::ConnectionPtr& cn,
                          const QString& plantilla) {
    motor::MotorReporte m;
    m.FijarCarpetaPlantillas(carpeta);
    m.FijarArchivoReporte(plantilla);
    m.FijarConexion(cn);
    m.FijarEstricto(true);
    m.Ejecutar();
    auto d = m.Documento();
    while (d->Avanzar(10)) {
    }
    return d;
}

} // namespace pruebas
