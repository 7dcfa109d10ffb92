#pragma once
// Small embedded databases made by a test in its program folder.
#include "platform/ado/Ado.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace pruebas {

// The connection string the system builds for a database on the embedded store.
inline QString CadenaLocal(const QString& base) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =%1;UId=%1;Pwd=%1;").arg(base);
}

// Creates <program folder>/datos/<base>.sqlite and runs the statements on it.
inline void CrearBase(const CarpetaProgramaTemporal& carpeta, const QString& base,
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

} // namespace pruebas
