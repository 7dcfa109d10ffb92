#include "platform/engine/VistaPrevia.h"
#include "tests/comun/Arnes.h"
#include "tests/platform/engine/DocumentoPrueba.h"
#include "tests/platform/engine/LectorPlanilla.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <climits>
#include <gtest/gtest.h>

using motor::VistaPrevia;
using pruebas::DocumentoPrueba;

namespace {

template <typename T> T* Control(QWidget& padre, const char* nombre) {
    T* c = padre.findChild<T*>(QString::fromLatin1(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

void Tecla(QWidget* destino, int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
    QKeyEvent presion(QEvent::KeyPress, tecla, modificadores);
    QApplication::sendEvent(destino, &presion);
    QKeyEvent suelta(QEvent::KeyRelease, tecla, modificadores);
    QApplication::sendEvent(destino, &suelta);
}

// Runs the event loop until `condicion` holds or the time is up.
template <typename F> bool EsperarQue(F condicion, int ms = 10000) {
    const QDeadlineTimer plazo(ms);
    while (!condicion() && !plazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicion();
}

void Procesar(int ms) {
    const QDeadlineTimer plazo(ms);
    while (!plazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString Etiqueta(VistaPrevia& v) {
    return Control<QLabel>(v, "LblPagina")->text();
}

void BorrarZoomGuardado() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, "rp_tolvexa", "vista-previa").clear();
}

// Pixels of the search highlight on the page on show.
int PixelesResaltados(VistaPrevia& v) {
    const QImage imagen = Control<QWidget>(v, "PaginaVista")->grab().toImage();
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 200 && c.blue() < 160;
        }
    return n;
}

std::shared_ptr<DocumentoPrueba> Pequeno() {
    return std::make_shared<DocumentoPrueba>(60, 8, 20);
}

// Thousands of pages, each costing a little to lay out.
std::shared_ptr<DocumentoPrueba> Grande() {
    return std::make_shared<DocumentoPrueba>(60000, 8, 20, 200);
}

} // namespace

TEST(VistaPrevia, AbreMaximizadaYEscLaCierra) {
    pruebas::ModalesGuionados modales;
    bool maximizada = false;
    QString etiqueta, titulo;
    modales.Esperar([&](QDialog& d) {
        maximizada = d.windowState() & Qt::WindowMaximized;
        titulo = d.windowTitle();
        auto& v = static_cast<VistaPrevia&>(d);
        EsperarQue([&] { return !v.Cargando(); });
        etiqueta = Etiqueta(v);
        EXPECT_TRUE(Control<QPushButton>(v, "CmdImprimir")->isVisible());
        Tecla(Control<QScrollArea>(v, "AreaPagina"), Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    motor::OpcionesVentana opciones;
    opciones.maximizada = true;
    // The engine's window hook takes this very function.
    motor::MotorReporte::MostrarDocumento gancho = motor::MostrarVistaPrevia;
    gancho(Pequeno(), opciones);
    EXPECT_EQ(modales.Mostrados(), 1);
    EXPECT_TRUE(maximizada);
    EXPECT_EQ(etiqueta, "Página 1 de 4");
    EXPECT_EQ(titulo, "Vista previa - Ranking de prueba");
}

TEST(VistaPrevia, SinBotonesNoImprimeNiExporta) {
    pruebas::ModalesGuionados modales;
    modales.Esperar([&](QDialog& d) {
        EXPECT_FALSE(d.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(d.windowTitle(), "Compras 2026");
        for (const char* boton :
             {"CmdImprimir", "CmdExportarPdf", "CmdExportarXlsx", "CmdExportarCsv"})
            EXPECT_FALSE(Control<QPushButton>(d, boton)->isVisible()) << boton;
        EXPECT_TRUE(Control<QPushButton>(d, "CmdSiguiente")->isVisible());
        // Ctrl+P opens nothing: a print dialog here would fail the modal script.
        Tecla(Control<QScrollArea>(d, "AreaPagina"), Qt::Key_P, Qt::ControlModifier);
        Control<QPushButton>(d, "CmdCerrar")->click();
        EXPECT_FALSE(d.isVisible());
    });
    motor::OpcionesVentana opciones;
    opciones.conBotones = false;
    opciones.titulo = "Compras 2026";
    motor::MostrarVistaPrevia(Pequeno(), opciones);
    EXPECT_EQ(modales.Mostrados(), 1);
}

TEST(VistaPrevia, NavegacionConBotonesYTeclas) {
    VistaPrevia v(Pequeno());
    v.show();
    ASSERT_TRUE(EsperarQue([&] { return !v.Cargando(); }));
    EXPECT_EQ(Etiqueta(v), "Página 1 de 4");
    EXPECT_FALSE(Control<QPushButton>(v, "CmdAnterior")->isEnabled());

    Control<QPushButton>(v, "CmdSiguiente")->click();
    EXPECT_EQ(Etiqueta(v), "Página 2 de 4");
    Control<QPushButton>(v, "CmdUltima")->click();
    EXPECT_EQ(v.PaginaActual(), 4);
    EXPECT_FALSE(Control<QPushButton>(v, "CmdSiguiente")->isEnabled());
    Control<QPushButton>(v, "CmdAnterior")->click();
    EXPECT_EQ(v.PaginaActual(), 3);
    Control<QPushButton>(v, "CmdPrimera")->click();
    EXPECT_EQ(v.PaginaActual(), 1);

    auto* area = Control<QScrollArea>(v, "AreaPagina");
    struct Caso {
        int tecla;
        Qt::KeyboardModifiers mod;
        int pagina;
    } casos[] = {{Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_PageDown, Qt::NoModifier, 3},
                 {Qt::Key_PageUp, Qt::NoModifier, 2},   {Qt::Key_End, Qt::NoModifier, 4},
                 {Qt::Key_PageDown, Qt::NoModifier, 4}, {Qt::Key_Home, Qt::NoModifier, 1},
                 {Qt::Key_PageUp, Qt::NoModifier, 1},   {Qt::Key_End, Qt::ControlModifier, 4}};
    for (const auto& c : casos) {
        Tecla(area, c.tecla, c.mod);
        EXPECT_EQ(v.PaginaActual(), c.pagina) << c.tecla;
    }
    // Home and End in the search box move its cursor, not the report.
    auto* buscar = Control<QLineEdit>(v, "TxtBuscar");
    Tecla(buscar, Qt::Key_Home);
    EXPECT_EQ(v.PaginaActual(), 4);
    Tecla(buscar, Qt::Key_PageUp);
    EXPECT_EQ(v.PaginaActual(), 3);
    // Ctrl+F puts the cursor in the search box.
    Tecla(area, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(v.focusWidget(), buscar);
}

TEST(VistaPrevia, IrAPagina) {
    VistaPrevia v(Pequeno());
    v.show();
    ASSERT_TRUE(EsperarQue([&] { return !v.Cargando(); }));
    auto* ir = Control<QSpinBox>(v, "TxtIrAPagina");
    EXPECT_EQ(ir->maximum(), 4);
    ir->setValue(3);
    emit ir->editingFinished();
    EXPECT_EQ(v.PaginaActual(), 3);
    EXPECT_EQ(Etiqueta(v), "Página 3 de 4");
    v.IrAPagina(99);
    EXPECT_EQ(v.PaginaActual(), 4);
    v.IrAPagina(0);
    EXPECT_EQ(v.PaginaActual(), 1);
    EXPECT_EQ(ir->value(), 1);
}

TEST(VistaPrevia, ZoomAjustesYPorcentajeRecordado) {
    BorrarZoomGuardado();
    {
        VistaPrevia v(Pequeno());
        v.resize(1000, 800);
        v.show();
        ASSERT_TRUE(EsperarQue([&] { return !v.Cargando(); }));
        auto* pagina = Control<QWidget>(v, "PaginaVista");
        auto* area = Control<QScrollArea>(v, "AreaPagina");
        EXPECT_EQ(v.AjusteZoom(), VistaPrevia::Ajuste::AnchoPagina);
        EXPECT_NEAR(pagina->width(), area->viewport()->width() - 24, 1);

        auto* zoom = Control<QComboBox>(v, "CboZoom");
        const int i = zoom->findText("Página completa");
        zoom->setCurrentIndex(i);
        emit zoom->activated(i);
        EXPECT_LE(pagina->height(), area->viewport()->height() - 23);
        EXPECT_LE(pagina->width(), area->viewport()->width() - 23);

        const int j = zoom->findText("200 %");
        ASSERT_GE(j, 0);
        zoom->setCurrentIndex(j);
        emit zoom->activated(j);
        const double escala = 2.0 * v.logicalDpiX() / 72.0;
        EXPECT_DOUBLE_EQ(v.Escala(), escala);
        EXPECT_EQ(pagina->width(), qRound(595.276 * escala));
    }
    VistaPrevia otra(Pequeno());
    EXPECT_EQ(otra.AjusteZoom(), VistaPrevia::Ajuste::Porcentaje);
    EXPECT_EQ(otra.PorcentajeZoom(), 200);
    EXPECT_EQ(Control<QComboBox>(otra, "CboZoom")->currentText(), "200 %");
    BorrarZoomGuardado();
}

// The zoom mode chosen in the list comes back as such in the next preview: a fitted mode stays
// fitted (not the percentage it happened to show at).
TEST(VistaPrevia, ElZoomElegidoVuelveComoSeEligio) {
    struct Caso {
        const char* texto;
        VistaPrevia::Ajuste ajuste;
        int porcentaje;
    } casos[] = {{"Página completa", VistaPrevia::Ajuste::PaginaCompleta, 0},
                 {"75 %", VistaPrevia::Ajuste::Porcentaje, 75},
                 {"Ancho de página", VistaPrevia::Ajuste::AnchoPagina, 0}};
    BorrarZoomGuardado();
    for (const auto& c : casos) {
        {
            VistaPrevia v(Pequeno());
            v.show();
            auto* zoom = Control<QComboBox>(v, "CboZoom");
            const int i = zoom->findText(QString::fromUtf8(c.texto));
            ASSERT_GE(i, 0) << c.texto;
            zoom->setCurrentIndex(i);
            emit zoom->activated(i);
        }
        VistaPrevia otra(Pequeno());
        otra.resize(900, 700);
        otra.show();
        ASSERT_TRUE(EsperarQue([&] { return !otra.Cargando(); }));
        EXPECT_EQ(otra.AjusteZoom(), c.ajuste) << c.texto;
        if (c.porcentaje) {
            EXPECT_EQ(otra.PorcentajeZoom(), c.porcentaje);
        }
        EXPECT_EQ(Control<QComboBox>(otra, "CboZoom")->currentText(), QString::fromUtf8(c.texto));
        auto* pagina = Control<QWidget>(otra, "PaginaVista");
        auto* area = Control<QScrollArea>(otra, "AreaPagina");
        if (c.ajuste == VistaPrevia::Ajuste::PaginaCompleta) {
            EXPECT_LE(pagina->height(), area->viewport()->height() - 23) << c.texto;
            EXPECT_LE(pagina->width(), area->viewport()->width() - 23) << c.texto;
        }
        if (c.ajuste == VistaPrevia::Ajuste::AnchoPagina) {
            EXPECT_NEAR(pagina->width(), area->viewport()->width() - 24, 1);
        }
    }
    BorrarZoomGuardado();
}

// Ctrl+wheel over the page and Ctrl++ / Ctrl+- step through the percentages from the zoom on
// show; the wheel alone scrolls, and the last step taken is remembered.
TEST(VistaPrevia, ZoomConCtrlRuedaYCtrlMasMenos) {
    BorrarZoomGuardado();
    {
        VistaPrevia v(Pequeno());
        v.resize(1000, 800);
        v.show();
        v.activateWindow();
        ASSERT_TRUE(EsperarQue([&] { return !v.Cargando() && v.isActiveWindow(); }));
        auto* pagina = Control<QWidget>(v, "PaginaVista");
        // A wheel turned over the page ends in the area's viewport (the page takes none); a
        // sent event does not climb to the parents as the window system's does, so it goes
        // there straight.
        auto* interior = Control<QWidget>(v, "AreaPaginaInterior");
        const auto rueda = [&](int delta, Qt::KeyboardModifiers mod) {
            const QPointF punto(interior->width() / 2.0, 40);
            QWheelEvent e(punto, interior->mapToGlobal(punto), QPoint(), QPoint(0, delta),
                          Qt::NoButton, mod, Qt::NoScrollPhase, false);
            QApplication::sendEvent(interior, &e);
        };
        // Page width at 96 dpi and about 950 pixels: between 125 % and 150 %.
        const double mostrado = v.Escala() * 100 / (v.logicalDpiX() / 72.0);
        ASSERT_GT(mostrado, 50);
        ASSERT_LT(mostrado, 400);
        int siguiente = 400;
        for (int p : {50, 75, 100, 125, 150, 200, 300, 400})
            if (p > mostrado + 0.5) {
                siguiente = p;
                break;
            }
        Tecla(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(v.AjusteZoom(), VistaPrevia::Ajuste::Porcentaje);
        EXPECT_EQ(v.PorcentajeZoom(), siguiente);
        EXPECT_EQ(Control<QComboBox>(v, "CboZoom")->currentText(),
                  QStringLiteral("%1 %").arg(siguiente));
        EXPECT_EQ(pagina->width(), qRound(595.276 * v.Escala()));

        const int lista[] = {50, 75, 100, 125, 150, 200, 300, 400};
        int i = int(std::find(std::begin(lista), std::end(lista), siguiente) - lista);
        ASSERT_GE(i, 2);
        struct Paso {
            int rueda; // a wheel turn over the page, or 0 for the key
            int tecla;
            Qt::KeyboardModifiers mod;
            int pasos; // along the list
        } pasos[] = {
            {0, Qt::Key_Minus, Qt::ControlModifier, -1},
            {-120, 0, Qt::ControlModifier, -1}, // one notch towards the user
            {120, 0, Qt::ControlModifier, 1},
            {40, 0, Qt::ControlModifier, 0},            // a third of a notch: nothing yet
            {80, 0, Qt::ControlModifier, 1},            // the notch completed
            {0, Qt::Key_Equal, Qt::ControlModifier, 1}, // Ctrl+= is Ctrl++ without Shift
            {-120, 0, Qt::NoModifier, 0},               // scrolls down instead
        };
        auto* barra = Control<QScrollArea>(v, "AreaPagina")->verticalScrollBar();
        for (const auto& paso : pasos) {
            const int antes = barra->value();
            if (paso.tecla)
                Tecla(QApplication::focusWidget(), paso.tecla, paso.mod);
            else
                rueda(paso.rueda, paso.mod);
            i += paso.pasos;
            EXPECT_EQ(v.PorcentajeZoom(), lista[i]) << paso.rueda << " " << paso.tecla;
            if (paso.mod == Qt::NoModifier) {
                EXPECT_GT(barra->value(), antes) << "scrolled";
            }
        }
        // The ends of the list hold.
        for (int k = 0; k < 10; ++k)
            Tecla(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(v.PorcentajeZoom(), 400);
        for (int k = 0; k < 10; ++k)
            rueda(-120, Qt::ControlModifier);
        EXPECT_EQ(v.PorcentajeZoom(), 50);
    }
    VistaPrevia otra(Pequeno());
    EXPECT_EQ(otra.AjusteZoom(), VistaPrevia::Ajuste::Porcentaje);
    EXPECT_EQ(otra.PorcentajeZoom(), 50);
    BorrarZoomGuardado();
}

// The search box shows its whole hint, even in the narrowest window.
TEST(VistaPrevia, LaCajaDeBusquedaMuestraSuIndicacionEntera) {
    VistaPrevia v(Pequeno());
    v.resize(200, 400); // the layout widens it to what the controls need
    v.show();
    auto* buscar = Control<QLineEdit>(v, "TxtBuscar");
    ASSERT_FALSE(buscar->placeholderText().isEmpty());
    // The hint typed as text, clear button and all: its end is in view without scrolling the
    // start out.
    buscar->setText(buscar->placeholderText());
    buscar->setCursorPosition(0);
    buscar->grab();
    const int inicio = buscar->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    buscar->setCursorPosition(int(buscar->text().size()));
    buscar->grab();
    const int fin = buscar->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_GE(fin - inicio, buscar->fontMetrics().horizontalAdvance(buscar->text()) - 1)
        << "ancho " << buscar->width();
}

// A long export shows how far it got, and its Cancel stops it leaving the earlier file as it
// was. The test follows the export step by step and presses Cancel at the third page, so no
// clock and no machine speed decide what it sees.
TEST(VistaPrevia, ExportarMuestraElProgresoYSePuedeCancelar) {
    QTemporaryDir carpeta;
    auto doc = std::make_shared<DocumentoPrueba>(600, 8, 20);
    VistaPrevia v(doc);
    v.show();
    ASSERT_TRUE(v.PrepararHasta(INT_MAX));
    ASSERT_GT(doc->TotalPaginas(), 5);
    const QString ruta = carpeta.filePath("r.pdf");
    {
        QFile viejo(ruta);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
    }
    std::vector<int> vistos;
    int maximo = 0;
    QString texto, titulo;
    v.AlAvanzarExportacion([&](QProgressDialog& progreso) {
        ASSERT_FALSE(progreso.wasCanceled()) << "the export goes on after Cancel";
        vistos.push_back(progreso.value());
        maximo = progreso.maximum();
        texto = progreso.labelText();
        titulo = progreso.windowTitle();
        if (progreso.value() < 3) return;
        auto* cancelar = progreso.findChild<QPushButton*>();
        ASSERT_NE(cancelar, nullptr);
        EXPECT_EQ(cancelar->text(), "Cancelar");
        cancelar->click();
    });
    EXPECT_FALSE(v.Exportar(VistaPrevia::Formato::Pdf, ruta));
    EXPECT_EQ(vistos, (std::vector<int>{0, 1, 2, 3})) << "one step per page, then stopped";
    EXPECT_EQ(maximo, doc->TotalPaginas());
    EXPECT_EQ(texto, "Exportando las páginas...");
    EXPECT_EQ(titulo, "Exportar");
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll(), "viejo");
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.pdf"});
    EXPECT_EQ(v.findChild<QProgressDialog*>(), nullptr) << "the window goes with the export";
}

TEST(VistaPrevia, BuscarEnTodoElReporteConResaltado) {
    auto doc = Pequeno();
    VistaPrevia v(doc);
    v.show();
    ASSERT_TRUE(EsperarQue([&] { return !v.Cargando(); }));
    EXPECT_EQ(PixelesResaltados(v), 0);

    // Where each "Total Rubro" lies, read from the display list.
    std::vector<std::pair<int, int>> totales;
    for (int p = 0; p < doc->PaginasListas(); ++p)
        for (int e = 0; e < doc->Pagina(p).CantidadTextos(); ++e)
            if (doc->Pagina(p).Texto(e).startsWith(u"Total Rubro")) totales.emplace_back(p, e);
    ASSERT_EQ(totales.size(), 8u);

    auto* buscar = Control<QLineEdit>(v, "TxtBuscar");
    buscar->setText("total rubro");
    for (std::size_t k = 0; k <= totales.size(); ++k) {
        Control<QPushButton>(v, "CmdBuscarSiguiente")->click();
        const auto c = v.CoincidenciaActual();
        ASSERT_TRUE(c.has_value());
        const auto esperado = totales[k % totales.size()]; // wraps round to the first
        EXPECT_EQ(c->pagina, esperado.first) << k;
        EXPECT_EQ(c->elemento, esperado.second) << k;
        EXPECT_EQ(v.PaginaActual(), esperado.first + 1);
        // Going round past the last page is said beside the search box.
        EXPECT_EQ(Control<QLabel>(v, "LblBusqueda")->text().contains("desde el principio"),
                  k == totales.size())
            << k;
    }
    EXPECT_GT(PixelesResaltados(v), 20);
    Control<QPushButton>(v, "CmdBuscarAnterior")->click(); // back from the first: the last
    EXPECT_EQ(v.CoincidenciaActual()->pagina, totales.back().first);
    EXPECT_EQ(v.CoincidenciaActual()->elemento, totales.back().second);
    EXPECT_TRUE(Control<QLabel>(v, "LblBusqueda")->text().contains("desde el final"));
    Tecla(buscar, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(v.CoincidenciaActual()->elemento, totales[6].second);

    // Only the match's page shows the highlight.
    v.IrAPagina(totales[6].first == 0 ? 2 : 1);
    EXPECT_EQ(PixelesResaltados(v), 0);

    pruebas::AvisosGuionados avisos;
    avisos.Esperar("No se encontró \"inexistente\"", plataforma::vbOK);
    EXPECT_FALSE(v.Buscar("inexistente"));
}

// Esc in the search box leaves the search (its text and highlight go, the focus is back on
// the page) and the preview stays; Esc on the page then closes it.
TEST(VistaPrevia, EscEnLaBusquedaDejaLaBusquedaYNoCierra) {
    VistaPrevia v(Pequeno());
    v.resize(1000, 800);
    v.show();
    v.activateWindow();
    ASSERT_TRUE(EsperarQue([&] { return !v.Cargando() && v.isActiveWindow(); }));
    auto* buscar = Control<QLineEdit>(v, "TxtBuscar");
    auto* area = Control<QScrollArea>(v, "AreaPagina");
    Tecla(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), buscar);
    for (const QChar c : QStringLiteral("total rubro")) {
        QKeyEvent letra(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &letra);
    }
    Tecla(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(v.CoincidenciaActual().has_value());
    ASSERT_GT(PixelesResaltados(v), 20);

    Tecla(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(buscar->text().isEmpty());
    EXPECT_FALSE(v.CoincidenciaActual().has_value());
    EXPECT_EQ(PixelesResaltados(v), 0);
    EXPECT_EQ(QApplication::focusWidget(), area);

    Tecla(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST(VistaPrevia, BuscarPreparaLasPaginasQueFaltan) {
    auto doc = std::make_shared<DocumentoPrueba>(600, 8, 20);
    VistaPrevia v(doc); // not shown: nothing is laid out in the background
    EXPECT_EQ(doc->PaginasListas(), 1);
    EXPECT_TRUE(v.Buscar("Artículo 0500"));
    EXPECT_FALSE(doc->Completo());
    const auto c = v.CoincidenciaActual();
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(doc->Pagina(c->pagina).Texto(c->elemento), u"Artículo 0500");
    EXPECT_EQ(doc->PaginasListas(), c->pagina + 1);
    EXPECT_EQ(v.PaginaActual(), c->pagina + 1);
}

TEST(VistaPrevia, ImprimeElRangoElegidoEnElDialogo) {
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath("impreso.pdf");
    VistaPrevia v(Pequeno());
    v.show();
    pruebas::ModalesGuionados modales;
    modales.Esperar([&](QDialog& d) {
        auto* dialogo = qobject_cast<QPrintDialog*>(&d);
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->maxPage(), 4);
        QPrinter* impresora = dialogo->printer();
        impresora->setOutputFormat(QPrinter::PdfFormat);
        impresora->setOutputFileName(ruta);
        impresora->setPrintRange(QPrinter::PageRange);
        impresora->setFromTo(2, 3);
        dialogo->done(QDialog::Accepted);
    });
    Control<QPushButton>(v, "CmdImprimir")->click();
    EXPECT_EQ(modales.Mostrados(), 1);
    EXPECT_EQ(pruebas::PaginasPdf(ruta), 2);

    // Ctrl+P opens the same dialog; cancelling prints nothing.
    modales.Esperar([](QDialog& d) { d.reject(); });
    Tecla(Control<QScrollArea>(v, "AreaPagina"), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(modales.Mostrados(), 2);
}

TEST(VistaPrevia, ExportaConElDialogoYPreguntaAntesDeReemplazar) {
    QTemporaryDir carpeta;
    auto doc = Pequeno();
    VistaPrevia v(doc);
    v.show();
    struct Caso {
        const char* boton;
        QString archivo;
    } casos[] = {{"CmdExportarPdf", carpeta.filePath("r.pdf")},
                 {"CmdExportarXlsx", carpeta.filePath("r.xlsx")},
                 {"CmdExportarCsv", carpeta.filePath("r.csv")}};
    pruebas::ModalesGuionados modales;
    for (const auto& c : casos) {
        modales.Esperar([&](QDialog& d) {
            auto* dialogo = qobject_cast<QFileDialog*>(&d);
            ASSERT_NE(dialogo, nullptr);
            EXPECT_EQ(dialogo->acceptMode(), QFileDialog::AcceptSave);
            dialogo->selectFile(c.archivo);
            d.accept(); // the file dialog's own accept, through QDialog
        });
        Control<QPushButton>(v, c.boton)->click();
        EXPECT_TRUE(QFile::exists(c.archivo)) << c.boton;
    }
    EXPECT_EQ(pruebas::PaginasPdf(carpeta.filePath("r.pdf")), 4);
    EXPECT_EQ(pruebas::LeerHojaXlsx(carpeta.filePath("r.xlsx")).size(), doc->Filas().size());

    // An existing file: "No" keeps it, "Sí" replaces it.
    QFile::remove(carpeta.filePath("r.csv"));
    {
        QFile viejo(carpeta.filePath("r.csv"));
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
    }
    for (int respuesta : {plataforma::vbNo, plataforma::vbYes}) {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar("ya existe", respuesta);
        modales.Esperar([&](QDialog& d) {
            auto* dialogo = qobject_cast<QFileDialog*>(&d);
            dialogo->selectFile(carpeta.filePath("r.csv"));
            d.accept(); // the file dialog's own accept, through QDialog
        });
        Control<QPushButton>(v, "CmdExportarCsv")->click();
        QFile f(carpeta.filePath("r.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll() == "viejo", respuesta == plataforma::vbNo);
    }
}

TEST(VistaPrevia, ReporteGrandeMuestraLaPrimeraPaginaConProgresoYSePuedeDetener) {
    auto doc = Grande();
    ASSERT_GT(doc->TotalPaginas(), 3000);
    VistaPrevia v(doc);
    // The first page is there before anything else is laid out.
    EXPECT_EQ(doc->PaginasListas(), 1);
    EXPECT_EQ(v.PaginaActual(), 1);
    v.show();
    ASSERT_TRUE(EsperarQue([&] { return doc->PaginasListas() > 50; }));
    EXPECT_TRUE(v.Cargando());
    EXPECT_EQ(v.cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(Control<QProgressBar>(v, "BarProgreso")->isVisible());
    EXPECT_TRUE(Control<QLabel>(v, "LblProgreso")->text().contains("páginas"));
    EXPECT_GT(doc->PaginasListas(), 1);
    EXPECT_LT(doc->PaginasListas(), doc->TotalPaginas());
    EXPECT_TRUE(Etiqueta(v).startsWith("Página 1 de ")) << Etiqueta(v).toStdString();

    Control<QPushButton>(v, "CmdCancelarCarga")->click();
    EXPECT_FALSE(v.Cargando());
    const int listas = doc->PaginasListas();
    Procesar(100);
    EXPECT_EQ(doc->PaginasListas(), listas);
    EXPECT_FALSE(Control<QProgressBar>(v, "BarProgreso")->isVisible());
    EXPECT_NE(v.cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(Etiqueta(v).endsWith("(incompleto)")) << Etiqueta(v).toStdString();
    Control<QPushButton>(v, "CmdSiguiente")->click();
    EXPECT_EQ(v.PaginaActual(), 2);

    // The last page lays the rest out in the foreground; the stop button still works.
    QTimer::singleShot(60, &v, [&] { Control<QPushButton>(v, "CmdCancelarCarga")->click(); });
    v.Ultima();
    EXPECT_FALSE(doc->Completo());
    EXPECT_EQ(v.PaginaActual(), doc->PaginasListas());
    // An export that needs the whole report stops with it and writes nothing.
    QTemporaryDir carpeta;
    QTimer::singleShot(60, &v, [&] { Control<QPushButton>(v, "CmdCancelarCarga")->click(); });
    EXPECT_FALSE(v.Exportar(VistaPrevia::Formato::Csv, carpeta.filePath("x.csv")));
    EXPECT_FALSE(QFile::exists(carpeta.filePath("x.csv")));

    v.Ultima();
    ASSERT_TRUE(doc->Completo());
    EXPECT_EQ(Etiqueta(v), QStringLiteral("Página %1 de %1").arg(doc->TotalPaginas()));
}

TEST(VistaPrevia, EscDuranteLaCargaCierraYDetiene) {
    auto doc = Grande();
    VistaPrevia v(doc);
    v.show();
    ASSERT_TRUE(EsperarQue([&] { return doc->PaginasListas() > 10; }));
    ASSERT_TRUE(v.Cargando());
    Tecla(Control<QScrollArea>(v, "AreaPagina"), Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(v.Cargando());
    const int listas = doc->PaginasListas();
    Procesar(80);
    EXPECT_EQ(doc->PaginasListas(), listas);
}

TEST(VistaPrevia, UnErrorAlPrepararSeAvisaYQuedanLasPaginasListas) {
    auto doc = Pequeno();
    doc->FallarEn(2);
    pruebas::AvisosGuionados avisos;
    avisos.Esperar("Fórmula inválida en la página 3", plataforma::vbOK);
    VistaPrevia v(doc);
    v.show();
    ASSERT_TRUE(EsperarQue([&] { return !v.Cargando(); }));
    EXPECT_EQ(doc->PaginasListas(), 2);
    EXPECT_TRUE(Etiqueta(v).endsWith("(incompleto)"));
    // No second attempt, no second message.
    v.Ultima();
    EXPECT_EQ(v.PaginaActual(), 2);
}

// A laptop's 1366×768 screen holds the whole preview: its toolbar does not push the window
// past the screen's edge, where the page's right side and the export buttons would be lost.
TEST(VistaPrevia, CabeEnUnaPantallaDe1366x768) {
    VistaPrevia v(Pequeno());
    v.show();
    EXPECT_LE(v.minimumSizeHint().width(), 1366);
    EXPECT_LE(v.minimumSizeHint().height(), 740);
}
