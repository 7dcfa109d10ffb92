// The report engine on a large demo database: "Por Artículo" (totals only) and "Ranking de
// Compras" (top 0) over one year. Prints, measured in the same run:
//  - time to the first and to the last page laid out, each as a ratio to the bare sqlite3
//    aggregate of the same rows (target <= 1.5x);
//  - PDF export in pages per second (target >= 300);
//  - peak memory with the whole report laid out (target <= 300 MB).
// Run by hand from a Release build:
//   build-bench/demo/crear_demo --carpeta DIR --escala 100
//   build-bench/bench/bench_report --carpeta DIR
// `--solo-pdf` runs only the PDF export (to profile it).
#include "demo/GeneradorDemo.h"
#include "platform/ado/Dialecto.h"
#include "platform/engine/MotorReporte.h"
#include "platform/engine/Reporte.h"
#include "platform/engine/Salida.h"
#include "platform/ui/Sistema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

QString gCarpeta;
ado::ConnectionPtr gConexion;

const char* const kSeleccion = "{VT_RankingConsumo.FECHA} >= Date(2025,1,1) and "
                               "{VT_RankingConsumo.FECHA} <= Date(2025,12,31)";

struct Caso {
    const char* nombre;
    const char* plantilla;
    QStringList formulas;
    const char* agregado; // the same rows summed by bare sqlite3
};

const Caso& PorArticulo() {
    static const Caso c{
        "Por Artículo",
        "RankingConsumoG",
        {QStringLiteral("NombreEmpresa = 'Distribuidora La Pampeana S.A.'"),
         QStringLiteral("RESUMIDO=1"), QStringLiteral("SubTitulo='Por Artículo'"),
         QStringLiteral("Grupo=trim({VT_RankingConsumo.IdArticulo}) & \" \" & "
                        "trim({V_MA_ARTICULOS.DESCRIPCION})")},
        "SELECT r.ARTMONEDA, m.DESCRIPCION, r.IDARTICULO, a.DESCRIPCION, SUM(r.CONSUMO), "
        "SUM(r.VALORCOSTO), SUM(r.VALORVENTA), COUNT(*) FROM VT_RankingConsumo r LEFT JOIN "
        "V_MA_ARTICULOS a ON a.IDARTICULO = r.IDARTICULO LEFT JOIN TA_MONEDAS m ON m.CODIGO = "
        "r.ARTMONEDA WHERE r.FECHA >= '2025-01-01' AND r.FECHA <= '2025-12-31' GROUP BY "
        "r.ARTMONEDA, m.DESCRIPCION, r.IDARTICULO, a.DESCRIPCION"};
    return c;
}

const Caso& Ranking() {
    static const Caso c{
        "Ranking de Compras",
        "RankingConsumoReal",
        {QStringLiteral("NombreEmpresa = 'Distribuidora La Pampeana S.A.'"),
         QStringLiteral("TOP=0")},
        "SELECT r.IDARTICULO, a.DESCRIPCION, SUM(r.CONSUMO), SUM(r.VALORCOSTO), "
        "SUM(r.VALORVENTA), COUNT(*) FROM VT_RankingConsumo r LEFT JOIN V_MA_ARTICULOS a ON "
        "a.IDARTICULO = r.IDARTICULO WHERE r.FECHA >= '2025-01-01' AND r.FECHA <= '2025-12-31' "
        "GROUP BY r.IDARTICULO, a.DESCRIPCION"};
    return c;
}

double AgregadoSqlite(const char* sql) {
    sqlite3* db = nullptr;
    const QByteArray ruta = QDir(gCarpeta).filePath(QStringLiteral("datos/DEMO.sqlite")).toUtf8();
    sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    ado::RegistrarExtensionesSqlite(db);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    long filas = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++filas;
    sqlite3_finalize(st);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    benchmark::DoNotOptimize(filas);
    return ms;
}

std::unique_ptr<motor::MotorReporte> Motor(const Caso& c) {
    auto m = std::make_unique<motor::MotorReporte>();
    m->FijarCarpetaPlantillas(QStringLiteral(RP_DIR_FUENTES "/report/plantillas"));
    m->FijarArchivoReporte(QString::fromUtf8(c.plantilla));
    m->FijarConexion(gConexion);
    m->FijarFormulaSeleccion(QString::fromUtf8(kSeleccion));
    for (int i = 0; i < c.formulas.size(); ++i)
        m->FijarFormula(i, c.formulas[i]);
    return m;
}

// Milliseconds to the first page and to the last one.
std::pair<double, double> Paginas(const Caso& c, int* paginas = nullptr) {
    auto m = Motor(c);
    QElapsedTimer t;
    t.start();
    m->Ejecutar(); // the window destination lays out the first page
    const double primera = double(t.nsecsElapsed()) / 1e6;
    auto doc = m->Documento();
    while (doc->Avanzar(100)) {
    }
    const double ultima = double(t.nsecsElapsed()) / 1e6;
    if (paginas) *paginas = doc->PaginasListas();
    return {primera, ultima};
}

void Informe(const Caso& c) {
    double agregado = 1e18, primera = 1e18, ultima = 1e18;
    int paginas = 0;
    for (int i = 0; i < 3; ++i) {
        agregado = std::min(agregado, AgregadoSqlite(c.agregado));
        const auto [p, u] = Paginas(c, &paginas);
        primera = std::min(primera, p);
        ultima = std::min(ultima, u);
    }
    std::printf("%-20s sqlite3 %8.1f ms | first page %8.1f ms (%.2fx) | last page %8.1f ms "
                "(%.2fx) | %d pages\n",
                c.nombre, agregado, primera, primera / agregado, ultima, ultima / agregado,
                paginas);
}

// The statement the engine sends, and how many rows it read.
void Sentencia(const Caso& c) {
    motor::PedidoReporte p;
    p.plantilla = motor::CargarPlantilla(QStringLiteral(RP_DIR_FUENTES "/report/plantillas"),
                                         QString::fromUtf8(c.plantilla));
    for (const auto& [n, t] : p.plantilla.formulas)
        p.formulas.Definir(n, t);
    for (const QString& f : c.formulas)
        if (auto e = motor::LeerEntradaFormula(f)) p.formulas.Definir(e->nombre, e->texto);
    p.seleccion = QString::fromUtf8(kSeleccion);
    p.conexion = gConexion;
    motor::DiagnosticoDatos d;
    motor::ArmarReporte(p, &d);
    std::printf("%s: %lld rows read by\n  %s\n", c.nombre, d.filasLeidas, qPrintable(d.sql));
}

void Pdf(const Caso& c) {
    auto m = Motor(c);
    m->Ejecutar();
    auto doc = m->Documento();
    while (doc->Avanzar(100)) {
    }
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    motor::ExportarPdf(*doc, dir.filePath(QStringLiteral("r.pdf")));
    const double s = double(t.nsecsElapsed()) / 1e9;
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("%-20s PDF %d pages in %.2f s: %.0f pages/s | peak memory %.0f MB\n", c.nombre,
                doc->PaginasListas(), s, doc->PaginasListas() / s, double(uso.ru_maxrss) / 1024);
}

void BM_AgregadoSqlite(benchmark::State& estado) {
    for (auto _ : estado)
        benchmark::DoNotOptimize(AgregadoSqlite(PorArticulo().agregado));
}
void BM_UltimaPaginaPorArticulo(benchmark::State& estado) {
    for (auto _ : estado)
        benchmark::DoNotOptimize(Paginas(PorArticulo()));
}
void BM_UltimaPaginaRanking(benchmark::State& estado) {
    for (auto _ : estado)
        benchmark::DoNotOptimize(Paginas(Ranking()));
}
BENCHMARK(BM_AgregadoSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UltimaPaginaPorArticulo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UltimaPaginaRanking)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int escala = 100;
    bool soloPdf = false; // only the PDF export, e.g. under a profiler
    std::vector<char*> resto{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--carpeta" && i + 1 < argc)
            gCarpeta = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--solo-pdf")
            soloPdf = true;
        else if (a == "--escala" && i + 1 < argc)
            escala = std::atoi(argv[++i]);
        else
            resto.push_back(argv[i]);
    }
    QTemporaryDir temporal;
    if (gCarpeta.isEmpty()) {
        gCarpeta = temporal.path();
        std::printf("Building a demo database of scale %d in %s ...\n", escala,
                    qPrintable(gCarpeta));
        QString error;
        if (!demo::CrearDemo(gCarpeta, escala, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    // The embedded store opens <program folder>/datos/<name>.sqlite.
    qputenv(plataforma::VariableCarpetaPrograma, gCarpeta.toLocal8Bit());
    gConexion = ado::Connection::Crear();
    gConexion->Open(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =DEMO;UId=DEMO;Pwd=DEMO;"));

    if (soloPdf) {
        Pdf(PorArticulo());
        Pdf(Ranking());
        gConexion.reset();
        return 0;
    }
    Sentencia(PorArticulo());
    Sentencia(Ranking());
    Informe(PorArticulo());
    Informe(Ranking());
    Pdf(PorArticulo());
    Pdf(Ranking());

    int n = int(resto.size());
    benchmark::Initialize(&n, resto.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gConexion.reset();
    return 0;
}
