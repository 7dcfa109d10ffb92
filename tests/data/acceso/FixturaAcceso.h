/*
 * Gives each connection-dialog test a clean start: a new temporary program folder, reset database
 * instances, cleared login and registry globals, and a starter and a document opener replaced by
 * lambdas that only record their calls into iniciados and abiertos. TearDown puts back the default
 * starter and opener and resets the instances again, so no recorder outlives its test. LineasBases
 * reads the BASES.TXT registry back line by line, and AbrirPrincipal opens the main connection on
 * an embedded database in the folder so tests can check that it survives the dialog.
 */
#pragma once
// The connection dialog's tests: a fresh program folder, fresh program-wide instances, a
// recording program starter and a recording document opener.
#include "core/Lanzador.h"
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "data/RegistroBases.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace acceso {

class PruebaAcceso : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciarInstanciasDB();
        UsuarioActual.clear();
        ClaveActual.clear();
        gRutaBasesRegistro.clear();
        gPuertoBasesRegistro.clear();
        // Nothing is started; the recorder keeps the request and reports process id 4242.
        EstablecerIniciadorProgramas([this](const ProgramaIniciado& p) {
            iniciados.push_back(p);
            return qint64(4242);
        });
        // The recorded text is the path and the show mode joined by " | ", which is what the tests
        // compare against.
        EstablecerAbridorDocumentos([this](const QString& ruta, int mostrar) {
            abiertos.push_back(ruta + QStringLiteral(" | ") + QString::number(mostrar));
            return 42;
        });
    }
    void TearDown() override {
        EstablecerIniciadorProgramas({});
        EstablecerAbridorDocumentos({});
        ReiniciarInstanciasDB();
        gRutaBasesRegistro.clear();
    }

    QString RutaBases() const { return carpeta.Archivo(QStringLiteral("BASES.TXT")); }
    // The registry is split on CRLF, and the one empty piece after the final line break is
    // dropped; a missing file gives an empty list rather than a failure.
    QStringList LineasBases() const {
        QFile f(RutaBases());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lineas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.pop_back();
        return lineas;
    }
    // Opens the main connection on an embedded database of the folder.
    void AbrirPrincipal(const QString& base) {
        DB_Dll& p = gDBPrincipal();
        p.gServidor = QStringLiteral("(local)");
        // The embedded database uses its own name as database, user and password.
        p.gDBName = p.gUsuario = p.gUserPassWord = base;
        p.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(p.gOpenFlag);
    }

    pruebas::CarpetaProgramaTemporal carpeta;
    std::vector<ProgramaIniciado> iniciados;
    QStringList abiertos;
};

} // namespace acceso
