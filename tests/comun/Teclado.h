#pragma once
// Keys and clicks sent as a user's arrive, for tests of widgets on the offscreen platform.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace pruebas {

// Keys and clicks land where a user's would: a key goes to the widget that has the focus (its
// release to the one that has it afterwards), a click to the widget under the pointer.
inline void TeclaAlFoco(int tecla, const QString& texto = QString(),
                        Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QKeyEvent p(QEvent::KeyPress, tecla, m, texto);
    QApplication::sendEvent(w, &p);
    QWidget* w2 = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QKeyEvent r(QEvent::KeyRelease, tecla, m, texto);
    QApplication::sendEvent(w2, &r);
    QApplication::processEvents();
}

// Typed character by character into whatever has the focus.
inline void EscribirAlFoco(const QString& texto) {
    for (const QChar c : texto) {
        const int tecla = c.isDigit()    ? Qt::Key_0 + c.digitValue()
                          : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                                         : c.unicode();
        TeclaAlFoco(tecla, QString(c));
    }
}

// A left click at a point of a widget (its middle by default). The window system gives the
// focus to the first widget from there up that takes it by click, before the press arrives;
// an event sent by hand does not, so it is done here.
inline void ClicEn(QWidget* w, QPoint punto = QPoint(-1, -1)) {
    ASSERT_NE(w, nullptr);
    if (punto.x() < 0) punto = w->rect().center();
    for (QWidget* f = w; f && !f->isWindow(); f = f->parentWidget())
        if (f->isEnabled() && (f->focusPolicy() & Qt::ClickFocus)) {
            f->setFocus(Qt::MouseFocusReason);
            break;
        }
    QMouseEvent p(QEvent::MouseButtonPress, punto, w->mapToGlobal(punto), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &p);
    QMouseEvent r(QEvent::MouseButtonRelease, punto, w->mapToGlobal(punto), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &r);
    QApplication::processEvents();
}

// The edit menu the box under the mouse opens (the right button), and its "Paste" chosen.
inline void PegarConElMenu(QWidget* bajoElRaton, const std::string& donde = {}) {
    ASSERT_NE(bajoElRaton, nullptr);
    bool elegido = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLatin1String("&Paste"))) {
                elegido = a->isEnabled();
                a->trigger();
            }
        menu->close();
    });
    const QPoint punto = bajoElRaton->rect().center();
    QContextMenuEvent pedido(QContextMenuEvent::Mouse, punto, bajoElRaton->mapToGlobal(punto));
    QApplication::sendEvent(bajoElRaton, &pedido);
    QApplication::processEvents();
    EXPECT_TRUE(elegido) << "no Paste in the edit menu " << donde;
}

} // namespace pruebas
