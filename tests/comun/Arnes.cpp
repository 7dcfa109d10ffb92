/*
 * Installs test hooks on the platform's prompt, modal-form and exit points. The guards fail the
 * running test on any unexpected event and answer it so that the code under test stops. While a
 * scripted helper is alive, it replaces the hook and answers from a first-in-first-out queue. When
 * it ends, it reports unused expectations and reinstalls the guard rather than any earlier
 * handler, so an inner helper of the same kind leaves the guard in place.
 */
#include "tests/comun/Arnes.h"

#include <gtest/gtest.h>

namespace pruebas {

using plataforma::Aviso;
using plataforma::RespuestaAviso;

namespace {
QString describir(const Aviso& a) {
    return QStringLiteral("[%1] titulo=\"%2\" estilo=%3 texto=\"%4\"")
        .arg(a.clase == Aviso::Clase::Entrada ? QStringLiteral("InputBox")
                                              : QStringLiteral("MsgBox"),
             a.titulo)
        .arg(a.estilo)
        .arg(a.texto);
}

// Answer given to a prompt that nobody expected: the test has already failed; pick the
// answer that leaves (Cancel/Abort/No) so the code under test stops soon.
RespuestaAviso respuestaDeRechazo(const Aviso& a) {
    // Input boxes are always cancelled. A message box gets the first of Cancel, Abort, No and OK
    // that its style offers, so an OK-only box gets OK.
    RespuestaAviso r;
    r.boton = plataforma::vbCancel;
    if (a.clase == Aviso::Clase::Mensaje) {
        for (int b :
             {plataforma::vbCancel, plataforma::vbAbort, plataforma::vbNo, plataforma::vbOK})
            if (plataforma::RespuestaPosible(a.estilo, b)) {
                r.boton = b;
                break;
            }
    }
    return r;
}
} // namespace

void InstalarGuardianAvisos() {
    plataforma::EstablecerManejadorAvisos([](const Aviso& a) {
        // ADD_FAILURE records the failure without stopping the test, so the code under test still
        // receives the refusal.
        ADD_FAILURE() << "Aviso inesperado: " << describir(a).toStdString();
        return respuestaDeRechazo(a);
    });
}

void InstalarGuardianModales() {
    plataforma::EstablecerConductorModal([](QDialog& d) {
        ADD_FAILURE() << "Formulario modal inesperado: " << d.metaObject()->className() << " \""
                      << d.windowTitle().toStdString() << "\"";
        // `reject` closes the dialog, so the modal call returns instead of waiting for a user.
        d.reject();
    });
}

void InstalarGuardianFin() {
    plataforma::EstablecerInterceptorFin([](int codigo) {
        ADD_FAILURE() << "El programa terminó (código " << codigo << ") fuera de FinInterceptado";
    });
}

void InstalarGuardianes() {
    InstalarGuardianAvisos();
    InstalarGuardianModales();
    InstalarGuardianFin();
}

AvisosGuionados::AvisosGuionados() {
    plataforma::EstablecerManejadorAvisos([this](const Aviso& a) { return Responder(a); });
}

AvisosGuionados::~AvisosGuionados() {
    for (const auto& e : esperados_)
        ADD_FAILURE() << "Aviso esperado que no se mostró: \"" << e.fragmento.toStdString() << "\"";
    InstalarGuardianAvisos();
}

AvisosGuionados& AvisosGuionados::Esperar(const QString& fragmento, int boton) {
    RespuestaAviso r;
    r.boton = boton;
    esperados_.push_back({Aviso::Clase::Mensaje, fragmento, r});
    return *this;
}

AvisosGuionados& AvisosGuionados::EsperarEntrada(const QString& fragmento, const QString& texto,
                                                 bool cancelar) {
    RespuestaAviso r;
    // A cancelled input box returns no text, whatever `texto` holds.
    r.boton = cancelar ? plataforma::vbCancel : plataforma::vbOK;
    r.texto = cancelar ? QString() : texto;
    esperados_.push_back({Aviso::Clase::Entrada, fragmento, r});
    return *this;
}

RespuestaAviso AvisosGuionados::Responder(const Aviso& aviso) {
    // Every prompt is recorded, unexpected ones included.
    vistos_.push_back(aviso);
    if (esperados_.empty()) {
        ADD_FAILURE() << "Aviso inesperado: " << describir(aviso).toStdString();
        return respuestaDeRechazo(aviso);
    }
    const Esperado e = esperados_.front();
    // An empty fragment matches any text. On a mismatch the expectation stays queued, so later
    // prompts are compared with it and the destructor reports it again.
    if (e.clase != aviso.clase || !aviso.texto.contains(e.fragmento)) {
        ADD_FAILURE() << "Aviso distinto del esperado (\"" << e.fragmento.toStdString()
                      << "\"): " << describir(aviso).toStdString();
        return respuestaDeRechazo(aviso);
    }
    // The expectation is removed before the button check, so an impossible button fails the test
    // but is still returned as the answer.
    esperados_.pop_front();
    if (aviso.clase == Aviso::Clase::Mensaje &&
        !plataforma::RespuestaPosible(aviso.estilo, e.respuesta.boton))
        ADD_FAILURE() << "La respuesta " << e.respuesta.boton
                      << " no es un botón del aviso: " << describir(aviso).toStdString();
    return e.respuesta;
}

ModalesGuionados::ModalesGuionados() {
    plataforma::EstablecerConductorModal([this](QDialog& d) {
        // The counter includes unexpected dialogs.
        ++mostrados_;
        if (acciones_.empty()) {
            ADD_FAILURE() << "Formulario modal inesperado: " << d.metaObject()->className() << " \""
                          << d.windowTitle().toStdString() << "\"";
            d.reject();
            return;
        }
        // The action is taken off the queue before it runs, so a dialog it opens is handled by the
        // next queued action.
        auto accion = std::move(acciones_.front());
        acciones_.pop_front();
        accion(d);
    });
}

ModalesGuionados::~ModalesGuionados() {
    if (!acciones_.empty())
        ADD_FAILURE() << acciones_.size() << " formulario(s) modal(es) esperado(s) sin mostrarse";
    InstalarGuardianModales();
}

ModalesGuionados& ModalesGuionados::Esperar(std::function<void(QDialog&)> accion) {
    acciones_.push_back(std::move(accion));
    return *this;
}

CarpetaProgramaTemporal::CarpetaProgramaTemporal() {
    // The destructor sets the variable to an empty string, not to its earlier value. dir_ is
    // destroyed after the destructor body, so the variable changes before QTemporaryDir removes
    // the folder.
    plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                     dir_.path());
}

CarpetaProgramaTemporal::~CarpetaProgramaTemporal() {
    plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                     QString());
}

FinInterceptado::FinInterceptado() {
    // This interceptor only counts calls and keeps the last code; it fails nothing.
    plataforma::EstablecerInterceptorFin([this](int codigo) {
        ++veces_;
        ultimo_ = codigo;
    });
}

FinInterceptado::~FinInterceptado() {
    InstalarGuardianFin();
}

QString CarpetaFuentes() {
#ifdef RP_DIR_FUENTES
    // RP_DIR_FUENTES comes from the build. Without it the result is an empty string.
    return QString::fromUtf8(RP_DIR_FUENTES);
#else
    return QString();
#endif
}

} // namespace pruebas
