/*
 * A gtest fixture whose SetUp fixes the environment and names, resets the database instances,
 * builds the demo company in a temporary program folder and opens the main connection on it.
 * TearDown resets the same globals, and Valor runs a query and returns its first column.
 */
#pragma once
// The demo company open on the main connection, a fixed clock and computer name, the program
// called rp_tolvexa and TEMP in a folder of the test.
#include "core/ModGlobal.h"
#include "core/Trazas.h"
#include "data/DB_Dll.h"
#include "demo/GeneradorDemo.h"
#include "tests/comun/BaseEmbebida.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pruebas {

inline const QDateTime kMomento(QDate(2024, 3, 15), QTime(9, 41, 27));

class ConDemo : public ::testing::Test {
protected:
    void SetUp() override {
        plataforma::FijarVariableEntorno(QStringLiteral("TEMP"), temporal_.path());
        plataforma::FijarVariableEntorno(QStringLiteral("TMP"), temporal_.path());
        plataforma::FijarNombreEquipo(QStringLiteral("puesto-7"));
        FijarNombreProceso(QStringLiteral("rp_tolvexa"));
        // Resetting before CrearDemo keeps an earlier test's connection from being reused.
        ReiniciarInstanciasDB();
        UsuarioActual = QStringLiteral("PEPE");
        QString error;
        ASSERT_TRUE(demo::CrearDemo(carpeta_.Ruta(), 1, &error)) << error.toStdString();
        DB_Dll& db = gDBPrincipal();
        db.gServidor = QStringLiteral("(local)");
        db.gDBName = db.gUsuario = db.gUserPassWord = QStringLiteral("DEMO");
        db.OpenServerADODB(false, 3, QString(), false, true);
        ASSERT_TRUE(db.gOpenFlag);
    }
    void TearDown() override {
        ReiniciarInstanciasDB();
        UsuarioActual.clear();
        ParametroAdicional.clear();
        ReiniciarConfiguracionCargada();
        FijarNombreProceso(QString());
        plataforma::RestablecerEntorno();
    }
    QVariant Valor(const QString& sql) {
        auto rs = gDBPrincipal().gCnn->Execute(sql);
        // A query with no rows yields a null QVariant; otherwise Valor returns the first column of
        // the first row.
        return rs->EOF_() ? QVariant() : (*rs)[0];
    }

    // carpeta_ is declared first, so it is built before, and destroyed after, the temporary folder
    // and the clock.
    pruebas::CarpetaProgramaTemporal carpeta_;
    QTemporaryDir temporal_;
    pruebas::RelojFijo reloj_{kMomento};
};

} // namespace pruebas
