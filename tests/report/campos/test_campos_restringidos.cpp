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

// The article lookup shows a confidential supplier's articles to a restricted user with an
// empty supplier: its code is in no cell, while an administrator sees it on those articles.
TEST_F(CamposRestringidos, ConsultaDeArticulosSinElCodigoDelProveedorConfidencial) {
    // The articles of supplier 200003, and those of them outside the confidential families.
    ado::RecordsetPtr rs;
    gDBPrincipal().AbrirRecordset(
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN NOT EXISTS (SELECT 1 FROM TA_FAMILIAS g "
                       "WHERE g.CONFIDENCIAL <> 0 AND LEFT(a.IDFAMILIA, LEN(g.IDFAMILIA)) = "
                       "g.IDFAMILIA) THEN 1 ELSE 0 END) FROM MA_ARTICULOS a WHERE "
                       "a.CUENTAPROVEEDOR = '200003'"),
        rs);
    const int suyos = (*rs)[0].toInt(), visibles = (*rs)[1].toInt();
    ASSERT_GT(visibles, 0);
    auto f = Abrir();
    for (bool administrador : {true, false}) {
        SCOPED_TRACE(administrador ? "ADMIN" : "OPERADOR");
        gDBPrincipal().gEsAdmin = administrador;
        int columna = -1, conCodigo = 0, sinProveedor = 0, filas = 0;
        pruebas::ModalesGuionados modales;
        modales.Esperar([&](QDialog& d) {
            if (auto* lista = dynamic_cast<Lib_FrmCons3*>(&d)) {
                const auto& m = lista->Modelo();
                filas = m.rowCount();
                for (int j = 0; j < m.columnCount(); ++j)
                    if (m.headerData(j, Qt::Horizontal, Qt::DisplayRole)
                            .toString()
                            .trimmed()
                            .compare(QLatin1String("CUENTAPROVEEDOR"), Qt::CaseInsensitive) == 0)
                        columna = j;
                for (int i = 0; i < m.rowCount(); ++i)
                    for (int j = 0; j < m.columnCount(); ++j) {
                        const QString t = m.data(m.index(i, j)).toString().trimmed();
                        conCodigo += t == QLatin1String("200003");
                        sinProveedor += j == columna && t.isEmpty();
                    }
            }
            d.reject();
        });
        QLineEdit* c = f->Campo("ARTICULO_DESDE");
        c->clear();
        f->CampoActual =
            int(std::find(f->TXTFIELDS.begin(), f->TXTFIELDS.end(), c) - f->TXTFIELDS.begin());
        f->ConsultarCampo();
        ASSERT_GT(filas, 0);
        ASSERT_GE(columna, 0) << "the lookup shows no supplier column";
        EXPECT_EQ(conCodigo, administrador ? suyos : 0);
        EXPECT_EQ(sinProveedor, administrador ? 0 : visibles);
    }
}
