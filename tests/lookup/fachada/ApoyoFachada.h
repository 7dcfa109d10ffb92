#pragma once
// Shared by the facade's tests: the demo company database opened as the main connection, and
// mask files written byte by byte from the record layout.
#include "lookup/Lib_ClsCons3.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseDemo.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// Readable QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& texto, std::ostream* salida) {
    *salida << '"' << texto.toStdString() << '"';
}
QT_END_NAMESPACE

namespace apoyo {

// The demo company in its program folder, and the main connection on it as an administrator.
using pruebas::AbrirDemo;
using pruebas::CarpetaDemo;

// Rows a statement gives on the demo company; -1 when it cannot be opened.
inline long ContarFilas(const QString& sql) {
    DB_Dll& db = AbrirDemo();
    ado::RecordsetPtr rs;
    db.AbrirRecordset(sql, rs);
    if (!rs || rs->State() == ado::adStateClosed) return -1;
    const long n = rs->BOF() ? 0 : rs->RecordCount();
    db.CierraRecordset(rs);
    return n;
}

// One value read directly.
inline QVariant Leer(const QString& sql) {
    DB_Dll& db = AbrirDemo();
    ado::RecordsetPtr rs;
    db.AbrirRecordset(sql, rs);
    const QVariant v = rs->BOF() ? QVariant() : (*rs)[0];
    db.CierraRecordset(rs);
    return v;
}

// One mask record: each field left-aligned and padded with blanks, then CR LF.
inline QByteArray Registro(const QByteArray& titulo, const QByteArray& tabla,
                           const QByteArray& columnas, const QByteArray& condicion = {}) {
    auto campo = [](const QByteArray& texto, int ancho) {
        return texto.left(ancho).leftJustified(ancho, ' ');
    };
    return campo(titulo, 100) + campo(tabla, 100) + campo(columnas, 500) + campo(condicion, 500) +
           QByteArray("\r\n");
}

// The eleven records the program writes when the file is missing.
inline QByteArray MascarasPorDefecto() {
    return Registro("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|") +
           Registro("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|") +
           Registro("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|") +
           Registro("CONTACTOS", "MA_CONTACTOS",
                    "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|") +
           Registro("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|") +
           Registro("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|") +
           Registro("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|") +
           Registro("CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|") +
           Registro("TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|") +
           Registro("UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|") +
           Registro("DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|");
}

inline void Escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace apoyo

namespace apoyo {

// The facade on the demo company with scripted dialogs: every request is recorded, and the
// answer comes from the test's function (by default: cancel).
class FachadaGuionada : public ::testing::Test {
protected:
    void SetUp() override {
        AbrirDemo();
        ReiniciarLibConsultas();
        Lib_ClsCons3& lib = LibConsultas();
        lib.DialogoLista = [this](const PedidoLista& p) {
            listas_.push_back(p);
            return responderLista_ ? responderLista_(p) : Cancelar();
        };
        lib.DialogoArbol = [this](const PedidoArbol& p) {
            arboles_.push_back(p);
            return responderArbol_ ? responderArbol_(p) : Cancelar();
        };
        rutaMascaras_ = CarpetaDemo().Archivo(QStringLiteral("consultas.qvx"));
        Escribir(rutaMascaras_, MascarasPorDefecto());
        lib.gUsarMascarasConsultas = true;
        lib.gRutaMascaraConsultas = rutaMascaras_;
    }
    void TearDown() override {
        ReiniciarLibConsultas();
        QFile::remove(rutaMascaras_);
    }

    static EleccionConsulta Cancelar() {
        EleccionConsulta e;
        e.ValorDevuelto = QString();
        return e;
    }

    // What the list dialog hands back when the operator accepts the first row: the value of
    // the return column and of each extra column. The statement must run on the demo.
    static EleccionConsulta PrimeraFila(const PedidoLista& p) {
        DB_Dll& db = AbrirDemo();
        ado::RecordsetPtr rs;
        db.AbrirRecordset(p.sql, rs);
        EleccionConsulta e;
        e.Valores = QVariantList();
        e.Cantidades = QVariantList();
        EXPECT_TRUE(rs && rs->State() != ado::adStateClosed && !rs->BOF()) << p.sql.toStdString();
        if (!rs || rs->State() == ado::adStateClosed || rs->BOF()) return e;
        e.ValorDevuelto = (*rs)[p.CampoDevuelto].toString();
        for (const QString& extra : p.CmpsDevueltos)
            e.Valores->append((*rs)[extra].toString());
        db.CierraRecordset(rs);
        return e;
    }

    static EleccionConsulta Valor(const QVariant& valor, QVariantList valores = {}) {
        EleccionConsulta e;
        e.ValorDevuelto = valor;
        e.Valores = valores;
        e.Cantidades = QVariantList();
        return e;
    }

    std::vector<PedidoLista> listas_;
    std::vector<PedidoArbol> arboles_;
    std::function<EleccionConsulta(const PedidoLista&)> responderLista_;
    std::function<EleccionConsulta(const PedidoArbol&)> responderArbol_;
    QString rutaMascaras_;
};

} // namespace apoyo
