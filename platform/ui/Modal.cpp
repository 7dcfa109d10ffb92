#include "platform/ui/Modal.h"

#include <QDialog>

namespace plataforma {

namespace {
ConductorModal& conductorActual() {
    static ConductorModal conductor;
    return conductor;
}
} // namespace

void EstablecerConductorModal(ConductorModal conductor) {
    conductorActual() = std::move(conductor);
}

int EjecutarModal(QDialog& dialogo) {
    auto& c = conductorActual();
    if (!c) return dialogo.exec();
    dialogo.setModal(true);
    dialogo.show();
    c(dialogo);
    // A driver that forgot to close the dialog leaves it cancelled, as closing its window would.
    if (dialogo.isVisible()) dialogo.reject();
    return dialogo.result();
}

} // namespace plataforma
