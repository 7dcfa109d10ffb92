/*
 * A status widget that draws its 14 numbered illustrations at run time, three renderings each, and
 * keeps them all hidden. Inicializar moves the set chosen by Opcion to its stage and shows its
 * first picture. A one-second timer then copies Mensaje into the label on every tick. Unless gStop
 * is set, each tick also shows one rendering of the chosen set in turn.
 */
#include "core/FSS_Status.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int px(int twips) {
    return twips / 15;
}

// One illustration: a coloured disc with its number, drawn at the given size.
QPixmap Ilustracion(int numero, int ancho, int alto, bool color) {
    QPixmap imagen(ancho, alto);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tono =
        color ? QColor::fromHsv((numero * 25) % 360, 160, 220) : QColor(150, 150, 150);
    p.setBrush(tono);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, ancho - 4, alto - 4));
    p.setPen(Qt::white);
    p.drawText(imagen.rect(), Qt::AlignCenter, QString::number(numero));
    return imagen;
}

} // namespace

FSS_Status::FSS_Status(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FSS_Status"));
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    resize(px(9615), px(1695));

    lblMsn = new QLabel(QStringLiteral("..."), this);
    lblMsn->setObjectName(QStringLiteral("lblMsn"));
    QFont fuente(QStringLiteral("Courier New"));
    fuente.setPointSizeF(8.25);
    fuente.setBold(true);
    lblMsn->setFont(fuente);
    lblMsn->setGeometry(px(2925), px(720), px(6345), px(615));

    for (int s = 0; s < 14; ++s) {
        const bool ultimo = s == 13;
        // The small and large sizes of set 14 differ from the others. The middle size is 69 x 69
        // pixels and the large is 100 x 100 for every set.
        const QSize tamanos[3] = {ultimo ? QSize(61, 52) : QSize(60, 70), QSize(px(1035), px(1035)),
                                  QSize(px(1500), px(1500))};
        for (int e = 0; e < 3; ++e) {
            auto* imagen = new QLabel(this);
            imagen->setObjectName(QStringLiteral("Img%1_%2").arg(s + 1).arg(e));
            // The middle and large labels scale their pixmap. The large one draws at 95 x 112 (61
            // x 52 for set 14) and is shown at 100 x 100.
            imagen->setScaledContents(e > 0);
            imagen->setPixmap(Ilustracion(s + 1, e == 2 ? (ultimo ? 61 : 95) : tamanos[0].width(),
                                          e == 2 ? (ultimo ? 52 : 112) : tamanos[0].height(),
                                          e == 2));
            // At design the sets lie spread over the control.
            imagen->setGeometry(px(60 + 660 * s) % std::max(1, width() - 60), px(60 + 30 * e),
                                tamanos[e].width(), tamanos[e].height());
            imagen->hide();
            Img[std::size_t(s)][std::size_t(e)] = imagen;
        }
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();
}

void FSS_Status::Inicializar() {
    // Only 1 to 14 select a set; with any other value nothing moves or shows.
    if (Opcion < 1 || Opcion > 14) return;
    auto& set = Img[std::size_t(Opcion - 1)];
    set[0]->move(px(1380), px(360));
    set[1]->move(px(1380), px(360));
    // The small and middle renderings share one stage position, (92, 24). The large one sits at
    // (84, 7).
    set[2]->move(px(1260), px(105));
    set[0]->show();
}

void FSS_Status::Timer1_Timer() {
    // The label is refreshed even while gStop freezes the pictures.
    lblMsn->setText(Mensaje);
    if (gStop) return;
    // cuadro_ cycles 0, 1, 2. Each tick shows only that rendering of the set and hides the other
    // two.
    if (cuadro_ > 2) cuadro_ = 0;
    if (Opcion >= 1 && Opcion <= 14)
        for (int i = 0; i < 3; ++i)
            Img[std::size_t(Opcion - 1)][std::size_t(i)]->setVisible(i == cuadro_);
    ++cuadro_;
}
