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
#include <cstddef>
#include <memory>
#include <vector>

namespace motor {

// What an item is, for tests and exports.
enum class RolDibujo : quint8 {
    Ninguno,
    Titulo,          // the page heading
    Encabezado,      // column heads and their rules
    EncabezadoGrupo, // a group's heading line
    Detalle,
    TotalGrupo,
    TotalGeneral,
    Pie,          // "Página n de m"
    Grafico,      // what a chart draws
    GraficoMarco, // the box the layout keeps for a chart
};
// "titulo", "encabezado", "encabezado-grupo", "detalle", "total-grupo", "total-general", "pie",
// "grafico", "grafico-marco", or empty.
QString NombreRol(RolDibujo rol);

struct EstiloTexto {
    double puntos = 9; // font size
    bool negrita = false;
    bool cursiva = false;
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
    bool elidir = true; // a text longer than its box ends in "…" instead of spilling over
    QColor color = Qt::black;
    bool operator==(const EstiloTexto&) const = default;
};

// A shape: lines, boxes, polygons and polylines, ellipses, pie sectors.
struct ElementoDibujo {
    enum class Tipo : quint8 { Linea, Rectangulo, Poligono, Elipse, Sector };
    Tipo tipo = Tipo::Linea;
    RolDibujo rol = RolDibujo::Ninguno;
    QRectF rect;                 // box of a rectangle, ellipse or sector; ends of a line
                                 // as rect.topLeft() -> rect.bottomRight()
    QColor trazo = Qt::black;    // outline; invalid colour: none
    double grosor = 0.5;         // outline width in points
    QColor relleno;              // fill; invalid colour: none
    std::vector<QPointF> puntos; // Poligono (and polylines: relleno invalid)
    double anguloInicio = 0;     // Sector: degrees, counter-clockwise from 3 o'clock
    double anguloBarrido = 0;
};

// A text as a page keeps it: only what a text needs, since a long report holds hundreds of
// thousands of them. Its characters live in the page's one buffer and its style in the page's
// table of styles (a page uses a handful).
struct TextoDibujo {
    float x = 0, y = 0, ancho = 0, alto = 0; // box, in points
    quint32 inicio = 0;                      // first character in the page's buffer
    quint16 largo = 0;
    quint16 estilo = 0; // index in the page's styles
    RolDibujo rol = RolDibujo::Ninguno;
    QRectF Caja() const { return QRectF(x, y, ancho, alto); }
};

class PaginaDibujo {
public:
    QSizeF tamano{595.276, 841.89}; // A4 portrait in points
    // Drawn first, in order.
    std::vector<ElementoDibujo> formas;

    // Texts are drawn after every shape, in the order added, so no fill ever hides one. A text
    // keeps at most 65,535 characters (more than a page can show). Returns its index.
    int AgregarTexto(const QRectF& caja, const QString& texto, const EstiloTexto& estilo,
                     RolDibujo rol = RolDibujo::Ninguno);
    void CambiarTexto(int i, const QString& texto);
    int CantidadTextos() const { return int(textos_.size()); }
    const TextoDibujo& TextoEn(int i) const { return textos_[std::size_t(i)]; }
    QStringView Texto(int i) const;
    QRectF Caja(int i) const { return TextoEn(i).Caja(); }
    const EstiloTexto& Estilo(int i) const { return estilos_[TextoEn(i).estilo]; }
    RolDibujo Rol(int i) const { return TextoEn(i).rol; }
    QStringList Textos() const; // every text, in drawing order
    // Gives back the room kept for more items; for a page that is complete.
    void Ajustar();
    // Bytes the page holds, its own and on the heap.
    std::size_t Memoria() const;

private:
    std::vector<TextoDibujo> textos_;
    QString caracteres_;
    std::vector<EstiloTexto> estilos_;
    quint16 ultimoEstilo_ = 0;
};

// Draws one page onto a painter whose device is `destino` (in device pixels); the page is
// scaled to fit `destino` keeping its proportions. Used by the preview, the printer and PDF.
void PintarPagina(QPainter& pintor, const PaginaDibujo& pagina, const QRectF& destino);

// The same for many pages drawn one after another on one painter and device (a printer, a
// PDF file): the fonts resolved for the device are kept from page to page.
class PintorPaginas {
public:
    explicit PintorPaginas(QPainter& pintor);
    ~PintorPaginas();
    PintorPaginas(const PintorPaginas&) = delete;
    PintorPaginas& operator=(const PintorPaginas&) = delete;
    void Pintar(const PaginaDibujo& pagina, const QRectF& destino);

private:
    struct Fuentes;
    QPainter& pintor_;
    std::unique_ptr<Fuentes> fuentes_;
};

// One row of the report as data, for spreadsheets: numbers stay numbers.
struct CeldaExportable {
    QVariant valor;  // QString, double or QDate; null: empty cell
    QString formato; // number format for spreadsheets, e.g. "#,##0.00" or "#,##0"; empty: general
};

struct FilaExportable {
    enum class Tipo { Encabezado, GrupoCabecera, Detalle, GrupoTotal, TotalGeneral };
    Tipo tipo = Tipo::Detalle;
    int nivel = 0;        // group depth, 0 = outermost
    bool negrita = false; // drawn bold in the report (heads and totals)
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
