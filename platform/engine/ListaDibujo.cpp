#include "platform/engine/ListaDibujo.h"

#include <QFontMetricsF>
#include <QPen>
#include <QPolygonF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace motor {

QStringList PaginaDibujo::Textos() const {
    QStringList textos;
    for (const auto& e : elementos)
        if (e.tipo == ElementoDibujo::Tipo::Texto) textos << e.texto;
    return textos;
}

namespace {

// The bundled family every device has (the build installs DejaVu), so a page measures the
// same on screen, printer and PDF.
QFont FuenteDe(const EstiloTexto& estilo) {
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setPointSizeF(estilo.puntos);
    fuente.setBold(estilo.negrita);
    fuente.setItalic(estilo.cursiva);
    return fuente;
}

QPen PlumaDe(const ElementoDibujo& e) {
    if (!e.trazo.isValid()) return Qt::NoPen;
    QPen pluma(e.trazo);
    pluma.setWidthF(e.grosor);
    return pluma;
}

// A page uses a handful of text styles: their fonts and metrics are made once per page.
struct Fuente {
    double puntos;
    bool negrita, cursiva;
    QFont fuente;
    QFontMetricsF metricas;
    QString suspensivos;      // what ends an elided text: "…", or "..." without that glyph
    double puntosSuspensivos; // its width
};

// One line of text laid out once: the same layout gives the width that decides elision and
// the glyphs that are drawn, so each text is shaped a single time.
struct Renglon {
    QTextLayout capa;
    QTextLine linea;
    Renglon(const QString& texto, const QFont& fuente, const QPaintDevice* dispositivo,
            Qt::LayoutDirection direccion)
        : capa(texto, fuente, dispositivo) {
        QTextOption opcion;
        opcion.setTextDirection(direccion);
        opcion.setAlignment(Qt::AlignLeft);
        capa.setTextOption(opcion);
        capa.setCacheEnabled(true);
        capa.beginLayout();
        linea = capa.createLine();
        linea.setLineWidth(0x01000000);
        linea.setPosition(QPointF(0, 0));
        capa.endLayout();
    }
};

// QFontMetricsF::elidedText(ElideRight) read off a line already laid out instead of shaping the
// text again: whole characters while their width stays under the box less the ellipsis's,
// measured in the text engine's 1/64 units.
QString Elidir(const QTextLayout& capa, const QTextLine& linea, const Fuente& f, double ancho) {
    const auto fijo = [](double x) { return std::round(x * 64) / 64; };
    const double disponible = fijo(ancho) - f.puntosSuspensivos;
    if (disponible < 0) return {};
    const QString& texto = capa.text();
    int pos = 0;
    int siguiente = 0;
    double hasta = 0;
    do {
        pos = siguiente;
        siguiente = capa.nextCursorPosition(pos);
        if (siguiente <= pos) break;
        hasta = linea.cursorToX(siguiente);
    } while (siguiente < texto.size() && hasta < disponible);
    return texto.left(pos) + f.suspensivos;
}

// Draws one line of text in its box as QPainter::drawText(box, flags | TextSingleLine) does
// (same placement, same clipping when the text overflows), without laying it out twice.
void DibujarTexto(QPainter& pintor, const ElementoDibujo& e, const Fuente& f, const QRectF& caja) {
    QString texto = e.texto;
    if (texto.isEmpty()) return;
    // On one line, breaks and tabs print as blanks.
    if (std::any_of(texto.cbegin(), texto.cend(),
                    [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; }))
        for (QChar& c : texto)
            if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    const Qt::LayoutDirection direccion = pintor.layoutDirection();
    std::optional<Renglon> renglon(std::in_place, texto, f.fuente, pintor.device(), direccion);
    if (e.estilo.elidir) {
        // The line's natural width leaves out trailing blanks, which the elision counts.
        const double largo = texto.back().isSpace() ? f.metricas.horizontalAdvance(texto)
                                                    : renglon->linea.naturalTextWidth();
        if (largo > caja.width()) {
            const QString elidido = Elidir(renglon->capa, renglon->linea, f, caja.width());
            renglon.reset();
            if (elidido.isEmpty()) return;
            renglon.emplace(elidido, f.fuente, pintor.device(), direccion);
        }
    }
    const QTextLine& linea = renglon->linea;
    const Qt::Alignment a = e.estilo.alineacion;
    const double alto = linea.ascent() + linea.descent();
    const double ancho = linea.naturalTextWidth();
    double dy = 0;
    if (a & Qt::AlignBottom)
        dy = caja.height() - alto;
    else if (a & Qt::AlignVCenter)
        dy = (caja.height() - alto) / 2;
    double dx = 0;
    if (a & Qt::AlignRight)
        dx = caja.width() - ancho;
    else if (a & Qt::AlignHCenter)
        dx = (caja.width() - ancho) / 2;
    const bool recortar = !caja.contains(QRectF(caja.x() + dx, caja.y() + dy, ancho, alto));
    if (recortar) {
        pintor.save();
        pintor.setClipRect(caja, Qt::IntersectClip);
    }
    const double avance = linea.horizontalAdvance();
    dx = 0;
    if (a & Qt::AlignRight)
        dx = caja.width() - avance;
    else if (a & Qt::AlignHCenter)
        dx = (caja.width() - avance) / 2;
    linea.draw(&pintor, QPointF(caja.x() + dx, caja.y() + dy));
    if (recortar) pintor.restore();
}

} // namespace

void PintarPagina(QPainter& pintor, const PaginaDibujo& pagina, const QRectF& destino) {
    if (pagina.tamano.isEmpty() || destino.isEmpty()) return;
    const double escala = std::min(destino.width() / pagina.tamano.width(),
                                   destino.height() / pagina.tamano.height());
    pintor.save();
    pintor.translate(destino.topLeft());
    pintor.scale(escala, escala);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    // Texts are drawn in eighths of a point (fonts take whole pixel sizes, so a 7.5 pt text
    // is 60 px there); shapes in points. The painter changes between the two only when the
    // kind of item changes, and font and pen only when they differ from the last text's:
    // every state change costs a state block in a PDF page.
    const QTransform enPuntos = pintor.worldTransform();
    QTransform enOctavos = enPuntos;
    enOctavos.scale(0.125, 0.125);
    bool modoTexto = false;
    int fuenteActual = -1;
    std::optional<QColor> colorActual; // the pen is a text's colour
    std::vector<Fuente> fuentes;
    auto fuenteDe = [&](const EstiloTexto& estilo) -> int {
        for (std::size_t i = 0; i < fuentes.size(); ++i) {
            const Fuente& f = fuentes[i];
            if (f.puntos == estilo.puntos && f.negrita == estilo.negrita &&
                f.cursiva == estilo.cursiva)
                return int(i);
        }
        QFont enOctavosDePunto = FuenteDe(estilo);
        enOctavosDePunto.setPixelSize(std::max(1, qRound(estilo.puntos * 8)));
        const QFontMetricsF metricas(enOctavosDePunto, pintor.device());
        const QChar elipsis(0x2026);
        const bool tieneElipsis = metricas.inFont(elipsis);
        const QString suspensivos = tieneElipsis ? QString(elipsis) : QStringLiteral("...");
        fuentes.push_back({estilo.puntos, estilo.negrita, estilo.cursiva, enOctavosDePunto,
                           metricas, suspensivos,
                           tieneElipsis ? metricas.horizontalAdvance(elipsis)
                                        : 3 * metricas.horizontalAdvance(QLatin1Char('.'))});
        return int(fuentes.size() - 1);
    };
    auto aFormas = [&] {
        if (!modoTexto) return;
        pintor.setWorldTransform(enPuntos);
        modoTexto = false;
    };
    for (const auto& e : pagina.elementos) {
        if (e.tipo != ElementoDibujo::Tipo::Texto) {
            aFormas();
            colorActual.reset();
        }
        switch (e.tipo) {
        case ElementoDibujo::Tipo::Texto: {
            const int indice = fuenteDe(e.estilo);
            if (!modoTexto) {
                pintor.setWorldTransform(enOctavos);
                modoTexto = true;
            }
            if (indice != fuenteActual) {
                pintor.setFont(fuentes[std::size_t(indice)].fuente);
                fuenteActual = indice;
            }
            if (colorActual != e.estilo.color) {
                pintor.setPen(e.estilo.color);
                colorActual = e.estilo.color;
            }
            const QRectF caja(e.rect.x() * 8, e.rect.y() * 8, e.rect.width() * 8,
                              e.rect.height() * 8);
            DibujarTexto(pintor, e, fuentes[std::size_t(indice)], caja);
            break;
        }
        case ElementoDibujo::Tipo::Linea:
            pintor.setPen(PlumaDe(e));
            pintor.drawLine(e.rect.topLeft(), e.rect.bottomRight());
            break;
        case ElementoDibujo::Tipo::Rectangulo:
            pintor.setPen(PlumaDe(e));
            pintor.setBrush(e.relleno.isValid() ? QBrush(e.relleno) : QBrush(Qt::NoBrush));
            pintor.drawRect(e.rect);
            break;
        case ElementoDibujo::Tipo::Poligono: {
            QPolygonF poligono;
            for (const auto& p : e.puntos)
                poligono << p;
            pintor.setPen(PlumaDe(e));
            if (e.relleno.isValid()) {
                pintor.setBrush(e.relleno);
                pintor.drawPolygon(poligono);
            } else {
                pintor.drawPolyline(poligono);
            }
            break;
        }
        case ElementoDibujo::Tipo::Elipse:
            pintor.setPen(PlumaDe(e));
            pintor.setBrush(e.relleno.isValid() ? QBrush(e.relleno) : QBrush(Qt::NoBrush));
            pintor.drawEllipse(e.rect);
            break;
        case ElementoDibujo::Tipo::Sector:
            pintor.setPen(PlumaDe(e));
            pintor.setBrush(e.relleno.isValid() ? QBrush(e.relleno) : QBrush(Qt::NoBrush));
            pintor.drawPie(e.rect, qRound(e.anguloInicio * 16), qRound(e.anguloBarrido * 16));
            break;
        }
    }
    pintor.restore();
}

} // namespace motor
