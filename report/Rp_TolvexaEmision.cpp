// The report run of the form: the toolbar's keys, the form's state read into a plan, and the
// plan carried out on the main connection and the form's report engine.
#include "platform/controls/ControlesForm.h"
#include "platform/controls/TBarRep.h"
#include "platform/engine/GanchoGraficos.h"
#include "platform/engine/Graficos.h"
#include "platform/engine/MotorReporte.h"
#include "platform/engine/VistaPrevia.h"
#include "platform/ui/Sistema.h"
#include "report/EmisionRanking.h"
#include "report/PlanEmision.h"
#include "report/Rp_Tolvexa.h"
#include "report/ServiciosFormulario.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Returns 1 for a ticked box and 0 for an unticked one, and also 0 when the box pointer is null,
// so a missing control reads as unticked.
int Valor(const QCheckBox* casilla) {
    return casilla && casilla->isChecked() ? 1 : 0;
}

// Busy cursor and toolbar off for the length of a run, whatever way it ends.
class RunEnCurso {
public:
    // Turns the toolbar off and pushes a wait cursor; the destructor pops that cursor and turns
    // the toolbar back on, so both are undone even when the run throws.
    explicit RunEnCurso(QWidget* barra) : barra_(barra) {
        barra_->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RunEnCurso() {
        QApplication::restoreOverrideCursor();
        barra_->setEnabled(true);
    }
    // Copying is forbidden because a copy would restore the cursor and re-enable the toolbar a
    // second time.
    RunEnCurso(const RunEnCurso&) = delete;
    RunEnCurso& operator=(const RunEnCurso&) = delete;

private:
    QWidget* barra_;
};

} // namespace

// Makes a new report engine that shows its output in the preview window, and installs the chart
// drawer only when none is set yet. It also links BotonClick to AtenderBoton; each call adds one
// more such connection, and each press then runs once per connection, so it runs once.
void Rp_Tolvexa::PrepararEmision() {
    CrystalReport1 = std::make_unique<motor::MotorReporte>();
    CrystalReport1->FijarMostrarEnVentana(motor::MostrarVistaPrevia);
    if (!motor::DibujanteGraficosActual())
        motor::FijarDibujanteGraficos(motor::DibujarPedidoGrafico);
    connect(this, &Rp_Tolvexa::BotonClick, this, &Rp_Tolvexa::AtenderBoton);
}

// Keys are compared upper-cased, so "Pantalla" and "PANTALLA" act alike, and unknown keys do
// nothing. The destination is set before the run because EmitirRanking reads it.
void Rp_Tolvexa::AtenderBoton(const QString& clave) {
    const QString tecla = clave.toUpper();
    if (tecla == QLatin1String("PANTALLA")) {
        DestinoReporte = motor::DestinoReporte::Ventana;
        EmitirRanking();
    } else if (tecla == QLatin1String("IMPRESORA")) {
        DestinoReporte = motor::DestinoReporte::Impresora;
        EmitirRanking();
    } else if (tecla == QLatin1String("CERRAR")) {
        close();
    } else if (tecla == QLatin1String("CONSULTAR")) {
        ConsultarCampo();
    }
}

// Copies the controls into a plain state for the planner. The loops stop at 12 and 5 or at the
// shorter vector, and a missing tag becomes an empty string.
emision::EstadoFormulario Rp_Tolvexa::EstadoEmision() const {
    emision::EstadoFormulario e;
    e.tab = SSTab1->currentIndex();
    for (int i = 0; i < 12 && i < int(OptTipoRep.size()); ++i) {
        e.OptTipoRep[i] = OptTipoRep[i]->isChecked();
        e.TagTipoRep[i] = i < int(TagTipoRep.size()) ? TagTipoRep[i] : QString();
        // Accelerator marks are dropped, so "Por &Familia" gives "Por Familia".
        e.CaptionTipoRep[i] = OptTipoRep[i]->text().remove(u'&');
    }
    for (int i = 0; i < 5 && i < int(optTipoRanking.size()); ++i) {
        e.optTipoRanking[i] = optTipoRanking[i]->isChecked();
        e.TagTipoRanking[i] = i < int(TagTipoRanking.size()) ? TagTipoRanking[i] : QString();
    }
    e.TagDescendente = TagDescendente;
    e.chkResumido = Valor(chkResumido);
    e.chkFamilias = Valor(chkFamilias);
    e.chkDetalleMensual = Valor(chkDetalleMensual);
    e.chkRMensual = Valor(chkRMensual);
    // Visibility is taken relative to the form, so the answer holds before the form is shown;
    // isVisibleTo needs a non-const pointer.
    e.FrmCantidadVisible = FrmCantidad->isVisibleTo(const_cast<Rp_Tolvexa*>(this));
    // A hidden "Agrupar por U.Negocio" counts as unticked.
    e.ChkUnidadNegocio = UnidadNegocioMarcada() ? 1 : 0;
    e.CHKMuestraCantidades = Valor(CHKMuestraCantidades);
    e.ChkMuestraImportes = Valor(ChkMuestraImportes);
    e.ChkMonedaOrigen = Valor(ChkMonedaOrigen);
    e.chkGTorta = Valor(chkGTorta);
    e.chkGBarras = Valor(chkGBarras);
    e.chkGLineas = Valor(chkGLineas);
    e.CboCol1 = CboCol1->currentIndex();
    e.cboCol2 = cboCol2->currentIndex();
    e.cboLista2 = cboLista2->currentIndex();
    e.TextoCol1 = CboCol1->currentText();
    e.TextoCol2 = cboCol2->currentText();
    e.TextoLista2 = cboLista2->currentText();
    e.txtotro = txtotro->text();
    e.FormulaOtros = FormulaOtros;
    // The date flag depends only on entry 0 being checked, wherever it falls in the order of
    // checking.
    for (int i : CamposMarcados())
        if (i == 0) e.LstCamposFecha = true;
    for (QLineEdit* campo : TXTFIELDS)
        e.Campos.insert(campo->property(controles::PropiedadNombreFiltro).toString(),
                        campo->text());
    // Only ticked units count: a highlighted row is where the user clicked, not a choice.
    for (int i = 0; i < LstUNeg->count(); ++i) {
        const QListWidgetItem* item = LstUNeg->item(i);
        if (item->checkState() == Qt::Checked) {
            const QString codigo = item->data(Qt::UserRole).toString();
            // A unit with no code stored under UserRole is sent by its row text.
            e.UnidadesSeleccionadas << (codigo.isEmpty() ? item->text() : codigo);
        }
    }
    return e;
}

// The guard comes first, so the toolbar stays off and the cursor busy for the whole run, including
// when planning fails.
void Rp_Tolvexa::EmitirRanking() {
    RunEnCurso enCurso(TBarRep1);
    // The old document is cleared first, so a run that does not reach its destination leaves it
    // null.
    UltimoDocumento.reset();
    emision::Configuracion config;
    config.Hoy = plataforma::Hoy();
    config.CarpetaInformes = emision::CarpetaInformes();
    const reporte::ServiciosFormulario& s = reporte::Servicios();
    emision::Plan plan;
    try {
        config.EstHorario = s.Configuracion(QStringLiteral("EstHorario"));
        config.NombreEmpresa = s.Configuracion(QStringLiteral("NOMBRE"));
        // Only "Por Familia, Nivel:" needs the deepest family level.
        if (SSTab1->currentIndex() == 0 && OptTipoRep[emision::tipo::PorFamiliaNivel]->isChecked())
            config.NivelMaximoFamilia = s.NivelMaximoFamilia();
        plan = emision::PlanificarEmision(EstadoEmision(), config);
    } catch (const plataforma::ErrorVB& error) {
        // A platform error while reading settings or planning becomes a rejected plan that carries
        // the error text, not an exception.
        plan.Rechazado = true;
        plan.Mensaje = error.Description;
        plan.TituloMensaje = QStringLiteral("Aviso al Operador");
    }
    // The plan's dates are written back whether or not the plan was rejected.
    if (QLineEdit* desde = Campo(QStringLiteral("FECHA_DESDE"))) desde->setText(plan.FechaDesde);
    if (QLineEdit* hasta = Campo(QStringLiteral("FECHA_HASTA"))) hasta->setText(plan.FechaHasta);
    if (!plan.Rechazado) {
        ChkIncluyeGrafico->setChecked(plan.ChkIncluyeGrafico == 1);
        VistaReporte = plan.VistaReporte;
    }
    // The window paints the busy cursor and the disabled toolbar before the long work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Any exception out of EjecutarPlan still runs the guard's destructor, which restores the
    // cursor and toolbar.
    UltimoDocumento = s.EjecutarPlan(plan, *CrystalReport1, DestinoReporte);
}
