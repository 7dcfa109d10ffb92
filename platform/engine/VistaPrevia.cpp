/*
 * Shows a laid-out report in a dialog, with paging, zoom, text search, printing and export. Pages
 * are laid out in steps. While the window is shown, a zero-interval timer lays out slices of about
 * 30 ms. Navigation, search, print and export instead force layout in the foreground through
 * PrepararHasta, which pumps events between slices so Stop and Esc still work. Four flags share
 * the loading state: ocupada_ marks a foreground run, pedidoCancelar_ records a stop request,
 * cancelada_ records that loading was stopped unfinished, and fallo_ records that layout threw and
 * must not be retried. PaginaVista paints the shown page straight from the display list at the
 * size AplicarZoom gives it. A filter on the whole application routes keys, Ctrl+wheel and
 * viewport resizes in this window to those actions.
 */
#include "platform/engine/VistaPrevia.h"

#include "platform/engine/Exportar.h"
#include "platform/engine/Progreso.h"
#include "platform/engine/Salida.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ErrorVB.h"
#include "platform/ui/Modal.h"
#include "platform/util/AjustesUsuario.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace motor {

namespace {

// Title of every message box the preview raises.
const QString kAviso = QStringLiteral("Aviso al operador");
constexpr int kMargen = 12;     // grey border round the page, in logical pixels
constexpr int kRebanadaMs = 30; // layout time between two looks at the event queue
// Zoom steps shared by the combo and the zoom keys and wheel. They must stay in ascending order,
// because PasoZoom searches them forwards for the next larger step and backwards for the next
// smaller one.
const int kPorcentajes[] = {50, 75, 100, 125, 150, 200, 300, 400};

// A fresh settings object for the user's "vista-previa" group on each call; values are read and
// written through it.
util::Ajustes Ajustes() {
    return util::AjustesUsuario(QStringLiteral("vista-previa"));
}

// Keeps the cursor as given until the scope ends.
class CursorOcupado {
public:
    // RAII: the cursor is restored on any exit from the scope, including an exception, so a
    // failure message never shows with the wait cursor.
    explicit CursorOcupado(Qt::CursorShape forma) { QApplication::setOverrideCursor(forma); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

QPushButton* Boton(QWidget* padre, const QString& nombre, const QString& texto,
                   const QString& ayuda = QString()) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    // Enter in the page or search boxes must never press a button by surprise.
    b->setAutoDefault(false);
    if (!ayuda.isEmpty()) b->setToolTip(ayuda);
    return b;
}

// The buddy makes the label's & mnemonic move the focus to `socio`.
QLabel* Etiqueta(QWidget* padre, const QString& nombre, const QString& texto, QWidget* socio) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setBuddy(socio);
    return l;
}

// Builds a file name from the title. Path and wildcard characters and non-printable characters
// become '_', so "Compras 1/2" becomes "Compras 1_2". A blank title gives "Reporte".
QString NombreArchivoDe(const QString& titulo) {
    QString nombre = titulo.trimmed();
    for (QChar& c : nombre)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || !c.isPrint()) c = QLatin1Char('_');
    return nombre.isEmpty() ? QStringLiteral("Reporte") : nombre;
}

} // namespace

// One page of the report at the preview's zoom, the search match highlighted. Drawn straight
// from the display list on every paint, so it is sharp at any zoom and on scaled screens (the
// painter works in logical pixels and the backing store has the screen's pixel ratio).
class PaginaVista : public QWidget {
public:
    // paintEvent fills the whole widget with white itself, so Qt need not clear the background
    // first.
    explicit PaginaVista(QWidget* padre) : QWidget(padre) {
        setObjectName(QStringLiteral("PaginaVista"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // The document pointer is only borrowed. `resaltado` is an index into the page's text items,
    // or none; update schedules a repaint rather than painting now.
    void Fijar(const DocumentoReporte* documento, int pagina, std::optional<int> resaltado) {
        documento_ = documento;
        pagina_ = pagina;
        resaltado_ = resaltado;
        update();
    }
    // Where a box of the page lies in this widget.
    QRectF RectDe(const QRectF& r) const {
        // Scales a box given in page points by the same ratio paintEvent fits the page with, so
        // the highlight and the scroll target land on the drawn text.
        const double escala = EscalaActual();
        return QRectF(r.x() * escala, r.y() * escala, r.width() * escala, r.height() * escala);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter pintor(this);
        pintor.fillRect(rect(), Qt::white);
        // With no document, or a page index not yet laid out, the widget stays plain white.
        if (!documento_ || pagina_ < 0 || pagina_ >= documento_->PaginasListas()) return;
        const PaginaDibujo& pagina = documento_->Pagina(pagina_);
        PintarPagina(pintor, pagina, QRectF(rect()));
        // The highlight is drawn only when the stored index is within this page's text items.
        if (resaltado_ && *resaltado_ < pagina.CantidadTextos()) {
            pintor.setPen(QPen(QColor(0xe0, 0x8a, 0x00), 1.5));
            pintor.setBrush(QColor(255, 230, 0, 110));
            pintor.drawRect(RectDe(pagina.Caja(*resaltado_)));
        }
    }

private:
    // The widget is sized by AplicarZoom to page size × scale, so both ratios are nearly equal;
    // the smaller one keeps the whole page inside. For example, a 595×842 page in an 893×1263
    // widget gives about 1.5.
    double EscalaActual() const {
        if (!documento_ || pagina_ < 0 || pagina_ >= documento_->PaginasListas()) return 1;
        const QSizeF t = documento_->Pagina(pagina_).tamano;
        return std::min(width() / t.width(), height() / t.height());
    }
    const DocumentoReporte* documento_ = nullptr;
    int pagina_ = -1;
    std::optional<int> resaltado_;
};

// The order matters. First the controls are built and the output buttons hidden when `conBotones`
// is off. Then the saved zoom is read, and the timer is created before the first layout step,
// because a failed step stops it. Only then is one page laid out so the window opens showing
// something. The filter goes in last, once every control it touches exists.
VistaPrevia::VistaPrevia(std::shared_ptr<DocumentoReporte> documento,
                         const OpcionesVentana& opciones, QWidget* padre)
    : QDialog(padre), documento_(std::move(documento)), conBotones_(opciones.conBotones) {
    setObjectName(QStringLiteral("VistaPrevia"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(opciones.titulo.isEmpty()
                       ? QStringLiteral("Vista previa - %1").arg(documento_->Titulo())
                       : opciones.titulo);
    ConstruirControles();
    if (!conBotones_)
        for (QWidget* w : std::initializer_list<QWidget*>{cmdImprimir_, cmdPdf_, cmdXlsx_, cmdCsv_})
            w->hide();

    const QString zoom = Ajustes().value(QStringLiteral("Zoom")).toString();
    // "pagina" means whole page and a number from 50 to 400 means that percentage. Any other
    // stored value, "ancho" included, leaves ajuste_ at its initial value.
    if (zoom == QLatin1String("pagina"))
        ajuste_ = Ajuste::PaginaCompleta;
    else if (zoom.toInt() >= 50 && zoom.toInt() <= 400) {
        ajuste_ = Ajuste::Porcentaje;
        porcentaje_ = zoom.toInt();
    }
    FijarZoom(ajuste_, porcentaje_);

    // An interval of 0 fires whenever the event loop is idle; the timer is started by showEvent,
    // not here.
    cargador_ = new QTimer(this);
    cargador_->setInterval(0);
    connect(cargador_, &QTimer::timeout, this, [this] { AvanzarPorTiempo(); });

    {
        CursorOcupado espera(Qt::WaitCursor);
        // Lays out at least the first page before the window appears, so it opens on a page
        // instead of "Preparando...".
        if (documento_->PaginasListas() == 0 && !documento_->Completo()) AvanzarUnaVez(1);
    }
    if (documento_->PaginasListas() > 0) MostrarPagina(0);
    ActualizarEstado();
    // Installed on the application, so it sees events for every widget; eventFilter keeps only
    // those belonging to this window.
    qApp->installEventFilter(this);
}

VistaPrevia::~VistaPrevia() {
    // Removed first so no event reaches the filter while members are being destroyed.
    qApp->removeEventFilter(this);
    // The page box reports the end of editing when it loses the focus while the window is
    // being taken down, after this part of the object is gone.
    txtIrAPagina_->disconnect(this);
}

void VistaPrevia::ConstruirControles() {
    auto* barra = new QHBoxLayout;
    cmdPrimera_ = Boton(this, QStringLiteral("CmdPrimera"), QStringLiteral("&Primera"),
                        QStringLiteral("Primera página (Inicio)"));
    cmdAnterior_ = Boton(this, QStringLiteral("CmdAnterior"), QStringLiteral("&Anterior"),
                         QStringLiteral("Página anterior (RePág)"));
    cmdSiguiente_ = Boton(this, QStringLiteral("CmdSiguiente"), QStringLiteral("&Siguiente"),
                          QStringLiteral("Página siguiente (AvPág)"));
    cmdUltima_ = Boton(this, QStringLiteral("CmdUltima"), QStringLiteral("Ú&ltima"),
                       QStringLiteral("Última página (Fin)"));
    lblPagina_ = new QLabel(this);
    lblPagina_->setObjectName(QStringLiteral("LblPagina"));
    lblPagina_->setMinimumWidth(110);
    lblPagina_->setAlignment(Qt::AlignCenter);

    txtIrAPagina_ = new QSpinBox(this);
    txtIrAPagina_->setObjectName(QStringLiteral("TxtIrAPagina"));
    // The value is committed only when editing ends, not on each digit typed.
    txtIrAPagina_->setKeyboardTracking(false);
    // The real maximum is set by ActualizarEstado once the page count is known.
    txtIrAPagina_->setRange(1, 1);
    auto* lblIr =
        Etiqueta(this, QStringLiteral("LblIrAPagina"), QStringLiteral("&Ir a:"), txtIrAPagina_);

    cboZoom_ = new QComboBox(this);
    cboZoom_->setObjectName(QStringLiteral("CboZoom"));
    // The item order is relied on: 0 is page width and 1 is whole page. The percentages follow
    // with the percent as item data, which both the activated handler and FijarZoom read.
    cboZoom_->addItem(QStringLiteral("Ancho de página"));
    cboZoom_->addItem(QStringLiteral("Página completa"));
    for (int p : kPorcentajes)
        cboZoom_->addItem(QStringLiteral("%1 %").arg(p), p);
    auto* lblZoom = Etiqueta(this, QStringLiteral("LblZoom"), QStringLiteral("&Zoom:"), cboZoom_);

    txtBuscar_ = new QLineEdit(this);
    txtBuscar_->setObjectName(QStringLiteral("TxtBuscar"));
    txtBuscar_->setClearButtonEnabled(true);
    txtBuscar_->setPlaceholderText(QStringLiteral("Texto a buscar (Ctrl+F)"));
    // Room for the whole hint, the clear button and the frame: a narrower box cuts the hint.
    txtBuscar_->setMinimumWidth(
        txtBuscar_->fontMetrics().horizontalAdvance(txtBuscar_->placeholderText()) +
        3 * txtBuscar_->fontMetrics().height());
    auto* lblBuscar =
        Etiqueta(this, QStringLiteral("LblBuscar"), QStringLiteral("&Buscar:"), txtBuscar_);
    cmdBuscarSiguiente_ = Boton(this, QStringLiteral("CmdBuscarSiguiente"), QStringLiteral("▶"),
                                QStringLiteral("Siguiente coincidencia (F3)"));
    cmdBuscarAnterior_ = Boton(this, QStringLiteral("CmdBuscarAnterior"), QStringLiteral("◀"),
                               QStringLiteral("Coincidencia anterior (Mayús+F3)"));

    for (QPushButton* flecha : {cmdBuscarAnterior_, cmdBuscarSiguiente_})
        flecha->setFixedWidth(flecha->fontMetrics().height() * 2);
    lblBusqueda_ = new QLabel(this);
    lblBusqueda_->setObjectName(QStringLiteral("LblBusqueda"));

    cmdImprimir_ = Boton(this, QStringLiteral("CmdImprimir"), QStringLiteral("Imp&rimir..."),
                         QStringLiteral("Imprimir (Ctrl+P)"));
    cmdPdf_ = Boton(this, QStringLiteral("CmdExportarPdf"), QStringLiteral("P&DF..."),
                    QStringLiteral("Exportar a un documento PDF"));
    cmdXlsx_ = Boton(this, QStringLiteral("CmdExportarXlsx"), QStringLiteral("&Excel..."),
                     QStringLiteral("Exportar a una planilla de Excel (.xlsx)"));
    cmdCsv_ = Boton(this, QStringLiteral("CmdExportarCsv"), QStringLiteral("CS&V..."),
                    QStringLiteral("Exportar a un archivo CSV"));
    cmdCerrar_ = Boton(this, QStringLiteral("CmdCerrar"), QStringLiteral("&Cerrar"),
                       QStringLiteral("Cerrar la vista previa (Esc)"));

    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdPrimera_, cmdAnterior_, lblPagina_, cmdSiguiente_,
                                         cmdUltima_, lblIr, txtIrAPagina_, lblZoom, cboZoom_})
        barra->addWidget(w);
    barra->addStretch();
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdImprimir_, cmdPdf_, cmdXlsx_, cmdCsv_, cmdCerrar_})
        barra->addWidget(w);

    desplazamiento_ = new QScrollArea(this);
    desplazamiento_->setObjectName(QStringLiteral("AreaPagina"));
    desplazamiento_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    desplazamiento_->setBackgroundRole(QPalette::Dark);
    // The scroll area can take the focus so the arrow keys scroll the page; DejarBusqueda returns
    // the focus here.
    desplazamiento_->setFocusPolicy(Qt::StrongFocus);
    vista_ = new PaginaVista(desplazamiento_);
    desplazamiento_->setWidget(vista_);
    // The area does not resize the page widget: it keeps the fixed size AplicarZoom gives it, and
    // scroll bars appear when it is larger.
    desplazamiento_->setWidgetResizable(false);
    desplazamiento_->viewport()->setObjectName(QStringLiteral("AreaPaginaInterior"));

    auto* estado = new QHBoxLayout;
    lblProgreso_ = new QLabel(this);
    lblProgreso_->setObjectName(QStringLiteral("LblProgreso"));
    barProgreso_ = new QProgressBar(this);
    barProgreso_->setObjectName(QStringLiteral("BarProgreso"));
    barProgreso_->setRange(0, 0); // the number of pages is known only at the end
    barProgreso_->setMaximumWidth(220);
    cmdCancelarCarga_ = Boton(this, QStringLiteral("CmdCancelarCarga"), QStringLiteral("De&tener"),
                              QStringLiteral("Detener la preparación del reporte"));
    estado->addWidget(lblProgreso_);
    estado->addWidget(barProgreso_);
    estado->addWidget(cmdCancelarCarga_);
    estado->addStretch();
    // The search sits with what it reports, below the page: in the top row it would push the
    // window past a 1366-pixel screen.
    for (QWidget* w : std::initializer_list<QWidget*>{lblBusqueda_, lblBuscar, txtBuscar_,
                                                      cmdBuscarAnterior_, cmdBuscarSiguiente_})
        estado->addWidget(w);

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->addLayout(barra);
    principal->addWidget(desplazamiento_, 1);
    principal->addLayout(estado);

    // Tab runs along the top row, then through the search, the output buttons and Cerrar, ending
    // on the page area.
    setTabOrder(cmdPrimera_, cmdAnterior_);
    setTabOrder(cmdAnterior_, cmdSiguiente_);
    setTabOrder(cmdSiguiente_, cmdUltima_);
    setTabOrder(cmdUltima_, txtIrAPagina_);
    setTabOrder(txtIrAPagina_, cboZoom_);
    setTabOrder(cboZoom_, txtBuscar_);
    setTabOrder(txtBuscar_, cmdBuscarAnterior_);
    setTabOrder(cmdBuscarAnterior_, cmdBuscarSiguiente_);
    setTabOrder(cmdBuscarSiguiente_, cmdImprimir_);
    setTabOrder(cmdImprimir_, cmdPdf_);
    setTabOrder(cmdPdf_, cmdXlsx_);
    setTabOrder(cmdXlsx_, cmdCsv_);
    setTabOrder(cmdCsv_, cmdCerrar_);
    setTabOrder(cmdCerrar_, desplazamiento_);

    connect(cmdPrimera_, &QPushButton::clicked, this, [this] { Primera(); });
    connect(cmdAnterior_, &QPushButton::clicked, this, [this] { Anterior(); });
    connect(cmdSiguiente_, &QPushButton::clicked, this, [this] { Siguiente(); });
    connect(cmdUltima_, &QPushButton::clicked, this, [this] { Ultima(); });
    // editingFinished also fires when the box merely loses the focus. Comparing with the shown
    // page keeps that from laying out pages or moving anywhere.
    connect(txtIrAPagina_, &QSpinBox::editingFinished, this, [this] {
        if (txtIrAPagina_->value() != PaginaActual()) IrAPagina(txtIrAPagina_->value());
    });
    // activated fires only on the user's choice, not on FijarZoom's own setCurrentIndex, so only
    // user choices are saved.
    connect(cboZoom_, &QComboBox::activated, this, [this](int i) {
        if (i == 0)
            FijarZoom(Ajuste::AnchoPagina);
        else if (i == 1)
            FijarZoom(Ajuste::PaginaCompleta);
        else
            FijarZoom(Ajuste::Porcentaje, cboZoom_->itemData(i).toInt());
        GuardarZoom();
    });
    connect(txtBuscar_, &QLineEdit::returnPressed, this, [this] { Buscar(txtBuscar_->text()); });
    // Editing the search text clears the wrap-round message of the previous search.
    connect(txtBuscar_, &QLineEdit::textChanged, lblBusqueda_, &QLabel::clear);
    connect(cmdBuscarSiguiente_, &QPushButton::clicked, this,
            [this] { Buscar(txtBuscar_->text(), true); });
    connect(cmdBuscarAnterior_, &QPushButton::clicked, this,
            [this] { Buscar(txtBuscar_->text(), false); });
    connect(cmdImprimir_, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(cmdPdf_, &QPushButton::clicked, this, [this] { ExportarConDialogo(Formato::Pdf); });
    connect(cmdXlsx_, &QPushButton::clicked, this, [this] { ExportarConDialogo(Formato::Xlsx); });
    connect(cmdCsv_, &QPushButton::clicked, this, [this] { ExportarConDialogo(Formato::Csv); });
    // Cerrar goes through reject, which also stops the background layout.
    connect(cmdCerrar_, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdCancelarCarga_, &QPushButton::clicked, this, [this] { CancelarCarga(); });
}

// ---- Layout ----------------------------------------------------------------------------------

int VistaPrevia::PaginasListas() const {
    return documento_->PaginasListas();
}

// True while either the background timer runs or a foreground run in PrepararHasta is under way.
bool VistaPrevia::Cargando() const {
    return cargador_->isActive() || ocupada_;
}

// Only plataforma::ErrorVB is caught. A failure stops the timer, sets fallo_ so no further layout
// is attempted, ends the busy state and tells the operator. The caller gets false.
bool VistaPrevia::AvanzarUnaVez(int paginas) {
    try {
        documento_->Avanzar(paginas);
        return true;
    } catch (const plataforma::ErrorVB& e) {
        fallo_ = true;
        cargador_->stop();
        FinCarga();
        plataforma::MsgBox(QStringLiteral("No se pudo preparar el reporte: %1").arg(e.Description),
                           plataforma::vbCritical, kAviso);
        return false;
    }
}

// One timer tick: pages are laid out one at a time until the report is complete or 30 ms have
// passed, then control returns to the event loop. At about 8 ms a page, that is 4 pages a tick.
void VistaPrevia::AvanzarPorTiempo() {
    QElapsedTimer reloj;
    reloj.start();
    const int antes = PaginasListas();
    while (!documento_->Completo() && reloj.elapsed() < kRebanadaMs)
        if (!AvanzarUnaVez(1)) return;
    // The first page appears as soon as it exists, if the constructor could not show one.
    if (pagina_ < 0 && PaginasListas() > 0) MostrarPagina(0);
    if (documento_->Completo()) {
        cargador_->stop();
        FinCarga();
        // The footers' "de m" became final: the page on show changed too.
        vista_->update();
    }
    // The labels are refreshed only when the page count changed or loading ended, not on every
    // idle tick.
    if (PaginasListas() != antes || !Cargando()) ActualizarEstado();
}

void VistaPrevia::FinCarga() {
    // Undoes the busy cursor showEvent set on the window.
    unsetCursor();
    ActualizarEstado();
}

void VistaPrevia::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Background layout starts only when there is work left, the operator has not stopped it, no
    // step failed and no foreground run holds the document. A window shown again resumes under the
    // same rules.
    if (!documento_->Completo() && !cancelada_ && !fallo_ && !ocupada_) {
        setCursor(Qt::BusyCursor);
        cargador_->start();
    }
    ActualizarEstado();
}

void VistaPrevia::CancelarCarga() {
    // Seen by PrepararHasta's loop after it processes events. cancelada_ is set only when work was
    // really left, and it keeps showEvent from restarting the timer.
    pedidoCancelar_ = true;
    if (!documento_->Completo()) cancelada_ = true;
    cargador_->stop();
    FinCarga();
}

// Makes sure at least `paginas` pages are ready, or the report is complete. Enough pages returns
// true at once. A past failure, or a call made while a foreground run is already under way
// (reached through processEvents), returns false. The stop flags are reset so an explicit request
// works after an earlier Stop. For example, showing index 2 with 3 pages ready, Siguiente asks for
// 4 and one more page is laid out. The background timer is not restarted here.
bool VistaPrevia::PrepararHasta(int paginas) {
    if (documento_->Completo() || PaginasListas() >= paginas) return true;
    if (fallo_ || ocupada_) return false;
    ocupada_ = true;
    pedidoCancelar_ = false;
    cancelada_ = false;
    // The foreground run takes over from the timer so the two never lay out at once.
    cargador_->stop();
    ActualizarEstado();
    bool listo = true;
    {
        CursorOcupado espera(Qt::BusyCursor);
        while (!documento_->Completo() && PaginasListas() < paginas) {
            QElapsedTimer reloj;
            reloj.start();
            while (!documento_->Completo() && PaginasListas() < paginas &&
                   reloj.elapsed() < kRebanadaMs)
                if (!AvanzarUnaVez(1)) break;
            if (fallo_) break;
            ActualizarEstado();
            // The stop button and Esc stay live while the report is being laid out.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (pedidoCancelar_) break;
        }
        // False when a step failed or the operator asked to stop, even if the pages already asked
        // for happen to be ready.
        listo = !fallo_ && !pedidoCancelar_;
    }
    ocupada_ = false;
    // A stop leaves cancelada_ set only when the report is still unfinished; a failure leaves it
    // alone.
    if (!listo && !fallo_) cancelada_ = !documento_->Completo();
    // Completing changes the footers' page totals, so the shown page is redrawn.
    if (documento_->Completo()) vista_->update();
    if (pagina_ < 0 && PaginasListas() > 0) MostrarPagina(0);
    FinCarga();
    return listo;
}

// ---- Navigation ------------------------------------------------------------------------------

void VistaPrevia::MostrarPagina(int indice) {
    // Indices not yet laid out are ignored, so callers may ask one past the end.
    if (indice < 0 || indice >= PaginasListas()) return;
    const bool otraPagina = indice != pagina_;
    pagina_ = indice;
    std::optional<int> resaltado;
    // The search highlight is passed only when the current match lies on this page.
    if (coincidencia_ && coincidencia_->pagina == indice) resaltado = coincidencia_->elemento;
    vista_->Fijar(documento_.get(), pagina_, resaltado);
    // Pages may differ in size and orientation, so the widget is resized for each one.
    AplicarZoom();
    // Scrolling goes back to the top-left only on a real page change; showing the same page again
    // keeps the position.
    if (otraPagina) {
        desplazamiento_->verticalScrollBar()->setValue(0);
        desplazamiento_->horizontalScrollBar()->setValue(0);
    }
    ActualizarEstado();
}

void VistaPrevia::Primera() {
    MostrarPagina(0);
}

void VistaPrevia::Anterior() {
    if (pagina_ > 0) MostrarPagina(pagina_ - 1);
}

void VistaPrevia::Siguiente() {
    // Index pagina_+1 exists once pagina_+2 pages are ready. If the operator stops or layout
    // fails, the page stays.
    if (PrepararHasta(pagina_ + 2)) MostrarPagina(pagina_ + 1);
}

void VistaPrevia::Ultima() {
    // Lays out the whole report; if stopped, it shows the last page that is ready. With none
    // ready, MostrarPagina ignores the index -1.
    PrepararHasta(INT_MAX);
    MostrarPagina(PaginasListas() - 1);
}

// `n` is 1-based and is bounded to the ready pages, so asking for 50 in a 30-page report shows
// page 30, and 0 shows page 1.
void VistaPrevia::IrAPagina(int n) {
    PrepararHasta(std::max(n, 1));
    MostrarPagina(std::clamp(n, 1, std::max(1, PaginasListas())) - 1);
}

void VistaPrevia::ActualizarEstado() {
    const int listas = PaginasListas();
    const bool completo = documento_->Completo();
    QString texto;
    // Four states: nothing yet, finished, still loading, and stopped before the end
    // ("incompleto").
    if (listas == 0)
        texto = completo ? QStringLiteral("Sin páginas") : QStringLiteral("Preparando...");
    else if (completo)
        texto = QStringLiteral("Página %1 de %2").arg(PaginaActual()).arg(listas);
    else if (Cargando())
        texto = QStringLiteral("Página %1 de %2...").arg(PaginaActual()).arg(listas);
    else
        texto = QStringLiteral("Página %1 de %2 (incompleto)").arg(PaginaActual()).arg(listas);
    lblPagina_->setText(texto);

    const bool cargando = Cargando();
    lblProgreso_->setText(cargando ? QStringLiteral("Preparando el reporte: %1 páginas").arg(listas)
                                   : QString());
    lblProgreso_->setVisible(cargando);
    barProgreso_->setVisible(cargando);
    cmdCancelarCarga_->setVisible(cargando);

    // While the foreground lays pages out only stopping and closing make sense.
    const bool libre = !ocupada_;
    // More pages exist either because layout is unfinished or because pages follow the one shown.
    const bool hayMas = !completo || pagina_ + 1 < listas;
    cmdPrimera_->setEnabled(libre && pagina_ > 0);
    cmdAnterior_->setEnabled(libre && pagina_ > 0);
    cmdSiguiente_->setEnabled(libre && listas > 0 && hayMas);
    cmdUltima_->setEnabled(libre && listas > 0 && hayMas);
    for (QWidget* w : std::initializer_list<QWidget*>{txtIrAPagina_, cboZoom_, txtBuscar_,
                                                      cmdBuscarSiguiente_, cmdBuscarAnterior_,
                                                      cmdImprimir_, cmdPdf_, cmdXlsx_, cmdCsv_})
        w->setEnabled(libre && listas > 0);

    // Setting the box from code must not emit its signals.
    const QSignalBlocker bloqueo(txtIrAPagina_);
    // While unfinished the box accepts page numbers not yet laid out; IrAPagina lays out up to
    // them.
    txtIrAPagina_->setMaximum(completo ? std::max(1, listas) : 999999);
    txtIrAPagina_->setValue(std::max(1, PaginaActual()));
}

// ---- Zoom ------------------------------------------------------------------------------------

double VistaPrevia::Escala() const {
    // Returns pixels per page point. A percentage counts from the screen's logical dpi: at 96 dpi,
    // 100% is 1.333 and 150% is 2.0. The fitted modes use the viewport less the 12-pixel margin on
    // each side; for a 595-point-wide page in a 1000-pixel viewport, page width gives
    // (1000−24)/595 ≈ 1.64. The clamp keeps a tiny viewport from giving a zero-size page.
    if (pagina_ < 0) return 1;
    const QSizeF t = documento_->Pagina(pagina_).tamano;
    const double puntoAPixel = logicalDpiX() / 72.0;
    const QSize visible = desplazamiento_->viewport()->size() - QSize(2 * kMargen, 2 * kMargen);
    double escala = porcentaje_ / 100.0 * puntoAPixel;
    if (ajuste_ == Ajuste::AnchoPagina)
        escala = visible.width() / t.width();
    else if (ajuste_ == Ajuste::PaginaCompleta)
        escala = std::min(visible.width() / t.width(), visible.height() / t.height());
    return std::clamp(escala, 0.05, 20.0);
}

void VistaPrevia::FijarZoom(Ajuste ajuste, int porcentaje) {
    ajuste_ = ajuste;
    // Percentages outside 50..400 are pulled to the nearest end; the fitted modes keep the last
    // percentage for later.
    if (ajuste == Ajuste::Porcentaje) porcentaje_ = std::clamp(porcentaje, 50, 400);
    const QSignalBlocker bloqueo(cboZoom_);
    if (ajuste_ == Ajuste::AnchoPagina)
        cboZoom_->setCurrentIndex(0);
    else if (ajuste_ == Ajuste::PaginaCompleta)
        cboZoom_->setCurrentIndex(1);
    else {
        // A percentage not in the list, such as 110 from the settings, is added to the combo once
        // and found by findData later.
        const int i = cboZoom_->findData(porcentaje_);
        if (i >= 0) {
            cboZoom_->setCurrentIndex(i);
        } else {
            cboZoom_->addItem(QStringLiteral("%1 %").arg(porcentaje_), porcentaje_);
            cboZoom_->setCurrentIndex(cboZoom_->count() - 1);
        }
    }
    AplicarZoom();
}

void VistaPrevia::PasoZoom(bool acercar) {
    // The fitted zooms step from the percentage they show at.
    const double actual =
        ajuste_ == Ajuste::Porcentaje ? porcentaje_ : Escala() * 100 / (logicalDpiX() / 72.0);
    std::optional<int> elegido;
    if (acercar) {
        const auto it = std::find_if(std::begin(kPorcentajes), std::end(kPorcentajes),
                                     [&](int p) { return p > actual + 0.5; });
        if (it != std::end(kPorcentajes)) elegido = *it;
    } else {
        const auto it = std::find_if(std::rbegin(kPorcentajes), std::rend(kPorcentajes),
                                     [&](int p) { return p < actual - 0.5; });
        if (it != std::rend(kPorcentajes)) elegido = *it;
    }
    // Past an end of the list a percentage stays; a fitted zoom takes that end.
    if (!elegido && ajuste_ == Ajuste::Porcentaje) return;
    if (!elegido) elegido = acercar ? *std::rbegin(kPorcentajes) : *std::begin(kPorcentajes);
    FijarZoom(Ajuste::Porcentaje, *elegido);
    GuardarZoom();
}

// Ctrl+wheel over the page zooms; without Ctrl the wheel scrolls as ever.
bool VistaPrevia::RuedaZoom(const QWidget* destino, const QWheelEvent& rueda) {
    // The event is taken only with Ctrl, when no foreground run is under way and a page is shown.
    if (!(rueda.modifiers() & Qt::ControlModifier) || ocupada_ || pagina_ < 0) return false;
    // Only wheel events over the page area or its children zoom; elsewhere Ctrl+wheel keeps its
    // usual meaning.
    if (destino != desplazamiento_ && !desplazamiento_->isAncestorOf(destino)) return false;
    ruedaAcumulada_ += rueda.angleDelta().y();
    // One notch of a common wheel is 120; touchpads send it in small parts.
    while (std::abs(ruedaAcumulada_) >= 120) {
        const bool acercar = ruedaAcumulada_ > 0;
        ruedaAcumulada_ += acercar ? -120 : 120;
        PasoZoom(acercar);
    }
    // True even when the sum is still short of a notch, so partial Ctrl+wheel movement never
    // scrolls. Any remainder is kept for the next event: three touchpad events of 40 make one
    // step.
    return true;
}

void VistaPrevia::GuardarZoom() const {
    util::Ajustes ajustes = Ajustes();
    // Stored as "ancho", "pagina" or the percentage; the constructor reads back "pagina" and
    // numbers.
    ajustes.setValue(QStringLiteral("Zoom"),
                     ajuste_ == Ajuste::AnchoPagina      ? QStringLiteral("ancho")
                     : ajuste_ == Ajuste::PaginaCompleta ? QStringLiteral("pagina")
                                                         : QString::number(porcentaje_));
}

void VistaPrevia::AplicarZoom() {
    if (pagina_ < 0) return;
    const QSizeF t = documento_->Pagina(pagina_).tamano * Escala();
    // At least 1×1, so the widget never vanishes; PaginaVista derives its own drawing scale from
    // this size.
    vista_->setFixedSize(std::max(1, qRound(t.width())), std::max(1, qRound(t.height())));
}

// ---- Search ----------------------------------------------------------------------------------

bool VistaPrevia::Buscar(const QString& texto, bool adelante) {
    // Matching is a case-insensitive substring within one text item of the display list; text
    // split across items is not found. Returns false on empty text, with no pages, when nothing
    // matches, or when layout was stopped or failed (then without a message).
    if (texto.isEmpty() || PaginasListas() == 0) return false;
    // Cleared so a Stop from an earlier layout does not silence this search's "not found" message.
    pedidoCancelar_ = false;
    const auto elementos = [&](int p) { return documento_->Pagina(p).CantidadTextos(); };
    const auto coincide = [&](int p, int e) {
        return documento_->Pagina(p).Texto(e).contains(texto, Qt::CaseInsensitive);
    };
    // Start just after (before) the current match, or at the top (bottom) of the page on show.
    const int inicioP = std::max(0, pagina_);
    int inicioE = adelante ? -1 : elementos(inicioP);
    // Repeating the same text continues from the current match; a new text, or a match on another
    // page, starts at the top or bottom of the page shown.
    if (coincidencia_ && coincidencia_->pagina == inicioP &&
        textoBuscado_.compare(texto, Qt::CaseInsensitive) == 0)
        inicioE = coincidencia_->elemento;
    textoBuscado_ = texto;
    lblBusqueda_->clear();

    // One pass over the report from the start point, wrapping round once; back on the first
    // page only the part not yet seen is looked at (the start item included, so a single
    // match is found again).
    std::optional<Coincidencia> hallada;
    int p = inicioP;
    bool vuelta = false;
    if (adelante) {
        // The first pass starts after the start item and later pages start at 0. For example, with
        // 3 pages, starting on page 2 at item 5, the search covers the rest of page 2, then page
        // 3, wraps to page 1, and ends with page 2's items 0..5.
        for (int e = inicioE + 1;; e = 0) {
            for (; e < elementos(p) && !hallada; ++e) {
                // After wrapping, the search stops on the start page once it passes the start
                // item.
                if (vuelta && p == inicioP && e > inicioE) break;
                if (coincide(p, e)) hallada = Coincidencia{p, e};
            }
            if (hallada || (vuelta && p == inicioP)) break;
            // At the last ready page of an unfinished report one more page is laid out; a stop or
            // failure ends the search with no match.
            if (p + 1 >= PaginasListas() && !documento_->Completo() && !PrepararHasta(p + 2)) break;
            if (p + 1 < PaginasListas()) {
                ++p;
            } else {
                p = 0;
                vuelta = true;
            }
        }
    } else {
        for (int e = inicioE - 1;; e = elementos(p) - 1) {
            for (; e >= 0 && !hallada; --e) {
                if (vuelta && p == inicioP && e < inicioE) break;
                if (coincide(p, e)) hallada = Coincidencia{p, e};
            }
            if (hallada || (vuelta && p == inicioP)) break;
            if (p > 0) {
                --p;
            } else {
                // Wrapping backwards needs the last page, so the whole report is laid out first.
                if (!PrepararHasta(INT_MAX)) break;
                p = PaginasListas() - 1;
                vuelta = true;
            }
        }
    }
    if (!hallada) {
        if (!pedidoCancelar_ && !fallo_)
            plataforma::MsgBox(QStringLiteral("No se encontró \"%1\" en el reporte.").arg(texto),
                               plataforma::vbInformation, kAviso);
        return false;
    }
    coincidencia_ = hallada;
    // Tells the operator the search went past an end of the report.
    if (vuelta)
        lblBusqueda_->setText(adelante ? QStringLiteral("Se llegó al final del reporte; la "
                                                        "búsqueda siguió desde el principio.")
                                       : QStringLiteral("Se llegó al principio del reporte; la "
                                                        "búsqueda siguió desde el final."));
    MostrarPagina(hallada->pagina);
    const QRectF r = vista_->RectDe(documento_->Pagina(hallada->pagina).Caja(hallada->elemento));
    // Scrolls the match into view with 40 pixels to spare round its box.
    desplazamiento_->ensureVisible(qRound(r.center().x()), qRound(r.center().y()),
                                   qRound(r.width() / 2) + 40, qRound(r.height() / 2) + 40);
    return true;
}

void VistaPrevia::DejarBusqueda() {
    // Clears the text, the message and the match. The page is repainted only if the highlight was
    // on it, and the focus returns to the page area so the keys scroll again.
    txtBuscar_->clear();
    lblBusqueda_->clear();
    textoBuscado_.clear();
    const bool resaltada = coincidencia_ && coincidencia_->pagina == pagina_;
    coincidencia_.reset();
    if (resaltada) vista_->Fijar(documento_.get(), pagina_, std::nullopt);
    desplazamiento_->setFocus(Qt::OtherFocusReason);
}

// ---- Print and export ------------------------------------------------------------------------

void VistaPrevia::Imprimir() {
    // Every page must exist before the dialog can offer 1..last as its range.
    if (!PrepararHasta(INT_MAX)) return;
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(documento_->Titulo());
    QPrintDialog dialogo(&impresora, this);
    dialogo.setObjectName(QStringLiteral("DialogoImprimir"));
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    dialogo.setOptions(QAbstractPrintDialog::PrintPageRange |
                       QAbstractPrintDialog::PrintCollateCopies |
                       QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCurrentPage);
    dialogo.setMinMax(1, PaginasListas());
    if (plataforma::EjecutarModal(dialogo) != QDialog::Accepted) return;
    ImprimirEn(impresora);
}

// Maps the printer's choice to pages: a range gives its bounds, the current page gives just that
// page, and anything else gives 0, 0 (all). Print errors become a message and false; the wait
// cursor is restored before the message shows.
bool VistaPrevia::ImprimirEn(QPrinter& impresora) {
    if (!PrepararHasta(INT_MAX)) return false;
    int desde = 0;
    int hasta = 0;
    if (impresora.printRange() == QPrinter::PageRange) {
        desde = impresora.fromPage();
        hasta = impresora.toPage();
    } else if (impresora.printRange() == QPrinter::CurrentPage) {
        desde = hasta = PaginaActual();
    }
    try {
        CursorOcupado espera(Qt::WaitCursor);
        ImprimirDocumento(*documento_, impresora, desde, hasta);
        return true;
    } catch (const plataforma::ErrorVB& e) {
        plataforma::MsgBox(e.Description, plataforma::vbCritical, kAviso);
        return false;
    }
}

void VistaPrevia::ExportarConDialogo(Formato formato) {
    struct Tipo {
        QString titulo, filtro, extension;
    };
    const Tipo tipo = formato == Formato::Pdf
                          ? Tipo{QStringLiteral("Exportar a PDF"),
                                 QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("pdf")}
                      : formato == Formato::Xlsx
                          ? Tipo{QStringLiteral("Exportar a Excel"),
                                 QStringLiteral("Libro de Excel (*.xlsx)"), QStringLiteral("xlsx")}
                          : Tipo{QStringLiteral("Exportar a CSV"),
                                 QStringLiteral("Texto separado por punto y coma (*.csv)"),
                                 QStringLiteral("csv")};
    // The folder comes from the last export, else the user's Documents, else the home folder; each
    // must be an existing directory.
    util::Ajustes ajustes = Ajustes();
    QString carpeta = ajustes.value(QStringLiteral("Carpeta")).toString();
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) carpeta = QDir::homePath();

    QFileDialog dialogo(this, tipo.titulo);
    dialogo.setObjectName(QStringLiteral("DialogoExportar"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    // Replacing a file is asked through the program's own box, as every other question.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilter(tipo.filtro);
    dialogo.setDefaultSuffix(tipo.extension);
    dialogo.setDirectory(carpeta);
    dialogo.selectFile(NombreArchivoDe(documento_->Titulo()) + QLatin1Char('.') + tipo.extension);
    if (plataforma::EjecutarModal(dialogo) != QDialog::Accepted) return;
    const QString ruta = dialogo.selectedFiles().value(0);
    if (ruta.isEmpty()) return;
    // An existing file is replaced only after a Yes; the default button is No.
    if (QFileInfo::exists(ruta) &&
        plataforma::MsgBox(QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?")
                               .arg(QDir::toNativeSeparators(ruta)),
                           plataforma::vbYesNo | plataforma::vbQuestion |
                               plataforma::vbDefaultButton2,
                           kAviso) != plataforma::vbYes)
        return;
    // The folder is remembered once the path is confirmed, before the export runs.
    ajustes.setValue(QStringLiteral("Carpeta"), QFileInfo(ruta).absolutePath());
    Exportar(formato, ruta);
}

bool VistaPrevia::Exportar(Formato formato, const QString& ruta) {
    // The whole report is laid out before exporting; a stop or failure exports nothing.
    if (!PrepararHasta(INT_MAX)) return false;
    // A report of hundreds of pages takes seconds: the window says how far it got and offers
    // to stop, instead of freezing. It appears only when the export will take a while.
    QProgressDialog progreso(formato == Formato::Pdf ? QStringLiteral("Exportando las páginas...")
                                                     : QStringLiteral("Exportando las filas..."),
                             QStringLiteral("Cancelar"), 0, 1, this);
    progreso.setObjectName(QStringLiteral("DialogoProgresoExportar"));
    progreso.setWindowTitle(QStringLiteral("Exportar"));
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setMinimumDuration(500);
    progreso.setAutoClose(false);
    progreso.setAutoReset(false);
    const AvanceSalida avance = [this, &progreso](int hecho, int total) {
        // The maximum is set from the first report of progress and kept at 1 or more, since a 0..0
        // range would turn the bar into a busy indicator.
        if (progreso.maximum() != total) progreso.setMaximum(std::max(1, total));
        progreso.setValue(std::min(hecho, progreso.maximum()));
        // The hook, when set, is handed the progress dialog after each update.
        if (alAvanzarExportacion_) alAvanzarExportacion_(progreso);
        return !progreso.wasCanceled();
    };
    try {
        CursorOcupado espera(Qt::WaitCursor);
        switch (formato) {
        case Formato::Pdf:
            return ExportarPdf(*documento_, ruta, 0, 0, avance);
        case Formato::Xlsx:
            return ExportarXlsx(*documento_, ruta, avance);
        case Formato::Csv:
            // The CSV export is given no progress callback, so it cannot be stopped and reports
            // true.
            ExportarCsv(*documento_, ruta);
            break;
        }
        return true;
    } catch (const plataforma::ErrorVB& e) {
        // The progress window is hidden so it does not stay over the error message.
        progreso.hide();
        plataforma::MsgBox(e.Description, plataforma::vbCritical, kAviso);
        return false;
    }
}

// ---- Keys and closing ------------------------------------------------------------------------

bool VistaPrevia::TeclaNavegacion(const QWidget* foco, int tecla,
                                  Qt::KeyboardModifiers modificadores) {
    // Returns true when the key was used here, which keeps the focused control from seeing it.
    const bool enTexto = foco && (qobject_cast<const QLineEdit*>(foco) ||
                                  qobject_cast<const QAbstractSpinBox*>(foco) ||
                                  qobject_cast<const QComboBox*>(foco));
    const bool ctrl = modificadores & Qt::ControlModifier;
    // During a foreground run nothing is taken, so Esc reaches the dialog, whose reject stops the
    // layout.
    if (ocupada_) return false;
    switch (tecla) {
    case Qt::Key_PageUp:
        // A spin box keeps PageUp and PageDown for its own stepping.
        if (enTexto && qobject_cast<const QAbstractSpinBox*>(foco)) return false;
        Anterior();
        return true;
    case Qt::Key_PageDown:
        if (enTexto && qobject_cast<const QAbstractSpinBox*>(foco)) return false;
        Siguiente();
        return true;
    case Qt::Key_Home:
        // In text boxes Home and End move the cursor; Ctrl+Home and Ctrl+End still page.
        if (enTexto && !ctrl) return false;
        Primera();
        return true;
    case Qt::Key_End:
        if (enTexto && !ctrl) return false;
        Ultima();
        return true;
    case Qt::Key_F:
        if (!ctrl) return false;
        txtBuscar_->setFocus(Qt::ShortcutFocusReason);
        txtBuscar_->selectAll();
        return true;
    case Qt::Key_P:
        // Ctrl+P is used only when the output buttons are shown.
        if (!ctrl || !conBotones_) return false;
        Imprimir();
        return true;
    case Qt::Key_F3:
        // F3 searches forward and Shift+F3 backward, from whichever control has the focus.
        Buscar(txtBuscar_->text(), !(modificadores & Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape:
        // Esc in the search box leaves the search, not the preview.
        if (foco != txtBuscar_) return false;
        DejarBusqueda();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal: // Ctrl+= is Ctrl++ without Shift on most keyboards
    case Qt::Key_Minus:
        // Zoom keys need Ctrl and a page on show.
        if (!ctrl || pagina_ < 0) return false;
        PasoZoom(tecla != Qt::Key_Minus);
        return true;
    default:
        return false;
    }
}

// Keys are taken before the focused control sees them, as the suite's forms do, so that paging
// works whichever control has the focus; text boxes keep Home and End for themselves.
bool VistaPrevia::eventFilter(QObject* objeto, QEvent* evento) {
    // A viewport resize re-fits the page-width and whole-page zooms; a percentage zoom keeps its
    // size.
    if (evento->type() == QEvent::Resize && desplazamiento_ &&
        objeto == desplazamiento_->viewport()) {
        if (ajuste_ != Ajuste::Porcentaje) AplicarZoom();
        return false;
    }
    // Every wheel event goes to RuedaZoom, which itself keeps only those inside the page area.
    if (evento->type() == QEvent::Wheel && objeto->isWidgetType() && desplazamiento_)
        return RuedaZoom(static_cast<QWidget*>(objeto), *static_cast<QWheelEvent*>(evento));
    if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(objeto);
    // Keys of other windows, including dialogs opened from here, pass untouched.
    if (widget->window() != this) return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    return TeclaNavegacion(widget, tecla->key(), tecla->modifiers());
}

void VistaPrevia::reject() {
    // Stops the background layout before the dialog closes, whether closed by Cerrar or Esc.
    CancelarCarga();
    QDialog::reject();
}

void MostrarVistaPrevia(std::shared_ptr<DocumentoReporte> documento,
                        const OpcionesVentana& opciones) {
    // The preview's parent is the active window; the call returns only when the preview is closed.
    VistaPrevia vista(std::move(documento), opciones, QApplication::activeWindow());
    if (opciones.maximizada) {
        // Without a window manager the maximised state is ignored: the screen's size is the
        // fallback, so the report is never read through a slot.
        if (const QScreen* pantalla = vista.screen())
            vista.setGeometry(pantalla->availableGeometry());
        vista.setWindowState(vista.windowState() | Qt::WindowMaximized);
    }
    plataforma::EjecutarModal(vista);
}

} // namespace motor
