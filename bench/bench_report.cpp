// The report engine on a large demo database: "Por Artículo" (totals only) and "Ranking de
// Compras" (top 0) over one year, and F7 "Por Rubro". Prints, measured in the same run:
//  - the anchor: the fastest statement that returns the report's rows (the statistics summed
//    first, the few sums joined to the masters), run in process on a warm cache; and the same
//    rows joined first, as a reference;
//  - time to the first and to the last page laid out, each as a ratio to the anchor
//    (target <= 1.2x), and the time per statistics line of the period (constant across
//    scales within 1.3x);
//  - F7 "Por Rubro" as the form sends it, daily (a part-month period: a line per day and
//    account) and monthly (whole months: the monthly view, the months as one list): the
//    statistics check and the run to the preview's first page, and to the last page, as a
//    ratio to the fastest statement giving the same rows (target <= 1.2x);
//  - PDF export in pages per second and per text, beside a bare QPainter -> QPdfWriter program
//    drawing the same texts (target >= 1.0x), and peak memory with the whole report laid out.
// Run by hand from a Release build:
//   build-bench/demo/crear_demo --carpeta DIR --escala 100
//   build-bench/bench/bench_report --carpeta DIR
// `--solo-pdf` runs only the PDF export, `--solo-f7` only the F7 runs (to profile them).
#include "demo/GeneradorDemo.h"
#include "platform/ado/Dialecto.h"
#include "platform/engine/MotorReporte.h"
#include "platform/engine/Reporte.h"
#include "platform/engine/Salida.h"
#include "platform/ui/Sistema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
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
    const char* ancla;  // the report's rows: statistics summed first, then joined
    const char* unidas; // the same rows joined first, then summed
    // The same rows grouped by the keys' bytes, the collation applied only to the sums.
    const char* binaria = nullptr;
    const char* seleccion = nullptr; // the selection, when not the year by dates
};

const Caso& PorArticulo() {
    static const Caso c{
        "Por Artículo",
        "RankingConsumoG",
        {QStringLiteral("NombreEmpresa = 'Distribuidora La Pampeana S.A.'"),
         QStringLiteral("RESUMIDO=1"), QStringLiteral("SubTitulo='Por Artículo'"),
         QStringLiteral("Grupo=trim({VT_RankingConsumo.IdArticulo}) & \" \" & "
                        "trim({V_MA_ARTICULOS.DESCRIPCION})")},
        "SELECT s.ARTMONEDA, m.DESCRIPCION, s.IDARTICULO, a.DESCRIPCION, s.C, s.VC, s.VV, s.N "
        "FROM (SELECT ARTMONEDA, IDARTICULO, SUM(CONSUMO) AS C, SUM(VALORCOSTO) AS VC, "
        "SUM(VALORVENTA) AS VV, COUNT(*) AS N FROM VT_RankingConsumo WHERE FECHA >= '2025-01-01' "
        "AND FECHA <= '2025-12-31' GROUP BY ARTMONEDA, IDARTICULO) s LEFT JOIN V_MA_ARTICULOS a "
        "ON a.IDARTICULO = s.IDARTICULO LEFT JOIN TA_MONEDAS m ON m.CODIGO = s.ARTMONEDA",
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
        "SELECT s.IDARTICULO, a.DESCRIPCION, s.C, s.VC, s.VV, s.N FROM (SELECT IDARTICULO, "
        "SUM(CONSUMO) AS C, SUM(VALORCOSTO) AS VC, SUM(VALORVENTA) AS VV, COUNT(*) AS N FROM "
        "VT_RankingConsumo WHERE FECHA >= '2025-01-01' AND FECHA <= '2025-12-31' GROUP BY "
        "IDARTICULO) s LEFT JOIN V_MA_ARTICULOS a ON a.IDARTICULO = s.IDARTICULO",
        "SELECT r.IDARTICULO, a.DESCRIPCION, SUM(r.CONSUMO), SUM(r.VALORCOSTO), "
        "SUM(r.VALORVENTA), COUNT(*) FROM VT_RankingConsumo r LEFT JOIN V_MA_ARTICULOS a ON "
        "a.IDARTICULO = r.IDARTICULO WHERE r.FECHA >= '2025-01-01' AND r.FECHA <= '2025-12-31' "
        "GROUP BY r.IDARTICULO, a.DESCRIPCION",
        "SELECT s.IDARTICULO, a.DESCRIPCION, SUM(s.C), SUM(s.VC), SUM(s.VV), SUM(s.N) FROM "
        "(SELECT IDARTICULO, SUM(CONSUMO) AS C, SUM(VALORCOSTO) AS VC, SUM(VALORVENTA) AS VV, "
        "COUNT(*) AS N FROM VT_RankingConsumo WHERE FECHA >= '2025-01-01' AND FECHA <= "
        "'2025-12-31' GROUP BY IDARTICULO COLLATE BINARY) s LEFT JOIN V_MA_ARTICULOS a ON "
        "a.IDARTICULO = s.IDARTICULO GROUP BY s.IDARTICULO, a.DESCRIPCION"};
    return c;
}

// F7 "Por Rubro" as the form sends it (the preview, groups by currency and rubro). For a
// part-month period the daily template with its detail lines (a line per day and account).
// The statements giving its rows: the article alone (for its rubro) joined before summing,
// the names (currency, rubro) after; by the keys' collation, or by their bytes with the sums
// then merged under the collation; and everything joined first, as a reference.
QStringList FormulasF7() {
    return {QStringLiteral("NombreEmpresa = 'Distribuidora La Pampeana S.A.'"),
            QStringLiteral("SubTitulo='Por Rubro de Artículo'"),
            QStringLiteral("Grupo={V_MA_ARTICULOS.IDRUBRO} + \"-\" + {V_TA_Rubros.Descripcion}")};
}

const Caso& PorRubro() {
    static const Caso c{
        "Por Rubro (F7)",
        "RankingConsumoG",
        FormulasF7(),
        "SELECT s.ARTMONEDA, m.DESCRIPCION, s.IDRUBRO, r.DESCRIPCION, s.FECHA, s.CUENTA, s.C, "
        "s.VC, s.VV, s.N FROM (SELECT e.ARTMONEDA, a.IDRUBRO, e.FECHA, e.CUENTA, SUM(e.CONSUMO) "
        "AS C, SUM(e.VALORCOSTO) AS VC, SUM(e.VALORVENTA) AS VV, COUNT(*) AS N FROM "
        "VT_RankingConsumo e LEFT JOIN V_MA_ARTICULOS a ON a.IDARTICULO = e.IDARTICULO WHERE "
        "e.FECHA >= '2025-01-01' AND e.FECHA <= '2025-12-31' GROUP BY e.ARTMONEDA, a.IDRUBRO, "
        "e.FECHA, e.CUENTA) s LEFT JOIN TA_MONEDAS m ON m.CODIGO = s.ARTMONEDA LEFT JOIN "
        "V_TA_RUBROS r ON r.IDRUBRO = s.IDRUBRO",
        "SELECT e.ARTMONEDA, m.DESCRIPCION, a.IDRUBRO, r.DESCRIPCION, e.FECHA, e.CUENTA, "
        "SUM(e.CONSUMO), SUM(e.VALORCOSTO), SUM(e.VALORVENTA), COUNT(*) FROM VT_RankingConsumo e "
        "LEFT JOIN V_MA_ARTICULOS a ON a.IDARTICULO = e.IDARTICULO LEFT JOIN TA_MONEDAS m ON "
        "m.CODIGO = e.ARTMONEDA LEFT JOIN V_TA_RUBROS r ON r.IDRUBRO = a.IDRUBRO WHERE e.FECHA >= "
        "'2025-01-01' AND e.FECHA <= '2025-12-31' GROUP BY e.ARTMONEDA, m.DESCRIPCION, "
        "a.IDRUBRO, r.DESCRIPCION, e.FECHA, e.CUENTA",
        "SELECT s.ARTMONEDA, m.DESCRIPCION, s.IDRUBRO, r.DESCRIPCION, s.FECHA, s.CUENTA, "
        "SUM(s.C), SUM(s.VC), SUM(s.VV), SUM(s.N) FROM (SELECT e.ARTMONEDA, a.IDRUBRO, e.FECHA, "
        "e.CUENTA, SUM(e.CONSUMO) AS C, SUM(e.VALORCOSTO) AS VC, SUM(e.VALORVENTA) AS VV, "
        "COUNT(*) AS N FROM VT_RankingConsumo e LEFT JOIN V_MA_ARTICULOS a ON a.IDARTICULO = "
        "e.IDARTICULO WHERE e.FECHA >= '2025-01-01' AND e.FECHA <= '2025-12-31' GROUP BY "
        "e.ARTMONEDA COLLATE BINARY, a.IDRUBRO COLLATE BINARY, e.FECHA, e.CUENTA COLLATE BINARY) "
        "s LEFT JOIN TA_MONEDAS m ON m.CODIGO = s.ARTMONEDA LEFT JOIN V_TA_RUBROS r ON "
        "r.IDRUBRO = s.IDRUBRO GROUP BY s.ARTMONEDA, m.DESCRIPCION, s.IDRUBRO, r.DESCRIPCION, "
        "s.FECHA, s.CUENTA"};
    return c;
}

// The months of 2025 as the form writes them for whole months.
const char* const kMeses2025 =
    "({VT_RankingConsumo.Fecha} = '1/2025' or {VT_RankingConsumo.Fecha} = '2/2025' or "
    "{VT_RankingConsumo.Fecha} = '3/2025' or {VT_RankingConsumo.Fecha} = '4/2025' or "
    "{VT_RankingConsumo.Fecha} = '5/2025' or {VT_RankingConsumo.Fecha} = '6/2025' or "
    "{VT_RankingConsumo.Fecha} = '7/2025' or {VT_RankingConsumo.Fecha} = '8/2025' or "
    "{VT_RankingConsumo.Fecha} = '9/2025' or {VT_RankingConsumo.Fecha} = '10/2025' or "
    "{VT_RankingConsumo.Fecha} = '11/2025' or {VT_RankingConsumo.Fecha} = '12/2025')";

#define RP_MESES_2025                                                                              \
    " e.FECHA COLLATE SQLSERVER IN ('1/2025', '2/2025', '3/2025', '4/2025', '5/2025', '6/2025', "  \
    "'7/2025', '8/2025', '9/2025', '10/2025', '11/2025', '12/2025') "

// F7 for whole months: the monthly template, month columns of the quantity.
const Caso& PorRubroMes() {
    static const Caso c{
        "Por Rubro mes (F7)",
        "RankingConsumoGMes",
        FormulasF7(),
        "SELECT s.ARTMONEDA, m.DESCRIPCION, s.IDRUBRO, r.DESCRIPCION, s.FECHA, s.C, s.VC, s.VV, "
        "s.N FROM (SELECT e.ARTMONEDA, a.IDRUBRO, e.FECHA, SUM(e.CONSUMO) AS C, "
        "SUM(e.VALORCOSTO) AS VC, SUM(e.VALORVENTA) AS VV, COUNT(*) AS N FROM "
        "VT_RankingConsumoMes e LEFT JOIN V_MA_ARTICULOS a ON a.IDARTICULO = e.IDARTICULO "
        "WHERE" RP_MESES_2025 "GROUP BY e.ARTMONEDA, a.IDRUBRO, e.FECHA) s LEFT JOIN TA_MONEDAS "
        "m ON m.CODIGO = s.ARTMONEDA LEFT JOIN V_TA_RUBROS r ON r.IDRUBRO = s.IDRUBRO",
        "SELECT e.ARTMONEDA, m.DESCRIPCION, a.IDRUBRO, r.DESCRIPCION, e.FECHA, SUM(e.CONSUMO), "
        "SUM(e.VALORCOSTO), SUM(e.VALORVENTA), COUNT(*) FROM VT_RankingConsumoMes e LEFT JOIN "
        "V_MA_ARTICULOS a ON a.IDARTICULO = e.IDARTICULO LEFT JOIN TA_MONEDAS m ON m.CODIGO = "
        "e.ARTMONEDA LEFT JOIN V_TA_RUBROS r ON r.IDRUBRO = a.IDRUBRO WHERE" RP_MESES_2025
        "GROUP BY e.ARTMONEDA, m.DESCRIPCION, a.IDRUBRO, r.DESCRIPCION, e.FECHA",
        "SELECT s.ARTMONEDA, m.DESCRIPCION, s.IDRUBRO, r.DESCRIPCION, s.FECHA, SUM(s.C), "
        "SUM(s.VC), SUM(s.VV), SUM(s.N) FROM (SELECT e.ARTMONEDA, a.IDRUBRO, e.FECHA, "
        "SUM(e.CONSUMO) AS C, SUM(e.VALORCOSTO) AS VC, SUM(e.VALORVENTA) AS VV, COUNT(*) AS N "
        "FROM VT_RankingConsumoMes e LEFT JOIN V_MA_ARTICULOS a ON a.IDARTICULO = e.IDARTICULO "
        "WHERE" RP_MESES_2025 "GROUP BY e.ARTMONEDA COLLATE BINARY, a.IDRUBRO COLLATE BINARY, "
        "e.FECHA) s LEFT JOIN TA_MONEDAS m ON m.CODIGO = s.ARTMONEDA LEFT JOIN V_TA_RUBROS r ON "
        "r.IDRUBRO = s.IDRUBRO GROUP BY s.ARTMONEDA, m.DESCRIPCION, s.IDRUBRO, r.DESCRIPCION, "
        "s.FECHA",
        kMeses2025};
    return c;
}

// The embedded store in this process, opened once and set up as the program sets it up.
sqlite3* gDb = nullptr;

double Sentencia(const char* sql) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(gDb, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(gDb));
        std::exit(1);
    }
    long filas = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++filas;
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(filas);
    return double(t.nsecsElapsed()) / 1e6;
}

qint64 LineasDelPeriodo() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(gDb,
                       "SELECT COUNT(*) FROM VT_RankingConsumo WHERE FECHA >= '2025-01-01' AND "
                       "FECHA <= '2025-12-31'",
                       -1, &st, nullptr);
    sqlite3_step(st);
    const qint64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

std::unique_ptr<motor::MotorReporte> Motor(const Caso& c) {
    auto m = std::make_unique<motor::MotorReporte>();
    m->FijarCarpetaPlantillas(QStringLiteral(RP_DIR_FUENTES "/report/plantillas"));
    m->FijarArchivoReporte(QString::fromUtf8(c.plantilla));
    m->FijarConexion(gConexion);
    m->FijarFormulaSeleccion(QString::fromUtf8(c.seleccion ? c.seleccion : kSeleccion));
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

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds, each measuring the statements and the report one after the other; medians.
constexpr int kRondas = 5;

// The statements giving the report's rows, measured in one round.
struct Sentencias {
    std::vector<double> ancla, binaria, unidas;
    void Medir(const Caso& c) {
        ancla.push_back(Sentencia(c.ancla));
        if (c.binaria) binaria.push_back(Sentencia(c.binaria));
        unidas.push_back(Sentencia(c.unidas));
    }
    // The fastest of them.
    double Mejor() const {
        return std::min(
            {Mediana(ancla), binaria.empty() ? 1e18 : Mediana(binaria), Mediana(unidas)});
    }
};

void Informe(const Caso& c, qint64 lineas) {
    Sentencias s;
    std::vector<double> primera, ultima;
    int paginas = 0;
    Sentencia(c.ancla); // warm cache
    for (int i = 0; i < kRondas; ++i) {
        s.Medir(c);
        const auto [p, u] = Paginas(c, &paginas);
        primera.push_back(p);
        ultima.push_back(u);
    }
    const double a = s.Mejor();
    std::printf("%-20s anchor (summed, then joined) %7.1f ms, by bytes %7.1f ms | joined first "
                "%7.1f ms (%.2fx)\n"
                "%-20s first page %7.1f ms (%.2fx the fastest, target <= 1.2x) | last page "
                "%7.1f ms (%.2fx) | %d pages | %.3f us per statistics line (%lld lines)\n",
                c.nombre, Mediana(s.ancla), Mediana(s.binaria), Mediana(s.unidas),
                Mediana(s.unidas) / a, "", Mediana(primera), Mediana(primera) / a, Mediana(ultima),
                Mediana(ultima) / a, paginas, Mediana(ultima) * 1000 / double(lineas), lineas);
}

// F7: the statistics check the form runs first, then the report to the preview's first page
// (the window destination lays it out), then on to the last page; beside the fastest
// statement giving the same rows.
void F7(const Caso& c) {
    Sentencias s;
    std::vector<double> chequeo, primera, ultima;
    Sentencia(c.ancla); // warm cache
    for (int i = 0; i < kRondas; ++i) {
        s.Medir(c);
        QElapsedTimer t;
        t.start();
        gConexion->Execute(QStringLiteral("EXEC QV_RECONS_ESTADISTICASCPRA_PASO1 'C'"));
        chequeo.push_back(double(t.nsecsElapsed()) / 1e6);
        auto m = Motor(c);
        m->Ejecutar();
        primera.push_back(double(t.nsecsElapsed()) / 1e6);
        auto doc = m->Documento();
        while (doc->Avanzar(100)) {
        }
        ultima.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double a = s.Mejor();
    std::printf("%-20s statement: summed, then joined %7.1f ms, by bytes %7.1f ms | joined "
                "first %7.1f ms\n"
                "%-20s statistics check %6.1f ms + run to the preview's first page: %7.1f ms "
                "(%.2fx the fastest statement, target <= 1.2x) | last page %7.1f ms (%.2fx)\n",
                c.nombre, Mediana(s.ancla), Mediana(s.binaria), Mediana(s.unidas), "",
                Mediana(chequeo), Mediana(primera), Mediana(primera) / a, Mediana(ultima),
                Mediana(ultima) / a);
}

// The statement the engine sends, and how many rows it read.
void SentenciaDelMotor(const Caso& c) {
    motor::PedidoReporte p;
    p.plantilla = motor::CargarPlantilla(QStringLiteral(RP_DIR_FUENTES "/report/plantillas"),
                                         QString::fromUtf8(c.plantilla));
    for (const auto& [n, t] : p.plantilla.formulas)
        p.formulas.Definir(n, t);
    for (const QString& f : c.formulas)
        if (auto e = motor::LeerEntradaFormula(f)) p.formulas.Definir(e->nombre, e->texto);
    p.seleccion = QString::fromUtf8(c.seleccion ? c.seleccion : kSeleccion);
    p.conexion = gConexion;
    motor::DiagnosticoDatos d;
    motor::ArmarReporte(p, &d);
    std::printf("%s: %lld rows read (%s) by\n  %s\n", c.nombre, d.filasLeidas,
                d.sumaAntesDeUnir ? "summed, then joined" : "joined first", qPrintable(d.sql));
}

// One "Rss…:" line of /proc/self/status, in MB.
double MemoriaActual(const char* clave) {
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith(clave))
            return linea.mid(int(std::strlen(clave))).trimmed().split(' ').value(0).toDouble() /
                   1024;
    return 0;
}

// The anchor of the PDF export: the same texts at the same places drawn by a bare program,
// QPainter::drawText at each box's baseline onto a QPdfWriter writing a plain file, one font
// per style, nothing elided, aligned or clipped, no shapes. Seconds.
double PdfDesnudo(const motor::DocumentoReporte& doc, const QString& ruta) {
    QElapsedTimer t;
    t.start();
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(ruta));
        std::exit(1);
    }
    {
        QPdfWriter pdf(&archivo);
        pdf.setResolution(300);
        const auto disposicion = [](const motor::PaginaDibujo& p) {
            return QPageLayout(QPageSize(p.tamano, QPageSize::Point), QPageLayout::Portrait,
                               QMarginsF());
        };
        pdf.setPageLayout(disposicion(doc.Pagina(0)));
        QPainter pintor(&pdf);
        const double pixeles = 300.0 / 72;
        for (int n = 0; n < doc.PaginasListas(); ++n) {
            const motor::PaginaDibujo& pagina = doc.Pagina(n);
            if (n > 0) {
                pdf.setPageLayout(disposicion(pagina));
                pdf.newPage();
            }
            int estiloActual = -1;
            double ascenso = 0;
            for (int i = 0; i < pagina.CantidadTextos(); ++i) {
                const motor::TextoDibujo& texto = pagina.TextoEn(i);
                if (texto.estilo != estiloActual) {
                    const motor::EstiloTexto& e = pagina.Estilo(i);
                    QFont fuente(QStringLiteral("DejaVu Sans"));
                    fuente.setPointSizeF(e.puntos);
                    fuente.setBold(e.negrita);
                    fuente.setItalic(e.cursiva);
                    pintor.setFont(fuente);
                    pintor.setPen(e.color);
                    ascenso = pintor.fontMetrics().ascent();
                    estiloActual = texto.estilo;
                }
                pintor.drawText(QPointF(texto.x * pixeles, texto.y * pixeles + ascenso),
                                pagina.Texto(i).toString());
            }
        }
    }
    archivo.close();
    return double(t.nsecsElapsed()) / 1e9;
}

// The export (best of three, each beside the bare program), then the memory with the whole
// report laid out.
void Pdf(const Caso& c) {
    auto m = Motor(c);
    m->Ejecutar();
    auto doc = m->Documento();
    while (doc->Avanzar(100)) {
    }
    QTemporaryDir dir;
    double s = 1e18, desnudo = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        motor::ExportarPdf(*doc, dir.filePath(QStringLiteral("r.pdf")));
        s = std::min(s, double(t.nsecsElapsed()) / 1e9);
        desnudo = std::min(desnudo, PdfDesnudo(*doc, dir.filePath(QStringLiteral("d.pdf"))));
    }
    const int paginas = doc->PaginasListas();
    qint64 textos = 0;
    for (int i = 0; i < paginas; ++i)
        textos += doc->Pagina(i).CantidadTextos();
    // The same texts on both sides: pages per second per text item compare as the times do.
    std::printf("%-20s PDF %d pages in %.2f s: %.0f pages/s, %.0f texts a page, %.1f us a text "
                "| bare QPdfWriter, same texts: %.1f us a text (%.2fx, target >= 1.0x)\n",
                c.nombre, paginas, s, paginas / s, double(textos) / paginas,
                s * 1e6 / double(textos), desnudo * 1e6 / double(textos), desnudo / s);
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    // The peak counts the database file's pages the store mapped in; what the program holds of
    // its own is the anonymous part.
    std::printf("%-20s peak memory %.0f MB, now %.0f MB of the program's own and %.0f MB of "
                "mapped files\n",
                "", double(uso.ru_maxrss) / 1024, MemoriaActual("RssAnon:"),
                MemoriaActual("RssFile:"));
}

void BM_AnclaPorArticulo(benchmark::State& estado) {
    for (auto _ : estado)
        benchmark::DoNotOptimize(Sentencia(PorArticulo().ancla));
}
void BM_UltimaPaginaPorArticulo(benchmark::State& estado) {
    for (auto _ : estado)
        benchmark::DoNotOptimize(Paginas(PorArticulo()));
}
void BM_UltimaPaginaRanking(benchmark::State& estado) {
    for (auto _ : estado)
        benchmark::DoNotOptimize(Paginas(Ranking()));
}
BENCHMARK(BM_AnclaPorArticulo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UltimaPaginaPorArticulo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UltimaPaginaRanking)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int escala = 100;
    bool soloPdf = false; // only the PDF export, e.g. under a profiler
    bool soloF7 = false;  // only the F7 runs
    std::vector<char*> resto{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--carpeta" && i + 1 < argc)
            gCarpeta = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--solo-pdf")
            soloPdf = true;
        else if (a == "--solo-f7")
            soloF7 = true;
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
    const QByteArray ruta = QDir(gCarpeta).filePath(QStringLiteral("datos/DEMO.sqlite")).toUtf8();
    sqlite3_open_v2(ruta.constData(), &gDb, SQLITE_OPEN_READONLY, nullptr);
    ado::RegistrarExtensionesSqlite(gDb);
    sqlite3_exec(gDb, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    const qint64 lineas = LineasDelPeriodo();
    if (soloF7) {
        F7(PorRubro());
        F7(PorRubroMes());
        sqlite3_close(gDb);
        gConexion.reset();
        return 0;
    }

    SentenciaDelMotor(PorArticulo());
    SentenciaDelMotor(Ranking());
    SentenciaDelMotor(PorRubro());
    SentenciaDelMotor(PorRubroMes());
    Informe(PorArticulo(), lineas);
    Informe(Ranking(), lineas);
    F7(PorRubro());
    F7(PorRubroMes());
    Pdf(PorArticulo());
    Pdf(Ranking());

    int n = int(resto.size());
    benchmark::Initialize(&n, resto.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sqlite3_close(gDb);
    gConexion.reset();
    return 0;
}
