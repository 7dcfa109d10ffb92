// Changes through an updatable recordset (AddNew, SetValue, Update, Delete), on the embedded
// store and through the ODBC back end (the SQLite ODBC driver standing in for a server).
#include "platform/ado/Ado.h"
#include "tests/comun/BaseEmbebida.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using plataforma::ErrorVB;

namespace {

// Schema script run on both back ends. TA_CFG has a primary key and defaults for ValorAux and
// PoliticaNegocio. SIN_CLAVE has no key and two rows that share A = 'x', so an update or delete
// there can only tell them apart by B, which is NULL in one of them. Statements end in ';' because
// the embedded path splits the script on it.
const char* const kEsquema =
    "CREATE TABLE TA_CFG (CLAVE VARCHAR(40) PRIMARY KEY, VALOR VARCHAR(100), "
    "ValorAux VARCHAR(100) DEFAULT 'aux', PoliticaNegocio INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE SIN_CLAVE (A VARCHAR(10), B INTEGER);"
    "INSERT INTO TA_CFG (CLAVE, VALOR) VALUES ('UNO', '1');"
    "INSERT INTO SIN_CLAVE VALUES ('x', 1);"
    "INSERT INTO SIN_CLAVE VALUES ('x', NULL);";

// Returns the Number of the ErrorVB thrown by f, or 0 when f returns normally. Exceptions of other
// types pass through and fail the test. The 0 result lets EXPECT_NE(..., 0) check that some error
// was raised without naming which one.
long codigoDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorVB& e) {
        return e.Number;
    }
    return 0;
}

// When the parameter is true, the database is built as an SQLite file and opened through an
// MSDASQL/ODBC string. When it is false, the embedded base is built in a temporary program folder.
// INSTANTIATE_TEST_SUITE_P runs every test once for each value.
class Actualizable : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            const QString archivo = dir_.filePath("odbc.db");
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, kEsquema, nullptr, nullptr, nullptr), SQLITE_OK);
            // sqlite3_exec runs the script in autocommit, so the schema is already written when
            // this handle closes and the file is handed to the ODBC connection.
            sqlite3_close(db);
            cn_->Open("Provider=MSDASQL;Driver=SQLite3;Database=" + archivo + ";");
        } else {
            // The embedded helper takes one statement per list item, so the script is split on
            // ';'. SkipEmptyParts drops the empty piece after the trailing ';'.
            pruebas::CrearBase(carpeta_, "BASE",
                               QString::fromLatin1(kEsquema).split(u';', Qt::SkipEmptyParts));
            cn_->Open(pruebas::CadenaLocal("BASE"));
        }
    }

    // A dynamic cursor is opened so the recordset can be written. The lock defaults to optimistic,
    // and tests pass adLockReadOnly to check that writes are refused.
    RecordsetPtr Abrir(const QString& sql, long lock = adLockOptimistic) {
        auto rs = std::make_shared<Recordset>();
        rs->Open(sql, cn_, adOpenDynamic, lock);
        return rs;
    }

    // Returns the first column of the first row, or a null QVariant when no row comes back. A
    // missing row and a NULL column therefore both read as null.
    QVariant Valor(const QString& sql) {
        auto rs = cn_->Execute(sql);
        return rs->EOF_() ? QVariant() : (*rs)[0];
    }

    // dir_ holds the ODBC database file. It is declared before cn_, so it is destroyed after the
    // connection that uses the file.
    QTemporaryDir dir_;
    pruebas::CarpetaProgramaTemporal carpeta_;
    ConnectionPtr cn_ = Connection::Crear();
};

TEST_P(Actualizable, AltaModificacionYBaja) {
    // Key 'DOS' does not exist yet, so the recordset opens empty and AddNew starts from BOF.
    auto rs = Abrir("SELECT * FROM TA_CFG WHERE CLAVE = 'DOS'");
    ASSERT_TRUE(rs->BOF());
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), adEditAdd);
    rs->SetValue("Clave", "DOS");
    rs->SetValue("Valor", "it's 2");
    // The bool true goes into the INTEGER column and is read back as 1 further down.
    rs->SetValue("PoliticaNegocio", true);
    rs->Update();
    EXPECT_EQ(rs->EditMode(), adEditNone);
    // After Update the new row stays current. It is read as "VALOR" although it was set as
    // "Valor", so field names ignore case.
    EXPECT_EQ((*rs)["VALOR"].toString(), "it's 2");
    rs->Close();
    // Unassigned columns keep their defaults; the quote travels as a value.
    EXPECT_EQ(Valor("SELECT VALOR FROM TA_CFG WHERE CLAVE = 'DOS'").toString(), "it's 2");
    EXPECT_EQ(Valor("SELECT ValorAux FROM TA_CFG WHERE CLAVE = 'DOS'").toString(), "aux");
    EXPECT_EQ(Valor("SELECT PoliticaNegocio FROM TA_CFG WHERE CLAVE = 'DOS'").toInt(), 1);

    rs = Abrir("SELECT * FROM TA_CFG WHERE CLAVE = 'DOS'");
    rs->MoveFirst();
    // An invalid QVariant writes SQL NULL. The check on 'UNO' that follows shows only the current
    // row was changed.
    rs->SetValue("VALOR", QVariant());
    rs->Update();
    rs->Close();
    EXPECT_TRUE(Valor("SELECT VALOR FROM TA_CFG WHERE CLAVE = 'DOS'").isNull());
    EXPECT_EQ(Valor("SELECT VALOR FROM TA_CFG WHERE CLAVE = 'UNO'").toString(), "1");

    rs = Abrir("SELECT * FROM TA_CFG ORDER BY CLAVE");
    ASSERT_EQ(rs->RecordCount(), 2);
    // ORDER BY CLAVE puts 'DOS' before 'UNO', so the first row is the one deleted. The deleted row
    // cannot be read until the cursor moves.
    rs->Delete(); // DOS
    EXPECT_EQ(codigoDe([&] { (*rs)["CLAVE"]; }), Errores::BofEof);
    rs->MoveNext();
    EXPECT_EQ((*rs)["CLAVE"].toString(), "UNO");
    rs->Close();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TA_CFG").toInt(), 1);
}

TEST_P(Actualizable, TablaSinClaveUsaLosValoresLeidos) {
    auto rs = Abrir("SELECT * FROM SIN_CLAVE ORDER BY B");
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->MoveLast(); // ('x', 1); the null one sorts first
    // Changing B from 1 to 7 has to find ('x', 1) through both columns, because A alone matches
    // both rows.
    rs->SetValue("B", 7);
    rs->Update();
    rs->MoveFirst(); // ('x', NULL): matched with IS NULL
    rs->Delete();
    rs->Close();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM SIN_CLAVE").toInt(), 1);
    EXPECT_EQ(Valor("SELECT B FROM SIN_CLAVE").toInt(), 7);
}

TEST_P(Actualizable, FallosAlModoDeAdo) {
    auto soloLectura = Abrir("SELECT * FROM TA_CFG", adLockReadOnly);
    EXPECT_EQ(codigoDe([&] { soloLectura->AddNew(); }), Errores::NoSoportado);

    // A row changed behind the recordset is not found again.
    auto rs = Abrir("SELECT * FROM TA_CFG");
    // Renames the only key from 'UNO' to 'OTRA', so the key the recordset read no longer matches
    // any row.
    cn_->Execute("UPDATE TA_CFG SET CLAVE = 'OTRA'");
    rs->SetValue("VALOR", "9");
    EXPECT_EQ(codigoDe([&] { rs->Update(); }), Errores::FilaNoLocalizada);
    // A pending row blocks Close until it is cancelled.
    EXPECT_EQ(codigoDe([&] { rs->Close(); }), Errores::OperacionNoPermitida);
    rs->CancelUpdate();
    // CancelUpdate puts back the value read when the recordset was opened, not the pending "9".
    EXPECT_EQ((*rs)["VALOR"].toString(), "1");
    rs->Close();

    // A duplicate key is the provider's error, left in Errors.
    rs = Abrir("SELECT * FROM TA_CFG");
    rs->AddNew();
    rs->SetValue("CLAVE", "OTRA");
    // 'OTRA' already exists after the UPDATE above, so this insert collides with the primary key.
    EXPECT_NE(codigoDe([&] { rs->Update(); }), 0);
    EXPECT_EQ(cn_->GetErrors().Count(), 1);
    rs->CancelUpdate();
    // The cancelled new row never joins the recordset, so the count stays at the one row read.
    EXPECT_EQ(rs->RecordCount(), 1);

    // Joins and unknown names leave no single table to write.
    auto junta = Abrir("SELECT * FROM TA_CFG a, SIN_CLAVE b");
    junta->AddNew();
    junta->SetValue("A", "z");
    EXPECT_EQ(codigoDe([&] { junta->Update(); }), Errores::NoSoportado);
    junta->CancelUpdate();
}

// The name generator gives each instance the suffix Embebido or Odbc instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(AmbosOrigenes, Actualizable, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Odbc" : "Embebido"; });

} // namespace
