#pragma once
// The list dialog as the lookup facade's list factory: builds a Lib_FrmCons3 for one request,
// fills it, shows it modally, reads the choice and destroys it.
#include "lookup/DialogosConsulta.h"

EleccionConsulta EjecutarDialogoLista(const PedidoLista& pedido);
FabricaDialogoLista FabricaListaConsulta();
