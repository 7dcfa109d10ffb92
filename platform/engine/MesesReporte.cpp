#include "platform/engine/MesesReporte.h"

#include <QDate>
#include <algorithm>
#include <set>

namespace motor {

int MesDe(const Valor& v) {
    if (v.EsFecha()) {
        const QDate d = QDate::fromJulianDay(v.dia());
        return d.year() * 12 + d.month() - 1;
    }
    if (v.EsTexto()) {
        FechaDeTexto f;
        if (LeerFechaDeTexto(v.texto(), f)) {
            if (f.clase == FechaDeTexto::Clase::Mes) return f.anio * 12 + f.mes - 1;
            const QDate d =
                QDate::fromJulianDay(f.clase == FechaDeTexto::Clase::Dia ? f.dia : f.ms / MsPorDia);
            return d.year() * 12 + d.month() - 1;
        }
    }
    return -1;
}

std::vector<int> NumerarMeses(std::vector<Fila>& filas) {
    std::set<int> vistos;
    for (const auto& f : filas)
        if (f.mes >= 0) vistos.insert(f.mes);
    std::vector<int> meses(vistos.begin(), vistos.end());
    for (auto& f : filas)
        if (f.mes >= 0)
            f.mes = int(std::lower_bound(meses.begin(), meses.end(), f.mes) - meses.begin());
    return meses;
}

QString TituloDeMes(int mes) {
    return QStringLiteral("%1/%2").arg(mes % 12 + 1, 2, 10, QChar(u'0')).arg(mes / 12);
}

} // namespace motor
