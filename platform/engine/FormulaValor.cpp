#include "platform/engine/FormulaValor.h"

#include "platform/util/OrdenTexto.h"

#include <QTime>
#include <cmath>

namespace motor {

Valor Valor::DeFechaHora(const QDateTime& dt) {
    return DeFechaHora(dt.date().toJulianDay() * MsPorDia + dt.time().msecsSinceStartOfDay());
}

Valor Valor::DesdeVariant(const QVariant& v) {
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
        return Numero(v.toDouble());
    case QMetaType::QDate:
        return DeFecha(v.toDate());
    case QMetaType::QDateTime:
        return DeFechaHora(v.toDateTime());
    default:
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
        if (msDia == 0) return d.toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy ")) +
               QTime::fromMSecsSinceStartOfDay(msDia).toString(QStringLiteral("HH:mm:ss"));
    }
    case Valor::Tipo::Logico:
        return v.logico() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

QStringView SinBlancosIzquierda(QStringView t) {
    qsizetype i = 0;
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

bool CoincidePatron(QStringView texto, QStringView patron) {
    // Greedy match with one backtrack point: the last "*" seen.
    qsizetype t = 0, p = 0, estrella = -1, marca = 0;
    const qsizetype nt = texto.size(), np = patron.size();
    while (t < nt) {
        if (p < np && patron[p] != u'*' &&
            (patron[p] == u'?' || Plegar(patron[p]) == Plegar(texto[t]))) {
            ++t;
            ++p;
        } else if (p < np && patron[p] == u'*') {
            estrella = p++;
            marca = t;
        } else if (estrella >= 0) {
            p = estrella + 1;
            t = ++marca;
        } else {
            return false;
        }
    }
    while (p < np && patron[p] == u'*')
        ++p;
    return p == np;
}

namespace {
// Reads an unsigned decimal number of 1..maxDigitos digits at `i`.
bool LeerEntero(QStringView t, qsizetype& i, int maxDigitos, int& salida) {
    int n = 0, digitos = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && digitos < maxDigitos) {
        n = n * 10 + (t[i].unicode() - '0');
        ++i;
        ++digitos;
    }
    salida = n;
    return digitos > 0;
}
} // namespace

bool LeerFechaDeTexto(QStringView texto, FechaDeTexto& salida) {
    const QStringView t = SinBlancos(texto);
    qsizetype i = 0;
    int a = 0, b = 0, c = 0;
    if (!LeerEntero(t, i, 4, a) || i >= t.size()) return false;
    if (t[i] == u'/') {
        ++i;
        const qsizetype inicioB = i;
        if (!LeerEntero(t, i, 4, b)) return false;
        if (i == t.size()) { // m/yyyy
            if (a < 1 || a > 12 || i - inicioB != 4) return false;
            salida = {};
            salida.clase = FechaDeTexto::Clase::Mes;
            salida.mes = a;
            salida.anio = b;
            return true;
        }
        if (t[i] != u'/') return false;
        ++i;
        if (!LeerEntero(t, i, 4, c) || i != t.size()) return false;
        const QDate d(c, b, a);
        if (!d.isValid()) return false;
        salida = {};
        salida.clase = FechaDeTexto::Clase::Dia;
        salida.dia = d.toJulianDay();
        return true;
    }
    if (t[i] != u'-') return false;
    ++i;
    if (!LeerEntero(t, i, 2, b) || i >= t.size() || t[i] != u'-') return false;
    ++i;
    if (!LeerEntero(t, i, 2, c)) return false;
    const QDate d(a, b, c);
    if (!d.isValid()) return false;
    if (i == t.size()) {
        salida = {};
        salida.clase = FechaDeTexto::Clase::Dia;
        salida.dia = d.toJulianDay();
        return true;
    }
    if (t[i] != u' ' && t[i] != u'T') return false;
    ++i;
    int h = 0, m = 0, s = 0;
    if (!LeerEntero(t, i, 2, h) || i >= t.size() || t[i] != u':') return false;
    ++i;
    if (!LeerEntero(t, i, 2, m)) return false;
    if (i < t.size() && t[i] == u':') {
        ++i;
        if (!LeerEntero(t, i, 2, s)) return false;
    }
    int milis = 0;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        int frac = 0;
        const qsizetype inicio = i;
        if (!LeerEntero(t, i, 3, frac)) return false;
        for (qsizetype k = i - inicio; k < 3; ++k)
            frac *= 10;
        milis = frac;
        while (i < t.size() && t[i].isDigit())
            ++i;
    }
    if (i != t.size() || h > 23 || m > 59 || s > 59) return false;
    salida = {};
    salida.clase = FechaDeTexto::Clase::Momento;
    salida.ms = d.toJulianDay() * MsPorDia + ((h * 60 + m) * 60 + s) * 1000 + milis;
    return true;
}

} // namespace motor
