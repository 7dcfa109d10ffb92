#pragma once
// The report helper of the maker's second library: the program folder the reports are
// found under, and the call made after every report run. One program-wide instance,
// created on first use.
#include <QString>

namespace util {

class AuxiliarReportes {
public:
    // The program folder ending in "/"; the start-up sets it once, until then it is the
    // program folder of the platform.
    QString RutaAplicacion() const;
    void RutaAplicacion(const QString& ruta);

    // Called after every report run; the engine keeps nothing between runs, so there is
    // nothing to release.
    void FinalizarReporte(int codigo);

private:
    QString ruta_;
};

// The program-wide instance.
AuxiliarReportes& AuxiliarReportesGlobal();

} // namespace util
