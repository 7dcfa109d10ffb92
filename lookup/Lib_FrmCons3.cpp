/*
 * Lib_FrmCons3 is the list dialog. It opens a SELECT through lector_, fills ModeloConsulta with
 * the rows, sizes the columns and keeps one editable combo box above each column as a search box.
 * Loading runs on the first show (Form_Load, then cargar), again on F5 in a box (ReConsultar adds
 * the box's text as a condition) and on "&Nueva Busqueda" (back to sqlOriginal_). Typing selects
 * the first matching row; accepting copies checked rows, extra columns or the returned column into
 * Valores and ValorDevuelto, while cancelling clears them. Column widths are read from, and saved
 * to, a widths file keyed by table, in twips.
 */
#include "lookup/Lib_FrmCons3.h"

#include "core/Configuracion.h"
#include "core/Lanzador.h"

#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "data/TextoSQL.h"
#include "lookup/AnchosColumnas.h"
#include "lookup/Lib_FrmCons3_Carga.h"
#include "lookup/Lib_FrmCons3_Modelo.h"
#include "lookup/Lib_FrmCons3_Reconsulta.h"
#include "platform/ado/Ado.h"
#include "platform/controls/TextoLimpio.h"
#include "platform/engine/FormulaValor.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Utilidades.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <cmath>

using plataforma::ErrorVB;

// ---- Settings and launcher -----------------------------------------------------------------

namespace {

// Adapts MenuExes's qint64 process id to the long that LanzadorMenuExes uses.
void LanzarConMenuExes(QString& programa, QString& parametro, long& pid) {
    qint64 id = pid;
    MenuExes(programa, parametro, id);
    pid = long(id);
}

LanzadorMenuExes& lanzadorActual() {
    // One launcher shared by every dialog; EstablecerLanzadorLista replaces it.
    static LanzadorMenuExes lanzador = LanzarConMenuExes;
    return lanzador;
}

// A VB colour number (&HBBGGRR) as RGB; "" (trimmed) means no colour.
bool ColorVB(const QVariant& valor, QRgb& color) {
    // Invalid, null and blank values return false and leave `color` untouched, so Leer stores no
    // colour for that level.
    if (!valor.isValid() || valor.isNull()) return false;
    const QString t = valor.toString().trimmed();
    if (t.isEmpty()) return false;
    // The red component is in the low byte: 255 gives red, 65280 gives green and 16711680 gives
    // blue.
    const long long n = static_cast<long long>(util::UtilidadesGlobal().ValorNumerico(t));
    color = qRgb(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                 static_cast<int>((n >> 16) & 0xFF));
    return true;
}

QString ValorTextoSQL(const QString& texto) {
    return textosql::ComillasSQL(texto);
}

// Moves the override cursor back when the load ends, however it ends.
struct CursorOcupado {
    // Scoped to cargar, so every return path, and any exception, restores the cursor.
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

// The handler for load steps; ManejoError's answer goes back to EjecutarPasos.
int TratarCarga(const ErrorVB& e, std::size_t) {
    return ManejoError(e, QVariant(), QStringLiteral("FORM_LOAD"));
}

// The search box the operator starts in: the first one that shows (a column saved 0 wide
// hides its box), none when none does.
QComboBox* PrimeraCajaVisible(const std::vector<QComboBox*>& cajas) {
    // isHidden rather than isVisible: before the dialog is shown every box reports not visible,
    // but only one hidden explicitly reports hidden.
    for (QComboBox* caja : cajas)
        if (!caja->isHidden()) return caja;
    return nullptr;
}

} // namespace

void EstablecerLanzadorLista(LanzadorMenuExes lanzador) {
    // An empty launcher restores the default, so lanzadorActual holds a callable again after this
    // call.
    lanzadorActual() = lanzador ? std::move(lanzador) : LanzadorMenuExes(LanzarConMenuExes);
}

// ---- Construction ----------------------------------------------------------------------------

QColor Lib_FrmCons3::ColorCajaActiva() {
    // Background of the box that has the focus; ColorCajaInactiva gives the others.
    return QColor(0, 255, 255);
}

QColor Lib_FrmCons3::ColorCajaInactiva() {
    return QColor(255, 255, 255);
}

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(QStringLiteral("Consulta..."));
    setSizeGripEnabled(true);

    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CmdTodos = new QPushButton(QStringLiteral("&Marcar"), this);
    CmdTodos->setObjectName(QStringLiteral("CmdTodos"));
    CmdNuevo = new QPushButton(QStringLiteral("N&uevo"), this);
    CmdNuevo->setObjectName(QStringLiteral("CmdNuevo"));
    // Only CmdAceptar is the default button; these two never take Enter.
    for (QPushButton* b : {CmdTodos, CmdNuevo})
        b->setAutoDefault(false);

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    franjaBusqueda_ = new QWidget(picFields);
    franjaBusqueda_->setObjectName(QStringLiteral("franjaBusqueda"));
    ListView1 = new QTableView(picFields);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The dialog is the model's parent, so the model lives exactly as long as the dialog.
    modelo_ = new ModeloConsulta(this);
    ListView1->setModel(modelo_);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListView1->verticalHeader()->hide();
    // Fixed row heights keep a list of 100,000 rows as quick as one of ten.
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ListView1->horizontalHeader()->setHighlightSections(false);
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->horizontalHeader()->setStretchLastSection(false);
    // The list's own horizontal scroll bar; its valueChanged realigns the search boxes with the
    // scrolled columns.
    HScroll1 = ListView1->horizontalScrollBar();
    HScroll1->setObjectName(QStringLiteral("HScroll1"));

    // The strip sits above the list. The boxes inside it have no layout: alinearCajas places each
    // one by hand over its column.
    auto* disposicionCampos = new QVBoxLayout(picFields);
    disposicionCampos->setContentsMargins(0, 0, 0, 0);
    disposicionCampos->setSpacing(2);
    disposicionCampos->addWidget(franjaBusqueda_);
    disposicionCampos->addWidget(ListView1, 1);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
    // As the default button, CmdAceptar receives Enter pressed anywhere in the dialog that does
    // not consume it.
    CmdAceptar->setDefault(true);
    CmdCancelar->setAutoDefault(false);
    CmdNueva->setAutoDefault(false);
    for (QPushButton* b : {CmdAceptar, CmdCancelar, CmdNueva})
        b->setMinimumWidth(113); // 1695 twips
    auto* disposicionBotones = new QHBoxLayout(Frame1);
    disposicionBotones->setContentsMargins(6, 4, 6, 4);
    disposicionBotones->addWidget(CmdAceptar);
    disposicionBotones->addStretch(1);
    disposicionBotones->addWidget(CmdCancelar);
    // The spacer between Cancelar and Nueva expands while Nueva shows; ubicarCancelar collapses it
    // when Nueva is hidden.
    huecoNueva_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    disposicionBotones->addItem(huecoNueva_);
    disposicionBotones->setStretch(disposicionBotones->indexOf(huecoNueva_), 1);
    disposicionBotones->addWidget(CmdNueva);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(Label1, 1);
    arriba->addWidget(CmdTodos);
    arriba->addWidget(CmdNuevo);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(arriba);
    principal->addWidget(picFields, 1);
    principal->addWidget(Frame1);

    // Box 0 exists before any column does, so the strip's height can be set from it and there is a
    // box to focus; Encolumnar adds one box per further column.
    crearCajaBusqueda(0);
    franjaBusqueda_->setFixedHeight(CmbSearch[0]->sizeHint().height());

    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    connect(CmdTodos, &QPushButton::clicked, this, [this] { CmdTodos_Click(); });
    connect(CmdNuevo, &QPushButton::clicked, this, [this] { CmdNuevo_Click(); });
    // A double click accepts in the same way as Enter.
    connect(ListView1, &QTableView::doubleClicked, this, [this] { CmdAceptar_Click(); });
    QHeaderView* cabecera = ListView1->horizontalHeader();
    connect(cabecera, &QHeaderView::sectionClicked, this,
            [this](int columna) { ListView1_ColumnClick(columna); });
    // Any change in column size, order, header geometry or horizontal scroll realigns the boxes,
    // so they always sit over their columns.
    connect(cabecera, &QHeaderView::sectionResized, this, [this] { alinearCajas(); });
    connect(cabecera, &QHeaderView::sectionMoved, this, [this] { alinearCajas(); });
    connect(cabecera, &QHeaderView::geometriesChanged, this, [this] { alinearCajas(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { alinearCajas(); });
    // The list is filtered for keys and the viewport for resizes. The buttons are filtered so F12
    // works from them and so Nueva's hide and show can move Cancelar.
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    for (QPushButton* b : {CmdTodos, CmdNuevo, CmdAceptar, CmdCancelar, CmdNueva})
        b->installEventFilter(this);

    // The tab chain starts here with box 0; Encolumnar inserts the further boxes before the list.
    setTabOrder(CmbSearch[0], ListView1);
    setTabOrder(ListView1, CmdAceptar);
    setTabOrder(CmdAceptar, CmdCancelar);
    setTabOrder(CmdCancelar, CmdNueva);
    setTabOrder(CmdNueva, CmdTodos);
    setTabOrder(CmdTodos, CmdNuevo);
    // The starting size; CalcularAncho replaces the width before the first show.
    resize(640, 420);
}

Lib_FrmCons3::~Lib_FrmCons3() {
    // The unload: the widths are saved (when asked), then the rows go.
    UsarUDBC = false;
    try {
        // Only ErrorVB is caught, and it is shown as a message, because a destructor must not let
        // it escape.
        grabarAnchosColumnas();
    } catch (const ErrorVB& e) {
        plataforma::MsgBox(e.Description, plataforma::vbCritical,
                           QStringLiteral("Aviso al Operador"));
    }
    // The base classes hide and destroy the controls after this object is gone: none of their
    // signals may reach it any more.
    for (QObject* hijo : findChildren<QObject*>())
        QObject::disconnect(hijo, nullptr, this, nullptr);
    for (QObject* hijo : findChildren<QObject*>())
        hijo->removeEventFilter(this);
}

// `indice` is the column index. The property "indiceCaja" is how eventFilter knows which box an
// event came from.
QComboBox* Lib_FrmCons3::crearCajaBusqueda(int indice) {
    auto* caja = new QComboBox(franjaBusqueda_);
    caja->setObjectName(QStringLiteral("CmbSearch%1").arg(indice));
    caja->setEditable(true);
    // NoInsert: Enter does not add the typed text to the drop-down list.
    caja->setInsertPolicy(QComboBox::NoInsert);
    caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    // Tag holds the column name that ReConsultar writes into the condition; it is empty until
    // Encolumnar or PonerColumnasLibres sets it.
    caja->setProperty("Tag", QString());
    QLineEdit* edicion = caja->lineEdit();
    edicion->setObjectName(QStringLiteral("CmbSearch%1Texto").arg(indice));
    // A search pasted from a spreadsheet or a document carries no control characters into
    // the statement.
    controles::AceptarSoloTextoLimpio(edicion);
    // The combo box is its line edit's focus proxy: keys and focus reach the combo, which
    // hands them to the line edit directly, past any filter on it. Both are watched.
    for (QWidget* w : {static_cast<QWidget*>(caja), static_cast<QWidget*>(edicion)}) {
        w->setProperty("indiceCaja", indice);
        w->installEventFilter(this);
    }
    // Both typing and choosing from the drop-down rerun the incremental search.
    connect(caja, &QComboBox::editTextChanged, this, [this, indice] { cajaCambiada(indice); });
    connect(caja, &QComboBox::activated, this, [this, indice] { cajaCambiada(indice); });
    CmbSearch.push_back(caja);
    // Boxes start in the inactive colour; a FocusIn seen by eventFilter turns them cyan.
    colorearCaja(indice, false);
    // A child added to a strip that is already shown stays hidden until it is shown explicitly.
    caja->show();
    return caja;
}

void Lib_FrmCons3::colorearCaja(int indice, bool activa) {
    // An index with no box is ignored.
    if (indice < 0 || indice >= static_cast<int>(CmbSearch.size())) return;
    QLineEdit* edicion = CmbSearch[static_cast<std::size_t>(indice)]->lineEdit();
    QPalette p = edicion->palette();
    p.setColor(QPalette::Base, activa ? ColorCajaActiva() : ColorCajaInactiva());
    edicion->setPalette(p);
}

void Lib_FrmCons3::ubicarCancelar() {
    // Without "&Nueva Busqueda", "&Cancelar" takes its place at the right end.
    const bool nueva = !CmdNueva->isHidden();
    // With Nueva hidden the spacer becomes fixed at zero with no stretch, so the stretch before
    // Cancelar pushes Cancelar to the right end.
    huecoNueva_->changeSize(0, 0, nueva ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                            QSizePolicy::Minimum);
    auto* disposicion = static_cast<QBoxLayout*>(Frame1->layout());
    disposicion->setStretch(disposicion->indexOf(huecoNueva_), nueva ? 1 : 0);
    // Invalidated so the layout recomputes with the spacer's new policy.
    disposicion->invalidate();
}

// ---- Load ----------------------------------------------------------------------------------

void Lib_FrmCons3::showEvent(QShowEvent* event) {
    // cargado_ means only the first show loads. PonerColumnasLibres sets it too, so a fixed list
    // is never reloaded from `sql`.
    if (!cargado_) Form_Load();
    QDialog::showEvent(event);
    // Set after the base show, so loads from now on keep the window's size and place.
    mostrado_ = true;
    // Realigned once the widgets have their real geometry.
    alinearCajas();
    // The operator types at once: the first search box takes the focus, not a button.
    if (QComboBox* caja = PrimeraCajaVisible(CmbSearch)) caja->setFocus();
}

void Lib_FrmCons3::Form_Load() {
    cargar(false);
}

// True when the rows were loaded or the statement was blank. False when a step failed or the
// statement could not be opened; for a re-query, false means the list was left untouched.
bool Lib_FrmCons3::cargar(bool esReconsulta) {
    // Set before anything else, so showEvent cannot start a second load.
    cargado_ = true;
    CursorOcupado cursor;
    util::Utilidades& util = util::UtilidadesGlobal();
    bool abierta = true;
    bool vacia = false;
    QString nuevaSql;
    QString nuevaTabla;

    const bool completa = protocolo::EjecutarPasos(
        {
            [&] {
                // A blank statement reads nothing; the dialog keeps its columns and the load only
                // empties the rows.
                vacia = sql.trimmed().isEmpty();
                if (vacia) return;
                // The trailing blank lets the table name end at a space even when it is the last
                // word: "select a from T" gives p = 9, q = 15 and the table "T".
                nuevaSql = sql + QLatin1Char(' ');
                const qsizetype p = nuevaSql.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive);
                if (p >= 0) {
                    // p + 5 skips "from" and the character after it; the name runs up to the next
                    // space.
                    const qsizetype q = nuevaSql.indexOf(QLatin1Char(' '), p + 5);
                    nuevaTabla = nuevaSql.mid(p + 5, q < 0 ? -1 : q - (p + 5)).trimmed();
                }
            },
            [&] {
                // The statement is opened before the list is touched: a re-query the server
                // refuses leaves the list as it was (its error box is the data layer's).
                if (vacia) return;
                // Without a reader there is no result, exactly as after a failed open.
                rsConsulta_ = lector_ ? lector_(nuevaSql, UsarUDBC) : std::nullopt;
                abierta = rsConsulta_.has_value();
            },
        },
        TratarCarga);
    if (!completa) return false;
    // A refused re-query returns before the model is emptied, so the old rows stay. A first load
    // goes on to an empty list.
    if (!vacia && !abierta && esReconsulta) return false;

    // "articulos" anywhere in the statement enables F12 and the stock colours.
    esConsultaArticulos_ = sql.contains(QLatin1String("articulos"), Qt::CaseInsensitive);
    // Set to empty lists that are present: after a load Valores exists before any choice, and only
    // a cancel resets it to none.
    Valores = QVariantList();
    Cantidades = QVariantList();
    modelo_->VaciarFilas();
    QFont fuente = ListView1->font();
    fuente.setBold(true);
    fuente.setPointSize(10);
    ListView1->setFont(fuente);
    modelo_->PonerFuenteColoreada(fuente);
    // The row height is the bold 10-point font's height plus 4 px, fixed for every row.
    ListView1->verticalHeader()->setDefaultSectionSize(QFontMetrics(fuente).height() + 4);
    // A reload of the shown dialog (F5, "&Nueva Busqueda") leaves its size and place alone.
    const bool mostrado = mostrado_;
    if (vacia) {
        // With a blank statement the form is prepared only before the first show.
        if (!mostrado) util.PrepararFormulario(this, 0);
        return true;
    }
    // sql keeps the trailing blank. sqlOriginal_ is set only on the first non-blank load, so
    // "&Nueva Busqueda" returns to it, while sqlBase_ follows every load.
    sql = nuevaSql;
    tablaConsulta_ = nuevaTabla;
    if (sqlOriginal_.isEmpty()) sqlOriginal_ = sql;
    sqlBase_ = sql;
    // On a first load whose statement failed: no columns and a false result, but the dialog still
    // shows.
    if (!abierta) {
        // One error was shown when the statement failed; the dialog stays usable and empty.
        modelo_->PonerColumnas({});
        return false;
    }

    // The order matters: columns come from the result before the rows, sizing measures the loaded
    // rows, and saved widths override measured ones. CalcularAncho runs after the saved widths, so
    // the window fits them.
    protocolo::EjecutarPasos({
                                 [&] { modelo_->PonerCasillas(CheckBoxes); },
                                 [&] { Encolumnar(); },
                                 [&] { Leer(1, 0); },
                                 [&] { dimensionarColumnas(); },
                                 [&] {
                                     // OrdenarPorLwv forces sorting. ordenActivo_ persists, so a
                                     // sort chosen by a header click is applied again after a
                                     // re-query.
                                     if (OrdenarPorLwv) ordenActivo_ = true;
                                     if (ordenActivo_)
                                         modelo_->Ordenar(columnaOrden_, ordenAscendente_);
                                 },
                                 [&] {
                                     if (modelo_->rowCount() > 0) SeleccionarFila(0);
                                     // setEditText raises editTextChanged and therefore
                                     // cajaCambiada, so the initial filter selects its first match
                                     // in column 0.
                                     if (!FiltroInicial.trimmed().isEmpty() && !CmbSearch.empty())
                                         CmbSearch[0]->setEditText(FiltroInicial);
                                 },
                                 [&] { rsConsulta_.reset(); },
                                 [&] { cargarAnchosColumnas(); },
                                 [&] { CalcularAncho(); },
                                 [&] {
                                     if (!mostrado) util.PrepararFormulario(this, 0);
                                 },
                             },
                             TratarCarga);
    // Dropped again on every path, so the result never outlives the load.
    rsConsulta_.reset();
    return true;
}

namespace {

// A column's width in characters as its field declares it: the length of a bounded text
// column, 12 for money and decimals; -1 when the field says nothing useful (long text, or a
// size in bytes), so the data decides.
double AnchoDeclarado(const CampoConsulta& campo) {
    // The result is capped later at AnchoMaximo: varchar(40) gives 40, varchar(255) gives 60, and
    // money gives 12.
    switch (campo.tipo) {
    case ado::adCurrency:
    case ado::adNumeric:
        return 12;
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adVarWChar:
        return campo.tamano > 0 ? static_cast<double>(campo.tamano) : -1;
    default:
        return -1;
    }
}

// The widest a column starts out, in characters, whether its size was declared or measured from
// the data.
constexpr double AnchoMaximo = 60;

} // namespace

void Lib_FrmCons3::Encolumnar() {
    // The columns of the open result; outside a load there is none.
    if (!rsConsulta_) return;
    const std::vector<CampoConsulta>& campos = rsConsulta_->campos;
    const int n = static_cast<int>(campos.size());
    // Only these two view names get PRECIO headings and lose the "@10" widening.
    const bool articulos = sql.contains(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive) ||
                           sql.contains(QLatin1String("STK_MA_ARTICULOS"), Qt::CaseInsensitive);
    // "@10" in ValoresDefault adds 10 characters to every column except on article lists.
    const bool ancho10 = ValoresDefault.compare(QLatin1String("@10"), Qt::CaseInsensitive) == 0;
    QStringList encabezados;
    anchosColumnas_.clear();
    for (int i = 0; i < n; ++i) {
        const CampoConsulta& campo = campos[static_cast<std::size_t>(i)];
        // The loop grows one index at a time, so a new box is always appended at exactly index i.
        if (i >= static_cast<int>(CmbSearch.size())) crearCajaBusqueda(i);
        QComboBox* caja = CmbSearch[static_cast<std::size_t>(i)];
        caja->setProperty("Tag", campo.nombre);
        caja->setVisible(true);
        double ancho = std::min(AnchoDeclarado(campo), AnchoMaximo);
        QString encabezado = campo.nombre;
        if (articulos) {
            const QString nombre = campo.nombre.trimmed();
            // "PRECIO3" takes its heading from Cfg("NOM_PCLASE3"), while "PRECIO9" and "PRECIO10"
            // keep their own names.
            if (nombre.size() == 7 &&
                nombre.startsWith(QLatin1String("PRECIO"), Qt::CaseInsensitive) &&
                nombre[6] >= QLatin1Char('1') && nombre[6] <= QLatin1Char('8'))
                encabezado = Cfg(QStringLiteral("NOM_PCLASE") + nombre[6]);
        }
        encabezados << encabezado;
        // std::min(-1, 60) is -1, so "let the data decide" survives the cap.
        anchosColumnas_.push_back({ancho, !articulos && ancho10});
    }
    // Boxes left over from a wider earlier result are hidden and lose their column name.
    for (std::size_t k = static_cast<std::size_t>(n); k < CmbSearch.size(); ++k) {
        CmbSearch[k]->setVisible(false);
        CmbSearch[k]->setProperty("Tag", QString());
    }
    // The Tab chain runs box 0, box 1, ..., last box, list, then continues the constructor's chain
    // into the buttons.
    for (int i = 1; i < n; ++i)
        setTabOrder(CmbSearch[static_cast<std::size_t>(i - 1)],
                    CmbSearch[static_cast<std::size_t>(i)]);
    if (n > 0) setTabOrder(CmbSearch[static_cast<std::size_t>(n - 1)], ListView1);
    modelo_->PonerColumnas(encabezados);
}

void Lib_FrmCons3::dimensionarColumnas() {
    // Measured in the font the list draws with (bold, larger than the dialog's), so that the
    // widest value and the head fit; the declared size still sets the least width.
    const QFontMetrics medida(ListView1->font());
    QHeaderView* cabecera = ListView1->horizontalHeader();
    // Only columns that have both a recorded width and a model column are sized.
    const int n = std::min(static_cast<int>(anchosColumnas_.size()), modelo_->columnCount());
    for (int i = 0; i < n; ++i) {
        const AnchoColumna& a = anchosColumnas_[static_cast<std::size_t>(i)];
        double ancho = a.caracteres;
        // For example, a header "Nombre" (6) and a widest value of 80 characters give min(80, 60)
        // = 60.
        if (ancho < 0) {
            // Nothing declared: the header and the widest loaded value, capped as a declared
            // size would be.
            const qsizetype datos =
                std::max(modelo_->Encabezado(i).size(), modelo_->LargoMaximo(i));
            ancho = std::min(static_cast<double>(datos), AnchoMaximo);
        }
        const double extra = a.mas10 ? 10 : 0;
        const auto equis = [&](double caracteres) {
            return medida.horizontalAdvance(
                QString(static_cast<qsizetype>(std::lround(caracteres)), QLatin1Char('X')));
        };
        // The data-measured width is capped at 60 X's (70 with "@10"); the declared width and the
        // header are not capped.
        const int tope = equis(AnchoMaximo + extra);
        // The largest of three widths wins: the declared or capped character count in X's, the
        // data width up to the cap, and the header with room for its sort mark.
        const int px =
            std::max({equis(ancho + extra), std::min(anchoDatos(i), tope), anchoCabecera(i)});
        // Saved widths applied later by cargarAnchosColumnas replace this width.
        cabecera->resizeSection(i, px);
    }
}

int Lib_FrmCons3::anchoCabecera(int columna) const {
    // Room for the sort mark as well: a click on the head must not cut its text.
    QHeaderView* cabecera = ListView1->horizontalHeader();
    const bool marca = cabecera->isSortIndicatorShown();
    // The indicator is turned on only for the measurement and then restored, so the header looks
    // as it did.
    if (!marca) cabecera->setSortIndicatorShown(true);
    const int ancho = cabecera->sectionSizeHint(columna);
    if (!marca) cabecera->setSortIndicatorShown(false);
    return ancho;
}

// An empty list contributes 0, so the declared width and the header decide.
int Lib_FrmCons3::anchoDatos(int columna) const {
    const int filas = modelo_->rowCount();
    if (filas == 0) return 0;
    // Each text's width as the sum of its characters' advances (cached), which kerning only
    // narrows; the widest text is then measured whole and the larger of the two is kept.
    // A list of 100,000 rows is sized without shaping every text.
    const QFontMetrics medida(ListView1->font());
    // Characters below 256 are cached in an array and others in a hash, so each distinct character
    // is measured once over all rows.
    std::array<int, 256> latinos;
    latinos.fill(-1);
    QHash<char16_t, int> otros;
    const auto avance = [&](QChar c) {
        const char16_t u = c.unicode();
        if (u < 256) {
            int& a = latinos[u];
            if (a < 0) a = medida.horizontalAdvance(c);
            return a;
        }
        auto it = otros.constFind(u);
        if (it == otros.constEnd()) it = otros.insert(u, medida.horizontalAdvance(c));
        return *it;
    };
    int estimado = 0;
    int fila = 0;
    for (int f = 0; f < filas; ++f) {
        const QString& texto = modelo_->Texto(f, columna);
        int suma = 0;
        for (QChar c : texto)
            suma += avance(c);
        // Strictly greater keeps the first of equally wide rows.
        if (suma > estimado) {
            estimado = suma;
            fila = f;
        }
    }
    const QString& mayor = modelo_->Texto(fila, columna);
    const int texto = std::max(estimado, medida.horizontalAdvance(mayor));
    // The cell's own margins and check box, as the list's delegate adds them to that row.
    QStyleOptionViewItem opcion;
    opcion.initFrom(ListView1);
    opcion.widget = ListView1;
    opcion.font = ListView1->font();
    opcion.fontMetrics = medida;
    opcion.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QModelIndex indice = modelo_->index(fila, columna);
    // The delegate's size hint minus the bare text width gives the cell's margins and check box
    // for that row.
    const int celda = ListView1->itemDelegateForIndex(indice)->sizeHint(opcion, indice).width();
    // Never negative, so a size hint narrower than the text cannot shrink it.
    return texto + std::max(0, celda - medida.horizontalAdvance(mayor));
}

void Lib_FrmCons3::Leer(long, int) {
    // The rows of the open result; outside a load there is none.
    if (!rsConsulta_) return;
    // Each stock level's colour is set only when its setting holds a number; otherwise it stays
    // empty.
    const QVariant* fuentes[4] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
    std::array<std::optional<QRgb>, 4> colores;
    for (std::size_t k = 0; k < colores.size(); ++k)
        if (QRgb c; ColorVB(*fuentes[k], c)) colores[k] = c;
    modelo_->PonerColoresNivel(colores);
    ReglasCarga reglas;
    reglas.campoDevuelto = CampoDevuelto;
    reglas.valoresDefault = ValoresDefault;
    reglas.casillas = CheckBoxes;
    // Stock colours apply only to article lists whose MuestraStock, trimmed, is "SI" in any letter
    // case.
    reglas.nivelesStock =
        esConsultaArticulos_ &&
        MuestraStock.trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    // CargarFilas returns its error instead of throwing; it is reported with OK and the critical
    // icon, and the rows already loaded stay.
    if (const std::optional<ErrorVB> error = CargarFilas(*modelo_, *rsConsulta_, reglas))
        ManejoError(*error, plataforma::vbOKOnly + plataforma::vbCritical,
                    QStringLiteral("FORM_LOAD"));
}

// ---- Widths --------------------------------------------------------------------------------

double Lib_FrmCons3::TwipsPorPixel() {
    // 1440 twips per inch over the logical dpi: 96 dpi gives 15 and 144 dpi gives 10. No screen
    // counts as 96 dpi, and a dpi of 0 or less gives 15.
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const double dpi = pantalla ? pantalla->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

void Lib_FrmCons3::cargarAnchosColumnas() {
    // Without a widths file the measured widths stay.
    const QString ruta = anchos::RutaArchivoAnchos();
    if (!QFileInfo::exists(ruta)) return;
    // Article-table widths are stored under VT_MA_ARTICULOS. tablaConsulta_ itself changes, so
    // saving also writes there, and CmdNuevo then opens V_MA_ARTICULOS.
    if (tablaConsulta_.compare(QLatin1String("Stk_ma_articulos"), Qt::CaseInsensitive) == 0)
        tablaConsulta_ = QStringLiteral("VT_MA_ARTICULOS");
    QHeaderView* cabecera = ListView1->horizontalHeader();
    const double tpp = TwipsPorPixel();
    // Every matching line is applied in turn, so a later line overrides an earlier one column by
    // column.
    for (const std::vector<double>& linea : anchos::AnchosDeTabla(ruta, tablaConsulta_)) {
        // Saved widths beyond the list's columns are ignored; columns without a saved width keep
        // their measured width.
        const int n = std::min(static_cast<int>(linea.size()), modelo_->columnCount());
        for (int k = 0; k < n; ++k) {
            // For example, 1500 twips at 15 twips per pixel gives 100 px; a negative saved value
            // becomes 0 and hides the column.
            const double twips = linea[static_cast<std::size_t>(k)];
            if (!std::isfinite(twips)) continue; // unreadable: the column keeps its width
            // The user's own choice (or another program's of the suite): a column narrower
            // than its head, or 0 to hide it, stays so. Only measured widths keep heads whole.
            const int px = std::max(0, static_cast<int>(std::lround(twips / tpp)));
            // The header would widen a narrow saved width to its least section size.
            if (px > 0 && px < cabecera->minimumSectionSize()) cabecera->setMinimumSectionSize(px);
            cabecera->resizeSection(k, px);
        }
    }
}

void Lib_FrmCons3::grabarAnchosColumnas() {
    // With GrabarCfg off, or with no table name, nothing is written.
    if (!GrabarCfg || tablaConsulta_.isEmpty()) return;
    std::vector<double> anchosTwips;
    const double tpp = TwipsPorPixel();
    for (int k = 0; k < modelo_->columnCount(); ++k)
        anchosTwips.push_back(std::round(ListView1->horizontalHeader()->sectionSize(k) * tpp));
    QString error;
    // A failed write is raised as ErrorVB; the destructor catches it and shows its description.
    if (!anchos::GrabarAnchosTabla(anchos::RutaArchivoAnchos(), tablaConsulta_, anchosTwips,
                                   &error))
        throw ErrorVB(plataforma::ErroresVB::RutaNoEncontrada, error,
                      QStringLiteral("Lib_FrmCons3"));
}

// The width needed is the sum of the column widths plus a 360-twip margin (24 px at 15 twips per
// pixel) and the list's frame on both sides.
void Lib_FrmCons3::CalcularAncho() {
    QHeaderView* cabecera = ListView1->horizontalHeader();
    int total = 0;
    for (int k = 0; k < modelo_->columnCount(); ++k)
        total += cabecera->sectionSize(k);
    alinearCajas();
    const int margen = static_cast<int>(std::lround(360 / TwipsPorPixel()));
    const int lista = total + margen + ListView1->frameWidth() * 2;
    const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    const int anchoPantalla = pantalla ? pantalla->availableGeometry().width() : 1024;
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    int ancho;
    // For example, on a 1920 px screen a 800 px list gives 800 plus the layout margins, while a
    // 1950 px list gives 1920 minus 480 twips (32 px at 15), i.e. 1888.
    if (lista + margen < anchoPantalla)
        ancho = lista + m.left() + m.right();
    else
        ancho = anchoPantalla - static_cast<int>(std::lround(480 / TwipsPorPixel()));
    // Never narrower than the buttons and layout need.
    ancho = std::max(ancho, minimumSizeHint().width());
    // Once shown, the window is the operator's: a re-query neither resizes nor moves it.
    if (!mostrado_) resize(ancho, height());
}

void Lib_FrmCons3::alinearCajas() {
    QHeaderView* cabecera = ListView1->horizontalHeader();
    const int n = modelo_->columnCount();
    // The strip starts where the list's viewport starts.
    const int origen = ListView1->viewport()->mapTo(picFields, QPoint(0, 0)).x() -
                       franjaBusqueda_->mapTo(picFields, QPoint(0, 0)).x();
    const int alto = franjaBusqueda_->height();
    for (int k = 0; k < n && k < static_cast<int>(CmbSearch.size()); ++k) {
        QComboBox* caja = CmbSearch[static_cast<std::size_t>(k)];
        // sectionViewportPosition moves with the horizontal scroll, so the boxes scroll with their
        // columns; parts outside the strip are clipped.
        const int x = origen + cabecera->sectionViewportPosition(k);
        // Each box spans its column exactly, so what is typed shows as the column does.
        caja->setGeometry(x, 0, cabecera->sectionSize(k), alto);
        // A column saved 0 wide is hidden, and so is its box (Tab passes it by).
        caja->setVisible(!cabecera->isSectionHidden(k) && cabecera->sectionSize(k) > 0);
    }
    // With no columns, the single box spans the whole strip.
    if (n == 0 && !CmbSearch.empty())
        CmbSearch[0]->setGeometry(0, 0, franjaBusqueda_->width(), alto);
}

// ---- Free lists ------------------------------------------------------------------------------

void Lib_FrmCons3::PonerColumnasLibres(const QStringList& encabezados,
                                       const std::vector<int>& anchosPx) {
    // Marks the dialog as loaded so showEvent never runs Form_Load over these columns. Widths are
    // in pixels; columns beyond anchosPx keep the default width.
    cargado_ = true;
    for (int i = static_cast<int>(CmbSearch.size()); i < encabezados.size(); ++i)
        crearCajaBusqueda(i);
    modelo_->PonerCasillas(CheckBoxes);
    modelo_->PonerColumnas(encabezados);
    for (int i = 0; i < encabezados.size(); ++i) {
        CmbSearch[static_cast<std::size_t>(i)]->setProperty("Tag", encabezados[i]);
        // The header doubles as the box's column name, as Encolumnar does with field names.
        if (static_cast<std::size_t>(i) < anchosPx.size())
            ListView1->horizontalHeader()->resizeSection(i, anchosPx[static_cast<std::size_t>(i)]);
    }
    alinearCajas();
}

void Lib_FrmCons3::AgregarFilaLibre(const QStringList& celdas, bool marcada) {
    std::vector<QString> fila(celdas.begin(), celdas.end());
    // Each row is added inside its own ComenzarCarga and TerminarCarga pair.
    modelo_->ComenzarCarga();
    modelo_->AgregarFila(fila, marcada);
    modelo_->TerminarCarga();
    // The first row added becomes the selection; later rows leave it where it is.
    if (FilaSeleccionada() < 0) SeleccionarFila(0);
}

// ---- Search boxes --------------------------------------------------------------------------

long Lib_FrmCons3::Busqueda(long Clave, const QString& QueValor) {
    // Clave is a 0-based column (0 or less means column 0). The result is a 1-based row, or 0 when
    // there is no match or no such column.
    const int columna = Clave <= 0 ? 0 : static_cast<int>(Clave);
    if (columna >= modelo_->columnCount()) return 0;
    const QStringView buscado = motor::SinBlancos(QueValor);
    const int filas = modelo_->rowCount();
    for (int f = 0; f < filas; ++f) {
        const QStringView texto = motor::SinBlancos(modelo_->Texto(f, columna));
        // A case-insensitive prefix match on both texts after motor::SinBlancos; the first
        // matching row in model order wins.
        if (texto.startsWith(buscado, Qt::CaseInsensitive)) return f + 1;
    }
    return 0;
}

// The 1-based index of the first header equal to the name (both trimmed, letter case ignored); 0
// when none matches, which celda turns into "".
qint16 Lib_FrmCons3::IndiceColumna(const QString& Columna) {
    const QString buscada = Columna.trimmed();
    for (int i = 0; i < modelo_->columnCount(); ++i)
        if (modelo_->Encabezado(i).trimmed().compare(buscada, Qt::CaseInsensitive) == 0)
            return static_cast<qint16>(i + 1);
    return 0;
}

int Lib_FrmCons3::FilaSeleccionada() const {
    const QModelIndexList filas = ListView1->selectionModel()->selectedRows();
    // -1 when no row is selected; with single selection at most one row can be.
    if (filas.isEmpty()) return -1;
    return filas.first().row();
}

void Lib_FrmCons3::SeleccionarFila(int fila) {
    // A row that does not exist is ignored; otherwise the whole row is selected and scrolled into
    // view.
    if (fila < 0 || fila >= modelo_->rowCount()) return;
    const QModelIndex i = modelo_->index(fila, 0);
    ListView1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    ListView1->scrollTo(i, QAbstractItemView::EnsureVisible);
}

void Lib_FrmCons3::cajaCambiada(int indice) {
    if (indice < 0 || indice >= static_cast<int>(CmbSearch.size())) return;
    // The box index is the column index, and Busqueda's 1-based row is turned back into a 0-based
    // one.
    const long posicion =
        Busqueda(indice, CmbSearch[static_cast<std::size_t>(indice)]->currentText().trimmed());
    if (posicion != 0) SeleccionarFila(static_cast<int>(posicion - 1));
}

bool Lib_FrmCons3::ReConsultar(int Index) {
    if (Index < 0 || Index >= static_cast<int>(CmbSearch.size()) || sql.trimmed().isEmpty())
        return false;
    QComboBox* caja = CmbSearch[static_cast<std::size_t>(Index)];
    const QString anteriorSql = sql;
    const QString anteriorBase = sqlBase_;
    const QString texto = caja->currentText();
    const QString campo = caja->property("Tag").toString();
    const reconsulta::PartesSentencia partes = reconsulta::SepararSentencia(sql);
    clausulaFinal_ = partes.cola;
    // The condition is built from the base statement's field prefix, the box's column name, the
    // typed text and the LIKE setting, with values quoted through ValorTextoSQL.
    const QString condicion = reconsulta::CondicionBusqueda(
        reconsulta::PrefijoCampo(partes.base), campo, texto, CfgUsaConsultaLIKE, &ValorTextoSQL);
    const QString nueva = reconsulta::SentenciaConCondicion(sql, condicion);
    // Cleared because the text now lives in the statement's condition; the clear also reruns the
    // incremental search.
    caja->setEditText(QString());
    sql = nueva;
    sqlBase_ = nueva;
    // cargar(true) refuses before it empties the list, so on failure only the statement and the
    // box need restoring.
    if (cargar(true)) return true;
    // Refused: the previous statement and list stay, and the text waits to be corrected.
    sql = anteriorSql;
    sqlBase_ = anteriorBase;
    caja->setEditText(texto);
    return false;
}

void Lib_FrmCons3::CmdNueva_Click() {
    // Does nothing before any non-blank load has recorded a first statement.
    if (sqlOriginal_.isEmpty()) return;
    sql = sqlOriginal_;
    cargar(false);
    if (QComboBox* caja = PrimeraCajaVisible(CmbSearch)) caja->setFocus();
}

// ---- Choice ---------------------------------------------------------------------------------

QString Lib_FrmCons3::celda(int fila, int columnaUno) const {
    // Column numbers are 1-based; 0 or less gives "", so a name IndiceColumna cannot find yields
    // an empty cell.
    if (columnaUno <= 0) return QString();
    return modelo_->Texto(fila, columnaUno - 1);
}

void Lib_FrmCons3::CmdAceptar_Click() {
    bool salir = true;
    protocolo::EjecutarPasos({[&] {
                                 if (CheckBoxes) {
                                     // In check mode the first header is the default returned
                                     // column; ValorDevuelto is left untouched.
                                     if (CampoDevuelto.isEmpty())
                                         CampoDevuelto = modelo_->Encabezado(0);
                                     const int columna = IndiceColumna(CampoDevuelto);
                                     // Values of the checked rows are appended in model order,
                                     // after anything Valores already held.
                                     if (!Valores) Valores = QVariantList();
                                     if (columna > 0)
                                         for (int f = 0; f < modelo_->rowCount(); ++f)
                                             if (modelo_->Marcada(f))
                                                 Valores->append(celda(f, columna));
                                     return;
                                 }
                                 const int fila = FilaSeleccionada();
                                 // With no row selected the dialog still closes as accepted, with
                                 // nothing chosen.
                                 if (fila < 0) return;
                                 if (CmpsDevueltos) {
                                     if (!Valores) Valores = QVariantList();
                                     // An unknown column name appends "", so each value keeps its
                                     // position in the caller's list.
                                     for (const QString& nombre : *CmpsDevueltos)
                                         Valores->append(celda(fila, IndiceColumna(nombre)));
                                 }
                                 if (!CampoDevuelto.trimmed().isEmpty()) {
                                     const int columna = IndiceColumna(CampoDevuelto);
                                     if (columna > 0) ValorDevuelto = celda(fila, columna);
                                 }
                             }},
                             [&](const ErrorVB& e, std::size_t) {
                                 // Retry or Ignore still closes the dialog; any other answer keeps
                                 // it open.
                                 const int r =
                                     ManejoError(e, QVariant(), QStringLiteral("CmdAceptar_Click"));
                                 if (r != plataforma::vbRetry && r != plataforma::vbIgnore)
                                     salir = false;
                                 return r;
                             });
    if (!salir) return;
    cancelado_ = false;
    done(QDialog::Accepted);
}

void Lib_FrmCons3::CmdCancelar_Click() {
    // A cancel leaves ValorDevuelto "" and resets Valores and CmpsDevueltos to none.
    ValorDevuelto = QString();
    CmpsDevueltos.reset();
    Valores.reset();
    cancelado_ = true;
    QDialog::done(QDialog::Rejected);
}

void Lib_FrmCons3::reject() {
    // Esc and closing the window cancel the lookup.
    CmdCancelar_Click();
}

void Lib_FrmCons3::CmdTodos_Click() {
    modelo_->InvertirMarcas();
}

void Lib_FrmCons3::ListView1_ColumnClick(int columna) {
    if (columna < 0 || columna >= modelo_->columnCount()) return;
    ordenActivo_ = true;
    columnaOrden_ = columna;
    // The direction flips on every click, whichever column: a new column clicked after an
    // ascending sort is sorted descending.
    ordenAscendente_ = !ordenAscendente_;
    modelo_->Ordenar(columna, ordenAscendente_);
    ListView1->horizontalHeader()->setSortIndicatorShown(true);
    ListView1->horizontalHeader()->setSortIndicator(
        columna, ordenAscendente_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void Lib_FrmCons3::CmdNuevo_Click() {
    const QString tabla = tablaConsulta_.trimmed();
    auto es = [&](const char* nombre) {
        return tabla.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
    };
    QString programa;
    QString parametro;
    // Table names map to maintenance programs: VT_CLIENTES opens V_MA_CLIENTES with "1",
    // VT_PROVEEDORES the same program with "0", and any unlisted table opens V_TA_TABLAS with its
    // own name.
    if (es("V_TA_RUBROS") || es("V_TA_UNIDAD")) {
        programa = QStringLiteral("SHELL:V_TA_TABLAS");
        parametro = tablaConsulta_;
    } else if (es("VT_CLIENTES")) {
        programa = QStringLiteral("SHELL:V_MA_CLIENTES");
        parametro = QStringLiteral("1");
    } else if (es("VT_PROVEEDORES")) {
        programa = QStringLiteral("SHELL:V_MA_CLIENTES");
        parametro = QStringLiteral("0");
    } else if (es("V_TA_Tecnicos")) {
        programa = QStringLiteral("SHELL:V_TA_Tecnicos");
    } else if (es("V_TA_VENDEDORES")) {
        programa = QStringLiteral("SHELL:V_TA_VENDEDORES");
    } else if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS")) {
        programa = QStringLiteral("SHELL:V_MA_ARTICULOS");
    } else {
        programa = QStringLiteral("SHELL:V_TA_TABLAS");
        parametro = tablaConsulta_;
    }
    long pid = 0;
    // Guarded for an empty launcher; the process id it returns is not used here.
    if (lanzadorActual()) lanzadorActual()(programa, parametro, pid);
}

// ---- Keys -------------------------------------------------------------------------------------

bool Lib_FrmCons3::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // The dialog sees every key first: F12 is the shortage report on article lists.
        if (tecla->key() == Qt::Key_F12 && esConsultaArticulos_) {
            informarFaltante();
            return true;
        }
        const QVariant indice = objeto->property("indiceCaja");
        // A box and its line edit both carry indiceCaja, so a key that reaches either one lands in
        // teclaCaja.
        if (indice.isValid()) return teclaCaja(indice.toInt(), tecla);
        if (objeto == ListView1) return teclaLista(tecla);
        return false;
    }
    if (tipo == QEvent::FocusIn || tipo == QEvent::FocusOut) {
        const QVariant indice = objeto->property("indiceCaja");
        if (indice.isValid()) {
            // Only FocusIn moves the active box, so after focus moves to the list, typing there
            // still goes to the last box that had focus.
            if (tipo == QEvent::FocusIn) indiceBusquedaActiva_ = indice.toInt();
            colorearCaja(indice.toInt(), tipo == QEvent::FocusIn);
        }
        return false;
    }
    // Only Nueva's hide and show are acted on, and the event still continues to the base filter.
    if ((tipo == QEvent::HideToParent || tipo == QEvent::ShowToParent) && objeto == CmdNueva)
        ubicarCancelar();
    // A viewport resize, e.g. when the vertical scroll bar appears, moves the column origins.
    if (tipo == QEvent::Resize && (objeto == ListView1 || objeto == ListView1->viewport()))
        alinearCajas();
    return QDialog::eventFilter(objeto, evento);
}

bool Lib_FrmCons3::teclaCaja(int indice, QKeyEvent* tecla) {
    // F5 re-queries, arrows and page keys move focus to the list without moving the row, Enter
    // accepts and Esc cancels; every other key goes on to the box.
    switch (tecla->key()) {
    case Qt::Key_F5:
        ReConsultar(indice);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        ListView1->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CmdAceptar_Click();
        return true;
    case Qt::Key_Escape:
        CmdCancelar_Click();
        return true;
    default:
        return false;
    }
}

bool Lib_FrmCons3::teclaLista(QKeyEvent* tecla) {
    const int k = tecla->key();
    const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
    // In check mode Space toggles the selected row's mark, and it is consumed even when no row is
    // selected.
    if (k == Qt::Key_Space && CheckBoxes) {
        const int fila = FilaSeleccionada();
        if (fila >= 0) modelo_->Marcar(fila, !modelo_->Marcada(fila));
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        CmdAceptar_Click();
        return true;
    }
    if (k == Qt::Key_Escape) {
        CmdCancelar_Click();
        return true;
    }
    // Insert adds one, Shift+Insert asks for the amount and Delete subtracts one; the keypad
    // modifier does not count, and this works only with UsaCantidades.
    if (UsaCantidades && (k == Qt::Key_Insert || k == Qt::Key_Delete) &&
        (mods == Qt::NoModifier || (k == Qt::Key_Insert && mods == Qt::ShiftModifier))) {
        cambiarCantidad(k, mods == Qt::ShiftModifier);
        return true;
    }
    // Ctrl, Alt and Meta combinations are left to the list.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // Until a box has had focus, typing in the list does nothing special.
    if (indiceBusquedaActiva_ < 0 || indiceBusquedaActiva_ >= static_cast<int>(CmbSearch.size()))
        return false;
    QComboBox* caja = CmbSearch[static_cast<std::size_t>(indiceBusquedaActiva_)];
    // Backspace removes the last character of the active box and returns focus to it; the change
    // reruns the search.
    if (k == Qt::Key_Backspace) {
        QString t = caja->currentText();
        t.chop(1);
        caja->setEditText(t);
        caja->setFocus();
        return true;
    }
    const QString texto = tecla->text();
    // A printable character is appended to the active box with the cursor at the end, so typing on
    // the list keeps filtering.
    if (texto.size() == 1 && texto[0].isPrint()) {
        caja->setEditText(caja->currentText() + texto);
        caja->setFocus();
        caja->lineEdit()->end(false);
        return true;
    }
    return false;
}

void Lib_FrmCons3::cambiarCantidad(int tecla, bool conShift) {
    const int fila = FilaSeleccionada();
    const int columna = IndiceColumna(QStringLiteral("**Cantidad**"));
    // The column must exist and must not be the first one.
    if (fila < 0 || columna <= 1) return;
    util::Utilidades& util = util::UtilidadesGlobal();
    const double actual = util.ValorNumerico(celda(fila, columna));
    // Shift+Insert stores the answer with two decimals and marks the row; plain Insert turns "2.0"
    // into "3.0" and marks the row too.
    if (tecla == Qt::Key_Insert && conShift) {
        const QString respuesta =
            plataforma::InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                 QStringLiteral("Carga de Datos"), celda(fila, columna));
        modelo_->PonerTexto(fila, columna - 1,
                            QString::number(util.ValorNumerico(respuesta), 'f', 2));
        modelo_->Marcar(fila, true);
    } else if (tecla == Qt::Key_Insert) {
        modelo_->PonerTexto(fila, columna - 1, QString::number(actual + 1, 'f', 1));
        modelo_->Marcar(fila, true);
    } else {
        const double nuevo = actual - 1;
        // Delete from 1.0 reaches 0: the cell becomes "0.00" and the row is unmarked. From 3.0 it
        // becomes "2.0" and the mark stays.
        if (nuevo <= 0) {
            modelo_->PonerTexto(fila, columna - 1, QStringLiteral("0.00"));
            modelo_->Marcar(fila, false);
        } else {
            modelo_->PonerTexto(fila, columna - 1, QString::number(nuevo, 'f', 1));
        }
    }
}

void Lib_FrmCons3::informarFaltante() {
    const int fila = FilaSeleccionada();
    if (fila < 0) return;
    // Either value is "" when its column is missing.
    const QString codigo = celda(fila, IndiceColumna(QStringLiteral("idarticulo")));
    const QString descripcion = celda(fila, IndiceColumna(QStringLiteral("Descripcion")));
    const int respuesta = plataforma::MsgBox(
        QStringLiteral("Desea informar el articulo ") + codigo.trimmed() + QLatin1Char(' ') +
            descripcion.trimmed() + QStringLiteral("\r\ncomo un faltante de stock?"),
        plataforma::vbYesNo + plataforma::vbQuestion, QStringLiteral("Atención!"));
    if (respuesta != plataforma::vbYes) return;
    // The recorder returns an error text, empty on success; without a recorder the report always
    // counts as failed.
    const QString error = registroFaltante_ ? registroFaltante_(codigo, descripcion)
                                            : QStringLiteral("El faltante no fue registrado.");
    if (!error.isEmpty()) {
        plataforma::MsgBox(QStringLiteral("No se pudo informar el faltante: ") + error,
                           plataforma::vbCritical, QStringLiteral("Atención!"));
        return;
    }
    plataforma::MsgBox(QStringLiteral("El articulo ") + codigo.trimmed() +
                           QStringLiteral(" fue informado como faltante de stock."),
                       plataforma::vbInformation, QStringLiteral("Atención!"));
}
