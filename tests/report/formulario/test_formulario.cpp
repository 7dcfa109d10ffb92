// The report form on the demo company database: its lists, its option and tab rules, and
// its options kept from one run to the next.
#include "platform/controls/TBarRep.h"
#include "report/PlanEmision.h"
#include "tests/report/FormularioDemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QWheelEvent>

using pruebas::FormularioDemo;

namespace {

// Collects every item text of a combo box in index order, so a whole list can be checked with one
// comparison; an empty combo gives an empty list.
QStringList entradas(const QComboBox* combo) {
    QStringList r;
    for (int i = 0; i < combo->count(); ++i)
        r << combo->itemText(i);
    return r;
}

// Changes the check state on the item itself, with no mouse event, so what the tests see is the
// form's own reaction to the item change; the row must exist.
void marcar(QListWidget* lista, int fila, bool marcado) {
    lista->item(fila)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// The middle of a row's check box, as the list's style draws it.
QPoint casillaDe(QListWidget* lista, int fila) {
    // The option is filled the way the view fills it for a checkable text row (viewport state, the
    // row's rectangle, a check indicator and the text), so the rectangle the style returns is the
    // one it paints the box in.
    QStyleOptionViewItem opcion;
    opcion.initFrom(lista->viewport());
    opcion.rect = lista->visualItemRect(lista->item(fila));
    opcion.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opcion.text = lista->item(fila)->text();
    return lista->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcion, lista)
        .center();
}

} // namespace

// With default settings, each value column loads its own header followed by the eight price-class
// names, and the price-list combo is filled but off.
TEST_F(FormularioDemo, CargaLasListasDeLaBaseDemo) {
    auto f = Cargar();
    // Each column has its header at index 0, so class n sits at index n in both combos, which is
    // what the next test reads with itemText(3), (5) and (6).
    const QStringList clases{"Minorista", "Mayorista", "Distribuidor",   "Gremio",
                             "Contado",   "Tarjeta",   "Venta en línea", "PRECIO8"};
    EXPECT_EQ(entradas(f->CboCol1), QStringList{"Valor Costo"} + clases);
    EXPECT_EQ(entradas(f->cboCol2), QStringList{"Valor Venta"} + clases);
    EXPECT_TRUE(f->CboCol1->isEnabled());
    EXPECT_TRUE(f->cboCol2->isEnabled());
    EXPECT_EQ(f->CboCol1->currentIndex(), 0);
    // The price list stays disabled while the sale column is on its first entry (see
    // ListaDePreciosSigueALaColumnaDeVenta).
    EXPECT_EQ(entradas(f->cboLista2),
              (QStringList{"LISTA BASE", "COMERCIO ELECTRÓNICO", "GRANDES CUENTAS", "MAYORISTAS"}));
    EXPECT_FALSE(f->cboLista2->isEnabled());

    // Each business-unit row shows the code, five spaces, a dash, three spaces and the name; the
    // bare code is kept in Qt::UserRole, and that code is what EstadoEmision reports.
    ASSERT_EQ(f->LstUNeg->count(), 3);
    EXPECT_EQ(f->LstUNeg->item(0)->text(), "0001     -   Casa Central");
    EXPECT_EQ(f->LstUNeg->item(2)->text(), "0003     -   Sucursal Córdoba");
    EXPECT_EQ(f->LstUNeg->item(1)->data(Qt::UserRole).toString(), "0002");

    // There are 17 grouping fields. Captions are padded to 17 characters, so the last one is
    // compared trimmed; CamposReporte holds each field's report expression under the same index.
    ASSERT_EQ(f->LstCampos->count(), 17);
    EXPECT_EQ(f->LstCampos->item(0)->text(), QString("Fecha").leftJustified(17));
    EXPECT_EQ(f->LstCampos->item(16)->text().trimmed(), "Mensual");
    EXPECT_EQ(f->CamposReporte[13], "{V_MA_ARTICULOS.CodigoArtProveedor}");
    EXPECT_FALSE(f->LstCampos->isEnabled());
    EXPECT_FALSE(f->txtotro->isEnabled());
    EXPECT_TRUE(f->txtotro->isReadOnly());

    // The loaded form reads the VT_RankingConsumo view, is not in supplier mode, and has querying
    // off. Tab 1 cannot be chosen, and tab 0 is current.
    EXPECT_EQ(f->VistaReporte, "VT_RankingConsumo");
    EXPECT_FALSE(f->pProveedores);
    EXPECT_FALSE(f->TBarRep1->ConsultaHabilitada());
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_FALSE(f->SSTab1->isTabEnabled(1));
    EXPECT_EQ(f->Campo("TITULO")->text(), "Estadística de Compras");
    // Fields 20 and 23 both start at "3"; field 20 is hidden together with the quantity frame and
    // the family-level label.
    EXPECT_EQ(f->TXTFIELDS[20]->text(), "3");
    EXPECT_EQ(f->TXTFIELDS[23]->text(), "3");
    EXPECT_TRUE(f->FrmCantidad->isHidden());
    EXPECT_TRUE(f->TXTFIELDS[20]->isHidden());
    EXPECT_TRUE(f->lblNivelFamilia->isHidden());
    // No summary: the province and zone filters are off.
    EXPECT_FALSE(f->Campo("PCIA_DESDE")->isEnabled());
    // With the province filter off, its caption label is off too, while labels 17 and 16 keep the
    // texts "Pcia." and "Hasta".
    EXPECT_FALSE(f->lblTitulos[19]->isEnabled());
    EXPECT_EQ(f->lblTitulos[17]->text(), "Pcia.");
    EXPECT_EQ(f->lblTitulos[16]->text(), "Hasta");
}

// The column setting enables both value columns only for "si" in any case and without spaces: "si"
// enables them, while a missing value, "NO" or " SI " with spaces leaves them off.
TEST_F(FormularioDemo, LaConfiguracionDecideColumnasYNombres) {
    struct Caso {
        QVariant selectCols;
        bool habilitadas;
    };
    const Caso casos[] = {{QVariant(), false}, {"NO", false}, {"si", true}, {" SI ", false}};
    for (const Caso& c : casos) {
        FijarConfiguracion("RkgVtas_SelectColsCpra", c.selectCols);
        auto f = Cargar();
        EXPECT_EQ(f->CboCol1->isEnabled(), c.habilitadas) << c.selectCols.toString().toStdString();
        EXPECT_EQ(f->cboCol2->isEnabled(), c.habilitadas) << c.selectCols.toString().toStdString();
    }
    // A class name that is blank or missing falls back to "PRECIO" plus the class number (class 3
    // gives "PRECIO3"). A name with spaces is trimmed, so "  Contado Efectivo " shows as "Contado
    // Efectivo".
    FijarConfiguracion("NOM_PCLASE3", "   ");
    FijarConfiguracion("NOM_PCLASE5", "  Contado Efectivo ");
    FijarConfiguracion("NOM_PCLASE6", QVariant());
    auto f = Cargar();
    EXPECT_EQ(f->CboCol1->itemText(3), "PRECIO3");
    EXPECT_EQ(f->cboCol2->itemText(5), "Contado Efectivo");
    EXPECT_EQ(f->cboCol2->itemText(6), "PRECIO6");
}

// Only the extra parameter "MODOPROVEEDORESX" turns supplier mode on; an empty parameter and
// "clientes" leave it off.
TEST_F(FormularioDemo, ParametroAdicionalConProveedores) {
    const std::pair<const char*, bool> casos[] = {
        {"", false}, {"MODOPROVEEDORESX", true}, {"clientes", false}};
    for (const auto& [valor, esperado] : casos) {
        // The hook captures its own QString copy, so it still holds its value when the form calls
        // it during the load.
        reporte::Servicios().ParametroAdicional = [v = QString(valor)] { return v; };
        EXPECT_EQ(Cargar()->pProveedores, esperado) << valor;
    }
}

// The start-up hooks run in their place in the load, before the lists are read.
TEST_F(FormularioDemo, LaCargaLlamaAlArranqueAntesDeLeerLasListas) {
    QStringList orden;
    auto& s = reporte::Servicios();
    // The combos must still be empty when the first hook runs, which places it before the lists
    // are read.
    s.IniciarAplicacion = [&](QWidget& w) {
        orden << "IniciarAplicacion";
        EXPECT_EQ(static_cast<Rp_Tolvexa&>(w).CboCol1->count(), 0);
    };
    s.AplicarSkin = [&](QWidget&) { orden << "AplicarSkin"; };
    s.ConfigurarFormulario = [&](QWidget& w) {
        orden << "ConfigurarFormulario";
        // The bar style set in the last hook must survive the rest of the load; StyleBar() reading
        // 1 afterwards shows nothing later resets it.
        static_cast<Rp_Tolvexa&>(w).TBarRep1->setStyleBar(1);
    };
    auto f = Cargar();
    EXPECT_EQ(orden, (QStringList{"IniciarAplicacion", "AplicarSkin", "ConfigurarFormulario"}));
    EXPECT_EQ(f->TBarRep1->StyleBar(), 1);
}

// A failing step is shown with "Form_Load"; Retry runs that step again, Ignore goes on.
TEST_F(FormularioDemo, UnErrorDeCargaSeReintentaOIgnora) {
    // For each answer the load is run with a skin hook that throws only on its first call, so a
    // retry succeeds on the second call.
    for (int respuesta : {plataforma::vbRetry, plataforma::vbIgnore, plataforma::vbAbort}) {
        int llamadas = 0;
        reporte::Servicios().AplicarSkin = [&](QWidget&) {
            // A VB-style error, number 53, whose message carries the file name; the scripted
            // dialog is matched on that text.
            if (++llamadas == 1) throw plataforma::ErrorVB(53, "Styles/Vista.cjstyles");
        };
        pruebas::AvisosGuionados avisos;
        // The scripted dialog answers with the given button when a message containing that text is
        // shown, and it records each message it saw.
        avisos.Esperar("Styles/Vista.cjstyles", respuesta);
        auto f = Cargar();
        EXPECT_EQ(avisos.Vistos().at(0).titulo, "Error en Form_Load");
        // Retry calls the hook twice, while Ignore and Abort call it once. A completed load leaves
        // 9 entries in the cost column: the header plus the eight classes.
        EXPECT_EQ(llamadas, respuesta == plataforma::vbRetry ? 2 : 1);
        // Abort leaves the load there: the lists stay empty.
        EXPECT_EQ(f->CboCol1->count(), respuesta == plataforma::vbAbort ? 0 : 9);
    }
}

// ---- Report types and tabs ----------------------------------------------------------------

TEST_F(FormularioDemo, ReglaDelTipoDeReporte) {
    // Each case checks one report type, sets it, and reads which summary boxes it offers. Type 0
    // takes away family grouping, type 9 takes away both summaries, and types 11 and 5 leave the
    // field list on.
    auto f = Cargar();
    struct Caso {
        int tipo;
        bool familias, diario, mensual, campos;
    };
    // Starting from every summary box checked where it can be.
    const Caso casos[] = {
        {0, false, true, true, false},  {1, true, true, true, false},
        {9, true, false, false, false}, {11, true, false, false, true},
        {5, true, true, true, true},
    };
    for (const Caso& c : casos) {
        // Checking the button already applies the rule (CascadaDeResumenes relies on that), so
        // here the rule runs twice and has to give the same state both times.
        f->OptTipoRep[std::size_t(c.tipo)]->setChecked(true);
        f->OptTipoRep_Click(c.tipo);
        EXPECT_EQ(f->chkFamilias->isEnabled(), c.familias) << c.tipo;
        EXPECT_EQ(f->chkRMensual->isEnabled(), c.diario) << c.tipo;
        EXPECT_EQ(f->chkDetalleMensual->isEnabled(), c.mensual) << c.tipo;
        // Only the load switches the field list off again.
        EXPECT_EQ(f->LstCampos->isEnabled(), c.campos) << c.tipo;
        EXPECT_TRUE(f->TXTFIELDS[20]->isHidden());
    }
}

TEST_F(FormularioDemo, TablaDeLasPestanas) {
    auto f = Cargar();
    // The load leaves tab 1 off, so it is switched on by hand to include it in the table.
    f->SSTab1->setTabEnabled(1, true);
    struct Caso {
        int tab;
        bool resumido, descendente, moneda, diario, mensual, familias;
        const char* titulo;
    };
    const Caso casos[] = {
        {2, false, true, true, false, false, false, "Ranking de Compras"},
        {1, true, false, false, false, false, false, "Análisis de Rentabilidad"},
        {0, true, false, true, true, true, true, "Estadística de Compras"},
    };
    for (const Caso& c : casos) {
        // Before each switch, every box that is offered is checked, so the test can see that the
        // switch unchecks each box it takes away.
        for (QCheckBox* b : {f->chkResumido, f->chkDescendente, f->ChkMonedaOrigen, f->chkFamilias})
            if (b->isEnabled()) b->setChecked(true);
        f->SSTab1->setCurrentIndex(c.tab);
        EXPECT_TRUE(f->ChkIncluyeGrafico->isEnabled());
        EXPECT_EQ(f->chkResumido->isEnabled(), c.resumido) << c.tab;
        EXPECT_EQ(f->chkDescendente->isEnabled(), c.descendente) << c.tab;
        EXPECT_EQ(f->ChkMonedaOrigen->isEnabled(), c.moneda) << c.tab;
        EXPECT_EQ(f->chkRMensual->isEnabled(), c.diario) << c.tab;
        EXPECT_EQ(f->chkDetalleMensual->isEnabled(), c.mensual) << c.tab;
        EXPECT_EQ(f->chkFamilias->isEnabled(), c.familias) << c.tab;
        for (QCheckBox* b : {f->chkResumido, f->chkDescendente, f->ChkMonedaOrigen, f->chkRMensual,
                             f->chkDetalleMensual, f->chkFamilias})
            if (!b->isEnabled()) {
                EXPECT_FALSE(b->isChecked()) << c.tab << b->objectName().toStdString();
            }
        // The title follows the tab. Campo finds the field as "titulo" here and as "TITULO" in the
        // first test.
        EXPECT_EQ(f->Campo("titulo")->text(), QString::fromUtf8(c.titulo));
    }
    // On tab 0 with "Por Familia, Nivel:" selected the summaries stay off.
    f->OptTipoRep[9]->setChecked(true);
    // Going through tab 2 makes the return to tab 0 apply the tab rule again, now with type 9
    // checked.
    f->SSTab1->setCurrentIndex(2);
    f->SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(f->chkRMensual->isEnabled());
    EXPECT_FALSE(f->chkDetalleMensual->isEnabled());
}

TEST_F(FormularioDemo, ElTabDeshabilitadoNoSePuedeElegir) {
    auto f = Cargar();
    f->show();
    // Ctrl+Tab skips the switched-off tab.
    f->SSTab1->setFocus();
    // Ctrl+Tab from tab 0 lands on tab 2, which shows that the disabled tab 1 is skipped.
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(f->SSTab1, &ctrlTab);
    EXPECT_EQ(f->SSTab1->currentIndex(), 2);
}

TEST_F(FormularioDemo, CascadaDeResumenes) {
    auto f = Cargar();
    f->OptTipoRep[1]->setChecked(true);
    // A checked monthly summary shows the quantity frame and enables the zone filters.
    f->chkDetalleMensual->setChecked(true);
    EXPECT_FALSE(f->FrmCantidad->isHidden());
    EXPECT_TRUE(f->Campo("ZONA_HASTA")->isEnabled());
    f->chkFamilias->setChecked(true);
    // Checking the daily summary unchecks the monthly one. The summary then switches off and
    // unchecks both Resumido and Familias, even though Familias was checked just before.
    f->chkRMensual->setChecked(true);
    EXPECT_FALSE(f->chkDetalleMensual->isChecked());
    EXPECT_FALSE(f->FrmCantidad->isHidden());
    EXPECT_TRUE(f->Campo("PCIA_DESDE")->isEnabled());
    EXPECT_TRUE(f->lblTitulos[18]->isEnabled());
    EXPECT_FALSE(f->chkResumido->isChecked());
    EXPECT_FALSE(f->chkResumido->isEnabled());
    EXPECT_FALSE(f->chkFamilias->isChecked());
    EXPECT_FALSE(f->chkFamilias->isEnabled());

    // "Por Familia, Nivel:" clears the summary through its own rule.
    f->OptTipoRep[9]->setChecked(true);
    EXPECT_FALSE(f->chkRMensual->isChecked());
    EXPECT_TRUE(f->FrmCantidad->isHidden());
    EXPECT_FALSE(f->Campo("PCIA_DESDE")->isEnabled());
    EXPECT_FALSE(f->chkRMensual->isEnabled());
    // Back on type 1, both summaries are offered again, and the daily one stays unchecked.
    f->OptTipoRep[1]->setChecked(true);
    EXPECT_TRUE(f->chkRMensual->isEnabled());
    EXPECT_TRUE(f->chkDetalleMensual->isEnabled());

    // Clearing the only checked summary hides the frame and the zone filters.
    f->chkDetalleMensual->setChecked(true);
    f->chkDetalleMensual->setChecked(false);
    EXPECT_TRUE(f->FrmCantidad->isHidden());
    EXPECT_FALSE(f->Campo("ZONA_DESDE")->isEnabled());
    EXPECT_TRUE(f->chkResumido->isEnabled());
}

// The order tag depends on both the box and the tab: unchecked gives "", checked on tab 2 gives
// "Asc", and checked on tab 0 gives "_desc_".
TEST_F(FormularioDemo, EtiquetaDeOrdenPorPestana) {
    auto f = Cargar();
    // Tab 0 does not offer the sort order.
    EXPECT_FALSE(f->chkDescendente->isEnabled());
    // Tab 2 offers the order box, and it starts unchecked.
    f->SSTab1->setCurrentIndex(2);
    ASSERT_TRUE(f->chkDescendente->isEnabled());
    EXPECT_FALSE(f->chkDescendente->isChecked());
    f->chkDescendente->setChecked(true);
    EXPECT_EQ(f->TagDescendente, "Asc");
    // Leaving tab 2 unchecks the box, and the tag goes back to empty.
    f->SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(f->chkDescendente->isChecked());
    EXPECT_EQ(f->TagDescendente, "");
    // Checked by the program on tab 0 it gives the descending tag.
    f->chkDescendente->setEnabled(true);
    f->chkDescendente->setChecked(true);
    EXPECT_EQ(f->TagDescendente, "_desc_");
}

// The price list follows only the sale column: it is on whenever that column is past index 0,
// whatever the cost column holds.
TEST_F(FormularioDemo, ListaDePreciosSigueALaColumnaDeVenta) {
    auto f = Cargar();
    f->cboCol2->setCurrentIndex(3);
    EXPECT_TRUE(f->cboLista2->isEnabled());
    f->CboCol1->setCurrentIndex(0);
    EXPECT_TRUE(f->cboLista2->isEnabled());
    f->cboCol2->setCurrentIndex(0);
    EXPECT_FALSE(f->cboLista2->isEnabled());
}

// Both value columns must stay on index 2 through the navigation keys, a typed letter and one
// wheel notch.
TEST_F(FormularioDemo, LasColumnasIgnoranTecladoYRueda) {
    auto f = Cargar();
    f->show();
    for (QComboBox* combo : {f->CboCol1, f->cboCol2}) {
        combo->setCurrentIndex(2);
        for (int tecla : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_M}) {
            // Key_M carries the text "M", so it would reach the combo's search by first letter if
            // key events were let through.
            QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier, tecla == Qt::Key_M ? "M" : "");
            QApplication::sendEvent(combo, &e);
        }
        // An angle delta of -120 is one wheel notch downward.
        QWheelEvent rueda(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &rueda);
        EXPECT_EQ(combo->currentIndex(), 2) << combo->objectName().toStdString();
    }
    // The price list itself still answers the keyboard.
    f->cboCol2->setCurrentIndex(1);
    // The sale column on index 1 enables the price list, and Down moves it from index 0 to 1.
    QKeyEvent abajo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(f->cboLista2, &abajo);
    EXPECT_EQ(f->cboLista2->currentIndex(), 1);
}

// ---- Free grouping ---------------------------------------------------------------------------

TEST_F(FormularioDemo, AgrupamientoLibrePorIndice) {
    // Report type 11 enables the field list. From then on, each checked row adds its caption to
    // txtotro and its expression to FormulaOtros.
    auto f = Cargar();
    f->OptTipoRep[11]->setChecked(true);
    ASSERT_TRUE(f->LstCampos->isEnabled());
    marcar(f->LstCampos, 1, true);
    marcar(f->LstCampos, 0, true);
    // After rows 1 and then 0 are checked, the caption reads " Articulo Fecha" and the expressions
    // are joined with " & ' ' & ".
    EXPECT_EQ(f->txtotro->text(), " Articulo Fecha");
    EXPECT_EQ(f->FormulaOtros, "{VT_RankingConsumo.IDARTICULO} & ' ' & {VT_RankingConsumo.FECHA}");
    marcar(f->LstCampos, 1, false);
    // Unchecking row 1 removes its caption and its expression, leaving just "Fecha" and its FECHA
    // expression.
    EXPECT_EQ(f->txtotro->text(), "Fecha");
    EXPECT_EQ(f->FormulaOtros, "{VT_RankingConsumo.FECHA}");

    // "Mensual" holds the FECHA expression inside its own: taking "Fecha" out keeps it whole.
    marcar(f->LstCampos, 16, true);
    marcar(f->LstCampos, 0, false);
    EXPECT_EQ(f->txtotro->text(), "Mensual");
    EXPECT_EQ(f->FormulaOtros,
              "month({VT_RankingConsumo.FECHA}) & '/' & year({VT_RankingConsumo.FECHA})");
    marcar(f->LstCampos, 16, false);
    EXPECT_EQ(f->txtotro->text(), "");
    EXPECT_EQ(f->FormulaOtros, "");

    // "Rubro" is part of the caption "Descripcion Rubro".
    marcar(f->LstCampos, 6, true);
    marcar(f->LstCampos, 5, true);
    marcar(f->LstCampos, 5, false);
    EXPECT_EQ(f->txtotro->text(), "Descripcion Rubro");
    EXPECT_EQ(f->FormulaOtros, "{V_TA_Rubros.Descripcion}");
    // CamposMarcados gives the indexes of the checked rows, here only 6.
    EXPECT_EQ(f->CamposMarcados(), std::vector<int>{6});
}

TEST_F(FormularioDemo, MasYMenosMarcanTodasLasUnidades) {
    auto f = Cargar();
    // "+" and "-" change only the check boxes. The current row set here is still row 1 afterwards.
    f->LstUNeg->setCurrentRow(1);
    f->cmdTodo->click();
    for (int i = 0; i < f->LstUNeg->count(); ++i)
        EXPECT_EQ(f->LstUNeg->item(i)->checkState(), Qt::Checked);
    EXPECT_EQ(f->LstUNeg->currentRow(), 1);
    f->cmdNada->click();
    for (int i = 0; i < f->LstUNeg->count(); ++i)
        EXPECT_EQ(f->LstUNeg->item(i)->checkState(), Qt::Unchecked);
}

// A unit counts when its box is ticked; a unit whose name was clicked is only the current row.
TEST_F(FormularioDemo, SoloCuentanLasUnidadesTildadas) {
    auto f = Cargar();
    f->show();
    // Making the form the active window lets the view take the synthetic clicks.
    QApplication::setActiveWindow(f.get());
    QListWidget* lista = f->LstUNeg;
    ASSERT_EQ(lista->count(), 3);
    // A click on row 0's box ticks it. A click on row 1, 20 pixels in from its right edge, lands
    // on the name and only selects the row.
    pruebas::ClicEn(lista->viewport(), casillaDe(lista, 0));
    const QRect nombre = lista->visualItemRect(lista->item(1));
    pruebas::ClicEn(lista->viewport(), QPoint(nombre.right() - 20, nombre.center().y()));
    EXPECT_EQ(lista->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(lista->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(lista->item(1)->isSelected());
    // Only the ticked unit is reported, by its UserRole code rather than its text.
    EXPECT_EQ(f->EstadoEmision().UnidadesSeleccionadas, QStringList{"0001"});

    // "-" unticks every unit, whatever row is highlighted; "+" ticks them all.
    f->cmdNada->click();
    EXPECT_TRUE(f->EstadoEmision().UnidadesSeleccionadas.isEmpty());
    f->cmdTodo->click();
    EXPECT_EQ(f->EstadoEmision().UnidadesSeleccionadas, (QStringList{"0001", "0002", "0003"}));
}

// ---- Saved options and closing -----------------------------------------------------------------

TEST_F(FormularioDemo, LasOpcionesVuelvenEnLaProximaCarga) {
    {
        // Options set in the first form are saved when it closes, and a second load reads them
        // back.
        auto f = Cargar();
        f->OptTipoRep[1]->setChecked(true);
        f->chkRMensual->setChecked(true);
        f->ChkUnidadNegocio->setChecked(true);
        f->ChkIncluyeGrafico->setChecked(true);
        f->chkGBarras->setChecked(true);
        f->optTipoRanking[3]->setChecked(true);
        f->Campo("RUBRO_DESDE")->setText("0004");
        // FinInterceptado records exit requests instead of ending the test process: the close must
        // ask exactly once, with the normal code, and hide the form.
        pruebas::FinInterceptado fin;
        EXPECT_TRUE(f->close());
        EXPECT_EQ(fin.Veces(), 1);
        EXPECT_EQ(fin.UltimoCodigo(), plataforma::CodigoSalida::Normal);
        EXPECT_FALSE(f->isVisible());
    }
    auto f = Cargar();
    EXPECT_TRUE(f->OptTipoRep[1]->isChecked());
    EXPECT_EQ(f->TipoReporteSeleccionado(), 1);
    // The rule of the restored type, not of type 0: "Agrupar por Familia" is offered again;
    // the daily summary had cleared it.
    EXPECT_TRUE(f->chkRMensual->isChecked());
    EXPECT_FALSE(f->chkFamilias->isChecked());
    EXPECT_TRUE(f->chkFamilias->isEnabled());
    EXPECT_FALSE(f->FrmCantidad->isHidden());
    EXPECT_TRUE(f->UnidadNegocioMarcada());
    EXPECT_TRUE(f->Campo("PCIA_DESDE")->isEnabled());
    EXPECT_TRUE(f->ChkIncluyeGrafico->isChecked());
    EXPECT_TRUE(f->chkGBarras->isChecked());
    EXPECT_TRUE(f->optTipoRanking[3]->isChecked());
    EXPECT_EQ(f->Campo("RUBRO_DESDE")->text(), "0004");
    // The title is the one for tab 0, the tab the new form starts on.
    EXPECT_EQ(f->Campo("titulo")->text(), "Estadística de Compras");
}

TEST_F(FormularioDemo, PorRubroRestauradoPermiteAgruparPorFamilia) {
    {
        // Type 1 with family grouping and no summary, saved on close.
        auto f = Cargar();
        f->OptTipoRep[1]->setChecked(true);
        f->chkFamilias->setChecked(true);
        pruebas::FinInterceptado fin;
        f->close();
    }
    auto f = Cargar();
    EXPECT_TRUE(f->chkFamilias->isEnabled());
    EXPECT_TRUE(f->chkFamilias->isChecked());
    // With no summary checked, the quantity frame stays hidden after the restore.
    EXPECT_TRUE(f->FrmCantidad->isHidden());
    // A hidden frame: its business-unit box counts as unticked.
    f->ChkUnidadNegocio->setChecked(true);
    EXPECT_FALSE(f->UnidadNegocioMarcada());
}

TEST_F(FormularioDemo, OtrosRestauradoHabilitaLaListaConElTextoVacio) {
    {
        // Type 11 is saved with field row 2 checked.
        auto f = Cargar();
        f->OptTipoRep[11]->setChecked(true);
        marcar(f->LstCampos, 2, true);
        pruebas::FinInterceptado fin;
        f->close();
    }
    auto f = Cargar();
    EXPECT_TRUE(f->OptTipoRep[11]->isChecked());
    // The restored type 11 enables the list and the text field, but the caption and formula start
    // empty.
    EXPECT_TRUE(f->LstCampos->isEnabled());
    EXPECT_TRUE(f->txtotro->isEnabled());
    EXPECT_EQ(f->txtotro->text(), "");
    EXPECT_EQ(f->FormulaOtros, "");
}

TEST_F(FormularioDemo, CerrarDesdeLaBarra) {
    auto f = Cargar();
    QStringList pulsados;
    // The keys only: the run itself is tested apart.
    QObject::disconnect(f.get(), &Rp_Tolvexa::BotonClick, f.get(), &Rp_Tolvexa::AtenderBoton);
    QObject::connect(f.get(), &Rp_Tolvexa::BotonClick, [&](const QString& k) { pulsados << k; });
    for (const char* clave : {"PANTALLA", "IMPRESORA", "CERRAR"})
        f->TBarRep1->Boton(clave)->trigger();
    // F5 emits CONSULTAR only once querying is enabled, and the expected list holds a single
    // CONSULTAR for the two presses.
    f->TBarRep1->setConsultaHabilitada(true);
    f->TBarRep1->ProcesarTecla(controles::Teclas::vbKeyF5);
    f->TBarRep1->ProcesarTecla(controles::Teclas::vbKeyF5); // the same keystroke again
    EXPECT_EQ(pulsados, (QStringList{"PANTALLA", "IMPRESORA", "CERRAR", "CONSULTAR"}));
}

TEST_F(FormularioDemo, CabeEnUnaPantallaDe1366x768) {
    auto f = Cargar();
    f->show();
    // The size hint and the shown size must both fit 1366 wide and 740 high, 28 below the screen's
    // 768.
    const QSize minimo = f->minimumSizeHint();
    EXPECT_LE(minimo.width(), 1366);
    EXPECT_LE(minimo.height(), 740);
    EXPECT_LE(f->width(), 1366);
    EXPECT_LE(f->height(), 740);
    // Every control carries a name, for tests and for the saved options.
    for (QWidget* w : f->findChildren<QWidget*>()) {
        // Line edits whose parent is a combo box are skipped, since they are the combo's own
        // editor rather than a control of the form.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parent())) ||
            qobject_cast<QListWidget*>(w) || qobject_cast<QPushButton*>(w)) {
            EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        }
    }
}

TEST(Rp_Tolvexa, ElProgramaArrancaYEsperaEnSuVentana) {
    // Starts the built program on Qt's offscreen platform, so it needs no display.
    QProcess programa;
    auto entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("QT_QPA_PLATFORM", "offscreen");
    programa.setProcessEnvironment(entorno);
    programa.start(QString::fromUtf8(RP_DIR_BINARIOS) + "/app/rp_tolvexa", {});
    // The program must still be running after 1.5 seconds, so it is waiting in its window rather
    // than quitting. It must then end within 10 seconds of terminate().
    ASSERT_TRUE(programa.waitForStarted(10000));
    EXPECT_FALSE(programa.waitForFinished(1500));
    programa.terminate();
    ASSERT_TRUE(programa.waitForFinished(10000));
}
