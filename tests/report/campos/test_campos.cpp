// The report form's range fields on the demo company database: Enter completion, the family
// "*", focus colours, the code-search drop-down and the field lookups.
#include "platform/controls/BusquedaCodigo.h"
#include "platform/controls/TBarRep.h"
#include "report/ServiciosFormulario.h"
#include "tests/report/FormularioDemo.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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
        // A new from-date moves a given to-date to the end of its month.
        {"FECHA_DESDE", "15/02/2023", "01/01/2024", "28/02/2023"},
        {"FECHA_DESDE", "10/02/2024", "31/12/2024", "29/02/2024"},
        {"FECHA_DESDE", "1/3/2024", "01/01/2020", "31/03/2024"},
        {"FECHA_DESDE", "1-3-26", "x", "31/03/2026"},
        // An empty to-date stays empty.
        {"FECHA_DESDE", "15/02/2023", "", ""},
        {"FECHA_DESDE", "15/02/2023", "  ", "  "},
        // A from-date that is no date leaves the to-date alone.
        {"FECHA_DESDE", "no fecha", "01/01/2024", "01/01/2024"},
        {"FECHA_DESDE", "31/02/2023", "01/01/2024", "01/01/2024"},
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
        // Enter with nothing listed closes the list and keeps the text.
        {"ARTICULO_DESDE", "9Z9", "Enter", "9Z9", "ARTICULO_DESDE", false},
        {"RUBRO_DESDE", "9", "Enter", "9", "RUBRO_DESDE", false},
    };
    for (const Caso& c : casos) {
        auto f = Abrir();
        QLineEdit* campo = f->Campo(c.campo);
        Clic(campo);
        ASSERT_EQ(QApplication::focusWidget(), campo)
            << c.campo << " " << QApplication::focusWidget()->objectName().toStdString()
            << campo->isVisible();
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
        // Back in its own field, the caret stands after the text: the user goes on writing.
        if (!c.abierta && QApplication::focusWidget() == campo) {
            EXPECT_EQ(campo->cursorPosition(), campo->text().size()) << c.campo << " " << c.salida;
            EXPECT_FALSE(campo->hasSelectedText()) << c.campo << " " << c.salida;
        }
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
    // A chosen from-date moves the given to-date to the end of its month.
    hasta->setText("31/12/2024");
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
    // An empty to-date stays empty.
    hasta->clear();
    {
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) {
            d.findChild<QCalendarWidget*>("Calendario")->setSelectedDate(QDate(2024, 3, 5));
            d.accept();
        });
        f->ConsultarCampo();
    }
    EXPECT_EQ(desde->text(), "05/03/2024");
    EXPECT_EQ(hasta->text(), "");
    // Cancelled: nothing changes.
    hasta->setText("31/12/2024");
    {
        pruebas::ModalesGuionados modales;
        modales.Esperar([](QDialog& d) { d.reject(); });
        f->ConsultarCampo();
    }
    EXPECT_EQ(desde->text(), "05/03/2024");
    EXPECT_EQ(hasta->text(), "31/12/2024");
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

// A click into a filled field that did not have the focus selects its whole text, as Tab
// does, so what is typed replaces it; a click into the field that has the focus places the
// caret. The click is a real one (the press gives the focus as the window system does).
TEST_F(CamposDemo, UnClicEnUnCampoLlenoSeleccionaTodo) {
    struct Caso {
        const char* campo;
        const char* antes;
        const char* escrito;
    };
    const Caso casos[] = {
        {"FECHA_DESDE", "01/01/2024", "05/03/2025"},
        {"FECHA_Hasta", "31/12/2024", "20/03/2025"},
        {"RUBRO_DESDE", "0010", "0004"},
        {"titulo", "Estadística de Compras", "Compras del mes"},
    };
    for (const Caso& c : casos) {
        auto f = Abrir();
        QLineEdit* campo = f->Campo(c.campo);
        campo->setText(QString::fromUtf8(c.antes));
        Enfocar(f->Campo("ARTICULO_DESDE"));
        QTest::mouseClick(campo, Qt::LeftButton, Qt::NoModifier,
                          QPoint(campo->width() / 2, campo->height() / 2));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo)
            << c.campo << " " << QApplication::focusWidget()->objectName().toStdString()
            << campo->isVisible();
        EXPECT_EQ(campo->selectedText(), QString::fromUtf8(c.antes)) << c.campo;
        Escribir(QString::fromUtf8(c.escrito));
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.escrito)) << c.campo;
    }
    // Into the focused field the click places the caret where it lands.
    auto f = Abrir();
    QLineEdit* fecha = f->Campo("FECHA_DESDE");
    fecha->setText("01/01/2024");
    QTest::mouseClick(fecha, Qt::LeftButton, Qt::NoModifier, QPoint(fecha->width() / 2, 5));
    QApplication::processEvents();
    ASSERT_TRUE(fecha->hasSelectedText());
    QTest::mouseClick(fecha, Qt::LeftButton, Qt::NoModifier, QPoint(2, fecha->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(fecha->hasSelectedText());
    EXPECT_EQ(fecha->cursorPosition(), 0);
}

// The right button on a field with a lookup opens it and nothing else: no edit menu over the
// field when the lookup closes, also over the code list standing in for the field.
TEST_F(CamposDemo, BotonDerechoSinMenuDeEdicion) {
    auto& s = reporte::Servicios();
    QStringList pedidos;
    s.ConsultaSearch = [&](const QString& sql, const QString&, bool) {
        pedidos << sql;
        return QString();
    };
    auto f = Abrir();
    // The press, then the menu request the window system sends after it.
    auto botonDerecho = [](QWidget* w) {
        const QPoint punto(w->width() / 2, w->height() / 2);
        QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, punto);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, punto, w->mapToGlobal(punto));
        QApplication::sendEvent(w, &menu);
        QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, punto);
        QApplication::processEvents();
    };
    QLineEdit* rubro = f->Campo("RUBRO_DESDE");
    rubro->setText("0004");
    botonDerecho(rubro);
    EXPECT_EQ(pedidos, QStringList{"V_TA_RUBROS"});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Over the open code list: the field's lookup, the list closed, no menu.
    Clic(f->Campo("ARTICULO_DESDE"));
    Escribir("9Z9");
    ASSERT_TRUE(f->BusquedaCodigo1->isVisible());
    botonDerecho(QApplication::focusWidget());
    EXPECT_EQ(pedidos, (QStringList{"V_TA_RUBROS", "V_MA_ARTICULOS"}));
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    EXPECT_EQ(f->Campo("ARTICULO_DESDE")->text(), "9Z9");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

// Ctrl and Alt keep their meaning in a field; only plain typing (Shift too) opens the list.
TEST_F(CamposDemo, CtrlYAltConservanSuSentido) {
    auto f = Abrir();
    QLineEdit* rubro = f->Campo("RUBRO_DESDE");
    rubro->setText("0004");
    Clic(rubro);
    Tecla(Qt::Key_End);
    ASSERT_FALSE(rubro->hasSelectedText());
    QGuiApplication::clipboard()->clear();

    TeclaCon(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rubro->selectedText(), "0004");
    TeclaCon(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0004");
    TeclaCon(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(rubro->text(), "");
    TeclaCon(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rubro->text(), "0004");
    TeclaCon(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rubro->text(), "");
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), rubro);

    // Alt+E is the accelerator of "&En Moneda origen", through the window's shortcuts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->ChkMonedaOrigen);
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());

    // A function key types nothing either.
    Clic(rubro);
    Tecla(Qt::Key_F2);
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    // A letter typed with Shift opens it.
    pruebas::TeclaAlFoco(Qt::Key_A, "A", Qt::ShiftModifier);
    EXPECT_TRUE(f->BusquedaCodigo1->isVisible());
}

// F5 over the open list with no row marked keeps what was typed, for the lookup and after
// it when it is cancelled.
TEST_F(CamposDemo, F5SinFilaMarcadaConservaLoEscrito) {
    auto& s = reporte::Servicios();
    QStringList enElCampo;
    QLineEdit* articulo = nullptr;
    s.ConsultaSearch = [&](const QString&, const QString&, bool) {
        enElCampo << articulo->text();
        return QString();
    };
    auto f = Abrir();
    articulo = f->Campo("ARTICULO_DESDE");
    Clic(articulo);
    Escribir("9Z9");
    ASSERT_TRUE(f->BusquedaCodigo1->isVisible());
    ASSERT_EQ(f->BusquedaCodigo1->Filas(), 0);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &f5);
    QApplication::processEvents();
    EXPECT_EQ(enElCampo, QStringList{"9Z9"});
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    EXPECT_EQ(articulo->text(), "9Z9");
}

// The calendar speaks as the program does: Spanish (Argentina) month and day names and its
// first day of the week.
TEST_F(CamposDemo, ElCalendarioHablaCastellano) {
    const QLocale argentina(QLocale::Spanish, QLocale::Argentina);
    auto f = Abrir();
    f->CampoActual = 2;
    QString mes, primerDia;
    Qt::DayOfWeek primero = Qt::Sunday;
    {
        pruebas::ModalesGuionados modales;
        modales.Esperar([&](QDialog& d) {
            auto* c = d.findChild<QCalendarWidget*>("Calendario");
            c->setCurrentPage(2024, 2);
            primero = c->firstDayOfWeek();
            mes = c->findChild<QToolButton*>("qt_calendar_monthbutton")->text();
            auto* dias = c->findChild<QTableView*>("qt_calendar_calendarview");
            primerDia = dias->model()->index(0, 1).data().toString();
            d.reject();
        });
        f->ConsultarCampo();
    }
    EXPECT_EQ(primero, argentina.firstDayOfWeek());
    EXPECT_EQ(mes, argentina.standaloneMonthName(2));
    EXPECT_EQ(mes, "febrero");
    EXPECT_EQ(primerDia, argentina.dayName(argentina.firstDayOfWeek(), QLocale::ShortFormat));
    EXPECT_NE(primerDia, QLocale::c().dayName(argentina.firstDayOfWeek(), QLocale::ShortFormat));
}

// The calendar opens on the date its field holds (today on an empty field), from F5 or the
// right button, and what it shows selected after turning a page is what the field receives.
TEST_F(CamposDemo, ElCalendarioAbreEnLaFechaDelCampo) {
    pruebas::RelojFijo reloj(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    struct Caso {
        const char* campo;
        const char* texto;
        bool botonDerecho; // otherwise F5
        QDate abre;
        const char* desdeDespues;
        const char* hastaDespues;
    };
    const Caso casos[] = {
        // Page Down to April: the lower date's month end moves the upper date.
        {"FECHA_DESDE", "10/03/2024", false, QDate(2024, 3, 10), "10/04/2024", "30/04/2024"},
        {"FECHA_Hasta", "15/06/2024", true, QDate(2024, 6, 15), "01/01/2024", "15/07/2024"},
        {"FECHA_DESDE", "", true, QDate(2026, 12, 13), "13/01/2027", "31/01/2027"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        auto f = Abrir();
        f->Campo("FECHA_DESDE")->setText("01/01/2024");
        f->Campo("FECHA_Hasta")->setText("31/12/2024");
        QLineEdit* campo = f->Campo(c.campo);
        campo->setText(c.texto);
        QDate abre;
        pruebas::ModalesGuionados modales;
        modales.Esperar([&](QDialog& d) {
            d.activateWindow();
            QApplication::processEvents();
            abre = d.findChild<QCalendarWidget*>("Calendario")->selectedDate();
            Tecla(Qt::Key_PageDown);
            Tecla(Qt::Key_Return, "\r");
        });
        if (c.botonDerecho) {
            QTest::mousePress(campo, Qt::RightButton, Qt::NoModifier, campo->rect().center());
            QApplication::processEvents();
        } else {
            Clic(campo);
            // Only the press: the release reaches the calendar, which is open by then.
            QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &f5);
            QApplication::processEvents();
        }
        EXPECT_EQ(modales.Mostrados(), 1);
        EXPECT_EQ(abre, c.abre);
        EXPECT_EQ(f->Campo("FECHA_DESDE")->text(), c.desdeDespues);
        EXPECT_EQ(f->Campo("FECHA_Hasta")->text(), c.hastaDespues);
    }
}

// A to-date that is not a date is refused naming the to-date.
TEST_F(CamposDemo, FechaHastaIncorrectaSeNombra) {
    auto f = Abrir();
    f->Campo("FECHA_DESDE")->setText("01/01/2024");
    f->Campo("FECHA_Hasta")->setText("31/13/2024");
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Fecha Hasta Incorrecta , Campo : {VT_RankingConsumo.FECHA}"),
                   plataforma::vbOK);
    f->AtenderBoton(QStringLiteral("PANTALLA"));
    EXPECT_FALSE(f->UltimoDocumento);
}

namespace {

// Receives what QDesktopServices would hand to the desktop, so nothing is really opened.
class Visor : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abiertas;
public slots:
    void abrir(const QUrl& url) { abiertas << url; }
};

} // namespace

// F1 opens the program's help file with the desktop's viewer; without it, nothing happens.
TEST_F(CamposDemo, F1AbreLaAyudaDelPrograma) {
    Visor visor;
    QDesktopServices::setUrlHandler("file", &visor, "abrir");
    auto f = Abrir();
    Clic(f->Campo("RUBRO_DESDE"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_TRUE(visor.abiertas.isEmpty());
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());

    // The folder and file named as the suite spells them, letter case aside.
    const QDir programa(pruebas::CarpetaDemo().Ruta());
    ASSERT_TRUE(programa.mkpath("HtmlHelp"));
    const QString ayuda = programa.filePath("HtmlHelp/DeduDevaDur.chm");
    {
        QFile archivo(ayuda);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("ITSF");
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(visor.abiertas, QList<QUrl>{QUrl::fromLocalFile(ayuda)});
    EXPECT_EQ(QApplication::focusWidget(), f->Campo("RUBRO_DESDE"));
    // Also while the code list covers the field.
    Escribir("0");
    ASSERT_TRUE(f->BusquedaCodigo1->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(visor.abiertas.size(), 2);

    QDesktopServices::unsetUrlHandler("file");
    QDir(programa.filePath("HtmlHelp")).removeRecursively();
}

// Keys that arrive while the code list is being read wait for it and are handled in order:
// the list holds the rows of the text shown, and Enter takes a code that matches it.
TEST_F(CamposDemo, TeclasDuranteLaLecturaSeAtiendenDespues) {
    auto f = Abrir();
    int lecturas = 0;
    f->BusquedaCodigo1->setConsulta([&](const controles::PedidoCodigos& pedido) {
        if (++lecturas == 1) {
            // The user goes on typing while the first search is read.
            QWidget* foco = QApplication::focusWidget();
            for (const QChar c : QStringLiteral("cei")) {
                const int tecla = Qt::Key_A + (c.toUpper().unicode() - 'A');
                QCoreApplication::postEvent(
                    foco, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c)));
                QCoreApplication::postEvent(
                    foco, new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c)));
            }
            QCoreApplication::postEvent(
                foco, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
        }
        return reporte::BuscarCodigos(pedido);
    });
    QLineEdit* articulo = f->Campo("ARTICULO_DESDE");
    Clic(articulo);
    Escribir("A");
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(lecturas, 4);
    // Enter chose the first article whose code or description holds "Acei".
    EXPECT_FALSE(f->BusquedaCodigo1->isVisible());
    const auto filas = reporte::BuscarCodigos(
        {"V_MA_ARTICULOS", "IDARTICULO", "DESCRIPCION", "Acei", f->BusquedaCodigo1->Limite});
    ASSERT_FALSE(filas.empty());
    EXPECT_EQ(articulo->text(), filas.front().codigo.trimmed());
}

// A text pasted with control characters is cleaned, in a field and in the code list: no
// error from the database, no character lost to the field's length.
TEST_F(CamposDemo, PegarConCaracteresDeControlLimpiaElTexto) {
    pruebas::AvisosGuionados sinAvisos;
    auto f = Abrir();
    QLineEdit* rubro = f->Campo("RUBRO_DESDE");
    Clic(rubro);
    QGuiApplication::clipboard()->setText(QStringLiteral("00") + QChar(0) + QStringLiteral("04\n"));
    TeclaCon(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rubro->text(), "0004");
    // Into the open code list, which searches the clean text.
    QLineEdit* articulo = f->Campo("ARTICULO_DESDE");
    Clic(articulo);
    Escribir("1");
    ASSERT_TRUE(f->BusquedaCodigo1->isVisible());
    QGuiApplication::clipboard()->setText(QStringLiteral("\t0") + QChar(0) + QStringLiteral("\r"));
    TeclaCon(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(articulo->text(), "10");
    EXPECT_GT(f->BusquedaCodigo1->Filas(), 0);
    // A text set by other means is cleaned too.
    rubro->setText(QStringLiteral("0") + QChar(0x7) + QStringLiteral("1"));
    EXPECT_EQ(rubro->text(), "01");
}

// The edit menu's Paste and the program's own texts clean before the field's length counts:
// nothing pasted is lost to the control characters it carried.
TEST_F(CamposDemo, MenuDeEdicionYTextoDelProgramaLimpianAntesDeCortar) {
    const struct {
        const char* campo;
        QString pegado;
        const char* texto;
    } casos[] = {
        {"TOP", QStringLiteral("1\t2\t3\t4\t5\t6"), "123456"},
        {"ZONA_DESDE", QString(24, QLatin1Char('\t')) + QStringLiteral("NORTE"), "NORTE"},
        {"Titulo", QStringLiteral("Compras\r\ndel mes") + QChar(0x7f), "Comprasdel mes"},
    };
    auto f = Abrir();
    // The zone fields take text with the monthly detail.
    Clic(f->chkDetalleMensual);
    ASSERT_TRUE(f->Campo("ZONA_DESDE")->isEnabled());
    for (const auto& c : casos) {
        // The window has the keyboard again once the last menu is gone.
        QApplication::setActiveWindow(f.get());
        QApplication::processEvents();
        QLineEdit* campo = f->Campo(c.campo);
        Clic(campo);
        ASSERT_EQ(QApplication::focusWidget(), campo) << c.campo;
        QGuiApplication::clipboard()->setText(c.pegado);
        pruebas::PegarConElMenu(QApplication::focusWidget(), c.campo);
        EXPECT_EQ(campo->text(), c.texto) << c.campo;
    }
    // A code the program writes into a field (a lookup's value, a row's code).
    QLineEdit* rubro = f->Campo("RUBRO_DESDE");
    rubro->setText(QStringLiteral("\t0004\n"));
    EXPECT_EQ(rubro->text(), "0004");
    rubro->setText(QStringLiteral("000456"));
    EXPECT_EQ(rubro->text(), "0004");
    // The code list over a field takes the field's length, counted on the clean text.
    QApplication::setActiveWindow(f.get());
    QApplication::processEvents();
    Clic(rubro);
    rubro->clear();
    Escribir("0");
    ASSERT_TRUE(f->BusquedaCodigo1->isVisible());
    QGuiApplication::clipboard()->setText(QStringLiteral("\t0\t0\t4\t5"));
    TeclaCon(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rubro->text(), "0004");
}

// A key that carries a printable character with Ctrl or Alt held (Ctrl+1 on some keyboards)
// opens no code list, and the focus stays in the field.
TEST_F(CamposDemo, CtrlOAltConUnCaracterNoAbrenLaLista) {
    auto f = Abrir();
    QLineEdit* rubro = f->Campo("RUBRO_DESDE");
    rubro->setText("00");
    for (const Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::AltModifier}) {
        Clic(rubro);
        rubro->end(false);
        pruebas::TeclaAlFoco(Qt::Key_1, "1", m);
        EXPECT_FALSE(f->BusquedaCodigo1->isVisible()) << m;
        EXPECT_EQ(QApplication::focusWidget(), rubro) << m;
    }
    // The same key without them opens it.
    pruebas::TeclaAlFoco(Qt::Key_1, "1");
    EXPECT_TRUE(f->BusquedaCodigo1->isVisible());
}

// A press into a field that did not have the focus, dragged over part of its text: that part
// stays selected (only a plain click selects the whole text).
TEST_F(CamposDemo, ArrastrarSobreParteDelTextoLaDejaSeleccionada) {
    auto f = Abrir();
    QLineEdit* titulo = f->Campo("Titulo");
    titulo->setText(QStringLiteral("Estadística de Compras"));
    // Where the caret stands before a character, as the field draws it.
    auto antesDe = [&](int posicion) {
        titulo->setCursorPosition(posicion);
        return titulo->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(1, 0);
    };
    const QPoint desde = antesDe(0), hasta = antesDe(11);
    titulo->setCursorPosition(0);
    Enfocar(f->Campo("ARTICULO_DESDE"));
    QTest::mousePress(titulo, Qt::LeftButton, Qt::NoModifier, desde);
    ASSERT_EQ(QApplication::focusWidget(), titulo);
    QMouseEvent mueve(QEvent::MouseMove, hasta, titulo->mapToGlobal(hasta), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(titulo, &mueve);
    QTest::mouseRelease(titulo, Qt::LeftButton, Qt::NoModifier, hasta);
    QApplication::processEvents();
    EXPECT_EQ(titulo->selectedText(), QStringLiteral("Estadística"));
    // What is typed replaces that part only.
    Escribir("Ranking");
    EXPECT_EQ(titulo->text(), QStringLiteral("Ranking de Compras"));
}

// The middle button pastes the window system's selection where it points: a middle click
// into a field that did not have the focus leaves the caret there, it does not select the
// whole text as a plain click does.
TEST_F(CamposDemo, ElBotonDelMedioNoSeleccionaTodo) {
    auto f = Abrir();
    QLineEdit* titulo = f->Campo("Titulo");
    titulo->setText(QStringLiteral("Estadística de Compras"));
    Enfocar(f->Campo("ARTICULO_DESDE"));
    QTest::mouseClick(titulo, Qt::MiddleButton, Qt::NoModifier,
                      QPoint(titulo->width() / 2, titulo->height() / 2));
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), titulo);
    EXPECT_FALSE(titulo->hasSelectedText());
    // A plain click still selects it all.
    Enfocar(f->Campo("ARTICULO_DESDE"));
    QTest::mouseClick(titulo, Qt::LeftButton, Qt::NoModifier,
                      QPoint(titulo->width() / 2, titulo->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(titulo->selectedText(), QStringLiteral("Estadística de Compras"));
}

#include "test_campos.moc"
