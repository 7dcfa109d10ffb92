// PROVISIONAL; see InicioProvisional.h.
#include "core/InicioProvisional.h"

void PrepararLibConsultas(const QString&, const QString&) {}
