#pragma once
// The answer protocol of every procedure that traps its own errors: a procedure is a list of
// steps; when a step fails, the error box's answer decides what happens next:
//   4 (Reintentar) runs the failing step again,
//   5 (Ignorar) goes on with the next step,
//   anything else leaves the procedure, which returns its default result.
// Written once here so that no procedure carries its own copy of the loop.
#include "platform/ui/Avisos.h"
#include "platform/ui/ErrorVB.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

namespace protocolo {

using Paso = std::function<void()>;
// Turns the error of step `indice` (0-based) into an answer: a message-box value, usually
// what the error box returned; a handler may also answer without a box.
using Tratamiento = std::function<int(const plataforma::ErrorVB& error, std::size_t indice)>;

// Runs the steps in order under the protocol. True when the run reached its end (every step
// completed or was ignored); false when an answer left the procedure.
inline bool EjecutarPasos(const std::vector<Paso>& pasos, const Tratamiento& tratar) {
    for (std::size_t i = 0; i < pasos.size(); ++i) {
        for (;;) {
            int respuesta;
            try {
                pasos[i]();
                break;
            } catch (const plataforma::ErrorVB& e) {
                respuesta = tratar(e, i);
            }
            if (respuesta == plataforma::vbRetry) continue;
            if (respuesta == plataforma::vbIgnore) break;
            return false;
        }
    }
    return true;
}

inline bool EjecutarPasos(std::initializer_list<Paso> pasos, const Tratamiento& tratar) {
    return EjecutarPasos(std::vector<Paso>(pasos), tratar);
}

// One step under the protocol (a procedure whose work is one failing statement).
inline bool EjecutarPaso(const Paso& paso,
                         const std::function<int(const plataforma::ErrorVB&)>& tratar) {
    return EjecutarPasos({paso},
                         [&](const plataforma::ErrorVB& e, std::size_t) { return tratar(e); });
}

} // namespace protocolo
