// The embedded store's transactions and keys as the system relies on them: a savepoint rolled
// back inside a transaction keeps the outer work; a key differing only in letter case or
// trailing blanks is a duplicate.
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

class TransaccionesYClaves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(carpeta.Ruta()).mkpath(QStringLiteral("datos")));
        sqlite3* db = nullptr;
        const QByteArray ruta =
            QFile::encodeName(carpeta.Archivo(QStringLiteral("datos/BASE.sqlite")));
        ASSERT_EQ(sqlite3_open(ruta.constData(), &db), SQLITE_OK);
        ASSERT_EQ(RegistrarExtensionesSqlite(db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         // The users' table keyed as the suite's: name and program.
                         "CREATE TABLE TA_USUARIOS (NOMBRE TEXT NOT NULL COLLATE SQLSERVER, "
                         "SISTEMA TEXT NOT NULL COLLATE SQLSERVER, PRIMARY KEY (NOMBRE, SISTEMA));"
                         "INSERT INTO TA_USUARIOS VALUES ('Ana', 'du000ri');"
                         "CREATE TABLE T (X INTEGER);"
                         "CREATE TABLE RP_PROCEDIMIENTOS (NOMBRE TEXT PRIMARY KEY COLLATE "
                         "SQLSERVER, CUERPO TEXT NOT NULL);"
                         "INSERT INTO RP_PROCEDIMIENTOS VALUES ('SP_DOS', "
                         "'INSERT INTO T VALUES (?1); INSERT INTO TA_USUARIOS VALUES (''ANA'', "
                         "''du000ri'')')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        cn = Connection::Crear();
        cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =BASE;UId=u;Pwd=p;"));
    }
    int Contar(const char* sql) {
        return cn->Execute(QString::fromLatin1(sql))->operator[](0).toInt();
    }
    pruebas::CarpetaProgramaTemporal carpeta;
    ConnectionPtr cn;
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

TEST_F(TransaccionesYClaves, UnPuntoDeGuardadoDeshechoConservaElTrabajoDeAfuera) {
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    // A stored procedure that fails inside the caller's transaction undoes only its own work.
    EXPECT_EQ(Capturar([&] { cn->Execute(QStringLiteral("EXEC SP_DOS 2")); }).NativeError,
              Nativos::ClaveDuplicada);
    // And a savepoint written out does the same.
    cn->Execute(QStringLiteral("SAVEPOINT p; INSERT INTO T VALUES (3); ROLLBACK TO p"));
    cn->Execute(QStringLiteral("INSERT INTO T VALUES (4)"));
    cn->CommitTrans();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM T WHERE X IN (1, 4)"), 2);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM T WHERE X IN (2, 3)"), 0);
}

TEST_F(TransaccionesYClaves, UnNombreQueSoloDifiereEnMayusculasEsClaveDuplicada) {
    for (const char* nombre : {"ANA", "ana", "Ana  "}) {
        SCOPED_TRACE(nombre);
        const ErrorVB e = Capturar([&] {
            cn->Execute(QStringLiteral("INSERT INTO TA_USUARIOS VALUES ('%1', 'DU000RI')")
                            .arg(QString::fromLatin1(nombre)));
        });
        EXPECT_EQ(e.NativeError, Nativos::ClaveDuplicada);
        EXPECT_EQ(e.Number, Errores::ViolacionIntegridad);
    }
    cn->Execute(QStringLiteral("INSERT INTO TA_USUARIOS VALUES ('Ana', 'VEXO')"));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TA_USUARIOS"), 2);
}
