#pragma once
// Small embedded databases for the data-access tests, made in the test's program folder.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "data/RegistroBases.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace fixtura {

using pruebas::CadenaLocal;
using pruebas::CrearBase;

// Points an instance at the embedded database without opening it.
inline void Configurar(DB_Dll& db, const QString& base) {
    db.gServidor = QStringLiteral("(local)");
    db.gDBName = base;
    db.gUsuario = base;
    db.gUserPassWord = base;
}

// Every test starts with fresh program-wide instances and settings, the registry's path
// among them (a test's folder is gone once it ends).
class PruebaDB : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciarInstanciasDB();
        UsuarioActual.clear();
        ClaveActual.clear();
        SSConfidencialidad = false;
        gRutaBasesRegistro.clear();
    }
    void TearDown() override {
        ReiniciarInstanciasDB();
        gRutaBasesRegistro.clear();
    }
    pruebas::CarpetaProgramaTemporal carpeta;
};

} // namespace fixtura
