#include "platform/controls/TBarRep.h"

#include <QAction>
#include <QKeySequence>
#include <QStyle>
#include <QTimer>

namespace controles {

namespace {

struct DefinicionBoton {
    const char* clave;
    const char* texto;
    const char* ayuda;
    QStyle::StandardPixmap icono;
};

constexpr DefinicionBoton kBotones[] = {
    {"PANTALLA", "&Pantalla", "Emitir el reporte en pantalla (F7)", QStyle::SP_ComputerIcon},
    {"IMPRESORA", "&Impresora", "Emitir el reporte en la impresora (F8)",
     QStyle::SP_DialogSaveButton},
    {"CONSULTAR", "&Consultar", "Consultar los valores del campo actual (F5)",
     QStyle::SP_FileDialogContentsView},
    {"CERRAR", "C&errar", "Cerrar el programa (Ctrl+Q)", QStyle::SP_DialogCloseButton},
};

} // namespace

TBarRep::TBarRep(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("TBarRep1"));
    setWindowTitle(QStringLiteral("Reporte"));
    setMovable(false);
    setFloatable(false);
    for (const DefinicionBoton& b : kBotones) {
        const QString clave = QString::fromLatin1(b.clave);
        QAction* accion = addAction(style()->standardIcon(b.icono), QString::fromUtf8(b.texto));
        accion->setObjectName(clave);
        accion->setData(clave);
        accion->setToolTip(QString::fromUtf8(b.ayuda));
        connect(accion, &QAction::triggered, this, [this, clave] { Pulsar(clave); });
        if (clave == QLatin1String("CERRAR")) addSeparator();
    }
    // The close button stands apart at the end of the bar.
    if (QAction* cerrar = Boton(QStringLiteral("CERRAR"))) {
        removeAction(cerrar);
        addAction(cerrar);
        // The only button without a function key: closing from the keyboard as well.
        cerrar->setShortcut(QKeySequence::Quit);
        cerrar->setShortcutContext(Qt::WindowShortcut);
    }
    setStyleBar(0);
}

bool TBarRep::ConsultaHabilitada() const {
    return Boton(QStringLiteral("CONSULTAR"))->isEnabled();
}

void TBarRep::setConsultaHabilitada(bool habilitada) {
    Boton(QStringLiteral("CONSULTAR"))->setEnabled(habilitada);
}

void TBarRep::setStyleBar(int estilo) {
    estilo_ = estilo;
    setToolButtonStyle(estilo == 1 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
}

QAction* TBarRep::Boton(const QString& clave) const {
    for (QAction* a : actions())
        if (a->data().toString().compare(clave, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

void TBarRep::ProcesarTecla(int keyCode) {
    QString clave;
    switch (keyCode) {
    case Teclas::vbKeyF7:
        clave = QStringLiteral("PANTALLA");
        break;
    case Teclas::vbKeyF8:
        clave = QStringLiteral("IMPRESORA");
        break;
    case Teclas::vbKeyF5:
        clave = QStringLiteral("CONSULTAR");
        break;
    default:
        return;
    }
    if (teclaEnCurso_ == keyCode) return;
    teclaEnCurso_ = keyCode;
    // The same keystroke may come again before the event loop turns; it counts once. The
    // button's work may run a loop of its own (a modal preview), so the keystroke is over
    // only at the first turn after that work returns.
    struct FinTecla {
        TBarRep* barra;
        ~FinTecla() {
            QTimer::singleShot(0, barra, [b = barra] { b->teclaEnCurso_ = 0; });
        }
    } fin{this};
    QAction* accion = Boton(clave);
    if (accion && accion->isEnabled()) accion->trigger();
}

void TBarRep::Pulsar(const QString& clave) {
    emit BotonClick(clave);
}

} // namespace controles
