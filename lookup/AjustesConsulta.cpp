#include "lookup/AjustesConsulta.h"

#include "core/ModGlobal.h"
#include "data/DB_Dll.h"

// Reads TA_CONFIGURACION directly, with the configuration store's results, until the store's
// reader takes its place here.
QString AjusteConsulta(const QString& clave) {
    DB_Dll& db = gDBPrincipal();
    if (!db.gOpenFlag) return QString();
    const QString sql = QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION with(nolock)  WHERE "
                                       "CLAVE = ") +
                        db.SQLValue(clave.trimmed()).toString();
    ado::RecordsetPtr rs;
    db.AbrirRecordset(sql, rs);
    QString valor;
    if (rs && rs->State() != 0) {
        valor = rs->BOF() ? QStringLiteral(" ") : (*rs)[0].toString();
        db.CierraRecordset(rs);
    }
    return valor;
}
