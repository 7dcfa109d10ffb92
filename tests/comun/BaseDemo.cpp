/*
 * Keeps one temporary program folder with the generated demo databases for the whole test program,
 * made on first use. AbrirDemo reuses the main connection when it is already open. SoltarDemo
 * clears the query library and the DB instances before it removes the folder. DemoAdministrador
 * resets the DB instances around each test and points the program-folder variable at the demo
 * folder before it opens the connection.
 */
#include "tests/comun/BaseDemo.h"

#include "demo/GeneradorDemo.h"
#include "lookup/Lib_ClsCons3.h"
#include "platform/ui/Sistema.h"

#include <memory>

namespace pruebas {

namespace {

// Held in a function-local static so that SoltarDemo can reset it, after which the next
// CarpetaDemo makes a new folder.
std::unique_ptr<CarpetaProgramaTemporal>& Carpeta() {
    static std::unique_ptr<CarpetaProgramaTemporal> carpeta;
    return carpeta;
}

} // namespace

DB_Dll& AbrirPrincipal(const QString& base) {
    DB_Dll& db = gDBPrincipal();
    db.gServidor = QStringLiteral("(local)");
    db.gDBName = base;
    db.gUsuario = base;
    db.gUserPassWord = base;
    db.OpenServerADODB(false, 3, QString(), false, true);
    EXPECT_TRUE(db.gOpenFlag) << base.toStdString();
    db.gEsAdmin = true;
    return db;
}

const CarpetaProgramaTemporal& CarpetaDemo() {
    auto& carpeta = Carpeta();
    if (!carpeta) {
        carpeta = std::make_unique<CarpetaProgramaTemporal>();
        QString error;
        EXPECT_TRUE(demo::CrearDemo(carpeta->Ruta(), 1, &error)) << error.toStdString();
    }
    return *carpeta;
}

DB_Dll& AbrirDemo() {
    CarpetaDemo();
    DB_Dll& db = gDBPrincipal();
    // When gOpenFlag is already set, the connection from an earlier call is kept as it is rather
    // than reopened.
    return db.gOpenFlag ? db : AbrirPrincipal(QStringLiteral("DEMO"));
}

void SoltarDemo() {
    if (!Carpeta()) return;
    ReiniciarLibConsultas();
    ReiniciarInstanciasDB();
    Carpeta().reset();
}

void DemoAdministrador::SetUp() {
    ReiniciarInstanciasDB();
    // A test that made a program folder of its own left none when it ended.
    plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                     CarpetaDemo().Ruta());
    ASSERT_TRUE(AbrirDemo().gOpenFlag);
}

void DemoAdministrador::TearDown() {
    ReiniciarInstanciasDB();
}

} // namespace pruebas
