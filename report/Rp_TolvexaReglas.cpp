// The report form's option rules: report types, tabs, summaries, sort tag, value columns and
// the free grouping; and the lists it fills from the database.
#include "platform/controls/ControlesForm.h"
#include "platform/util/Utilidades.h"
#include "report/PlanEmision.h"
#include "report/Rp_Tolvexa.h"

#include "report/ServiciosFormulario.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

void limpiar(QCheckBox* casilla) {
    casilla->setChecked(false);
}

void limpiarYDeshabilitar(QCheckBox* casilla) {
    casilla->setChecked(false);
    casilla->setEnabled(false);
}

} // namespace

// Each call adds a second set of connections, so the rules would run once per call; call it once,
// after the controls exist. Because toggled also fires on programmatic changes, a handler that
// clears another box runs that box's handler nested inside its own.
void Rp_Tolvexa::ConectarReglas() {
    for (int i = 0; i < int(OptTipoRep.size()); ++i)
        connect(OptTipoRep[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool marcado) {
            if (marcado) OptTipoRep_Click(i);
        });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    // toggled also fires when the program sets the value, as a VB click does.
    connect(chkRMensual, &QCheckBox::toggled, this, [this] { chkRMensual_Click(); });
    connect(chkDetalleMensual, &QCheckBox::toggled, this, [this] { chkDetalleMensual_Click(); });
    connect(chkDescendente, &QCheckBox::toggled, this, [this] { chkDescendente_Click(); });
    connect(cboCol2, &QComboBox::currentIndexChanged, this, [this] { HabilitarListaPrecios(); });
    connect(LstCampos, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { LstCampos_ItemCheck(LstCampos->row(item)); });
    connect(cmdTodo, &QPushButton::clicked, this, [this] { MarcarUnidadesNegocio(true); });
    connect(cmdNada, &QPushButton::clicked, this, [this] { MarcarUnidadesNegocio(false); });
}

// ---- Report types and tabs -----------------------------------------------------------------

void Rp_Tolvexa::OptTipoRep_Click(int Index) {
    // `Campo` may return null for a missing field, hence the guard; the family-level field and its
    // label are hidden on every type change.
    if (QLineEdit* nivel = Campo(QStringLiteral("nivelfamilia"))) nivel->setVisible(false);
    lblNivelFamilia->setVisible(false);
    // Only types 0, 9 and 11 restrict options; type 0 clears chkFamilias but leaves the monthly
    // boxes as they were, while every other type outside 9 and 11 re-enables all three boxes.
    switch (Index) {
    case 0:
        limpiarYDeshabilitar(chkFamilias);
        break;
    case 9:
        limpiarYDeshabilitar(chkDetalleMensual);
        limpiarYDeshabilitar(chkRMensual);
        break;
    case 11:
        LstCampos->setEnabled(true);
        txtotro->setEnabled(true);
        limpiarYDeshabilitar(chkDetalleMensual);
        limpiarYDeshabilitar(chkRMensual);
        break;
    default:
        chkDetalleMensual->setEnabled(true);
        chkRMensual->setEnabled(true);
        chkFamilias->setEnabled(true);
        break;
    }
}

// Tabs 0, 1 and 2 apply the rules of types 0, 4 and 8 without checking those radio buttons. The
// per-tab steps below run afterwards and override them: on tab 1, type 4 takes the default branch
// and enables three boxes, then the else branch disables them again.
void Rp_Tolvexa::SSTab1_Click() {
    const int tab = SSTab1->currentIndex();
    const int primero[] = {0, 4, 8};
    // A tab index of -1 (no tab) or past 2 returns before `primero` is indexed.
    if (tab < 0 || tab > 2) return;
    OptTipoRep_Click(primero[tab]);
    ChkIncluyeGrafico->setEnabled(true);
    if (tab == 2)
        limpiarYDeshabilitar(chkResumido);
    else
        chkResumido->setEnabled(true);
    if (tab == 2)
        chkDescendente->setEnabled(true);
    else
        limpiarYDeshabilitar(chkDescendente);
    if (tab == 1)
        limpiarYDeshabilitar(ChkMonedaOrigen);
    else
        ChkMonedaOrigen->setEnabled(true);
    if (tab == 0) {
        // On tab 0, the monthly boxes stay disabled while the family-level type is checked, but
        // they are not cleared here.
        const bool nivel = OptTipoRep[emision::tipo::PorFamiliaNivel]->isChecked();
        chkRMensual->setEnabled(!nivel);
        chkDetalleMensual->setEnabled(!nivel);
        chkFamilias->setEnabled(true);
    } else {
        limpiarYDeshabilitar(chkRMensual);
        limpiarYDeshabilitar(chkDetalleMensual);
        limpiarYDeshabilitar(chkFamilias);
    }
    if (QLineEdit* titulo = Campo(QStringLiteral("titulo"))) titulo->setText(SSTab1->tabText(tab));
}

// ---- Summaries, zone filters, sort tag, price list -----------------------------------------

void Rp_Tolvexa::chkRMensual_Click() {
    // The two monthly boxes exclude each other. If chkDetalleMensual was checked, clearing it runs
    // chkDetalleMensual_Click nested, which shows the zone filters off and enables chkResumido.
    // The lines below then run last and set the final state: filters on and chkResumido disabled.
    const bool diario = chkRMensual->isChecked();
    if (diario) limpiar(chkDetalleMensual);
    FrmCantidad->setEnabled(true);
    // The quantity frame is shown only while either monthly box is checked.
    FrmCantidad->setVisible(chkDetalleMensual->isChecked() || chkRMensual->isChecked());
    HabilitarFiltrosZona(chkRMensual->isChecked());
    // chkResumido is cleared on every change, in either direction, and is usable only while the
    // monthly summary is off.
    limpiar(chkResumido);
    chkResumido->setEnabled(!chkRMensual->isChecked());
    limpiar(chkFamilias);
    chkFamilias->setEnabled(!chkRMensual->isChecked());
}

void Rp_Tolvexa::chkDetalleMensual_Click() {
    // Clearing chkRMensual here runs chkRMensual_Click nested, which also clears chkFamilias and
    // re-enables it.
    if (chkDetalleMensual->isChecked()) limpiar(chkRMensual);
    FrmCantidad->setVisible(chkRMensual->isChecked() || chkDetalleMensual->isChecked());
    HabilitarFiltrosZona(chkDetalleMensual->isChecked());
    limpiar(chkResumido);
    chkResumido->setEnabled(!chkDetalleMensual->isChecked());
}

void Rp_Tolvexa::HabilitarFiltrosZona(bool Habilitar) {
    // Fields that `Campo` cannot find are skipped. `lblTitulos` must hold at least 20 entries,
    // because entries 16 to 19 follow these fields.
    for (const char* nombre : {"PCIA_DESDE", "PCIA_HASTA", "ZONA_DESDE", "ZONA_HASTA"})
        if (QLineEdit* campo = Campo(QString::fromLatin1(nombre))) campo->setEnabled(Habilitar);
    for (int i = 16; i <= 19; ++i)
        lblTitulos[std::size_t(i)]->setEnabled(Habilitar);
}

void Rp_Tolvexa::chkDescendente_Click() {
    // Leaving tab 2 clears and disables this box in SSTab1_Click, and that change runs this
    // handler, so the tag is emptied whenever tab 2 is left.
    if (!chkDescendente->isChecked())
        TagDescendente.clear();
    else
        TagDescendente =
            SSTab1->currentIndex() == 2 ? QStringLiteral("Asc") : QStringLiteral("_desc_");
}

void Rp_Tolvexa::HabilitarListaPrecios() {
    // Index 0 is "Valor Venta"; the price list matters only when a price class (index 1 to 8) is
    // chosen.
    cboLista2->setEnabled(cboCol2->currentIndex() > 0);
}

// ---- Free grouping -------------------------------------------------------------------------
// The checked entries are kept by index in the order they were checked; the text and the
// formula are rebuilt from that list, so an entry whose caption or expression lies inside
// another's ("Rubro" and "Descripcion Rubro", FECHA and month(FECHA)) never takes the other
// with it.

void Rp_Tolvexa::LstCampos_ItemCheck(int Item) {
    QListWidgetItem* item = LstCampos->item(Item);
    // `row()` gives -1 for an item that is not in the list, so a null item ends the call.
    if (!item) return;
    const bool marcado = item->checkState() == Qt::Checked;
    const auto donde = std::find(camposMarcados_.begin(), camposMarcados_.end(), Item);
    const QString titulo = item->text().trimmed();
    if (marcado) {
        // itemChanged also fires for text or flag changes on an item that is already checked; the
        // index lookup keeps such signals from adding the entry twice.
        if (donde != camposMarcados_.end()) return;
        camposMarcados_.push_back(Item);
        // The text gets a leading separator, so the first entry on an empty field gives " Rubro".
        // A rebuild after an uncheck drops that space.
        txtotro->setText(txtotro->text() + QLatin1Char(' ') + titulo);
        // CamposReporte must have an entry for every row of LstCampos, because the same row index
        // selects both.
        const QString& expresion = CamposReporte[std::size_t(Item)];
        FormulaOtros = FormulaOtros.isEmpty()
                           ? expresion
                           : FormulaOtros + QStringLiteral(" & ' ' & ") + expresion;
        return;
    }
    if (donde == camposMarcados_.end()) return;
    camposMarcados_.erase(donde);
    QStringList titulos;
    QStringList terminos;
    // Example: rows checked in the order 2, 5, 3, then 5 unchecked, leaves [2, 3], text "T2 T3"
    // and formula "E2 & ' ' & E3". The rebuild replaces whatever txtotro held, including typed
    // text.
    for (int k : camposMarcados_) {
        titulos << LstCampos->item(k)->text().trimmed();
        terminos << CamposReporte[std::size_t(k)];
    }
    txtotro->setText(titulos.join(QLatin1Char(' ')));
    FormulaOtros = terminos.join(QStringLiteral(" & ' ' & "));
}

// ---- Lists ---------------------------------------------------------------------------------

void Rp_Tolvexa::CargarColumnasPrecio() {
    const reporte::ServiciosFormulario& s = reporte::Servicios();
    QStringList clases;
    for (int n = 1; n <= 8; ++n) {
        // Configuracion returns " " for a key with no row, and trimming turns that into empty. A
        // missing NOM_PCLASE3 therefore shows as "PRECIO3".
        const QString nombre = s.Configuracion(QStringLiteral("NOM_PCLASE%1").arg(n)).trimmed();
        clases << (nombre.isEmpty() ? QStringLiteral("PRECIO%1").arg(n) : nombre);
    }
    // Each combo gets a fixed entry at index 0 and the classes at 1 to 8, so combo index n stands
    // for class n.
    CboCol1->clear();
    CboCol1->addItem(QStringLiteral("Valor Costo"));
    CboCol1->addItems(clases);
    CboCol1->setCurrentIndex(0);
    cboCol2->clear();
    cboCol2->addItem(QStringLiteral("Valor Venta"));
    cboCol2->addItems(clases);
    cboCol2->setCurrentIndex(0);
    HabilitarListaPrecios();

    cboLista2->clear();
    cboLista2->addItem(QStringLiteral("LISTA BASE"));
    // ListasDePrecios can throw; in that case cboLista2 keeps only "LISTA BASE" and the exception
    // propagates.
    cboLista2->addItems(s.ListasDePrecios());
    cboLista2->setCurrentIndex(0);
}

void Rp_Tolvexa::CargarUnidadesNegocio() {
    auto& util = util::UtilidadesGlobal();
    // Rows are appended without clearing the list, so a second call duplicates the business units.
    // The formatted code is also stored under UserRole, so readers get it without parsing the
    // caption.
    for (const reporte::UnidadNegocio& u : reporte::Servicios().UnidadesDeNegocio()) {
        const QString codigo = util.FormatearCodigo(u.codigo, 4);
        auto* item =
            new QListWidgetItem(codigo + QStringLiteral("     -   ") + u.descripcion, LstUNeg);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, codigo);
    }
    // QTabWidget emits currentChanged only when the index actually changes, so if tab 0 is already
    // current, SSTab1_Click does not run from here.
    SSTab1->setCurrentIndex(0);
}

void Rp_Tolvexa::MarcarUnidadesNegocio(bool Valor) {
    // The current row is saved and restored around the loop; setCheckState only changes check
    // marks.
    const int actual = LstUNeg->currentRow();
    for (int i = 0; i < LstUNeg->count(); ++i)
        LstUNeg->item(i)->setCheckState(Valor ? Qt::Checked : Qt::Unchecked);
    LstUNeg->setCurrentRow(actual);
}
