// The painter of the display list draws each text exactly where Qt's own box drawing
// (QPainter::drawText with the box and its alignment) puts it: same glyphs, same place, the
// same elision and clipping, whatever shortcuts it takes to draw many pages fast.
#include "platform/engine/ListaDibujo.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using motor::ElementoDibujo;
using motor::PaginaDibujo;

namespace {

// Qt's box drawing of the same item, in the painter's units: eighths of a point, a font of
// whole pixels.
void TextoDeReferencia(QPainter& p, const ElementoDibujo& e) {
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setBold(e.estilo.negrita);
    fuente.setItalic(e.estilo.cursiva);
    fuente.setPixelSize(std::max(1, qRound(e.estilo.puntos * 8)));
    p.save();
    p.scale(0.125, 0.125);
    p.setFont(fuente);
    p.setPen(e.estilo.color);
    const QRectF caja(e.rect.x() * 8, e.rect.y() * 8, e.rect.width() * 8, e.rect.height() * 8);
    // On one line, breaks and tabs are blanks, and count as such when the text is elided.
    QString texto = e.texto;
    for (QChar& c : texto)
        if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    const QFontMetricsF m(p.font(), p.device());
    if (e.estilo.elidir && m.horizontalAdvance(texto) > caja.width())
        texto = m.elidedText(texto, Qt::ElideRight, caja.width());
    p.drawText(caja, int(e.estilo.alineacion) | Qt::TextSingleLine, texto);
    p.restore();
}

QImage Lienzo() {
    QImage imagen(1240, 710, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::white);
    return imagen;
}

} // namespace

TEST(PintarPagina, TextosComoLosDibujaQtEnSuCaja) {
    PaginaDibujo pagina;
    pagina.tamano = QSizeF(595.276, 340);
    const Qt::Alignment alineaciones[] = {
        Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
        Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
        Qt::AlignRight | Qt::AlignBottom};
    const QString textos[] = {
        QStringLiteral("1.234.567,89"),
        QStringLiteral("Ferretería O'Higgins S.A. — Ñandú"),
        QStringLiteral("Tornillo autorroscante 3/8\" x 2 con arandela de neopreno"),
        QStringLiteral("Relleno   "),
        QStringLiteral("  -12,50"),
        QStringLiteral("Dos\nrenglones\tcon tab"),
        QString(),
        QStringLiteral("AV. Wälder ffi fl"),
    };
    double y = 4;
    int i = 0;
    for (const QString& texto : textos) {
        double x = 4;
        for (const auto alineacion : alineaciones) {
            ElementoDibujo e;
            e.texto = texto;
            e.estilo.alineacion = alineacion;
            e.estilo.puntos = (i % 3 == 0) ? 7.5 : (i % 3 == 1 ? 9 : 12);
            e.estilo.negrita = i % 4 == 1;
            e.estilo.cursiva = i % 5 == 2;
            e.estilo.elidir = i % 7 != 3;
            e.estilo.color = i % 2 ? QColor(Qt::black) : QColor(30, 60, 160);
            // Some boxes lower than the text: Qt clips those.
            e.rect = QRectF(x, y, 112, i % 6 == 5 ? 8 : 18);
            pagina.elementos.push_back(e);
            x += 116;
            ++i;
        }
        // A line between rows: the painter goes back and forth between shapes and texts.
        ElementoDibujo linea;
        linea.tipo = ElementoDibujo::Tipo::Linea;
        linea.rect = QRectF(QPointF(4, y + 21), QPointF(590, y + 21));
        pagina.elementos.push_back(linea);
        y += 23;
    }

    // Elision at every width, in both weights.
    for (int k = 0; k < 37; ++k) {
        ElementoDibujo e;
        e.texto = QStringLiteral("Válvula esférica ¾\" bronce — AVENIDA Tolvexa");
        e.estilo.negrita = k % 2 == 1;
        e.estilo.puntos = 6 + (k % 5);
        e.rect = QRectF(4 + (k % 4) * 148, y + (k / 4) * 14, 4 + k * 4, 12);
        pagina.elementos.push_back(e);
    }

    QImage nuevo = Lienzo();
    {
        QPainter p(&nuevo);
        motor::PintarPagina(p, pagina, QRectF(QPointF(0, 0), QSizeF(nuevo.size())));
    }
    QImage referencia = Lienzo();
    {
        QPainter p(&referencia);
        const double escala = std::min(referencia.width() / pagina.tamano.width(),
                                       referencia.height() / pagina.tamano.height());
        p.scale(escala, escala);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (const auto& e : pagina.elementos) {
            if (e.tipo == ElementoDibujo::Tipo::Texto) {
                TextoDeReferencia(p, e);
            } else {
                QPen pluma(e.trazo);
                pluma.setWidthF(e.grosor);
                p.setPen(pluma);
                p.drawLine(e.rect.topLeft(), e.rect.bottomRight());
            }
        }
    }
    int distintos = 0;
    for (int fila = 0; fila < nuevo.height(); ++fila)
        for (int col = 0; col < nuevo.width(); ++col)
            if (nuevo.pixel(col, fila) != referencia.pixel(col, fila)) ++distintos;
    EXPECT_EQ(distintos, 0);
}
