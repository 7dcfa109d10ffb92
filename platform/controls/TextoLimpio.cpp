#include "platform/controls/TextoLimpio.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace controles {

namespace {

bool esControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

class ValidadorSinControles : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int& posicion) const override {
        if (std::none_of(texto.cbegin(), texto.cend(), esControl)) return Acceptable;
        // The caret keeps its place among the characters that stay.
        const auto hastaCursor = texto.cbegin() + std::clamp<qsizetype>(posicion, 0, texto.size());
        posicion -= int(std::count_if(texto.cbegin(), hastaCursor, esControl));
        texto = SinCaracteresDeControl(texto);
        return Acceptable;
    }
};

// The keyboard's paste, cleaned before the box cuts it to its length.
class PegadoLimpio : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(evento);
        auto* caja = qobject_cast<QLineEdit*>(objeto);
        if (!caja || caja->isReadOnly() || !e->matches(QKeySequence::Paste)) return false;
        const QString pegado = QGuiApplication::clipboard()->text();
        const QString limpio = SinCaracteresDeControl(pegado);
        if (limpio == pegado) return false; // Qt's own paste, undo and all
        caja->insert(limpio);
        return true;
    }
};

} // namespace

QString SinCaracteresDeControl(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (!esControl(c)) r += c;
    return r;
}

void AceptarSoloTextoLimpio(QLineEdit* caja) {
    caja->setValidator(new ValidadorSinControles(caja));
    caja->installEventFilter(new PegadoLimpio(caja));
}

} // namespace controles
