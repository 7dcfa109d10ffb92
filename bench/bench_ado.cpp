// Opening a 100,000-row, 10-column recordset on the embedded store, against a plain
// QSqlQuery loop over the same rows. Target: the recordset within 1.5 times the loop. A LIKE
// of 20,000 "[" over the same rows.
// With --demo=DIR, also the one-year ranking of the scale-100 demo database under the
// store's collation against the binary one (target: within 1.25 times), and one month read
// through the date index.
#include "platform/ado/Ado.h"
#include "platform/ado/Dialecto.h"
#include "platform/ui/Sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int filas = 100000;
const char* const consulta = "SELECT * FROM TA_BENCH";

struct Datos {
    QTemporaryDir dir;
    QString archivo;
    Datos() {
        QDir(dir.path()).mkpath(QStringLiteral("datos"));
        archivo = dir.filePath(QStringLiteral("datos/BENCH.sqlite"));
        plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                         dir.path());
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(archivo).constData(), &db);
        ado::RegistrarExtensionesSqlite(db);
        sqlite3_exec(db,
                     "CREATE TABLE TA_BENCH (ID INT PRIMARY KEY, CODIGO NVARCHAR(10), "
                     "DESCRIPCION NVARCHAR(60), PRECIO MONEY, CANTIDAD FLOAT, FECHA DATETIME, "
                     "ACTIVO BIT, STOCK INT, RUBRO NVARCHAR(20), NOTAS NVARCHAR(200));"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO TA_BENCH VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)", -1,
                           &st, nullptr);
        for (int i = 0; i < filas; ++i) {
            const QByteArray codigo = QByteArray::number(100000 + i);
            const QByteArray desc = "Articulo de prueba numero " + QByteArray::number(i);
            const QByteArray fecha = QStringLiteral("2024-%1-%2 10:20:30")
                                         .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                         .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                         .toLatin1();
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, codigo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, desc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, i * 0.25);
            sqlite3_bind_double(st, 5, i % 100);
            sqlite3_bind_text(st, 6, fecha.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 7, i % 2);
            sqlite3_bind_int(st, 8, i % 1000);
            sqlite3_bind_text(st, 9, "RUBRO", -1, SQLITE_STATIC);
            if (i % 3)
                sqlite3_bind_null(st, 10);
            else
                sqlite3_bind_text(st, 10, "nota", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Datos& datos() {
    static Datos d;
    return d;
}

void BM_RecordsetAdo(benchmark::State& estado) {
    datos();
    auto cn = ado::Connection::Crear();
    cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =BENCH;UId=a;Pwd=b;"));
    for (auto _ : estado) {
        ado::Recordset rs;
        rs.Open(QString::fromLatin1(consulta), cn);
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(BM_RecordsetAdo)->Unit(benchmark::kMillisecond);

// A search box holding 20,000 "[" (none closed) against the 100,000 descriptions: the pattern
// is read once for the statement, in time linear in its length. Target: well under a second.
void BM_LikeMilesDeCorchetes(benchmark::State& estado) {
    datos();
    auto cn = ado::Connection::Crear();
    cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =BENCH;UId=a;Pwd=b;"));
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM TA_BENCH WHERE DESCRIPCION LIKE '%") +
                        QString(20000, u'[') + QStringLiteral("%'");
    for (auto _ : estado)
        benchmark::DoNotOptimize((*cn->Execute(sql))[0].toInt());
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(BM_LikeMilesDeCorchetes)->Unit(benchmark::kMillisecond);

// The plain loop: every value of every row read once, nothing kept.
void BM_BucleQSqlQuery(benchmark::State& estado) {
    datos();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench");
        db.setDatabaseName(datos().archivo);
        db.open();
        for (auto _ : estado) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QString::fromLatin1(consulta));
            long n = 0;
            while (q.next()) {
                for (int i = 0; i < 10; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++n;
            }
            benchmark::DoNotOptimize(n);
        }
    }
    QSqlDatabase::removeDatabase("bench");
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(BM_BucleQSqlQuery)->Unit(benchmark::kMillisecond);

// The same loop keeping the rows, as any caller that needs them afterwards does.
void BM_BucleQSqlQueryGuardando(benchmark::State& estado) {
    datos();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench2");
        db.setDatabaseName(datos().archivo);
        db.open();
        for (auto _ : estado) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QString::fromLatin1(consulta));
            QVector<QVector<QVariant>> guardadas;
            while (q.next()) {
                QVector<QVariant> fila(10);
                for (int i = 0; i < 10; ++i)
                    fila[i] = q.value(i);
                guardadas.push_back(std::move(fila));
            }
            benchmark::DoNotOptimize(guardadas.size());
        }
    }
    QSqlDatabase::removeDatabase("bench2");
    estado.SetItemsProcessed(estado.iterations() * filas);
}
BENCHMARK(BM_BucleQSqlQueryGuardando)->Unit(benchmark::kMillisecond);

// ---- The demo database at scale 100 ----------------------------------------------------------
// `--demo=DIR`: the folder given to `crear_demo --carpeta DIR --escala 100`. The one-year
// ranking groups 500,000 statistics rows by article: every grouping step compares article
// codes, so the store's collation is measured against the same query under the binary one.

QString& carpetaDemo() {
    static QString carpeta;
    return carpeta;
}

ado::ConnectionPtr conexionDemo(benchmark::State& estado) {
    if (carpetaDemo().isEmpty()) {
        estado.SkipWithError("needs --demo=DIR (crear_demo --carpeta DIR --escala 100)");
        return nullptr;
    }
    plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                     carpetaDemo());
    auto cn = ado::Connection::Crear();
    cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =DEMO;UId=DEMO;Pwd=DEMO;"));
    return cn;
}

const char* const rankingAnual =
    "SELECT IDARTICULO, SUM(CONSUMO) AS CONSUMO, SUM(VALORCOSTO) AS COSTO, COUNT(*) AS FILAS "
    "FROM VT_RankingConsumo WHERE FECHA >= '20250101' AND FECHA <= '20251231' "
    "GROUP BY IDARTICULO%1 ORDER BY CONSUMO DESC";

void rankingAnualCon(benchmark::State& estado, const char* colacion) {
    const ado::ConnectionPtr cn = conexionDemo(estado);
    if (!cn) return;
    const QString sql = QString::fromLatin1(rankingAnual).arg(QString::fromLatin1(colacion));
    long filas = 0;
    for (auto _ : estado) {
        auto rs = cn->Execute(sql);
        filas = 0;
        while (!rs->EOF_()) {
            filas += (*rs)[3].toLongLong();
            rs->MoveNext();
        }
    }
    estado.counters["filas_del_anio"] = double(filas);
}

void BM_RankingAnualColacion(benchmark::State& estado) {
    rankingAnualCon(estado, "");
}
BENCHMARK(BM_RankingAnualColacion)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same query grouping under the binary collation: the floor the store's collation is
// measured against (target: within 1.25 times).
void BM_RankingAnualBinaria(benchmark::State& estado) {
    rankingAnualCon(estado, " COLLATE BINARY");
}
BENCHMARK(BM_RankingAnualBinaria)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both, alternating in each iteration, so that the ratio holds on a busy machine.
void BM_RankingAnualRazonColacionBinaria(benchmark::State& estado) {
    const ado::ConnectionPtr cn = conexionDemo(estado);
    if (!cn) return;
    const QString conColacion = QString::fromLatin1(rankingAnual).arg(QString());
    const QString binaria =
        QString::fromLatin1(rankingAnual).arg(QStringLiteral(" COLLATE BINARY"));
    qint64 nsColacion = 0, nsBinaria = 0;
    for (auto _ : estado) {
        QElapsedTimer reloj;
        reloj.start();
        benchmark::DoNotOptimize(cn->Execute(conColacion)->RecordCount());
        nsColacion += reloj.nsecsElapsed();
        reloj.restart();
        benchmark::DoNotOptimize(cn->Execute(binaria)->RecordCount());
        nsBinaria += reloj.nsecsElapsed();
    }
    estado.counters["razon"] = double(nsColacion) / double(nsBinaria);
}
BENCHMARK(BM_RankingAnualRazonColacionBinaria)->Unit(benchmark::kMillisecond)->Iterations(6);

// One month through the date index.
void BM_UnMesPorElIndiceDeFechas(benchmark::State& estado) {
    const ado::ConnectionPtr cn = conexionDemo(estado);
    if (!cn) return;
    double filas = 0;
    for (auto _ : estado) {
        auto rs = cn->Execute(QStringLiteral("SELECT COUNT(*), SUM(CONSUMO) FROM VT_RankingConsumo "
                                             "WHERE FECHA >= '20250301' AND FECHA < '20250401'"));
        filas = (*rs)[0].toDouble();
    }
    estado.counters["filas_del_mes"] = filas;
}
BENCHMARK(BM_UnMesPorElIndiceDeFechas)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same month with the collation written on the literals, as the dialect once did: the
// comparison no longer matches the index's (binary) collation, and the whole table is read.
void BM_UnMesConColacionEnLosLiterales(benchmark::State& estado) {
    const ado::ConnectionPtr cn = conexionDemo(estado);
    if (!cn) return;
    double filas = 0;
    for (auto _ : estado) {
        auto rs = cn->Execute(QStringLiteral(
            "SELECT COUNT(*), SUM(CONSUMO) FROM VT_RankingConsumo WHERE FECHA >= '2025-03-01' "
            "COLLATE SQLSERVER AND FECHA < '2025-04-01' COLLATE SQLSERVER"));
        filas = (*rs)[0].toDouble();
    }
    estado.counters["filas_del_mes"] = filas;
}
BENCHMARK(BM_UnMesConColacionEnLosLiterales)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Our own flag, taken out before the benchmark library reads the rest.
    int n = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--demo="))
            carpetaDemo() = QString::fromLocal8Bit(a.mid(7));
        else
            argv[n++] = argv[i];
    }
    argc = n;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
