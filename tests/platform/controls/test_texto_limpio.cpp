// Clean text boxes: whatever brings control characters (the keyboard's paste, the edit menu's,
// a drop, the program's setText), they are removed before the box's length cuts the text, and
// the caret stays right after what was brought.
#include "platform/controls/BusquedaCodigo.h"
#include "platform/controls/TextoLimpio.h"
#include "tests/comun/Teclado.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

using namespace std::literals;

namespace {

QString Texto(std::u16string_view t) {
    return QStringView(t).toString();
}

// A window holding one box of `largo` characters, made clean, with the keyboard's focus.
struct Ventana {
    explicit Ventana(int largo) {
        auto* l = new QVBoxLayout(&ventana);
        caja = new QLineEdit(&ventana);
        caja->setMaxLength(largo);
        l->addWidget(caja);
        controles::AceptarSoloTextoLimpio(caja);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        caja->setFocus();
        QApplication::processEvents();
    }
    QWidget ventana;
    QLineEdit* caja = nullptr;
};

void TeclaAlFoco(int tecla, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& texto = {}) {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QKeyEvent p(QEvent::KeyPress, tecla, m, texto);
    QApplication::sendEvent(foco, &p);
    QKeyEvent r(QEvent::KeyRelease, tecla, m, texto);
    QApplication::sendEvent(foco, &r);
    QApplication::processEvents();
}

// The edit menu the box with the focus opens under the mouse, and its "Paste" chosen.
void PegarConElMenu() {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    pruebas::PegarConElMenu(foco);
}

// A text dropped on the box at character `posicion` (as a drag from another program brings it).
void Soltar(QLineEdit* caja, const QString& texto, int posicion) {
    caja->setCursorPosition(posicion);
    const QPoint punto =
        caja->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(1, 0);
    caja->setCursorPosition(0);
    QMimeData datos;
    datos.setText(texto);
    QDragEnterEvent entra(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caja, &entra);
    QDragMoveEvent mueve(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caja, &mueve);
    QDropEvent suelta(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caja, &suelta);
    QApplication::processEvents();
}

TEST(TextoLimpio, SacaLosControlesC0DelYC1) {
    EXPECT_EQ(controles::SinCaracteresDeControl(
                  Texto(u"\u0000a\u0001\tb\r\n\u001fc\u007fd\u0080e\u0085f\u009fg\u00a0h"sv)),
              Texto(u"abcdefg\u00a0h"sv)); // a no-break space is text
    EXPECT_EQ(controles::SinCaracteresDeControl(QStringLiteral("Importadora Sur")),
              QStringLiteral("Importadora Sur"));
}

// What a box keeps of an edit: before, after, the caret Qt left, the length; the result.
TEST(TextoLimpio, LoQueUnaEdicionTraeSeLimpiaAntesDeCortarse) {
    const struct {
        const char* caso;
        std::u16string_view antes, despues;
        int cursor, largo;
        std::u16string_view texto;
        int cursorFinal;
    } casos[] = {
        {"a clean edit that fits stays", u"00"sv, u"004"sv, 3, 4, u"004"sv, 3},
        {"a clean text set whole stays", u""sv, u"Compras"sv, 7, 300, u"Compras"sv, 7},
        {"setText: cleaned, then cut", u"0102"sv, u"\t0004\n"sv, 6, 4, u"0004"sv, 4},
        {"setText longer than the box: cut", u""sv, u"000456"sv, 6, 4, u"0004"sv, 4},
        {"pasted tabs between digits", u""sv, u"1\t2\t3\t4\t5\t6"sv, 11, 10, u"123456"sv, 6},
        {"24 tabs then a word", u""sv, u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tNORTE"sv,
         29, 25, u"NORTE"sv, 5},
        {"a key past the length: the old text, the caret where it was", u"0004"sv, u"00045"sv, 5, 4,
         u"0004"sv, 4},
        {"a key past the length in the middle", u"0004"sv, u"00904"sv, 3, 4, u"0004"sv, 2},
        {"a paste over a selection, cut to the room beside the rest", u"0004"sv, u"\t1234504"sv, 6,
         4, u"1204"sv, 2},
        {"a drop in the middle: the caret right after it", u"AB"sv, u"A\r\nxy\u0000B"sv, 6, 25,
         u"AxyB"sv, 3},
        {"DEL and C1 controls", u""sv, u"a\u007fb\u0085c\u009f"sv, 6, 25, u"abc"sv, 3},
        {"the same character again: the new one ends at the caret", u"00"sv, u"000"sv, 1, 4,
         u"000"sv, 1},
        {"a deletion", u"0004"sv, u"004"sv, 0, 4, u"004"sv, 0},
        {"controls already in the text go too", u"a\tb"sv, u"a\tbc"sv, 4, 25, u"abc"sv, 3},
        {"a caret before the change: head and tail bound it", u"abc"sv, u"a\tbc"sv, 0, 25, u"abc"sv,
         0},
        {"a caret inside the change", u"ab"sv, u"aXYZb"sv, 2, 3, u"aXb"sv, 2},
        {"a length lowered below the text: cut as Qt cuts", u"abcdef"sv, u"abcdef"sv, 6, 4,
         u"abcd"sv, 4},
        {"a caret out of range", u""sv, u"ab"sv, 99, 25, u"ab"sv, 2},
        {"a length of 0", u""sv, u"ab"sv, 2, 0, u""sv, 0},
        // A character outside the BMP is two code units: the cut never splits one.
        {"an emoji past the room", u"ab"sv, u"ab\U0001F600"sv, 4, 3, u"ab"sv, 2},
        {"setText cut inside an emoji", u""sv, u"x\ty\U0001F600z"sv, 6, 3, u"xy"sv, 2},
        {"an emoji that fits", u"a"sv, u"a\U0001F600"sv, 3, 3, u"a\U0001F600"sv, 3},
        {"a length lowered into an emoji", u"a\U0001F600"sv, u"a\U0001F600"sv, 3, 2, u"a"sv, 1},
    };
    for (const auto& c : casos) {
        const controles::TextoEditado r =
            controles::LimpiarEdicion(Texto(c.antes), Texto(c.despues), c.cursor, c.largo);
        EXPECT_EQ(r.texto, Texto(c.texto)) << c.caso;
        EXPECT_EQ(r.cursor, c.cursorFinal) << c.caso;
    }
}

// The box's length belongs to the cleaning: Qt would cut before any validator sees the text.
TEST(TextoLimpio, ElLargoDeLaCajaLoGuardaLaLimpieza) {
    Ventana v(4);
    EXPECT_EQ(controles::LargoMaximo(v.caja), 4);
    EXPECT_GT(v.caja->maxLength(), 4);
    // Text set by the program.
    v.caja->setText(Texto(u"\t0004\n"sv));
    EXPECT_EQ(v.caja->text(), "0004");
    v.caja->setText("000456");
    EXPECT_EQ(v.caja->text(), "0004");
    // Typing past the length changes nothing.
    v.caja->end(false);
    TeclaAlFoco(Qt::Key_5, Qt::NoModifier, "5");
    EXPECT_EQ(v.caja->text(), "0004");
    EXPECT_EQ(v.caja->cursorPosition(), 4);
    TeclaAlFoco(Qt::Key_Backspace);
    TeclaAlFoco(Qt::Key_7, Qt::NoModifier, "7");
    EXPECT_EQ(v.caja->text(), "0007");

    // A lower length cuts what the box holds; a higher one lets more in.
    controles::FijarLargoMaximo(v.caja, 2);
    EXPECT_EQ(v.caja->text(), "00");
    EXPECT_EQ(controles::LargoMaximo(v.caja), 2);
    controles::FijarLargoMaximo(v.caja, 6);
    v.caja->setText(Texto(u"12\u00003456789"sv));
    EXPECT_EQ(v.caja->text(), "123456");

    // A box that is not clean keeps Qt's own length.
    QLineEdit comun;
    controles::FijarLargoMaximo(&comun, 3);
    EXPECT_EQ(comun.maxLength(), 3);
    EXPECT_EQ(controles::LargoMaximo(&comun), 3);
    // Made clean twice, it is cleaned once, with the length it had.
    controles::AceptarSoloTextoLimpio(&comun);
    controles::AceptarSoloTextoLimpio(&comun);
    EXPECT_EQ(controles::LargoMaximo(&comun), 3);
}

TEST(TextoLimpio, PegarConElTecladoLimpiaCortaYSeDeshace) {
    Ventana v(4);
    QGuiApplication::clipboard()->setText(Texto(u"00\u000004\n"sv));
    TeclaAlFoco(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "0004");
    EXPECT_EQ(v.caja->cursorPosition(), 4);
    // One insertion: undone at once.
    TeclaAlFoco(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "");
    // Into what is left of the room, replacing a selection.
    v.caja->setText("0102");
    v.caja->setSelection(1, 2);
    QGuiApplication::clipboard()->setText(Texto(u"\t9\t8\t7\t"sv));
    TeclaAlFoco(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "0982");
    EXPECT_EQ(v.caja->cursorPosition(), 3);
    // A clean text that fits is Qt's own paste.
    v.caja->clear();
    QGuiApplication::clipboard()->setText("12");
    TeclaAlFoco(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "12");
    // Only controls, over a selection: the selection goes, as any paste replaces it.
    v.caja->selectAll();
    QGuiApplication::clipboard()->setText(Texto(u"\r\n"sv));
    TeclaAlFoco(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "");
    // The room left ends inside an emoji: the emoji stays out whole.
    v.caja->setText("01");
    QGuiApplication::clipboard()->setText(Texto(u"\t2\U0001F600"sv));
    TeclaAlFoco(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "012");
    // A read-only box takes nothing.
    v.caja->setText("01");
    v.caja->setReadOnly(true);
    QGuiApplication::clipboard()->setText(Texto(u"\t9"sv));
    TeclaAlFoco(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "01");
}

// An edit of which nothing stays (a key past the length, line ends alone from the edit menu)
// is refused as Qt refuses a key past its own length: what Ctrl+Z brings back is still there.
TEST(TextoLimpio, LoQueNoCabeNoBorraLoQueSeDeshace) {
    Ventana v(4);
    TeclaAlFoco(Qt::Key_1, Qt::NoModifier, "1");
    TeclaAlFoco(Qt::Key_2, Qt::NoModifier, "2");
    v.caja->selectAll();
    QGuiApplication::clipboard()->setText("0004");
    TeclaAlFoco(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(v.caja->text(), "0004");
    TeclaAlFoco(Qt::Key_5, Qt::NoModifier, "5");
    EXPECT_EQ(v.caja->text(), "0004");
    EXPECT_EQ(v.caja->cursorPosition(), 4);
    QGuiApplication::clipboard()->setText(Texto(u"\r\n"sv));
    PegarConElMenu();
    EXPECT_EQ(v.caja->text(), "0004");
    // Back from the menu to the window.
    QApplication::setActiveWindow(&v.ventana);
    v.caja->setFocus();
    TeclaAlFoco(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.caja->text(), "12");

    // A length set anew: what undo or redo would bring back was cut to the old one.
    Ventana lista(5);
    lista.caja->insert("12345");
    lista.caja->backspace();
    controles::FijarLargoMaximo(lista.caja, 4);
    EXPECT_EQ(lista.caja->text(), "1234");
    lista.caja->undo();
    EXPECT_EQ(lista.caja->text(), "1234");
    lista.caja->redo();
    EXPECT_EQ(lista.caja->text(), "1234");
}

// The edit menu's Paste is no key: the box cleans what it brings before its length counts.
TEST(TextoLimpio, PegarConElMenuDeEdicionLimpiaAntesDeCortar) {
    const struct {
        int largo;
        std::u16string_view pegado;
        const char* texto;
    } casos[] = {
        {10, u"1\t2\t3\t4\t5\t6"sv, "123456"},
        {25, u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tNORTE"sv, "NORTE"},
        {4, u"\t0004\n"sv, "0004"},
        {4, u"Importadora\r\n"sv, "Impo"},
    };
    for (const auto& c : casos) {
        Ventana v(c.largo);
        QGuiApplication::clipboard()->setText(Texto(c.pegado));
        PegarConElMenu();
        EXPECT_EQ(v.caja->text(), c.texto) << c.texto;
        EXPECT_EQ(v.caja->cursorPosition(), v.caja->text().size()) << c.texto;
    }
}

// A drop that carried control characters: the caret sits right after what was dropped.
TEST(TextoLimpio, SoltarDejaElCursorTrasLoSoltado) {
    Ventana v(25);
    v.caja->setText("AB");
    Soltar(v.caja, Texto(u"\r\nxy\u0000\u0085"sv), 1);
    EXPECT_EQ(v.caja->text(), "AxyB");
    EXPECT_EQ(v.caja->cursorPosition(), 3);
    // Typing goes on there.
    TeclaAlFoco(Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_EQ(v.caja->text(), "AxyzB");
    // A drop longer than the room: cleaned first, then cut.
    Ventana corta(4);
    corta.caja->setText("01");
    Soltar(corta.caja, Texto(u"\t7\t8\t9"sv), 2);
    EXPECT_EQ(corta.caja->text(), "0178");
    EXPECT_EQ(corta.caja->cursorPosition(), 4);
}

// The code list's box takes the covered field's length: a key past it changes nothing, so
// nothing is searched again and the marked row stays.
TEST(TextoLimpio, UnaTeclaDeMasEnLaListaDeCodigosNoBuscaDeNuevo) {
    QWidget ventana;
    auto* lista = new controles::BusquedaCodigo(&ventana);
    int busquedas = 0;
    lista->setConsulta([&](const controles::PedidoCodigos& p) {
        ++busquedas;
        return std::vector<controles::FilaCodigo>{{p.texto + QStringLiteral("1"), "uno"},
                                                  {p.texto + QStringLiteral("2"), "dos"}};
    });
    lista->Tabla = QStringLiteral("V_TA_RUBROS");
    lista->FijarLargoMaximo(2);
    ventana.resize(300, 200);
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    lista->show();
    lista->setFocus();
    QApplication::processEvents();
    lista->Buscar = Texto(u"\t0"sv);
    lista->Busqueda();
    EXPECT_EQ(lista->CodigoAnt(), "0"); // what the box kept of it
    TeclaAlFoco(Qt::Key_0, Qt::NoModifier, "0");
    EXPECT_EQ(lista->CodigoAnt(), "00");
    EXPECT_EQ(busquedas, 2);
    TeclaAlFoco(Qt::Key_Down);
    EXPECT_EQ(lista->CodigoMarcado(), "002");
    TeclaAlFoco(Qt::Key_5, Qt::NoModifier, "5");
    EXPECT_EQ(lista->CodigoAnt(), "00");
    EXPECT_EQ(busquedas, 2);
    EXPECT_EQ(lista->CodigoMarcado(), "002");
}

} // namespace
