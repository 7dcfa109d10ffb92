#pragma once
// An animated status indicator: one of 14 illustrations shown as a three-step animation, one
// step a second, beside a one-line message. No window of the program places it.
#include <QWidget>
#include <array>

class QLabel;
class QTimer;

class FSS_Status : public QWidget {
    Q_OBJECT
public:
    explicit FSS_Status(QWidget* parent = nullptr);

    qint16 Opcion = 0;  // the illustration animated, 1 to 14; any other shows none
    QString Mensaje;    // the message line, copied at every tick
    bool gStop = false; // freezes the animation
    // Moves the chosen set to its stage and shows its first picture.
    void Inicializar();

    QLabel* lblMsn = nullptr;
    QTimer* Timer1 = nullptr; // 1000 ms
    // Img1..Img14, three renderings each: small, middle, large.
    std::array<std::array<QLabel*, 3>, 14> Img{};

    // One tick of the animation.
    void Timer1_Timer();
    qint16 Cuadro() const { return cuadro_; }

private:
    qint16 cuadro_ = 0;
};
