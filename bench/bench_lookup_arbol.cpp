// Building the lookup tree of 5,000 nodes: the families tree (fixed statement, parents by
// code prefix) and the automatic tree by key prefix, database read included. Target: each
// build within 300 ms.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/ado/Ado.h"
#include "platform/ui/Sistema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// 50 first-level families, 99 below each and 50 more below the first: 5,000 nodes.
struct Datos {
    QTemporaryDir dir;
    Datos() {
        // A "datos" folder under the program folder is where the embedded store looks for
        // <name>.sqlite, so the empty ARBOL.sqlite made below becomes the database that the
        // connection string's Database =ARBOL opens.
        QDir(dir.path()).mkpath(QStringLiteral("datos"));
        plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                         dir.path());
        QFile f(dir.filePath(QStringLiteral("datos/ARBOL.sqlite")));
        f.open(QIODevice::WriteOnly);
        f.close();
        auto cnn = ado::Connection::Crear();
        cnn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =ARBOL;UId=ARBOL;"
                                 "Pwd=ARBOL;"));
        cnn->Execute(QStringLiteral("CREATE TABLE V_TA_FAMILIAS (IDFAMILIA TEXT COLLATE SQLSERVER "
                                    "PRIMARY KEY, DESCRIPCION TEXT COLLATE SQLSERVER)"));
        cnn->Execute(QStringLiteral(
            "CREATE TABLE TA_CONFIGURACION (CLAVE TEXT, VALOR TEXT, ValorAux TEXT)"));
        QString valores;
        auto agregar = [&](const QString& codigo) {
            valores += (valores.isEmpty() ? QString() : QStringLiteral(",")) +
                       QStringLiteral("('%1','Familia %1')").arg(codigo);
        };
        // Codes are built by prefix: first level two digits, second level the parent plus two. For
        // example, i=3 and j=7 give "03" and "0307". The k loop adds six-digit codes under "0101",
        // such as k=5 giving "010105".
        for (int i = 1; i <= 50; ++i) {
            const QString padre = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            agregar(padre);
            for (int j = 1; j <= 99; ++j)
                agregar(padre + QStringLiteral("%1").arg(j, 2, 10, QLatin1Char('0')));
        }
        for (int k = 1; k <= 50; ++k)
            agregar(QStringLiteral("0101%1").arg(k, 2, 10, QLatin1Char('0')));
        // All rows go into one INSERT with a single VALUES list, built comma-separated by agregar.
        cnn->Execute(QStringLiteral("INSERT INTO V_TA_FAMILIAS VALUES ") + valores);
        cnn->Close();

        // The global connection is pointed at the same database, and main later creates the view
        // through it.
        DB_Dll& db = gDBPrincipal();
        db.gServidor = QStringLiteral("(local)");
        db.gDBName = QStringLiteral("ARBOL");
        db.gUsuario = QStringLiteral("ARBOL");
        db.gUserPassWord = QStringLiteral("ARBOL");
        db.OpenServerADODB(false, 3, QString(), false, false);
        db.gEsAdmin = true;
    }
};

// The function-local static builds the database once, on first call, and the benchmarks and main
// share it. main calls it before creating FAMILIAS_VISTA, which reads V_TA_FAMILIAS.
Datos& datos() {
    static Datos d;
    return d;
}

void Construir(benchmark::State& estado, const QString& sql) {
    datos();
    Lib_FrmCons3Tree dialogo;
    std::size_t nodos = 0;
    // Each iteration resets sql and reloads the form, so the database read is timed with the
    // build. nodos keeps only the last iteration's count.
    for (auto _ : estado) {
        dialogo.sql = sql;
        dialogo.Form_Load();
        nodos = dialogo.Nodos().size();
    }
    estado.counters["nodos"] = static_cast<double>(nodos);
}

void BM_ArbolFamilias(benchmark::State& estado) {
    Construir(estado, QStringLiteral("V_TA_FAMILIAS"));
}
BENCHMARK(BM_ArbolFamilias)->Unit(benchmark::kMillisecond);

void BM_ArbolAutomatico(benchmark::State& estado) {
    Construir(estado, QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM FAMILIAS_VISTA"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The table must exist before the view over it is created, and the view before
    // BM_ArbolAutomatico runs its SELECT.
    datos();
    gDBPrincipal().EjecutaConsultaSQL(
        QStringLiteral("CREATE VIEW FAMILIAS_VISTA AS SELECT * FROM V_TA_FAMILIAS"));
    benchmark::RegisterBenchmark("BM_ArbolAutomatico", BM_ArbolAutomatico)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
