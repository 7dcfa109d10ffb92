#include "core/ModGlobal.h"

#include "data/DB_Dll.h"

#include <memory>

namespace {

struct InstanciasDB {
    std::unique_ptr<DB_Dll> principal, estadisticas, consulta, auxiliar;
};

InstanciasDB& instancias() {
    static InstanciasDB i;
    return i;
}

DB_Dll& crearSiFalta(std::unique_ptr<DB_Dll>& p) {
    if (!p) p = std::make_unique<DB_Dll>();
    return *p;
}

} // namespace

DB_Dll& gDBPrincipal() {
    return crearSiFalta(instancias().principal);
}
DB_Dll& gDBEstadisticas() {
    return crearSiFalta(instancias().estadisticas);
}
DB_Dll& gDBConsulta() {
    return crearSiFalta(instancias().consulta);
}
DB_Dll& gDBAuxiliar() {
    return crearSiFalta(instancias().auxiliar);
}

void ReiniciarInstanciasDB() {
    auto& i = instancias();
    i.principal.reset();
    i.estadisticas.reset();
    i.consulta.reset();
    i.auxiliar.reset();
}

QString UsuarioActual;
QString ClaveActual;
QString CajaActual;
QString ParametroAdicional;
QString ParametroMenu;
QString SeccionEstacion;
double EstiloBarras = 0;
QString ConnStringDSN;
bool SSConfidencialidad = false;
