#include "platform/engine/Reporte.h"

#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/FormulaSql.h"
#include "platform/engine/GanchoGraficos.h"
#include "platform/engine/MotorReporte.h"

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace motor {

using plataforma::ErrorVB;

// ---- Number forms ------------------------------------------------------------------------

namespace {

QString ConMiles(QString entero) {
    const bool negativo = entero.startsWith(u'-');
    if (negativo) entero.remove(0, 1);
    for (int i = int(entero.size()) - 3; i > 0; i -= 3)
        entero.insert(i, u'.');
    return negativo ? u'-' + entero : entero;
}

QString Formatear(double valor, int decimales, bool recortar) {
    if (!std::isfinite(valor)) return QString();
    const double redondo =
        std::round(valor * std::pow(10.0, decimales)) / std::pow(10.0, decimales);
    QString t = QString::number(redondo == 0 ? 0.0 : redondo, 'f', decimales);
    QString entero = t, fraccion;
    if (const int punto = int(t.indexOf(u'.')); punto >= 0) {
        entero = t.left(punto);
        fraccion = t.mid(punto + 1);
    }
    if (recortar)
        while (fraccion.endsWith(u'0'))
            fraccion.chop(1);
    return fraccion.isEmpty() ? ConMiles(entero) : ConMiles(entero) + u',' + fraccion;
}

} // namespace

QString FormatoImporte(double valor) {
    return Formatear(valor, 2, false);
}
QString FormatoCantidad(double valor) {
    return Formatear(valor, 2, true);
}

namespace {

// ---- Formulas the report uses ------------------------------------------------------------

struct Campo {
    QString alias; // as the template's source spells it
    QString campo; // as first written
    QString Clave() const { return (alias + u'.' + campo).toLower(); }
};

class Analisis {
public:
    Analisis(const PedidoReporte& p, const Plantilla& pl) : p_(p), pl_(pl) {}

    [[noreturn]] void Fallar(long numero, const QString& que) const {
        throw ErrorVB(numero,
                      QStringLiteral("Plantilla %1, %2: %3").arg(pl_.nombre, contexto_, que));
    }
    void Contexto(const QString& c) { contexto_ = c; }
    const QString& ContextoActual() const { return contexto_; }

    ArbolFormula Arbol(const QString& texto) {
        try {
            return AnalizarFormulaOLanzar(texto);
        } catch (const ErrorVB& e) {
            Fallar(ErrorEnFormula, e.Description);
        }
    }

    ArbolFormula ArbolNombrado(const QString& nombre) {
        const QString clave = nombre.toLower();
        if (auto it = arboles_.find(clave); it != arboles_.end()) return it.value();
        const QString* texto = p_.formulas.Texto(nombre);
        if (!texto) Fallar(ErrorEnFormula, QStringLiteral("fórmula desconocida {@%1}").arg(nombre));
        ArbolFormula a;
        try {
            a = AnalizarFormulaOLanzar(*texto, nombre);
        } catch (const ErrorVB& e) {
            Fallar(ErrorEnFormula, e.Description);
        }
        arboles_.insert(clave, a);
        return a;
    }

    // True when the tree reads no field (through its named formulas too).
    bool SinCampos(const NodoFormula& n, int profundidad = 0) {
        if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
        if (n.clase == ClaseNodo::Campo) return false;
        if (n.clase == ClaseNodo::Formula) {
            auto a = ArbolNombrado(n.nombre);
            return !a || SinCampos(*a, profundidad + 1);
        }
        for (const auto& h : n.hijos)
            if (!SinCampos(*h, profundidad)) return false;
        return true;
    }

    Valor Constante(const ArbolFormula& a) {
        if (!a) return Valor();
        static const Esquema vacio;
        try {
            const auto f = FormulaCompilada::Compilar(a, vacio, &p_.formulas, contexto_);
            Registro r(std::make_shared<Esquema>());
            return f.Evaluar(r);
        } catch (const ErrorVB& e) {
            Fallar(e.Number, e.Description);
        }
    }
    Valor Constante(const QString& texto) {
        if (texto.trimmed().isEmpty()) return Valor();
        return Constante(Arbol(texto));
    }
    QString TextoConstante(const QString& texto) {
        const Valor v = Constante(texto);
        return v.EsNulo() ? QString() : TextoDeValor(v);
    }
    bool Verdadero(const QString& texto, bool siVacio) {
        if (texto.trimmed().isEmpty()) return siVacio;
        const Valor v = Constante(texto);
        return v.EsLogico() && v.logico();
    }

    // The branch an "if" takes when its condition reads no field; null otherwise.
    const NodoFormula* RamaFija(const NodoFormula& n) {
        if (n.clase != ClaseNodo::Si || !SinCampos(*n.hijos[0])) return nullptr;
        const Valor c = Constante(n.hijos[0]);
        const bool si = c.EsLogico() && c.logico();
        if (si) return n.hijos[1].get();
        return n.hijos.size() > 2 ? n.hijos[2].get() : nullptr;
    }

    void Campos(const NodoFormula& n, std::vector<Campo>& salida, int profundidad = 0) {
        if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
        switch (n.clase) {
        case ClaseNodo::Campo:
            salida.push_back(Resolver(n.tabla, n.campo));
            return;
        case ClaseNodo::Formula:
            if (auto a = ArbolNombrado(n.nombre)) Campos(*a, salida, profundidad + 1);
            return;
        case ClaseNodo::Si:
            if (SinCampos(*n.hijos[0])) {
                if (const NodoFormula* r = RamaFija(n)) Campos(*r, salida, profundidad);
                return;
            }
            break;
        default:
            break;
        }
        for (const auto& h : n.hijos)
            Campos(*h, salida, profundidad);
    }

    // Degree in the summed fields: 0 constant within a group of the other fields, 1 affine,
    // 2 anything else.
    int Grado(const NodoFormula& n, const QSet<QString>& sumados, int profundidad = 0) {
        if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
        auto g = [&](int i) { return Grado(*n.hijos[size_t(i)], sumados, profundidad); };
        switch (n.clase) {
        case ClaseNodo::Literal:
            return 0;
        case ClaseNodo::Campo:
            return sumados.contains(Resolver(n.tabla, n.campo).Clave()) ? 1 : 0;
        case ClaseNodo::Formula: {
            auto a = ArbolNombrado(n.nombre);
            return a ? Grado(*a, sumados, profundidad + 1) : 0;
        }
        case ClaseNodo::Negativo:
            return g(0);
        case ClaseNodo::Si: {
            if (SinCampos(*n.hijos[0])) {
                const NodoFormula* r = RamaFija(n);
                return r ? Grado(*r, sumados, profundidad) : 0;
            }
            if (g(0) != 0) return 2;
            int m = g(1);
            if (n.hijos.size() > 2) m = std::max(m, g(2));
            return m;
        }
        case ClaseNodo::Binario:
            switch (n.op) {
            case Operador::Suma:
            case Operador::Resta:
                return std::max(g(0), g(1));
            case Operador::Producto: {
                const int s = g(0) + g(1);
                return s > 1 ? 2 : s;
            }
            case Operador::Cociente:
                return g(1) == 0 ? g(0) : 2;
            default:
                return (g(0) == 0 && g(1) == 0) ? 0 : 2;
            }
        case ClaseNodo::Llamada:
            if (n.funcion == Funcion::ToNumber && n.hijos.size() == 1) return g(0);
            [[fallthrough]];
        default:
            for (size_t i = 0; i < n.hijos.size(); ++i)
                if (g(int(i)) != 0) return 2;
            return 0;
        }
    }

    // Every field a tree names, in any branch, as "tabla.campo" (the main source for {campo}).
    void TodosLosCampos(const NodoFormula& n, QStringList& salida, int profundidad = 0) {
        if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
        if (n.clase == ClaseNodo::Campo) {
            Resolver(n.tabla, n.campo);
            salida << (n.tabla.isEmpty() ? pl_.fuentes[0].alias : n.tabla) + u'.' + n.campo;
            return;
        }
        if (n.clase == ClaseNodo::Formula) {
            if (auto a = ArbolNombrado(n.nombre)) TodosLosCampos(*a, salida, profundidad + 1);
            return;
        }
        for (const auto& h : n.hijos)
            TodosLosCampos(*h, salida, profundidad);
    }

    Campo Resolver(const QString& tabla, const QString& campo) {
        const auto& fuentes = pl_.fuentes;
        if (fuentes.empty()) Fallar(PlantillaSinFuentes(), QStringLiteral("no declara fuentes"));
        if (tabla.isEmpty()) return Campo{fuentes[0].alias, campo};
        for (const auto& f : fuentes)
            if (f.alias.compare(tabla, Qt::CaseInsensitive) == 0) {
                if (!f.mismoQue.isEmpty() && f.mismoQue.compare(tabla, Qt::CaseInsensitive) != 0)
                    return Resolver(f.mismoQue, campo);
                return Campo{f.alias, campo};
            }
        Fallar(ErrorEnFormula, QStringLiteral("campo desconocido {%1.%2}").arg(tabla, campo));
    }
    static long PlantillaSinFuentes() { return ErroresMotor::PlantillaInvalida; }

    const PedidoReporte& p_;
    const Plantilla& pl_;

private:
    QHash<QString, ArbolFormula> arboles_;
    QString contexto_;
};

// ---- Values ------------------------------------------------------------------------------

int CompararValor(const Valor& a, const Valor& b) {
    if (a.EsNulo() || b.EsNulo())
        return int(b.EsNulo()) - int(a.EsNulo()) == 0 ? 0 : (a.EsNulo() ? -1 : 1);
    if (a.EsNumero() && b.EsNumero()) return a.numero() < b.numero() ? -1 : a.numero() > b.numero();
    if (a.EsFecha() && b.EsFecha()) return a.ms() < b.ms() ? -1 : a.ms() > b.ms();
    if (a.EsTexto() && b.EsTexto()) return CompararTexto(a.texto(), b.texto());
    if (a.EsLogico() && b.EsLogico()) return int(a.logico()) - int(b.logico());
    return CompararTexto(TextoDeValor(a), TextoDeValor(b));
}

// Month of a value: 'M/YYYY', a date or a date text; -1 when none.
int MesDe(const Valor& v) {
    if (v.EsFecha()) {
        const QDate d = QDate::fromJulianDay(v.dia());
        return d.year() * 12 + d.month() - 1;
    }
    if (v.EsTexto()) {
        FechaDeTexto f;
        if (LeerFechaDeTexto(v.texto(), f)) {
            if (f.clase == FechaDeTexto::Clase::Mes) return f.anio * 12 + f.mes - 1;
            const QDate d =
                QDate::fromJulianDay(f.clase == FechaDeTexto::Clase::Dia ? f.dia : f.ms / MsPorDia);
            return d.year() * 12 + d.month() - 1;
        }
    }
    return -1;
}

long double ACentavos(long double x) {
    return std::isfinite(x) ? std::round(x * 100) / 100 : x;
}

// Sums kept exactly enough to round once to the cent: long double with compensation.
struct Suma {
    long double s = 0, c = 0;
    void Agregar(long double x) {
        const long double t = s + x;
        c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
        s = t;
    }
    double Valor() const { return double(s + c); }
};

// ---- The report's rows and groups ---------------------------------------------------------

struct Fila {
    std::vector<Valor> claves;   // one per active group level
    std::vector<Valor> orden;    // detail order
    QString texto;               // detail label
    std::vector<double> valores; // one per column (total-based columns unused)
    int mes = -1;                // month index into the report's months
};

struct Nodo {
    Valor clave;
    QString etiqueta;
    std::vector<Nodo> hijos;
    std::vector<int> filas; // innermost level: the rows, in order
    std::vector<Suma> totales;
    std::vector<Suma> meses;
};

enum class ClaseLinea { Cabecera, Detalle, Pie, LineaGrupo, TotalGeneral };

struct Linea {
    ClaseLinea clase = ClaseLinea::Detalle;
    int nivel = 0;
    QString etiqueta;
    std::vector<double> valores; // per shown column (months first when any)
    int abre = -1;               // Pie: index of its Cabecera
};

struct ColumnaMostrada {
    QString titulo;
    ClaseColumna clase = ClaseColumna::Importe;
    double ancho = 60;
};

class ReporteArmado final : public DocumentoReporte {
public:
    QString titulo, subtitulo, empresa, parametros, etiquetaTitulo;
    bool apaisada = false;
    std::vector<ColumnaMostrada> columnas;
    std::vector<Linea> lineas;
    std::vector<std::vector<int>> abiertas; // per line: the headings open at it, outermost first
    std::vector<PedidoGrafico> graficos;
    QString fechaImpresion;

    bool Avanzar(int paginas) override {
        while (paginas-- > 0 && !Completo())
            armarPagina();
        if (Completo() && !cerrado_) cerrar();
        return !Completo();
    }
    bool Completo() const override { return siguiente_ >= int(lineas.size()) && graficosHechos_; }
    int PaginasListas() const override { return int(paginas_.size()); }
    const PaginaDibujo& Pagina(int i) const override { return paginas_[size_t(i)]; }
    QString Titulo() const override { return titulo; }
    std::vector<FilaExportable> Filas() override {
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
                f.celdas.push_back(
                    {std::isfinite(r) ? QVariant(r) : QVariant(),
                     dec < 0 ? QStringLiteral("#,##0.##") : QStringLiteral("#,##0.00")});
            }
            filas.push_back(std::move(f));
        }
        return filas;
    }

private:
    static constexpr double margen = 30;
    static constexpr double altoLinea = 12.5;
    std::vector<PaginaDibujo> paginas_;
    int siguiente_ = 0;
    bool graficosHechos_ = false;
    bool cerrado_ = false;
    size_t proximoGrafico_ = 0;

    QSizeF Tamano() const {
        const QSizeF a4(595.276, 841.89);
        return apaisada ? a4.transposed() : a4;
    }
    double AnchoUtil() const { return Tamano().width() - 2 * margen; }
    double Escala() const {
        double suma = 0;
        for (const auto& c : columnas)
            suma += c.ancho;
        const double disponible = AnchoUtil() - 150;
        return suma > disponible ? disponible / suma : 1.0;
    }
    double AnchoEtiqueta() const {
        double suma = 0;
        for (const auto& c : columnas)
            suma += c.ancho * Escala();
        return AnchoUtil() - suma;
    }
    double PuntosNumero() const { return Escala() < 0.8 ? 6.5 : (Escala() < 1 ? 7.5 : 8.5); }

    // An amount never loses digits to an ellipsis: one too wide for its column is drawn
    // smaller. Most amounts are short enough to skip measuring (no DejaVu Sans glyph of a
    // number is wider than 0.72 em).
    static double PuntosQueCaben(const QString& t, double pts, bool negrita, double ancho) {
        if (t.size() * 0.72 * pts <= ancho) return pts;
        QFont fuente(QStringLiteral("DejaVu Sans"));
        fuente.setPixelSize(std::max(1, qRound(pts * 8)));
        fuente.setBold(negrita);
        const double medida = QFontMetricsF(fuente).horizontalAdvance(t) / 8.0;
        return medida <= ancho ? pts : std::max(4.0, pts * ancho / medida * 0.98);
    }

    void Texto(PaginaDibujo& p, const QRectF& r, const QString& t, const QString& rol,
               double puntos, bool negrita, Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Texto;
        e.rect = r;
        e.texto = t;
        e.rol = rol;
        e.estilo.puntos = puntos;
        e.estilo.negrita = negrita;
        e.estilo.alineacion = al;
        p.elementos.push_back(std::move(e));
    }
    void Raya(PaginaDibujo& p, double y, double grosor, const QString& rol) {
        ElementoDibujo e;
        e.tipo = ElementoDibujo::Tipo::Linea;
        e.rect = QRectF(QPointF(margen, y), QPointF(margen + AnchoUtil(), y));
        e.grosor = grosor;
        e.rol = rol;
        p.elementos.push_back(std::move(e));
    }

    // Heading of every page: company, title, subtitle, filters, date printed, column heads.
    double Encabezado(PaginaDibujo& p) {
        const double ancho = AnchoUtil();
        double y = margen;
        Texto(p, QRectF(margen, y, ancho * 0.7, 14), empresa, u"titulo"_qs, 10, true);
        Texto(p, QRectF(margen + ancho * 0.7, y, ancho * 0.3, 14),
              QStringLiteral("Impreso: %1").arg(fechaImpresion), u"titulo"_qs, 8, false,
              Qt::AlignRight | Qt::AlignVCenter);
        y += 16;
        Texto(p, QRectF(margen, y, ancho, 18), titulo, u"titulo"_qs, 13, true,
              Qt::AlignHCenter | Qt::AlignVCenter);
        y += 19;
        if (!subtitulo.isEmpty()) {
            Texto(p, QRectF(margen, y, ancho, 13), subtitulo, u"titulo"_qs, 10, false,
                  Qt::AlignHCenter | Qt::AlignVCenter);
            y += 14;
        }
        if (!parametros.isEmpty()) {
            Texto(p, QRectF(margen, y, ancho, 11), parametros, u"titulo"_qs, 7.5, false);
            y += 12;
        }
        y += 3;
        Raya(p, y, 0.8, u"encabezado"_qs);
        y += 2;
        Texto(p, QRectF(margen, y, AnchoEtiqueta(), 13), etiquetaTitulo, u"encabezado"_qs,
              PuntosNumero(), true);
        double x = margen + AnchoEtiqueta();
        for (const auto& c : columnas) {
            const double w = c.ancho * Escala();
            Texto(p, QRectF(x, y, w - 2, 13), c.titulo, u"encabezado"_qs, PuntosNumero(), true,
                  Qt::AlignRight | Qt::AlignVCenter);
            x += w;
        }
        y += 14;
        Raya(p, y, 0.5, u"encabezado"_qs);
        return y + 3;
    }

    static QString RolDe(ClaseLinea c) {
        switch (c) {
        case ClaseLinea::Cabecera:
            return u"encabezado-grupo"_qs;
        case ClaseLinea::Detalle:
            return u"detalle"_qs;
        case ClaseLinea::Pie:
        case ClaseLinea::LineaGrupo:
            return u"total-grupo"_qs;
        case ClaseLinea::TotalGeneral:
            return u"total-general"_qs;
        }
        return {};
    }

    void Dibujar(PaginaDibujo& p, const Linea& l, double y, bool continuacion) {
        const QString rol = RolDe(l.clase);
        // A group printed as one line reads as a line of the list, not as a total.
        const bool negrita = l.clase != ClaseLinea::Detalle && l.clase != ClaseLinea::LineaGrupo;
        const double sangria = 8.0 * l.nivel;
        QString etiqueta = l.etiqueta;
        if (continuacion) etiqueta += QStringLiteral(" (continuación)");
        const double pts = PuntosNumero();
        Texto(p, QRectF(margen + sangria, y, AnchoEtiqueta() - sangria - 4, altoLinea), etiqueta,
              rol, pts, negrita);
        if (l.clase == ClaseLinea::Cabecera) return;
        double x = margen + AnchoEtiqueta();
        for (size_t i = 0; i < columnas.size(); ++i) {
            const double w = columnas[i].ancho * Escala();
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
                      PuntosQueCaben(t, pts, negrita, w - 2), negrita,
                      Qt::AlignRight | Qt::AlignVCenter);
            }
            x += w;
        }
        if (l.clase == ClaseLinea::Pie || l.clase == ClaseLinea::TotalGeneral) {
            ElementoDibujo e;
            e.tipo = ElementoDibujo::Tipo::Linea;
            e.rect = QRectF(QPointF(margen + AnchoEtiqueta(), y), QPointF(margen + AnchoUtil(), y));
            e.grosor = l.clase == ClaseLinea::TotalGeneral ? 0.8 : 0.3;
            e.rol = rol;
            p.elementos.push_back(std::move(e));
        }
    }

    static bool EsTotal(ClaseLinea c) {
        return c == ClaseLinea::Pie || c == ClaseLinea::TotalGeneral;
    }

    void armarPagina() {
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
                marco.rol = u"grafico-marco"_qs;
                p.elementos.push_back(marco);
                if (const auto& dibujante = DibujanteGraficosActual()) dibujante(g, p.elementos);
                y += alto;
            }
            graficosHechos_ = proximoGrafico_ >= graficos.size();
        }
        ElementoDibujo pie;
        pie.tipo = ElementoDibujo::Tipo::Texto;
        pie.rect = QRectF(margen, Tamano().height() - margen - 12, AnchoUtil(), 12);
        pie.rol = u"pie"_qs;
        pie.estilo.puntos = 8;
        pie.estilo.alineacion = Qt::AlignRight | Qt::AlignVCenter;
        pie.texto = QStringLiteral("Página %1 de ?").arg(paginas_.size() + 1);
        p.elementos.push_back(pie);
        paginas_.push_back(std::move(p));
    }

    void cerrar() {
        cerrado_ = true;
        const int total = int(paginas_.size());
        for (int i = 0; i < total; ++i)
            for (auto& e : paginas_[size_t(i)].elementos)
                if (e.rol == u"pie")
                    e.texto = QStringLiteral("Página %1 de %2").arg(i + 1).arg(total);
    }
};

QString Cita(const QString& nombre, bool embebido) {
    return embebido ? u'"' + nombre + u'"' : u'[' + nombre + u']';
}

} // namespace

std::shared_ptr<DocumentoReporte> ArmarReporte(const PedidoReporte& pedido,
                                               DiagnosticoDatos* diagnostico) {
    Plantilla pl = pedido.plantilla;
    // The main source first: a template may name it under the alias of another record.
    if (!pl.fuentes.empty() && !pl.fuentes[0].mismoQue.isEmpty())
        for (size_t i = 1; i < pl.fuentes.size(); ++i)
            if (pl.fuentes[i].alias.compare(pl.fuentes[0].mismoQue, Qt::CaseInsensitive) == 0 &&
                pl.fuentes[i].mismoQue.isEmpty()) {
                std::rotate(pl.fuentes.begin(), pl.fuentes.begin() + long(i),
                            pl.fuentes.begin() + long(i) + 1);
                break;
            }
    Analisis an(pedido, pl);
    if (pl.fuentes.empty()) {
        an.Contexto(u"fuentes"_qs);
        an.Fallar(ErroresMotor::PlantillaInvalida, QStringLiteral("no declara fuentes"));
    }
    if (!pedido.conexion || pedido.conexion->State() != ado::adStateOpen)
        throw ErrorVB(ErroresMotor::SinConexion,
                      QStringLiteral("Plantilla %1: no hay una conexión abierta con la base de "
                                     "datos")
                          .arg(pl.nombre));
    const bool embebido = pedido.conexion->TipoOrigen() == u"embebido";

    auto reporte = std::make_shared<ReporteArmado>();
    an.Contexto(u"encabezado"_qs);
    reporte->titulo = an.TextoConstante(pl.titulo);
    reporte->subtitulo = an.TextoConstante(pl.subtitulo);
    reporte->empresa = an.TextoConstante(pl.empresa).trimmed();
    reporte->parametros = an.TextoConstante(pl.parametros).trimmed();
    reporte->etiquetaTitulo = an.TextoConstante(pl.etiquetaTitulo);
    reporte->apaisada = pl.apaisada;
    reporte->fechaImpresion = QDate::currentDate().toString(u"dd/MM/yyyy"_qs);
    if (reporte->titulo.trimmed().isEmpty()) reporte->titulo = pl.nombre;

    // Which columns, which levels, which detail.
    for (auto it = pl.columnas.begin(); it != pl.columnas.end();) {
        an.Contexto(QStringLiteral("columna %1").arg(it->id));
        if (an.Verdadero(it->condicion, true))
            ++it;
        else
            it = pl.columnas.erase(it);
    }
    // A formula "reads a field" when the run gave it a value over the data (a grouping).
    auto leeCampos = [&](const QString& nombre) {
        const QString* t = pedido.formulas.Texto(nombre.trimmed());
        if (!t || t->trimmed().isEmpty()) return false;
        const ArbolFormula a = an.ArbolNombrado(nombre.trimmed());
        return a && !an.SinCampos(*a);
    };
    std::vector<const GrupoPlantilla*> niveles;
    for (size_t i = 0; i < pl.grupos.size(); ++i) {
        const GrupoPlantilla& g = pl.grupos[i];
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        bool activo = an.Verdadero(g.condicion, true);
        for (const QString& n : g.con)
            activo = activo && leeCampos(n);
        for (const QString& n : g.sin)
            activo = activo && !leeCampos(n);
        if (activo) niveles.push_back(&g);
    }
    an.Contexto(u"detalle"_qs);
    const bool conDetalle = an.Verdadero(pl.detalleMostrar, true) || niveles.empty();

    // Every formula read per record, with the fields it reads.
    struct Uso {
        QString contexto;
        ArbolFormula arbol;
    };
    std::vector<Uso> claves;  // group keys
    std::vector<Uso> valores; // column values (null: a column over totals)
    std::vector<Uso> ordenes; // detail order
    std::vector<bool> descendente;
    Uso textoDetalle, campoMes;
    for (size_t i = 0; i < niveles.size(); ++i) {
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        claves.push_back({an.ContextoActual(), an.Arbol(niveles[i]->expresion)});
    }
    for (const auto& c : pl.columnas) {
        an.Contexto(QStringLiteral("columna %1").arg(c.id));
        valores.push_back({an.ContextoActual(), c.DeTotales() ? nullptr : an.Arbol(c.valor)});
    }
    if (conDetalle) {
        an.Contexto(u"detalle"_qs);
        textoDetalle = {an.ContextoActual(), an.Arbol(pl.detalleTexto)};
        QStringList orden = pl.detalleOrden.split(u',', Qt::SkipEmptyParts);
        orden += pedido.orden;
        for (QString o : orden) {
            o = o.trimmed();
            if (o.isEmpty()) continue;
            bool desc = false;
            if (o.startsWith(u'+') || o.startsWith(u'-')) {
                desc = o.startsWith(u'-');
                o = o.mid(1).trimmed();
            }
            an.Contexto(QStringLiteral("orden %1").arg(o));
            ordenes.push_back({an.ContextoActual(), an.Arbol(o)});
            descendente.push_back(desc);
        }
    }
    int columnaMes = -1;
    if (!pl.mesCampo.isEmpty()) {
        an.Contexto(u"meses"_qs);
        campoMes = {an.ContextoActual(), an.Arbol(pl.mesCampo)};
        for (size_t i = 0; i < pl.columnas.size(); ++i)
            if (pl.columnas[i].id.compare(pl.mesColumna, Qt::CaseInsensitive) == 0)
                columnaMes = int(i);
        if (columnaMes < 0 || pl.columnas[size_t(columnaMes)].DeTotales())
            an.Fallar(ErroresMotor::PlantillaInvalida,
                      QStringLiteral("columna de meses desconocida '%1'").arg(pl.mesColumna));
    }

    // The selection: what translates goes to the WHERE, the rest is read per record.
    std::map<QString, Campo> usados; // lowercase key -> field
    auto registrar = [&](const std::vector<Campo>& cs) {
        for (const auto& c : cs)
            usados.emplace(c.Clave(), c);
    };
    QSet<QString> aliasSeleccion;
    OpcionesTraduccion ot;
    ot.dialecto = embebido ? DialectoSql::Sqlite : DialectoSql::SqlServer;
    if (embebido) ot.colacion = u"SQLSERVER"_qs;
    ot.formulas = &pedido.formulas;
    ot.columna = [&](const QString& t, const QString& c) -> std::optional<QString> {
        for (QChar ch : c)
            if (!(ch.isLetterOrNumber() || ch == u'_')) return std::nullopt;
        for (const auto& f : pl.fuentes)
            if (f.alias.compare(t.isEmpty() ? pl.fuentes[0].alias : t, Qt::CaseInsensitive) == 0) {
                const Campo k = an.Resolver(f.alias, c);
                // Read only by the WHERE: its source is joined, the field is not selected.
                aliasSeleccion.insert(k.alias.toLower());
                return Cita(k.alias, embebido) + u'.' + Cita(c, embebido);
            }
        return std::nullopt;
    };
    ot.tipoColumna = [&](const QString& t, const QString& c) {
        // The daily views keep a date in FECHA; the monthly ones a text 'M/YYYY'.
        if (c.compare(u"FECHA", Qt::CaseInsensitive) != 0) return TipoColumna::Desconocido;
        for (const auto& f : pl.fuentes)
            if (f.alias.compare(t.isEmpty() ? pl.fuentes[0].alias : t, Qt::CaseInsensitive) == 0)
                return f.tabla.endsWith(u"Mes", Qt::CaseInsensitive) ? TipoColumna::Desconocido
                                                                     : TipoColumna::Fecha;
        return TipoColumna::Desconocido;
    };
    TraduccionSql sel;
    an.Contexto(u"fórmula de selección"_qs);
    try {
        sel = TraducirSeleccion(pedido.seleccion, ot);
    } catch (const ErrorVB& e) {
        an.Fallar(e.Number, e.Description);
    }
    std::vector<Campo> otros;
    for (const auto& parte : sel.pendientes)
        an.Campos(*parte.arbol, otros);
    for (const auto& u : claves)
        an.Campos(*u.arbol, otros);
    for (const auto& u : ordenes)
        an.Campos(*u.arbol, otros);
    if (textoDetalle.arbol) an.Campos(*textoDetalle.arbol, otros);
    if (campoMes.arbol) an.Campos(*campoMes.arbol, otros);
    registrar(otros);
    std::vector<Campo> deColumnas;
    for (const auto& u : valores)
        if (u.arbol) {
            an.Contexto(u.contexto);
            an.Campos(*u.arbol, deColumnas);
        }
    // Summed fields: read only by the value columns, where every column is affine in them.
    QSet<QString> sumados;
    {
        QSet<QString> fijos;
        for (const auto& [k, c] : usados)
            fijos.insert(k);
        for (const auto& c : deColumnas)
            if (!fijos.contains(c.Clave())) sumados.insert(c.Clave());
        bool cambio = true;
        while (cambio && !sumados.isEmpty()) {
            cambio = false;
            for (const auto& u : valores) {
                if (!u.arbol || an.Grado(*u.arbol, sumados) <= 1) continue;
                std::vector<Campo> cs;
                an.Campos(*u.arbol, cs);
                for (const auto& c : cs)
                    cambio |= sumados.remove(c.Clave());
            }
        }
    }
    registrar(deColumnas);

    // The statement.
    auto esquema = std::make_shared<Esquema>();
    QStringList select, grupo;
    std::vector<std::vector<int>> posiciones; // schema positions of each selected field
    std::vector<bool> esSumado;
    // Date columns the store keeps as ISO text are read as dates, so they print day first.
    std::vector<bool> esFecha;
    QSet<QString> alias;
    for (const auto& [k, c] : usados) {
        const QString col = Cita(c.alias, embebido) + u'.' + Cita(c.campo, embebido);
        const bool s = sumados.contains(k);
        select << (s ? QStringLiteral("SUM(%1)").arg(col) : col) +
                      QStringLiteral(" AS c%1").arg(select.size());
        if (!s) grupo << col;
        std::vector<int> pos{esquema->Agregar(c.alias + u'.' + c.campo)};
        // The same field under each alias that names the same record.
        for (const auto& f : pl.fuentes)
            if (f.mismoQue.compare(c.alias, Qt::CaseInsensitive) == 0)
                pos.push_back(esquema->Agregar(f.alias + u'.' + c.campo));
        posiciones.push_back(pos);
        esSumado.push_back(s);
        esFecha.push_back(!s && ot.tipoColumna(c.alias, c.campo) == TipoColumna::Fecha);
        alias.insert(c.alias.toLower());
    }
    // Fields of branches a run never takes still need a place to compile; they stay null.
    {
        std::vector<ArbolFormula> todos;
        for (const auto& u : claves)
            todos.push_back(u.arbol);
        for (const auto& u : valores)
            todos.push_back(u.arbol);
        for (const auto& u : ordenes)
            todos.push_back(u.arbol);
        todos.push_back(textoDetalle.arbol);
        todos.push_back(campoMes.arbol);
        for (const auto& parte : sel.pendientes)
            todos.push_back(parte.arbol);
        QStringList nombres;
        for (const auto& a : todos)
            if (a) an.TodosLosCampos(*a, nombres);
        for (const QString& n : nombres)
            esquema->Agregar(n);
    }
    const bool agrupar = !sumados.isEmpty();
    if (agrupar) select << QStringLiteral("COUNT(*) AS c%1").arg(select.size());
    if (select.isEmpty()) select << QStringLiteral("1 AS c0");
    // Sources: the main one, and each joined one the report reads, with those it joins through.
    alias.unite(aliasSeleccion);
    const auto& fuentes = pl.fuentes;
    // The alias a join names, through the aliases of the same record.
    auto Destino = [&](const QString& a) {
        for (const auto& f : fuentes)
            if (f.alias.compare(a, Qt::CaseInsensitive) == 0 && !f.mismoQue.isEmpty())
                return f.mismoQue;
        return a;
    };
    alias.insert(fuentes[0].alias.toLower());
    for (bool cambio = true; cambio;) {
        cambio = false;
        for (const auto& f : fuentes)
            if (alias.contains(f.alias.toLower()))
                for (const auto& [a, b] : f.claves) {
                    if (b.startsWith(u'@')) continue;
                    const QString otro = Destino(b.section(u'.', 0, 0)).toLower();
                    if (!alias.contains(otro)) {
                        alias.insert(otro);
                        cambio = true;
                    }
                }
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 AS %3")
                      .arg(select.join(u", "_qs), Cita(fuentes[0].tabla, embebido),
                           Cita(fuentes[0].alias, embebido));
    QVariantList parametros;
    for (size_t i = 1; i < fuentes.size(); ++i) {
        const auto& f = fuentes[i];
        if (!alias.contains(f.alias.toLower()) || !f.mismoQue.isEmpty()) continue;
        QStringList on;
        for (const auto& [a, b] : f.claves) {
            QString derecha;
            if (b.startsWith(u'@')) {
                an.Contexto(QStringLiteral("fuente %1").arg(f.alias));
                const Valor v = an.Constante(u'{' + b + u'}');
                parametros << v.AVariant();
                derecha = u"?"_qs;
            } else {
                derecha = Cita(Destino(b.section(u'.', 0, 0)), embebido) + u'.' +
                          Cita(b.section(u'.', 1, 1), embebido);
            }
            on << Cita(f.alias, embebido) + u'.' + Cita(a, embebido) + u" = "_qs + derecha;
        }
        if (on.isEmpty()) on << u"1 = 1"_qs;
        sql += QStringLiteral(" LEFT JOIN %1 AS %2 ON %3")
                   .arg(Cita(f.tabla, embebido), Cita(f.alias, embebido), on.join(u" AND "_qs));
    }
    if (!sel.where.isEmpty()) sql += u" WHERE "_qs + sel.where;
    if (agrupar) sql += u" GROUP BY "_qs + grupo.join(u", "_qs);

    ado::Command cmd;
    cmd.SetActiveConnection(pedido.conexion);
    cmd.SetCommandText(sql);
    parametros += sel.parametros;
    for (const QVariant& v : parametros)
        cmd.AgregarValor(v);
    ado::RecordsetPtr rs;
    try {
        rs = cmd.Execute();
    } catch (const ErrorVB& e) {
        throw ErrorVB(ErroresMotor::ErrorDeDatos,
                      QStringLiteral("Plantilla %1: la base de datos no pudo leer los datos del "
                                     "reporte: %2")
                          .arg(pl.nombre, e.Description),
                      e.Source, e.SQLState, e.NativeError);
    }
    if (diagnostico) {
        diagnostico->sql = sql;
        diagnostico->parametros = int(parametros.size());
        diagnostico->agrupadoEnSql = agrupar;
        diagnostico->pendientes = int(sel.pendientes.size());
    }

    // Compiled forms.
    auto compilar = [&](const Uso& u) {
        if (!u.arbol) return FormulaCompilada();
        try {
            return FormulaCompilada::Compilar(u.arbol, *esquema, &pedido.formulas, u.contexto);
        } catch (const ErrorVB& e) {
            an.Contexto(u.contexto);
            an.Fallar(e.Number, e.Description);
        }
    };
    std::vector<FormulaCompilada> fPendientes, fClaves, fValores, fOrdenes;
    for (const auto& parte : sel.pendientes)
        fPendientes.push_back(compilar({u"fórmula de selección"_qs, parte.arbol}));
    for (const auto& u : claves)
        fClaves.push_back(compilar(u));
    for (const auto& u : valores)
        fValores.push_back(compilar(u));
    for (const auto& u : ordenes)
        fOrdenes.push_back(compilar(u));
    const FormulaCompilada fTexto = compilar(textoDetalle);
    const FormulaCompilada fMes = compilar(campoMes);

    // Rows.
    std::vector<Fila> filas;
    QSet<int> mesesVistos;
    const int nCampos = int(posiciones.size());
    std::vector<Valor> campos(size_t(esquema->Cantidad()));
    auto evaluar = [&](const FormulaCompilada& f, const QString& ctx) {
        try {
            return f.Evaluar(campos.data());
        } catch (const ErrorVB& e) {
            an.Contexto(ctx);
            an.Fallar(e.Number, e.Description);
        }
    };
    const auto datos = rs->State() == ado::adStateOpen && !rs->EOF_()
                           ? rs->GetRows()
                           : QVector<QVector<QVariant>>();
    const qint64 cantidad = datos.isEmpty() ? 0 : datos[0].size();
    for (qint64 r = 0; r < cantidad; ++r) {
        const double veces = agrupar ? datos[nCampos][r].toDouble() : 1.0;
        if (veces <= 0) continue;
        for (int i = 0; i < nCampos; ++i) {
            const QVariant& v = datos[i][r];
            Valor valor = esSumado[size_t(i)]
                              ? (v.isNull() ? Valor() : Valor::Numero(v.toDouble() / veces))
                              : Valor::DesdeVariant(v);
            if (esFecha[size_t(i)] && v.typeId() == QMetaType::QString) {
                const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
                if (d.isValid()) valor = Valor::DeFecha(d);
            }
            for (int pos : posiciones[size_t(i)])
                campos[size_t(pos)] = valor;
        }
        bool pasa = true;
        for (auto& f : fPendientes) {
            try {
                if (!f.Selecciona(campos.data())) pasa = false;
            } catch (const ErrorVB& e) {
                an.Contexto(u"fórmula de selección"_qs);
                an.Fallar(e.Number, e.Description);
            }
            if (!pasa) break;
        }
        if (!pasa) continue;
        Fila fila;
        for (size_t i = 0; i < fClaves.size(); ++i)
            fila.claves.push_back(evaluar(fClaves[i], claves[i].contexto));
        for (size_t i = 0; i < fOrdenes.size(); ++i)
            fila.orden.push_back(evaluar(fOrdenes[i], ordenes[i].contexto));
        if (!fTexto.Vacia()) fila.texto = TextoDeValor(evaluar(fTexto, textoDetalle.contexto));
        fila.valores.resize(fValores.size(), 0.0);
        for (size_t i = 0; i < fValores.size(); ++i) {
            if (fValores[i].Vacia()) continue;
            const Valor v = evaluar(fValores[i], valores[i].contexto);
            if (v.EsNumero())
                fila.valores[i] = v.numero() * veces;
            else if (!v.EsNulo())
                an.Fallar(plataforma::ErroresVB::TipoIncompatible,
                          QStringLiteral("la columna %1 no da un número").arg(pl.columnas[i].id));
        }
        if (!fMes.Vacia()) {
            fila.mes = MesDe(evaluar(fMes, campoMes.contexto));
            if (fila.mes >= 0) mesesVistos.insert(fila.mes);
        }
        filas.push_back(std::move(fila));
    }
    if (diagnostico) diagnostico->filasLeidas = cantidad;

    // Months shown, in order; each row's month becomes its index among them.
    std::vector<int> meses(mesesVistos.begin(), mesesVistos.end());
    std::sort(meses.begin(), meses.end());
    for (auto& f : filas)
        if (f.mes >= 0)
            f.mes = int(std::lower_bound(meses.begin(), meses.end(), f.mes) - meses.begin());

    std::vector<int> indices(filas.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        const Fila& x = filas[size_t(a)];
        const Fila& y = filas[size_t(b)];
        for (size_t i = 0; i < x.claves.size(); ++i)
            if (int c = CompararValor(x.claves[i], y.claves[i])) return c < 0;
        for (size_t i = 0; i < x.orden.size(); ++i)
            if (int c = CompararValor(x.orden[i], y.orden[i]))
                return descendente[i] ? c > 0 : c < 0;
        return false;
    });

    const size_t nCol = pl.columnas.size();
    const size_t nMes = meses.size();
    // A total is the sum of the lines printed above it: printed lines count as printed (to
    // the cent), records that print no line of their own count exactly, rounded once.
    auto sumar = [&](Nodo& n, const Fila& f, bool impresa) {
        auto v = [&](double x) { return impresa ? ACentavos(x) : x; };
        for (size_t i = 0; i < nCol; ++i)
            n.totales[i].Agregar(v(f.valores[i]));
        if (f.mes >= 0 && columnaMes >= 0)
            n.meses[size_t(f.mes)].Agregar(v(f.valores[size_t(columnaMes)]));
    };
    auto redondear = [](Nodo& n) {
        for (auto& t : n.totales)
            t = Suma{ACentavos(t.Valor()), 0};
        for (auto& t : n.meses)
            t = Suma{ACentavos(t.Valor()), 0};
    };
    auto nuevo = [&](const Valor& clave) {
        Nodo n;
        n.clave = clave;
        n.etiqueta = TextoDeValor(clave);
        n.totales.resize(nCol);
        n.meses.resize(nMes);
        return n;
    };
    // Totals over the totals of the other columns.
    Esquema esquemaTotales;
    for (const auto& c : pl.columnas)
        esquemaTotales.Agregar(u"Suma."_qs + c.id);
    std::vector<FormulaCompilada> fTotales(nCol);
    for (size_t i = 0; i < nCol; ++i)
        if (pl.columnas[i].DeTotales()) {
            an.Contexto(QStringLiteral("columna %1").arg(pl.columnas[i].id));
            try {
                fTotales[i] =
                    FormulaCompilada::Compilar(pl.columnas[i].valor.mid(1), esquemaTotales,
                                               &pedido.formulas, an.ContextoActual());
            } catch (const ErrorVB& e) {
                an.Fallar(e.Number, e.Description);
            }
        }
    auto deTotales = [&](std::vector<double>& v) {
        std::vector<Valor> t(nCol);
        for (size_t i = 0; i < nCol; ++i)
            t[i] = Valor::Numero(v[i]);
        for (size_t i = 0; i < nCol; ++i)
            if (!fTotales[i].Vacia()) {
                Valor r;
                try {
                    r = fTotales[i].Evaluar(t.data());
                } catch (const ErrorVB&) {
                    r = Valor();
                }
                v[i] = r.EsNumero() ? r.numero() : std::nan("");
            }
    };
    auto valoresDe = [&](const std::vector<Suma>& totales, const std::vector<Suma>& porMes) {
        std::vector<double> v(nCol);
        for (size_t i = 0; i < nCol; ++i)
            v[i] = totales[i].Valor();
        deTotales(v);
        std::vector<double> salida;
        for (const auto& m : porMes)
            salida.push_back(m.Valor());
        salida.insert(salida.end(), v.begin(), v.end());
        return salida;
    };

    // The tree: levels by key, then order and top-N per level; totals from what stays.
    Nodo raiz = nuevo(Valor());
    {
        std::vector<Nodo*> camino{&raiz};
        const Fila* anterior = nullptr;
        for (int idx : indices) {
            const Fila& f = filas[size_t(idx)];
            size_t comun = 0;
            if (anterior)
                while (comun < f.claves.size() &&
                       CompararValor(f.claves[comun], anterior->claves[comun]) == 0)
                    ++comun;
            camino.resize(comun + 1);
            for (size_t k = comun; k < f.claves.size(); ++k) {
                camino.back()->hijos.push_back(nuevo(f.claves[k]));
                camino.push_back(&camino.back()->hijos.back());
            }
            camino.back()->filas.push_back(idx);
            anterior = &f;
        }
    }
    std::vector<int> tops(niveles.size(), 0);
    for (size_t i = 0; i < niveles.size(); ++i) {
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        const Valor t = an.Constante(niveles[i]->top);
        if (t.EsNumero() && t.numero() > 0)
            tops[i] = int(std::min(t.numero(), 1e9));
        else if (t.EsTexto())
            tops[i] = std::max(0, t.texto().trimmed().toInt());
    }
    std::function<void(Nodo&, size_t)> totalizar = [&](Nodo& n, size_t nivel) {
        if (nivel >= niveles.size()) {
            for (int idx : n.filas)
                sumar(n, filas[size_t(idx)], conDetalle);
            redondear(n);
            return;
        }
        for (auto& h : n.hijos)
            totalizar(h, nivel + 1);
        const GrupoPlantilla& g = *niveles[nivel];
        if (!g.orden.isEmpty()) {
            int col = -1;
            for (size_t i = 0; i < nCol; ++i)
                if (pl.columnas[i].id.compare(g.orden, Qt::CaseInsensitive) == 0) col = int(i);
            if (col < 0)
                an.Fallar(ErroresMotor::PlantillaInvalida,
                          QStringLiteral("orden por una columna desconocida '%1'").arg(g.orden));
            std::vector<std::pair<double, size_t>> clave;
            for (size_t i = 0; i < n.hijos.size(); ++i) {
                std::vector<double> v(nCol);
                for (size_t c = 0; c < nCol; ++c)
                    v[c] = n.hijos[i].totales[c].Valor();
                deTotales(v);
                const double x = v[size_t(col)];
                clave.emplace_back(std::isfinite(x) ? x : -HUGE_VAL, i);
            }
            std::stable_sort(clave.begin(), clave.end(), [&](const auto& a, const auto& b) {
                return g.descendente ? a.first > b.first : a.first < b.first;
            });
            std::vector<Nodo> ordenados;
            for (const auto& [x, i] : clave)
                ordenados.push_back(std::move(n.hijos[i]));
            n.hijos = std::move(ordenados);
        }
        if (tops[nivel] > 0 && int(n.hijos.size()) > tops[nivel])
            n.hijos.resize(size_t(tops[nivel]));
        for (const auto& h : n.hijos) {
            for (size_t c = 0; c < nCol; ++c)
                n.totales[c].Agregar(h.totales[c].Valor());
            for (size_t m = 0; m < nMes; ++m)
                n.meses[m].Agregar(h.meses[m].Valor());
        }
        redondear(n);
    };
    totalizar(raiz, 0);

    // Columns shown: one per month of the month column, then the template's columns.
    for (int m : meses) {
        ColumnaMostrada c;
        c.titulo = QStringLiteral("%1/%2").arg(m % 12 + 1, 2, 10, QChar(u'0')).arg(m / 12);
        c.clase = pl.columnas[size_t(columnaMes)].clase;
        c.ancho = 46;
        reporte->columnas.push_back(c);
    }
    for (const auto& c : pl.columnas) {
        an.Contexto(QStringLiteral("columna %1").arg(c.id));
        reporte->columnas.push_back({an.TextoConstante(c.titulo), c.clase, c.ancho});
    }

    // Lines, with the group headings open at each.
    const bool detalleVisible = conDetalle && !niveles.empty() ? true : conDetalle;
    std::vector<int> abiertas;
    std::function<void(const Nodo&, int)> emitir = [&](const Nodo& n, int nivel) {
        const bool hoja = size_t(nivel) + 1 == niveles.size();
        if (hoja && !detalleVisible) {
            Linea l{ClaseLinea::LineaGrupo, nivel, n.etiqueta, valoresDe(n.totales, n.meses), -1};
            reporte->abiertas.push_back(abiertas);
            reporte->lineas.push_back(std::move(l));
            return;
        }
        const int cabecera = int(reporte->lineas.size());
        reporte->abiertas.push_back(abiertas);
        reporte->lineas.push_back({ClaseLinea::Cabecera, nivel, n.etiqueta, {}, -1});
        abiertas.push_back(cabecera);
        if (hoja) {
            for (int idx : n.filas) {
                const Fila& f = filas[size_t(idx)];
                std::vector<Suma> t(nCol), m(nMes);
                for (size_t c = 0; c < nCol; ++c)
                    t[c].Agregar(f.valores[c]);
                if (f.mes >= 0 && columnaMes >= 0)
                    m[size_t(f.mes)].Agregar(f.valores[size_t(columnaMes)]);
                reporte->abiertas.push_back(abiertas);
                reporte->lineas.push_back(
                    {ClaseLinea::Detalle, nivel + 1, f.texto, valoresDe(t, m), -1});
            }
        } else {
            for (const auto& h : n.hijos)
                emitir(h, nivel + 1);
        }
        reporte->abiertas.push_back(abiertas);
        abiertas.pop_back();
        reporte->lineas.push_back({ClaseLinea::Pie, nivel,
                                   QStringLiteral("Total %1").arg(n.etiqueta),
                                   valoresDe(n.totales, n.meses), cabecera});
    };
    if (niveles.empty()) {
        for (int idx : indices) {
            const Fila& f = filas[size_t(idx)];
            std::vector<Suma> t(nCol), m(nMes);
            for (size_t c = 0; c < nCol; ++c)
                t[c].Agregar(f.valores[c]);
            if (f.mes >= 0 && columnaMes >= 0)
                m[size_t(f.mes)].Agregar(f.valores[size_t(columnaMes)]);
            for (size_t c = 0; c < nCol; ++c)
                raiz.totales[c].Agregar(ACentavos(f.valores[c]));
            if (f.mes >= 0 && columnaMes >= 0)
                raiz.meses[size_t(f.mes)].Agregar(ACentavos(f.valores[size_t(columnaMes)]));
            reporte->abiertas.push_back({});
            reporte->lineas.push_back({ClaseLinea::Detalle, 0, f.texto, valoresDe(t, m), -1});
        }
    } else {
        for (const auto& h : raiz.hijos)
            emitir(h, 0);
    }
    reporte->abiertas.push_back({});
    reporte->lineas.push_back({ClaseLinea::TotalGeneral, 0, u"Total general"_qs,
                               valoresDe(raiz.totales, raiz.meses), -1});

    // Charts over the innermost printed groups.
    an.Contexto(u"gráficos"_qs);
    if (!pl.graficosTipos.isEmpty() && an.Verdadero(pl.graficosMostrar, true)) {
        const QString tipos = an.TextoConstante(pl.graficosTipos).toUpper();
        std::vector<TotalGrafico> totales;
        std::function<void(const Nodo&, size_t)> hojas = [&](const Nodo& n, size_t nivel) {
            if (nivel + 1 >= niveles.size()) {
                TotalGrafico t;
                t.etiqueta = n.etiqueta;
                auto v = valoresDe(n.totales, {});
                auto buscar = [&](const QString& id) {
                    for (size_t i = 0; i < nCol; ++i)
                        if (pl.columnas[i].id.compare(id, Qt::CaseInsensitive) == 0) return v[i];
                    return 0.0;
                };
                t.columna1 = buscar(u"col1"_qs);
                t.columna2 = buscar(u"col2"_qs);
                t.cantidad = buscar(u"cantidad"_qs);
                totales.push_back(t);
                return;
            }
            for (const auto& h : n.hijos)
                hojas(h, nivel + 1);
        };
        if (!niveles.empty())
            for (const auto& h : raiz.hijos)
                hojas(h, 0);
        for (QChar letra : tipos)
            if (letra == u'T' || letra == u'B' || letra == u'L') {
                PedidoGrafico g;
                g.tipo = letra;
                g.titulo = reporte->titulo;
                for (const auto& c : pl.columnas) {
                    if (c.id.compare(u"col1"_qs, Qt::CaseInsensitive) == 0)
                        g.serie1 = an.TextoConstante(c.titulo);
                    if (c.id.compare(u"col2"_qs, Qt::CaseInsensitive) == 0)
                        g.serie2 = an.TextoConstante(c.titulo);
                }
                g.totales = totales;
                reporte->graficos.push_back(std::move(g));
            }
    }
    return reporte;
}

} // namespace motor
