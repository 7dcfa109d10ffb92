// The statistics connection and its time-out, and the server name of @Server.
#include "Apoyo.h"
#include "core/Estadisticas.h"

namespace {

// Each test starts from a fresh demo program folder opened as DEMO, so the statistics
// configuration table holds the demo's TimeOut of 120 before any case edits it.
class Estadisticas : public pruebas::ConBase {
protected:
    void SetUp() override {
        pruebas::ConBase::SetUp();
        QString error;
        ASSERT_TRUE(demo::CrearDemo(carpeta_.Ruta(), 1, &error)) << error.toStdString();
        Abrir("DEMO");
    }
    // Runs a single-value query on the statistics connection, not the main one.
    QVariant ValorEst(const QString& sql) { return Valor(gDBEstadisticas(), sql); }
};

TEST_F(Estadisticas, TiempoDeEsperaDeLaBase) {
    ConectarEstadisticas(); // the demo keeps TimeOut 120
    ASSERT_TRUE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(gDBEstadisticas().gDBName, "ZR_MIRADORES_KX");
    EXPECT_EQ(gDBEstadisticas().gUsuario, "ZR_MIRADORES_KX");
    EXPECT_EQ(TimeOutBD, 120);

    struct Caso {
        const char* valor; // null: no row
        int esperado;
        const char* guardado; // the row after the call; null: no row
    };
    const Caso casos[] = {
        {nullptr, 90, "0"}, {"0", 90, "0"},           {"40000", 90, "40000"},
        {"-3", 90, "-3"},   {" 45abc", 45, " 45abc"},
    };
    // Each case empties TA_CONFIGURACION first, so it sees only its own row, which is written as
    // TIMEOUT and read back by TimeOut. Values 0, 40000 and -3 all give 90, while ' 45abc' gives
    // 45 from its leading digits. The stored row is left as it was.
    for (const Caso& c : casos) {
        gDBEstadisticas().gCnn->Execute("DELETE FROM TA_CONFIGURACION");
        if (c.valor)
            gDBEstadisticas().gCnn->Execute(
                QStringLiteral(
                    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('TIMEOUT', '%1')")
                    .arg(QString::fromLatin1(c.valor)));
        ConectarEstadisticas();
        EXPECT_EQ(TimeOutBD, c.esperado) << (c.valor ? c.valor : "(sin fila)");
        EXPECT_EQ(ValorEst("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'").toString(),
                  QString::fromLatin1(c.guardado));
        // With no row, the call inserts one holding 0 under the group BaseDeDatos, yet still uses
        // 90.
        if (!c.valor) {
            EXPECT_EQ(ValorEst("SELECT Grupo FROM TA_CONFIGURACION").toString(), "BaseDeDatos");
        }
    }
}

TEST_F(Estadisticas, BaseInalcanzableNoDiceNada) {
    QFile ini(carpeta_.Archivo("DU000ri.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Estadisticas]\r\nDbName=NO_EXISTE\r\n");
    ini.close();
    // A stale 7 proves that the failed connection still resets TimeOutBD to 90. The INI changes
    // only the database name, so the login stays the demo's.
    TimeOutBD = 7;
    ConectarEstadisticas();
    EXPECT_FALSE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(gDBEstadisticas().gDBName, "NO_EXISTE");
    EXPECT_EQ(gDBEstadisticas().gUsuario, "ZR_MIRADORES_KX");
    EXPECT_EQ(TimeOutBD, 90);
}

TEST(ExtraerServidor, Casos) {
    const std::pair<const char*, const char*> casos[] = {
        {"HOST", "HOST"},     {"HOST:1433", "HOST"}, {"tcp/HOST:1433", "HOST"},
        {"a/b/c", "b/c"},     {":1433", ""},         {"", ""},
        {" HOST ", " HOST "},
    };
    // Everything up to the first slash is dropped, and so is everything from the colon on: 'a/b/c'
    // keeps 'b/c', ':1433' leaves nothing, and spaces are kept.
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(ExtraerServidor(QString::fromLatin1(entrada)), QString::fromLatin1(salida))
            << entrada;
}

} // namespace
