#pragma once
// The list dialog on the demo company database, opened as the main connection before each
// test.
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3_Modelo.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseDemo.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace pruebas {

class ListaDemo : public DemoAdministrador {
protected:
    static QString Archivo(const QString& relativo) { return CarpetaDemo().Archivo(relativo); }

    // A value read directly from the database.
    static QVariant Leer(const QString& sentencia) {
        ado::RecordsetPtr rs;
        gDBPrincipal().AbrirRecordset(sentencia, rs);
        return rs->BOF() ? QVariant() : (*rs)[0];
    }

    // A dialog loaded on a statement, shown (off screen) so that its geometry is real.
    static std::unique_ptr<Lib_FrmCons3>
    Abrir(const QString& sentencia, const std::function<void(Lib_FrmCons3&)>& antes = {}) {
        auto d = std::make_unique<Lib_FrmCons3>();
        d->sql = sentencia;
        if (antes) antes(*d);
        d->show();
        QApplication::processEvents();
        return d;
    }

    static void Tecla(QObject* destino, int tecla, const QString& texto = QString(),
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent ev(QEvent::KeyPress, tecla, mods, texto);
        QApplication::sendEvent(destino, &ev);
    }
    // The dialog's window made the active one, as a user's click on it would.
    static void Activar(QWidget& ventana) {
        ventana.activateWindow();
        QApplication::processEvents();
    }
    // A key pressed where a user's keyboard sends it: to the widget with the focus.
    static void TeclaAlFoco(int tecla, const QString& texto = QString(),
                            Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr) << "no widget has the focus";
        Tecla(foco, tecla, texto, mods);
        QApplication::processEvents();
    }
    // A text typed one key at a time into whatever has the focus.
    static void TeclearAlFoco(const QString& texto) {
        for (QChar c : texto) {
            const QChar mayuscula = c.toUpper();
            const int tecla =
                mayuscula.unicode() < 128 ? int(mayuscula.unicode()) : int(Qt::Key_unknown);
            TeclaAlFoco(tecla, QString(c));
        }
    }
    // A left click at a point of a widget.
    static void Clic(QWidget* w, QPoint punto) {
        QMouseEvent presion(QEvent::MouseButtonPress, punto, w->mapToGlobal(punto), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &presion);
        QMouseEvent suelta(QEvent::MouseButtonRelease, punto, w->mapToGlobal(punto), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &suelta);
        QApplication::processEvents();
    }
    // A click on a column's header.
    static void ClicEnCabecera(Lib_FrmCons3& d, int columna) {
        QHeaderView* cabecera = d.ListView1->horizontalHeader();
        Clic(cabecera->viewport(),
             QPoint(cabecera->sectionViewportPosition(columna) + cabecera->sectionSize(columna) / 2,
                    cabecera->height() / 2));
    }
    static QLineEdit* Caja(Lib_FrmCons3& d, int k) {
        return d.CmbSearch[static_cast<std::size_t>(k)]->lineEdit();
    }
    // Typing a text into search box k, one character at a time.
    static void Escribir(Lib_FrmCons3& d, int k, const QString& texto) {
        for (QChar c : texto)
            d.CmbSearch[static_cast<std::size_t>(k)]->setEditText(
                d.CmbSearch[static_cast<std::size_t>(k)]->currentText() + c);
    }
    // Every column holds its widest value and its head in the fonts that draw them, with the
    // margins the style puts around them, and its search box spans it.
    static void EsperarColumnasEnteras(Lib_FrmCons3& d) {
        QHeaderView* cabecera = d.ListView1->horizontalHeader();
        const QFontMetrics filas(d.ListView1->font());
        const QFontMetrics cabezas(cabecera->font());
        QStyle* estilo = d.ListView1->style();
        const int margenCelda =
            2 * (estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, d.ListView1) + 1);
        const int margenCabeza =
            2 * estilo->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecera);
        ModeloConsulta& m = d.Modelo();
        for (int k = 0; k < m.columnCount(); ++k) {
            QString mayor;
            int ancho = 0;
            for (int f = 0; f < m.rowCount(); ++f)
                if (const int a = filas.horizontalAdvance(m.Texto(f, k)); a > ancho) {
                    ancho = a;
                    mayor = m.Texto(f, k);
                }
            const int columna = cabecera->sectionSize(k);
            EXPECT_LE(ancho + margenCelda, columna)
                << "columna " << k << ": " << mayor.toStdString();
            EXPECT_LE(cabezas.horizontalAdvance(m.Encabezado(k)) + margenCabeza, columna)
                << "columna " << k << ": " << m.Encabezado(k).toStdString();
            EXPECT_EQ(d.CmbSearch[static_cast<std::size_t>(k)]->width(), columna) << "caja " << k;
        }
    }
    static QString TextoSeleccionado(Lib_FrmCons3& d, int columna = 0) {
        const int f = d.FilaSeleccionada();
        return f < 0 ? QString() : d.Modelo().Texto(f, columna);
    }
};

// The clients' lookup as the facade builds it from the default mask.
inline const QString SqlClientes = QStringLiteral(
    "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE "
    "Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL");

} // namespace pruebas

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
