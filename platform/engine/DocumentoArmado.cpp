#include "platform/engine/DocumentoArmado.h"

#include "platform/engine/FormatoNumero.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>
#include <deque>

namespace motor {

namespace {

// Widths of texts as the painter draws them: DejaVu Sans in eighths of a point. A table of
// character advances per font gives a quick sum (kerning left out) that decides which texts
// need measuring at all.
class Medidas {
public:
    double Exacto(const QString& t, double pts, bool negrita) {
        return Fuente(pts, negrita).metricas.horizontalAdvance(t) / 8.0;
    }
    double Aproximado(const QString& t, double pts, bool negrita) {
        Tabla& f = Fuente(pts, negrita);
        double suma = 0;
        for (QChar c : t) {
            const char16_t u = c.unicode();
            if (u >= f.avance.size()) {
                suma += f.metricas.horizontalAdvance(c);
                continue;
            }
            float& a = f.avance[u];
            if (a < 0) a = float(f.metricas.horizontalAdvance(c));
            suma += a;
        }
        return suma / 8.0;
    }

private:
    struct Tabla {
        double pts;
        bool negrita;
        QFontMetricsF metricas;
        std::vector<float> avance; // Latin, Greek, punctuation: -1 until measured
    };
    Tabla& Fuente(double pts, bool negrita) {
        for (auto& f : fuentes_)
            if (f.pts == pts && f.negrita == negrita) return f;
        QFont fuente(QStringLiteral("DejaVu Sans"));
        fuente.setPixelSize(std::max(1, qRound(pts * 8)));
        fuente.setBold(negrita);
        fuentes_.push_back({pts, negrita, QFontMetricsF(fuente), std::vector<float>(0x2100, -1)});
        return fuentes_.back();
    }
    std::deque<Tabla> fuentes_;
};

Medidas& MedidasComunes() {
    static Medidas m;
    return m;
}

// What a column's values print as at their widest: the same digits as the largest magnitude
// (the font's digits share one width), with as many decimals as any value shows and a sign
// when any is negative.
QString MasAncho(ClaseColumna clase, double maximo, bool negativo, int decimales) {
    QString t;
    switch (clase) {
    case ClaseColumna::Cantidad:
        t = FormatoCantidad(std::trunc(maximo));
        if (decimales > 0) t += u',' + QString(decimales, u'0');
        break;
    case ClaseColumna::Porcentaje:
        t = FormatoImporte(maximo) + QStringLiteral(" %");
        break;
    default:
        t = FormatoImporte(maximo);
    }
    return negativo && !t.startsWith(u'-') ? u'-' + t : t;
}

constexpr double kPuntos = 8.5; // the layout's text size
// Heads and amounts shrink down to the smallest size the pages draw rather than lose a
// character: a cut amount is a wrong amount, a cut head names no column.
constexpr double kMinimoCifra = 0.125;
constexpr double kEtiquetaComun = 7;     // the labels shrink together down to this; then cut
constexpr double kEtiquetaMinima = 140;  // the label column gives way down to this first
constexpr double kEtiquetaEstrecha = 60; // and down to this at the smallest size

// A quantity's spreadsheet format shows the decimals the page prints for it ("12", "1.234,5"):
// "#,##0.##" would show a whole number with a bare decimal mark ("1.373,").
QString FormatoHojaCantidad(double centesimos) {
    if (centesimos == std::trunc(centesimos)) return QStringLiteral("#,##0");
    if (centesimos * 10 == std::trunc(centesimos * 10)) return QStringLiteral("#,##0.0");
    return QStringLiteral("#,##0.00");
}

} // namespace

std::vector<FilaExportable> ReporteArmado::Filas() {
    while (Avanzar(100)) {
    }
    std::vector<FilaExportable> filas;
    FilaExportable cab;
    cab.tipo = FilaExportable::Tipo::Encabezado;
    cab.negrita = true;
    cab.celdas.push_back({etiquetaTitulo, {}});
    for (const auto& c : columnas)
        cab.celdas.push_back({c.titulo, {}});
    filas.push_back(cab);
    for (const Linea& l : lineas) {
        FilaExportable f;
        f.nivel = l.nivel;
        f.negrita = Negrita(l.clase);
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
            const double r = std::round(l.valores[i] * 100) / 100;
            f.celdas.push_back({std::isfinite(r) ? QVariant(r) : QVariant(),
                                clase == ClaseColumna::Cantidad ? FormatoHojaCantidad(r)
                                                                : QStringLiteral("#,##0.00")});
        }
        filas.push_back(std::move(f));
    }
    return filas;
}

double ReporteArmado::PuntosQueCaben(const QString& t, double pts, bool negrita, double ancho,
                                     double minimo) {
    Medidas& m = MedidasComunes();
    if (m.Aproximado(t, pts, negrita) <= ancho * 0.98) return pts;
    const double medida = m.Exacto(t, pts, negrita);
    if (medida <= ancho) return pts;
    // Fonts take whole eighths of a point and do not scale exactly: start a little under the
    // proportional size, on that grid, and step down until the text measures within the box.
    const double piso = std::ceil(minimo * 8);
    double octavos = std::floor(pts * 8 * std::max(0.0, ancho) / medida * 0.98);
    while (octavos > piso && m.Exacto(t, octavos / 8, negrita) > ancho)
        --octavos;
    return std::max(octavos, piso) / 8;
}

void ReporteArmado::Texto(PaginaDibujo& p, const QRectF& r, const QString& t, RolDibujo rol,
                          double puntos, bool negrita, Qt::Alignment al) {
    EstiloTexto estilo;
    estilo.puntos = puntos;
    estilo.negrita = negrita;
    estilo.alineacion = al;
    p.AgregarTexto(r, t, estilo, rol);
}

void ReporteArmado::Cabeza(PaginaDibujo& p, const QRectF& r, const QString& t, double puntos,
                           Qt::Alignment al) {
    EstiloTexto estilo;
    estilo.puntos = puntos;
    estilo.negrita = true;
    estilo.alineacion = al;
    // Sized to fit (Preparar): should the device measure a hair wider, a head loses that hair
    // at its edge, never its last characters to an ellipsis.
    estilo.elidir = false;
    p.AgregarTexto(r, t, estilo, RolDibujo::Encabezado);
}

void ReporteArmado::Raya(PaginaDibujo& p, double y, double grosor, RolDibujo rol) const {
    ElementoDibujo e;
    e.tipo = ElementoDibujo::Tipo::Linea;
    e.rect = QRectF(QPointF(margen, y), QPointF(margen + AnchoUtil(), y));
    e.grosor = grosor;
    e.rol = rol;
    p.formas.push_back(std::move(e));
}

double ReporteArmado::AnchoTexto(const QString& t, double pts, bool negrita) {
    return MedidasComunes().Exacto(t, pts, negrita);
}

// Columns as wide as their contents. Each column needs its head and its widest value (totals
// print bold); the label column needs its widest label (indented, headings with the
// "(continuación)" they carry on the next page). When all fits, amount columns keep at least
// the template's width and the label takes the rest; when not, the columns give up what the
// template gave beyond their needs, then the label gives way down to a minimum (its labels
// print smaller together, then the longest are cut), and only when the columns alone cannot fit
// does every text get smaller; a head or an amount that still does not fit its column shrinks
// on its own.
void ReporteArmado::Preparar() {
    preparado_ = true;
    Medidas& medidas = MedidasComunes();
    const size_t n = columnas.size();
    struct Extremos {
        double maximo = 0;
        bool negativo = false;
        int decimales = 0;
        bool hay = false;
    };
    std::vector<Extremos> normal(n), negrita(n);
    double etiqueta = 0;
    const QString continuacion = QStringLiteral(" (continuación)");
    // The widest label by the quick sums, measured exactly at the end.
    // Per weight: regular lines, bold ones (headings and totals).
    const Linea* masAncha[2] = {nullptr, nullptr};
    double masAnchaAprox[2] = {-1, -1};
    for (const Linea& l : lineas) {
        const bool grueso = Negrita(l.clase);
        const QString texto =
            l.clase == ClaseLinea::Cabecera ? l.etiqueta + continuacion : l.etiqueta;
        const double a = 8.0 * l.nivel + medidas.Aproximado(texto, kPuntos, grueso);
        if (a > masAnchaAprox[grueso]) {
            masAnchaAprox[grueso] = a;
            masAncha[grueso] = &l;
        }
        for (size_t i = 0; i < n && i < l.valores.size(); ++i) {
            const double v = l.valores[i];
            if (!std::isfinite(v)) continue;
            Extremos& e = (grueso ? negrita : normal)[i];
            e.hay = true;
            e.maximo = std::max(e.maximo, std::fabs(v));
            e.negativo |= std::round(v * 100) < 0;
            const qint64 centavos = std::llround(std::fabs(v) * 100);
            e.decimales =
                std::max(e.decimales, centavos % 100 == 0 ? 0 : (centavos % 10 == 0 ? 1 : 2));
        }
    }
    auto necesidades = [&](double pts) {
        std::vector<double> r(n);
        for (size_t i = 0; i < n; ++i) {
            double w = medidas.Exacto(columnas[i].titulo, pts, true);
            if (columnas[i].clase != ClaseColumna::Texto)
                for (bool grueso : {false, true}) {
                    const Extremos& e = (grueso ? negrita : normal)[i];
                    if (e.hay)
                        w = std::max(w, medidas.Exacto(MasAncho(columnas[i].clase, e.maximo,
                                                                e.negativo, e.decimales),
                                                       pts, grueso));
                }
            r[i] = w + 4;
        }
        return r;
    };
    // The room the widest label of a weight takes, indent and margin included.
    auto etiquetaDe = [&](bool grueso, double pts) {
        const Linea* l = masAncha[grueso];
        if (!l) return 0.0;
        const QString texto =
            l->clase == ClaseLinea::Cabecera ? l->etiqueta + continuacion : l->etiqueta;
        return 8.0 * l->nivel + medidas.Exacto(texto, pts, grueso) + 4;
    };
    auto etiquetaNecesaria = [&](double pts) {
        return std::max({medidas.Exacto(etiquetaTitulo, pts, true) + 4, etiquetaDe(false, pts),
                         etiquetaDe(true, pts)});
    };

    const double util = AnchoUtil();
    Geometria& g = geometria_;
    g.puntos = kPuntos;
    std::vector<double> necesario = necesidades(kPuntos);
    etiqueta = etiquetaNecesaria(kPuntos);
    std::vector<double> ancho(n);
    double sumaNecesaria = 0, sumaPreferida = 0;
    for (size_t i = 0; i < n; ++i) {
        sumaNecesaria += necesario[i];
        sumaPreferida += std::max(necesario[i], columnas[i].ancho);
    }
    const double minima = std::min(etiqueta, kEtiquetaMinima);
    if (sumaPreferida + etiqueta <= util) {
        for (size_t i = 0; i < n; ++i)
            ancho[i] = std::max(necesario[i], columnas[i].ancho);
        g.anchoEtiqueta = util - sumaPreferida;
    } else if (sumaNecesaria + etiqueta <= util) {
        // What the template gave beyond the needs is given up in proportion.
        const double f = (util - etiqueta - sumaNecesaria) / (sumaPreferida - sumaNecesaria);
        for (size_t i = 0; i < n; ++i)
            ancho[i] =
                necesario[i] + (std::max(necesario[i], columnas[i].ancho) - necesario[i]) * f;
        g.anchoEtiqueta = etiqueta;
    } else if (sumaNecesaria + minima <= util) {
        ancho = necesario;
        g.anchoEtiqueta = util - sumaNecesaria;
    } else {
        // Too many columns for the page at this size: every text gets smaller, and at the
        // smallest size the columns share what is left in proportion to their needs.
        for (double pts : {7.5, 6.5}) {
            g.puntos = pts;
            necesario = necesidades(pts);
            sumaNecesaria = 0;
            for (double w : necesario)
                sumaNecesaria += w;
            // The first size at which the labels print whole too; else the smallest, which
            // leaves them the most room.
            if (sumaNecesaria + etiquetaNecesaria(pts) <= util) break;
        }
        // The label gives way further before any head or amount is cut.
        const double etiquetaAqui = std::min(etiquetaNecesaria(g.puntos), kEtiquetaEstrecha);
        const double f = std::min(1.0, (util - etiquetaAqui) / sumaNecesaria);
        for (size_t i = 0; i < n; ++i)
            ancho[i] = necesario[i] * f;
        g.anchoEtiqueta = util - sumaNecesaria * f;
    }
    // Every label prints at one size, so the rows read alike: smaller when the widest would
    // not fit, but not below a size that still reads; a label longer than that is cut.
    g.puntosEtiqueta = g.puntos;
    const double minimoEtiqueta = std::min(g.puntos, kEtiquetaComun);
    for (bool grueso : {false, true}) {
        const Linea* l = masAncha[grueso];
        if (!l) continue;
        const QString texto =
            l->clase == ClaseLinea::Cabecera ? l->etiqueta + continuacion : l->etiqueta;
        g.puntosEtiqueta =
            std::min(g.puntosEtiqueta,
                     PuntosQueCaben(texto, g.puntos, grueso, AnchoEtiquetaDe(*l), minimoEtiqueta));
    }
    // Heads shrink to their box as amounts do: a head is never cut.
    g.puntosTituloEtiqueta =
        PuntosQueCaben(etiquetaTitulo, g.puntos, true, g.anchoEtiqueta, kMinimoCifra);
    double x = margen + g.anchoEtiqueta;
    for (size_t i = 0; i < n; ++i) {
        g.x.push_back(x);
        g.ancho.push_back(ancho[i]);
        g.puntosCabeza.push_back(
            PuntosQueCaben(columnas[i].titulo, g.puntos, true, ancho[i] - 2, kMinimoCifra));
        x += ancho[i];
    }
}

double ReporteArmado::Encabezado(PaginaDibujo& p, bool conColumnas) const {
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
    if (!conColumnas) return y + 3;
    y += 2;
    const Geometria& g = geometria_;
    Cabeza(p, QRectF(margen, y, g.anchoEtiqueta, 13), etiquetaTitulo, g.puntosTituloEtiqueta,
           Qt::AlignLeft | Qt::AlignVCenter);
    for (size_t i = 0; i < columnas.size(); ++i)
        Cabeza(p, QRectF(g.x[i], y, g.ancho[i] - 2, 13), columnas[i].titulo, g.puntosCabeza[i],
               Qt::AlignRight | Qt::AlignVCenter);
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
    const bool negrita = Negrita(l.clase);
    const double sangria = 8.0 * l.nivel;
    QString etiqueta = l.etiqueta;
    if (continuacion) etiqueta += QStringLiteral(" (continuación)");
    const double pts = g.puntos;
    // At the column's one size; the painter cuts a longer label with "…".
    Texto(p, QRectF(margen + sangria, y, AnchoEtiquetaDe(l), altoLinea), etiqueta, rol,
          g.puntosEtiqueta, negrita);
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
            Texto(p, QRectF(x, y, w - 2, altoLinea), t, rol,
                  PuntosQueCaben(t, pts, negrita, w - 2, kMinimoCifra), negrita,
                  Qt::AlignRight | Qt::AlignVCenter);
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
    // A page of charts only has no column heads.
    double y = Encabezado(p, siguiente_ < int(lineas.size()));
    const double fondo = Tamano().height() - margen - 16;
    const int n = int(lineas.size());
    const int antes = siguiente_;
    if (siguiente_ < n) {
        // Groups that go on from the previous page repeat their heading.
        std::vector<int> repetir;
        if (siguiente_ > 0)
            for (int c : AbiertasEn(interior, siguiente_))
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
