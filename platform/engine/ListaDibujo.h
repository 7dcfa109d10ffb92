#pragma once
// What a laid-out report is: pages of positioned drawing items (a display list), drawn by one
// painter on screen, printer and PDF alike, plus a tabular view of the same rows for the
// spreadsheet and CSV exports. Tests read a page's texts from here, never from pixels.
//
// Units: every position and size is in points (1/72 inch) from the page's top-left corner,
// so a page is resolution-free and the painter scales it to the device.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace motor {

struct EstiloTexto {
    double puntos = 9; // font size
    bool negrita = false;
    bool cursiva = false;
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
    bool elidir = true; // a text longer than its box ends in "…" instead of spilling over
    QColor color = Qt::black;
};

struct ElementoDibujo {
    enum class Tipo { Texto, Linea, Rectangulo, Poligono, Elipse, Sector };
    Tipo tipo = Tipo::Texto;
    QRectF rect;                 // box of a text, rectangle, ellipse or sector; ends of a line
                                 // as rect.topLeft() -> rect.bottomRight()
    QString texto;               // Texto only
    EstiloTexto estilo;          // Texto only
    QColor trazo = Qt::black;    // outline; invalid colour: none
    double grosor = 0.5;         // outline width in points
    QColor relleno;              // fill; invalid colour: none
    std::vector<QPointF> puntos; // Poligono (and polylines: relleno invalid)
    double anguloInicio = 0;     // Sector: degrees, counter-clockwise from 3 o'clock
    double anguloBarrido = 0;
    // What the item is, for tests and exports: "titulo", "encabezado", "detalle",
    // "total-grupo", "total-general", "pie", "grafico", or empty.
    QString rol;
};

struct PaginaDibujo {
    QSizeF tamano{595.276, 841.89}; // A4 portrait in points
    std::vector<ElementoDibujo> elementos;
    QStringList Textos() const; // every text item, in drawing order
};

// Draws one page onto a painter whose device is `destino` (in device pixels); the page is
// scaled to fit `destino` keeping its proportions. Used by the preview, the printer and PDF.
void PintarPagina(QPainter& pintor, const PaginaDibujo& pagina, const QRectF& destino);

// One row of the report as data, for spreadsheets: numbers stay numbers.
struct CeldaExportable {
    QVariant valor;  // QString, double or QDate; null: empty cell
    QString formato; // number format for spreadsheets, e.g. "#,##0.00" or "#,##0"; empty: general
};

struct FilaExportable {
    enum class Tipo { Encabezado, GrupoCabecera, Detalle, GrupoTotal, TotalGeneral };
    Tipo tipo = Tipo::Detalle;
    int nivel = 0; // group depth, 0 = outermost
    std::vector<CeldaExportable> celdas;
};

// A report being laid out. The engine lays pages out on demand, so a preview can show the first
// page of a large report before the last one exists.
class DocumentoReporte {
public:
    virtual ~DocumentoReporte() = default;
    // Lays out up to `paginas` more pages. Returns true while more remain.
    // Throws plataforma::ErrorVB on a failure (a formula that cannot be evaluated, ...).
    virtual bool Avanzar(int paginas) = 0;
    virtual bool Completo() const = 0;
    // Pages laid out so far; equals the total once Completo().
    virtual int PaginasListas() const = 0;
    // 0-based, i < PaginasListas(). Once Completo(), every text is final ("Página n de m"
    // included); before that, the footer's total may still read "?".
    virtual const PaginaDibujo& Pagina(int i) const = 0;
    // The report's title (window caption, PDF title, default file name).
    virtual QString Titulo() const = 0;
    // Heading row then every group header, detail, group total and grand total, in order.
    // Lays the whole report out first if needed.
    virtual std::vector<FilaExportable> Filas() = 0;
};

} // namespace motor
