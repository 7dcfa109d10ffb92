// The ADO layer's connection to the embedded store under faults: another process's lock,
// a lost link inside a transaction, a statement that cannot be read.
#include "platform/ado/Ado.h"
#include "platform/ado/Dialecto.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using plataforma::ErrorVB;

namespace {

class AdoHostil : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(carpeta.Ruta()).mkpath(QStringLiteral("datos")));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Ruta()).constData(), &db), SQLITE_OK);
        ASSERT_EQ(ado::RegistrarExtensionesSqlite(db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (x INTEGER); INSERT INTO T VALUES (1)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    QString Ruta() const { return carpeta.Archivo(QStringLiteral("datos/BASE.sqlite")); }
    static QString Cadena() {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =BASE;UId=u;Pwd=p;");
    }
    pruebas::CarpetaProgramaTemporal carpeta;
};

template <typename F> ErrorVB Capturar(F&& f) {
    try {
        f();
    } catch (const ErrorVB& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return {};
}

} // namespace

// An exclusive lock of another process: the database is busy (not a failed login), and the
// wait is the connection's time-out, not a fixed one.
TEST_F(AdoHostil, BaseBloqueadaEstaOcupadaNoEsUnLoginFallido) {
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Ruta()).constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "INSERT INTO T VALUES (2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto cn = Connection::Crear();
    cn->SetCommandTimeout(1);
    const ErrorVB e = Capturar([&] { cn->Open(Cadena()); });
    EXPECT_EQ(e.NativeError, Nativos::BaseEnUso);
    EXPECT_TRUE(e.Description.contains(QStringLiteral("one user at a time")));
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    cn->Open(Cadena());
    EXPECT_EQ(cn->State(), adStateOpen);
}

// A NUL ends nothing early and stalls nothing: the statement is refused before it runs.
TEST_F(AdoHostil, NulEnLaSentenciaNoCorreNiSeCuelga) {
    auto cn = Connection::Crear();
    cn->Open(Cadena());
    const QString nul(QChar(u'\0'));
    const ErrorVB e = Capturar([&] { cn->Execute(QStringLiteral("DELETE FROM T") + nul); });
    EXPECT_EQ(e.NativeError, Nativos::Sintaxis);
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"))->operator[](0).toInt(), 1);
}

// The link lost inside a transaction: its work is gone, nothing after it runs on its own
// (not even after reopening), and only ending the transaction lets work go on.
TEST_F(AdoHostil, TransaccionPerdidaConElEnlace) {
    auto cn = Connection::Crear();
    cn->Open(Cadena());
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    cn->ProgramarFallos(1);
    EXPECT_EQ(
        Capturar([&] { cn->Execute(QStringLiteral("INSERT INTO T VALUES (3)")); }).NativeError,
        Nativos::ConexionPerdida);
    ASSERT_EQ(cn->GetErrors().Count(), 2);
    EXPECT_EQ(cn->GetErrors()[1].NativeError, Nativos::TransaccionPerdida);
    cn->Close();
    cn->Open(Cadena());
    EXPECT_EQ(
        Capturar([&] { cn->Execute(QStringLiteral("INSERT INTO T VALUES (4)")); }).NativeError,
        Nativos::TransaccionPerdida);
    EXPECT_EQ(Capturar([&] { cn->BeginTrans(); }).NativeError, Nativos::TransaccionPerdida);
    cn->RollbackTrans();
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"))->operator[](0).toInt(), 1);
    // A transaction that ends before the loss leaves nothing behind.
    cn->BeginTrans();
    cn->CommitTrans();
    cn->ProgramarFallos(1);
    Capturar([&] { cn->Execute(QStringLiteral("SELECT 1")); });
    EXPECT_FALSE(cn->TransaccionPerdida());
}

TEST(AdoErrores, SoloUnFalloDeRedEsConexionPerdida) {
    EXPECT_TRUE(EsConexionPerdida(Nativos::ConexionPerdida, QString()));
    EXPECT_TRUE(EsConexionPerdida(0, QStringLiteral("08S01")));
    EXPECT_FALSE(EsConexionPerdida(50000, QStringLiteral("42000")));
    EXPECT_FALSE(EsConexionPerdida(0, QString()));
}

namespace {

// The file the statement below cuts short, and the row at which it does.
QByteArray gArchivoACortar;
constexpr int kFilaDelCorte = 10;

void CortarArchivo(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_int(v[0]) == kFilaDelCorte) {
        QFile f(QFile::decodeName(gArchivoACortar));
        f.resize(4096); // its first page only, as a copy or a cleanup cut short would leave it
    }
    sqlite3_result_int(ctx, 1);
}

// Every connection opened while a test runs gets CORTAR_ARCHIVO(n) and a cache of a few pages,
// so that the rows after the cut are read from the file.
int RegistrarCorte(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_exec(db, "PRAGMA cache_size=8", nullptr, nullptr, nullptr);
    return sqlite3_create_function(db, "CORTAR_ARCHIVO", 1, SQLITE_UTF8, nullptr, CortarArchivo,
                                   nullptr, nullptr);
}

} // namespace

// Another program truncating the database file during a long statement: the statement fails with
// the database's error and the program goes on (a file mapped into memory would end it with
// SIGBUS instead). The statement cuts the file itself at a fixed row, so the moment never varies;
// both ways of reading a result (whole, or a row at a time) are tried.
TEST_F(AdoHostil, ArchivoTruncadoDuranteUnaLecturaEsUnErrorNoUnaCaida) {
    const QString sql = QStringLiteral("SELECT N, LENGTH(B) FROM GRANDE WHERE CORTAR_ARCHIVO(N) "
                                       "= 1 ORDER BY N");
    const struct {
        const char* como;
        std::function<long(const ConnectionPtr&)> leer; // rows read before the failure
    } casos[] = {
        {"Execute", [&](const ConnectionPtr& cn) { return cn->Execute(sql)->RecordCount(); }},
        {"ExecuteFilas",
         [&](const ConnectionPtr& cn) {
             long filas = 0;
             Command cmd;
             cmd.SetActiveConnection(cn);
             cmd.SetCommandText(sql);
             cmd.ExecuteFilas([&](const QVector<QVariant>&) { ++filas; });
             return filas;
         }},
    };
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(RegistrarCorte));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.como);
        // 4,000 rows of 1,000 bytes: about a thousand pages after the cut.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Ruta()).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "DROP TABLE IF EXISTS GRANDE; CREATE TABLE GRANDE (N INTEGER "
                               "PRIMARY KEY, B BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < 4000) INSERT INTO GRANDE SELECT i, "
                               "zeroblob(1000) FROM n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        gArchivoACortar = QFile::encodeName(Ruta());
        auto cn = Connection::Crear();
        cn->Open(Cadena());
        long filas = -1;
        const ErrorVB e = Capturar([&] { filas = c.leer(cn); });
        EXPECT_EQ(filas, -1) << "the statement ended as if nothing had happened";
        EXPECT_FALSE(e.Description.isEmpty());
        EXPECT_NE(e.NativeError, 0);
        ASSERT_EQ(cn->GetErrors().Count(), 1);
        EXPECT_EQ(cn->GetErrors()[0].Description, e.Description);
        cn->Close();
        // The next test gets its table back.
        for (const char* resto : {"", "-wal", "-shm"})
            QFile::remove(Ruta() + QLatin1String(resto));
        SetUp();
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(RegistrarCorte));
}
