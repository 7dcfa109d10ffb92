/*
 * Holds the program-wide state: four lazily created DB_Dll instances in one never-freed struct,
 * plus plain global settings and session values. Each accessor creates its instance on the first
 * call and returns the same object afterwards. ReiniciarInstanciasDB destroys all four, so the
 * next call builds a new one. ReiniciarConfiguracionCargada puts the loaded settings back to their
 * initial values.
 */
#include "core/ModGlobal.h"

#include "data/DB_Dll.h"

#include <memory>

namespace {

struct InstanciasDB {
    std::unique_ptr<DB_Dll> principal, estadisticas, consulta, auxiliar;
};

// Never destroyed at exit: the program ends through std::exit, after Qt's own registry of
// database connections is gone, and closing a connection then would crash. The operating
// system closes the files; ReiniciarInstanciasDB closes them earlier where that matters.
InstanciasDB& instancias() {
    static auto* i = new InstanciasDB;
    return *i;
}

// A reference taken from any accessor stays valid only until ReiniciarInstanciasDB. After that the
// old object is destroyed, and callers must call the accessor again.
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

// ReiniciarConfiguracionCargada leaves the login, till and start-up values from here to
// ConnStringDSN as they are; only SSConfidencialidad, defined among them, is reset with the
// settings.
QString UsuarioActual;
QString ClaveActual;
QString CajaActual;
QString ParametroAdicional;
QString ParametroMenu;
QString SeccionEstacion;
double EstiloBarras = 0;
QString ConnStringDSN;
bool SSConfidencialidad = false;

QString TablaConfiguracion;
qint32 ColorFondoFoco = 0xFFFFFF;
qint32 ColorLetraFoco = 0;
qint16 TimeOutBD = 90;
bool gUtilizarFechaDia = false;
bool gMostrarStockConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gRutaDocTareas;
bool gExigeClaveConsultaLike = false;
bool gUsaConsultaLike = false;
QString gCantidadDecimales;
bool gUsaMultiplesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStockUdKg = false;
QString gUnidadNegocio;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
qint16 gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
double gMaxDto = 0;
double gMaxDtoProforma = 0;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gAsignaLoteING = false;
bool gAsignaLoteINGOP = false;
qint16 gCondIvaEmpresa = 0;
QString gCondicionIvaEmpresa;
QString gTopDefault;

// Each value goes back to exactly its initializer above: ColorFondoFoco 0xFFFFFF, TimeOutBD 90,
// every flag false and the other numbers 0. Each of the nineteen text settings is cleared, so a
// second load in a test starts from the same state as the first.
void ReiniciarConfiguracionCargada() {
    ColorFondoFoco = 0xFFFFFF;
    ColorLetraFoco = 0;
    TimeOutBD = 90;
    SSConfidencialidad = false;
    TablaConfiguracion.clear();
    gUtilizarFechaDia = gMostrarStockConsultas = gExigeClaveConsultaLike = gUsaConsultaLike = false;
    gUsaMultiplesMonedas = gUsaFacturaProforma = gUsaCCosto = gUsaStockUdKg = false;
    gRazonSocialPorUneg = gValidaCodigoBarra = gModuloOrdenDeTrabajo = false;
    gVModificaCPrecio = gCModificaCPrecio = gMaderera = false;
    gPideClaveStockNeg = gPideClaveMarkUpBase = gPideClaveLimiteCredito = false;
    gBloqueoActivo = gAsignaLoteING = gAsignaLoteINGOP = false;
    for (QString* s : {&gTituloClientes, &gTituloProveedores, &gRutaDocTareas, &gCantidadDecimales,
                       &gUnidadNegocio, &gUnidadMedidaM3, &gUnidadMedidaBL, &gUnidadMedidaKG,
                       &gMadTiras, &gMadP2, &gMadML, &gMadM2, &gMadHojas, &gMadMLP2, &gMadM2P2,
                       &gMadMLM2, &gCuentaCtroDist, &gCondicionIvaEmpresa, &gTopDefault})
        s->clear();
    gPeriodo = 0;
    gCondIvaEmpresa = 0;
    gMaxDto = gMaxDtoProforma = 0;
}
