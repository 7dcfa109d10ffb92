#pragma once
// Support of the key-lookup, quoting and schema tests: a small embedded database in the
// test's program folder, the main instance opened on it, and the statement last sent.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// Reads what the members keep of the statement they last sent.
struct AccesoPruebasClaves {
    static QString Ultima(const DB_Dll& db) { return db.ultimaSentenciaClaves_; }
};

namespace claves {

using pruebas::CadenaLocal;
using pruebas::CrearBase;

// The fixture: a keyed table with text, number, date and flag columns, an empty table, the
// article view's shape, and a table for column additions.
inline QStringList SentenciasFixtura() {
    return {
        QStringLiteral("CREATE TABLE TA_X (Codigo TEXT PRIMARY KEY COLLATE SQLSERVER, "
                       "Nombre TEXT COLLATE SQLSERVER, Numero INTEGER, Importe REAL, "
                       "Fecha TEXT, activo INTEGER, Nota TEXT COLLATE SQLSERVER)"),
        QStringLiteral("INSERT INTO TA_X VALUES ('  12', 'Doce', 12, 12.5, '2026-03-01', 1, NULL)"),
        QStringLiteral("INSERT INTO TA_X VALUES ('ABC', 'Letras', 0, 0, '2026-03-02', 0, 'x')"),
        QStringLiteral("INSERT INTO TA_X VALUES ('O''BRIEN', 'Irlandés', 7, 7.25, "
                       "'2026-03-01 10:30:00', 1, NULL)"),
        QStringLiteral("CREATE TABLE TA_VACIA (Codigo TEXT COLLATE SQLSERVER, Numero INTEGER)"),
        QStringLiteral("CREATE TABLE TA_T (Codigo TEXT COLLATE SQLSERVER)"),
        QStringLiteral("CREATE TABLE V_MA_ARTICULOS (idarticulo TEXT COLLATE SQLSERVER, "
                       "DESCRIPCION TEXT COLLATE SQLSERVER)"),
        QStringLiteral("INSERT INTO V_MA_ARTICULOS VALUES ('0999', '0 uno'), ('0100', '0 dos'), "
                       "('  50', '0 tres'), ('  12', '0 cuatro')"),
        QStringLiteral("CREATE TABLE TA_Z (Codigo TEXT COLLATE SQLSERVER)"),
        QStringLiteral("INSERT INTO TA_Z VALUES ('A')"),
    };
}

inline const QString kBase = QStringLiteral("Claves");

// Fresh program-wide instances and a fixture database for every test; the main instance is
// opened on it as an administrator (statements only lose their "@Admin_" markers).
class PruebaClaves : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciarInstanciasDB();
        UsuarioActual.clear();
        ClaveActual.clear();
        SSConfidencialidad = false;
        CrearBase(carpeta, kBase, SentenciasFixtura());
    }
    void TearDown() override { ReiniciarInstanciasDB(); }

    DB_Dll& AbrirPrincipal() {
        DB_Dll& db = gDBPrincipal();
        db.gServidor = QStringLiteral("(local)");
        db.gDBName = kBase;
        db.gUsuario = kBase;
        db.gUserPassWord = kBase;
        db.OpenServerADODB(false, 3, QString(), false, true);
        EXPECT_TRUE(db.gOpenFlag);
        EXPECT_TRUE(db.gEsAdmin);
        return db;
    }

    pruebas::CarpetaProgramaTemporal carpeta;
};

} // namespace claves
