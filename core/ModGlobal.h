#pragma once
// The program-wide module: the shared data-access instances and the public values that the
// subsystems read and write.
#include <QString>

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
extern QString ParametroAdicional; // @ParametroAdicional of the parameter string
extern QString ParametroMenu;      // @Menu; stored only
extern QString SeccionEstacion;    // DU000ri.INI section of this workstation (50 at most)
extern double EstiloBarras;        // toolbar style: FlatToolbars of DU000ri.INI
// The report's connection text: "DSN=<db>; UID=<login>; PWD=<password>".
extern QString ConnStringDSN;

// Setting SSConfidencialidad: restricted users read MV_ASIENTOS through its restricted view.
extern bool SSConfidencialidad;
