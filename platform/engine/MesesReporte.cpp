/*
 * Turns dates and date texts into month numbers (year * 12 + month - 1), renumbers each row's
 * month as its index among the sorted months the rows use, and titles a month's column.
 * PatronesDeAnios covers a span of years with as few digit patterns as possible.
 */
#include "platform/engine/MesesReporte.h"

#include <QDate>
#include <algorithm>
#include <set>

namespace motor {

int MesDe(const Valor& v) {
    if (v.EsFecha()) {
        const QDate d = QDate::fromJulianDay(v.dia());
        // Example: 15 March 2026 gives 2026 * 12 + 3 - 1 = 24314.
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
    // The set drops duplicates and sorts, so lower_bound finds each row's exact month; rows at -1
    // stay -1.
    for (auto& f : filas)
        if (f.mes >= 0)
            f.mes = int(std::lower_bound(meses.begin(), meses.end(), f.mes) - meses.begin());
    return meses;
}

QString TituloDeMes(int mes) {
    // Example: 24314 % 12 + 1 = 3 and 24314 / 12 = 2026, so "03/2026".
    return QStringLiteral("%1/%2").arg(mes % 12 + 1, 2, 10, QChar(u'0')).arg(mes / 12);
}

QStringList PatronesDeAnios(int desde, int hasta) {
    QStringList patrones;
    if (desde > hasta || desde < 1000 || hasta > 9999) return patrones;
    for (int anio = desde; anio <= hasta;) {
        // The widest block of 10, 100 or 1000 years that starts here and ends within the span.
        int digitos = 0;
        int bloque = 1;
        // Trace for 1998..2021: 1998 is not a multiple of 10 and prints alone; at 2000 the decade
        // fits (2009 <= 2021), but the century does not (2099 > 2021), so "200?" and the next
        // start is 2010.
        while (digitos < 3 && anio % (bloque * 10) == 0 && anio + bloque * 10 - 1 <= hasta) {
            bloque *= 10;
            ++digitos;
        }
        patrones << QString::number(anio / bloque) + QString(digitos, u'?');
        anio += bloque;
    }
    return patrones;
}

} // namespace motor
