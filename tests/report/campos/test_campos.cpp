// The report form's range fields on the demo company database: Enter completion, the family
// "*", focus colours, the code-search drop-down and the field lookups.
#include "platform/controls/BusquedaCodigo.h"
#include "platform/controls/TBarRep.h"
#include "tests/report/FormularioDemo.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

using pruebas::FormularioDemo;

namespace {

class CamposDemo : public FormularioDemo {
protected:
    std::unique_ptr<Rp_Tolvexa> Abrir() {
        auto f = Cargar();
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }
    static void Enfocar(QLineEdit* campo) {
        campo->setFocus();
        QApplication::processEvents();
    }
    static void Tecla(int tecla, const QString& texto = QString()) {
        pruebas::TeclaAlFoco(tecla, texto);
    }
    static void TeclaCon(int tecla, Qt::KeyboardModifiers m) { pruebas::TeclaAlFoco(tecla, {}, m); }
    static void Escribir(const QString& texto) { pruebas::EscribirAlFoco(texto); }
    static void Clic(QWidget* w) { pruebas::ClicEn(w); }
};

} // namespace

TEST_F(CamposDemo, EnterCompletaElRango) {
    struct Caso {
        const char* campo;
        const char* texto;
        const char* siguienteAntes;
        const char* siguienteDespues;
    };
    const Caso casos[] = {
        {"ARTICULO_DESDE", "100", "", "100"},
        {"ARTICULO_DESDE", "100", "200", "200"},
        {"Marca_DESDE", "0003", "", "0003"},
        {"FECHA_DESDE", "15/02/2023", "", "28/02/2023"},
        {"FECHA_DESDE", "10/02/2024", "", "29/02/2024"},
        {"FECHA_DESDE", "1/3/2024", "", "31/03/2024"},
        {"FECHA_DESDE", "1-3-26", "", "31/03/2026"},
        {"FECHA_DESDE", "15/02/2023", "01/01/2024", "01/01/2024"},
        {"FECHA_DESDE", "no fecha", "", ""},
        {"FECHA_DESDE", "31/02/2023", "", ""},
        {"FECHA_Hasta", "01/01/2024", "", ""},
    };
    for (const Caso& c : casos) {
        auto f = Abrir();
        QLineEdit* campo = f->Campo(c.campo);
        const auto i = std::size_t(std::find(f->TXTFIELDS.begin(), f->TXTFIELDS.end(), campo) -
                                   f->TXTFIELDS.begin());
        QLineEdit* siguiente = f->TXTFIELDS[i + 1];
        siguiente->setText(c.siguienteAntes);
        campo->setText(c.texto);
        Enfocar(campo);
        Tecla(Qt::Key_Return, "\r");
        EXPECT_EQ(siguiente->text(), c.siguienteDespues) << c.campo << " " << c.texto;
        EXPECT_EQ(campo->text(), c.texto) << c.campo;
        // Enter moves on to the next field.
        EXPECT_NE(QApplication::focusWidget(), campo) << c.campo;
    }
}

TEST_F(CamposDemo, FamiliaTerminaEnAsteriscoSalvoUnRango) {
    auto f = Abrir();
    QLineEdit* desde = f->Campo("FLIA_DESDE");
    QLineEdit* hasta = f->Campo("FLIA_HASTA");
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* desdeDespues;
        const char* hastaDespues;
    };
    const Caso casos[] = {
        {"0102", "", "0102*", ""},
        {"0102*", "", "0102*", ""},
        {"", "", "", ""},
        {"0102", "0102*", "0102*", "0102*"},
        // Two families: a range, never two separate prefixes.
        {"0102", "0105*", "0102", "0105"},
    };
    for (const Caso& c : casos) {
        desde->setText(c.desde);
        hasta->setText(c.hasta);
        Enfocar(desde);
        Enfocar(f->Campo("RUBRO_DESDE"));
        EXPECT_EQ(desde->text(), c.desdeDespues) << c.desde << "/" << c.hasta;
        EXPECT_EQ(hasta->text(), c.hastaDespues) << c.desde << "/" << c.hasta;
    }
}

TEST_F(CamposDemo, ColoresDeFocoYConsultaDeLaBarra) {
    // The program-wide colours the start-up reads from the settings.
    const qint32 fondo = ColorFondoFoco, letra = ColorLetraFoco;
    ColorFondoFoco = 0x00FFFF; // yellow, as VB writes it
    ColorLetraFoco = 0x800000; // navy
    auto f = Abrir();
    QLineEdit* rubro = f->Campo("RUBRO_DESDE");
    rubro->setText("0004");
    Enfocar(rubro);
    EXPECT_EQ(f->CampoActual, 4);
    EXPECT_EQ(rubro->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(rubro->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(rubro->selectedText(), "0004");
    EXPECT_TRUE(f->TBarRep1->ConsultaHabilitada());
    Enfocar(f->Campo("TOP"));
    EXPECT_EQ(rubro->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(rubro->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_FALSE(f->TBarRep1->ConsultaHabilitada());
    ColorFondoFoco = fondo;
    ColorLetraFoco = letra;
}

TEST_F(CamposDemo, BusquedaDeCodigosSobreElCampo) {
    auto f = Abrir();
    QLineEdit* rubro = f->Campo("RUBRO_DESDE");
    Enfocar(rubro);
    Tecla(Qt::Key_0, "0");
    controles::BusquedaCodigo* b = f->BusquedaCodigo1;
    ASSERT_TRUE(b->isVisible());
    EXPECT_EQ(rubro->text(), "0");
    EXPECT_EQ(b->Filas(), 10);
    EXPECT_EQ(b->CodigoMarcado(), "0001");
    EXPECT_EQ(b->width(), std::max(260, rubro->width()));
    EXPECT_EQ(b->height(), 10 * rubro->height());
    EXPECT_EQ(b->pos(), rubro->mapTo(f.get(), QPoint(0, 0)) - QPoint(0, 1));

    // Typing narrows the list and stays in the field; Enter chooses the marked row and
    // closes, leaving the upper bound alone.
    Tecla(Qt::Key_0, "0");
    Tecla(Qt::Key_1, "1");
    EXPECT_EQ(rubro->text(), "001");
    EXPECT_EQ(b->Filas(), 1);
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Return, "\r");
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(rubro->text(), "0010");
    EXPECT_EQ(f->Campo("RUBRO_Hasta")->text(), "");

    // Esc closes the list and gives the focus back to the field.
    Enfocar(f->Campo("ARTICULO_DESDE"));
    Tecla(Qt::Key_1, "1");
    ASSERT_TRUE(b->isVisible());
    EXPECT_GT(b->Filas(), 0);
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f->Campo("ARTICULO_DESDE"));
}

// The code list under a field as a type-ahead list: what the user types is the field's text,
// and the keys and clicks that leave a field leave it with that text.
TEST_F(CamposDemo, LoEscritoQuedaEnElCampo) {
    struct Caso {
        const char* campo;
        const char* texto;
        const char* salida; // "Tab", "Backtab", "Esc", "Enter", "Clic", "Nada"
        const char* esperado;
        const char* foco; // the field that ends with the focus (the list's, while it is open)
        bool abierta;     // the list still shown
    };
    const Caso casos[] = {
        {"RUBRO_DESDE", "0004", "Tab", "0004", "RUBRO_Hasta", false},
        {"RUBRO_Hasta", "0004", "Backtab", "0004", "RUBRO_DESDE", false},
        {"RUBRO_DESDE", "0004", "Clic", "0004", "ARTICULO_DESDE", false},
        {"RUBRO_DESDE", "0004", "Esc", "0004", "RUBRO_DESDE", false},
        {"RUBRO_DESDE", "0004", "Enter", "0004", "RUBRO_DESDE", false},
        {"RUBRO_DESDE", "0001", "Nada", "0001", "RUBRO_DESDE", true},
        // The star goes after the whole family code.
        {"FLIA_DESDE", "01", "Tab", "01*", "FLIA_HASTA", false},
        // A code the list does not hold stays as typed.
        {"ARTICULO_DESDE", "9", "Nada", "9", "ARTICULO_DESDE", true},
        {"ARTICULO_DESDE", "9Z9", "Tab", "9Z9", "ARTICULO_Hasta", false},
        {"PROVEEDOR_DESDE", "zz", "Esc", "zz", "PROVEEDOR_DESDE", false},
    };
    for (const Caso& c : casos) {
        auto f = Abrir();
        QLineEdit* campo = f->Campo(c.campo);
        Clic(campo);
        ASSERT_EQ(QApplication::focusWidget(), campo) << c.campo;
        Escribir(QString::fromLatin1(c.texto));
        EXPECT_TRUE(f->BusquedaCodigo1->isVisible()) << c.campo << " " << c.texto;
        EXPECT_EQ(campo->text(), c.texto) << c.campo;
        const QString salida = QString::fromLatin1(c.salida);
        if (salida == "Tab")
            Tecla(Qt::Key_Tab);
        else if (salida == "Backtab")
            TeclaCon(Qt::Key_Backtab, Qt::ShiftModifier);
        else if (salida == "Esc")
            Tecla(Qt::Key_Escape);
        else if (salida == "Enter")
            Tecla(Qt::Key_Return, "\r");
        else if (salida == "Clic")
            Clic(f->Campo(c.foco));
        EXPECT_EQ(campo->text(), c.esperado) << c.campo << " " << c.salida;
        // The open list types for its field, which it covers.
        if (c.abierta)
            EXPECT_TRUE(f->BusquedaCodigo1->isAncestorOf(QApplication::focusWidget()));
        else
            EXPECT_EQ(QApplication::focusWidget(), f->Campo(c.foco)) << c.campo << " " << c.salida;
        EXPECT_EQ(f->BusquedaCodigo1->isVisible(), c.abierta) << c.campo << " " << c.salida;
    }
}

// Every key that types a code opens the list, a "9" as much as a "0".
TEST_F(CamposDemo, CadaTeclaDeCodigoAbreLaLista) {
    for (const char* texto : {"9", "0", "A", " "}) {
        auto f = Abrir();
        Clic(f->Campo("ARTICULO_DESDE"));
        Escribir(QString::fromLatin1(texto));
        EXPECT_TRUE(f->BusquedaCodigo1->isVisible()) << texto;
    }
    auto f = Abrir();
    Clic(f->Campo("ARTICULO_DESDE"));
    for (int tecla : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        Tecla(tecla);
        EXPECT_TRUE(f->BusquedaCodigo1->isVisible()) << tecla;
        Tecla(Qt::Key_Escape);
    }
}

// F5 over the open list: the marked code goes into the field and the field's lookup opens,
// the list closed; a cancelled lookup keeps the marked code.
TEST_F(CamposDemo, F5ConLaListaAbiertaConsultaConElCodigoMarcado) {
    auto& s = reporte::Servicios();
    QStringList enElCampo;
    QLineEdit* rubro = nullptr;
    s.ConsultaSearch = [&](const QString&, const QString&, bool) {
        enElCampo << rubro->text();
        return QString();
    };
    auto f = Abrir();
    rubro = f->Campo("RUBRO_DESDE");
    Clic(rubro);
    Escribir("000");
    Tecla(Qt::Key_Down);
    ASSERT_EQ(f->BusquedaCodigo1->CodigoMarcado(), "0002");
    // Only the press: the release reaches the lookup's window, which is open by then.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &f5);
    QApplication::processEvents();
    EXPECT_EQ(enElCampo, QStringList{"0002"});
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    EXPECT_EQ(rubro->text(), "0002");
    // The lookup's Enter handling fills the empty upper bound and moves on to it.
    EXPECT_EQ(f->Campo("RUBRO_Hasta")->text(), "0002");
    EXPECT_EQ(QApplication::focusWidget(), f->Campo("RUBRO_Hasta"));
}

// The form taken apart while its code list holds the focus.
TEST_F(CamposDemo, CerrarConLaListaEnfocada) {
    auto f = Abrir();
    Clic(f->Campo("RUBRO_DESDE"));
    Escribir("00");
    ASSERT_TRUE(f->BusquedaCodigo1->isAncestorOf(QApplication::focusWidget()));
    f.reset();
    QApplication::processEvents();
    SUCCEED();
}

TEST_F(CamposDemo, BusquedaNoSeAbreSinTablaNiConTeclasQueNoEscriben) {
    auto f = Abrir();
    f->Campo("ZONA_DESDE")->setEnabled(true);
    Enfocar(f->Campo("ZONA_DESDE"));
    Tecla(Qt::Key_A, "a");
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    Enfocar(f->Campo("titulo"));
    Tecla(Qt::Key_A, "a");
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    Enfocar(f->Campo("RUBRO_DESDE"));
    for (int tecla : {int(Qt::Key_F12), int(Qt::Key_Left), int(Qt::Key_Down)})
        Tecla(tecla);
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
}

TEST_F(CamposDemo, ApostrofesYComodinesSonTexto) {
    gDBPrincipal().EjecutaConsultaSQL(
        "INSERT INTO TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('0099', 'O''Higgins 100%')");
    auto f = Abrir();
    controles::BusquedaCodigo* b = f->BusquedaCodigo1;
    b->Tabla = "V_TA_RUBROS";
    const std::pair<const char*, int> casos[] = {{"O'H", 1}, {"100%", 1},
                                                 {"%", 1},   {"_", 0},
                                                 {"[0]", 0}, {"'; DROP TABLE TA_RUBROS; --", 0}};
    for (const auto& [texto, filas] : casos) {
        pruebas::AvisosGuionados sinAvisos;
        b->Buscar = texto;
        b->Busqueda();
        EXPECT_EQ(b->Filas(), filas) << texto;
        if (filas == 1) {
            EXPECT_EQ(b->CodigoMarcado(), "0099") << texto;
        }
    }
    b->Buscar = "00";
    b->Busqueda();
    EXPECT_EQ(b->Filas(), 11);
    gDBPrincipal().EjecutaConsultaSQL("DELETE FROM TA_RUBROS WHERE IDRUBRO = '0099'");
}

TEST_F(CamposDemo, ConsultarCampoPideLaConsultaDeCadaCampo) {
    struct Pedido {
        QString sql, campo;
        bool arbol = false;
    };
    std::vector<Pedido> pedidos;
    QString respuesta;
    QStringList tablas;
    auto& s = reporte::Servicios();
    s.ConsultaSearch = [&](const QString& sql, const QString& campo, bool arbol) {
        pedidos.push_back({sql, campo, arbol});
        return respuesta;
    };
    s.BuscarEnTabla = [&](const QString& tabla) {
        tablas << tabla;
        return respuesta;
    };
    struct Caso {
        const char* campo;
        const char* sql; // "" : BuscarEnTabla
        const char* columna;
        bool arbol;
        bool recorta;
    };
    const Caso casos[] = {
        {"ARTICULO_DESDE", "V_MA_ARTICULOS", "IDARTICULO", false, true},
        {"RUBRO_Hasta", "V_TA_RUBROS", "IDRUBRO", false, true},
        {"CLIENTE_DESDE", "VT_CLIENTES", "CODIGO", false, false},
        {"PROVEEDOR_HASTA", "VT_PROVEEDORES", "CODIGO", false, false},
        {"FLIA_DESDE", "SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA",
         "IDFAMILIA", true, true},
        {"VDOR_DESDE", "V_TA_VENDEDORES", "IDVENDEDOR", false, true},
        {"CpraVta_DESDE",
         "select IDCond_Cpra_Vta, descripcion, CantidadDias, porcrecargo from V_ta_cpra_vta "
         "order by porcrecargo desc",
         "IDCond_Cpra_Vta", false, false},
        {"PCIA_HASTA",
         "select CODIGO, descripcion from TA_ESTADOS WHERE CODIGO <>'CODI' order by CODIGO ",
         "CODIGO", false, false},
        {"Marca_DESDE", "", "", false, true},
    };
    auto f = Abrir();
    for (const Caso& c : casos) {
        QLineEdit* campo = f->Campo(c.campo);
        const int i =
            int(std::find(f->TXTFIELDS.begin(), f->TXTFIELDS.end(), campo) - f->TXTFIELDS.begin());
        // Chosen: the value lands in the field.
        pedidos.clear();
        tablas.clear();
        respuesta = " 77 ";
        campo->setText("pre");
        f->CampoActual = i;
        f->ConsultarCampo();
        if (*c.sql) {
            ASSERT_EQ(pedidos.size(), 1u) << c.campo;
            EXPECT_EQ(pedidos[0].sql, c.sql);
            EXPECT_EQ(pedidos[0].campo, c.columna);
            EXPECT_EQ(pedidos[0].arbol, c.arbol);
        } else {
            EXPECT_EQ(tablas, QStringList{"V_TA_TipoArticulo"});
        }
        EXPECT_EQ(campo->text(), c.recorta ? "77" : " 77 ") << c.campo;
        // Cancelled: the field keeps its text.
        respuesta.clear();
        campo->setText("pre");
        f->ConsultarCampo();
        EXPECT_EQ(campo->text(), "pre") << c.campo;
    }
    // After a lookup the lower bound fills its empty upper bound, also after a cancel.
    f->Campo("RUBRO_Hasta")->clear();
    f->Campo("RUBRO_DESDE")->setText("0004");
    f->CampoActual = 4;
    f->ConsultarCampo();
    EXPECT_EQ(f->Campo("RUBRO_Hasta")->text(), "0004");

    // Fields without a table do nothing.
    pedidos.clear();
    tablas.clear();
    for (const char* nombre : {"titulo", "TOP", "NivelFamilia", "NivelDeFamilia", "ZONA_DESDE"}) {
        f->CampoActual = int(std::find(f->TXTFIELDS.begin(), f->TXTFIELDS.end(), f->Campo(nombre)) -
                             f->TXTFIELDS.begin());
        f->ConsultarCampo();
    }
    EXPECT_TRUE(pedidos.empty());
    EXPECT_TRUE(tablas.empty());
}

TEST_F(CamposDemo, ConsultarConLaBusquedaAbiertaTomaElCodigoMarcado) {
    auto& s = reporte::Servicios();
    int consultas = 0;
    s.ConsultaSearch = [&](const QString&, const QString&, bool) {
        ++consultas;
        return QString();
    };
    auto f = Abrir();
    Enfocar(f->Campo("RUBRO_DESDE"));
    Tecla(Qt::Key_0, "0");
    ASSERT_TRUE(f->BusquedaCodigo1->isVisible());
    f->ConsultarCampo();
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    EXPECT_EQ(consultas, 1);
    EXPECT_EQ(f->Campo("RUBRO_DESDE")->text(), "0001");
}

TEST_F(CamposDemo, FechaDesdeElCalendario) {
    auto f = Abrir();
    QLineEdit* desde = f->Campo("FECHA_DESDE");
    QLineEdit* hasta = f->Campo("FECHA_Hasta");
    f->CampoActual = 2;
    {
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) {
            d.findChild<QCalendarWidget*>("Calendario")->setSelectedDate(QDate(2024, 2, 10));
            d.accept();
        });
        f->ConsultarCampo();
    }
    EXPECT_EQ(desde->text(), "10/02/2024");
    EXPECT_EQ(hasta->text(), "29/02/2024");
    // Cancelled: nothing changes, not even an empty upper date.
    hasta->clear();
    {
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) { d.reject(); });
        f->ConsultarCampo();
    }
    EXPECT_EQ(desde->text(), "10/02/2024");
    EXPECT_EQ(hasta->text(), "");
}

TEST_F(CamposDemo, BotonDerechoConsultaElCampo) {
    auto& s = reporte::Servicios();
    QStringList pedidos;
    s.ConsultaSearch = [&](const QString& sql, const QString&, bool) {
        pedidos << sql;
        return QStringLiteral("0003");
    };
    auto f = Abrir();
    QLineEdit* vdor = f->Campo("PROVEEDOR_DESDE");
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), vdor->mapToGlobal(QPointF(3, 3)),
                  Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vdor, &e);
    EXPECT_EQ(pedidos, QStringList{"VT_PROVEEDORES"});
    EXPECT_EQ(vdor->text(), "0003");
    EXPECT_EQ(f->Campo("PROVEEDOR_HASTA")->text(), "0003");
}
