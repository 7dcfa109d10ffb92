#pragma once
// Running a form modally. The program runs the dialog's own event loop; tests install a
// driver that acts on the dialog (fills boxes, presses buttons) and closes it.
#include <functional>

class QDialog;

namespace plataforma {

using ConductorModal = std::function<void(QDialog&)>;

// Replaces how modal forms are run (tests); an empty driver restores exec().
void EstablecerConductorModal(ConductorModal conductor);

// Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
int EjecutarModal(QDialog& dialogo);

} // namespace plataforma
