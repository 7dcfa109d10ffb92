#pragma once
// Whether a text of the display list prints whole: its width at the size it is drawn fits its
// box (the painter cuts the rest with "…").
#include "platform/engine/ListaDibujo.h"

#include <QFont>
#include <QFontMetricsF>

namespace pruebas {

inline double AnchoDibujado(QStringView texto, const motor::EstiloTexto& estilo) {
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setPixelSize(std::max(1, qRound(estilo.puntos * 8)));
    fuente.setBold(estilo.negrita);
    return QFontMetricsF(fuente).horizontalAdvance(texto.toString()) / 8.0;
}

inline bool TextoEntero(const motor::PaginaDibujo& p, int i) {
    return AnchoDibujado(p.Texto(i), p.Estilo(i)) <= p.Caja(i).width();
}

} // namespace pruebas
