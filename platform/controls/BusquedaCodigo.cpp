#include "platform/controls/BusquedaCodigo.h"

#include "platform/controls/TextoLimpio.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

namespace controles {

namespace {

constexpr std::array<TablaBusqueda, 11> kCatalogo{{
    {"V_MA_ARTICULOS", "IDARTICULO", "DESCRIPCION"},
    {"V_TA_RUBROS", "IDRUBRO", "DESCRIPCION"},
    {"VT_CLIENTES", "CODIGO", "RAZON_SOCIAL"},
    {"VT_PROVEEDORES", "CODIGO", "RAZON_SOCIAL"},
    {"V_TA_FAMILIAS", "IDFAMILIA", "DESCRIPCION"},
    {"V_TA_VENDEDORES", "IDVENDEDOR", "NOMBRE"},
    {"V_TA_TipoArticulo", "IDTIPO", "DESCRIPCION"},
    {"V_TA_Cpra_Vta", "IDCond_Cpra_Vta", "descripcion"},
    {"ta_estados", "CODIGO", "DESCRIPCION"},
    {"V_TA_UNIDADNEGOCIO", "codigo", "descripcion"},
    {"V_TA_Cpte", "CODIGO", "DESCRIPCION"},
}};

} // namespace

const TablaBusqueda* TablaDeBusqueda(const QString& tabla) {
    const QString t = tabla.trimmed();
    for (const TablaBusqueda& e : kCatalogo)
        if (t.compare(QLatin1String(e.tabla), Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

BusquedaCodigo::BusquedaCodigo(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("BusquedaCodigo1"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    texto_ = new QLineEdit(this);
    texto_->setObjectName(QStringLiteral("BusquedaCodigo1_Texto"));
    lista_ = new QTableWidget(0, 2, this);
    lista_->setObjectName(QStringLiteral("BusquedaCodigo1_Lista"));
    lista_->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    lista_->verticalHeader()->hide();
    lista_->horizontalHeader()->setStretchLastSection(true);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setFocusPolicy(Qt::NoFocus);
    l->addWidget(texto_);
    l->addWidget(lista_, 1);
    setFocusProxy(texto_);
    AceptarSoloTextoLimpio(texto_);
    texto_->installEventFilter(this);
    connect(texto_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // A key past the box's length leaves the text as it was: nothing to search again.
        if (t == codigoAnt_) return;
        codigoAnt_ = t;
        Consultar(t);
        emit TextoEditado();
    });
    // The list never takes the focus: a click on a row chooses it.
    connect(lista_, &QTableWidget::cellClicked, this, [this](int fila) {
        lista_->selectRow(fila);
        Elegir();
    });
    focoCambiado_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* ahora) {
            const bool dentroAntes = antes && isAncestorOf(antes);
            const bool dentroAhora = ahora && isAncestorOf(ahora);
            if (dentroAhora && !dentroAntes) origen_ = antes;
            if (isVisible() && dentroAntes && !dentroAhora) emit FocoPerdido();
        });
    hide();
}

// The box loses the focus while the widget is taken apart; nothing may be announced then.
BusquedaCodigo::~BusquedaCodigo() {
    disconnect(focoCambiado_);
}

void BusquedaCodigo::FijarLargoMaximo(int largo) {
    controles::FijarLargoMaximo(texto_, largo > 0 ? largo : 32767);
}

void BusquedaCodigo::Busqueda() {
    texto_->setText(Buscar);
    // What the box kept of it (cleaned, cut to its length).
    codigoAnt_ = texto_->text();
    Consultar(codigoAnt_);
}

void BusquedaCodigo::Consultar(const QString& texto) {
    lista_->setRowCount(0);
    const TablaBusqueda* t = TablaDeBusqueda(Tabla);
    if (!t || !consulta_) return;
    PedidoCodigos pedido;
    pedido.tabla = QString::fromLatin1(t->tabla);
    pedido.columnaCodigo = QString::fromLatin1(t->codigo);
    pedido.columnaDescripcion = QString::fromLatin1(t->descripcion);
    // A family typed as a prefix ("0102*") searches its code.
    pedido.texto = texto.trimmed();
    while (pedido.texto.endsWith(QLatin1Char('*')))
        pedido.texto.chop(1);
    pedido.limite = Limite;
    std::vector<FilaCodigo> filas;
    {
        // The read may let events through (the data layer keeps the window painted).
        const QScopedValueRollback<bool> consultando(consultando_, true);
        filas = consulta_(pedido);
    }
    lista_->setRowCount(int(filas.size()));
    for (int i = 0; i < int(filas.size()); ++i) {
        lista_->setItem(i, 0, new QTableWidgetItem(filas[std::size_t(i)].codigo.trimmed()));
        lista_->setItem(i, 1, new QTableWidgetItem(filas[std::size_t(i)].descripcion));
    }
    if (!filas.empty()) lista_->selectRow(0);
    lista_->resizeColumnToContents(0);
    // Held keys go once the key that started this search is wholly handled.
    if (!retenidas_.empty() && !despachoPedido_) {
        despachoPedido_ = true;
        QMetaObject::invokeMethod(this, &BusquedaCodigo::Despachar, Qt::QueuedConnection);
    }
}

void BusquedaCodigo::Despachar() {
    despachoPedido_ = false;
    while (!retenidas_.empty() && !consultando_) {
        std::unique_ptr<QEvent> evento = std::move(retenidas_.front());
        retenidas_.pop_front();
        // After a key that chose a row and closed the list, the rest go where the focus went,
        // as they would have.
        QWidget* destino = QApplication::focusWidget();
        if (!destino && isVisible()) destino = texto_;
        if (!destino) continue;
        reenviada_ = evento.get();
        QCoreApplication::sendEvent(destino, evento.get());
        reenviada_ = nullptr;
    }
}

QString BusquedaCodigo::CodigoMarcado() const {
    const int fila = lista_->currentRow();
    if (fila < 0 || !lista_->item(fila, 0)) return QString();
    return lista_->item(fila, 0)->text();
}

int BusquedaCodigo::Filas() const {
    return lista_->rowCount();
}

void BusquedaCodigo::Elegir() {
    if (CodigoMarcado().isEmpty()) return;
    codigoElegido_ = CodigoMarcado();
    emit CodigoSeleccionado();
}

bool BusquedaCodigo::eventFilter(QObject* objeto, QEvent* evento) {
    const auto tipo = evento->type();
    const bool deTeclado =
        tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease || tipo == QEvent::InputMethod;
    if (objeto == texto_ && deTeclado && evento != reenviada_ &&
        (consultando_ || !retenidas_.empty())) {
        retenidas_.emplace_back(evento->clone());
        return true;
    }
    if (objeto != texto_ || tipo != QEvent::KeyPress) return QFrame::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    const int fila = lista_->currentRow();
    switch (tecla) {
    case Qt::Key_Down:
        if (fila + 1 < lista_->rowCount()) lista_->selectRow(fila + 1);
        return true;
    case Qt::Key_Up:
        if (fila > 0) lista_->selectRow(fila - 1);
        return true;
    case Qt::Key_PageDown:
        lista_->selectRow(std::min(lista_->rowCount() - 1, fila + 9));
        return true;
    case Qt::Key_PageUp:
        lista_->selectRow(std::max(0, fila - 9));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing listed, Enter leaves the typed text as it is.
        if (CodigoMarcado().isEmpty())
            Devolver(0);
        else
            Elegir();
        return true;
    case Qt::Key_Escape:
        Devolver(0);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const auto m = static_cast<QKeyEvent*>(evento)->modifiers();
        if (m & (Qt::ControlModifier | Qt::AltModifier)) return false;
        Devolver(tecla, m);
        return true;
    }
    default:
        return false;
    }
}

void BusquedaCodigo::Devolver(int tecla, Qt::KeyboardModifiers modificadores) {
    QPointer<QWidget> campo = origen_;
    if (!campo) {
        hide();
        return;
    }
    campo->setFocus(Qt::OtherFocusReason);
    hide();
    if (tecla == 0) return;
    // The field moves on in its window's tab order, as when the key is pressed in it.
    // (Its release reaches whatever has the focus then, as any key's does.)
    QKeyEvent pulsada(QEvent::KeyPress, tecla, modificadores);
    QCoreApplication::sendEvent(campo, &pulsada);
}

} // namespace controles
