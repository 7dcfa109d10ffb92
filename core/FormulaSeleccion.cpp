#include "core/FormulaSeleccion.h"

#include "core/TextoUtil.h"
#include "platform/ado/Ado.h"
#include "platform/engine/FormulaLexico.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/OrdenTexto.h"
#include "platform/util/Utilidades.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool Vacio(const QString& s) {
    return RecortarBlancos(s).isEmpty();
}

// The date of a typed bound, as the formula will carry it; nullopt when it is not a date.
std::optional<QDate> FechaDeCota(const QString& cota) {
    QString literal;
    try {
        literal = util::UtilidadesGlobal().FechaFormula(cota);
    } catch (const plataforma::ErrorVB& e) {
        if (e.Number == plataforma::ErroresVB::TipoIncompatible) return std::nullopt;
        throw;
    }
    static const QRegularExpression forma(QStringLiteral("^Date\\((\\d+),(\\d+),(\\d+)\\)$"));
    const auto m = forma.match(literal);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The bound without characters of code 0 (which some controls leave behind).
QString SinCeros(const QString& s) {
    return util::UtilidadesGlobal().QuitarCaracteres(s, QVariant(0));
}
QString SinNulos(const QString& s) {
    return RecortarBlancos(SinCeros(s));
}

// A bound of a numeric row as a number of the row's type. Long double holds 64-bit
// integers exactly.
long double ValorNumerico(const QString& cota, int tipo) {
    switch (tipo) {
    case ado::adSmallInt:
        return EnteroDeTexto(cota);
    case ado::adBigInt:
        return (long double)EnteroLargoDeTexto(cota);
    case ado::adSingle: {
        const double n = NumeroDeTexto(cota);
        if (std::abs(n) > double(std::numeric_limits<float>::max()))
            throw plataforma::ErrorVB(plataforma::ErroresVB::Desbordamiento,
                                      QStringLiteral("Desbordamiento"));
        return float(n);
    }
    case ado::adCurrency: {
        // Currency: four decimals, within its range.
        const double n = NumeroDeTexto(cota);
        if (std::abs(n) > 922337203685477.5807)
            throw plataforma::ErrorVB(plataforma::ErroresVB::Desbordamiento,
                                      QStringLiteral("Desbordamiento"));
        return std::nearbyint((long double)n * 10000.0L) / 10000.0L;
    }
    default:
        return NumeroDeTexto(cota);
    }
}

bool EsNumerico(int tipo) {
    return tipo == ado::adDouble || tipo == ado::adSingle || tipo == ado::adSmallInt ||
           tipo == ado::adBigInt || tipo == ado::adCurrency;
}

const QString kMayor = QStringLiteral("Desde Mayor que Hasta, Campo : ");

// The check of one row: why it is bad, or empty when it is good. A numeric bound that is not
// a number raises plataforma::ErrorVB.
QString ComprobarFila(const RangoFiltro& f) {
    const int tipo = f.Tipo;
    if (tipo == ado::adDate) {
        const QString d = SinNulos(f.Desde), h = SinNulos(f.Hasta);
        std::optional<QDate> fd, fh;
        if (!d.isEmpty()) {
            fd = FechaDeCota(d);
            if (!fd) return QStringLiteral("Fecha Desde Incorrecta , Campo : ") + f.Campo;
        }
        if (!h.isEmpty()) {
            fh = FechaDeCota(h);
            if (!fh) return QStringLiteral("Fecha Hasta Incorrecta , Campo : ") + f.Campo;
        }
        if (fd && fh && *fh < *fd) {
            return QStringLiteral("Fecha Desde Mayor que Hasta , Campo : ") + f.Campo;
        }
    } else if (EsNumerico(tipo)) {
        const QString d = RecortarBlancos(f.Desde);
        const QString h = tipo == ado::adBigInt ? SinNulos(f.Hasta) : RecortarBlancos(f.Hasta);
        if (!h.isEmpty()) {
            const long double vh = ValorNumerico(RecortarBlancos(f.Hasta), tipo);
            // Without a lower bound the range is open below.
            if (!d.isEmpty() && ValorNumerico(d, tipo) > vh) return kMayor + f.Campo;
        } else if (!d.isEmpty() && (tipo == ado::adDouble || !f.Desde.contains(u'*'))) {
            // A lone bound goes into the formula as it stands: it must be a number. Only
            // the other numeric types put a "*" bound inside a quoted LIKE.
            ValorNumerico(d, tipo);
        }
    } else {
        const QString d = RecortarBlancos(f.Desde), h = RecortarBlancos(f.Hasta);
        if (!d.isEmpty() && !h.isEmpty() && util::CompararTextoSuite(d, h) > 0) {
            return kMayor + f.Campo;
        }
    }
    return QString();
}

// The condition of one row; blank when it has no bound.
QString CondicionFila(const RangoFiltro& f) {
    const int tipo = f.Tipo;
    const bool texto = tipo != ado::adDate && !EsNumerico(tipo);
    QString c;
    if (tipo == ado::adDate) {
        auto& util = util::UtilidadesGlobal();
        // The date that was checked is the date that is written.
        if (!SinNulos(f.Desde).isEmpty())
            c = f.Campo + QStringLiteral(" >= ") + util.FechaFormula(SinCeros(f.Desde)) + u' ';
        if (!SinNulos(f.Hasta).isEmpty()) {
            if (!Vacio(c)) c += QStringLiteral(" AND ");
            c += f.Campo + QStringLiteral(" <= ") + util.FechaFormula(SinCeros(f.Hasta)) + u' ';
        }
    } else if (tipo == ado::adDouble) {
        const QString campo = QStringLiteral("tonumber(") + f.Campo + u')';
        if (!Vacio(f.Desde)) c = campo + QStringLiteral(" >= ") + f.Desde + u' ';
        if (!Vacio(f.Hasta)) {
            if (!Vacio(c)) c += QStringLiteral(" AND ");
            c += campo + QStringLiteral(" <= ") + f.Hasta + u' ';
        }
    } else {
        const bool recorta = texto && f.SinTrim == 0;
        const QString campo =
            recorta ? QStringLiteral("TrimLeft(TrimRight(") + f.Campo + QStringLiteral("))")
                    : f.Campo;
        const QString q = texto ? QStringLiteral("'") : QString();
        auto cota = [texto](const QString& s) {
            return texto ? motor::DentroDeComillasFormula(s) : s;
        };
        const bool desdeComodin = f.Desde.contains(u'*');
        if (desdeComodin)
            c = QStringLiteral(" (") + campo + QStringLiteral(" LIKE '") +
                motor::DentroDeComillasFormula(f.Desde) + QStringLiteral("' ");
        else if (!Vacio(f.Desde))
            c = campo + QStringLiteral(" >= ") + q + cota(f.Desde) + q + u' ';
        if (f.Hasta.contains(u'*')) {
            if (!Vacio(c)) c += desdeComodin ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
            c += campo + QStringLiteral(" LIKE '") + motor::DentroDeComillasFormula(f.Hasta) +
                 QStringLiteral("' ");
        } else if (!Vacio(f.Hasta)) {
            if (!Vacio(c)) c += QStringLiteral(" AND ");
            c += campo + QStringLiteral(" <= ") + q + cota(f.Hasta) + q + u' ';
        }
        if (desdeComodin) c += u')';
    }
    return c;
}

} // namespace

void ArmarFormulaSeleccion(const std::vector<RangoFiltro>& Filtros, QString& Formula,
                           QString& Mensaje) {
    QString formula;
    int cuenta = 0;
    for (const RangoFiltro& f : Filtros) {
        // The connector, tested also on rows without bounds.
        QString operador = RecortarBlancos(f.Operador);
        if (operador.isEmpty()) operador = QStringLiteral("AND");
        if (operador.compare(QStringLiteral("AND"), Qt::CaseInsensitive) != 0 &&
            operador.compare(QStringLiteral("OR"), Qt::CaseInsensitive) != 0) {
            Mensaje = QStringLiteral("Operador logico incorrecto");
            return;
        }
        const QString motivo = ComprobarFila(f);
        if (!motivo.isEmpty()) {
            Mensaje = motivo;
            return;
        }
        const QString c = CondicionFila(f);
        if (Vacio(c)) continue;
        ++cuenta;
        formula = cuenta == 1 ? c : formula + u' ' + operador + u' ' + c;
    }
    Formula = formula;
}
