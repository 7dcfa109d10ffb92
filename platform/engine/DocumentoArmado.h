#pragma once
// A laid-out report as the preview, printer and exports read it: the heading texts, the shown
// columns and the laid-out lines become pages of the display list on demand (Avanzar), each
// with the heading, the column heads, the lines that fit and, after the grand total, the
// charts. "Página N de M" is completed once the last page is made.
#include "platform/engine/GanchoGraficos.h"
#include "platform/engine/LineasReporte.h"
#include "platform/engine/ListaDibujo.h"
#include "platform/engine/Plantilla.h"

#include <QSizeF>
#include <vector>

namespace motor {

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
    std::vector<int> interior; // per line: the innermost heading open at it (LineasReporte)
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
    std::vector<FilaExportable> Filas() override;

private:
    static constexpr double margen = 30;
    static constexpr double altoLinea = 12.5;
    std::vector<PaginaDibujo> paginas_;
    std::vector<int> pies_; // per page: the index of its "Página n de m" text
    int siguiente_ = 0;
    bool graficosHechos_ = false;
    bool cerrado_ = false;
    size_t proximoGrafico_ = 0;

    QSizeF Tamano() const {
        const QSizeF a4(595.276, 841.89);
        return apaisada ? a4.transposed() : a4;
    }
    double AnchoUtil() const { return Tamano().width() - 2 * margen; }

    // Where the label and each column stand and the size of their texts: the same on every
    // page, so worked out once, before the first page.
    struct Geometria {
        double anchoEtiqueta = 0;
        std::vector<double> x, ancho;      // per column
        double puntos = 8.5;               // amounts, before one shrinks to fit its box
        double puntosEtiqueta = 8.5;       // every label of the label column
        std::vector<double> puntosCabeza;  // per column: its head, whole in its box
        double puntosTituloEtiqueta = 8.5; // the label column's head
    };
    Geometria geometria_;
    bool preparado_ = false;
    void Preparar();

public:
    // The size at which a text fits a box `ancho` points wide: `pts` when it does, else the
    // largest smaller size the pages draw (eighths of a point) at which it does, not below
    // `minimo` (where it may still not fit).
    static double PuntosQueCaben(const QString& t, double pts, bool negrita, double ancho,
                                 double minimo);

private:
public:
    // The width of a text as the pages draw it, in points.
    static double AnchoTexto(const QString& t, double pts, bool negrita);

private:
    static void Texto(PaginaDibujo& p, const QRectF& r, const QString& t, RolDibujo rol,
                      double puntos, bool negrita,
                      Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter);
    // A column head, bold, at the size at which it fits its box.
    static void Cabeza(PaginaDibujo& p, const QRectF& r, const QString& t, double puntos,
                       Qt::Alignment al);
    void Raya(PaginaDibujo& p, double y, double grosor, RolDibujo rol) const;
    // The room a line's label has: the label column less its indent and a gap.
    double AnchoEtiquetaDe(const Linea& l) const {
        return geometria_.anchoEtiqueta - 8.0 * l.nivel - 4;
    }
    // Heading of every page: company, title, subtitle, filters, date printed, and the column
    // heads when the page has lines.
    double Encabezado(PaginaDibujo& p, bool conColumnas) const;
    static RolDibujo RolDe(ClaseLinea c);
    void Dibujar(PaginaDibujo& p, const Linea& l, double y, bool continuacion) const;
    // A group printed as one line reads as a line of the list, not as a total.
    static bool Negrita(ClaseLinea c) {
        return c != ClaseLinea::Detalle && c != ClaseLinea::LineaGrupo;
    }
    static bool EsTotal(ClaseLinea c) {
        return c == ClaseLinea::Pie || c == ClaseLinea::TotalGeneral;
    }
    void armarPagina();
    void cerrar();
};

} // namespace motor
