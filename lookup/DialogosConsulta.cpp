#include "lookup/DialogosConsulta.h"

#include "core/ManejoError.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ErrorVB.h"

namespace {

// VB's "the component cannot create the object": the dialog is not available.
constexpr long SinDialogo = 429;

EleccionConsulta InformarSinDialogo(const QString& cual) {
    ManejoError(plataforma::ErrorVB(SinDialogo,
                                    QStringLiteral("No hay diálogo de consulta (%1)").arg(cual)),
                plataforma::vbOKOnly + plataforma::vbCritical, QStringLiteral("ConsultaSearch"));
    EleccionConsulta eleccion;
    eleccion.mostrado = false;
    return eleccion;
}

} // namespace

FabricaDialogoLista FabricaListaPorDefecto() {
    return [](const PedidoLista&) { return InformarSinDialogo(QStringLiteral("lista")); };
}

FabricaDialogoArbol FabricaArbolPorDefecto() {
    return [](const PedidoArbol&) { return InformarSinDialogo(QStringLiteral("árbol")); };
}
