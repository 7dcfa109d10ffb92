#pragma once
// The demo company database under test: generated once per test program in a temporary
// program folder, with the main connection opened on it as an administrator.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "tests/comun/Arnes.h"

#include <QString>
#include <gtest/gtest.h>

namespace pruebas {

// Opens the main connection on an embedded database of the program folder (its user and
// password are its name) and makes the user an administrator.
DB_Dll& AbrirPrincipal(const QString& base);

// The program folder with the demo databases, made at the first call and kept for the run.
const CarpetaProgramaTemporal& CarpetaDemo();

// The main connection on the demo company as an administrator; opened unless it is open.
DB_Dll& AbrirDemo();

// Connections go before the demo's folder, and both before the application (Qt's SQL layer
// needs it). The tests' main calls it after the run.
void SoltarDemo();

// Every test starts with fresh program-wide instances, the demo's program folder and the main
// connection on the demo as an administrator, and leaves no connection behind.
class DemoAdministrador : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace pruebas
