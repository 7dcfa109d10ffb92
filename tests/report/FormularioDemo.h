#pragma once
// The report form loaded on the demo company database, opened as the main connection; every
// test starts with no saved form state and the demo's configuration.
#include "report/Rp_Tolvexa.h"
#include "report/ServiciosFormulario.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseDemo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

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

// The report templates, where the program looks for them in the demo's program folder.
inline void CopiarPlantillasAlDemo() {
    const QDir origen(QStringLiteral(RP_DIR_FUENTES "/report/plantillas"));
    const QDir destino(CarpetaDemo().Archivo(QStringLiteral("RPTS_RANKING_CONSUMO_CPRAS")));
    QDir().mkpath(destino.path());
    for (const QString& archivo : origen.entryList({QStringLiteral("*.plantilla")}))
        QFile::copy(origen.filePath(archivo), destino.filePath(archivo));
}

class FormularioDemo : public DemoAdministrador {
protected:
    void SetUp() override {
        BorrarEstadoGuardado();
        reporte::Servicios() = reporte::ServiciosFormulario{};
        DemoAdministrador::SetUp();
    }

    void TearDown() override {
        for (const auto& [clave, valor] : configuracionOriginal_)
            FijarConfiguracion(clave, valor, false);
        configuracionOriginal_.clear();
        DemoAdministrador::TearDown();
        reporte::Servicios() = reporte::ServiciosFormulario{};
        BorrarEstadoGuardado();
    }

    static void BorrarEstadoGuardado() {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("rp_tolvexa"),
                    QStringLiteral("formularios"));
        s.clear();
        s.sync();
    }

    // A configuration row changed for this test; a null value deletes it. Put back after it.
    void FijarConfiguracion(const QString& clave, const QVariant& valor, bool recordar = true) {
        DB_Dll& db = gDBPrincipal();
        if (recordar) {
            ado::RecordsetPtr rs;
            db.AbrirRecordset(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = ") +
                                  db.SQLValue(clave).toString(),
                              rs);
            configuracionOriginal_.emplace_back(clave, rs->EOF_() ? QVariant() : (*rs)[0]);
        }
        db.EjecutaConsultaSQL(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = ") +
                              db.SQLValue(clave).toString());
        if (!valor.isNull())
            db.EjecutaConsultaSQL(
                QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux, Grupo) "
                               "VALUES (") +
                db.SQLValue(clave).toString() + QStringLiteral(", ") +
                db.SQLValue(valor.toString()).toString() + QStringLiteral(", '', 'DATOS')"));
    }

    // A new form, loaded.
    static std::unique_ptr<Rp_Tolvexa> Cargar() {
        auto f = std::make_unique<Rp_Tolvexa>();
        f->Form_Load();
        return f;
    }

    std::vector<std::pair<QString, QVariant>> configuracionOriginal_;
};

} // namespace pruebas
