#pragma once
// Message and input boxes with VB semantics: the VB style codes in, the VB answer codes out.
// The program shows them with QMessageBox / QInputDialog; tests install a handler that
// answers from a script.
#include <QString>
#include <functional>

namespace plataforma {

// Button sets (low bits of the style).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button.
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

struct Aviso {
    enum class Clase { Mensaje, Entrada };
    Clase clase = Clase::Mensaje;
    QString titulo;
    QString texto;
    int estilo = 0;     // message boxes: the VB style code
    QString porDefecto; // input boxes: the proposed text
    bool clave = false; // input boxes: password mode
};

struct RespuestaAviso {
    int boton = vbOK; // message boxes: the VB answer; input boxes: vbOK or vbCancel
    QString texto;    // input boxes: the text typed
};

using ManejadorAvisos = std::function<RespuestaAviso(const Aviso&)>;

// Replaces the handler that shows the boxes (tests); an empty handler restores the real one.
void EstablecerManejadorAvisos(ManejadorAvisos manejador);

// Shows a message box. An empty title means the program's name, as VB does.
int MsgBox(const QString& texto, int estilo = vbOKOnly, const QString& titulo = QString());

// Shows an input box; returns the typed text, or "" when cancelled.
QString InputBox(const QString& texto, const QString& titulo = QString(),
                 const QString& porDefecto = QString(), bool clave = false);

// Button set of a style code (0..5) and the answers it offers.
int ConjuntoBotones(int estilo);
bool RespuestaPosible(int estilo, int respuesta);

// The caption of a box whose title is empty.
QString TituloPrograma();

} // namespace plataforma
