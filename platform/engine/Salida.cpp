/*
 * Draws a report's display list onto a PDF file or a printer through QPainter. Both paths first
 * call Completar so that every page exists and the page count is final. They then bound the
 * requested range with Rango, build the list of page numbers with Secuencia and hand it to
 * Dibujar, which sets each later page's own layout before starting it. The PDF is written into a
 * util::EscrituraArchivo that is opened first and finished with Terminar only when drawing ran to
 * the end. A stop returns an empty path and Terminar is never reached.
 */
#include "platform/engine/Salida.h"

#include "platform/ui/ErrorVB.h"
#include "platform/util/ArchivoSeguro.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <vector>

namespace motor {

namespace {

// Both outputs lay the whole report out first: the footer's "de m" is final only then.
void Completar(DocumentoReporte& documento) {
    // Each call lays out up to 50 more pages; the loop ends when Avanzar returns false.
    while (documento.Avanzar(50)) {
    }
}

// The page size is given upright and the orientation separately, with no margins. For example, a
// 842×595-point page becomes a 595×842 page size in Landscape.
QPageLayout DisposicionDe(const PaginaDibujo& pagina) {
    const bool apaisada = pagina.tamano.width() > pagina.tamano.height();
    const QSizeF vertical = apaisada ? pagina.tamano.transposed() : pagina.tamano;
    return QPageLayout(QPageSize(vertical, QPageSize::Point),
                       apaisada ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// A `desde` of 0 or less means page 1. A `hasta` of 0 or less, or one past the end, means the last
// page: with 12 pages, (0, 20) gives {1, 12}. `desde` is not capped, so (15, 0) gives {15, 12}, an
// empty range that the callers test with ultima < primera.
std::pair<int, int> Rango(const DocumentoReporte& documento, int desde, int hasta) {
    const int total = documento.PaginasListas();
    const int primera = desde <= 0 ? 1 : desde;
    const int ultima = (hasta <= 0 || hasta > total) ? total : hasta;
    return {primera, ultima};
}

// Draws the given pages (1-based) onto a device that starts on a page of its own; `nueva`
// starts the next page with that page's layout. False when `avance` asked to stop.
template <typename Dispositivo>
bool Dibujar(DocumentoReporte& documento, Dispositivo& dispositivo, QPainter& pintor,
             const std::vector<int>& paginas, const AvanceSalida& avance = {}) {
    // `total` counts the entries of `paginas`, repeated copies included, so progress runs over
    // what is actually drawn.
    const int total = int(paginas.size());
    // Progress is first reported as 0 of total; a false answer stops the work before any page is
    // drawn.
    if (avance && !avance(0, total)) return false;
    bool primera = true;
    int hechas = 0;
    PintorPaginas pintorPaginas(pintor);
    for (const int n : paginas) {
        const PaginaDibujo& pagina = documento.Pagina(n - 1);
        // The first page uses the layout the caller set before the painter began. Each later page
        // gets its own layout before newPage, so portrait and landscape pages can be mixed.
        if (!primera) {
            dispositivo.setPageLayout(DisposicionDe(pagina));
            dispositivo.newPage();
        }
        primera = false;
        // The device size is read after newPage, so the target rectangle matches the layout just
        // set, in device units.
        const QRectF destino(QPointF(0, 0),
                             QSizeF(pintor.device()->width(), pintor.device()->height()));
        pintorPaginas.Pintar(pagina, destino);
        if (avance && !avance(++hechas, total)) return false;
    }
    return true;
}

// With collated copies the whole range repeats; otherwise each page repeats in place. For pages
// 2..3 and 2 copies: collated gives 2,3,2,3; uncollated gives 2,2,3,3. An empty range gives an
// empty list.
std::vector<int> Secuencia(int primera, int ultima, int copias = 1, bool intercaladas = true) {
    std::vector<int> paginas;
    if (intercaladas) {
        for (int c = 0; c < copias; ++c)
            for (int n = primera; n <= ultima; ++n)
                paginas.push_back(n);
    } else {
        for (int n = primera; n <= ultima; ++n)
            for (int c = 0; c < copias; ++c)
                paginas.push_back(n);
    }
    return paginas;
}

// Empty when `avance` stopped it (the intermediate file is dropped, nothing is replaced).
QString EscribirPdf(DocumentoReporte& documento, const QString& ruta, int desde, int hasta,
                    util::EscrituraArchivo::Destino destino, const AvanceSalida& avance) {
    // The layout is completed before the file is opened, so Rango sees the final page count and
    // the footers' totals are settled.
    Completar(documento);
    util::EscrituraArchivo::Opciones opciones;
    opciones.destino = destino;
    util::EscrituraArchivo archivo(ruta, opciones);
    // The error is built when thrown, so it carries the file writer's message at that moment.
    const auto fallo = [&] {
        return plataforma::ErrorVB(plataforma::ErroresVB::RutaNoEncontrada, archivo.Error());
    };
    if (!archivo.Abrir()) throw fallo();
    const auto [primera, ultima] = Rango(documento, desde, hasta);
    bool completo = true;
    {
        QPdfWriter pdf(&archivo.Dispositivo());
        pdf.setTitle(documento.Titulo());
        pdf.setCreator(QStringLiteral("Ranking de Compras"));
        // At 300 dpi the device's width and height, which Dibujar uses for the target rectangle,
        // are in 1/300-inch units.
        pdf.setResolution(300);
        // The first page's layout must be set before the QPainter begins on the writer; later
        // pages switch inside Dibujar. An empty range leaves the default layout.
        if (ultima >= primera) pdf.setPageLayout(DisposicionDe(documento.Pagina(primera - 1)));
        QPainter pintor(&pdf);
        completo = Dibujar(documento, pdf, pintor, Secuencia(primera, ultima), avance);
        pintor.end();
    }
    // A stopped run returns without Terminar, so the earlier file is left as it was.
    if (!completo) return QString();
    if (!archivo.Terminar()) throw fallo();
    return archivo.RutaEscrita();
}

} // namespace

// An empty path from EscribirPdf means the progress callback stopped it.
bool ExportarPdf(DocumentoReporte& documento, const QString& ruta, int desde, int hasta,
                 const AvanceSalida& avance) {
    return !EscribirPdf(documento, ruta, desde, hasta, util::EscrituraArchivo::Destino::Reemplazar,
                        avance)
                .isEmpty();
}

// The whole report (0, 0), with no progress callback, written with ConservarAnterior so an
// existing file keeps its name.
QString GuardarPdfNuevo(DocumentoReporte& documento, const QString& ruta) {
    return EscribirPdf(documento, ruta, 0, 0, util::EscrituraArchivo::Destino::ConservarAnterior,
                       {});
}

// Like the PDF, the layout is completed first so the range and page totals are final.
void ImprimirDocumento(DocumentoReporte& documento, QPrinter& impresora, int desde, int hasta) {
    Completar(documento);
    const auto [primera, ultima] = Rango(documento, desde, hasta);
    // An empty range prints nothing and does not start a print job.
    if (ultima < primera) return;
    // Full-page mode makes the painter's area the whole sheet, matching the page geometry of the
    // display list.
    impresora.setFullPage(true);
    impresora.setDocName(documento.Titulo());
    impresora.setPageLayout(DisposicionDe(documento.Pagina(primera - 1)));
    QPainter pintor;
    if (!pintor.begin(&impresora))
        throw plataforma::ErrorVB(plataforma::ErroresVB::LlamadaInvalida,
                                  QStringLiteral("No se puede iniciar la impresión"));
    // A printer that cannot make copies itself (PDF, printers without a spooler) gets each
    // copy drawn, collated or not as asked.
    const int copias = impresora.supportsMultipleCopies() ? 1 : std::max(1, impresora.copyCount());
    // Nothing here can stop the drawing (no progress callback), so Dibujar's result is not used.
    // For example, 3 uncollated copies of pages 1..2 on a printer without its own copies draw
    // 1,1,1,2,2,2.
    Dibujar(documento, impresora, pintor,
            Secuencia(primera, ultima, copias, impresora.collateCopies()));
    pintor.end();
}

} // namespace motor
