// On the demo databases: the connection dialog moves the program's main connection from the
// company database to another registered embedded database and back.
#include "data/frmAcceso.h"
#include "demo/GeneradorDemo.h"
#include "tests/data/acceso/FixturaAcceso.h"

#include <QListWidget>
#include <QPushButton>

using acceso::PruebaAcceso;

namespace {

// Chooses the registered entry `clave` in the dialog and double-clicks it.
std::function<void(QDialog&)> Elegir(const QString& clave) {
    return [clave](QDialog& d) {
        auto& f = static_cast<frmAcceso&>(d);
        const auto items = f.lstBases->findItems(clave, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << clave.toStdString();
        f.lstBases->setCurrentItem(items[0]);
        emit f.lstBases->itemDoubleClicked(items[0]);
    };
}

QString BaseActual() {
    auto rs = gDBPrincipal().gCnn->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM TA_USUARIOS"));
    return gDBPrincipal().gDBName + u':' + rs->operator[](0).toString();
}

} // namespace

TEST_F(PruebaAcceso, ElDialogoCambiaDeBaseDemoYVuelve) {
    QString error;
    ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), 1, &error)) << error.toStdString();
    AgregarConexionBases("DEMO / (LOCAL)", "DEMO", "DEMO", "DEMO", "(local)", "", false);
    AgregarConexionBases("ZR_MIRADORES_KX / (LOCAL)", "ZR_MIRADORES_KX", "ZR_MIRADORES_KX",
                         "ZR_MIRADORES_KX", "(local)", "", false);
    AbrirPrincipal(QStringLiteral("DEMO"));
    EXPECT_EQ(BaseActual(), "DEMO:3");

    pruebas::ModalesGuionados modales;
    modales.Esperar(Elegir(QStringLiteral("ZR_MIRADORES_KX / (LOCAL)")))
        .Esperar(Elegir(QStringLiteral("DEMO / (LOCAL)")));

    // The prompting open: the dialog names the connection, the data layer opens it.
    gDBPrincipal().OpenServerADODB(true, 3, QString(), false, false);
    ASSERT_TRUE(gDBPrincipal().gOpenFlag);
    EXPECT_EQ(gDBPrincipal().gDBName, "ZR_MIRADORES_KX");
    EXPECT_EQ(gDBPrincipal().gUsuario, "ZR_MIRADORES_KX");
    EXPECT_NO_THROW(gDBPrincipal().gCnn->Execute(QStringLiteral("SELECT * FROM TA_CONFIGURACION")));
    EXPECT_THROW(BaseActual(), plataforma::ErrorVB); // the statistics database has no users

    gDBPrincipal().OpenServerADODB(true, 3, QString(), false, false);
    ASSERT_TRUE(gDBPrincipal().gOpenFlag);
    EXPECT_EQ(BaseActual(), "DEMO:3");
    EXPECT_EQ(modales.Mostrados(), 2);
    EXPECT_EQ(LineasBases().size(), 2);
}
