// The outputs of a large laid-out report: 100,000 rows to XLSX and CSV, 200 pages to PDF, and
// one page drawn for the preview at 150 %. Targets: a spreadsheet export of 100,000 rows in
// under 2 s, a preview page in under 20 ms. The XLSX export is set beside its anchor: the C
// library alone writing the same cells, formats and widths from values made ready beforehand.
// Run by hand: ./bench/bench_exportar
#include "platform/engine/Exportar.h"
#include "platform/engine/Salida.h"
#include "tests/platform/engine/DocumentoPrueba.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <xlsxwriter.h>

namespace {

constexpr int kArticulos = 90000; // with group headers and totals: about 100,000 rows

// Filas is called once ahead of the loop and its result dropped, so any work it does on its first
// call stays out of the timed iterations; the counter afterwards reports how many rows it gives.
void BM_ExportarXlsx(benchmark::State& estado) {
    QTemporaryDir carpeta;
    pruebas::DocumentoPrueba documento(kArticulos, 8, 40);
    documento.Filas();
    for (auto _ : estado)
        motor::ExportarXlsx(documento, carpeta.filePath("r.xlsx"));
    estado.counters["filas"] = double(documento.Filas().size());
}
BENCHMARK(BM_ExportarXlsx)->Unit(benchmark::kMillisecond);

// The anchor: every cell already a number or UTF-8 text with its format chosen, every width
// known, so only the library's own work is timed.
void BM_XlsxSoloBiblioteca(benchmark::State& estado) {
    QTemporaryDir carpeta;
    pruebas::DocumentoPrueba documento(kArticulos, 8, 40);
    const auto filas = documento.Filas();
    // One cell made ready for the library: numero is true only for a value held as a double, texto
    // is its UTF-8 text, formato is used only for numbers, negrita marks every row that is not a
    // detail row, and sangria indents text in the first column by the row's level.
    struct Celda {
        bool numero = false;
        double valor = 0;
        QByteArray texto;
        QString formato;
        bool negrita = false;
        int sangria = 0;
    };
    std::vector<std::vector<Celda>> celdas;
    std::vector<double> anchos;
    for (const auto& fila : filas) {
        auto& destino = celdas.emplace_back();
        const bool negrita = fila.tipo != motor::FilaExportable::Tipo::Detalle;
        for (std::size_t c = 0; c < fila.celdas.size(); ++c) {
            const auto& origen = fila.celdas[c];
            Celda celda;
            celda.numero = origen.valor.typeId() == QMetaType::Double;
            celda.valor = origen.valor.toDouble();
            celda.texto = origen.valor.toString().toUtf8();
            celda.formato = origen.formato;
            celda.negrita = negrita;
            celda.sangria = !celda.numero && c == 0 ? fila.nivel : 0;
            // Widths start at 8 and grow to the longest text plus 2, capped at 60; they never
            // shrink because the current width is the lower bound of the clamp. A text of 11
            // characters gives 13; one of 70 gives 60. The bound never passes 60, so the clamp's
            // low end stays at or below its high end.
            if (anchos.size() <= c) anchos.resize(c + 1, 8);
            anchos[c] = std::clamp(double(origen.valor.toString().size()) + 2, anchos[c], 60.0);
            destino.push_back(std::move(celda));
        }
    }
    const QByteArray ruta = QFile::encodeName(carpeta.filePath("solo.xlsx"));
    for (auto _ : estado) {
        // In constant-memory mode the library flushes each row as the next one starts, so rows
        // must be written in ascending order, as the loop below does.
        lxw_workbook_options opciones{};
        opciones.constant_memory = LXW_TRUE;
        lxw_workbook* libro = workbook_new_opt(ruta.constData(), &opciones);
        lxw_worksheet* hoja = workbook_add_worksheet(libro, "Ranking de prueba");
        // Formats belong to the workbook and end with workbook_close, so they are made again in
        // every iteration; making them and choosing each cell's format are kept out of the timing.
        estado.PauseTiming();
        std::map<std::tuple<QString, bool, int>, lxw_format*> formatos;
        for (const auto& fila : celdas)
            for (const auto& c : fila) {
                // Text cells drop their format string from the key, so they share one format for
                // each combination of bold and indent.
                auto& f = formatos[{c.numero ? c.formato : QString(), c.negrita, c.sangria}];
                if (f) continue;
                f = workbook_add_format(libro);
                if (c.numero) format_set_num_format(f, c.formato.toUtf8().constData());
                if (c.negrita) format_set_bold(f);
                if (c.sangria) format_set_indent(f, uint8_t(c.sangria));
            }
        // Each cell's format pointer is looked up here, so the timed write loop does no map
        // lookups.
        std::vector<std::vector<lxw_format*>> elegidos;
        for (const auto& fila : celdas) {
            auto& e = elegidos.emplace_back();
            for (const auto& c : fila)
                e.push_back(formatos[{c.numero ? c.formato : QString(), c.negrita, c.sangria}]);
        }
        estado.ResumeTiming();
        for (std::size_t c = 0; c < anchos.size(); ++c)
            worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), anchos[c], nullptr);
        worksheet_freeze_panes(hoja, 1, 0);
        for (std::size_t r = 0; r < celdas.size(); ++r)
            for (std::size_t c = 0; c < celdas[r].size(); ++c) {
                const Celda& celda = celdas[r][c];
                if (celda.numero)
                    worksheet_write_number(hoja, lxw_row_t(r), lxw_col_t(c), celda.valor,
                                           elegidos[r][c]);
                else
                    worksheet_write_string(hoja, lxw_row_t(r), lxw_col_t(c),
                                           celda.texto.constData(), elegidos[r][c]);
            }
        // Writes the file and frees the workbook with its formats.
        workbook_close(libro);
    }
    estado.counters["filas"] = double(celdas.size());
}
BENCHMARK(BM_XlsxSoloBiblioteca)->Unit(benchmark::kMillisecond);

void BM_ExportarCsv(benchmark::State& estado) {
    QTemporaryDir carpeta;
    pruebas::DocumentoPrueba documento(kArticulos, 8, 40);
    documento.Filas();
    for (auto _ : estado)
        motor::ExportarCsv(documento, carpeta.filePath("r.csv"));
}
BENCHMARK(BM_ExportarCsv)->Unit(benchmark::kMillisecond);

// 200 * 40 * 8 / 10 is 6,400 articles; pages 1 to 200 are exported.
void BM_ExportarPdf200Paginas(benchmark::State& estado) {
    QTemporaryDir carpeta;
    pruebas::DocumentoPrueba documento(200 * 40 * 8 / 10, 8, 40);
    for (auto _ : estado)
        motor::ExportarPdf(documento, carpeta.filePath("r.pdf"), 1, 200);
}
BENCHMARK(BM_ExportarPdf200Paginas)->Unit(benchmark::kMillisecond);

void BM_PintarPaginaVista150(benchmark::State& estado) {
    pruebas::DocumentoPrueba documento(400, 8, 50);
    documento.Avanzar(1);
    // 150 % of a screen at 96 dpi over page points at 72 per inch: 1.5 * 96 / 72 = 2.0, so the 595
    // × 842 point A4 page becomes a 1190 × 1684 image.
    const double escala = 1.5 * 96 / 72;
    QImage imagen(int(595 * escala), int(842 * escala), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : estado) {
        // The page is cleared in every iteration so each one draws onto blank white; the painter
        // ends with the iteration, before the next fill.
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        motor::PintarPagina(pintor, documento.Pagina(0), QRectF(imagen.rect()));
    }
}
BENCHMARK(BM_PintarPaginaVista150)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before the application is built, since Qt picks its platform then; the benchmark needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
