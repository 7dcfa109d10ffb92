#pragma once
// Test harness: scripted prompts, scripted modal forms, a fixed clock, a temporary program
// folder and the intercepted exit point. Every helper restores what it changed when it goes
// out of scope.
#include "platform/ui/Avisos.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Sistema.h"

#include <QByteArray>
#include <QDialog>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

namespace pruebas {

// Answers prompts from a queue. Each expected prompt names a fragment of its text (empty:
// any text) and the answer to give. A prompt that was not expected, or an expectation left
// unused when the script ends, fails the running test.
class AvisosGuionados {
public:
    AvisosGuionados();
    ~AvisosGuionados();
    AvisosGuionados(const AvisosGuionados&) = delete;
    AvisosGuionados& operator=(const AvisosGuionados&) = delete;

    // A message box whose text contains `fragmento`, answered with `boton`.
    AvisosGuionados& Esperar(const QString& fragmento, int boton);
    // An input box whose text contains `fragmento`, answered with `texto` (or cancelled).
    AvisosGuionados& EsperarEntrada(const QString& fragmento, const QString& texto,
                                    bool cancelar = false);

    // Every prompt shown while the script was active, in order.
    const std::vector<plataforma::Aviso>& Vistos() const { return vistos_; }
    int Pendientes() const { return static_cast<int>(esperados_.size()); }

private:
    struct Esperado {
        plataforma::Aviso::Clase clase;
        QString fragmento;
        plataforma::RespuestaAviso respuesta;
    };
    plataforma::RespuestaAviso Responder(const plataforma::Aviso& aviso);
    std::deque<Esperado> esperados_;
    std::vector<plataforma::Aviso> vistos_;
};

// Drives modal forms: each queued action receives the dialog when it is shown modally, acts
// on it and closes it. A modal form with no action queued fails the test and is cancelled.
class ModalesGuionados {
public:
    ModalesGuionados();
    ~ModalesGuionados();
    ModalesGuionados(const ModalesGuionados&) = delete;
    ModalesGuionados& operator=(const ModalesGuionados&) = delete;

    ModalesGuionados& Esperar(std::function<void(QDialog&)> accion);
    int Mostrados() const { return mostrados_; }

private:
    std::deque<std::function<void(QDialog&)>> acciones_;
    int mostrados_ = 0;
};

// Time stands still at the given moment.
class RelojFijo {
public:
    explicit RelojFijo(const QDateTime& momento) { plataforma::FijarReloj(momento); }
    ~RelojFijo() { plataforma::LiberarReloj(); }
};

// A fresh, empty program folder for the test, removed afterwards.
class CarpetaProgramaTemporal {
public:
    CarpetaProgramaTemporal();
    ~CarpetaProgramaTemporal();
    QString Ruta() const { return dir_.path(); }
    // Path of a file or folder inside the program folder.
    QString Archivo(const QString& relativa) const { return dir_.filePath(relativa); }

private:
    QTemporaryDir dir_;
};

// A process environment variable set (a null value: unset) until the object ends.
class VariableTemporal {
public:
    VariableTemporal(const char* nombre, const QByteArray& valor)
        : nombre_(nombre), anterior_(qgetenv(nombre)) {
        if (valor.isNull())
            qunsetenv(nombre);
        else
            qputenv(nombre, valor);
    }
    ~VariableTemporal() {
        if (anterior_.isNull())
            qunsetenv(nombre_);
        else
            qputenv(nombre_, anterior_);
    }
    VariableTemporal(const VariableTemporal&) = delete;
    VariableTemporal& operator=(const VariableTemporal&) = delete;

private:
    const char* nombre_;
    QByteArray anterior_;
};

// Intercepts the exit point: the program's Terminar throws plataforma::FinPrograma and the
// code is recorded here.
class FinInterceptado {
public:
    FinInterceptado();
    ~FinInterceptado();
    int Veces() const { return veces_; }
    int UltimoCodigo() const { return ultimo_; }

private:
    int veces_ = 0;
    int ultimo_ = -1;
};

// Outside a script, any prompt, modal form or program end fails the running test. The
// test main installs these; the helpers above put them back when they end.
void InstalarGuardianAvisos();
void InstalarGuardianModales();
void InstalarGuardianFin();
void InstalarGuardianes();

// Folder of the sources (fixtures live beside the tests).
QString CarpetaFuentes();

} // namespace pruebas
