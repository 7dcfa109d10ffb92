/*
 * Checks the general utilities object. It covers code padding, locale-independent number and
 * integer parsing, the formula date literal, word counting, character removal, replacement and
 * length limits. It also covers null handling, the reversible text encoding, the error box and the
 * calendar date picker. Errors raised by the code under test arrive as ErrorVB exceptions, and
 * numeroError turns each into its number so a case can assert the exact VB error. Message boxes
 * and modal dialogs are answered in order by scripted helpers, and a fixed clock makes "today"
 * known to the calendar.
 */
#include "platform/ui/Avisos.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/Utilidades.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/Teclado.h"
#include "tests/platform/util/Impresion.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using plataforma::ErrorVB;
using util::Utilidades;
using util::UtilidadesGlobal;

namespace {

// The VB error number the call raises, or 0 when it raises none.
template <typename F> long numeroError(F&& llamada) {
    // Any other exception type is not caught here and reaches the test. A call that returns
    // normally gives 0.
    try {
        llamada();
    } catch (const ErrorVB& e) {
        return e.Number;
    }
    return 0;
}

} // namespace

TEST(Utilidades, InstanciaUnicaDelPrograma) {
    EXPECT_EQ(&UtilidadesGlobal(), &UtilidadesGlobal());
}

// Text is trimmed, then right-aligned with spaces to the given width. Text already at or over the
// width stays whole, and a width of zero or below only trims. Example: " 12 " trims to "12", and
// two spaces fill width 4 to give "  12".
TEST(Utilidades, FormatearCodigo) {
    struct Caso {
        QString texto;
        int largo;
        QString esperado;
    } casos[] = {
        {"1", 4, "   1"},    {" 12 ", 4, "  12"},
        {"ABCD", 4, "ABCD"}, {"12345", 4, "12345"}, // longer: kept whole
        {"", 4, "    "},     {"  7 ", 0, "7"},      // length omitted: trimmed
        {"  7 ", -3, "7"},   {"A1", 25, QString(23, ' ') + "A1"},
    };
    const Utilidades u;
    for (const auto& c : casos)
        EXPECT_EQ(u.FormatearCodigo(c.texto, c.largo), c.esperado)
            << '"' << c.texto.toStdString() << "\" " << c.largo;
    EXPECT_EQ(u.FormatearCodigo(" 9 "), "9");
}

// Leading whitespace is skipped, then a number is read from the start, with point or comma as the
// decimal mark and no thousands grouping. So "1.234,56" stops at the second mark and gives 1.234.
// A sign must touch the digits, "e" ends the number, and anything else gives 0. The result keeps
// four decimals, so "0,12345" gives 0.1235.
TEST(Utilidades, ValorNumericoLeeElNumeroDelPrincipio) {
    struct Caso {
        QString texto;
        double esperado;
    } casos[] = {
        {"12abc", 12},   {"abc", 0},       {"", 0},
        {"   ", 0},      {" -3,5x", -3.5}, {"1.5", 1.5},
        {"+7", 7},       {".5", 0.5},      {"5.", 5},
        {"-", 0},        {"--1", 0},       {"1.234,56", 1.234},
        {"\t42 kg", 42}, {"1433", 1433},   {"0,12345", 0.1235}, // Currency: 4 decimals
        {"- 3", 0},      {"-0", 0},        {"12 34", 12},
        {"1e3", 1},
    };
    const Utilidades u;
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(u.ValorNumerico(c.texto), c.esperado)
            << '"' << c.texto.toStdString() << '"';
    // A negative zero comes back as plain 0, without the sign bit.
    EXPECT_FALSE(std::signbit(u.ValorNumerico("-0,0")));
    // A twenty-digit number raises the overflow error instead of returning a value.
    EXPECT_EQ(numeroError([&] { u.ValorNumerico("99999999999999999999"); }),
              plataforma::ErroresVB::Desbordamiento);
}

TEST(Utilidades, ValorNumericoNoDependeDelIdiomaDelEquipo) {
    const QLocale anterior;
    // German uses a comma as its decimal mark. The default locale is restored right after the two
    // reads so that later tests see the original one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Utilidades u;
    const double punto = u.ValorNumerico("1.5");
    const double coma = u.ValorNumerico("2,25");
    QLocale::setDefault(anterior);
    EXPECT_DOUBLE_EQ(punto, 1.5);
    EXPECT_DOUBLE_EQ(coma, 2.25);
}

// Text is read as in ValorNumerico, then rounded half to even into 16 bits: 2.5 gives 2, 3,5 gives
// 4 and -2.5 gives -2. Anything outside -32768 to 32767 raises overflow instead of wrapping.
TEST(Utilidades, ValorEnteroRedondeaAlParYDesborda) {
    struct Caso {
        QString texto;
        qint16 esperado;
    } casos[] = {{"12", 12},         {"2.5", 2},       {"3,5", 4}, {"-2.5", -2},
                 {"-32768", -32768}, {"32767", 32767}, {"abc", 0}, {"7 columnas", 7}};
    const Utilidades u;
    for (const auto& c : casos)
        EXPECT_EQ(u.ValorEntero(c.texto), c.esperado) << c.texto.toStdString();
    for (const QString& t : {QString("32768"), QString("-32769"), QString("100000")})
        EXPECT_EQ(numeroError([&] { u.ValorEntero(t); }), plataforma::ErroresVB::Desbordamiento)
            << t.toStdString();
}

// A day-first slash date becomes Date(yyyy,mm,dd) with zero-padded fields. Two-digit years use the
// 1930-2029 window, so 29 gives 2029 and 30 gives 1930. Four-digit years from 0100 on are kept as
// written.
TEST(Utilidades, FechaFormulaEscribeElLiteralDelLenguajeDeFormulas) {
    struct Caso {
        QString fecha;
        QString esperado;
    } casos[] = {
        {"1/3/2026", "Date(2026,03,01)"},   {"01/03/2026", "Date(2026,03,01)"},
        {"31/12/1999", "Date(1999,12,31)"}, {" 5/6/26 ", "Date(2026,06,05)"}, // untrimmed bound
        {"5/6/00", "Date(2000,06,05)"},     {"5/6/29", "Date(2029,06,05)"},
        {"5/6/30", "Date(1930,06,05)"},     {"5/6/99", "Date(1999,06,05)"},
        {"29/2/2024", "Date(2024,02,29)"},  {"1/1/0100", "Date(0100,01,01)"},
    };
    const Utilidades u;
    for (const auto& c : casos)
        EXPECT_EQ(u.FechaFormula(c.fecha), c.esperado) << c.fecha.toStdString();
}

// Every entry raises type mismatch. The list covers impossible days, too few or too many fields,
// day 0 and month 13, and years of three or five digits or below 0100. It also covers dashes,
// signs, inner spaces, a three-digit day and digits that are not ASCII.
TEST(Utilidades, FechaFormulaRechazaLoQueNoEsFecha) {
    const Utilidades u;
    for (const QString& f :
         {QString("31/02/2026"), QString("29/2/2023"), QString("abc"), QString(""), QString("   "),
          QString("1/3"), QString("1/3/2026/1"), QString("1/13/2026"), QString("0/3/2026"),
          QString("1/3/202"), QString("1-3-2026"), QString("1/3/0000"), QString("1/3/0099"),
          QString("a1/3/2026"), QString("1/ 3/2026"), QString("001/3/2026"), QString("1/3/20266"),
          QString("+1/3/2026"), QString::fromUtf8("١/3/2026")})
        EXPECT_EQ(numeroError([&] { u.FechaFormula(f); }), plataforma::ErroresVB::TipoIncompatible)
            << '"' << f.toStdString() << '"';
}

// The one day-first reader, whatever the machine's locale: the bounds a user types are never
// read month first, and what that reader refuses (a time, a month above 12) is no date.
TEST(Utilidades, FechaFormulaLeeElDiaPrimeroEnCualquierIdioma) {
    const QLocale antes;
    // With a month-first default locale, "03/04" read the locale's way would be 4 March. The
    // expected literals keep day first. ISO is still accepted, and month 13 or a time makes the
    // call fail.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Utilidades u;
    const std::pair<const char*, const char*> casos[] = {
        {"03/04/2024", "Date(2024,04,03)"},
        {"12/01/2025", "Date(2025,01,12)"},
        {"1/2/03", "Date(2003,02,01)"},
        {"2024-04-03", "Date(2024,04,03)"},
        {"04/13/2024", nullptr},
        {"03/04/2024 10:30", nullptr},
        {"2024-13-01", nullptr},
    };
    for (const auto& [fecha, esperado] : casos) {
        if (esperado)
            EXPECT_EQ(u.FechaFormula(QString::fromLatin1(fecha)), QString::fromLatin1(esperado))
                << fecha;
        else
            EXPECT_EQ(numeroError([&] { u.FechaFormula(QString::fromLatin1(fecha)); }),
                      plataforma::ErroresVB::TipoIncompatible)
                << fecha;
    }
    QLocale::setDefault(antes);
}

// Words are split on spaces and tabs only, so "*" counts as a word and "a,b" as a single one.
TEST(Utilidades, ContarPalabras) {
    struct Caso {
        QString texto;
        int esperado;
    } casos[] = {{"", 0},
                 {"   ", 0},
                 {"LEN", 1},
                 {" uno  dos ", 2},
                 {"uno\tdos\t\t tres", 3},
                 {"select * from t", 4},
                 {"a,b", 1}};
    const Utilidades u;
    for (const auto& c : casos)
        EXPECT_EQ(u.ContarPalabras(c.texto), c.esperado) << '"' << c.texto.toStdString() << '"';
}

TEST(Utilidades, QuitarCaracteresPorTextoOCodigo) {
    // The text holds two nulls and a 0xFF character among letters, for the cases that strip by
    // code.
    const QString conNulos = QString("ab") + QChar(0) + "c" + QChar(0xFF) + "d" + QChar(0);
    struct Caso {
        QString texto;
        QVariant caracteres, mas1, mas2;
        QString esperado;
    } casos[] = {
        {"@dbname= X", "=", {}, {}, "@dbname X"},
        {"abcabc", "ac", {}, {}, "bb"},
        {conNulos, 0, {}, {}, QString("abc") + QChar(0xFF) + "d"},
        {conNulos, 0, 255, {}, "abcd"},
        {conNulos, 255.0, QVariant(), 0, "abcd"},
        {QString::fromUtf8("10€ y 0"), 128, "0", {}, "1 y "}, // 128 is the euro sign in ANSI
        {QString::fromUtf8("ÿa"), QByteArray("\xFF"), {}, {}, "a"},
        {"sin cambios", QVariant(), {}, {}, "sin cambios"},
        {"sin cambios", "", {}, {}, "sin cambios"},
    };
    const Utilidades u;
    for (const auto& c : casos)
        EXPECT_EQ(u.QuitarCaracteres(c.texto, c.caracteres, c.mas1, c.mas2), c.esperado)
            << c.texto.toStdString();
    // A negative code raises invalid call.
    EXPECT_EQ(numeroError([&] { u.QuitarCaracteres("x", -1); }),
              plataforma::ErroresVB::LlamadaInvalida);
}

TEST(Utilidades, ReemplazarYReemplazarTexto) {
    const Utilidades u;
    const QString sql = "select * from V_MA_ARTICULOS a join v_ma_articulos b";
    // Reemplazar matches case exactly and ReemplazarTexto ignores it, so only the second also
    // changes the lower-case name. With an empty search string, both return the text unchanged.
    EXPECT_EQ(u.Reemplazar(sql, "V_MA_ARTICULOS", "VT_MA_ARTICULOS"),
              "select * from VT_MA_ARTICULOS a join v_ma_articulos b");
    EXPECT_EQ(u.ReemplazarTexto(sql, "V_MA_ARTICULOS", "VT_MA_ARTICULOS"),
              "select * from VT_MA_ARTICULOS a join VT_MA_ARTICULOS b");
    EXPECT_EQ(u.Reemplazar("1,5,7", ",", "."), "1.5.7");
    EXPECT_EQ(u.Reemplazar("aa", "a", "aa"), "aaaa"); // the replacement is not searched again
    EXPECT_EQ(u.Reemplazar("abc", "", "x"), "abc");
    EXPECT_EQ(u.ReemplazarTexto("abc", "", "x"), "abc");
}

TEST(Utilidades, LimitarTextoYValorNoNulo) {
    const Utilidades u;
    EXPECT_EQ(u.LimitarTexto("abcdef", 3), "abc");
    EXPECT_EQ(u.LimitarTexto("ab", 15), "ab");
    // With no length given, the limit is 255 characters. A length of 0 gives empty text, and a
    // negative length raises invalid call.
    EXPECT_EQ(u.LimitarTexto(QString(300, 'x')).size(), 255);
    EXPECT_EQ(u.LimitarTexto("abc", 0), "");
    EXPECT_EQ(numeroError([&] { u.LimitarTexto("abc", -1); }),
              plataforma::ErroresVB::LlamadaInvalida);

    const QVariant nuloSql(QMetaType::fromType<int>()); // how a NULL column arrives
    // An invalid QVariant and a typed null both come back as an empty QString. Real values,
    // surrounding spaces included, pass through unchanged.
    for (const QVariant& nulo : {QVariant(), nuloSql}) {
        const QVariant v = u.ValorNoNulo(nulo);
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_EQ(v.toString(), "");
    }
    EXPECT_EQ(u.ValorNoNulo(5), QVariant(5));
    EXPECT_EQ(u.ValorNoNulo(QString("  x ")), QVariant(QString("  x ")));
}

TEST(Utilidades, AgregarBarra) {
    const Utilidades u;
    EXPECT_EQ(u.AgregarBarra("/opt/rp"), "/opt/rp/");
    // Repeated trailing slashes collapse to a single one.
    EXPECT_EQ(u.AgregarBarra("/opt/rp//"), "/opt/rp/");
}

// ---- Encriptar ---------------------------------------------------------------------------

namespace {
QStringList textosGenerados() {
    // Characters that upset a comma-separated field, INI files or encoders, and letters
    // beyond Latin-1 (a pair of surrogates for the emoji).
    const QStringList piezas = {",", "\"", "|",  "=", " ",  "a",  "Z", "9",
                                "ñ", "€",  "漢", "😀", "\t", "\n", "'", QString(QChar(0)),
                                "ÿ", "-",  "_",  "/", "+",  "Ω"};
    // The fixed seed produces the same 500 texts on every run, after the hand-picked edge cases.
    // Each text is 0 to 39 random pieces long, so empty texts also occur.
    std::mt19937 azar(20260301);
    QStringList textos = {"", ",", "\"", "\"abc", "pelusin", "TesSora", ",,,"};
    for (int i = 0; i < 500; ++i) {
        const int largo = static_cast<int>(azar() % 40);
        QString t;
        for (int j = 0; j < largo; ++j)
            t += piezas[static_cast<int>(azar() % piezas.size())];
        textos << t;
    }
    return textos;
}
} // namespace

// Every generated text must decode back exactly and encode the same way twice. The encoded form
// may not contain a comma or begin with a double quote.
TEST(Encriptar, IdaYVueltaSinComasNiComillaInicial) {
    const Utilidades u;
    for (const QString& t : textosGenerados()) {
        const QString cifrado = u.Encriptar(t);
        EXPECT_FALSE(cifrado.contains(',')) << cifrado.toStdString();
        EXPECT_FALSE(cifrado.startsWith('"')) << cifrado.toStdString();
        // Callers strip "|" after decoding and "=" from parameter values.
        EXPECT_FALSE(cifrado.contains('|') || cifrado.contains('=')) << cifrado.toStdString();
        EXPECT_EQ(u.Desencriptar(cifrado), t) << t.toStdString();
        EXPECT_EQ(u.Encriptar(t), cifrado); // deterministic
    }
}

// Encoding hides the plain text and changes with case and with length. The empty text maps to
// itself in both directions.
TEST(Encriptar, NoDejaElTextoALaVistaYDistingueTextos) {
    const Utilidades u;
    EXPECT_FALSE(u.Encriptar("pelusin").contains("pelusin"));
    EXPECT_NE(u.Encriptar("pelusin"), u.Encriptar("Pelusin"));
    EXPECT_NE(u.Encriptar("aa"), u.Encriptar("a"));
    EXPECT_EQ(u.Encriptar(""), "");
    EXPECT_EQ(u.Desencriptar(""), "");
}

TEST(Encriptar, DesencriptarRechazaTextoQueNoSalioDeEncriptar) {
    // Each input is something Encriptar would never produce. Each raises invalid call instead of
    // decoding to some other text.
    const Utilidades u;
    // "AB" carries spare bits that Encriptar always leaves at zero; a single symbol holds no
    // whole byte.
    for (const QString& t : {QString("a,b"), QString("A"), QString("###"), QString("AB"),
                             QString("clave en claro"), QString("\"x")})
        EXPECT_EQ(numeroError([&] { u.Desencriptar(t); }), plataforma::ErroresVB::LlamadaInvalida)
            << t.toStdString();
}

// ---- Error box and calendar --------------------------------------------------------------

TEST(Utilidades, AtenderErrorMuestraElErrorYDevuelveElBoton) {
    // Each expected box is paired with the button that answers it, and that button is the return
    // value. With -1 the box is style 18, its title names the procedure and its text the error's
    // source. With vbOKOnly and no procedure, the title is the program's title.
    const Utilidades u;
    pruebas::AvisosGuionados avisos;
    avisos.Esperar("Error 3021: No hay registro actual", plataforma::vbRetry)
        .Esperar("Error 13", plataforma::vbOK);
    const ErrorVB error(3021, "No hay registro actual", "ADODB.Recordset");
    EXPECT_EQ(u.AtenderError(error, -1, "Form_Load"), plataforma::vbRetry);
    EXPECT_EQ(u.AtenderError(ErrorVB(13, "No coinciden los tipos"), plataforma::vbOKOnly),
              plataforma::vbOK);
    ASSERT_EQ(avisos.Vistos().size(), 2u);
    EXPECT_EQ(avisos.Vistos()[0].estilo, 18); // Abort/Retry/Ignore, critical
    EXPECT_TRUE(avisos.Vistos()[0].titulo.contains("Form_Load"));
    EXPECT_TRUE(avisos.Vistos()[0].texto.contains("ADODB.Recordset"));
    EXPECT_EQ(avisos.Vistos()[1].estilo, plataforma::vbOKOnly);
    EXPECT_EQ(avisos.Vistos()[1].titulo, plataforma::TituloPrograma());
}

TEST(Utilidades, ElegirFechaDevuelveLaFechaElegidaOVacio) {
    const Utilidades u;
    // The fixed clock makes an empty call open on 15 March. The three scripted dialogs run in
    // order and check three outcomes. Accepting returns the selection as dd/MM/yyyy. Rejecting
    // returns empty even after a selection. Emitting activated alone closes the dialog with that
    // day.
    pruebas::RelojFijo reloj(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    pruebas::ModalesGuionados modales;
    QDate propuesta;
    modales
        .Esperar([&](QDialog& d) {
            auto* calendario = d.findChild<QCalendarWidget*>("Calendario");
            ASSERT_NE(calendario, nullptr);
            propuesta = calendario->selectedDate();
            calendario->setSelectedDate(QDate(2026, 3, 1));
            d.accept();
        })
        .Esperar([](QDialog& d) {
            d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(1999, 12, 31));
            d.reject();
        })
        .Esperar([](QDialog& d) {
            // Activating a day (double-click, Enter) chooses it.
            auto* calendario = d.findChild<QCalendarWidget*>();
            // No accept call here: the signal by itself has to end the dialog with this day.
            emit calendario->activated(QDate(2025, 11, 9));
        });
    EXPECT_EQ(u.ElegirFecha(), "01/03/2026");
    EXPECT_EQ(propuesta, QDate(2026, 3, 15)); // opens on today
    EXPECT_EQ(u.ElegirFecha(), "");
    EXPECT_EQ(u.ElegirFecha(), "09/11/2025");
    EXPECT_EQ(modales.Mostrados(), 3);
}

namespace {

using pruebas::ClicEn;
using pruebas::EscribirAlFoco;
using pruebas::TeclaAlFoco;

// A part of the calendar, by the name Qt gives it.
template <typename T> T* Parte(QDialog& d, const char* nombre) {
    // Gives null when no child has that name; the names are the ones Qt gives the calendar's
    // internal parts.
    return d.findChild<T*>(QString::fromLatin1(nombre));
}

// The month button's menu runs a loop of its own: the click on the month's name is made once
// the menu is up.
void ElegirMes(QDialog& d, const QString& mes) {
    QTimer::singleShot(0, [mes] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no se abrió el menú de los meses";
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text() == mes) {
                ClicEn(menu, menu->actionGeometry(a).center());
                return;
            }
        // Closing the menu on failure lets its loop, and with it the click below, return.
        ADD_FAILURE() << "el menú no tiene " << mes.toStdString();
        menu->close();
    });
    ClicEn(Parte<QToolButton>(d, "qt_calendar_monthbutton"));
    // The window system gives the dialog its keyboard back when the menu closes.
    d.activateWindow();
    QApplication::processEvents();
}

// The year typed over the year button, closed with Enter, as a user does.
void EscribirAnio(QDialog& d, const QString& anio) {
    // The click must leave focus on the year spin box, or the typed digits would go elsewhere.
    // Enter then commits the year.
    ClicEn(Parte<QToolButton>(d, "qt_calendar_yearbutton"));
    ASSERT_EQ(QApplication::focusWidget(), Parte<QSpinBox>(d, "qt_calendar_yearedit"));
    EscribirAlFoco(anio);
    TeclaAlFoco(Qt::Key_Return, QStringLiteral("\r"));
}

// A click on a day of the shown month.
void ClicEnDia(QDialog& d, int dia) {
    auto* dias = Parte<QTableView>(d, "qt_calendar_calendarview");
    ASSERT_NE(dias, nullptr);
    const QAbstractItemModel* modelo = dias->model();
    bool visto = false; // the first "1" opens the shown month
    // The search starts at row 1 and ignores numbers before the first "1". A day number shown for
    // both the previous month and this one therefore resolves to this month.
    for (int fila = 1; fila < modelo->rowCount(); ++fila)
        for (int col = 0; col < modelo->columnCount(); ++col) {
            const int n = modelo->index(fila, col).data().toInt();
            if (n == 1) visto = true;
            if (visto && n == dia) {
                ClicEn(dias->viewport(), dias->visualRect(modelo->index(fila, col)).center());
                return;
            }
        }
    ADD_FAILURE() << "no se ve el día " << dia;
}

// The title names the selected day in the calendar's words.
QString TituloDe(QDate dia) {
    // Uses the default locale's long date format, the form the dialog title is expected to use.
    const QLocale idioma;
    return QStringLiteral("Elegir Fecha - ") +
           idioma.toString(dia, idioma.dateFormat(QLocale::LongFormat));
}

} // namespace

// The calendar answers the day it shows selected: it opens on the field's date (today when the
// field holds none), and moving to another month or year, by any of the calendar's ways,
// carries the selection to the same day, or to the month's last day when that one is shorter.
// Enter, or the button, then returns that day.
TEST(Utilidades, ElegirFechaDevuelveElDiaQueMuestra) {
    using Pasos = std::function<void(QDialog&)>;
    const auto clic = [](const char* parte) {
        return [parte](QDialog& d) { ClicEn(Parte<QToolButton>(d, parte)); };
    };
    // The keys are copied into a vector because the returned lambda outlives the initializer_list,
    // whose storage ends with this call.
    const auto teclas = [](std::initializer_list<int> ks) {
        const std::vector<int> v(ks);
        return [v](QDialog&) {
            for (int k : v)
                TeclaAlFoco(k);
        };
    };
    // abre is the day selected when the calendar opens. muestra is the day shown selected after
    // the steps, and the one returned.
    struct Camino {
        const char* nombre;
        QString campo;
        QDate abre;
        Pasos pasos;
        QDate muestra;
        bool conBoton = false; // closed with the OK button instead of Enter
    };
    // A field with no readable date, empty or month 13, opens on the fixed today. The paths that
    // follow carry day 31 to shorter months, 28 or 29 February and 30 April, and carry a key- or
    // click-chosen day instead.
    const Camino caminos[] = {
        {"campo vacío", "", QDate(2026, 12, 13), nullptr, QDate(2026, 12, 13)},
        {"campo sin fecha", "31/13/2025", QDate(2026, 12, 13), nullptr, QDate(2026, 12, 13)},
        {"fecha del campo", " 10/03/2025 ", QDate(2025, 3, 10), nullptr, QDate(2025, 3, 10)},
        {"fecha corta", "1-3-25", QDate(2025, 3, 1), nullptr, QDate(2025, 3, 1)},
        // The road of the report: March from the menu, 2025 typed in the year, Enter.
        {"mes del menú y año escrito", "", QDate(2026, 12, 13),
         [](QDialog& d) {
             ElegirMes(d, QLocale().standaloneMonthName(3));
             EXPECT_EQ(Parte<QCalendarWidget>(d, "Calendario")->selectedDate(), QDate(2026, 3, 13));
             EscribirAnio(d, QStringLiteral("2025"));
         },
         QDate(2025, 3, 13)},
        {"año escrito a un año más corto", "29/02/2024", QDate(2024, 2, 29),
         [](QDialog& d) { EscribirAnio(d, QStringLiteral("2025")); }, QDate(2025, 2, 28)},
        {"año bisiesto escrito", "29/02/2024", QDate(2024, 2, 29),
         [](QDialog& d) { EscribirAnio(d, QStringLiteral("2028")); }, QDate(2028, 2, 29)},
        {"dos meses por las flechas", "31/01/2025", QDate(2025, 1, 31),
         [](QDialog& d) {
             ClicEn(Parte<QToolButton>(d, "qt_calendar_nextmonth"));
             ClicEn(Parte<QToolButton>(d, "qt_calendar_nextmonth"));
         },
         QDate(2025, 3, 31)},
        {"dos páginas", "31/01/2025", QDate(2025, 1, 31),
         teclas({Qt::Key_PageDown, Qt::Key_PageDown}), QDate(2025, 3, 31)},
        {"meses del menú", "31/01/2025", QDate(2025, 1, 31),
         [](QDialog& d) {
             ElegirMes(d, QLocale().standaloneMonthName(2));
             ElegirMes(d, QLocale().standaloneMonthName(4));
         },
         QDate(2025, 4, 30)},
        // The day the user last chose, by key or click, is the one carried.
        {"día de una tecla y dos meses", "31/01/2025", QDate(2025, 1, 31),
         [](QDialog& d) {
             TeclaAlFoco(Qt::Key_Left);
             ClicEn(Parte<QToolButton>(d, "qt_calendar_nextmonth"));
             ClicEn(Parte<QToolButton>(d, "qt_calendar_nextmonth"));
         },
         QDate(2025, 3, 30)},
        {"día de un clic y un mes", "31/01/2025", QDate(2025, 1, 31),
         [](QDialog& d) {
             ClicEnDia(d, 20);
             EXPECT_EQ(Parte<QCalendarWidget>(d, "Calendario")->selectedDate(), QDate(2025, 1, 20));
             ClicEn(Parte<QToolButton>(d, "qt_calendar_nextmonth"));
         },
         QDate(2025, 2, 20)},
        {"flecha al mes siguiente, más corto", "31/01/2025", QDate(2025, 1, 31),
         clic("qt_calendar_nextmonth"), QDate(2025, 2, 28)},
        {"flecha al mes anterior", "31/03/2024", QDate(2024, 3, 31), clic("qt_calendar_prevmonth"),
         QDate(2024, 2, 29), true},
        {"flecha sobre el cambio de año", "15/12/2025", QDate(2025, 12, 15),
         clic("qt_calendar_nextmonth"), QDate(2026, 1, 15), true},
        {"Avance de página", "31/01/2025", QDate(2025, 1, 31), teclas({Qt::Key_PageDown}),
         QDate(2025, 2, 28)},
        {"Retroceso de página", "15/01/2025", QDate(2025, 1, 15), teclas({Qt::Key_PageUp}),
         QDate(2024, 12, 15)},
        // A day key that leaves the month keeps the day it reaches.
        {"flecha de día al mes siguiente", "31/01/2025", QDate(2025, 1, 31),
         teclas({Qt::Key_Right}), QDate(2025, 2, 1)},
        {"flecha de semana al mes anterior", "03/03/2025", QDate(2025, 3, 3), teclas({Qt::Key_Up}),
         QDate(2025, 2, 24)},
    };
    // Today is fixed so that empty and unreadable fields open on a known day.
    pruebas::RelojFijo reloj(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    const Utilidades u;
    for (const Camino& c : caminos) {
        SCOPED_TRACE(c.nombre);
        pruebas::ModalesGuionados modales;
        QDate abre, muestra;
        QString titulo;
        modales.Esperar([&](QDialog& d) {
            // Activating the dialog and processing events first lets key presses reach the
            // calendar.
            d.activateWindow();
            QApplication::processEvents();
            auto* calendario = Parte<QCalendarWidget>(d, "Calendario");
            ASSERT_NE(calendario, nullptr);
            abre = calendario->selectedDate();
            EXPECT_EQ(calendario->yearShown(), abre.year());
            EXPECT_EQ(calendario->monthShown(), abre.month());
            if (c.pasos) c.pasos(d);
            if (!d.isVisible()) return; // the year's Enter already answered
            muestra = calendario->selectedDate();
            // The page shown must follow the selection, not only the selected date.
            EXPECT_EQ(calendario->yearShown(), muestra.year());
            EXPECT_EQ(calendario->monthShown(), muestra.month());
            titulo = d.windowTitle();
            if (c.conBoton)
                ClicEn(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
            else
                TeclaAlFoco(Qt::Key_Return, QStringLiteral("\r"));
        });
        // The returned text is checked on every path. muestra and the title are compared only when
        // the script reached its end, since titulo stays empty when the year's Enter already
        // closed the dialog.
        EXPECT_EQ(u.ElegirFecha(c.campo), c.muestra.toString("dd/MM/yyyy"));
        EXPECT_EQ(abre, c.abre);
        if (!titulo.isEmpty()) {
            EXPECT_EQ(muestra, c.muestra);
            EXPECT_EQ(titulo, TituloDe(c.muestra));
        }
    }
}

// After a page turn that carried the selection, the day keys move from the day shown
// selected, not from the day Qt's own page turn would have reached (31 January, two months
// on, is 31 March: the next day is 1 April, not 29 March).
TEST(Utilidades, ElegirFechaLasTeclasDeDiaSiguenAlDiaQueMuestra) {
    using Pasos = std::function<void(QDialog&)>;
    const auto flechas = [](QDialog& d) {
        ClicEn(Parte<QToolButton>(d, "qt_calendar_nextmonth"));
        ClicEn(Parte<QToolButton>(d, "qt_calendar_nextmonth"));
    };
    const auto paginas = [](QDialog&) {
        TeclaAlFoco(Qt::Key_PageDown);
        TeclaAlFoco(Qt::Key_PageDown);
    };
    const auto menu = [](QDialog& d) {
        ElegirMes(d, QLocale().standaloneMonthName(2));
        ElegirMes(d, QLocale().standaloneMonthName(4));
    };
    struct Caso {
        const char* nombre;
        Pasos pasos;
        int tecla;
        QDate muestra;
    };
    // Each case opens on 31 January. Two months on by arrows or pages shows 31 March, so Right
    // gives 1 April and Left gives 30 March. The month menu, February then April, shows 30 April,
    // and Down a week later gives 7 May.
    const Caso casos[] = {
        {"flechas y un día más", flechas, Qt::Key_Right, QDate(2025, 4, 1)},
        {"páginas y un día menos", paginas, Qt::Key_Left, QDate(2025, 3, 30)},
        {"meses del menú y una semana más", menu, Qt::Key_Down, QDate(2025, 5, 7)},
    };
    const Utilidades u;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        pruebas::ModalesGuionados modales;
        modales.Esperar([&](QDialog& d) {
            d.activateWindow();
            QApplication::processEvents();
            c.pasos(d);
            TeclaAlFoco(c.tecla);
            TeclaAlFoco(Qt::Key_Return, QStringLiteral("\r"));
        });
        EXPECT_EQ(u.ElegirFecha(QStringLiteral("31/01/2025")).toStdString(),
                  c.muestra.toString("dd/MM/yyyy").toStdString());
    }
}
