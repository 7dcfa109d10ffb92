/*
 * Hands every lookup setting read straight to Cfg, adding nothing.
 */
#include "lookup/AjustesConsulta.h"

#include "core/Configuracion.h"

QString AjusteConsulta(const QString& clave) {
    return Cfg(clave);
}
