/*
 * Gives the configuration tests a fixture whose SetUp points TEMP and TMP at a per-test folder,
 * resets the DB instances and the loaded configuration, and sets the current user to PEPE;
 * TearDown undoes each of these. Tests then build a small EMPRESA database with AbrirPequena, or
 * open another base with Abrir. They read results back through Valor and through the QVERR.LOG
 * that Log finds in the TEMP folder.
 */
#pragma once
// Fixtures of the configuration tests: a program folder with a small company database (or the
// demo company), the main connection open on it, TEMP pointing at a folder of the test, and
// the settings back at their start-up values.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "demo/GeneradorDemo.h"
#include "platform/ui/Sistema.h"
#include "tests/comun/BaseEmbebida.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pruebas {

inline const QStringList& EsquemaPequeno() {
    // Built once, on the first call. VALOR's CHECK refuses values of 40 or more characters, so a
    // write can be made to fail. ValorAux defaults to 'def', so a test can tell when that column
    // was left untouched.
    static const QStringList s = {
        "CREATE TABLE TA_CONFIGURACION (CLAVE TEXT PRIMARY KEY COLLATE SQLSERVER, "
        "VALOR TEXT COLLATE SQLSERVER CHECK (VALOR IS NULL OR length(VALOR) < 40), "
        "ValorAux TEXT COLLATE SQLSERVER DEFAULT 'def', Grupo TEXT COLLATE SQLSERVER, "
        "PoliticaNegocio INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE TA_USUARIOS (NOMBRE TEXT PRIMARY KEY COLLATE SQLSERVER, "
        "UNegocio TEXT COLLATE SQLSERVER, verproforma INTEGER NOT NULL DEFAULT 0, "
        "Administrador INTEGER NOT NULL DEFAULT 1)",
        "CREATE TABLE TA_UNIDADNEGOCIO (codigo TEXT PRIMARY KEY COLLATE SQLSERVER, "
        "razon_social TEXT COLLATE SQLSERVER, CUIT TEXT COLLATE SQLSERVER, PDV TEXT COLLATE "
        "SQLSERVER)",
        "CREATE VIEW V_TA_UNIDADNEGOCIO AS SELECT * FROM TA_UNIDADNEGOCIO",
    };
    return s;
}

class ConBase : public ::testing::Test {
protected:
    void SetUp() override {
        plataforma::FijarVariableEntorno(QStringLiteral("TEMP"), temporal_.path());
        plataforma::FijarVariableEntorno(QStringLiteral("TMP"), temporal_.path());
        ReiniciarInstanciasDB();
        ReiniciarConfiguracionCargada();
        UsuarioActual = QStringLiteral("PEPE");
    }
    void TearDown() override {
        ReiniciarInstanciasDB();
        ReiniciarConfiguracionCargada();
        UsuarioActual.clear();
        plataforma::FijarVariableEntorno(QStringLiteral("TEMP"), QString());
        plataforma::FijarVariableEntorno(QStringLiteral("TMP"), QString());
    }

    DB_Dll& Abrir(const QString& base) {
        DB_Dll& db = gDBPrincipal();
        db.gServidor = QStringLiteral("(local)");
        db.gDBName = db.gUsuario = db.gUserPassWord = base;
        db.OpenServerADODB(false, 3, QString(), false, true);
        EXPECT_TRUE(db.gOpenFlag);
        return db;
    }
    // The small database with the given statements run after its schema.
    DB_Dll& AbrirPequena(const QStringList& filas = {}) {
        // CrearBase runs the schema first and then filas, so the test's inserts can rely on the
        // tables existing.
        CrearBase(carpeta_, QStringLiteral("EMPRESA"), EsquemaPequeno() + filas);
        return Abrir(QStringLiteral("EMPRESA"));
    }
    QVariant Valor(DB_Dll& db, const QString& sql) {
        auto rs = db.gCnn->Execute(sql);
        // A closed recordset (a statement that returns no rows) or one with no rows gives a null
        // QVariant instead of a read of column 0.
        return rs->State() == ado::adStateOpen && !rs->EOF_() ? (*rs)[0] : QVariant();
    }
    QByteArray Log() const {
        QFile f(temporal_.filePath(QStringLiteral("QVERR.LOG")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    CarpetaProgramaTemporal carpeta_;
    QTemporaryDir temporal_;
};

} // namespace pruebas
