#pragma once
// What the emission tests read beside the report: rows straight from the demo through the main
// connection, and a report column found by its head.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/engine/ListaDibujo.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace pruebas {

// Every row of `sql` read through the main connection, as the data layer hands them.
inline std::vector<std::vector<QVariant>> LeerFilasSql(const QString& sql) {
    ado::RecordsetPtr rs;
    gDBPrincipal().AbrirRecordset(sql, rs);
    std::vector<std::vector<QVariant>> filas;
    for (; rs && !rs->EOF_(); rs->MoveNext()) {
        std::vector<QVariant> fila;
        for (int i = 0; i < rs->GetFields().Count(); ++i)
            fila.push_back((*rs)[i]);
        filas.push_back(fila);
    }
    return filas;
}

// The index of the column whose head (the report's first row) reads `cabeza`; -1 when none.
inline int ColumnaDeCabeza(const std::vector<motor::FilaExportable>& filas, QStringView cabeza) {
    if (filas.empty()) return -1;
    for (std::size_t i = 0; i < filas.front().celdas.size(); ++i)
        if (filas.front().celdas[i].valor.toString() == cabeza) return int(i);
    return -1;
}

} // namespace pruebas
