// A family code written as the form shows families, with its trailing "*": the code list under
// the field keeps the rows of the code without it.
#include "platform/controls/BusquedaCodigo.h"
#include "tests/report/FormularioDemo.h"

#include <QApplication>
#include <QLineEdit>

namespace {

class FamiliaConAsterisco : public pruebas::FormularioDemo {};

TEST_F(FamiliaConAsterisco, ElAsteriscoFinalConservaLasFilasDeLaLista) {
    auto f = Cargar();
    f->show();
    QApplication::setActiveWindow(f.get());
    controles::BusquedaCodigo* lista = f->BusquedaCodigo1;
    for (const char* nombre : {"FLIA_DESDE", "FLIA_HASTA"}) {
        QLineEdit* campo = f->Campo(nombre);
        pruebas::ClicEn(campo);
        ASSERT_EQ(QApplication::focusWidget(), campo) << nombre;
        pruebas::EscribirAlFoco(QStringLiteral("0102"));
        ASSERT_TRUE(lista->isVisible()) << nombre;
        const int filas = lista->Filas();
        const QString marcado = lista->CodigoMarcado();
        ASSERT_GT(filas, 0) << nombre;
        EXPECT_TRUE(marcado.startsWith(QStringLiteral("0102"))) << marcado.toStdString();
        pruebas::EscribirAlFoco(QStringLiteral("*"));
        EXPECT_EQ(campo->text(), QStringLiteral("0102*"));
        EXPECT_TRUE(lista->isVisible()) << nombre;
        EXPECT_EQ(lista->Filas(), filas) << nombre;
        EXPECT_EQ(lista->CodigoMarcado(), marcado) << nombre;
        pruebas::TeclaAlFoco(Qt::Key_Escape);
    }
}

} // namespace
