#include "platform/controls/TextoLimpio.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace controles {

namespace {

// The most a QLineEdit holds; a clean box leaves its own cut at that.
constexpr int kSinLimite = 32767;

bool esControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

QString Limpio(QStringView texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (!esControl(c)) r += c;
    return r;
}

qsizetype Limpios(QStringView texto) {
    return texto.size() - std::count_if(texto.cbegin(), texto.cend(), esControl);
}

// `texto` cut to at most `largo` code units, never between the two halves of a character
// outside the BMP (a half alone is no text).
void Cortar(QString& texto, qsizetype largo) {
    if (largo >= texto.size()) return;
    if (largo > 0 && texto[largo - 1].isHighSurrogate() && texto[largo].isLowSurrogate()) --largo;
    texto.truncate(std::max<qsizetype>(0, largo));
}

class ValidadorSinControles : public QValidator {
public:
    ValidadorSinControles(QLineEdit* caja, int largo)
        : QValidator(caja), largo_(largo), anterior_(caja->text()) {
        // Every change of the text passes validate() before it is announced: what was
        // announced last is the text the next edit starts from.
        connect(caja, &QLineEdit::textChanged, this, [this](const QString& t) { anterior_ = t; });
    }
    State validate(QString& texto, int& posicion) const override {
        const TextoEditado r = LimpiarEdicion(anterior_, texto, posicion, largo_);
        // A user's edit of which nothing stays (a key past the length) is refused, as Qt
        // refuses a key past its own length: Qt then takes the edit back and keeps the undo
        // history, which a changed text would clear. A text the program sets has no history
        // yet, and is always cut here.
        if (r.texto == anterior_ && texto != anterior_ &&
            static_cast<const QLineEdit*>(parent())->isUndoAvailable())
            return Invalid;
        texto = r.texto;
        posicion = r.cursor;
        return Acceptable;
    }
    int largo_;

private:
    QString anterior_;
};

ValidadorSinControles* Validador(const QLineEdit* caja) {
    return dynamic_cast<ValidadorSinControles*>(const_cast<QValidator*>(caja->validator()));
}

// The keyboard's paste, cleaned and cut to the room left, as one insertion (undo keeps it).
class PegadoLimpio : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(evento);
        auto* caja = qobject_cast<QLineEdit*>(objeto);
        if (!caja || caja->isReadOnly() || !e->matches(QKeySequence::Paste)) return false;
        const QString pegado = QGuiApplication::clipboard()->text();
        const qsizetype lugar = std::max<qsizetype>(
            0, LargoMaximo(caja) - (caja->text().size() - caja->selectedText().size()));
        QString limpio = SinCaracteresDeControl(pegado);
        Cortar(limpio, lugar);
        if (limpio == pegado) return false; // Qt's own paste
        if (!limpio.isEmpty() || caja->hasSelectedText()) caja->insert(limpio);
        return true;
    }
};

} // namespace

QString SinCaracteresDeControl(const QString& texto) {
    return Limpio(texto);
}

TextoEditado LimpiarEdicion(const QString& antes, const QString& despues, int cursor, int largo) {
    const qsizetype n = despues.size(), m = antes.size(), menor = std::min(m, n);
    const qsizetype c = std::clamp<qsizetype>(cursor, 0, n);
    qsizetype cabezaIgual = 0;
    while (cabezaIgual < menor && antes[cabezaIgual] == despues[cabezaIgual])
        ++cabezaIgual;
    qsizetype colaIgual = 0;
    while (colaIgual < menor && antes[m - 1 - colaIgual] == despues[n - 1 - colaIgual])
        ++colaIgual;
    // despues[inicio, fin) is what the edit brought. When the text after the caret is the old
    // tail, it ends at the caret (in "00" -> "000" the new "0" is the one before the caret);
    // otherwise the untouched head and tail bound it.
    qsizetype inicio = cabezaIgual;
    qsizetype fin = n - std::min(colaIgual, menor - cabezaIgual);
    if (n - c <= colaIgual) {
        fin = c;
        inicio = std::min({cabezaIgual, c, m - (n - c)});
    }
    const QStringView d(despues);
    const QString cabeza = Limpio(d.first(inicio));
    const QString cola = Limpio(d.sliced(fin));
    QString medio = Limpio(d.sliced(inicio, fin - inicio));
    const qsizetype tope = std::max(0, largo);
    Cortar(medio, tope - cabeza.size() - cola.size());

    // The caret is never past fin: either fin is the caret, or the text after the caret is
    // longer than the untouched tail.
    const qsizetype caret =
        c <= inicio ? Limpios(d.first(c))
                    : cabeza.size() + std::min(Limpios(d.sliced(inicio, c - inicio)), medio.size());
    TextoEditado r;
    r.texto = cabeza + medio + cola;
    // A head and tail longer than the length (the length was lowered) are cut as Qt cuts.
    Cortar(r.texto, tope);
    r.cursor = int(std::min(caret, r.texto.size()));
    return r;
}

void AceptarSoloTextoLimpio(QLineEdit* caja) {
    if (Validador(caja)) return;
    const int largo = caja->maxLength();
    caja->setMaxLength(kSinLimite);
    caja->setValidator(new ValidadorSinControles(caja, largo));
    caja->installEventFilter(new PegadoLimpio(caja));
}

int LargoMaximo(const QLineEdit* caja) {
    if (const ValidadorSinControles* v = Validador(caja)) return v->largo_;
    return caja->maxLength();
}

void FijarLargoMaximo(QLineEdit* caja, int largo) {
    ValidadorSinControles* v = Validador(caja);
    if (!v) {
        caja->setMaxLength(largo);
        return;
    }
    const int anterior = v->largo_;
    v->largo_ = std::clamp(largo, 0, kSinLimite);
    // A shorter length also forgets the undo history, whose texts may not fit any more.
    if (v->largo_ < anterior) caja->setText(caja->text().left(v->largo_));
}

} // namespace controles
