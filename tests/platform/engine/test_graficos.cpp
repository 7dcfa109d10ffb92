/*
 * Checks the chart drawing: DibujarGraficos draws one chart per recognised letter, DibujarGrafico
 * draws a pie ('T'), bars ('B') or line ('L') into a PaginaDibujo, and DibujarPedidoGrafico charts
 * group totals. The helpers pick out shapes with the chart role and count printed texts, so the
 * tests can check shape counts, proportions to the data, legend texts, that everything stays
 * inside the given area, and how negatives, empty data and many categories are handled.
 */
#include "platform/engine/Graficos.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

using motor::ElementoDibujo;
using motor::PaginaDibujo;

namespace {

// The four totals sum to 5000, giving shares of 30, 10, 40 and 20 percent; the largest, 2000, is
// the value printed as "2.000,00".
const motor::DatosGrafico kTotales = {{QStringLiteral("Rubro A"), 1500.0},
                                      {QStringLiteral("Rubro B"), 500.0},
                                      {QStringLiteral("Rubro C"), 2000.0},
                                      {QStringLiteral("Rubro D"), 1000.0}};

// Keeps only shapes with the chart role, so items already on the page are never counted.
std::vector<const ElementoDibujo*> DeTipo(const PaginaDibujo& p, ElementoDibujo::Tipo tipo) {
    std::vector<const ElementoDibujo*> r;
    for (const auto& e : p.formas)
        if (e.tipo == tipo && e.rol == motor::RolDibujo::Grafico) r.push_back(&e);
    return r;
}

// Counts exact matches among all texts on the page.
int Veces(const PaginaDibujo& p, const QString& texto) {
    return int(p.Textos().count(texto));
}

// The bars are the filled rectangles of the plot, not the legend's swatches nor the frame.
std::vector<const ElementoDibujo*> Barras(const PaginaDibujo& p) {
    std::vector<const ElementoDibujo*> r;
    for (auto* e : DeTipo(p, ElementoDibujo::Tipo::Rectangulo))
        if (e->relleno.isValid() && e->rect.width() > 10) r.push_back(e);
    return r;
}

} // namespace

// "tb" drawing two charts shows letters are read in either case; an empty or unknown letter draws
// nothing, and a repeated letter draws its chart again.
TEST(Graficos, UnoPorLetraYSoloCuandoSePide) {
    struct Caso {
        QString letras;
        int graficos, sectores, barras, lineas;
    } casos[] = {{"T", 1, 4, 0, 0},  {"B", 1, 0, 4, 0}, {"L", 1, 0, 0, 1}, {"TBL", 3, 4, 4, 1},
                 {"tb", 2, 4, 4, 0}, {"", 0, 0, 0, 0},  {"X", 0, 0, 0, 0}, {"BB", 2, 0, 8, 0}};
    for (const auto& c : casos) {
        PaginaDibujo p;
        EXPECT_EQ(motor::DibujarGraficos(c.letras, "Compras por rubro", kTotales,
                                         QRectF(40, 100, 515, 600), p),
                  c.graficos)
            << c.letras.toStdString();
        EXPECT_EQ(Veces(p, "Compras por rubro"), c.graficos) << c.letras.toStdString();
        EXPECT_EQ(int(DeTipo(p, ElementoDibujo::Tipo::Sector).size()), c.sectores);
        EXPECT_EQ(int(Barras(p).size()), c.barras) << c.letras.toStdString();
        int lineas = 0;
        // A line chart is recognised as a polygon with one point per total.
        for (auto* e : DeTipo(p, ElementoDibujo::Tipo::Poligono))
            lineas += e->puntos.size() == kTotales.size();
        EXPECT_EQ(lineas, c.lineas);
        // Corners, not rectangles: the axes are lines, boxes with no width.
        const QRectF area(40, 100, 515, 600);
        const auto dentro = [&](const QRectF& r) {
            return area.contains(r.topLeft()) && area.contains(r.bottomRight());
        };
        // Every shape and text must carry the chart role and fit inside the given area; polygons
        // are skipped here because only their points, not their rect, are checked elsewhere.
        for (const auto& e : p.formas) {
            EXPECT_EQ(e.rol, motor::RolDibujo::Grafico);
            if (e.tipo != ElementoDibujo::Tipo::Poligono) {
                EXPECT_TRUE(dentro(e.rect)) << int(e.tipo);
            }
        }
        for (int i = 0; i < p.CantidadTextos(); ++i) {
            EXPECT_EQ(p.Rol(i), motor::RolDibujo::Grafico);
            EXPECT_TRUE(dentro(p.Caja(i))) << p.Texto(i).toString().toStdString();
        }
    }
}

TEST(Graficos, TortaProporcionalALosTotalesConLeyenda) {
    PaginaDibujo p;
    motor::DibujarGrafico('T', "Torta", kTotales, QRectF(0, 0, 500, 300), p);
    const auto sectores = DeTipo(p, ElementoDibujo::Tipo::Sector);
    ASSERT_EQ(sectores.size(), kTotales.size());
    const double total = 5000;
    double barrido = 0;
    for (std::size_t i = 0; i < sectores.size(); ++i) {
        // Each slice sweeps its share of the circle, 1500 / 5000 · 360 = 108 degrees for the
        // first; abs ignores the sweep direction.
        EXPECT_NEAR(std::abs(sectores[i]->anguloBarrido), kTotales[i].second / total * 360, 1e-9);
        barrido += std::abs(sectores[i]->anguloBarrido);
        EXPECT_EQ(Veces(p, kTotales[i].first), 1);
    }
    EXPECT_NEAR(barrido, 360, 1e-9);
    // The legend gives each share.
    EXPECT_EQ(Veces(p, "30,0 %"), 1);
    EXPECT_EQ(Veces(p, "40,0 %"), 1);
}

TEST(Graficos, BarrasYLineaALaAlturaDeCadaTotal) {
    PaginaDibujo barras;
    motor::DibujarGrafico('B', "Barras", kTotales, QRectF(0, 0, 500, 300), barras);
    const auto rects = Barras(barras);
    ASSERT_EQ(rects.size(), kTotales.size());
    // The scale comes from the first bar; every other height must follow it, so heights are
    // proportional to values.
    const double escala = rects[0]->rect.height() / kTotales[0].second;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_NEAR(rects[i]->rect.height(), kTotales[i].second * escala, 1e-6);
        EXPECT_NEAR(rects[i]->rect.bottom(), rects[0]->rect.bottom(), 1e-6); // one baseline
    }
    // Values printed in the Argentine form, on the bars and in the legend.
    EXPECT_EQ(Veces(barras, "2.000,00"), 2);

    PaginaDibujo linea;
    motor::DibujarGrafico('L', "Línea", kTotales, QRectF(0, 0, 500, 300), linea);
    const auto polilineas = DeTipo(linea, ElementoDibujo::Tipo::Poligono);
    ASSERT_EQ(polilineas.size(), 1u);
    const auto& pts = polilineas[0]->puntos;
    ASSERT_EQ(pts.size(), kTotales.size());
    // y + value·k is the same for every point: y is a linear image of the value.
    const double k = (pts[1].y() - pts[0].y()) / (kTotales[0].second - kTotales[1].second);
    for (std::size_t i = 0; i < pts.size(); ++i)
        EXPECT_NEAR(pts[i].y() + kTotales[i].second * k, pts[0].y() + kTotales[0].second * k, 1e-6);
    for (std::size_t i = 1; i < pts.size(); ++i)
        EXPECT_GT(pts[i].x(), pts[i - 1].x());
}

TEST(Graficos, NegativosYSinDatos) {
    const motor::DatosGrafico mixtos = {{"Gana", 300}, {"Pierde", -100}};
    PaginaDibujo torta;
    motor::DibujarGrafico('T', "t", mixtos, QRectF(0, 0, 400, 300), torta);
    // The negative total draws no slice but still gets its legend entry.
    EXPECT_EQ(DeTipo(torta, ElementoDibujo::Tipo::Sector).size(), 1u); // only positive slices
    EXPECT_EQ(Veces(torta, "Pierde"), 1);                              // still in the legend

    PaginaDibujo barras;
    motor::DibujarGrafico('B', "b", mixtos, QRectF(0, 0, 400, 300), barras);
    const auto rects = Barras(barras);
    ASSERT_EQ(rects.size(), 2u);
    // The positive bar ends where the negative one starts, and 300 against -100 gives a height
    // ratio of 3.
    EXPECT_NEAR(rects[0]->rect.bottom(), rects[1]->rect.top(), 1e-6); // the zero line between
    EXPECT_NEAR(rects[0]->rect.height(), 3 * rects[1]->rect.height(), 1e-6);

    PaginaDibujo vacio;
    // Empty data draws the text "Sin datos" and no bars instead of an empty plot.
    motor::DibujarGrafico('B', "Vacío", {}, QRectF(0, 0, 400, 300), vacio);
    EXPECT_EQ(Veces(vacio, "Sin datos"), 1);
    EXPECT_TRUE(Barras(vacio).empty());
}

TEST(Graficos, MuchasCategoriasSeResumenEnOtros) {
    motor::DatosGrafico muchos;
    for (int i = 0; i < 30; ++i)
        muchos.emplace_back(QStringLiteral("Art %1").arg(i), i + 1);
    // Thirty values 1 to 30; the largest are kept in input order and the rest folded into a final
    // "Otros", which keeps the overall sum unchanged.
    const auto cats = motor::CategoriasGrafico(muchos);
    ASSERT_EQ(int(cats.size()), motor::MaximoCategoriasGrafico);
    EXPECT_EQ(cats.back().first, "Otros");
    EXPECT_EQ(cats.front().first, "Art 19"); // the largest, in their original order
    const auto suma = [](const motor::DatosGrafico& d) {
        return std::accumulate(d.begin(), d.end(), 0.0,
                               [](double s, auto& x) { return s + x.second; });
    };
    EXPECT_DOUBLE_EQ(suma(cats), suma(muchos));

    PaginaDibujo p;
    motor::DibujarGrafico('T', "t", muchos, QRectF(0, 0, 500, 300), p);
    EXPECT_EQ(int(DeTipo(p, ElementoDibujo::Tipo::Sector).size()), motor::MaximoCategoriasGrafico);
}

TEST(Graficos, DibujanteDelMotorSobreLosTotalesDeGrupo) {
    motor::PedidoGrafico pedido;
    pedido.tipo = 'B';
    pedido.titulo = "Ranking";
    pedido.serie1 = "Costo";
    pedido.serie2 = "Venta";
    pedido.rect = QRectF(40, 400, 515, 300);
    pedido.totales = {{"Rubro 1", 100, 150, 7}, {"Rubro 2", 300, 360, 2}};
    // One shape and one text are placed first to show that drawing appends; the default shape
    // keeps role Ninguno.
    PaginaDibujo p; // items already on the page stay
    p.formas.emplace_back();
    p.AgregarTexto(QRectF(0, 0, 10, 10), QStringLiteral("antes"), {});
    motor::DibujarPedidoGrafico(pedido, p);
    EXPECT_EQ(p.formas.front().rol, motor::RolDibujo::Ninguno);
    EXPECT_EQ(p.Texto(0), u"antes");
    EXPECT_EQ(Veces(p, "Ranking - Costo"), 1);
    auto rects = Barras(p);
    ASSERT_EQ(rects.size(), 2u);
    // Bars use columna1, 100 and 300, so the second bar is three times taller, and the title joins
    // titulo and serie1.
    EXPECT_NEAR(rects[1]->rect.height(), 3 * rects[0]->rect.height(), 1e-6); // 300 vs 100
    EXPECT_EQ(Veces(p, "300,00"), 2);

    // No amounts shown: the quantities are charted.
    for (auto& t : pedido.totales)
        t.columna1 = 0;
    // With columna1 zero everywhere the chart falls back to the quantities 7 and 2, and the title
    // says Cantidad; the first slice sweeps 7 / 9 · 360 = 280 degrees.
    pedido.tipo = 'T';
    p = PaginaDibujo();
    motor::DibujarPedidoGrafico(pedido, p);
    EXPECT_EQ(Veces(p, "Ranking - Cantidad"), 1);
    const auto sectores = DeTipo(p, ElementoDibujo::Tipo::Sector);
    ASSERT_EQ(sectores.size(), 2u);
    EXPECT_NEAR(std::abs(sectores[0]->anguloBarrido), 7.0 / 9 * 360, 1e-9);
}
