/*
 * Provides the default data services behind the report form: one shared service set, hooks into
 * the lookup facade, and readers over the main connection from gDBPrincipal. Each reader opens a
 * recordset, copies the values out through ValorNoNulo, and closes the recordset before returning.
 * BuscarCodigos builds the drop-down's query from a request: it checks the names, escapes the LIKE
 * text, applies a row limit and orders by code.
 */
#include "report/ServiciosFormulario.h"

#include "core/BuscarEnTabla.h"
#include "core/Configuracion.h"
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "platform/util/Utilidades.h"
#include "report/EmisionRanking.h"

namespace reporte {

ServiciosFormulario& Servicios() {
    // A function-local static is created on the first call and lives until the program ends. Every
    // caller shares it, so a hook replaced by one test stays replaced for later ones.
    static ServiciosFormulario servicios;
    return servicios;
}

void ConectarConsultas(ServiciosFormulario& servicios) {
    servicios.ConsultaSearch = [](const QString& sql, const QString& campoDevuelto, bool arbol) {
        Lib_ClsCons3& consultas = LibConsultas();
        // CampoDevuelto must be set on the shared facade before ConsultaSearch, because the result
        // is read back from ValorDevuelto on that same object.
        consultas.CampoDevuelto = campoDevuelto;
        consultas.ConsultaSearch(sql, nullptr, QString(), nullptr, nullptr, QString(), arbol);
        return consultas.ValorDevuelto.toString();
    };
    servicios.BuscarEnTabla = [](const QString& tabla) {
        // The lookup fills its arguments through references, so local copies are passed in and
        // only the code is returned.
        QString t = tabla, descripcion, codigo, extra;
        ::BuscarEnTabla(t, descripcion, codigo, extra, false, QString());
        return codigo;
    };
}

QString ConfiguracionPrincipal(const QString& clave) {
    return Cfg(clave);
}

QStringList ListasDePreciosPrincipal() {
    QStringList nombres;
    DB_Dll& db = gDBPrincipal();
    ado::RecordsetPtr rs;
    // A failing open is not caught here; the error reaches the caller, as the header's "Throws"
    // states.
    db.AbrirRecordset(
        QStringLiteral("SELECT NOMBRE FROM V_MA_PRECIOSCAB WHERE TIPOLISTA='V' ORDER BY NOMBRE "),
        rs);
    for (; !rs->EOF_(); rs->MoveNext())
        nombres << util::UtilidadesGlobal().ValorNoNulo((*rs)[QStringLiteral("Nombre")]).toString();
    db.CierraRecordset(rs);
    return nombres;
}

std::vector<UnidadNegocio> UnidadesDeNegocioPrincipal() {
    // Each statement on its own: an unavailable view leaves the list as far as it was read.
    std::vector<UnidadNegocio> unidades;
    DB_Dll& db = gDBPrincipal();
    auto& util = util::UtilidadesGlobal();
    ado::RecordsetPtr rs;
    // Errors are swallowed, so the vector keeps the rows read before the failure. If the third row
    // fails, two units are returned.
    try {
        db.AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO ORDER BY CODIGO"), rs);
        // If the open does not leave an open recordset, the list stays empty.
        if (rs && rs->State() == ado::adStateOpen)
            for (; !rs->EOF_(); rs->MoveNext())
                unidades.push_back(
                    {util.ValorNoNulo((*rs)[QStringLiteral("Codigo")]).toString(),
                     util.ValorNoNulo((*rs)[QStringLiteral("Descripcion")]).toString()});
    } catch (const plataforma::ErrorVB&) {
    }
    // The close sits in its own try block, so a failing close cannot discard the units already
    // read.
    try {
        db.CierraRecordset(rs);
    } catch (const plataforma::ErrorVB&) {
    }
    return unidades;
}

int NivelMaximoFamiliaPrincipal() {
    return gDBPrincipal()
        .BuscaMaximo(QStringLiteral("VT_FAMILIAS_NIVELES"), QStringLiteral("NIVEL"))
        .toInt();
}

ado::ConnectionPtr ConexionPrincipal() {
    return gDBPrincipal().gCnn;
}

std::shared_ptr<motor::DocumentoReporte> EjecutarPlanPrincipal(const emision::Plan& plan,
                                                               motor::MotorReporte& motor,
                                                               motor::DestinoReporte destino) {
    return emision::EjecutarPlan(plan, gDBPrincipal(), motor, destino);
}

} // namespace reporte

namespace reporte {

namespace {

// LIKE with "\\" as its escape character reads the same on SQL Server and the embedded store.
QString escaparComodines(const QString& texto) {
    QString r;
    // Example: "50%_a" becomes "50\%\_a". `[` is escaped because SQL Server reads it as the start
    // of a character set.
    for (const QChar c : texto) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') ||
            c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

} // namespace

std::vector<controles::FilaCodigo> BuscarCodigos(const controles::PedidoCodigos& pedido) {
    std::vector<controles::FilaCodigo> filas;
    DB_Dll& db = gDBPrincipal();
    // Names come from the control's catalogue only; they are checked all the same.
    for (const QString& nombre : {pedido.tabla, pedido.columnaCodigo, pedido.columnaDescripcion})
        for (const QChar c : nombre)
            if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return filas;
    // With a closed connection the result is empty.
    if (!db.gOpenFlag) return filas;
    const QString cod = pedido.columnaCodigo;
    const QString des = pedido.columnaDescripcion;
    const QString texto = escaparComodines(pedido.texto);
    // The int fills %1 first, then the three names fill %2 to %4; a limit of zero or less becomes
    // 50.
    QString sql = QStringLiteral("SELECT TOP %1 %2, %3 FROM %4 with(nolock) ")
                      .arg(pedido.limite > 0 ? pedido.limite : 50)
                      .arg(cod, des, pedido.tabla);
    // With empty text there is no WHERE, and the first rows in code order come back. For text "AB"
    // the query matches LTRIM(code) LIKE 'AB%' or description LIKE '%AB%'.
    if (!pedido.texto.isEmpty())
        sql += QStringLiteral("WHERE LTRIM(%1) LIKE %2 ESCAPE '\\' OR %3 LIKE %4 ESCAPE '\\' ")
                   .arg(cod, db.SQLValue(texto + QLatin1Char('%')).toString(), des,
                        db.SQLValue(QLatin1Char('%') + texto + QLatin1Char('%')).toString());
    sql += QStringLiteral("ORDER BY ") + cod;
    ado::RecordsetPtr rs;
    db.AbrirRecordset(sql, rs);
    if (rs && rs->State() == ado::adStateOpen) {
        auto& util = util::UtilidadesGlobal();
        // Columns are read by position, in the SELECT's order: code, then description.
        for (; !rs->EOF_(); rs->MoveNext())
            filas.push_back(
                {util.ValorNoNulo((*rs)[0]).toString(), util.ValorNoNulo((*rs)[1]).toString()});
    }
    db.CierraRecordset(rs);
    return filas;
}

} // namespace reporte
