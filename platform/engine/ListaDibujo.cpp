#include "platform/engine/ListaDibujo.h"

#include <QFontMetricsF>
#include <QPen>
#include <QPolygonF>
#include <algorithm>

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
    // A page uses a handful of text styles: their fonts and metrics are made once.
    struct Fuente {
        double puntos;
        bool negrita, cursiva;
        QFont fuente;
        QFontMetricsF metricas;
    };
    std::vector<Fuente> fuentes;
    auto fuenteDe = [&](const EstiloTexto& estilo) -> const Fuente& {
        for (const auto& f : fuentes)
            if (f.puntos == estilo.puntos && f.negrita == estilo.negrita &&
                f.cursiva == estilo.cursiva)
                return f;
        // Sizes in points on a device scaled to points: keep the font in the same units.
        QFont enPuntos = FuenteDe(estilo);
        enPuntos.setPixelSize(std::max(1, qRound(estilo.puntos * 8)));
        fuentes.push_back({estilo.puntos, estilo.negrita, estilo.cursiva, enPuntos,
                           QFontMetricsF(enPuntos, pintor.device())});
        return fuentes.back();
    };
    for (const auto& e : pagina.elementos) {
        switch (e.tipo) {
        case ElementoDibujo::Tipo::Texto: {
            const Fuente& f = fuenteDe(e.estilo);
            pintor.save();
            pintor.scale(0.125, 0.125);
            pintor.setFont(f.fuente);
            pintor.setPen(e.estilo.color);
            const QRectF caja(e.rect.x() * 8, e.rect.y() * 8, e.rect.width() * 8,
                              e.rect.height() * 8);
            QString texto = e.texto;
            if (e.estilo.elidir && f.metricas.horizontalAdvance(texto) > caja.width())
                texto = f.metricas.elidedText(texto, Qt::ElideRight, caja.width());
            pintor.drawText(caja, int(e.estilo.alineacion) | Qt::TextSingleLine, texto);
            pintor.restore();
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
