/*
 * Writes one line to the shared handler's QVERR.LOG for a failure the operator never sees. The
 * line holds the error number and trimmed description, with passwords masked, under the given
 * routine and answer 0. Any exception raised while logging is swallowed.
 */
#include "core/FallosRegistrados.h"

#include "core/LogErrores.h"
#include "core/ManejoError.h"
#include "core/TextoUtil.h"
#include "data/DB_Dll.h"
#include "platform/ui/Sistema.h"

void RegistrarFalloSilencioso(const QString& rutina, const plataforma::ErrorVB& error) {
    try {
        const QString mensaje = OcultarContrasenas(
            QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.Number) +
            QStringLiteral(") ") + RecortarBlancos(error.Description));
        AgregarAlLog(RutaLogManejoError(),
                     LineaLogErrores(plataforma::Ahora(), rutina, mensaje, 0));
    } catch (...) {
    }
}
