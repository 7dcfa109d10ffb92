/*
 * Finds a range field by the filter name held in its dynamic property, and filters its keys:
 * key-down codes pass unchanged, while Enter is answered with a Tab sent to the field at the next
 * event-loop turn.
 */
#include "platform/controls/ControlesForm.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace controles {

int ControlesForm::IndiceControl(const QString& nombre,
                                 const std::vector<QLineEdit*>& controles) const {
    const QString buscado = nombre.trimmed();
    for (std::size_t i = 0; i < controles.size(); ++i) {
        // Null entries are skipped but still counted, so the index returned matches the caller's
        // vector.
        if (!controles[i]) continue;
        const QString filtro = controles[i]->property(PropiedadNombreFiltro).toString();
        if (filtro.compare(buscado, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

void ControlesForm::TeclaAbajo(int& /*keyCode*/) const {}

void ControlesForm::TeclaPresionada(QLineEdit* texto, int& caracter) const {
    // Only character 13 acts, and it is left unchanged for the form to handle as well.
    if (caracter != 13 || !texto) return;
    // Later, so that the form completes the range on this field before it loses the focus.
    QPointer<QLineEdit> campo(texto);
    QTimer::singleShot(0, texto, [campo] {
        // By then the field may be gone or the focus may have moved elsewhere; in either case no
        // Tab is sent.
        if (!campo || !campo->hasFocus()) return;
        QKeyEvent tabulador(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(campo, &tabulador);
    });
}

ControlesForm& ControlesFormGlobal() {
    static ControlesForm instancia;
    return instancia;
}

} // namespace controles
