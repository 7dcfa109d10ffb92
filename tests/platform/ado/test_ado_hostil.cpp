// The ADO layer's connection to the embedded store under faults: another process's lock,
// a lost link inside a transaction, a statement that cannot be read.
#include "platform/ado/Ado.h"
#include "platform/ado/Dialecto.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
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
