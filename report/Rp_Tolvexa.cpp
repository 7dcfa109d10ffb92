/*
 * Builds the purchase-ranking report window and gets it ready to run: twelve report types spread
 * over three tabs, the option check boxes, the range filter fields, the value lists, the business
 * units and the charts. The constructor builds the controls, then calls PrepararCampos,
 * ConectarReglas and PrepararEmision in that order. TXTFIELDS is shared by every builder.
 * ConstruirTabs sizes it, so it must run before the others write fields 20, 21 and 0..19 into it.
 * Form_Load fills the lists, restores the saved state and reapplies the selected type's rule.
 * Reporte hands a template, a selection formula, the title formulas and the sort fields to the
 * engine and runs it. Closing saves the form once and ends the program.
 */
#include "report/Rp_Tolvexa.h"

#include "platform/controls/ControlesForm.h"
#include "platform/controls/TBarRep.h"
#include "platform/engine/MotorReporte.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Utilidades.h"
#include "report/CamposFiltro.h"
#include "report/EmisionRanking.h"
#include "report/PlanEmision.h"
#include "report/ServiciosFormulario.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One report type. Its position in kTiposReporte is its OptTipoRep index, as in emision::tipo.
// `tab` is the SSTab1 page that holds its radio button. `tag` becomes its TagTipoRep entry, and
// `ayuda` becomes a tooltip only when it is not empty.
struct TipoReporte {
    const char* titulo;
    int tab;
    const char* tag;
    const char* ayuda;
};

// The order must match emision::tipo. Entry 4 (Rentabilidad) sits on tab 1, entry 8 (Ranking) on
// tab 2, and all the others on tab 0. Each tag here is either "G:" followed by a group formula or
// a bare template name.
constexpr std::array<TipoReporte, 12> kTiposReporte{{
    {"Por Artículo", 0,
     "G:trim({VT_RankingConsumo.IdArticulo}) & \" \" & trim({V_MA_ARTICULOS.DESCRIPCION})", ""},
    {"Por Rubro de Artículo", 0, "G:{V_MA_ARTICULOS.IDRUBRO} + \"-\" + {V_TA_Rubros.Descripcion}",
     ""},
    {"Por Cliente (no)", 0, "RankingConsumoClientes", ""},
    {"Por Proveedor", 0, "G:{VT_RANKINGCONSUMO.CUENTA} + \"  \" + {ma_cuentas.descripcion}", ""},
    {"A. Rentabilidad", 1, "RankingConsumoAnalisisRentabilidad",
     "Analisis de rentabilidad Resumido"},
    {"Por Marca", 0, "G:{V_MA_ARTICULOS.IDTIPO} + \"-\" + {V_TA_TIPOARTICULO.Descripcion}", ""},
    {"Por Vendedor", 0,
     "G:trim({VT_RankingConsumo.IdVendedor}) + \" - \" & {V_TA_VENDEDORES.Nombre}", ""},
    {"Por Familia", 0, "RankingConsumoFamiliaNIVEL", ""},
    {"Ranking de Compras", 2, "RankingConsumoReal", "Ranking de Consumo"},
    {"Por Familia, Nivel:", 0, "RankingConsumoFamiliaNIVELTotalizado", ""},
    {"Por U.Negocio-Fecha", 0, "G:{VT_RankingConsumo.UNegocio} & \" \" & {VT_RankingConsumo.Fecha}",
     ""},
    {"Otros...", 0, "G:", ""},
}};

// One ranking criterion: its caption and the tag stored in TagTipoRanking at the same position.
struct CriterioRanking {
    const char* titulo;
    const char* tag;
};
// The position in this table is the button's id and the index into optTipoRanking. "Cantidad" is
// the only criterion with an empty tag.
constexpr std::array<CriterioRanking, 5> kCriteriosRanking{{
    {"Cantidad", ""},
    {"Costos", "Costos"},
    {"Ventas", "Ventas"},
    {"Utilidad", "Utilidad"},
    {"% Utilidad", "PorcUtilidad"},
}};

// Sets the object name and returns the same pointer with its own type, so a control can be made,
// named and stored in one expression.
template <typename T> T* nombrado(T* control, const QString& nombre) {
    control->setObjectName(nombre);
    return control;
}

// A named check box; without a parent it gets one later, when a layout adopts it.
QCheckBox* casilla(const QString& nombre, const QString& texto, QWidget* padre = nullptr) {
    return nombrado(new QCheckBox(texto, padre), nombre);
}

// The keyboard and the wheel never change a value list's entry; the mouse does.
class BloqueoTeclado : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the event. Key presses and key releases are handled alike, so a
    // blocked key never reaches the list.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            // Tab still moves on, and Esc or Enter close an open list.
            if (tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) return false;
            // Esc and Enter pass only on the popup view, not on the combo itself, so an open list
            // can still close while the closed combo ignores them.
            if (!qobject_cast<QComboBox*>(objeto) &&
                (tecla == Qt::Key_Escape || tecla == Qt::Key_Return || tecla == Qt::Key_Enter))
                return false;
            evento->accept();
            return true;
        }
        // The wheel is always swallowed, so scrolling over a value column never changes its entry.
        case QEvent::Wheel:
            evento->accept();
            return true;
        // Mouse and all other events go on as usual; this is how the mouse still picks entries.
        default:
            return false;
        }
    }
};

} // namespace

// Construction order: the controls must exist before PrepararCampos, ConectarReglas and
// PrepararEmision use them.
Rp_Tolvexa::Rp_Tolvexa(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Rp_Tolvexa"));
    setWindowTitle(QStringLiteral("Ranking de Compras"));
    ConstruirControles();
    PrepararCampos();
    ConectarReglas();
    PrepararEmision();
}

// Taking the form apart moves the focus (the code list may hold it): nothing its controls
// announce may reach the half-destroyed form.
Rp_Tolvexa::~Rp_Tolvexa() {
    // Cuts every connection from any descendant to this form, so signals sent during the teardown
    // never reach its slots.
    for (QObject* hijo : findChildren<QObject*>())
        hijo->disconnect(this);
    // Also drops this form as an event filter on each descendant widget, for the same reason.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

// ---- Controls and layout ----------------------------------------------------------------

void Rp_Tolvexa::ConstruirControles() {
    // Each toolbar button click arrives through BotonClick.
    TBarRep1 = new controles::TBarRep(this);
    addToolBar(Qt::TopToolBarArea, TBarRep1);
    connect(TBarRep1, &controles::TBarRep::BotonClick, this, &Rp_Tolvexa::BotonClick);

    auto* central = nombrado(new QWidget(this), QStringLiteral("Central"));
    auto* principal = new QHBoxLayout(central);
    auto* izquierda = new QVBoxLayout;
    // ConstruirTabs must run first: it sizes TXTFIELDS, which the other builders write into. The
    // stretch factors give the tabs and the filters the spare height, and split the width 5:6.
    izquierda->addWidget(ConstruirTabs(), 1);
    izquierda->addWidget(ConstruirOpciones());
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(ConstruirFiltros(), 1);
    derecha->addWidget(ConstruirValores());
    principal->addLayout(izquierda, 5);
    principal->addLayout(derecha, 6);
    setCentralWidget(central);
    // Fits a 1366x768 screen with the taskbar and the window frame.
    resize(1180, 680);
}

QWidget* Rp_Tolvexa::ConstruirTabs() {
    // The tab order (0 statistics, 1 rentabilidad, 2 ranking) is the `tab` used by kTiposReporte
    // and TipoReporteSeleccionado.
    SSTab1 = nombrado(new QTabWidget, QStringLiteral("SSTab1"));
    std::array<QWidget*, 3> paginas{};
    std::array<QButtonGroup*, 3> grupos{};
    const std::array<const char*, 3> titulos{"Estadística de Compras", "Análisis de Rentabilidad",
                                             "Ranking de Compras"};
    // Each page gets its own exclusive button group, so one report type stays checked on every tab
    // at once.
    for (int t = 0; t < 3; ++t) {
        paginas[t] = nombrado(new QWidget, QStringLiteral("SSTab1_Tab%1").arg(t));
        grupos[t] = new QButtonGroup(this);
        SSTab1->addTab(paginas[t], QString::fromUtf8(titulos[t]));
    }
    // The button id and the push order both follow kTiposReporte, so OptTipoRep[i] and
    // TagTipoRep[i] belong to type i.
    for (int i = 0; i < int(kTiposReporte.size()); ++i) {
        const TipoReporte& d = kTiposReporte[i];
        auto* opcion = nombrado(new QRadioButton(QString::fromUtf8(d.titulo)),
                                QStringLiteral("OptTipoRep_%1").arg(i));
        if (*d.ayuda) opcion->setToolTip(QString::fromUtf8(d.ayuda));
        grupos[d.tab]->addButton(opcion, i);
        OptTipoRep.push_back(opcion);
        TagTipoRep.push_back(QString::fromUtf8(d.tag));
    }

    // Tab 0: ten report types in two columns, the free grouping below.
    auto* tab0 = new QVBoxLayout(paginas[0]);
    auto* tipos = new QGridLayout;
    const std::array<int, 10> orden0{0, 1, 2, 3, 5, 6, 7, 10, 11, 9};
    for (int k = 0; k < int(orden0.size()); ++k)
        tipos->addWidget(OptTipoRep[orden0[k]], k % 5, k / 5);
    tab0->addLayout(tipos);
    auto* nivel = new QHBoxLayout;
    tab0->addLayout(nivel); // the level field of "Por Familia, Nivel:" goes here
    auto* grupoOtros = nombrado(new QGroupBox(QStringLiteral("Campos para \"Otros...\"")),
                                QStringLiteral("FrmOtros"));
    auto* otros = new QVBoxLayout(grupoOtros);
    LstCampos = nombrado(new QListWidget, QStringLiteral("LstCampos"));
    LstCampos->setMinimumHeight(110);
    txtotro = nombrado(new QLineEdit, QStringLiteral("txtotro"));
    // Read-only: the user fills this through LstCampos, not by typing.
    txtotro->setReadOnly(true);
    otros->addWidget(LstCampos, 1);
    otros->addWidget(txtotro);
    tab0->addWidget(grupoOtros, 1);

    // Tab 1: the one report type of the family.
    auto* tab1 = new QVBoxLayout(paginas[1]);
    // Tab 1 holds only type 4, and tab 2 starts with type 8. Both radios were already grouped by
    // their tab above.
    tab1->addWidget(OptTipoRep[4]);
    tab1->addStretch(1);

    // Tab 2: the ranking, its criterion and the number of rows.
    auto* tab2 = new QVBoxLayout(paginas[2]);
    tab2->addWidget(OptTipoRep[8]);
    auto* marcoRanking =
        nombrado(new QGroupBox(QStringLiteral(" Ranking por: ")), QStringLiteral("FrmRanking"));
    auto* ranking = new QVBoxLayout(marcoRanking);
    auto* grupoRanking = new QButtonGroup(this);
    // The criteria share their own group, separate from the tab groups, so choosing a criterion
    // never unchecks the ranking type.
    for (int i = 0; i < int(kCriteriosRanking.size()); ++i) {
        auto* opcion = nombrado(new QRadioButton(QString::fromUtf8(kCriteriosRanking[i].titulo)),
                                QStringLiteral("optTipoRanking_%1").arg(i));
        grupoRanking->addButton(opcion, i);
        ranking->addWidget(opcion);
        optTipoRanking.push_back(opcion);
        TagTipoRanking.push_back(QString::fromUtf8(kCriteriosRanking[i].tag));
    }
    tab2->addWidget(marcoRanking);
    auto* top = new QHBoxLayout;
    tab2->addLayout(top);
    tab2->addStretch(1);

    // The single-value fields that live on the tabs are made with the others.
    TXTFIELDS.assign(reporte::kCamposFiltro.size(), nullptr);
    // Field 22 is the TOP count and field 23 is the family level beside "Por Familia, Nivel:".
    // Each takes its filter name and maximum length from kCamposFiltro.
    for (int i : {22, 23}) {
        const auto& d = reporte::kCamposFiltro[std::size_t(i)];
        TXTFIELDS[std::size_t(i)] = nombrado(new QLineEdit, QStringLiteral("TXTFIELDS_%1").arg(i));
        TXTFIELDS[std::size_t(i)]->setProperty(controles::PropiedadNombreFiltro,
                                               QString::fromLatin1(d.filtro));
        TXTFIELDS[std::size_t(i)]->setMaxLength(d.largo);
        TXTFIELDS[std::size_t(i)]->setMaximumWidth(80);
    }
    auto* lblTop = nombrado(new QLabel(QStringLiteral("TOP:")), QStringLiteral("lblTop"));
    lblTop->setBuddy(TXTFIELDS[22]);
    top->addWidget(lblTop);
    top->addWidget(TXTFIELDS[22]);
    top->addStretch(1);
    tipos->addWidget(TXTFIELDS[23], 4, 2);

    // One checked radio per tab group (0, 4 and 8) and the first criterion, so every tab starts
    // with a selection.
    OptTipoRep[0]->setChecked(true);
    OptTipoRep[4]->setChecked(true);
    OptTipoRep[8]->setChecked(true);
    optTipoRanking[0]->setChecked(true);
    return SSTab1;
}

// The option check boxes, the FrmCantidad frame and the family grouping level (field 20).
QWidget* Rp_Tolvexa::ConstruirOpciones() {
    FrmOpciones =
        nombrado(new QGroupBox(QStringLiteral("Opciones")), QStringLiteral("FrmOpciones"));
    auto* opciones = new QGridLayout(FrmOpciones);
    chkFamilias = casilla(QStringLiteral("chkFamilias"), QStringLiteral("Agrupar por Familia"));
    chkRMensual = casilla(QStringLiteral("chkRMensual"), QStringLiteral("&Resumen Diario"));
    chkDetalleMensual =
        casilla(QStringLiteral("chkDetalleMensual"), QStringLiteral("&Resumen Mensual"));
    ChkIncluyeGrafico =
        casilla(QStringLiteral("ChkIncluyeGrafico"), QStringLiteral("&Incluye Gráfico"));
    ChkMonedaOrigen =
        casilla(QStringLiteral("ChkMonedaOrigen"), QStringLiteral("&En Moneda origen"));
    chkDescendente = casilla(QStringLiteral("chkDescendente"), QStringLiteral("&Orden Ascendente"));
    chkResumido = casilla(QStringLiteral("chkResumido"), QStringLiteral("&Resumido"));
    // As tab 0, the tab shown first, has it: no sort order there.
    chkDescendente->setEnabled(false);

    FrmCantidad = nombrado(new QGroupBox, QStringLiteral("FrmCantidad"));
    auto* cantidad = new QVBoxLayout(FrmCantidad);
    CHKMuestraCantidades =
        casilla(QStringLiteral("CHKMuestraCantidades"), QStringLiteral("Cantidades"));
    ChkMuestraImportes = casilla(QStringLiteral("ChkMuestraImportes"), QStringLiteral("Importes"));
    ChkUnidadNegocio =
        casilla(QStringLiteral("ChkUnidadNegocio"), QStringLiteral("Agrupar por U.Negocio"));
    cantidad->addWidget(CHKMuestraCantidades);
    cantidad->addWidget(ChkMuestraImportes);
    cantidad->addWidget(ChkUnidadNegocio);
    // Hidden at first. Form_Load shows it only while a summary box is checked, and
    // UnidadNegocioMarcada ignores ChkUnidadNegocio while it is hidden.
    FrmCantidad->setVisible(false);

    opciones->addWidget(chkFamilias, 0, 0);
    opciones->addWidget(chkRMensual, 1, 0);
    opciones->addWidget(chkDetalleMensual, 2, 0);
    opciones->addWidget(ChkIncluyeGrafico, 3, 0);
    opciones->addWidget(ChkMonedaOrigen, 0, 1);
    opciones->addWidget(chkDescendente, 1, 1);
    opciones->addWidget(chkResumido, 2, 1);
    // The frame spans the four rows of column 2, beside both check box columns.
    opciones->addWidget(FrmCantidad, 0, 2, 4, 1);

    // The grouping level of the family reports, on the form itself.
    TXTFIELDS[20] = nombrado(new QLineEdit, QStringLiteral("TXTFIELDS_20"));
    TXTFIELDS[20]->setProperty(controles::PropiedadNombreFiltro, QStringLiteral("NivelFamilia"));
    TXTFIELDS[20]->setMaxLength(reporte::kCamposFiltro[20].largo);
    TXTFIELDS[20]->setMaximumWidth(80);
    lblNivelFamilia = nombrado(new QLabel(QStringLiteral("Nivel de agrupamiento")),
                               QStringLiteral("lblNivelFamilia"));
    lblNivelFamilia->setBuddy(TXTFIELDS[20]);
    auto* nivel = new QHBoxLayout;
    nivel->addWidget(lblNivelFamilia);
    nivel->addWidget(TXTFIELDS[20]);
    nivel->addStretch(1);
    // The level row spans all three columns under the check boxes.
    opciones->addLayout(nivel, 4, 0, 1, 3);
    return FrmOpciones;
}

QWidget* Rp_Tolvexa::ConstruirFiltros() {
    auto* marco = nombrado(new QGroupBox(QStringLiteral("Filtros")), QStringLiteral("FrmParam_0"));
    FrmParam.push_back(marco);
    auto* filtros = new QGridLayout(marco);
    ConstruirCampos(filtros);
    return marco;
}

// Builds filter fields 0..19 with their captions, then lays them out one kFilasFiltro row at a
// time: from-caption, from-field, to-caption, to-field.
void Rp_Tolvexa::ConstruirCampos(QGridLayout* filtros) {
    lblTitulos.assign(20, nullptr);
    for (int i = 0; i < 20; ++i) {
        const auto& d = reporte::kCamposFiltro[std::size_t(i)];
        auto* campo = nombrado(new QLineEdit, QStringLiteral("TXTFIELDS_%1").arg(i));
        campo->setProperty(controles::PropiedadNombreFiltro, QString::fromLatin1(d.filtro));
        campo->setMaxLength(d.largo);
        TXTFIELDS[std::size_t(i)] = campo;
        // The province and zone captions are numbered the other way round.
        const int etiqueta = i >= 16 ? (i % 2 == 0 ? i + 1 : i - 1) : i;
        lblTitulos[std::size_t(etiqueta)] = nombrado(new QLabel(QString::fromLatin1(d.titulo)),
                                                     QStringLiteral("lblTitulos_%1").arg(etiqueta));
        lblTitulos[std::size_t(etiqueta)]->setBuddy(campo);
    }
    const QString ayudaFecha =
        QStringLiteral("Fecha correspondiente al ingreso de la mercadería al Stock");
    TXTFIELDS[2]->setToolTip(ayudaFecha);
    TXTFIELDS[3]->setToolTip(ayudaFecha);

    int fila = 0;
    for (const reporte::FilaFiltro& f : reporte::kFilasFiltro) {
        // This undoes the swap for rows starting at 16 or above. For row (16,17), the title is
        // lblTitulos[17], field 16's caption, and the to-label is lblTitulos[16], field 17's
        // caption. This holds when such rows start on an even field.
        QLabel* titulo = lblTitulos[std::size_t(f.desde >= 16 ? f.desde + 1 : f.desde)];
        QLabel* hasta = lblTitulos[std::size_t(f.hasta >= 16 ? f.hasta - 1 : f.hasta)];
        QWidget* fila4[4] = {titulo, TXTFIELDS[std::size_t(f.desde)], hasta,
                             TXTFIELDS[std::size_t(f.hasta)]};
        // A row marked invisible is not laid out. Its four widgets are kept as hidden children of
        // FrmParam[0], so TXTFIELDS still points at live fields.
        for (int c = 0; c < 4; ++c) {
            if (f.visible)
                filtros->addWidget(fila4[c], fila, c);
            else
                fila4[c]->setParent(FrmParam[0]), fila4[c]->hide();
        }
        if (f.visible) ++fila;
    }
    filtros->setColumnStretch(1, 1);
    filtros->setColumnStretch(3, 1);
    // The stretch sits on the first unused row, keeping the visible rows packed at the top.
    filtros->setRowStretch(fila, 1);
}

// The three value lists, the business units, the charts and the report title (field 21), in a
// three-column grid.
QWidget* Rp_Tolvexa::ConstruirValores() {
    auto* contenedor = nombrado(new QWidget, QStringLiteral("FrmValores"));
    auto* grilla = new QGridLayout(contenedor);
    grilla->setContentsMargins(0, 0, 0, 0);
    // One filter object, owned by the form, serves every locked list.
    auto* bloqueo = new BloqueoTeclado(this);
    auto lista = [&](QComboBox*& combo, const QString& nombre, const QString& titulo, int col) {
        auto* marco = nombrado(new QGroupBox(titulo), QStringLiteral("Frm") + nombre);
        auto* l = new QVBoxLayout(marco);
        combo = nombrado(new QComboBox, nombre);
        // The combo takes focus by Tab and by click, so it can hold the focus while the filter
        // blocks keys that would change its entry.
        combo->setFocusPolicy(Qt::StrongFocus);
        l->addWidget(combo);
        grilla->addWidget(marco, 0, col);
        combo->installEventFilter(bloqueo);
        // The popup view is filtered as well, so the arrow keys cannot move through an open list.
        // There Esc and Enter still pass, because the view is not a QComboBox.
        combo->view()->installEventFilter(bloqueo);
    };
    lista(CboCol1, QStringLiteral("CboCol1"), QStringLiteral("Columna de Costo"), 0);
    lista(cboCol2, QStringLiteral("cboCol2"), QStringLiteral("Columna de Venta"), 1);
    lista(cboLista2, QStringLiteral("cboLista2"), QStringLiteral("Lista de Precios"), 2);
    // The price list changes by keyboard as usual; only the value columns are locked.
    cboLista2->removeEventFilter(bloqueo);
    cboLista2->view()->removeEventFilter(bloqueo);

    auto* marcoUNeg =
        nombrado(new QGroupBox(QStringLiteral("Unidades de Negocio")), QStringLiteral("FrmUNeg"));
    auto* uneg = new QHBoxLayout(marcoUNeg);
    LstUNeg = nombrado(new QListWidget, QStringLiteral("LstUNeg"));
    LstUNeg->setMaximumHeight(110);
    cmdTodo = nombrado(new QPushButton(QStringLiteral("+")), QStringLiteral("cmdTodo"));
    cmdTodo->setToolTip(QStringLiteral("Seleccionar Todo"));
    cmdNada = nombrado(new QPushButton(QStringLiteral("-")), QStringLiteral("cmdNada"));
    cmdNada->setToolTip(QStringLiteral("Deseleccionar Todo"));
    for (QPushButton* b : {cmdTodo, cmdNada})
        b->setFixedWidth(32);
    auto* botones = new QVBoxLayout;
    botones->addWidget(cmdTodo);
    botones->addWidget(cmdNada);
    botones->addStretch(1);
    uneg->addWidget(LstUNeg, 1);
    uneg->addLayout(botones);
    // Business units take rows 1 and 2 of the first two columns. Charts and the title stack in
    // column 2.
    grilla->addWidget(marcoUNeg, 1, 0, 2, 2);

    auto* marcoGraficos =
        nombrado(new QGroupBox(QStringLiteral("Gráficos")), QStringLiteral("FrmGraficos"));
    auto* graficos = new QVBoxLayout(marcoGraficos);
    chkGLineas = casilla(QStringLiteral("chkGLineas"), QStringLiteral("Gráfico de Líneas"));
    chkGBarras = casilla(QStringLiteral("chkGBarras"), QStringLiteral("Gráfico de Barras"));
    chkGTorta = casilla(QStringLiteral("chkGTorta"), QStringLiteral("Gráfico de Torta"));
    graficos->addWidget(chkGLineas);
    graficos->addWidget(chkGBarras);
    graficos->addWidget(chkGTorta);
    grilla->addWidget(marcoGraficos, 1, 2);

    auto* marcoTitulo =
        nombrado(new QGroupBox(QStringLiteral("Titulo del Reporte:")), QStringLiteral("FrmTitulo"));
    auto* titulo = new QHBoxLayout(marcoTitulo);
    TXTFIELDS[21] = nombrado(new QLineEdit, QStringLiteral("TXTFIELDS_21"));
    TXTFIELDS[21]->setProperty(controles::PropiedadNombreFiltro, QStringLiteral("Titulo"));
    TXTFIELDS[21]->setMaxLength(reporte::kCamposFiltro[21].largo);
    titulo->addWidget(TXTFIELDS[21]);
    grilla->addWidget(marcoTitulo, 2, 2);
    grilla->setColumnStretch(0, 1);
    grilla->setColumnStretch(1, 1);
    grilla->setColumnStretch(2, 1);

    // Fields 20 and 23 start at level 3.
    const QString ayudaNivel =
        QStringLiteral("Ingrese aqui el nivel de agrupamiento de familias. Esto depende de la "
                       "configuracion de los digitos de cada nivel.");
    // Both fields exist by now: 23 from ConstruirTabs and 20 from ConstruirOpciones, which run
    // before this.
    for (int i : {20, 23}) {
        TXTFIELDS[std::size_t(i)]->setText(QStringLiteral("3"));
        TXTFIELDS[std::size_t(i)]->setToolTip(ayudaNivel);
    }
    return contenedor;
}

// ---- Load ---------------------------------------------------------------------------------

int Rp_Tolvexa::AtenderErrorCarga(const plataforma::ErrorVB& error) {
    // Passes the load error on to the shared handler, with -1 and the step name "Form_Load". Its
    // result goes back to the step runner.
    return util::UtilidadesGlobal().AtenderError(error, -1, QStringLiteral("Form_Load"));
}

// Runs the load as ordered steps, each sent to AtenderErrorCarga if it fails. The order matters:
// LstCampos and txtotro are disabled before the saved state is restored, then enabled again only
// if "Otros..." came back checked.
void Rp_Tolvexa::Form_Load() {
    reporte::ServiciosFormulario& s = reporte::Servicios();
    auto& util = util::UtilidadesGlobal();
    const auto indiceTitulo = [this] {
        return controles::ControlesFormGlobal().IndiceControl(QStringLiteral("titulo"), TXTFIELDS);
    };
    protocolo::EjecutarPasos(
        {
            [&] { TBarRep1->setConsultaHabilitada(false); },
            [&] {
                // The optional services (IniciarAplicacion, AplicarSkin, ConfigurarFormulario) are
                // called only when they are set.
                if (s.IniciarAplicacion) s.IniciarAplicacion(*this);
            },
            [&] {
                if (s.AplicarSkin) s.AplicarSkin(*this);
            },
            [&] {
                // With no parameter service, the parameter is empty and pProveedores stays false.
                // Otherwise the match on "Proveedores" ignores case.
                const QString parametro = s.ParametroAdicional ? s.ParametroAdicional() : QString();
                pProveedores =
                    parametro.contains(QStringLiteral("Proveedores"), Qt::CaseInsensitive);
            },
            [&] { util.PrepararFormulario(this, 0); },
            [&] {
                if (s.ConfigurarFormulario) s.ConfigurarFormulario(*this);
            },
            [&] { OcultarBusquedaCodigo(); },
            [&] { VistaReporte = QStringLiteral("VT_RankingConsumo"); },
            [&] {
                // The value columns can be changed only when the setting equals "SI" in any case.
                // A blank or missing setting leaves them disabled.
                const bool columnas = s.Configuracion(QStringLiteral("RkgVtas_SelectColsCpra"))
                                          .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
                CboCol1->setEnabled(columnas);
                cboCol2->setEnabled(columnas);
            },
            [&] { CargarColumnasPrecio(); },
            [&] { CargarUnidadesNegocio(); },
            [&] { CargarCampos(); },
            [&] {
                LstCampos->setEnabled(false);
                txtotro->setEnabled(false);
            },
            [&] { util.RestaurarFormulario(this, QString()); },
            [&] {
                if (OptTipoRep[emision::tipo::Otros]->isChecked()) {
                    LstCampos->setEnabled(true);
                    txtotro->setEnabled(true);
                }
            },
            [&] { txtotro->clear(); },
            [&] {
                // The zone filters are disabled only when neither summary is checked. The frame's
                // visibility is set in both cases.
                if (!chkRMensual->isChecked() && !chkDetalleMensual->isChecked())
                    HabilitarFiltrosZona(false);
                // The frame follows the restored summaries, which set it only when they change.
                FrmCantidad->setVisible(chkRMensual->isChecked() || chkDetalleMensual->isChecked());
            },
            [&] {
                // The rule of the type that came back selected, so that its options agree.
                const int tipo = TipoReporteSeleccionado();
                // No type checked on the shown tab (-1) falls back to type 0's rule.
                OptTipoRep_Click(tipo < 0 ? 0 : tipo);
            },
            [&] {
                // The title field is found by its filter name "titulo". Because this runs after
                // the restore, the title starts as tab 0's caption whenever the field exists.
                const int i = indiceTitulo();
                if (i >= 0) TXTFIELDS[std::size_t(i)]->setText(SSTab1->tabText(0));
            },
            [&] { SSTab1->setTabEnabled(1, false); },
        },
        [&](const plataforma::ErrorVB& e, std::size_t) { return AtenderErrorCarga(e); });
}

// ---- Public members -----------------------------------------------------------------------

void Rp_Tolvexa::CargarCampos() {
    // Fills LstCampos with the "Otros..." fields, all unchecked. Each list row's formula
    // expression goes to CamposReporte at the same index, so row 0 ("Fecha") matches
    // LstCamposFecha.
    struct Entrada {
        const char* titulo;
        const char* expresion;
    };
    static constexpr Entrada kCampos[] = {
        {"Fecha", "{VT_RankingConsumo.FECHA}"},
        {"Articulo", "{VT_RankingConsumo.IDARTICULO}"},
        {"Descripcion Art.", "{V_MA_ARTICULOS.DESCRIPCION}"},
        {"Cod.EAN", "{V_MA_ARTICULOS.CODIGOBARRA}"},
        {"Unidad Medida", "{V_MA_ARTICULOS.IDUNIDAD}"},
        {"Rubro", "{V_MA_ARTICULOS.IDRUBRO}"},
        {"Descripcion Rubro", "{V_TA_Rubros.Descripcion}"},
        {"Marca", "{V_MA_ARTICULOS.IDTIPO}"},
        {"Descripcion Marca", "{V_TA_TipoArticulo.Descripcion}"},
        {"Familia", "{V_MA_ARTICULOS.IDFAMILIA}"},
        {"Presentacion", "{V_MA_ARTICULOS.PRESENTACION}"},
        {"Desc.Abreviada", "{V_MA_ARTICULOS.DESCRIPABREV}"},
        {"Cod.DUN", "{V_MA_ARTICULOS.CodigoBarraDun}"},
        {"Cod.Art.Proveedor", "{V_MA_ARTICULOS.CodigoArtProveedor}"},
        {"Cuenta Proveedor", "{VT_RANKINGCONSUMO.CUENTAPROVEEDOR}"},
        {"Nombre Proveedor", "{MA_CUENTAS.DESCRIPCION}"},
        {"Mensual", "month({VT_RankingConsumo.FECHA}) & '/' & year({VT_RankingConsumo.FECHA})"},
    };
    // Signals are blocked so rebuilding the list fires no item handlers. The checked-field record
    // is cleared with it.
    const QSignalBlocker bloqueo(LstCampos);
    LstCampos->clear();
    camposMarcados_.clear();
    CamposReporte.fill(QString());
    for (std::size_t i = 0; i < std::size(kCampos); ++i) {
        auto* item = new QListWidgetItem(
            QString::fromUtf8(kCampos[i].titulo).leftJustified(17, QLatin1Char(' ')), LstCampos);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        CamposReporte[i] = QString::fromUtf8(kCampos[i].expresion);
    }
}

// The form's version uses VistaReporte and today's date. Both arguments come back rewritten as
// "dd/mm/yyyy".
QString Rp_Tolvexa::RangosPeriodos(QString& Desde, QString& Hasta) {
    return emision::RangosPeriodos(Desde, Hasta, VistaReporte, plataforma::Hoy());
}

// Writes Formulas into consecutive engine entries from PosInicial. Any that would pass the
// engine's CantidadFormulas are dropped without notice.
void Rp_Tolvexa::PrnOtrasFormulas(const QStringList& Formulas, int PosInicial) {
    for (int i = 0; i < Formulas.size() && PosInicial + i < motor::MotorReporte::CantidadFormulas;
         ++i)
        CrystalReport1->FijarFormula(PosInicial + i, Formulas[i]);
}

// Sets up the engine and runs it: connection, template folder, template file, selection formula,
// up to five title formulas, the sort fields capped at CantidadOrden, then the destination. The
// connection text and the three SR arguments are ignored.
void Rp_Tolvexa::Reporte(const QString& NombreRep, const QStringList& Orden, const QString& Formula,
                         const QString& /*gConnString*/, const QVariant& TituloParametro,
                         const QVariant& TituloParametro1, const QVariant& TituloParametro2,
                         const QVariant& TituloParametro3, const QVariant& TituloParametro4,
                         const QVariant& /*SR1*/, const QVariant& /*SR2*/,
                         const QVariant& /*SR3*/) {
    // The engine reads through the program's own connection, never a password passed as
    // text; the templates have no subreports.
    motor::MotorReporte& m = *CrystalReport1;
    m.FijarConexion(reporte::Servicios().Conexion());
    m.FijarCarpetaPlantillas(emision::CarpetaInformes());
    m.FijarArchivoReporte(NombreRep);
    m.FijarFormulaSeleccion(Formula);
    const QVariant* titulos[] = {&TituloParametro, &TituloParametro1, &TituloParametro2,
                                 &TituloParametro3, &TituloParametro4};
    for (int i = 0; i < 5; ++i)
        if (!titulos[i]->isNull()) m.FijarFormula(i, titulos[i]->toString());
    for (int i = 0; i < Orden.size() && i < motor::MotorReporte::CantidadOrden; ++i)
        m.FijarCampoOrden(i, Orden[i]);
    // The destination is whatever DestinoReporte holds when Reporte is called.
    m.FijarDestino(DestinoReporte);
    m.Ejecutar();
}

// Only types on the shown tab count. Since each tab's group keeps one checked, this is that tab's
// checked type, or -1 if none is checked.
int Rp_Tolvexa::TipoReporteSeleccionado() const {
    const int tab = SSTab1->currentIndex();
    for (int i = 0; i < int(OptTipoRep.size()); ++i)
        if (kTiposReporte[std::size_t(i)].tab == tab && OptTipoRep[std::size_t(i)]->isChecked())
            return i;
    return -1;
}

bool Rp_Tolvexa::UnidadNegocioMarcada() const {
    // isHidden reads the frame's own hidden flag, so the answer does not depend on whether the
    // window itself is shown.
    return ChkUnidadNegocio->isChecked() && !FrmCantidad->isHidden();
}

QLineEdit* Rp_Tolvexa::Campo(const QString& nombreFiltro) const {
    // Looks the field up by its filter name. An unknown name gives nullptr, so callers must check
    // before use.
    const int i = controles::ControlesFormGlobal().IndiceControl(nombreFiltro, TXTFIELDS);
    return i < 0 ? nullptr : TXTFIELDS[std::size_t(i)];
}

// ---- Closing --------------------------------------------------------------------------------

void Rp_Tolvexa::closeEvent(QCloseEvent* evento) {
    // The close is accepted before unloading. A FinPrograma thrown by Terminar is caught here, so
    // the event handler returns normally.
    evento->accept();
    try {
        Form_Unload();
    } catch (const plataforma::FinPrograma&) {
        // Only where the exit point is intercepted (tests): the program would have ended.
    }
}

void Rp_Tolvexa::Form_Unload() {
    // cerrado_ makes a second close, or a direct call after one, do nothing, so the form is saved
    // and the program ended only once.
    if (cerrado_) return;
    cerrado_ = true;
    try {
        // A failed save is ignored, so the window still hides and the program still ends.
        util::UtilidadesGlobal().GuardarFormulario(this, QString());
    } catch (const plataforma::ErrorVB&) {
    }
    hide();
    // Ends the program with the normal exit code. Where the exit point is intercepted, this throws
    // FinPrograma, which closeEvent absorbs.
    plataforma::Terminar(plataforma::CodigoSalida::Normal);
}
