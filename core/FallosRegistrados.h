#pragma once
// Procedures that pass over their failures without a word to the operator (configuration
// writers, trace rows) still leave one line per failure in the shared handler's QVERR.LOG.
#include "platform/ui/ErrorVB.h"

#include <QString>

// Appends "… Rutina: - <rutina> Mensaje Ha ocurrido el Siguiente Error (n) … Respondió : "
// (no answer: nobody was asked). Never throws.
void RegistrarFalloSilencioso(const QString& rutina, const plataforma::ErrorVB& error);
