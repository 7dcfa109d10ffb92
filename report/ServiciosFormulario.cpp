#include "report/ServiciosFormulario.h"

#include "core/ModGlobal.h"
#include "data/DB_Dll.h"

namespace reporte {

ServiciosFormulario& Servicios() {
    static ServiciosFormulario servicios;
    return servicios;
}

QString CfgFormulario(const QString& clave) {
    DB_Dll& db = gDBPrincipal();
    if (!db.gOpenFlag) return QString();
    const QString sql =
        QStringLiteral(
            "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = ") +
        db.SQLValue(clave.trimmed()).toString();
    ado::RecordsetPtr rs;
    db.AbrirRecordset(sql, rs);
    QString valor = QStringLiteral(" ");
    if (rs && rs->State() == ado::adStateOpen && !rs->EOF_())
        valor = util::UtilidadesGlobal().ValorNoNulo((*rs)[QStringLiteral("VALOR")]).toString();
    db.CierraRecordset(rs);
    return valor;
}

} // namespace reporte
