// The list lookup dialog over 100,000 rows of 5 columns on the embedded store.
// Targets: shown at 100,000 rows/s or more with at most 120 MB of extra memory; a keystroke
// in a search box reaches the selection within 20 ms in the worst case (no row matches: the
// whole list is walked); a header sort within 400 ms; 1,000 rows shown within 150 ms.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3_Modelo.h"
#include "platform/ado/Ado.h"
#include "platform/ui/Sistema.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int filas = 100000;
const QString consulta =
    QStringLiteral("SELECT DESCRIPCION, CODIGO, RUBRO, PRECIO, PROVEEDOR FROM TA_LISTA");

// Resident memory of the process, in MB.
double MemoriaResidenteMB() {
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.rfind("VmRSS:", 0) == 0) return std::stod(linea.substr(6)) / 1024.0;
    return 0;
}

struct Datos {
    QTemporaryDir dir;
    Datos() {
        QDir(dir.path()).mkpath(QStringLiteral("datos"));
        sqlite3* base = nullptr;
        sqlite3_open(
            QFile::encodeName(dir.filePath(QStringLiteral("datos/BENCH.sqlite"))).constData(),
            &base);
        const QByteArray guion =
            QStringLiteral(
                "CREATE TABLE TA_LISTA (DESCRIPCION TEXT, CODIGO TEXT, RUBRO TEXT, PRECIO REAL, "
                "PROVEEDOR TEXT);"
                "WITH RECURSIVE n(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM n WHERE I + 1 < "
                "%1) INSERT INTO TA_LISTA SELECT 'Articulo ' || ((I * 7919) %% 100000) || ' de "
                "prueba', printf('%%08d', I), 'Rubro ' || (I %% 50), (I %% 1000) * 1.25, "
                "'Proveedor numero ' || (I %% 997) FROM n;")
                .arg(filas)
                .replace(QLatin1String("%%"), QLatin1String("%"))
                .toUtf8();
        sqlite3_exec(base, guion.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(base);
        plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                         dir.path());
        DB_Dll& db = gDBPrincipal();
        db.gServidor = QStringLiteral("(local)");
        db.gDBName = QStringLiteral("BENCH");
        db.gUsuario = QStringLiteral("BENCH");
        db.gUserPassWord = QStringLiteral("BENCH");
        db.OpenServerADODB(false, 3, QString(), false, true);
        db.gEsAdmin = true;
    }
};

Datos& datos() {
    static Datos d;
    return d;
}

std::unique_ptr<Lib_FrmCons3> Mostrar(const QString& sentencia) {
    auto d = std::make_unique<Lib_FrmCons3>();
    d->sql = sentencia;
    d->show();
    QApplication::processEvents();
    return d;
}

// Bytes the heap holds in use, whatever it keeps of what was freed.
double MonticuloEnUsoMB() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1048576.0;
}

// The memory a shown list adds, measured in every iteration of every repetition: what earlier
// iterations freed is given back first, so the heap they leave does not hide this one's.
void BM_Mostrar100000Filas(benchmark::State& state) {
    datos();
    double extra = 0, monticulo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double antes = MemoriaResidenteMB(), antesMonticulo = MonticuloEnUsoMB();
        state.ResumeTiming();
        auto d = Mostrar(consulta);
        extra = std::max(extra, MemoriaResidenteMB() - antes);
        monticulo = std::max(monticulo, MonticuloEnUsoMB() - antesMonticulo);
        if (d->Modelo().rowCount() != filas) state.SkipWithError("filas de menos");
        state.PauseTiming();
        d.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * filas);
    state.counters["MB_extra"] = extra;         // resident
    state.counters["MB_monticulo"] = monticulo; // heap in use
}
BENCHMARK(BM_Mostrar100000Filas)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Mostrar1000Filas(benchmark::State& state) {
    datos();
    for (auto _ : state) {
        auto d = Mostrar(QStringLiteral("SELECT TOP 1000 DESCRIPCION, CODIGO, RUBRO, PRECIO, "
                                        "PROVEEDOR FROM TA_LISTA ORDER BY CODIGO"));
        state.PauseTiming();
        d.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Mostrar1000Filas)->Unit(benchmark::kMillisecond)->UseRealTime();

// A keystroke no row answers: the walk covers all 100,000 rows, then the view repaints.
void BM_TeclaSinCoincidencia(benchmark::State& state) {
    datos();
    auto d = Mostrar(consulta);
    int k = 0;
    for (auto _ : state) {
        d->CmbSearch[0]->setEditText(k++ % 2 ? QStringLiteral("zz") : QStringLiteral("zy"));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TeclaSinCoincidencia)->Unit(benchmark::kMillisecond)->UseRealTime();

// A keystroke whose row is near the end: the selection moves and the list scrolls to it.
void BM_TeclaFilaLejana(benchmark::State& state) {
    datos();
    auto d = Mostrar(consulta);
    int k = 0;
    for (auto _ : state) {
        d->CmbSearch[1]->setEditText(k++ % 2 ? QStringLiteral("00099998")
                                             : QStringLiteral("00099999"));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TeclaFilaLejana)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrdenCabecera(benchmark::State& state) {
    datos();
    auto d = Mostrar(consulta);
    for (auto _ : state) {
        d->ListView1_ColumnClick(0);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OrdenCabecera)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
