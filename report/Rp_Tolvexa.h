#pragma once
// The start-up form of the program: the purchase-consumption ranking. The user picks the
// report family (tab), the report type, the options and the ranges of the filter fields, and
// asks for the report on screen or on paper from the toolbar.
//
// Controls are public members named as the controls; control arrays are vectors. The report
// run reads the form's state through them.
#include "platform/ui/ErrorVB.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace motor {
class MotorReporte;
class DocumentoReporte;
enum class DestinoReporte : int;
} // namespace motor
namespace emision {
struct EstadoFormulario;
} // namespace emision

namespace controles {
class TBarRep;
class BusquedaCodigo;
} // namespace controles

class Rp_Tolvexa : public QMainWindow {
    Q_OBJECT
public:
    explicit Rp_Tolvexa(QWidget* parent = nullptr);
    ~Rp_Tolvexa() override;

    // The form's load: start-up, lists, restored options. Run once, before the form shows.
    void Form_Load();

    // ---- Controls ------------------------------------------------------------------------
    controles::TBarRep* TBarRep1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    std::vector<QRadioButton*> OptTipoRep;     // 0 to 11, report types
    std::vector<QRadioButton*> optTipoRanking; // 0 to 4, ranking criterion of tab 2
    QListWidget* LstCampos = nullptr;
    QLineEdit* txtotro = nullptr;
    QGroupBox* FrmOpciones = nullptr;
    QCheckBox* chkFamilias = nullptr;
    QCheckBox* chkRMensual = nullptr;
    QCheckBox* chkDetalleMensual = nullptr;
    QGroupBox* FrmCantidad = nullptr;
    QCheckBox* CHKMuestraCantidades = nullptr;
    QCheckBox* ChkMuestraImportes = nullptr;
    QCheckBox* ChkUnidadNegocio = nullptr;
    QCheckBox* ChkIncluyeGrafico = nullptr;
    QCheckBox* ChkMonedaOrigen = nullptr;
    QCheckBox* chkDescendente = nullptr;
    QCheckBox* chkResumido = nullptr;
    std::vector<QGroupBox*> FrmParam;  // 0: "Filtros"
    std::vector<QLineEdit*> TXTFIELDS; // 0 to 23, range fields and single values
    std::vector<QLabel*> lblTitulos;   // 0 to 19, captions of the range fields
    QLabel* lblNivelFamilia = nullptr;
    QComboBox* CboCol1 = nullptr;
    QComboBox* cboCol2 = nullptr;
    QComboBox* cboLista2 = nullptr;
    QListWidget* LstUNeg = nullptr;
    QPushButton* cmdTodo = nullptr;
    QPushButton* cmdNada = nullptr;
    QCheckBox* chkGLineas = nullptr;
    QCheckBox* chkGBarras = nullptr;
    QCheckBox* chkGTorta = nullptr;
    controles::BusquedaCodigo* BusquedaCodigo1 = nullptr;

    // ---- Form-level state ----------------------------------------------------------------
    bool pProveedores = false;
    QString VistaReporte;
    std::array<QString, 20> CamposReporte;
    QString FormulaOtros;
    int CampoActual = 0;
    // The `Tag` of each report type and of each ranking criterion; the sort tag.
    std::vector<QString> TagTipoRep;
    std::vector<QString> TagTipoRanking;
    QString TagDescendente;

    // ---- Public members ------------------------------------------------------------------
    // The run itself goes through emision::PlanificarEmision and emision::EjecutarPlan; these
    // three do the same steps one by one on the form's view and engine.
    void CargarCampos();
    // The month terms of a period over VistaReporte; both dates written back "dd/mm/yyyy".
    QString RangosPeriodos(QString& Desde, QString& Hasta);
    // The formulas into the engine's list from position PosInicial on.
    void PrnOtrasFormulas(const QStringList& Formulas, int PosInicial);
    // Runs template NombreRep with the selection, the title formulas (engine positions 0 to
    // 4) and the sort fields, to DestinoReporte. Throws plataforma::ErrorVB.
    void Reporte(const QString& NombreRep, const QStringList& Orden, const QString& Formula,
                 const QString& gConnString, const QVariant& TituloParametro = QVariant(),
                 const QVariant& TituloParametro1 = QVariant(),
                 const QVariant& TituloParametro2 = QVariant(),
                 const QVariant& TituloParametro3 = QVariant(),
                 const QVariant& TituloParametro4 = QVariant(), const QVariant& SR1 = QVariant(),
                 const QVariant& SR2 = QVariant(), const QVariant& SR3 = QVariant());

    // ---- Read by the report run ----------------------------------------------------------
    // The selected report type (its index), -1 when none of the selected tab.
    int TipoReporteSeleccionado() const;
    // "Agrupar por U.Negocio" counts only while its frame is shown.
    bool UnidadNegocioMarcada() const;
    // The entries of LstCampos checked, in the order they were checked.
    const std::vector<int>& CamposMarcados() const { return camposMarcados_; }
    // The filter field with that filter name (case ignored); null when none.
    QLineEdit* Campo(const QString& nombreFiltro) const;

    // ---- Rules (also run when the program sets a value) ----------------------------------
    void OptTipoRep_Click(int Index);
    void SSTab1_Click();
    void HabilitarFiltrosZona(bool Habilitar);
    void HabilitarListaPrecios();
    void MarcarUnidadesNegocio(bool Valor);
    // The lookup of the current range field (CONSULTAR, right button on a field).
    void ConsultarCampo();
    // F1: the program's help file (htmlhelp/dedudevadur.chm in the program folder, names
    // matched without regard to case) opened with the desktop's viewer; nothing when missing.
    void MostrarAyuda();
    static QString ArchivoAyuda();

    // ---- The report run ------------------------------------------------------------------
    // The toolbar's keys: PANTALLA and IMPRESORA run the report to the window or the printer,
    // CONSULTAR looks the current field up, CERRAR closes the form.
    void AtenderBoton(const QString& clave);
    // The whole run: plan, statistics rebuild, engine, destination. The toolbar stays off and
    // the cursor busy until it ends.
    void EmitirRanking();
    // The controls a run reads.
    emision::EstadoFormulario EstadoEmision() const;
    std::unique_ptr<motor::MotorReporte> CrystalReport1;
    // Where the toolbar sends the report: the window or the printer.
    motor::DestinoReporte DestinoReporte{}; // zero: the window
    // The document of the last run that reached its destination (null otherwise).
    std::shared_ptr<motor::DocumentoReporte> UltimoDocumento;

signals:
    // A toolbar button pressed (its key); the report run answers it.
    void BotonClick(const QString& clave);

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ConstruirControles();
    QWidget* ConstruirTabs();
    QWidget* ConstruirOpciones();
    QWidget* ConstruirFiltros();
    QWidget* ConstruirValores();
    void ConectarReglas();
    void PrepararEmision();
    void CargarColumnasPrecio();
    void CargarUnidadesNegocio();
    void chkRMensual_Click();
    void chkDetalleMensual_Click();
    void chkDescendente_Click();
    void LstCampos_ItemCheck(int Item);
    void Form_Unload();
    void OcultarBusquedaCodigo();
    int AtenderErrorCarga(const plataforma::ErrorVB& error);

    // Range fields.
    void ConstruirCampos(QGridLayout* filtros);
    void PrepararCampos();
    void TXTFIELDS_GotFocus(int Index);
    void TXTFIELDS_LostFocus(int Index);
    void TXTFIELDS_KeyDown(int Index, int& KeyCode, int Shift);
    void TXTFIELDS_KeyUp(int Index, int& KeyCode, int Shift);
    void TXTFIELDS_KeyPress(int Index, int& KeyAscii);
    void TXTFIELDS_MouseDown(int Index, int Button);
    void BusquedaCodigo1_LostFocus();
    void BusquedaCodigo1_CodigoSeleccionado();
    bool Form_KeyDown(int KeyCode, int Shift);
    void CompletarFechaHasta(int Index);

    std::vector<int> camposMarcados_;
    bool cerrado_ = false;
    // The field the code list covers while it is shown; -1 when hidden.
    int campoBusqueda_ = -1;
    // The field a click just gave the focus to, selected when the button is released.
    int seleccionAlSoltar_ = -1;
    // Keys pressed in the focused field that wrote into it, until released.
    std::set<int> teclasEscritas_;
};
