/*
 * A lazily created, program-wide progress banner. CartelProgreso builds one Dll_Display on first
 * use, and that object builds its Lbf_CtrlDisplay window on the first call that needs it.
 * CartelInicio titles and shows the window. Each CartelMostrar writes the lines it is given,
 * repaints and reads the cancel state. CartelCerrar destroys the window, so the next call starts
 * with fresh lines, the animation back at frame 1 and the cancel state cleared. A cancel press is
 * kept only as the button's caption "Abortado", which CartelMostrar compares against.
 */
#include "core/Dll_Display.h"

#include "platform/ui/Sistema.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

// Twips of the design at 96 dots per inch.
constexpr int px(int twips) {
    // Integer division truncates: 7845 twips give 523 pixels and 2790 give 186.
    return twips / 15;
}

QString TextoNoNulo(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toString();
}

} // namespace

std::vector<QPixmap> Lbf_CtrlDisplay::DibujarCuadros() {
    std::vector<QPixmap> cuadros;
    // Builds 12 frames: frame k has spoke k darkest, and each spoke further behind is lighter.
    for (int cuadro = 0; cuadro < 12; ++cuadro) {
        QPixmap imagen(32, 32);
        imagen.fill(Qt::white);
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(16, 16);
        for (int rayo = 0; rayo < 12; ++rayo) {
            // The darkest spoke moves one place clockwise each frame, the others fade behind it.
            const int detras = (cuadro - rayo + 12) % 12;
            // detras 0 gives grey 60 and detras 10 gives 220. detras 11 would give 236 and is
            // capped at 220, so the two spokes furthest behind look the same.
            const int gris = std::min(220, 60 + detras * 16);
            p.save();
            // The spokes are 30 degrees apart and run from radius 7 to radius 14 around the centre
            // at (16,16).
            p.rotate(rayo * 30.0);
            p.setPen(QPen(QColor(gris, gris, gris), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -7), QPointF(0, -14));
            p.restore();
        }
        cuadros.push_back(imagen);
    }
    return cuadros;
}

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    setFixedSize(px(7845), px(2790));

    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(12);
    fuente.setBold(true);
    for (int i = 0; i < 3; ++i) {
        auto* linea = new QLabel(this);
        linea->setObjectName(QStringLiteral("LblCtrol_%1").arg(i));
        linea->setAlignment(Qt::AlignCenter);
        linea->setFont(fuente);
        linea->setGeometry(0, px(120 + 360 * i), px(7815), px(290));
        LblCtrol.push_back(linea);
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(px(3480), px(1320), px(1095), px(975));
    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    CmdDisplayCancelar->setGeometry(px(3120), px(2400), px(1695), px(375));
    connect(CmdDisplayCancelar, &QPushButton::clicked, this,
            [this] { CmdDisplayCancelar->setText(QStringLiteral("Abortado")); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // The load: centred, the button's caption, frame 1, 200/255 opaque, the animation running.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    ImageList1 = DibujarCuadros();
    mostrarCuadro(1);
    setWindowOpacity(200.0 / 255.0);
    Timer1->start();
}

void Lbf_CtrlDisplay::mostrarCuadro(int indice) {
    // Indices outside 1 to the frame count are ignored, so the shown frame does not change.
    if (indice < 1 || indice > static_cast<int>(ImageList1.size())) return;
    FrameMostrado = indice;
    Image1->setPixmap(ImageList1[std::size_t(indice - 1)]);
}

void Lbf_CtrlDisplay::Timer1_Timer() {
    // The counter runs 1 to 12 and is zeroed after frame 12 is shown, so the next tick shows frame
    // 1. At 100 ms a tick, one turn takes 1.2 s.
    ++Contador;
    mostrarCuadro(Contador);
    if (Contador == 12) Contador = 0;
}

Dll_Display::Dll_Display() = default;
Dll_Display::~Dll_Display() = default;

Lbf_CtrlDisplay& Dll_Display::ventana() {
    // Any call except CartelCerrar creates the window when none exists. This includes
    // Siempre_Visible, which creates it without showing it.
    if (!ventana_) ventana_ = std::make_unique<Lbf_CtrlDisplay>();
    return *ventana_;
}

void Dll_Display::CartelInicio(const QString& Titulo, qint16 PermiteCancelar) {
    Lbf_CtrlDisplay& v = ventana();
    v.setWindowTitle(Titulo);
    v.CmdDisplayCancelar->setVisible(PermiteCancelar != 0);
    v.show();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1,
                                const std::optional<QVariant>& l2,
                                const std::optional<QVariant>& l3) {
    Lbf_CtrlDisplay& v = ventana();
    const std::optional<QVariant>* lineas[] = {&L1, &l2, &l3};
    for (int i = 0; i < 3; ++i)
        if (*lineas[i]) v.LblCtrol[std::size_t(i)]->setText(TextoNoNulo(**lineas[i]));
    v.repaint();
    // Only a press since the window was created counts. Reading the state does not reset it.
    Cancelado = v.CmdDisplayCancelar->text() == QStringLiteral("Abortado");
    // Lets the cancel click and the timer ticks run during a long task that calls here between
    // steps.
    plataforma::DoEvents();
}

void Dll_Display::CartelCerrar() {
    if (!ventana_) return; // a fresh window would be loaded and unloaded unseen
    ventana_->hide();
    ventana_.reset();
}

void Dll_Display::Siempre_Visible(bool vNewValue) {
    Lbf_CtrlDisplay& v = ventana();
    const bool visible = v.isVisible();
    v.setWindowFlag(Qt::WindowStaysOnTopHint, vNewValue);
    // Changing a window flag hides the window; it keeps its place and size.
    if (visible) v.show();
}

namespace {
std::unique_ptr<Dll_Display>& instanciaCartel() {
    // A function-local static, created on the first call and reachable from both CartelProgreso
    // and ReiniciarCartelProgreso.
    static std::unique_ptr<Dll_Display> i;
    return i;
}
} // namespace

Dll_Display& CartelProgreso() {
    auto& i = instanciaCartel();
    if (!i) i = std::make_unique<Dll_Display>();
    return *i;
}

void ReiniciarCartelProgreso() {
    // Destroying the Dll_Display also destroys any window it owns.
    instanciaCartel().reset();
}
