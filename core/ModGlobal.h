#pragma once
// The program-wide module: the shared data-access instances and the public values that the
// subsystems read and write.
#include <QString>
#include <QtGlobal>

class DB_Dll;

// The four data-access instances, each created on first use and kept until the end.
DB_Dll& gDBPrincipal();    // the main connection
DB_Dll& gDBEstadisticas(); // the statistics database and the configuration store
DB_Dll& gDBConsulta();     // alternative connection of the list lookup dialog
DB_Dll& gDBAuxiliar();     // consulted only by EjecutaConsultaRSQL

// Tests: drops the four instances; the next touch creates fresh ones.
void ReiniciarInstanciasDB();

// The logged-in application user and password.
extern QString UsuarioActual;
extern QString ClaveActual;
// The till of the workstation, passed on to the programs the suite starts.
extern QString CajaActual;

// ---- Start-up ----------------------------------------------------------------------------
extern QString ParametroMenu;   // @Menu; stored only
extern QString SeccionEstacion; // DU000ri.INI section of this workstation (50 at most)
extern double EstiloBarras;     // toolbar style: FlatToolbars of DU000ri.INI
// The report's connection text: "DSN=<db>; UID=<login>; PWD=<password>".
extern QString ConnStringDSN;

// The value of the start-up key @ParametroAdicional ("" when absent).
extern QString ParametroAdicional;

// Setting SSConfidencialidad: restricted users read MV_ASIENTOS through its restricted view.
extern bool SSConfidencialidad;

// Table of the configuration store on the main connection: set by CargarConfiguracion,
// repaired to "TA_CONFIGURACION" by Cfg when blank.
extern QString TablaConfiguracion;

// ---- Settings loaded at start-up (CargarConfiguracion) ----------------------------------
// Colours of the range field that has the focus: white and black until the settings load.
extern qint32 ColorFondoFoco;
extern qint32 ColorLetraFoco;
// Command time-out in seconds (setting TimeOut of the statistics database; 90 by default).
extern qint16 TimeOutBD;
// The server date of the audit rows falls back on FECHAOPERHASTA.
extern bool gUtilizarFechaDia;
extern bool gMostrarStockConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gRutaDocTareas;
extern bool gExigeClaveConsultaLike;
extern bool gUsaConsultaLike;
extern QString gCantidadDecimales;
extern bool gUsaMultiplesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCCosto;
extern bool gUsaStockUdKg;
extern QString gUnidadNegocio;
extern QString gUnidadMedidaM3;
extern QString gUnidadMedidaBL;
extern QString gUnidadMedidaKG;
extern qint16 gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern double gMaxDto; // Currency
extern double gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;
extern bool gAsignaLoteING;
extern bool gAsignaLoteINGOP;
extern qint16 gCondIvaEmpresa;
extern QString gCondicionIvaEmpresa; // the company's VAT condition as text
extern QString gTopDefault;
// Tests: every setting above back to its value before the first load.
void ReiniciarConfiguracionCargada();
