/*
 * Gives every start-up test a temporary program folder, a fixed machine pc1 and user ana, TEMP and
 * TMP pointed at that folder, and helpers to create demo databases, write BASES.TXT and
 * DU000ri.INI, read QVERR.LOG and count rows. Reiniciar clears the database instances, the
 * progress banner, the lookup facade and the session globals. SetUp and TearDown both call it, and
 * tests call it again between two starts in one test so that the second start does not find the
 * first one's connection or login.
 */
#pragma once
// Start-up tests: a program folder with the demo databases, a fixed machine and user, the
// shared handler's log in the test's folder, and every program-wide value reset.
#include "core/Dll_Display.h"
#include "core/Inicio.h"
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "data/RegistroBases.h"
#include "demo/GeneradorDemo.h"
#include "lookup/Lib_ClsCons3.h"
#include "tests/comun/Arnes.h"

#include <QFile>
#include <gtest/gtest.h>

namespace inicio {

class PruebaInicio : public ::testing::Test {
protected:
    void SetUp() override {
        Reiniciar();
        plataforma::FijarNombreEquipo(QStringLiteral("pc1"));
        plataforma::FijarNombreUsuario(QStringLiteral("ana"));
        plataforma::FijarVariableEntorno(QStringLiteral("TEMP"), carpeta.Ruta());
        plataforma::FijarVariableEntorno(QStringLiteral("TMP"), carpeta.Ruta());
        EstablecerLineaComando(QString());
    }
    void TearDown() override {
        Reiniciar();
        EstablecerLineaComando(std::nullopt);
        plataforma::FijarNombreEquipo(QString());
        plataforma::FijarNombreUsuario(QString());
        plataforma::FijarVariableEntorno(QStringLiteral("TEMP"), QString());
        plataforma::FijarVariableEntorno(QStringLiteral("TMP"), QString());
    }
    static void Reiniciar() {
        ReiniciarInstanciasDB();
        ReiniciarCartelProgreso();
        ReiniciarLibConsultas();
        UsuarioActual.clear();
        ClaveActual.clear();
        CajaActual.clear();
        ParametroAdicional.clear();
        ParametroMenu.clear();
        ConnStringDSN.clear();
        gRutaBasesRegistro.clear();
    }
    void CrearDemo(const QString& nombre = QStringLiteral("DEMO")) {
        QString error;
        // An ASSERT inside a helper ends only the helper, so the calling test goes on after a
        // failed demo creation.
        ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), 1, &error, nombre)) << error.toStdString();
    }
    // The registry exists, so "Conectar" registers nothing.
    void CrearRegistroVacio() {
        QFile f(carpeta.Archivo(QStringLiteral("BASES.TXT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void EscribirIni(const QByteArray& texto) {
        QFile f(carpeta.Archivo(QStringLiteral("DU000ri.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    QString Log() const {
        QFile f(carpeta.Archivo(QStringLiteral("QVERR.LOG")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Rows of a table of the main connection's database.
    long Filas(const QString& tabla) {
        auto rs = gDBPrincipal().gCnn->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
        // The count is the first column of the single row returned.
        return rs->operator[](0).toInt();
    }
    // The flag false and the 3 are the same for every test. cadena and conexion are locals, so
    // nothing the call leaves in them reaches the test.
    void Iniciar(const QString& parametros) {
        QString cadena = parametros;
        QString conexion;
        IniciarAplicacion(false, cadena, conexion, 3);
    }

    pruebas::CarpetaProgramaTemporal carpeta;
};

} // namespace inicio
