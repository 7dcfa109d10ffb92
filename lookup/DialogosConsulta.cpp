/*
 * Supplies the default factories: FabricaListaConsulta's list factory and MostrarArbolConsulta
 * wrapped as-is.
 */
#include "lookup/DialogosConsulta.h"

#include "lookup/Lib_FrmCons3Tree.h"
#include "lookup/Lib_FrmCons3_Fabrica.h"

FabricaDialogoLista FabricaListaPorDefecto() {
    return FabricaListaConsulta();
}

FabricaDialogoArbol FabricaArbolPorDefecto() {
    return MostrarArbolConsulta;
}
