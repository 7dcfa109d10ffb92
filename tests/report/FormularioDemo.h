#pragma once
// The report form loaded on the demo company database, opened as the main connection; every
// test starts with no saved form state and the demo's configuration.
#include "report/Rp_Tolvexa.h"
#include "report/ServiciosFormulario.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseDemo.h"
#include "tests/comun/Teclado.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace pruebas {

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
