#pragma once
// The progress banner: a small borderless, semi-transparent window with a title, three centred
// lines, a spinning wheel and an optional cancel button, driven through one Dll_Display
// object. The program-wide instance is CartelProgreso(); the start-up shows it while it
// connects and closes it after the login.
#include <QPixmap>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

// The banner window. Loading it (construction) centres it, shows frame 1 and starts the
// animation timer.
class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    std::vector<QLabel*> LblCtrol; // three centred lines
    QLabel* Image1 = nullptr;      // the current frame
    QPushButton* CmdDisplayCancelar = nullptr;
    QTimer* Timer1 = nullptr;        // 100 ms
    std::vector<QPixmap> ImageList1; // 12 frames of a 12-spoke wheel, one spoke further each
    qint16 Contador = 0;             // frame counter
    int FrameMostrado = 1;           // 1-based index of the frame Image1 shows

    // One tick of the animation.
    void Timer1_Timer();

    // The 12 frames, 32 x 32 pixels on white.
    static std::vector<QPixmap> DibujarCuadros();

private:
    void mostrarCuadro(int indice);
};

class Dll_Display {
public:
    Dll_Display();
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    // Opens the banner: caption `Titulo`, cancel button shown when `PermiteCancelar` is not 0.
    void CartelInicio(const QString& Titulo, qint16 PermiteCancelar);
    // Sets the lines given (absent: unchanged; null: empty), repaints, reports whether the
    // user pressed cancel and lets pending events run once.
    void CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1 = std::nullopt,
                       const std::optional<QVariant>& l2 = std::nullopt,
                       const std::optional<QVariant>& l3 = std::nullopt);
    // Hides and forgets the window.
    void CartelCerrar();
    // Puts the banner into or out of the topmost window layer.
    void Siempre_Visible(bool vNewValue);

    // The window, or null when none is loaded (tests).
    Lbf_CtrlDisplay* Ventana() const { return ventana_.get(); }

private:
    Lbf_CtrlDisplay& ventana();
    std::unique_ptr<Lbf_CtrlDisplay> ventana_;
};

// The program-wide banner, created on first use.
Dll_Display& CartelProgreso();
// Tests: drops the instance.
void ReiniciarCartelProgreso();
