// The version the generator writes into the demo databases, and the rebuilding of databases
// that are missing or older, as `make demo` asks for it (crear_demo --si-hace-falta).
#include "demo/GeneradorDemo.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QDate kHasta(2026, 3, 15);

QString Ruta(const pruebas::CarpetaProgramaTemporal& carpeta, const char* base) {
    return carpeta.Archivo(QStringLiteral("datos/%1.sqlite").arg(QLatin1String(base)));
}

// Runs statements straight on a database file, as an older build's files are made.
void EjecutarEn(const QString& ruta, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A table the generator never writes: it survives only where the database was left alone.
bool TieneMarca(const QString& ruta) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const bool hay =
        sqlite3_exec(db, "SELECT 1 FROM MARCA_PRUEBA", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return hay;
}

// What a case does to a database of a current demo.
enum class Cambio { Ninguno, Anterior, Falta, NoEsBase };

demo::OpcionesDemo Opciones() {
    demo::OpcionesDemo op;
    op.hasta = kHasta;
    return op;
}

} // namespace

TEST(VersionDemo, ElGeneradorLaEscribeEnLasDosBases) {
    pruebas::CarpetaProgramaTemporal carpeta;
    EXPECT_EQ(demo::VersionDeBase(Ruta(carpeta, "DEMO")), 0); // missing
    QString error;
    ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), Opciones(), &error)) << error.toStdString();
    EXPECT_GE(demo::VersionDemo, 1); // databases of builds without versions read as 0
    EXPECT_EQ(demo::VersionDeBase(Ruta(carpeta, "DEMO")), demo::VersionDemo);
    EXPECT_EQ(demo::VersionDeBase(Ruta(carpeta, "ZR_MIRADORES_KX")), demo::VersionDemo);
    EXPECT_TRUE(demo::DemoVigente(carpeta.Ruta()));
    EXPECT_FALSE(demo::DemoVigente(carpeta.Ruta(), QStringLiteral("OTRA")));
}

TEST(VersionDemo, SeReescribeSoloLoQueFaltaOEsAnterior) {
    const QByteArray anterior =
        "PRAGMA user_version = " + QByteArray::number(demo::VersionDemo - 1) + ';';
    const struct {
        const char* nombre;
        const char* base; // the database the case spoils; null: none
        Cambio cambio;
        bool reescribe;
    } casos[] = {
        {"al dia", nullptr, Cambio::Ninguno, false},
        {"empresa anterior", "DEMO", Cambio::Anterior, true},
        {"estadisticas anteriores", "ZR_MIRADORES_KX", Cambio::Anterior, true},
        {"faltan estadisticas", "ZR_MIRADORES_KX", Cambio::Falta, true},
        {"empresa que no es una base", "DEMO", Cambio::NoEsBase, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        pruebas::CarpetaProgramaTemporal carpeta;
        QString error;
        ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), Opciones(), &error)) << error.toStdString();
        const QString empresa = Ruta(carpeta, "DEMO");
        EjecutarEn(empresa, "CREATE TABLE MARCA_PRUEBA (N int)");
        if (c.base) {
            const QString ruta = Ruta(carpeta, c.base);
            switch (c.cambio) {
            case Cambio::Anterior:
                EjecutarEn(ruta, anterior.constData());
                break;
            case Cambio::Falta:
                ASSERT_TRUE(QFile::remove(ruta));
                break;
            case Cambio::NoEsBase: {
                QFile archivo(ruta);
                ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
                archivo.write("no es una base de datos, pero tampoco esta vacia");
                break;
            }
            case Cambio::Ninguno:
                break;
            }
        }
        EXPECT_EQ(demo::DemoVigente(carpeta.Ruta()), !c.reescribe);

        bool creada = !c.reescribe;
        ASSERT_TRUE(demo::CrearDemoSiHaceFalta(carpeta.Ruta(), Opciones(), &error, &creada))
            << error.toStdString();
        EXPECT_EQ(creada, c.reescribe);
        // Both databases are written together, or neither is.
        EXPECT_EQ(TieneMarca(empresa), !c.reescribe);
        EXPECT_EQ(demo::VersionDeBase(empresa), demo::VersionDemo);
        EXPECT_EQ(demo::VersionDeBase(Ruta(carpeta, "ZR_MIRADORES_KX")), demo::VersionDemo);
        EXPECT_TRUE(demo::DemoVigente(carpeta.Ruta()));
    }
}

// The command `make demo` runs: it writes the databases the first time and leaves them alone
// the next.
TEST(VersionDemo, ElComandoSoloEscribeSiHaceFalta) {
    pruebas::CarpetaProgramaTemporal carpeta;
    const QString comando = QStringLiteral(RP_DIR_BINARIOS "/demo/crear_demo");
    ASSERT_TRUE(QFileInfo(comando).isExecutable()) << comando.toStdString();
    const QStringList argumentos = {QStringLiteral("--carpeta"), carpeta.Ruta(),
                                    QStringLiteral("--hasta"), QStringLiteral("2026-03-15"),
                                    QStringLiteral("--si-hace-falta")};
    const auto ejecutar = [&] {
        QProcess proceso;
        proceso.start(comando, argumentos);
        EXPECT_TRUE(proceso.waitForFinished(120000));
        EXPECT_EQ(proceso.exitCode(), 0) << proceso.readAllStandardError().toStdString();
        return QString::fromUtf8(proceso.readAllStandardOutput());
    };
    EXPECT_FALSE(ejecutar().contains(QStringLiteral("al día")));
    ASSERT_TRUE(demo::DemoVigente(carpeta.Ruta()));
    EjecutarEn(Ruta(carpeta, "DEMO"), "CREATE TABLE MARCA_PRUEBA (N int)");
    EXPECT_TRUE(ejecutar().contains(QStringLiteral("al día")));
    EXPECT_TRUE(TieneMarca(Ruta(carpeta, "DEMO")));
}
