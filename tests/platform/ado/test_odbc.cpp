// The ODBC back end for real: the SQLite ODBC driver registered as "SQLite3" stands in for
// a server, reached through OLE DB's ODBC provider form and through a data source named as
// the server; FreeTDS is tried against a port where nothing listens.
#include "platform/ado/Ado.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using plataforma::ErrorVB;

// The ODBC drivers keep a few blocks of their data-source settings to the end of the
// process; those leaks are the drivers', not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsqlite3odbc.so\nleak:libtdsodbc.so\n";
}
// The frame-pointer unwinder stops inside the unloaded driver; the slow one reaches the
// driver's name that the suppressions above match.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

namespace {

template <typename F> ErrorVB capturar(F&& f) {
    try {
        f();
    } catch (const ErrorVB& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return {};
}

class Odbc : public ::testing::Test {
protected:
    void SetUp() override {
        archivo = dir.filePath("odbc.db");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE TA_ART (CODIGO VARCHAR(10) PRIMARY KEY, "
                               "DESCRIPCION VARCHAR(40), PRECIO DOUBLE, STOCK INTEGER);"
                               "INSERT INTO TA_ART VALUES ('A1', 'Tornillo ñandú', 1.25, 10);"
                               "INSERT INTO TA_ART VALUES ('A2', '', NULL, NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    QString CadenaDriver() const {
        return "Provider=MSDASQL;Driver=SQLite3;Database=" + archivo + ";";
    }
    QTemporaryDir dir;
    QString archivo;
};

} // namespace

TEST_F(Odbc, LeeValoresTipados) {
    auto cn = Connection::Crear();
    cn->Open(CadenaDriver());
    EXPECT_EQ(cn->TipoOrigen(), "odbc");
    auto rs = cn->Execute("SELECT CODIGO, DESCRIPCION, PRECIO, STOCK FROM TA_ART ORDER BY CODIGO");
    ASSERT_EQ(rs->RecordCount(), 2);
    const Fields& f = rs->GetFields();
    EXPECT_EQ(f["codigo"].Value().toString(), "A1");
    EXPECT_EQ(f["DESCRIPCION"].Value().toString(), QString::fromUtf8("Tornillo ñandú"));
    EXPECT_DOUBLE_EQ(f["PRECIO"].Value().toDouble(), 1.25);
    EXPECT_EQ(f["STOCK"].Value().toInt(), 10);
    EXPECT_EQ(f["PRECIO"].Type(), adDouble);
    EXPECT_EQ(f["STOCK"].Type(), adInteger);
    EXPECT_TRUE(f["CODIGO"].Type() == adVarChar || f["CODIGO"].Type() == adVarWChar);
    rs->MoveNext();
    EXPECT_FALSE(f["DESCRIPCION"].Value().isNull());
    EXPECT_EQ(f["DESCRIPCION"].Value().toString(), "");
    EXPECT_TRUE(f["PRECIO"].Value().isNull());
    // Read whole: moving back works on a forward-only source.
    rs->MoveFirst();
    EXPECT_EQ(f["CODIGO"].Value().toString(), "A1");

    long afectados = 0;
    cn->Execute("UPDATE TA_ART SET STOCK = 5", &afectados);
    EXPECT_EQ(afectados, 2);
    auto tablas = cn->OpenSchema(adSchemaTables, {QVariant(), QVariant(), "ta_art"});
    EXPECT_EQ(tablas->RecordCount(), 1);
    auto cols = cn->OpenSchema(adSchemaColumns, {QVariant(), QVariant(), "TA_ART", "precio"});
    ASSERT_EQ(cols->RecordCount(), 1);
    EXPECT_EQ(cols->GetFields()["DATA_TYPE"].Value().toInt(), adDouble);
}

TEST_F(Odbc, ErrorConSqlStateYNativo) {
    auto cn = Connection::Crear();
    cn->Open(CadenaDriver());
    const ErrorVB e = capturar([&] { cn->Execute("INSERT INTO TA_ART (CODIGO) VALUES ('A1')"); });
    ASSERT_EQ(cn->GetErrors().Count(), 1);
    const Error& err = cn->GetErrors()[0];
    EXPECT_EQ(err.SQLState.size(), 5);
    EXPECT_NE(err.SQLState, "00000");
    EXPECT_NE(err.NativeError, 0) << err.SQLState.toStdString() << " "
                                  << err.Description.toStdString();
    EXPECT_NE(err.NativeError, Nativos::ConexionPerdida);
    EXPECT_EQ(e.NativeError, err.NativeError);
    EXPECT_EQ(e.SQLState, err.SQLState);
    EXPECT_TRUE(err.Description.contains("UNIQUE", Qt::CaseInsensitive) ||
                err.Description.contains("constraint", Qt::CaseInsensitive))
        << err.Description.toStdString();
    cn->Execute("SELECT 1");
    EXPECT_EQ(cn->GetErrors().Count(), 0);
}

TEST_F(Odbc, TransaccionEntreLlamadas) {
    auto cn = Connection::Crear();
    cn->Open(CadenaDriver());
    cn->Execute("BEGIN TRANSACTION");
    cn->Execute("DELETE FROM TA_ART");
    cn->Execute("ROLLBACK TRANSACTION");
    EXPECT_EQ(cn->Execute("SELECT * FROM TA_ART")->RecordCount(), 2);
    cn->BeginTrans();
    cn->Execute("DELETE FROM TA_ART WHERE CODIGO = 'A2'");
    cn->CommitTrans();
    EXPECT_EQ(cn->Execute("SELECT * FROM TA_ART")->RecordCount(), 1);
}

TEST_F(Odbc, OrigenDeDatosConElNombreDelServidor) {
    const QString ini = dir.filePath("odbc.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PRUEBA_ADO]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(archivo) + "\n");
    f.close();
    const QByteArray anterior = qgetenv("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini));
    auto cn = Connection::Crear();
    // The database name goes to the data source as DATABASE; here it is the file itself.
    cn->Open("PROVIDER=SQLOLEDB;Server=prueba_ado;Database =" + archivo + ";UId=u;Pwd=p;");
    EXPECT_EQ(cn->TipoOrigen(), "odbc");
    EXPECT_EQ(cn->Execute("SELECT COUNT(*) FROM TA_ART")->GetFields()[0].Value().toInt(), 2);
    cn->Close();
    if (anterior.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", anterior);
}

TEST(OdbcRed, ServidorInalcanzableEsConexionPerdida) {
    auto cn = Connection::Crear();
    // Nothing listens on port 1 of this machine: FreeTDS cannot connect.
    const ErrorVB e = capturar(
        [&] { cn->Open("PROVIDER=SQLOLEDB;Server=127.0.0.1,1;Database =VENTAS;UId=a;Pwd=b;"); });
    EXPECT_EQ(e.Number, Errores::E_FAIL);
    ASSERT_EQ(cn->GetErrors().Count(), 1);
    EXPECT_EQ(cn->GetErrors()[0].NativeError, Nativos::ConexionPerdida);
    EXPECT_TRUE(cn->GetErrors()[0].SQLState.startsWith("08"))
        << cn->GetErrors()[0].SQLState.toStdString();
    EXPECT_EQ(cn->State(), adStateClosed);
}
