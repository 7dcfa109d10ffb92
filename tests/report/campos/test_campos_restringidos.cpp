// The report form's code lists and lookups as a user who is not an administrator: neither the
// list under a field nor the lookup it opens shows the confidential supplier, client, family
// or the articles of that family. An administrator's session sees them, so the checks never
// pass on an empty list.
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "lookup/Lib_FrmCons3_Modelo.h"
#include "platform/controls/BusquedaCodigo.h"
#include "tests/report/FormularioDemo.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

class CamposRestringidos : public pruebas::FormularioDemo {
protected:
    void SetUp() override {
        FormularioDemo::SetUp();
        reporte::ConectarConsultas(reporte::Servicios());
    }

    std::unique_ptr<Rp_Tolvexa> Abrir() {
        auto f = Cargar();
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }

    // The rows of the code list after typing `texto` into an empty field.
    static QStringList ListaDeCodigos(Rp_Tolvexa& f, const char* campo, const QString& texto) {
        QLineEdit* c = f.Campo(campo);
        c->clear();
        // Back from the lookup's window, as a click on the form would.
        QApplication::processEvents();
        QApplication::setActiveWindow(&f);
        c->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QApplication::processEvents();
        pruebas::EscribirAlFoco(texto);
        QStringList filas;
        if (auto* tabla = f.BusquedaCodigo1->findChild<QTableWidget*>())
            for (int i = 0; i < tabla->rowCount(); ++i)
                for (int j = 0; j < tabla->columnCount(); ++j)
                    if (tabla->item(i, j)) filas << tabla->item(i, j)->text().trimmed();
        pruebas::TeclaAlFoco(Qt::Key_Escape);
        return filas;
    }

    // Every text the field's lookup (F5, the toolbar's "Consultar") shows; it is cancelled.
    static QStringList Consulta(Rp_Tolvexa& f, const char* campo) {
        QStringList textos;
        pruebas::ModalesGuionados modales;
        modales.Esperar([&](QDialog& d) {
            if (auto* lista = dynamic_cast<Lib_FrmCons3*>(&d)) {
                const auto& m = lista->Modelo();
                for (int i = 0; i < m.rowCount(); ++i)
                    for (int j = 0; j < m.columnCount(); ++j)
                        textos << m.data(m.index(i, j)).toString().trimmed();
            } else if (auto* arbol = dynamic_cast<Lib_FrmCons3Tree*>(&d)) {
                for (const QTreeWidgetItem* n : arbol->Nodos())
                    textos << n->text(0).trimmed();
            }
            d.reject();
        });
        QLineEdit* c = f.Campo(campo);
        c->clear();
        f.CampoActual =
            int(std::find(f.TXTFIELDS.begin(), f.TXTFIELDS.end(), c) - f.TXTFIELDS.begin());
        f.ConsultarCampo();
        return textos;
    }

    static QStringList Hallados(const QStringList& textos, const QStringList& secretos) {
        QStringList r;
        for (const QString& s : secretos)
            for (const QString& t : textos)
                if (t.contains(s, Qt::CaseInsensitive)) {
                    r << s;
                    break;
                }
        return r;
    }
};

// What the demo keeps from a restricted user, in a field's lookup and in its code list.
struct Caso {
    const char* campo;
    const char* tecleado; // opens the code list
    QStringList enConsulta, enLista;
};

const Caso kCasos[] = {
    {"PROVEEDOR_DESDE",
     "20000",
     {"200003", "Importadora Río Cuarto"},
     {"200003", "Importadora Río Cuarto"}},
    // The client field opens no code list as the form stands: its lookup is checked.
    {"CLIENTE_DESDE", "10000", {"100006", "Ibáñez, María"}, {}},
    {"FLIA_DESDE",
     "99",
     {"Uso interno", "Consumos de la empresa", "Insumos de mantenimiento"},
     {"Uso interno", "Consumos de la empresa", "Insumos de mantenimiento"}},
    // The articles of the confidential family.
    {"ARTICULO_DESDE",
     "103",
     {"Cinta de teflón Selección", "Tablero plástico Económico"},
     {"Cinta de teflón Selección"}},
};

} // namespace

TEST_F(CamposRestringidos, ListasYConsultasSinLoConfidencial) {
    auto f = Abrir();
    for (bool administrador : {true, false}) {
        gDBPrincipal().gEsAdmin = administrador;
        for (const Caso& c : kCasos) {
            SCOPED_TRACE(std::string(c.campo) + (administrador ? " ADMIN" : " OPERADOR"));
            const QStringList consulta = Consulta(*f, c.campo);
            const QStringList lista = ListaDeCodigos(*f, c.campo, QString::fromUtf8(c.tecleado));
            EXPECT_EQ(Hallados(consulta, c.enConsulta),
                      administrador ? c.enConsulta : QStringList());
            EXPECT_EQ(Hallados(lista, c.enLista), administrador ? c.enLista : QStringList());
        }
    }
}
