// Evaluating a compiled selection formula of ten terms over 1,000,000 records in memory.
// Target: under 1 µs per record. Run by hand: ./bench/bench_formula
#include "platform/engine/FormulaEvaluador.h"

#include <QDate>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

constexpr int kRegistros = 1000000;

const char* const kCampos[] = {"VT_RankingConsumo.CUENTA",   "VT_RankingConsumo.FECHA",
                               "V_MA_ARTICULOS.IdRUBRO",     "v_ma_articulos.IDFAMILIA",
                               "VT_RankingConsumo.UNEGOCIO", "VT_RankingConsumo.IDVENDEDOR"};
// Six values a record, in the order of kCampos, which is also the order DatosPrueba pushes them.
constexpr int kAncho = int(std::size(kCampos));

// Ten comparisons, as the report writes them: client, date, rubro, family and vendor
// ranges and two business units.
const char* const kFormula =
    "{VT_RankingConsumo.CUENTA} >= '0001'  AND {VT_RankingConsumo.CUENTA} <= '0900'  AND "
    "{VT_RankingConsumo.FECHA} >= Date(2026,01,01)  AND {VT_RankingConsumo.FECHA} <= "
    "Date(2026,12,31)  AND {V_MA_ARTICULOS.IdRUBRO} >= '0001'  AND {V_MA_ARTICULOS.IdRUBRO} <= "
    "'0040'  AND  ({v_ma_articulos.IDFAMILIA} LIKE '01*'  OR {v_ma_articulos.IDFAMILIA} LIKE "
    "'05*' ) AND {VT_RankingConsumo.IDVENDEDOR} <= '0020'  AND ({VT_RankingConsumo.UNEGOCIO} = "
    "'0001'  OR {VT_RankingConsumo.UNEGOCIO} = '0003' ) ";

// The same with the text fields trimmed (rows with SinTrim off).
const char* const kFormulaRecortada =
    "TrimLeft(TrimRight({VT_RankingConsumo.CUENTA})) >= '0001'  AND "
    "TrimLeft(TrimRight({VT_RankingConsumo.CUENTA})) <= '0900'  AND "
    "{VT_RankingConsumo.FECHA} >= Date(2026,01,01)  AND {VT_RankingConsumo.FECHA} <= "
    "Date(2026,12,31)  AND TrimLeft(TrimRight({V_MA_ARTICULOS.IdRUBRO})) >= '0001'  AND "
    "TrimLeft(TrimRight({V_MA_ARTICULOS.IdRUBRO})) <= '0040'  AND  "
    "(TrimLeft(TrimRight({v_ma_articulos.IDFAMILIA})) LIKE '01*'  OR "
    "TrimLeft(TrimRight({v_ma_articulos.IDFAMILIA})) LIKE '05*' ) AND "
    "TrimLeft(TrimRight({VT_RankingConsumo.IDVENDEDOR})) <= '0020'  AND "
    "({VT_RankingConsumo.UNEGOCIO} = '0001'  OR {VT_RankingConsumo.UNEGOCIO} = '0003' ) ";

// Zero-padded to four digits: 7 gives "0007"; the width is a minimum, so 12345 stays "12345".
QString Codigo(int n) {
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

struct Datos {
    motor::Esquema esquema;
    std::vector<motor::Valor> valores; // kAncho values a record, records one after another
};

// Values chosen so that most records pass the early terms and the whole formula is walked.
const Datos& DatosPrueba() {
    // Built once, on the first call, and shared by every benchmark in the file.
    static const Datos datos = [] {
        Datos d;
        for (const char* c : kCampos)
            d.esquema.Agregar(QString::fromLatin1(c));
        // A fixed seed, so every run draws the same records.
        std::mt19937 azar(42);
        std::vector<motor::Valor> cuentas, rubros, familias, unidades, vendedores;
        // Accounts run 0000–0999 against the formula's 0001–0900, rubros 0000–0049 against 0040 at
        // most, vendors 0000–0029 against 0020 at most, and units 0000–0004 against 0001 or 0003.
        for (int i = 0; i < 1000; ++i)
            cuentas.push_back(motor::Valor::Texto(Codigo(i)));
        for (int i = 0; i < 50; ++i)
            rubros.push_back(motor::Valor::Texto(Codigo(i)));
        for (int i = 0; i < 80; ++i)
            familias.push_back(motor::Valor::Texto(QStringLiteral("0%1%2").arg(i % 8).arg(i)));
        for (int i = 0; i < 5; ++i)
            unidades.push_back(motor::Valor::Texto(Codigo(i)));
        for (int i = 0; i < 30; ++i)
            vendedores.push_back(motor::Valor::Texto(Codigo(i)));
        // Dates start on 2025-10-01 and spread over 500 days, up to 2027-02-12, each at a random
        // second of its day, so part of them fall inside the formula's year 2026.
        const qint64 inicio = QDate(2025, 10, 1).toJulianDay() * motor::MsPorDia;
        d.valores.reserve(size_t(kRegistros) * kAncho);
        for (int r = 0; r < kRegistros; ++r) {
            d.valores.push_back(cuentas[azar() % cuentas.size()]);
            d.valores.push_back(motor::Valor::DeFechaHora(
                inicio + qint64(azar() % 500) * motor::MsPorDia + (azar() % 86400) * 1000));
            d.valores.push_back(rubros[azar() % rubros.size()]);
            d.valores.push_back(familias[azar() % familias.size()]);
            d.valores.push_back(unidades[azar() % unidades.size()]);
            d.valores.push_back(vendedores[azar() % vendedores.size()]);
        }
        return d;
    }();
    return datos;
}

// The formula is compiled once, outside the timing; Selecciona gets a pointer to each record's
// first value, and the pointer moves kAncho values at a time.
void Evaluar(benchmark::State& state, const char* texto) {
    const Datos& d = DatosPrueba();
    const auto formula = motor::FormulaCompilada::Compilar(QString::fromLatin1(texto), d.esquema);
    qint64 elegidos = 0;
    for (auto _ : state) {
        elegidos = 0;
        const motor::Valor* p = d.valores.data();
        for (int r = 0; r < kRegistros; ++r, p += kAncho)
            elegidos += formula.Selecciona(p) ? 1 : 0;
        benchmark::DoNotOptimize(elegidos);
    }
    state.SetItemsProcessed(state.iterations() * kRegistros);
    // The total records divided by the time gives records per second; kInvert turns that into time
    // per record, which the library prints with a unit prefix.
    state.counters["ns_por_registro"] =
        benchmark::Counter(double(state.iterations()) * kRegistros,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The count comes from the last pass; the data are fixed, so every pass gives the same count.
    state.counters["elegidos"] = double(elegidos);
}

void BM_SeleccionDiezTerminos(benchmark::State& state) {
    Evaluar(state, kFormula);
}
void BM_SeleccionDiezTerminosRecortados(benchmark::State& state) {
    Evaluar(state, kFormulaRecortada);
}
// Parse and bind, for comparison with one evaluation.
void BM_CompilarFormula(benchmark::State& state) {
    const Datos& d = DatosPrueba();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            motor::FormulaCompilada::Compilar(QString::fromLatin1(kFormula), d.esquema));
}

} // namespace

BENCHMARK(BM_SeleccionDiezTerminos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeleccionDiezTerminosRecortados)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompilarFormula)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
