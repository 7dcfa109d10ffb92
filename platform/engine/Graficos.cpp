/*
 * Draws pie, bar and line charts as display-list items on a PaginaDibujo. DibujarPedidoGrafico
 * turns a request's group totals into label/value pairs and a title, and DibujarGraficos splits
 * one area among several letters. Both end in DibujarGrafico, which frames the area, writes the
 * title and folds surplus categories into "Otros". It then draws the legend on the right and hands
 * the rest to Torta, Barras or Lineas. Trazador tags every shape it adds with RolDibujo::Grafico,
 * and Escala maps values to page y coordinates for bars and lines.
 */
#include "platform/engine/Graficos.h"

#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

namespace motor {

namespace {

// Colours are chosen by category position, so a legend swatch matches its slice, bar or marker.
QColor ColorSerie(int i) {
    static const QColor paleta[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
        QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
        QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
        QColor(0x17, 0xbe, 0xcf), QColor(0x39, 0x3b, 0x79), QColor(0xad, 0x49, 0x4a)};
    // The index wraps around the twelve colours, so category 12 reuses colour 0.
    return paleta[i % int(std::size(paleta))];
}

// Amounts as the reports print them in Argentina: "1.234.567,89".
QString Importe(double valor) {
    // The locale is built once and reused. 'f' with 2 always gives two decimals, so -0.5 prints as
    // "-0,50".
    static const QLocale local(QLocale::Spanish, QLocale::Argentina);
    return local.toString(valor, 'f', 2);
}

// A writer that holds a reference to the page, which must outlive it. Texts go through
// AgregarTexto with the chart role, and shapes are pushed onto formas by Agregar.
class Trazador {
public:
    explicit Trazador(PaginaDibujo& pagina) : pagina_(pagina) {}

    void Texto(const QRectF& caja, const QString& texto, double puntos, Qt::Alignment alineacion,
               bool negrita = false) {
        EstiloTexto estilo;
        estilo.puntos = puntos;
        estilo.negrita = negrita;
        estilo.alineacion = alineacion;
        pagina_.AgregarTexto(caja, texto, estilo, RolDibujo::Grafico);
    }
    void Linea(QPointF a, QPointF b, const QColor& color = Qt::black, double grosor = 0.5) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Linea;
        // The line's two endpoints travel as the rectangle's top-left and bottom-right corners.
        e.rect = QRectF(a, b);
        e.trazo = color;
        e.grosor = grosor;
        Agregar(std::move(e));
    }
    void Rectangulo(const QRectF& caja, const QColor& relleno, const QColor& trazo) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Rectangulo;
        e.rect = caja;
        e.relleno = relleno;
        e.trazo = trazo;
        Agregar(std::move(e));
    }
    void Sector(const QRectF& caja, double inicio, double barrido, const QColor& relleno) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Sector;
        e.rect = caja;
        e.anguloInicio = inicio;
        e.anguloBarrido = barrido;
        e.relleno = relleno;
        // The white outline keeps neighbouring slices apart.
        e.trazo = Qt::white;
        Agregar(std::move(e));
    }
    void Polilinea(std::vector<QPointF> puntos, const QColor& color) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Poligono;
        e.puntos = std::move(puntos);
        e.trazo = color;
        e.grosor = 1.5;
        Agregar(std::move(e));
    }
    void Marca(QPointF centro, const QColor& color) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Elipse;
        // A 5-point dot centred on the data point.
        e.rect = QRectF(centro.x() - 2.5, centro.y() - 2.5, 5, 5);
        e.relleno = color;
        e.trazo = color;
        Agregar(std::move(e));
    }

private:
    void Agregar(ElementoDibujo e) {
        e.rol = RolDibujo::Grafico;
        pagina_.formas.push_back(std::move(e));
    }
    PaginaDibujo& pagina_;
};

// Scale of a bar or line plot: the value range widened to include zero.
struct Escala {
    double minimo = 0;
    double maximo = 0;
    // Linear map with minimo at the zone's bottom and maximo at its top. With range 0..100 and a
    // zone from 10 to 110, the value 25 lands at 110 - 0.25 * 100 = 85. EscalaDe never leaves the
    // range at zero.
    double Y(double valor, const QRectF& zona) const {
        const double rango = maximo - minimo;
        return zona.bottom() - (valor - minimo) / rango * zona.height();
    }
};

Escala EscalaDe(const DatosGrafico& datos) {
    Escala e;
    // Both bounds start at 0, so zero is always inside the range and the zero line falls within
    // the plot.
    for (const auto& [etiqueta, valor] : datos) {
        e.minimo = std::min(e.minimo, valor);
        e.maximo = std::max(e.maximo, valor);
    }
    // All-zero or empty data would divide by zero in Y, so the range becomes minimo..minimo + 1.
    if (e.maximo - e.minimo <= 0) e.maximo = e.minimo + 1;
    // Room under the lowest negative bar for its value, clear of the category labels.
    if (e.minimo < 0) e.minimo -= (e.maximo - e.minimo) * 0.06;
    return e;
}

// One row per category with a swatch, a label and a value column. With porcentajes, each positive
// entry shows its share of the positive total instead.
void Leyenda(Trazador& t, const DatosGrafico& datos, const QRectF& zona, bool porcentajes) {
    if (datos.empty()) return;
    const double total = std::accumulate(datos.begin(), datos.end(), 0.0, [](double s, auto& d) {
        return s + std::max(0.0, d.second);
    });
    // Rows are at most 11 points high and share the zone; the font is 62% of the row, clamped to
    // 4..7. For 12 rows in 66 points, rows are 5.5 high and the font is clamped up to 4.
    const double alto = std::min(11.0, zona.height() / double(datos.size()));
    const double puntos = std::clamp(alto * 0.62, 4.0, 7.0);
    const double anchoValor = std::min(62.0, zona.width() * 0.42);
    for (std::size_t i = 0; i < datos.size(); ++i) {
        const double y = zona.top() + double(i) * alto;
        t.Rectangulo(QRectF(zona.left(), y + alto * 0.2, alto * 0.6, alto * 0.6),
                     ColorSerie(int(i)), QColor(Qt::black));
        const QRectF caja(zona.left() + alto * 0.9, y, zona.width() - alto * 0.9 - anchoValor,
                          alto);
        t.Texto(caja, datos[i].first, puntos, Qt::AlignLeft | Qt::AlignVCenter);
        QString valor = Importe(datos[i].second);
        // Only the pie legend uses percentages, taken over the same positive total as the slices.
        // Thirty of 120 prints as "25,0 %", while non-positive entries keep their amount.
        if (porcentajes && total > 0 && datos[i].second > 0)
            valor =
                QStringLiteral("%1 %").arg(QLocale(QLocale::Spanish, QLocale::Argentina)
                                               .toString(datos[i].second / total * 100, 'f', 1));
        t.Texto(QRectF(caja.right(), y, anchoValor, alto), valor, puntos,
                Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Only positive values become slices; zero and negative entries are skipped, but their index still
// picks the colour, so the legend stays matched.
void Torta(Trazador& t, const DatosGrafico& datos, const QRectF& zona) {
    const double total = std::accumulate(datos.begin(), datos.end(), 0.0, [](double s, auto& d) {
        return s + std::max(0.0, d.second);
    });
    // With no positive value there is no circle to split, so the zone shows "Sin datos".
    if (total <= 0) {
        t.Texto(zona, QStringLiteral("Sin datos"), 8, Qt::AlignCenter);
        return;
    }
    // The circle takes 92% of the zone's shorter side and is centred in it.
    const double diametro = std::min(zona.width(), zona.height()) * 0.92;
    const QRectF circulo(zona.center().x() - diametro / 2, zona.center().y() - diametro / 2,
                         diametro, diametro);
    // Clockwise from twelve o'clock, as pie charts are read.
    double inicio = 90;
    for (std::size_t i = 0; i < datos.size(); ++i) {
        if (datos[i].second <= 0) continue;
        // The sweep is the share of 360 with a negative sign. Values 30 and 90 give -90 and -270,
        // and the second slice starts where the first ended.
        const double barrido = -datos[i].second / total * 360.0;
        t.Sector(circulo, inicio, barrido, ColorSerie(int(i)));
        inicio += barrido;
    }
}

// Category labels under the plot and the zero line; `x` gives each category's centre.
void EjeCategorias(Trazador& t, const DatosGrafico& datos, const QRectF& zona, const Escala& e,
                   double paso) {
    // Draws the zero line at Y(0) and a vertical axis on the left. It also writes each label in a
    // 9-point-high box under the zone, centred in its slot of width paso.
    const double y0 = e.Y(0, zona);
    t.Linea(QPointF(zona.left(), y0), QPointF(zona.right(), y0));
    t.Linea(QPointF(zona.left(), zona.top()), QPointF(zona.left(), zona.bottom()));
    for (std::size_t i = 0; i < datos.size(); ++i)
        t.Texto(QRectF(zona.left() + double(i) * paso, zona.bottom() + 1, paso, 9), datos[i].first,
                5.5, Qt::AlignHCenter | Qt::AlignTop);
}

void Barras(Trazador& t, const DatosGrafico& datos, const QRectF& zona) {
    if (datos.empty()) return;
    const Escala e = EscalaDe(datos);
    // Each category gets an equal slot across the zone.
    const double paso = zona.width() / double(datos.size());
    const double y0 = e.Y(0, zona);
    for (std::size_t i = 0; i < datos.size(); ++i) {
        // The bar takes 70% of its slot, leaving 15% on each side.
        const double x = zona.left() + double(i) * paso + paso * 0.15;
        const double y = e.Y(datos[i].second, zona);
        // Taking the min and max of y and the zero line lets a negative bar grow down from zero
        // and a positive one grow up.
        t.Rectangulo(QRectF(QPointF(x, std::min(y, y0)), QPointF(x + paso * 0.7, std::max(y, y0))),
                     ColorSerie(int(i)), QColor(Qt::black));
        // A positive bar's amount sits in an 8-point box just above its top. A negative bar's
        // amount sits just below its lower end.
        const double yTexto = datos[i].second >= 0 ? y - 8 : y;
        t.Texto(QRectF(zona.left() + double(i) * paso, yTexto, paso, 8), Importe(datos[i].second),
                5, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    EjeCategorias(t, datos, zona, e, paso);
}

void Lineas(Trazador& t, const DatosGrafico& datos, const QRectF& zona) {
    if (datos.empty()) return;
    const Escala e = EscalaDe(datos);
    const double paso = zona.width() / double(datos.size());
    std::vector<QPointF> puntos;
    // Points sit at slot centres, (i + 0.5) * paso, which lines them up with the centred category
    // labels.
    for (std::size_t i = 0; i < datos.size(); ++i)
        puntos.emplace_back(zona.left() + (double(i) + 0.5) * paso, e.Y(datos[i].second, zona));
    // The line is drawn in one colour, while each marker below takes its category's colour as in
    // the legend.
    t.Polilinea(puntos, ColorSerie(0));
    for (std::size_t i = 0; i < datos.size(); ++i) {
        t.Marca(puntos[i], ColorSerie(int(i)));
        // Each amount is written 10 points above its point, across the width of its slot.
        t.Texto(QRectF(puntos[i].x() - paso / 2, puntos[i].y() - 10, paso, 8),
                Importe(datos[i].second), 5, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    EjeCategorias(t, datos, zona, e, paso);
}

} // namespace

// Lists of 12 entries or fewer pass through unchanged.
DatosGrafico CategoriasGrafico(const DatosGrafico& datos) {
    if (int(datos.size()) <= MaximoCategoriasGrafico) return datos;
    std::vector<std::size_t> orden(datos.size());
    std::iota(orden.begin(), orden.end(), 0);
    // Indices are sorted by absolute value, largest first. The stable sort lets the earlier
    // category win a tie.
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(datos[a].second) > std::abs(datos[b].second);
    });
    std::vector<bool> visible(datos.size(), false);
    // The 11 largest stay in their original order, and everything else is added, with its sign,
    // into "Otros". So 15 categories give 11 entries plus "Otros" from 4, and "Otros" may be
    // negative or zero.
    for (int i = 0; i < MaximoCategoriasGrafico - 1; ++i)
        visible[orden[std::size_t(i)]] = true;
    DatosGrafico resultado;
    double otros = 0;
    for (std::size_t i = 0; i < datos.size(); ++i) {
        if (visible[i])
            resultado.push_back(datos[i]);
        else
            otros += datos[i].second;
    }
    resultado.emplace_back(QStringLiteral("Otros"), otros);
    return resultado;
}

// The letter is upper-cased. Any letter other than T, B or L, or an area under 40 points in either
// side, draws nothing at all.
void DibujarGrafico(char tipo, const QString& titulo, const DatosGrafico& datos, const QRectF& area,
                    PaginaDibujo& pagina) {
    const char letra = char(std::toupper(static_cast<unsigned char>(tipo)));
    if (letra != 'T' && letra != 'B' && letra != 'L') return;
    if (area.width() < 40 || area.height() < 40) return;
    Trazador t(pagina);
    t.Rectangulo(area, QColor(), QColor(Qt::gray));
    const QRectF cabeza(area.left() + 4, area.top() + 2, area.width() - 8, 14);
    t.Texto(cabeza, titulo, 9, Qt::AlignHCenter | Qt::AlignVCenter, true);

    // The frame and title are drawn before the data is checked, so empty data still shows a titled
    // box reading "Sin datos".
    const DatosGrafico categorias = CategoriasGrafico(datos);
    const QRectF cuerpo(area.left() + 6, cabeza.bottom() + 4, area.width() - 12,
                        area.bottom() - cabeza.bottom() - 8);
    if (categorias.empty()) {
        t.Texto(cuerpo, QStringLiteral("Sin datos"), 8, Qt::AlignCenter);
        return;
    }
    // The legend takes the right-hand 38% of the body, up to 170 points. The plot gets what
    // remains, minus an 8-point gap.
    const double anchoLeyenda = std::min(170.0, cuerpo.width() * 0.38);
    const QRectF leyenda(cuerpo.right() - anchoLeyenda, cuerpo.top(), anchoLeyenda,
                         cuerpo.height());
    Leyenda(t, categorias, leyenda, letra == 'T');
    QRectF zona(cuerpo.left(), cuerpo.top(), cuerpo.width() - anchoLeyenda - 8, cuerpo.height());
    switch (letra) {
    case 'T':
        Torta(t, categorias, zona);
        break;
    case 'B':
        // Room above for the value labels and below for the category labels.
        Barras(t, categorias, zona.adjusted(0, 10, 0, -11));
        break;
    case 'L':
        Lineas(t, categorias, zona.adjusted(0, 12, 0, -11));
        break;
    }
}

// Letters are upper-cased and unknown ones dropped, so "tbx" keeps "TB". Each kept letter gets an
// equal horizontal strip, inset 2 points at top and bottom.
int DibujarGraficos(const QString& letras, const QString& titulo, const DatosGrafico& datos,
                    const QRectF& area, PaginaDibujo& pagina) {
    QString validas;
    for (const QChar c : letras) {
        const QChar m = c.toUpper();
        if (m == QLatin1Char('T') || m == QLatin1Char('B') || m == QLatin1Char('L')) validas += m;
    }
    if (validas.isEmpty()) return 0;
    const double alto = area.height() / double(validas.size());
    int dibujados = 0;
    for (int i = 0; i < validas.size(); ++i) {
        const QRectF parte(area.left(), area.top() + alto * i, area.width(), alto);
        // A chart counts as drawn only when the page's shape and text counts grew. Two letters in
        // a 60-point area give 26-point strips, which DibujarGrafico rejects, so the function
        // returns 0.
        const std::size_t antes = pagina.formas.size() + std::size_t(pagina.CantidadTextos());
        DibujarGrafico(validas[i].toLatin1(), titulo, datos, parte.adjusted(0, 2, 0, -2), pagina);
        if (pagina.formas.size() + std::size_t(pagina.CantidadTextos()) > antes) ++dibujados;
    }
    return dibujados;
}

void DibujarPedidoGrafico(const PedidoGrafico& pedido, PaginaDibujo& salida) {
    // When every first-column total is zero, the quantities are charted under the caption
    // "Cantidad" instead.
    const bool hayImportes = std::any_of(pedido.totales.begin(), pedido.totales.end(),
                                         [](const TotalGrafico& t) { return t.columna1 != 0; });
    DatosGrafico datos;
    for (const auto& t : pedido.totales)
        datos.emplace_back(t.etiqueta, hayImportes ? t.columna1 : t.cantidad);
    const QString serie = hayImportes ? pedido.serie1 : QStringLiteral("Cantidad");
    // The title joins the report title, the series and the group with " - ", skipping empty parts.
    // "Compras", "Importe" and "1 Pesos" give "Compras - Importe - 1 Pesos".
    QString titulo = pedido.titulo.trimmed();
    if (!serie.trimmed().isEmpty())
        titulo = titulo.isEmpty() ? serie.trimmed()
                                  : QStringLiteral("%1 - %2").arg(titulo, serie.trimmed());
    if (!pedido.grupo.trimmed().isEmpty())
        titulo = titulo.isEmpty() ? pedido.grupo.trimmed()
                                  : QStringLiteral("%1 - %2").arg(titulo, pedido.grupo.trimmed());
    // A kind letter outside Latin-1 becomes 0, which DibujarGrafico rejects.
    DibujarGrafico(pedido.tipo.toLatin1(), titulo, datos, pedido.rect, salida);
}

} // namespace motor
