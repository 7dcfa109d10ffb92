/*
 * Converts formula values to and from QVariant and to the text "&" prints. It also supplies the
 * text helpers the formula language needs: blank trimming, text order, LIKE-style matching, and
 * reading a text as a month, a day or a moment. A date is a Julian day number and a date-time is
 * milliseconds from the start of Julian day 0, so every conversion joins or splits those two parts
 * with MsPorDia. The functions keep no state and need no call order.
 */
#include "platform/engine/FormulaValor.h"

#include "platform/util/LeerFecha.h"
#include "platform/util/OrdenTexto.h"

#include <QTime>
#include <cmath>

namespace motor {

Valor Valor::DeFechaHora(const QDateTime& dt) {
    // Whole days become milliseconds and the time of day is added; for example, day 2 at 00:00:01
    // gives 2 * 86400000 + 1000 = 172801000.
    return DeFechaHora(dt.date().toJulianDay() * MsPorDia + dt.time().msecsSinceStartOfDay());
}

Valor Valor::DesdeVariant(const QVariant& v) {
    // An invalid or null variant becomes the default Valor, which is null.
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return Texto(v.toString());
    case QMetaType::Bool:
        return Logico(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        // Every integer and floating kind is held as a double.
        return Numero(v.toDouble());
    case QMetaType::QDate:
        return DeFecha(v.toDate());
    case QMetaType::QDateTime:
        return DeFechaHora(v.toDateTime());
    default:
        // Any other type falls back to whatever text QVariant::toString gives for it.
        return Texto(v.toString());
    }
}

QVariant Valor::AVariant() const {
    switch (tipo()) {
    case Tipo::Nulo:
        return {};
    case Tipo::Numero:
        return numero();
    case Tipo::Texto:
        return texto();
    case Tipo::Fecha:
        return QDate::fromJulianDay(dia());
    case Tipo::FechaHora:
        // The time part is the milliseconds left after the day's midnight. Dia() rounds down, so
        // this stays between 0 and MsPorDia - 1 even before day 0.
        return QDateTime(QDate::fromJulianDay(dia()),
                         QTime::fromMSecsSinceStartOfDay(int(ms() - dia() * MsPorDia)));
    case Tipo::Logico:
        return logico();
    }
    return {};
}

QString NombreTipo(Valor::Tipo tipo) {
    switch (tipo) {
    case Valor::Tipo::Nulo:
        return QStringLiteral("un valor nulo");
    case Valor::Tipo::Numero:
        return QStringLiteral("un número");
    case Valor::Tipo::Texto:
        return QStringLiteral("un texto");
    case Valor::Tipo::Fecha:
    case Valor::Tipo::FechaHora:
        return QStringLiteral("una fecha");
    case Valor::Tipo::Logico:
        return QStringLiteral("un valor lógico");
    }
    return {};
}

QString TextoDeNumero(double n) {
    // Whole numbers below 1e15 in size go through qint64, so 3.0 prints as "3". The rest print
    // with 15 significant digits, so 2.5 prints as "2.5".
    if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e15)
        return QString::number(static_cast<qint64>(n));
    return QString::number(n, 'g', 15);
}

QString TextoDeValor(const Valor& v) {
    switch (v.tipo()) {
    case Valor::Tipo::Nulo:
        return {};
    case Valor::Tipo::Numero:
        return TextoDeNumero(v.numero());
    case Valor::Tipo::Texto:
        return v.texto();
    case Valor::Tipo::Fecha:
        return QDate::fromJulianDay(v.dia()).toString(QStringLiteral("dd/MM/yyyy"));
    case Valor::Tipo::FechaHora: {
        const QDate d = QDate::fromJulianDay(v.dia());
        const int msDia = int(v.ms() - v.dia() * MsPorDia);
        // A date-time at exactly midnight prints like a plain date, with no " 00:00:00".
        if (msDia == 0) return d.toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy ")) +
               QTime::fromMSecsSinceStartOfDay(msDia).toString(QStringLiteral("HH:mm:ss"));
    }
    case Valor::Tipo::Logico:
        // The words are fixed English and do not depend on the locale.
        return v.logico() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

QStringView SinBlancosIzquierda(QStringView t) {
    qsizetype i = 0;
    // Only U+0020 counts as a blank, so tabs and other spaces stay. The result is a view into the
    // same characters as the input.
    while (i < t.size() && t[i] == u' ')
        ++i;
    return t.sliced(i);
}

QStringView SinBlancosDerecha(QStringView t) {
    qsizetype n = t.size();
    while (n > 0 && t[n - 1] == u' ')
        --n;
    return t.first(n);
}

QStringView SinBlancos(QStringView t) {
    return SinBlancosDerecha(SinBlancosIzquierda(t));
}

int CompararTexto(QStringView a, QStringView b) {
    return util::CompararTextoSuite(a, b);
}

namespace {
inline char32_t Plegar(QChar c) {
    return util::SinMayusculas(char32_t(c.unicode()));
}
} // namespace

// Given "abcbd" and "a*bd", "a" matches and "*" records estrella = 1, marca = 1. "b" matches, then
// "d" fails against "c", so matching restarts with marca = 2, then 3, until "bd" lines up and the
// pattern ends together with the text.
bool CoincidePatron(QStringView texto, QStringView patron) {
    // Greedy match with one backtrack point: the last "*" seen.
    qsizetype t = 0, p = 0, estrella = -1, marca = 0;
    const qsizetype nt = texto.size(), np = patron.size();
    while (t < nt) {
        // "*" is tested first, so a "*" in the pattern is always a wildcard. "?" takes any one
        // character, and any other character must equal the text's after both are case-folded.
        if (p < np && patron[p] != u'*' &&
            (patron[p] == u'?' || Plegar(patron[p]) == Plegar(texto[t]))) {
            ++t;
            ++p;
        } else if (p < np && patron[p] == u'*') {
            estrella = p++;
            marca = t;
        } else if (estrella >= 0) {
            // Each backtrack lets the last "*" swallow one more character and retries the rest of
            // the pattern from there.
            p = estrella + 1;
            t = ++marca;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty remainder, so "ab*" matches "ab".
    while (p < np && patron[p] == u'*')
        ++p;
    return p == np;
}

bool LeerFechaDeTexto(QStringView texto, FechaDeTexto& salida) {
    const QStringView t = SinBlancos(texto);
    // m/yyyy: a month.
    qsizetype i = 0;
    int mes = 0, anio = 0, digitos = 0;
    // The month form is tried first. Once a month, a slash and a year reach the end of the text,
    // the text counts as a month or nothing.
    if (util::LeerDigitos(t, i, 2, mes) && i < t.size() && t[i] == u'/') {
        ++i;
        if (util::LeerDigitos(t, i, 4, anio, &digitos) && i == t.size()) {
            // A month outside 1..12, or a year that is not exactly four digits, returns false
            // without trying the day forms. For example, "5/20" is rejected outright.
            if (mes < 1 || mes > 12 || digitos != 4) return false;
            // Resetting salida zeroes the fields of the other classes.
            salida = {};
            salida.clase = FechaDeTexto::Clase::Mes;
            salida.mes = mes;
            salida.anio = anio;
            return true;
        }
    }
    const auto leida = util::LeerFechaDiaPrimero(t);
    if (!leida) return false;
    salida = {};
    if (!leida->conHora) {
        salida.clase = FechaDeTexto::Clase::Dia;
        salida.dia = leida->fecha.toJulianDay();
    } else {
        salida.clase = FechaDeTexto::Clase::Momento;
        // A moment uses the same millisecond count as FechaHora, so it compares directly with
        // date-time values.
        salida.ms = leida->fecha.toJulianDay() * MsPorDia + leida->hora.msecsSinceStartOfDay();
    }
    return true;
}

} // namespace motor
