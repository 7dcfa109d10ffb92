// The outputs of a large laid-out report: 100,000 rows to XLSX and CSV, 200 pages to PDF, and
// one page drawn for the preview at 150 %. Targets: a spreadsheet export of 100,000 rows in
// under 2 s, a preview page in under 20 ms. Run by hand: ./bench/bench_exportar
#include "platform/engine/Exportar.h"
#include "platform/engine/Salida.h"
#include "tests/platform/vista/DocumentoPrueba.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kArticulos = 90000; // with group headers and totals: about 100,000 rows

void BM_ExportarXlsx(benchmark::State& estado) {
    QTemporaryDir carpeta;
    pruebas::DocumentoPrueba documento(kArticulos, 8, 40);
    documento.Filas();
    for (auto _ : estado)
        motor::ExportarXlsx(documento, carpeta.filePath("r.xlsx"));
    estado.counters["filas"] = double(documento.Filas().size());
}
BENCHMARK(BM_ExportarXlsx)->Unit(benchmark::kMillisecond);

void BM_ExportarCsv(benchmark::State& estado) {
    QTemporaryDir carpeta;
    pruebas::DocumentoPrueba documento(kArticulos, 8, 40);
    documento.Filas();
    for (auto _ : estado)
        motor::ExportarCsv(documento, carpeta.filePath("r.csv"));
}
BENCHMARK(BM_ExportarCsv)->Unit(benchmark::kMillisecond);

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
    const double escala = 1.5 * 96 / 72;
    QImage imagen(int(595 * escala), int(842 * escala), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : estado) {
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        motor::PintarPagina(pintor, documento.Pagina(0), QRectF(imagen.rect()));
    }
}
BENCHMARK(BM_PintarPaginaVista150)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
