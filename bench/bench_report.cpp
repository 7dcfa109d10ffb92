// The report engine on a large demo database: "Por Artículo" (totals only) and "Ranking de
// Compras" (top 0) over one year, and F7 "Por Rubro". Prints, measured in the same run:
//  - the anchor: the fastest statement that returns the report's rows (the statistics summed
//    first, the few sums joined to the masters), run in process on a warm cache; and the same
//    rows joined first, as a reference;
//  - time to the first and to the last page laid out, each as a ratio to the anchor
//    (target <= 1.2x);
//  - F7 "Por Rubro" as the form sends it, daily (a part-month period: a line per day and
//    account) and monthly (whole months: the monthly view, the months as one list): the
//    statistics check and the run to the preview's first page, and to the last page, as a
//    ratio to the fastest statement giving the same rows (target <= 1.2x);
//  - PDF export in pages per second and per text, beside a bare QPainter -> QPdfWriter program
//    drawing the same texts (target >= 1.0x);
//  - each report's peak memory laid out to its last page, the program's own apart (target
//    <= 300 MB);
//  - the database file read or mapped (PRAGMA mmap_size): the same statements both ways, and
//    what the map leaves resident.
// Ratios are medians of rounds that interleave what they compare. Run by hand from a Release
// build:
//   build-bench/demo/crear_demo --carpeta DIR --escala 100
//   build-bench/bench/bench_report --carpeta DIR
// `--solo-pdf` runs only the PDF export, `--solo-f7` only the F7 runs (to profile them);
// `--memoria N` only the peak memory of report N (0 "Por Artículo", 1 "Ranking", 2 F7 "Por
// Rubro"), alone in the process; `--pdf BASE` writes both reports' PDF files
// (BASE-<template>.pdf); `--volcar FILE` writes every page of each report as text (to compare
// two builds' display lists); `--por-linea DIR,DIR,DIR` times the last page per statistics line
// on several scales in the same rounds (constant across scales within 1.3x).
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
#include <QFileInfo>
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
#include <malloc.h>
#include <sqlite3.h>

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

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

sqlite3* AbrirBase(const QString& carpeta) {
    const QByteArray ruta = QDir(carpeta).filePath(QStringLiteral("datos/DEMO.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Cannot open %s\n", ruta.constData());
        std::exit(1);
    }
    ado::RegistrarExtensionesSqlite(db);
    return db;
}

double Sentencia(const char* sql, sqlite3* db = nullptr) {
    if (!db) db = gDb;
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
    benchmark::DoNotOptimize(filas);
    return double(t.nsecsElapsed()) / 1e6;
}

qint64 LineasDelPeriodo(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM VT_RankingConsumo WHERE FECHA >= '2025-01-01' AND "
                       "FECHA <= '2025-12-31'",
                       -1, &st, nullptr);
    sqlite3_step(st);
    const qint64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

std::unique_ptr<motor::MotorReporte> Motor(const Caso& c, ado::ConnectionPtr cn = nullptr) {
    auto m = std::make_unique<motor::MotorReporte>();
    m->FijarCarpetaPlantillas(QStringLiteral(RP_DIR_FUENTES "/report/plantillas"));
    m->FijarArchivoReporte(QString::fromUtf8(c.plantilla));
    m->FijarConexion(cn ? cn : gConexion);
    m->FijarFormulaSeleccion(QString::fromUtf8(c.seleccion ? c.seleccion : kSeleccion));
    for (int i = 0; i < c.formulas.size(); ++i)
        m->FijarFormula(i, c.formulas[i]);
    return m;
}

// Milliseconds to the first page and to the last one.
std::pair<double, double> Paginas(const Caso& c, int* paginas = nullptr,
                                  ado::ConnectionPtr cn = nullptr) {
    auto m = Motor(c, std::move(cn));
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

// The last page per statistics line of the period on several scales, each scale once a round
// (the first one turning), so that a busy machine weighs on all alike: per scale the median,
// then the spread (the slowest over the fastest), for the report and for its statement alone.
void PorLinea(const QStringList& carpetas) {
    struct Escala {
        QString carpeta;
        ado::ConnectionPtr cn;
        sqlite3* db = nullptr;
        qint64 lineas = 0;
        std::vector<double> reporte[2], sentencia[2];
    };
    std::vector<Escala> escalas;
    for (const QString& carpeta : carpetas) {
        Escala e;
        e.carpeta = carpeta;
        qputenv(plataforma::VariableCarpetaPrograma, carpeta.toLocal8Bit());
        e.cn = ado::Connection::Crear();
        e.cn->Open(
            QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =DEMO;UId=DEMO;Pwd=DEMO;"));
        e.db = AbrirBase(carpeta);
        e.lineas = LineasDelPeriodo(e.db);
        escalas.push_back(std::move(e));
    }
    const Caso* casos[2] = {&PorArticulo(), &Ranking()};
    for (auto& e : escalas) // warm caches
        for (const Caso* c : casos) {
            Sentencia(c->ancla, e.db);
            Paginas(*c, nullptr, e.cn);
        }
    const int rondas = 5;
    for (int r = 0; r < rondas; ++r)
        for (size_t k = 0; k < escalas.size(); ++k) {
            Escala& e = escalas[(k + size_t(r)) % escalas.size()];
            for (int i = 0; i < 2; ++i) {
                e.sentencia[i].push_back(Sentencia(casos[i]->ancla, e.db) * 1000 /
                                         double(e.lineas));
                e.reporte[i].push_back(Paginas(*casos[i], nullptr, e.cn).second * 1000 /
                                       double(e.lineas));
            }
        }
    for (int i = 0; i < 2; ++i) {
        double minR = 1e18, maxR = 0, minS = 1e18, maxS = 0;
        std::printf("%-20s last page per statistics line, median of %d rounds:", casos[i]->nombre,
                    rondas);
        for (const auto& e : escalas) {
            const double r = Mediana(e.reporte[i]), s = Mediana(e.sentencia[i]);
            minR = std::min(minR, r), maxR = std::max(maxR, r);
            minS = std::min(minS, s), maxS = std::max(maxS, s);
            std::printf(" %.3f us (%lld lines; statement %.3f us)", r, e.lineas, s);
        }
        std::printf("\n%-20s spread %.2fx (target <= 1.3x); the statement alone %.2fx\n", "",
                    maxR / minR, maxS / minS);
    }
    for (auto& e : escalas)
        sqlite3_close(e.db);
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

// The resident-memory peak starts again from the present (Linux: "5" to clear_refs), so each
// report's own peak can be read from VmHWM.
double gPicoCorrida = 0; // the whole run's peak, kept across the restarts
void ReiniciarPico() {
    gPicoCorrida = std::max(gPicoCorrida, MemoriaActual("VmHWM:"));
    malloc_trim(0); // what earlier runs freed is given back, not counted again

    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Peak memory of one report laid out to its last page: the process's peak since the report
// started, and of it what is not file-backed (libraries, fonts; the database file is read,
// not mapped), the program's own.
void MemoriaDeUnReporte(const Caso& c) {
    ReiniciarPico();
    const double antes = MemoriaActual("VmRSS:");
    auto m = Motor(c);
    m->Ejecutar();
    auto doc = m->Documento();
    while (doc->Avanzar(100)) {
    }
    const double pico = MemoriaActual("VmHWM:"), archivos = MemoriaActual("RssFile:");
    std::printf("%-20s %d pages laid out: peak %.0f MB, the program's own %.0f MB (files %.0f MB; "
                "%.0f MB before the run, %.0f MB with the report laid out; target <= 300 MB)\n",
                c.nombre, doc->PaginasListas(), pico, pico - archivos, archivos, antes,
                MemoriaActual("VmRSS:"));
}

// Every page of a report as text: each item with its role, box and style, to compare the
// display lists of two builds.
void Volcar(const Caso& c, FILE* salida) {
    auto m = Motor(c);
    m->Ejecutar();
    auto doc = m->Documento();
    while (doc->Avanzar(100)) {
    }
    std::fprintf(salida, "== %s: %d pages\n", c.nombre, doc->PaginasListas());
    for (int n = 0; n < doc->PaginasListas(); ++n) {
        const motor::PaginaDibujo& p = doc->Pagina(n);
        std::fprintf(salida, "-- page %d %.2fx%.2f\n", n + 1, p.tamano.width(), p.tamano.height());
        for (const auto& f : p.formas)
            std::fprintf(salida, "shape %d %s %.3f %.3f %.3f %.3f %.2f\n", int(f.tipo),
                         qPrintable(motor::NombreRol(f.rol)), f.rect.x(), f.rect.y(),
                         f.rect.width(), f.rect.height(), f.grosor);
        for (int i = 0; i < p.CantidadTextos(); ++i) {
            const QRectF r = p.Caja(i);
            const motor::EstiloTexto& e = p.Estilo(i);
            std::fprintf(salida, "text %s %.3f %.3f %.3f %.3f %.3f %d %d |%s|\n",
                         qPrintable(motor::NombreRol(p.Rol(i))), r.x(), r.y(), r.width(),
                         r.height(), e.puntos, int(e.negrita), int(e.alineacion),
                         p.Texto(i).toString().toUtf8().constData());
        }
    }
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

// The export beside the bare program, in rounds that take turns at going first: the medians
// and the median of the rounds' ratios.
void Pdf(const Caso& c) {
    auto m = Motor(c);
    m->Ejecutar();
    auto doc = m->Documento();
    while (doc->Avanzar(100)) {
    }
    QTemporaryDir dir;
    std::vector<double> propios, desnudos, razones;
    PdfDesnudo(*doc, dir.filePath(QStringLiteral("d.pdf"))); // warm the font caches
    for (int i = 0; i < 7; ++i) {
        double propio = 0, desnudo = 0;
        for (int lado = 0; lado < 2; ++lado) {
            if ((lado + i) % 2 == 0) {
                QElapsedTimer t;
                t.start();
                motor::ExportarPdf(*doc, dir.filePath(QStringLiteral("r.pdf")));
                propio = double(t.nsecsElapsed()) / 1e9;
            } else {
                desnudo = PdfDesnudo(*doc, dir.filePath(QStringLiteral("d.pdf")));
            }
        }
        propios.push_back(propio);
        desnudos.push_back(desnudo);
        razones.push_back(desnudo / propio);
    }
    const double s = Mediana(propios), desnudo = Mediana(desnudos);
    std::printf("%-20s PDF files: %.1f MB, bare %.1f MB\n", c.nombre,
                double(QFileInfo(dir.filePath(QStringLiteral("r.pdf"))).size()) / 1048576,
                double(QFileInfo(dir.filePath(QStringLiteral("d.pdf"))).size()) / 1048576);
    const int paginas = doc->PaginasListas();
    qint64 textos = 0;
    for (int i = 0; i < paginas; ++i)
        textos += doc->Pagina(i).CantidadTextos();
    // The same texts on both sides: pages per second per text item compare as the times do.
    std::printf("%-20s PDF %d pages in %.2f s: %.0f pages/s, %.0f texts a page, %.1f us a text "
                "| bare QPdfWriter, same texts: %.1f us a text (%.2fx, target >= 1.0x)\n",
                c.nombre, paginas, s, paginas / s, double(textos) / paginas,
                s * 1e6 / double(textos), desnudo * 1e6 / double(textos), Mediana(razones));
}

// The file read (as the program reads it) or mapped with PRAGMA mmap_size: the anchors on two
// handles of the same file, interleaved; and what the map leaves resident.
void MapaDelArchivo() {
    sqlite3* mapeado = AbrirBase(gCarpeta);
    sqlite3_exec(mapeado, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    const double archivos = MemoriaActual("RssFile:");
    const Caso* casos[2] = {&PorArticulo(), &Ranking()};
    for (const Caso* c : casos) {
        std::vector<double> leido, mapa, razones;
        Sentencia(c->ancla, mapeado);
        for (int i = 0; i < 7; ++i) {
            double l = 0, m = 0;
            for (int lado = 0; lado < 2; ++lado)
                ((lado + i) % 2 == 0 ? l : m) =
                    Sentencia(c->ancla, (lado + i) % 2 == 0 ? gDb : mapeado);
            leido.push_back(l);
            mapa.push_back(m);
            razones.push_back(l / m);
        }
        std::printf("%-20s anchor with the file read %7.1f ms | mapped %7.1f ms (%.2fx faster "
                    "mapped)\n",
                    c->nombre, Mediana(leido), Mediana(mapa), Mediana(razones));
    }
    std::printf("%-20s the map left %.0f MB of the file resident\n", "",
                MemoriaActual("RssFile:") - archivos);
    sqlite3_close(mapeado);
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
    QString volcado;
    QString pdfs;
    int memoria = -1;
    QStringList porLinea;
    bool soloF7 = false; // only the F7 runs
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
        else if (a == "--memoria" && i + 1 < argc)
            memoria = std::atoi(argv[++i]);
        else if (a == "--pdf" && i + 1 < argc)
            pdfs = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--volcar" && i + 1 < argc)
            volcado = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--por-linea" && i + 1 < argc)
            porLinea = QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts);
        else
            resto.push_back(argv[i]);
    }
    if (!porLinea.isEmpty()) {
        PorLinea(porLinea);
        return 0;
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

    if (memoria >= 0 && memoria <= 2) {
        const Caso* casos[] = {&PorArticulo(), &Ranking(), &PorRubro()};
        MemoriaDeUnReporte(*casos[memoria]);
        gConexion.reset();
        return 0;
    }
    if (!pdfs.isEmpty()) {
        for (const Caso* c : {&PorArticulo(), &Ranking()}) {
            auto m = Motor(*c);
            m->Ejecutar();
            motor::ExportarPdf(*m->Documento(),
                               pdfs + u'-' + QString::fromUtf8(c->plantilla) + u".pdf"_qs);
        }
        gConexion.reset();
        return 0;
    }
    if (!volcado.isEmpty()) {
        FILE* salida = std::fopen(QFile::encodeName(volcado).constData(), "w");
        if (!salida) return 1;
        for (const Caso* c : {&PorArticulo(), &Ranking(), &PorRubro()})
            Volcar(*c, salida);
        std::fclose(salida);
        gConexion.reset();
        return 0;
    }
    if (soloPdf) {
        Pdf(PorArticulo());
        Pdf(Ranking());
        gConexion.reset();
        return 0;
    }
    // Read as the program reads it: not mapped.
    gDb = AbrirBase(gCarpeta);
    const qint64 lineas = LineasDelPeriodo(gDb);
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
    for (const Caso* c : {&PorArticulo(), &Ranking(), &PorRubro()})
        MemoriaDeUnReporte(*c);
    // Last: the map's pages stay resident while its handle is open.
    MapaDelArchivo();

    int n = int(resto.size());
    benchmark::Initialize(&n, resto.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory of the whole run %.0f MB\n",
                std::max(gPicoCorrida, MemoriaActual("VmHWM:")));
    sqlite3_close(gDb);
    gConexion.reset();
    return 0;
}
