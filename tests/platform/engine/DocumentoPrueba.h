/*
 * Precomputes every export row in the constructor: a header row and a total row for each group,
 * one detail row per article, and a final grand total. Avanzar then composes pages from those rows
 * on demand, lineasPorPagina_ rows at a time, optionally sleeping per page or throwing at a chosen
 * page. Footers read "de ?" until the last page exists; after that, every footer shows the real
 * page count. Filas forces the layout to finish and then returns a column header followed by the
 * rows. DocumentoFilas, by contrast, is complete from the start, has no pages and returns the rows
 * it was given.
 */
#pragma once
// A synthetic report for the preview and export tests: articles grouped by rubro, a quantity
// and an amount per article, a total per group and a grand total, poured into pages of a fixed
// number of lines and laid out lazily, as the engine does. Each page costs `costoMicros` to
// lay out, so a large report really takes a while.
#include "platform/engine/ListaDibujo.h"
#include "platform/ui/ErrorVB.h"

#include <QThread>
#include <cmath>

namespace pruebas {

class DocumentoPrueba : public motor::DocumentoReporte {
public:
    // Number cells carry these patterns for the exports; Componer ignores them and prints 0 and 2
    // decimals directly.
    static constexpr const char* kFormatoCantidad = "#,##0";
    static constexpr const char* kFormatoImporte = "#,##0.00";

    // porGrupo and lineasPorPagina must be positive: the group loop steps by porGrupo and the page
    // count divides by lineasPorPagina. With zero articles, only the grand total row is built.
    DocumentoPrueba(int articulos, int porGrupo, int lineasPorPagina, int costoMicros = 0)
        : lineasPorPagina_(lineasPorPagina), costoMicros_(costoMicros) {
        double cantidadGeneral = 0, importeGeneral = 0;
        for (int a = 0; a < articulos; a += porGrupo) {
            // Groups are numbered from 1: a=0 is group 1 and a=porGrupo is group 2.
            const int grupo = a / porGrupo + 1;
            filas_.push_back(Fila(motor::FilaExportable::Tipo::GrupoCabecera, 0,
                                  {Texto(QStringLiteral("Rubro %1").arg(grupo))}));
            double cantidad = 0, importe = 0;
            // The last group can be shorter; 10 articles with porGrupo 4 give groups of 4, 4 and
            // 2.
            for (int i = a; i < std::min(articulos, a + porGrupo); ++i) {
                // Quantities run from 1 to 50; for example i=3 gives 21 % 50 + 1 = 22.
                const double c = (i * 7) % 50 + 1;
                // Every 17th article is a credit, so negative amounts are covered.
                const double m =
                    std::round(c * (10.25 + i % 13) * 100) / 100 * (i % 17 == 16 ? -1 : 1);
                cantidad += c;
                importe += m;
                filas_.push_back(Fila(motor::FilaExportable::Tipo::Detalle, 1,
                                      {Texto(NombreArticulo(i)), Numero(c, kFormatoCantidad),
                                       Numero(m, kFormatoImporte)}));
            }
            cantidadGeneral += cantidad;
            importeGeneral += importe;
            filas_.push_back(
                Fila(motor::FilaExportable::Tipo::GrupoTotal, 0,
                     {Texto(QStringLiteral("Total Rubro %1").arg(grupo)),
                      Numero(cantidad, kFormatoCantidad), Numero(importe, kFormatoImporte)}));
        }
        filas_.push_back(
            Fila(motor::FilaExportable::Tipo::TotalGeneral, 0,
                 {Texto(QStringLiteral("Total general")), Numero(cantidadGeneral, kFormatoCantidad),
                  Numero(importeGeneral, kFormatoImporte)}));
        // Ceiling division: 23 rows at 10 per page gives 3 pages.
        total_ = int((filas_.size() + std::size_t(lineasPorPagina_) - 1) /
                     std::size_t(lineasPorPagina_));
    }

    // The article names; one carries the characters a CSV must quote.
    static QString NombreArticulo(int i) {
        if (i == 5) return QStringLiteral("Ñandú; \"especial\"");
        return QStringLiteral("Artículo %1").arg(i, 4, 10, QLatin1Char('0'));
    }

    int TotalPaginas() const { return total_; }
    // Laying out page `pagina` (0-based) fails.
    void FallarEn(int pagina) { falla_ = pagina; }
    int VecesAvanzar() const { return veces_; }

    // Each call is counted, then at most `paginas` more pages are composed. The failing page
    // throws before it is appended, so later calls keep throwing at that same page.
    bool Avanzar(int paginas) override {
        ++veces_;
        for (int k = 0; k < paginas && !Completo(); ++k) {
            const int n = int(paginas_.size());
            if (n == falla_)
                throw plataforma::ErrorVB(
                    plataforma::ErroresVB::TipoIncompatible,
                    QStringLiteral("Fórmula inválida en la página %1").arg(n + 1));
            if (costoMicros_ > 0) QThread::usleep(static_cast<unsigned long>(costoMicros_));
            paginas_.push_back(Componer(n));
        }
        if (Completo())
            for (auto& p : paginas_) {
                // The footer is the last text Componer adds, hence the index CantidadTextos() - 1;
                // once it has been replaced, later calls find no "de ?" and change nothing.
                const int pie = p.CantidadTextos() - 1;
                p.CambiarTexto(
                    pie, p.Texto(pie).toString().replace(QStringLiteral("de ?"),
                                                         QStringLiteral("de %1").arg(total_)));
            }
        // Returns true while pages remain, so callers loop until it returns false.
        return !Completo();
    }
    bool Completo() const override { return int(paginas_.size()) == total_; }
    int PaginasListas() const override { return int(paginas_.size()); }
    const motor::PaginaDibujo& Pagina(int i) const override { return paginas_.at(std::size_t(i)); }
    QString Titulo() const override { return QStringLiteral("Ranking de prueba"); }
    // Forcing the layout to finish can throw if FallarEn was set, just as Avanzar does.
    std::vector<motor::FilaExportable> Filas() override {
        while (Avanzar(100)) {
        }
        std::vector<motor::FilaExportable> todas;
        todas.push_back(Fila(motor::FilaExportable::Tipo::Encabezado, 0,
                             {Texto(QStringLiteral("Artículo")), Texto(QStringLiteral("Cantidad")),
                              Texto(QStringLiteral("Importe"))}));
        todas.insert(todas.end(), filas_.begin(), filas_.end());
        return todas;
    }

private:
    static motor::CeldaExportable Texto(const QString& t) { return {t, {}}; }
    static motor::CeldaExportable Numero(double v, const char* formato) {
        return {v, QString::fromLatin1(formato)};
    }
    // Every row except detail rows is bold.
    static motor::FilaExportable Fila(motor::FilaExportable::Tipo tipo, int nivel,
                                      std::vector<motor::CeldaExportable> celdas) {
        motor::FilaExportable f;
        f.tipo = tipo;
        f.nivel = nivel;
        f.negrita = tipo != motor::FilaExportable::Tipo::Detalle;
        f.celdas = std::move(celdas);
        return f;
    }
    static void TextoEn(motor::PaginaDibujo& p, double x, double y, double ancho,
                        const QString& texto, motor::RolDibujo rol, bool derecha = false) {
        motor::EstiloTexto estilo;
        if (derecha) estilo.alineacion = Qt::AlignRight | Qt::AlignVCenter;
        p.AgregarTexto(QRectF(x, y, ancho, 12), texto, estilo, rol);
    }

    // The title sits at y=30 and the rows start at y=60, 14 apart. The first cell is drawn
    // left-aligned, 250 wide; the others are right-aligned at x = 200 + 120·c, which gives 320 for
    // the quantity and 440 for the amount.
    motor::PaginaDibujo Componer(int n) const {
        motor::PaginaDibujo p;
        TextoEn(p, 40, 30, 500, Titulo(), motor::RolDibujo::Titulo);
        double y = 60;
        const std::size_t desde = std::size_t(n) * std::size_t(lineasPorPagina_);
        const std::size_t hasta = std::min(filas_.size(), desde + std::size_t(lineasPorPagina_));
        for (std::size_t f = desde; f < hasta; ++f, y += 14) {
            const auto& fila = filas_[f];
            // The Encabezado type never occurs in filas_; any type not matched earlier is drawn as
            // the grand total.
            const motor::RolDibujo rol = fila.tipo == motor::FilaExportable::Tipo::Detalle
                                             ? motor::RolDibujo::Detalle
                                         : fila.tipo == motor::FilaExportable::Tipo::GrupoCabecera
                                             ? motor::RolDibujo::EncabezadoGrupo
                                         : fila.tipo == motor::FilaExportable::Tipo::GrupoTotal
                                             ? motor::RolDibujo::TotalGrupo
                                             : motor::RolDibujo::TotalGeneral;
            TextoEn(p, 40, y, 250, fila.celdas[0].valor.toString(), rol);
            for (std::size_t c = 1; c < fila.celdas.size(); ++c)
                TextoEn(p, 200 + 120 * double(c), y, 110,
                        QString::number(fila.celdas[c].valor.toDouble(), 'f', c == 1 ? 0 : 2), rol,
                        true);
        }
        // A rule across the page at y=800, with the footer text just below it.
        motor::ElementoDibujo linea;
        linea.tipo = motor::ElementoDibujo::Tipo::Linea;
        linea.rect = QRectF(QPointF(40, 800), QPointF(555, 800));
        p.formas.push_back(linea);
        TextoEn(p, 400, 805, 155, QStringLiteral("Página %1 de ?").arg(n + 1),
                motor::RolDibujo::Pie, true);
        return p;
    }

    int lineasPorPagina_;
    int costoMicros_;
    int total_ = 0;
    // -1 never equals a page index, so by default no page fails.
    int falla_ = -1;
    int veces_ = 0;
    std::vector<motor::FilaExportable> filas_;
    std::vector<motor::PaginaDibujo> paginas_;
};

// A report of the export rows it is given, under a title: the exports read nothing else.
class DocumentoFilas : public motor::DocumentoReporte {
public:
    // The title defaults to "Ranking de Compras"; the rows are returned unchanged by Filas.
    DocumentoFilas(std::vector<motor::FilaExportable> filas,
                   QString titulo = QStringLiteral("Ranking de Compras"))
        : filas_(std::move(filas)), titulo_(std::move(titulo)) {}
    bool Avanzar(int) override { return false; }
    bool Completo() const override { return true; }
    int PaginasListas() const override { return 0; }
    // With no pages, every index returns the same empty page.
    const motor::PaginaDibujo& Pagina(int) const override { return pagina_; }
    QString Titulo() const override { return titulo_; }
    std::vector<motor::FilaExportable> Filas() override { return filas_; }

private:
    std::vector<motor::FilaExportable> filas_;
    QString titulo_;
    motor::PaginaDibujo pagina_;
};

} // namespace pruebas
