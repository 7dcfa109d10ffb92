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
void TextoDeReferencia(QPainter& p, const PaginaDibujo& pagina, int i) {
    const motor::EstiloTexto& estilo = pagina.Estilo(i);
    const QRectF r = pagina.Caja(i);
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setBold(estilo.negrita);
    fuente.setItalic(estilo.cursiva);
    fuente.setPixelSize(std::max(1, qRound(estilo.puntos * 8)));
    p.save();
    p.scale(0.125, 0.125);
    p.setFont(fuente);
    p.setPen(estilo.color);
    const QRectF caja(r.x() * 8, r.y() * 8, r.width() * 8, r.height() * 8);
    // On one line, breaks and tabs are blanks, and count as such when the text is elided.
    QString texto = pagina.Texto(i).toString();
    for (QChar& c : texto)
        if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    const QFontMetricsF m(p.font(), p.device());
    if (estilo.elidir && m.horizontalAdvance(texto) > caja.width())
        texto = m.elidedText(texto, Qt::ElideRight, caja.width());
    p.drawText(caja, int(estilo.alineacion) | Qt::TextSingleLine, texto);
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
            motor::EstiloTexto estilo;
            estilo.alineacion = alineacion;
            estilo.puntos = (i % 3 == 0) ? 7.5 : (i % 3 == 1 ? 9 : 12);
            estilo.negrita = i % 4 == 1;
            estilo.cursiva = i % 5 == 2;
            estilo.elidir = i % 7 != 3;
            estilo.color = i % 2 ? QColor(Qt::black) : QColor(30, 60, 160);
            // Some boxes lower than the text: Qt clips those.
            pagina.AgregarTexto(QRectF(x, y, 112, i % 6 == 5 ? 8 : 18), texto, estilo);
            x += 116;
            ++i;
        }
        // A line between rows, and one through them: shapes are drawn under the texts.
        ElementoDibujo linea;
        linea.tipo = ElementoDibujo::Tipo::Linea;
        linea.rect = QRectF(QPointF(4, y + 21), QPointF(590, y + 21));
        pagina.formas.push_back(linea);
        linea.rect = QRectF(QPointF(4, y + 9), QPointF(590, y + 9));
        linea.trazo = QColor(220, 60, 60);
        pagina.formas.push_back(linea);
        y += 23;
    }

    // Elision at every width, in both weights.
    for (int k = 0; k < 37; ++k) {
        motor::EstiloTexto estilo;
        estilo.negrita = k % 2 == 1;
        estilo.puntos = 6 + (k % 5);
        pagina.AgregarTexto(QRectF(4 + (k % 4) * 148, y + (k / 4) * 14, 4 + k * 4, 12),
                            QStringLiteral("Válvula esférica ¾\" bronce — AVENIDA Tolvexa"),
                            estilo);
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
        for (const auto& e : pagina.formas) {
            QPen pluma(e.trazo);
            pluma.setWidthF(e.grosor);
            p.setPen(pluma);
            p.drawLine(e.rect.topLeft(), e.rect.bottomRight());
        }
        for (int i = 0; i < pagina.CantidadTextos(); ++i)
            TextoDeReferencia(p, pagina, i);
    }
    int distintos = 0;
    for (int fila = 0; fila < nuevo.height(); ++fila)
        for (int col = 0; col < nuevo.width(); ++col)
            if (nuevo.pixel(col, fila) != referencia.pixel(col, fila)) ++distintos;
    EXPECT_EQ(distintos, 0);
}

TEST(PaginaDibujo, TextosCompactosConSuEstiloYSuRol) {
    PaginaDibujo p;
    motor::EstiloTexto normal, negrita;
    negrita.negrita = true;
    negrita.puntos = 7.5;
    struct Caso {
        QRectF caja;
        QString texto;
        const motor::EstiloTexto* estilo;
        motor::RolDibujo rol;
    } casos[] = {
        {QRectF(30, 40.25, 200.5, 12.5), QStringLiteral("Fideos secos Ñandú"), &normal,
         motor::RolDibujo::Detalle},
        {QRectF(230.5, 40.25, 60, 12.5), QStringLiteral("1.234,50"), &negrita,
         motor::RolDibujo::TotalGrupo},
        {QRectF(30, 52.75, 200, 12.5), QString(), &normal, motor::RolDibujo::Ninguno},
        {QRectF(30, 800, 535, 12), QStringLiteral("Página 1 de ?"), &negrita,
         motor::RolDibujo::Pie},
    };
    for (const auto& c : casos)
        p.AgregarTexto(c.caja, c.texto, *c.estilo, c.rol);
    ASSERT_EQ(p.CantidadTextos(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Texto(i), casos[i].texto);
        EXPECT_EQ(p.Caja(i), casos[i].caja);
        EXPECT_EQ(p.Estilo(i), *casos[i].estilo);
        EXPECT_EQ(p.Rol(i), casos[i].rol);
    }
    EXPECT_EQ(p.TextoEn(0).estilo, p.TextoEn(2).estilo); // one style kept once
    EXPECT_EQ(motor::NombreRol(p.Rol(1)), u"total-grupo");

    // The footer changes once the page count is known; its neighbours stay as they were.
    p.CambiarTexto(3, QStringLiteral("Página 1 de 2"));
    p.CambiarTexto(0, QStringLiteral("Fideos secos Ñandú, paquete de 500 g"));
    p.Ajustar();
    EXPECT_EQ(p.Textos(), QStringList({QStringLiteral("Fideos secos Ñandú, paquete de 500 g"),
                                       QStringLiteral("1.234,50"), QString(),
                                       QStringLiteral("Página 1 de 2")}));
    // A text longer than any page shows keeps its first 65,535 characters.
    const int largo = p.AgregarTexto(QRectF(), QString(70000, u'x'), normal);
    EXPECT_EQ(p.Texto(largo).size(), 65535);
}

// An amount wider than its box is cut inside it (elided, or clipped when it may not be
// elided), whatever its alignment and weight: no ink left or right of the box, where the
// neighbouring columns stand.
TEST(PintarPagina, ImporteMasAnchoQueSuCajaNoSaleDeElla) {
    const Qt::Alignment alineaciones[] = {Qt::AlignRight | Qt::AlignVCenter,
                                          Qt::AlignLeft | Qt::AlignVCenter,
                                          Qt::AlignHCenter | Qt::AlignVCenter};
    const QString importes[] = {QStringLiteral("123.456.789.012,34"), QStringLiteral("-1.500,00"),
                                QStringLiteral("12,50 %")};
    int vistos = 0;
    for (const QString& importe : importes)
        for (const auto alineacion : alineaciones)
            for (bool negrita : {false, true})
                for (bool elidir : {true, false}) {
                    motor::EstiloTexto estilo;
                    estilo.puntos = 8.5;
                    estilo.negrita = negrita;
                    estilo.alineacion = alineacion;
                    estilo.elidir = elidir;
                    PaginaDibujo pagina;
                    pagina.tamano = QSizeF(120, 20);
                    // A box about half as wide as the amount, in the middle of the page.
                    const QRectF caja(40, 4, 16, 12.5);
                    pagina.AgregarTexto(caja, importe, estilo);
                    QImage imagen(480, 80, QImage::Format_ARGB32_Premultiplied);
                    imagen.fill(Qt::white);
                    {
                        QPainter p(&imagen);
                        motor::PintarPagina(p, pagina, QRectF(0, 0, 480, 80));
                    }
                    // The box in pixels (4 a point), less a pixel of antialiasing at its edges.
                    const int izquierda = 4 * 40 - 1, derecha = 4 * 56 + 1;
                    int tinta = 0, fuera = 0;
                    for (int y = 0; y < imagen.height(); ++y)
                        for (int x = 0; x < imagen.width(); ++x)
                            if (imagen.pixel(x, y) != QColor(Qt::white).rgb()) {
                                ++tinta;
                                fuera += x < izquierda || x >= derecha;
                            }
                    EXPECT_GT(tinta, 0) << qPrintable(importe) << " " << elidir;
                    EXPECT_EQ(fuera, 0) << qPrintable(importe) << " alignment " << int(alineacion)
                                        << " bold " << negrita << " elide " << elidir;
                    ++vistos;
                }
    EXPECT_EQ(vistos, 36);
}
