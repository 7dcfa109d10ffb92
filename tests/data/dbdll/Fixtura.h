#pragma once
// Small embedded databases for the data-access tests, made in the test's program folder.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace fixtura {

inline QString CadenaLocal(const QString& base) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =%1;UId=%1;Pwd=%1;").arg(base);
}

// Creates <program folder>/datos/<base>.sqlite and runs the statements on it.
inline void CrearBase(const pruebas::CarpetaProgramaTemporal& carpeta, const QString& base,
                      const QStringList& sentencias) {
    QDir().mkpath(carpeta.Archivo(QStringLiteral("datos")));
    QFile archivo(carpeta.Archivo(QStringLiteral("datos/%1.sqlite").arg(base)));
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    auto cnn = ado::Connection::Crear();
    cnn->Open(CadenaLocal(base));
    for (const QString& s : sentencias)
        cnn->Execute(s);
    cnn->Close();
}

// Points an instance at the embedded database without opening it.
inline void Configurar(DB_Dll& db, const QString& base) {
    db.gServidor = QStringLiteral("(local)");
    db.gDBName = base;
    db.gUsuario = base;
    db.gUserPassWord = base;
}

// Every test starts with fresh program-wide instances and settings.
class PruebaDB : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciarInstanciasDB();
        UsuarioActual.clear();
        ClaveActual.clear();
        SSConfidencialidad = false;
    }
    void TearDown() override { ReiniciarInstanciasDB(); }
    pruebas::CarpetaProgramaTemporal carpeta;
};

} // namespace fixtura
