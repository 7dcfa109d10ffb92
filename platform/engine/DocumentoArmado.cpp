#include "platform/engine/DocumentoArmado.h"

#include "platform/engine/FormatoNumero.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>

namespace motor {

std::vector<FilaExportable> ReporteArmado::Filas() {
    while (Avanzar(100)) {
    }
    std::vector<FilaExportable> filas;
    FilaExportable cab;
    cab.tipo = FilaExportable::Tipo::Encabezado;
    cab.celdas.push_back({etiquetaTitulo, {}});
    for (const auto& c : columnas)
        cab.celdas.push_back({c.titulo, {}});
    filas.push_back(cab);
    for (const Linea& l : lineas) {
        FilaExportable f;
        f.nivel = l.nivel;
        switch (l.clase) {
        case ClaseLinea::Cabecera:
            f.tipo = FilaExportable::Tipo::GrupoCabecera;
            break;
        case ClaseLinea::Detalle:
            f.tipo = FilaExportable::Tipo::Detalle;
            break;
        case ClaseLinea::Pie:
        case ClaseLinea::LineaGrupo:
            f.tipo = FilaExportable::Tipo::GrupoTotal;
            break;
        case ClaseLinea::TotalGeneral:
            f.tipo = FilaExportable::Tipo::TotalGeneral;
            break;
        }
        f.celdas.push_back({l.etiqueta, {}});
        for (size_t i = 0; i < l.valores.size() && i < columnas.size(); ++i) {
            const auto clase = columnas[i].clase;
            if (clase == ClaseColumna::Texto) {
                f.celdas.push_back({});
                continue;
            }
            const int dec = clase == ClaseColumna::Cantidad ? -1 : 2;
            const double v = l.valores[i];
            const double r = dec < 0 ? std::round(v * 100) / 100 : std::round(v * 100) / 100;
            f.celdas.push_back({std::isfinite(r) ? QVariant(r) : QVariant(),
                                dec < 0 ? QStringLiteral("#,##0.##") : QStringLiteral("#,##0.00")});
        }
        filas.push_back(std::move(f));
    }
    return filas;
}

double ReporteArmado::PuntosQueCaben(const QString& t, double pts, bool negrita, double ancho) {
    if (t.size() * 0.72 * pts <= ancho) return pts;
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setPixelSize(std::max(1, qRound(pts * 8)));
    fuente.setBold(negrita);
    const double medida = QFontMetricsF(fuente).horizontalAdvance(t) / 8.0;
    return medida <= ancho ? pts : std::max(4.0, pts * ancho / medida * 0.98);
}

void ReporteArmado::Texto(PaginaDibujo& p, const QRectF& r, const QString& t, RolDibujo rol,
                          double puntos, bool negrita, Qt::Alignment al) {
    EstiloTexto estilo;
    estilo.puntos = puntos;
    estilo.negrita = negrita;
    estilo.alineacion = al;
    p.AgregarTexto(r, t, estilo, rol);
}

void ReporteArmado::Raya(PaginaDibujo& p, double y, double grosor, RolDibujo rol) const {
    ElementoDibujo e;
    e.tipo = ElementoDibujo::Tipo::Linea;
    e.rect = QRectF(QPointF(margen, y), QPointF(margen + AnchoUtil(), y));
    e.grosor = grosor;
    e.rol = rol;
    p.formas.push_back(std::move(e));
}

void ReporteArmado::Preparar() {
    preparado_ = true;
    double suma = 0;
    for (const auto& c : columnas)
        suma += c.ancho;
    const double disponible = AnchoUtil() - 150;
    const double escala = suma > disponible ? disponible / suma : 1.0;
    Geometria& g = geometria_;
    g.anchoEtiqueta = AnchoUtil() - suma * escala;
    g.puntos = escala < 0.8 ? 6.5 : (escala < 1 ? 7.5 : 8.5);
    double x = margen + g.anchoEtiqueta;
    for (const auto& c : columnas) {
        g.x.push_back(x);
        g.ancho.push_back(c.ancho * escala);
        x += c.ancho * escala;
    }
}

double ReporteArmado::Encabezado(PaginaDibujo& p) const {
    const double ancho = AnchoUtil();
    double y = margen;
    Texto(p, QRectF(margen, y, ancho * 0.7, 14), empresa, RolDibujo::Titulo, 10, true);
    Texto(p, QRectF(margen + ancho * 0.7, y, ancho * 0.3, 14),
          QStringLiteral("Impreso: %1").arg(fechaImpresion), RolDibujo::Titulo, 8, false,
          Qt::AlignRight | Qt::AlignVCenter);
    y += 16;
    Texto(p, QRectF(margen, y, ancho, 18), titulo, RolDibujo::Titulo, 13, true,
          Qt::AlignHCenter | Qt::AlignVCenter);
    y += 19;
    if (!subtitulo.isEmpty()) {
        Texto(p, QRectF(margen, y, ancho, 13), subtitulo, RolDibujo::Titulo, 10, false,
              Qt::AlignHCenter | Qt::AlignVCenter);
        y += 14;
    }
    if (!parametros.isEmpty()) {
        Texto(p, QRectF(margen, y, ancho, 11), parametros, RolDibujo::Titulo, 7.5, false);
        y += 12;
    }
    y += 3;
    Raya(p, y, 0.8, RolDibujo::Encabezado);
    y += 2;
    const Geometria& g = geometria_;
    Texto(p, QRectF(margen, y, g.anchoEtiqueta, 13), etiquetaTitulo, RolDibujo::Encabezado,
          g.puntos, true);
    for (size_t i = 0; i < columnas.size(); ++i)
        Texto(p, QRectF(g.x[i], y, g.ancho[i] - 2, 13), columnas[i].titulo, RolDibujo::Encabezado,
              g.puntos, true, Qt::AlignRight | Qt::AlignVCenter);
    y += 14;
    Raya(p, y, 0.5, RolDibujo::Encabezado);
    return y + 3;
}

RolDibujo ReporteArmado::RolDe(ClaseLinea c) {
    switch (c) {
    case ClaseLinea::Cabecera:
        return RolDibujo::EncabezadoGrupo;
    case ClaseLinea::Detalle:
        return RolDibujo::Detalle;
    case ClaseLinea::Pie:
    case ClaseLinea::LineaGrupo:
        return RolDibujo::TotalGrupo;
    case ClaseLinea::TotalGeneral:
        return RolDibujo::TotalGeneral;
    }
    return RolDibujo::Ninguno;
}

void ReporteArmado::Dibujar(PaginaDibujo& p, const Linea& l, double y, bool continuacion) const {
    const Geometria& g = geometria_;
    const RolDibujo rol = RolDe(l.clase);
    // A group printed as one line reads as a line of the list, not as a total.
    const bool negrita = l.clase != ClaseLinea::Detalle && l.clase != ClaseLinea::LineaGrupo;
    const double sangria = 8.0 * l.nivel;
    QString etiqueta = l.etiqueta;
    if (continuacion) etiqueta += QStringLiteral(" (continuación)");
    const double pts = g.puntos;
    Texto(p, QRectF(margen + sangria, y, g.anchoEtiqueta - sangria - 4, altoLinea), etiqueta, rol,
          pts, negrita);
    if (l.clase == ClaseLinea::Cabecera) return;
    for (size_t i = 0; i < columnas.size(); ++i) {
        const double x = g.x[i];
        const double w = g.ancho[i];
        if (i < l.valores.size() && columnas[i].clase != ClaseColumna::Texto) {
            const double v = l.valores[i];
            QString t;
            switch (columnas[i].clase) {
            case ClaseColumna::Cantidad:
                t = FormatoCantidad(v);
                break;
            case ClaseColumna::Porcentaje:
                t = std::isfinite(v) ? FormatoImporte(v) + QStringLiteral(" %") : QString();
                break;
            default:
                t = FormatoImporte(v);
            }
            Texto(p, QRectF(x, y, w - 2, altoLinea), t, rol, PuntosQueCaben(t, pts, negrita, w - 2),
                  negrita, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (l.clase == ClaseLinea::Pie || l.clase == ClaseLinea::TotalGeneral) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Linea;
        e.rect = QRectF(QPointF(margen + g.anchoEtiqueta, y), QPointF(margen + AnchoUtil(), y));
        e.grosor = l.clase == ClaseLinea::TotalGeneral ? 0.8 : 0.3;
        e.rol = rol;
        p.formas.push_back(std::move(e));
    }
}

void ReporteArmado::armarPagina() {
    if (!preparado_) Preparar();
    PaginaDibujo p;
    p.tamano = Tamano();
    double y = Encabezado(p);
    const double fondo = Tamano().height() - margen - 16;
    const int n = int(lineas.size());
    const int antes = siguiente_;
    if (siguiente_ < n) {
        // Groups that go on from the previous page repeat their heading.
        std::vector<int> repetir;
        if (siguiente_ > 0)
            for (int c : abiertas[size_t(siguiente_)])
                repetir.push_back(c);
        const int capacidad = std::max(1 + int(repetir.size()), int((fondo - y) / altoLinea));
        const int libres = capacidad - int(repetir.size());
        int j = std::min(n, siguiente_ + std::max(1, libres));
        // A heading never stands alone at the foot of the page; totals never open one.
        while (j < n && j - siguiente_ > 1 &&
               (EsTotal(lineas[size_t(j)].clase) ||
                lineas[size_t(j - 1)].clase == ClaseLinea::Cabecera))
            --j;
        for (int c : repetir) {
            Dibujar(p, lineas[size_t(c)], y, true);
            y += altoLinea;
        }
        for (int i = siguiente_; i < j; ++i) {
            Dibujar(p, lineas[size_t(i)], y, false);
            y += altoLinea;
        }
        siguiente_ = j;
    }
    if (siguiente_ >= n) {
        // Charts after the grand total, on this page while they fit.
        const double alto = 250;
        // A chart that fits on no page at all still goes on one of its own.
        bool vacia = antes == siguiente_;
        while (proximoGrafico_ < graficos.size() && (y + alto <= fondo || vacia)) {
            vacia = false;
            PedidoGrafico g = graficos[proximoGrafico_++];
            g.rect = QRectF(margen, y + 8, AnchoUtil(), alto - 12);
            ElementoDibujo marco;
            marco.tipo = ElementoDibujo::Tipo::Rectangulo;
            marco.rect = g.rect;
            marco.trazo = QColor(160, 160, 160);
            marco.rol = RolDibujo::GraficoMarco;
            p.formas.push_back(marco);
            if (const auto& dibujante = DibujanteGraficosActual()) dibujante(g, p);
            y += alto;
        }
        graficosHechos_ = proximoGrafico_ >= graficos.size();
    }
    pies_.push_back(p.CantidadTextos());
    Texto(p, QRectF(margen, Tamano().height() - margen - 12, AnchoUtil(), 12),
          QStringLiteral("Página %1 de ?").arg(paginas_.size() + 1), RolDibujo::Pie, 8, false,
          Qt::AlignRight | Qt::AlignVCenter);
    p.Ajustar();
    paginas_.push_back(std::move(p));
}

void ReporteArmado::cerrar() {
    cerrado_ = true;
    const int total = int(paginas_.size());
    for (int i = 0; i < total; ++i)
        paginas_[size_t(i)].CambiarTexto(pies_[size_t(i)],
                                         QStringLiteral("Página %1 de %2").arg(i + 1).arg(total));
}

} // namespace motor
