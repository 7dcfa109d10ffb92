#include "platform/engine/ListaDibujo.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPen>
#include <QPolygonF>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace motor {

QString NombreRol(RolDibujo rol) {
    switch (rol) {
    case RolDibujo::Ninguno:
        break;
    case RolDibujo::Titulo:
        return QStringLiteral("titulo");
    case RolDibujo::Encabezado:
        return QStringLiteral("encabezado");
    case RolDibujo::EncabezadoGrupo:
        return QStringLiteral("encabezado-grupo");
    case RolDibujo::Detalle:
        return QStringLiteral("detalle");
    case RolDibujo::TotalGrupo:
        return QStringLiteral("total-grupo");
    case RolDibujo::TotalGeneral:
        return QStringLiteral("total-general");
    case RolDibujo::Pie:
        return QStringLiteral("pie");
    case RolDibujo::Grafico:
        return QStringLiteral("grafico");
    case RolDibujo::GraficoMarco:
        return QStringLiteral("grafico-marco");
    }
    return {};
}

namespace {

constexpr qsizetype LargoMaximoTextoDibujo = 0xffff;

} // namespace

int PaginaDibujo::AgregarTexto(const QRectF& caja, const QString& texto, const EstiloTexto& estilo,
                               RolDibujo rol) {
    // Consecutive texts mostly share a style: the last one is tried first.
    quint16 indice = ultimoEstilo_;
    if (indice >= estilos_.size() || !(estilos_[indice] == estilo)) {
        const auto it = std::find(estilos_.begin(), estilos_.end(), estilo);
        if (it != estilos_.end()) {
            indice = quint16(it - estilos_.begin());
        } else if (estilos_.size() < 0xffff) {
            indice = quint16(estilos_.size());
            estilos_.push_back(estilo);
        } else {
            indice = 0; // a page with 65,535 styles is no report page; keep drawing
        }
    }
    ultimoEstilo_ = indice;
    TextoDibujo t;
    t.x = float(caja.x());
    t.y = float(caja.y());
    t.ancho = float(caja.width());
    t.alto = float(caja.height());
    t.inicio = quint32(caracteres_.size());
    t.largo = quint16(std::min(texto.size(), LargoMaximoTextoDibujo));
    t.estilo = indice;
    t.rol = rol;
    caracteres_.append(QStringView(texto).left(t.largo));
    textos_.push_back(t);
    return int(textos_.size() - 1);
}

void PaginaDibujo::CambiarTexto(int i, const QString& texto) {
    TextoDibujo& t = textos_[std::size_t(i)];
    const quint16 largo = quint16(std::min(texto.size(), LargoMaximoTextoDibujo));
    if (largo <= t.largo) {
        // In place: the old characters that are left over are simply no longer read.
        std::copy_n(texto.cbegin(), largo, caracteres_.begin() + t.inicio);
    } else {
        t.inicio = quint32(caracteres_.size());
        caracteres_.append(QStringView(texto).left(largo));
    }
    t.largo = largo;
}

QStringView PaginaDibujo::Texto(int i) const {
    const TextoDibujo& t = TextoEn(i);
    return QStringView(caracteres_).mid(t.inicio, t.largo);
}

QStringList PaginaDibujo::Textos() const {
    QStringList textos;
    textos.reserve(CantidadTextos());
    for (int i = 0; i < CantidadTextos(); ++i)
        textos << Texto(i).toString();
    return textos;
}

void PaginaDibujo::Ajustar() {
    textos_.shrink_to_fit();
    estilos_.shrink_to_fit();
    formas.shrink_to_fit();
    caracteres_.squeeze();
}

std::size_t PaginaDibujo::Memoria() const {
    std::size_t bytes = sizeof(*this) + textos_.capacity() * sizeof(TextoDibujo) +
                        estilos_.capacity() * sizeof(EstiloTexto) +
                        std::size_t(caracteres_.capacity()) * sizeof(QChar) +
                        formas.capacity() * sizeof(ElementoDibujo);
    for (const auto& f : formas)
        bytes += f.puntos.capacity() * sizeof(QPointF);
    return bytes;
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

// The characters amounts print with. A text made only of them is placed by adding their
// advances, once the font is seen to kern no pair of them and to join none into one glyph.
constexpr char16_t kCifras[] = u"0123456789.,-%$ ";
constexpr int kCantidadCifras = int(std::size(kCifras)) - 1;

int IndiceCifra(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    switch (c) {
    case u'.':
        return 10;
    case u',':
        return 11;
    case u'-':
        return 12;
    case u'%':
        return 13;
    case u'$':
        return 14;
    case u' ':
        return 15;
    }
    return -1;
}

// A page uses a handful of text styles: their fonts and metrics are made once per painter.
struct Fuente {
    double puntos;
    bool negrita, cursiva;
    QFont fuente;
    QFontMetricsF metricas;
    QString suspensivos;      // what ends an elided text: "…", or "..." without that glyph
    double puntosSuspensivos; // its width
    // Amounts: whether their advances add up, each character's advance, and the line's
    // ascent and descent as a laid-out line has them. Worked out on the first amount.
    enum class Cifras : quint8 { SinVer, Suman, NoSuman } cifras = Cifras::SinVer;
    std::array<double, kCantidadCifras> avanceCifra{};
    double ascenso = 0, descenso = 0;
};

// Lays every ordered pair of the amount characters out in one line (a sequence in which each
// pair follows once) and checks that each glyph stands where the advances before it add up to:
// then any text of them is as wide as its characters' advances, with no shaping at all.
void VerCifras(Fuente& f, const QPaintDevice* dispositivo) {
    f.cifras = Fuente::Cifras::NoSuman;
    for (int i = 0; i < kCantidadCifras; ++i) {
        f.avanceCifra[size_t(i)] = f.metricas.horizontalAdvance(QChar(kCifras[i]));
        if (!f.metricas.inFont(QChar(kCifras[i]))) return;
    }
    // An Eulerian circuit of the complete graph with loops: every pair once.
    QString secuencia;
    std::array<int, kCantidadCifras> siguiente{};
    std::vector<int> pila{0};
    while (!pila.empty()) {
        const int v = pila.back();
        if (siguiente[size_t(v)] < kCantidadCifras) {
            pila.push_back(siguiente[size_t(v)]++);
        } else {
            secuencia.prepend(QChar(kCifras[v]));
            pila.pop_back();
        }
    }
    QTextLayout capa(secuencia, f.fuente, dispositivo);
    QTextOption opcion;
    opcion.setTextDirection(Qt::LeftToRight);
    capa.setTextOption(opcion);
    capa.beginLayout();
    QTextLine linea = capa.createLine();
    linea.setLineWidth(0x01000000);
    capa.endLayout();
    const QList<QGlyphRun> corridas = linea.glyphRuns();
    if (corridas.size() != 1) return;
    const QList<QPointF> posiciones = corridas[0].positions();
    if (posiciones.size() != secuencia.size()) return;
    double x = posiciones[0].x();
    for (qsizetype i = 0; i < secuencia.size(); ++i) {
        if (posiciones[i].x() != x || posiciones[i].y() != posiciones[0].y()) return;
        x += f.avanceCifra[size_t(IndiceCifra(secuencia[i].unicode()))];
    }
    if (linea.horizontalAdvance() != x - posiciones[0].x()) return;
    f.ascenso = linea.ascent();
    f.descenso = linea.descent();
    f.cifras = Fuente::Cifras::Suman;
}

// The width of an amount by its characters' advances; negative when `texto` is no amount (a
// character of another kind, a blank at its end) or the font's amounts do not add up.
double AnchoDeCifras(QStringView texto, Fuente& f, const QPaintDevice* dispositivo) {
    if (texto.isEmpty() || texto.back() == u' ') return -1;
    double ancho = 0;
    for (QChar c : texto) {
        const int i = IndiceCifra(c.unicode());
        if (i < 0) return -1;
        ancho += f.avanceCifra[size_t(i)];
    }
    if (f.cifras == Fuente::Cifras::SinVer) {
        VerCifras(f, dispositivo);
        ancho = 0;
        for (QChar c : texto)
            ancho += f.avanceCifra[size_t(IndiceCifra(c.unicode()))];
    }
    return f.cifras == Fuente::Cifras::Suman ? ancho : -1;
}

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

// Where a line of `ancho` by `alto` starts in its box under the alignment, as QPainter places it.
std::pair<double, double> Desplazamiento(Qt::Alignment a, const QRectF& caja, double ancho,
                                         double alto) {
    double dx = 0, dy = 0;
    if (a & Qt::AlignBottom)
        dy = caja.height() - alto;
    else if (a & Qt::AlignVCenter)
        dy = (caja.height() - alto) / 2;
    if (a & Qt::AlignRight)
        dx = caja.width() - ancho;
    else if (a & Qt::AlignHCenter)
        dx = (caja.width() - ancho) / 2;
    return {dx, dy};
}

// Draws one line of text in its box as QPainter::drawText(box, flags | TextSingleLine) does
// (same placement, same clipping when the text overflows), without laying it out twice.
void DibujarTexto(QPainter& pintor, QStringView original, const EstiloTexto& estilo, Fuente& f,
                  const QRectF& caja) {
    // The page's characters are read in place unless a break or a tab must become a blank
    // (elsewhere `texto` is only read, through a const reference: writing would copy it).
    QString texto = QString::fromRawData(original.data(), original.size());
    if (texto.isEmpty()) return;
    // On one line, breaks and tabs print as blanks.
    if (std::any_of(texto.cbegin(), texto.cend(),
                    [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; }))
        for (QChar& c : texto)
            if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    // An amount that fits its box is drawn at its baseline, placed by its advances: where the
    // laid-out line below would put it.
    if (const double ancho = pintor.layoutDirection() != Qt::RightToLeft
                                 ? AnchoDeCifras(texto, f, pintor.device())
                                 : -1;
        ancho >= 0 && ancho <= caja.width()) {
        const double alto = f.ascenso + f.descenso;
        const auto [dx, dy] = Desplazamiento(estilo.alineacion, caja, ancho, alto);
        if (dy >= 0 && dy + alto <= caja.height()) {
            pintor.drawText(QPointF(caja.x() + dx, caja.y() + dy + f.ascenso), texto);
            return;
        }
    }
    const Qt::LayoutDirection direccion = pintor.layoutDirection();
    std::optional<Renglon> renglon(std::in_place, texto, f.fuente, pintor.device(), direccion);
    if (estilo.elidir) {
        // The line's natural width leaves out trailing blanks, which the elision counts.
        const double largo = std::as_const(texto).back().isSpace()
                                 ? f.metricas.horizontalAdvance(texto)
                                 : renglon->linea.naturalTextWidth();
        if (largo > caja.width()) {
            const QString elidido = Elidir(renglon->capa, renglon->linea, f, caja.width());
            renglon.reset();
            if (elidido.isEmpty()) return;
            renglon.emplace(elidido, f.fuente, pintor.device(), direccion);
        }
    }
    const QTextLine& linea = renglon->linea;
    const Qt::Alignment a = estilo.alineacion;
    const double alto = linea.ascent() + linea.descent();
    const double ancho = linea.naturalTextWidth();
    auto [dx, dy] = Desplazamiento(a, caja, ancho, alto);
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

struct PintorPaginas::Fuentes {
    std::vector<Fuente> lista;
};

PintorPaginas::PintorPaginas(QPainter& pintor)
    : pintor_(pintor), fuentes_(std::make_unique<Fuentes>()) {}
PintorPaginas::~PintorPaginas() = default;

void PintarPagina(QPainter& pintor, const PaginaDibujo& pagina, const QRectF& destino) {
    PintorPaginas(pintor).Pintar(pagina, destino);
}

void PintorPaginas::Pintar(const PaginaDibujo& pagina, const QRectF& destino) {
    QPainter& pintor = pintor_;
    if (pagina.tamano.isEmpty() || destino.isEmpty()) return;
    const double escala = std::min(destino.width() / pagina.tamano.width(),
                                   destino.height() / pagina.tamano.height());
    pintor.save();
    pintor.translate(destino.topLeft());
    pintor.scale(escala, escala);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    // Texts are drawn in eighths of a point (fonts take whole pixel sizes, so a 7.5 pt text
    // is 60 px there); shapes in points, all before the texts. Font and pen change only when
    // they differ from the last text's: every state change costs a state block in a PDF page.
    const QTransform enPuntos = pintor.worldTransform();
    QTransform enOctavos = enPuntos;
    enOctavos.scale(0.125, 0.125);
    int fuenteActual = -1;
    std::optional<QColor> colorActual; // the pen is a text's colour
    std::vector<Fuente>& fuentes = fuentes_->lista;
    auto fuenteDe = [&](const EstiloTexto& estilo) -> int {
        for (std::size_t i = 0; i < fuentes.size(); ++i) {
            const Fuente& f = fuentes[i];
            if (f.puntos == estilo.puntos && f.negrita == estilo.negrita &&
                f.cursiva == estilo.cursiva)
                return int(i);
        }
        QFont deEstilo = FuenteDe(estilo);
        deEstilo.setPixelSize(std::max(1, qRound(estilo.puntos * 8)));
        // Resolved for the device once: a text's layout then shares this font's glyph engine
        // instead of looking it up again in the font database for every text.
        const QFont enOctavosDePunto(deEstilo, pintor.device());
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
    for (const auto& e : pagina.formas) {
        switch (e.tipo) {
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
    if (pagina.CantidadTextos() > 0) pintor.setWorldTransform(enOctavos);
    std::vector<int> fuenteDeEstilo; // the page's style index -> its font
    for (int i = 0; i < pagina.CantidadTextos(); ++i) {
        const TextoDibujo& t = pagina.TextoEn(i);
        const EstiloTexto& estilo = pagina.Estilo(i);
        if (t.estilo >= fuenteDeEstilo.size()) fuenteDeEstilo.resize(t.estilo + 1u, -1);
        int& indice = fuenteDeEstilo[t.estilo];
        if (indice < 0) indice = fuenteDe(estilo);
        if (indice != fuenteActual) {
            pintor.setFont(fuentes[std::size_t(indice)].fuente);
            fuenteActual = indice;
        }
        if (colorActual != estilo.color) {
            pintor.setPen(estilo.color);
            colorActual = estilo.color;
        }
        const QRectF caja(double(t.x) * 8, double(t.y) * 8, double(t.ancho) * 8,
                          double(t.alto) * 8);
        DibujarTexto(pintor, pagina.Texto(i), estilo, fuentes[std::size_t(indice)], caja);
    }
    pintor.restore();
}

} // namespace motor
