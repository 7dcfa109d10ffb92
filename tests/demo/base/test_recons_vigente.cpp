// The statistics rebuild the demo ships, when nothing changed: each of its statements settles
// with the look-up of the circuit's state row and reads neither the statistics nor the vouchers.
#include "demo/GeneradorDemo.h"
#include "platform/ado/Dialecto.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct Paso {
    QString sql;
    int pasos = 0;      // virtual machine steps
    int recorridos = 0; // rows stepped through by full scans
};

// Runs the stored procedure's statements one by one for circuit 'C', measuring each.
std::vector<Paso> Correr(sqlite3* db, const QByteArray& cuerpo) {
    std::vector<Paso> pasos;
    const char* resto = cuerpo.constData();
    while (resto && *resto) {
        sqlite3_stmt* st = nullptr;
        const char* inicio = resto;
        if (sqlite3_prepare_v2(db, resto, -1, &st, &resto) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            break;
        }
        if (!st) continue; // trailing blanks or comments
        sqlite3_bind_text(st, 1, "C", -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        Paso p;
        p.sql = QString::fromUtf8(inicio, int(resto - inicio)).trimmed();
        p.pasos = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
        p.recorridos = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
        EXPECT_EQ(sqlite3_finalize(st), SQLITE_OK) << sqlite3_errmsg(db);
        pasos.push_back(p);
    }
    return pasos;
}

} // namespace

TEST(ReconstruccionVigente, CadaSentenciaTerminaEnLaConsultaDelEstado) {
    pruebas::CarpetaProgramaTemporal carpeta;
    QString error;
    ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), 1, &error)) << error.toStdString();
    sqlite3* db = nullptr;
    const QByteArray ruta = QDir(carpeta.Ruta()).filePath(u"datos/DEMO.sqlite"_qs).toUtf8();
    ASSERT_EQ(sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ado::RegistrarExtensionesSqlite(db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT CUERPO FROM RP_PROCEDIMIENTOS WHERE NOMBRE = "
                       "'QV_RECONS_ESTADISTICASCPRA_PASO1'",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const QByteArray cuerpo(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);

    // Stale: the statements read the tables (so the measure below can tell).
    sqlite3_exec(db, "UPDATE RP_ESTADO_ESTADISTICAS SET VIGENTE = 0", nullptr, nullptr, nullptr);
    int leidos = 0;
    for (const Paso& p : Correr(db, cuerpo))
        leidos += p.pasos;
    EXPECT_GT(leidos, 100000);

    // Up to date: a handful of steps each, whatever the size of the tables.
    const auto pasos = Correr(db, cuerpo);
    EXPECT_GE(pasos.size(), 6u);
    for (const Paso& p : pasos) {
        EXPECT_EQ(p.recorridos, 0) << p.sql.toStdString();
        EXPECT_LT(p.pasos, 200) << p.sql.toStdString();
    }
    sqlite3_close(db);
}
