#pragma once
// The report toolbar: the buttons PANTALLA, IMPRESORA, CONSULTAR and CERRAR. A pressed button
// (by mouse or through ProcesarTecla) is announced with its key; what the key does is the
// form's business.
#include <QString>
#include <QToolBar>

class QAction;

namespace controles {

class TBarRep : public QToolBar {
    Q_OBJECT
public:
    explicit TBarRep(QWidget* parent = nullptr);

    // Whether the CONSULTAR button is offered.
    bool ConsultaHabilitada() const;
    void setConsultaHabilitada(bool habilitada);

    // The form hands every key it sees (a VB key code). F7 PANTALLA, F8 IMPRESORA,
    // F5 CONSULTAR (when offered); other keys are ignored. A key handed twice for the same
    // keystroke (the form's preview and the field's own handler) presses its button once.
    void ProcesarTecla(int keyCode);

    // 0 raised buttons with text under the icon, 1 flat buttons with text beside it.
    int StyleBar() const { return estilo_; }
    void setStyleBar(int estilo);

    // The action of a button by key ("PANTALLA", ...); null when there is none.
    QAction* Boton(const QString& clave) const;

signals:
    void BotonClick(const QString& clave);

private:
    void Pulsar(const QString& clave);
    int estilo_ = 0;
    int teclaEnCurso_ = 0;
};

// VB key codes of the keys the toolbar answers.
namespace Teclas {
constexpr int vbKeyF5 = 116;
constexpr int vbKeyF7 = 118;
constexpr int vbKeyF8 = 119;
} // namespace Teclas

} // namespace controles
