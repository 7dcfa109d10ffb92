#pragma once
// The list lookup dialog "Consulta...": the rows of one query in the list `ListView1`, one
// search box per column above it (typing moves the selection to the first row that starts
// with the text; F5 narrows the query on the server), and the choice of one row or of
// several checked rows.
//
// The caller fills the public variables, shows the dialog modally (the load runs when it is
// first shown, or when the caller calls Form_Load) and, once it has closed, reads
// `ValorDevuelto`, `Valores`, `Cantidades` and Cancelado(). Unloading is destroying it.
#include "lookup/Lib_FrmCons3_Carga.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class ModeloConsulta;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpacerItem;
class QTableView;
class QWidget;

// How "N&uevo" starts a maintenance program of the suite: the launcher's MenuExes (program
// text, additional parameter, process id) unless replaced; an empty one restores MenuExes.
using LanzadorMenuExes = std::function<void(QString& programa, QString& parametro, long& pid)>;
void EstablecerLanzadorLista(LanzadorMenuExes lanzador);

class Lib_FrmCons3 : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget* parent = nullptr);
    ~Lib_FrmCons3() override;

    // ---- Public variables, in interface order ------------------------------------------------
    QVariant StkNivel1; // colours (VB colour numbers) of the four stock levels
    QVariant StkNivel2;
    QVariant StkNivel3;
    QVariant StkNivel4;
    QString MuestraStock; // "SI": article rows are coloured by stock
    QString sql;          // the statement the next load runs
    QString CampoDevuelto;
    std::optional<QStringList> CmpsDevueltos; // nothing, or headers returned in `Valores`
    bool CheckBoxes = false;
    QString gConnString; // kept, not read
    QVariant ValorDevuelto = QString();
    QString FiltroInicial;
    QString CampoBusqueda; // kept, not read
    bool OrdenarPorLwv = false;
    std::optional<QVariantList> Valores;
    std::optional<QVariantList> Cantidades;
    bool UsaCantidades = false;
    QString ValoresDefault; // codes checked at load ("10,20"); "@10" widens the columns
    bool CfgUsaConsultaLIKE = false;
    bool GrabarCfg = false; // save the column widths when the dialog is destroyed
    bool UsarUDBC = false;  // query through gDBConsulta

    // ---- Methods -------------------------------------------------------------------------
    void CalcularAncho();
    // The open result's rows into the list, and its fields as columns with their search
    // boxes. The result is open only within a load: outside one they do nothing.
    void Leer(long Cdesde = 1, int Cuantas = 0); // the arguments have no effect
    void Encolumnar();
    long Busqueda(long Clave, const QString& QueValor);
    qint16 IndiceColumna(const QString& Columna);
    void Form_Load();

    // ---- Results and state the caller reads ------------------------------------------------
    bool Cancelado() const { return cancelado_; }
    bool Cargado() const { return cargado_; }
    QString TablaConsulta() const { return tablaConsulta_; }
    QString SqlOriginal() const { return sqlOriginal_; }
    QString SqlBase() const { return sqlBase_; }
    int IndiceBusquedaActiva() const { return indiceBusquedaActiva_; }
    ModeloConsulta& Modelo() { return *modelo_; }
    // Where the rows come from: the data layer unless replaced before the load.
    void PonerLector(LectorConsulta lector) { lector_ = std::move(lector); }
    // Where F12's stock shortages go: the data layer unless replaced.
    void PonerRegistroFaltante(RegistroFaltante registro) {
        registroFaltante_ = std::move(registro);
    }
    // The row selected in the list, as a list position (-1: none).
    int FilaSeleccionada() const;
    void SeleccionarFila(int fila);
    // Lists that do not come from a query (the facade's pick lists): columns and rows given.
    void PonerColumnasLibres(const QStringList& encabezados, const std::vector<int>& anchosPx);
    void AgregarFilaLibre(const QStringList& celdas, bool marcada = false);

    // ---- Event handlers (the buttons and keys run these) --------------------------------------
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdTodos_Click();
    void CmdNueva_Click();
    void CmdNuevo_Click();
    void ListView1_ColumnClick(int columna);
    // The re-query of box `Index` (F5). False when the server refused it: the list and the
    // statement are left as they were.
    bool ReConsultar(int Index);

    // ---- Controls ------------------------------------------------------------------------------
    QLabel* Label1 = nullptr;
    QPushButton* CmdTodos = nullptr;
    QPushButton* CmdNuevo = nullptr;
    QWidget* picFields = nullptr;
    std::vector<QComboBox*> CmbSearch; // box k searches list column k + 1
    QTableView* ListView1 = nullptr;
    QScrollBar* HScroll1 = nullptr; // the list's horizontal bar; the boxes follow it
    QFrame* Frame1 = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QPushButton* CmdNueva = nullptr;

    // Back and fore colours of the search box with the focus and of the others.
    static QColor ColorCajaActiva();
    static QColor ColorCajaInactiva();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    // The load of Form_Load; false when the statement could not be opened.
    bool cargar(bool esReconsulta);
    // Column widths from the declared sizes, or from the loaded rows where none is declared.
    void dimensionarColumnas();
    // Pixels a column needs for its head (sort mark included) and for its widest value.
    int anchoCabecera(int columna) const;
    int anchoDatos(int columna) const;
    void cargarAnchosColumnas();
    void grabarAnchosColumnas();
    QComboBox* crearCajaBusqueda(int indice);
    void alinearCajas();
    void cajaCambiada(int indice);
    bool teclaCaja(int indice, QKeyEvent* tecla);
    bool teclaLista(QKeyEvent* tecla);
    void informarFaltante();
    void cambiarCantidad(int tecla, bool conShift);
    void colorearCaja(int indice, bool activa);
    void ubicarCancelar();
    QString celda(int fila, int columnaUno) const; // columnaUno: 1-based, as IndiceColumna
    static double TwipsPorPixel();

    // A column's width in characters as its field declares it (-1: from the data), and
    // whether "@10" widens it.
    struct AnchoColumna {
        double caracteres = -1;
        bool mas10 = false;
    };
    std::vector<AnchoColumna> anchosColumnas_;
    ModeloConsulta* modelo_ = nullptr;
    LectorConsulta lector_ = LectorListaBase();
    RegistroFaltante registroFaltante_ = RegistroFaltanteBase();
    std::optional<FilasConsulta> rsConsulta_; // the result, between its opening and the load's end
    QWidget* franjaBusqueda_ = nullptr;
    QSpacerItem* huecoNueva_ = nullptr; // between "&Cancelar" and "&Nueva Busqueda"
    bool cargado_ = false;
    bool mostrado_ = false; // shown once: the operator owns its size and place
    bool cancelado_ = false;
    bool esConsultaArticulos_ = false;
    QString sqlOriginal_;
    QString sqlBase_;
    QString clausulaFinal_;
    QString tablaConsulta_;
    int indiceBusquedaActiva_ = 0;
    int columnaOrden_ = 0;
    bool ordenAscendente_ = true;
    bool ordenActivo_ = false;
};
