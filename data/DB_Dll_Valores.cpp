// Value quoting and ADO type tests of DB_Dll. Every value the data layer writes into a
// statement goes through ValorSQL and its helpers: quotes doubled inside '…', numbers with "."
// as decimal mark at full precision, dates as a literal that reads the same under any login
// date format, whatever the machine's locale.
#include "data/DB_Dll.h"

#include "core/TextoUtil.h"
#include "platform/util/LeerFecha.h"

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <initializer_list>

using plataforma::ErrorVB;
using textosql::ComillasSQL;
using textosql::FechaSQL;
using textosql::NumeroSQL;
namespace ErroresVB = plataforma::ErroresVB;

namespace {

// Accepts only the ASCII digits 0 to 9, which is what the numeric reading below needs; a digit
// from any other script ends the number.
bool esDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Raises VB's overflow error, naming the function it came from as its source.
[[noreturn]] void desbordamiento(const QString& origen) {
    throw ErrorVB(ErroresVB::Desbordamiento, QStringLiteral("Desbordamiento"), origen);
}

[[noreturn]] void tiposIncompatibles(const QString& origen) {
    throw ErrorVB(ErroresVB::TipoIncompatible, QStringLiteral("No coinciden los tipos"), origen);
}

// A default-constructed variant and a null one both count as null, so either gives "NULL", or "0"
// for the "@" form.
bool esNulo(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Bool and character types are left out on purpose: callers test Bool separately, and a character
// is handled as text.
bool esEntero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool esNumero(const QVariant& v) {
    return esEntero(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool esFecha(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// The exact SQL text of a number held by a variant (no detour through a locale or a double
// for integers).
QString textoNumero(const QVariant& v) {
    // Unsigned types go through toULongLong so that large values keep their digits:
    // 18446744073709551615 stays itself instead of turning into -1. Any type that is neither an
    // integer nor a Bool gives an empty string, which tells the callers to fall back.
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong ||
        v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::UShort)
        return QString::number(v.toULongLong());
    if (esEntero(v)) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// The ADO type code held by the argument of the type tests; false when it holds none.
bool codigoTipo(const QVariant& qtype, int& codigo) {
    // A null argument, or text such as "abc" that does not read as an integer, yields false. Every
    // type test then answers false for it.
    if (esNulo(qtype)) return false;
    bool ok = false;
    codigo = qtype.toInt(&ok);
    return ok;
}

bool tipoEntre(const QVariant& qtype, std::initializer_list<int> codigos) {
    int codigo = 0;
    if (!codigoTipo(qtype, codigo)) return false;
    for (int c : codigos)
        if (c == codigo) return true;
    return false;
}

} // namespace

// ---- Helpers ---------------------------------------------------------------------------------

DB_Dll::FormaFecha DB_Dll::FormaFechaDe(const ado::ConnectionPtr& destino) {
    // ISO literals are used only for an open connection whose origin is not "odbc". A null, closed
    // or ODBC connection gets the SQL Server form.
    if (destino && destino->State() == ado::adStateOpen &&
        destino->TipoOrigen() != QLatin1String("odbc"))
        return FormaFecha::Iso;
    return FormaFecha::SqlServer;
}

// Reads the leading number the way VB's Val does and drops whatever follows it. For example, with
// admiteComa, "  -12,5e2abc" gives entera "12", decimales "5" and exponente 2, so cifras is "125"
// and punto is 4. One zero is appended, making "1250", and the result is "-1250".
QString DB_Dll::NumeroInicialSQL(const QString& texto, bool admiteComa) {
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n && (texto[i] == QLatin1Char(' ') || texto[i] == QLatin1Char('\t')))
        ++i;
    bool negativo = false;
    if (i < n && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+')))
        negativo = texto[i++] == QLatin1Char('-');
    QString entera, decimales;
    while (i < n && esDigito(texto[i]))
        entera += texto[i++];
    // A point is always taken as the decimal mark. A comma counts only when admiteComa is set.
    if (i < n && (texto[i] == QLatin1Char('.') || (admiteComa && texto[i] == QLatin1Char(',')))) {
        ++i;
        while (i < n && esDigito(texto[i]))
            decimales += texto[i++];
    }
    // Text with no digits at all, such as "abc" or "-.", reads as zero.
    if (entera.isEmpty() && decimales.isEmpty()) return QStringLiteral("0");
    long long exponente = 0;
    // An exponent counts only when a digit follows the e and its optional sign. With "1e" or "1e+"
    // the exponent stays 0.
    if (i + 1 < n && (texto[i] == QLatin1Char('e') || texto[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool expNegativo = false;
        if (texto[j] == QLatin1Char('-') || texto[j] == QLatin1Char('+'))
            expNegativo = texto[j++] == QLatin1Char('-');
        if (j < n && esDigito(texto[j])) {
            while (j < n && esDigito(texto[j])) {
                // Further exponent digits are still consumed, but the value stops growing at about
                // 100000. This keeps the long long from overflowing and leaves the decision to the
                // magnitude bounds.
                if (exponente < 100000) exponente = exponente * 10 + texto[j].digitValue();
                ++j;
            }
            if (expNegativo) exponente = -exponente;
        }
    }
    // The digits as they were typed, with the decimal point moved by the exponent.
    QString cifras = entera + decimales;
    long long punto = entera.size() + exponente;
    qsizetype primera = 0;
    // Finds the first significant digit. If every digit is zero the result is "0", with no sign,
    // even for "-0.00".
    while (primera < cifras.size() && cifras[primera] == QLatin1Char('0'))
        ++primera;
    if (primera == cifras.size()) return QStringLiteral("0");
    // Beyond what a Double holds: VB's overflow, and nothing for a vanishing number.
    const long long magnitud = punto - primera;
    if (magnitud > 310) desbordamiento(QStringLiteral("Val"));
    if (magnitud < -324) return QStringLiteral("0");
    // Zeros are padded in front until the point falls inside the digits. For ".5e-2", punto is -2,
    // so cifras becomes "005" and the result is "0.005".
    if (punto <= 0) {
        cifras.prepend(QString(static_cast<qsizetype>(-punto), QLatin1Char('0')));
        punto = 0;
    } else if (punto > cifras.size()) {
        cifras.append(QString(static_cast<qsizetype>(punto - cifras.size()), QLatin1Char('0')));
    }
    QString parteEntera = cifras.left(static_cast<qsizetype>(punto));
    QString parteDecimal = cifras.mid(static_cast<qsizetype>(punto));
    // Leading zeros are stripped but one is kept, and trailing decimal zeros are dropped:
    // "007.500" becomes "7.5".
    while (parteEntera.size() > 1 && parteEntera[0] == QLatin1Char('0'))
        parteEntera.remove(0, 1);
    if (parteEntera.isEmpty()) parteEntera = QStringLiteral("0");
    while (!parteDecimal.isEmpty() && parteDecimal.endsWith(QLatin1Char('0')))
        parteDecimal.chop(1);
    QString resultado = parteEntera;
    if (!parteDecimal.isEmpty()) resultado += QLatin1Char('.') + parteDecimal;
    if (negativo) resultado.prepend(QLatin1Char('-'));
    // Catches values near the magnitude limit that still exceed a double's range.
    const double doble = resultado.toDouble();
    if (!std::isfinite(doble)) desbordamiento(QStringLiteral("Val"));
    // SQL Server reads at most 38 digits as an exact number; beyond that, a float literal.
    const qsizetype digitos =
        (parteEntera == QLatin1String("0") ? 0 : parteEntera.size()) + parteDecimal.size();
    return digitos > 38 ? NumeroSQL(doble) : resultado;
}

// Text is read without the comma as a decimal mark, so "1,5" gives 1. A Bool gives 1 or 0.
double DB_Dll::NumeroInicial(const QVariant& valor) {
    if (esNulo(valor)) return 0.0;
    if (esNumero(valor) || valor.typeId() == QMetaType::Bool) return valor.toDouble();
    // The text is in C notation: QString::toDouble does not read the machine's locale.
    return NumeroInicialSQL(valor.toString(), false).toDouble();
}

// Reads the text day first, accepting two-digit years and the compact form. Unreadable text raises
// a type mismatch. Whether the time is exactly midnight is passed on to FechaSQL.
QString DB_Dll::FechaClaveSQL(const QString& texto, FormaFecha forma) {
    util::FormasFecha formas;
    formas.anioCorto = true;
    formas.compacta = true;
    const auto leida = util::LeerFechaDiaPrimero(texto, formas);
    if (!leida) tiposIncompatibles(QStringLiteral("Fecha"));
    return FechaSQL(QDateTime(leida->fecha, leida->hora), leida->hora == QTime(0, 0), forma);
}

// "@" is the numeric context. Integers keep their exact digits, doubles go through NumeroSQL, and
// text is read from its leading number with a comma allowed: "3,50 kg" becomes "3.5".
QString DB_Dll::ValorSQL(const QVariant& valor, const QString& tipo, FormaFecha forma) {
    if (tipo == QLatin1String("@")) {
        if (esNulo(valor)) return QStringLiteral("0");
        const QString exacto = textoNumero(valor);
        if (!exacto.isEmpty()) return exacto;
        if (esNumero(valor)) return NumeroSQL(valor.toDouble());
        return NumeroInicialSQL(valor.toString(), true);
    }
    // Outside the "@" form, a null value becomes the NULL keyword.
    if (esNulo(valor)) return QStringLiteral("NULL");
    // A QDate is taken as midnight of that day.
    if (esFecha(valor)) {
        const QDateTime momento = valor.typeId() == QMetaType::QDate
                                      ? QDateTime(valor.toDate(), QTime(0, 0))
                                      : valor.toDateTime();
        return FechaSQL(momento, momento.time() == QTime(0, 0), forma);
    }
    QString texto = textoNumero(valor);
    if (texto.isEmpty()) texto = esNumero(valor) ? NumeroSQL(valor.toDouble()) : valor.toString();
    // In the quoted form, any value is accepted as text and escaped by ComillasSQL.
    if (tipo == QLatin1String("'")) return ComillasSQL(texto);
    // Outside quotes only a number may stand, read whole, or the server's clock getdate() (the
    // statement builders' own SQL): nothing that could widen a condition, start a statement
    // or call anything else.
    if (!esNumero(valor) && valor.typeId() != QMetaType::Bool) {
        static const QRegularExpression numero(
            QStringLiteral(R"(^ *[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)? *$)"));
        static const QRegularExpression llamada(QStringLiteral(R"(^ *getdate\(\) *$)"),
                                                QRegularExpression::CaseInsensitiveOption);
        // A matched number is rewritten in the canonical form, so "  1,5 " is sent as "1.5". Text
        // such as "1 OR 1=1" matches neither pattern.
        if (numero.match(texto).hasMatch()) return NumeroInicialSQL(texto, true);
        if (llamada.match(texto).hasMatch()) return texto;
        // Any other text used outside quotes is rejected with a type mismatch, for example "abc"
        // with an empty tipo.
        tiposIncompatibles(QStringLiteral("SQLValue"));
    }
    return texto;
}

// ---- Public members ----------------------------------------------------------------------------

QVariant DB_Dll::SQLValue2(const QVariant& Valor, const QString& Tipo) {
    return SQLValue(Valor, Tipo);
}

// The date form follows the state of gCnn at the moment of the call.
QVariant DB_Dll::SQLValue(const QVariant& Valor, const QString& Tipo) {
    return ValorSQL(Valor, Tipo, FormaFechaDe(gCnn));
}

// These tests answer false when the argument is null or does not hold an integer type code.
bool DB_Dll::adodate(const QVariant& Qtype) {
    return tipoEntre(Qtype, {ado::adDate, ado::adDBDate, ado::adDBTime, ado::adDBTimeStamp,
                             ado::adDBFileTime, ado::adFileTime});
}

bool DB_Dll::ADOText(const QVariant& Qtype) {
    return tipoEntre(Qtype, {ado::adBSTR, ado::adVarChar, ado::adLongVarChar, ado::adVarWChar,
                             ado::adLongVarWChar, ado::adWChar, ado::adChar});
}

// The result can be passed directly as ValorSQL's tipo: "'" gives a quoted value and "" gives a
// bare one.
QString DB_Dll::ADOComilla(const QVariant& Qtype) {
    return adodate(Qtype) || ADOText(Qtype) ? QStringLiteral("'") : QStringLiteral("");
}

bool DB_Dll::ADONumeric(const QVariant& Qtype) {
    return tipoEntre(Qtype,
                     {ado::adBigInt, ado::adDecimal, ado::adDouble, ado::adInteger, ado::adNumeric,
                      ado::adSingle, ado::adSmallInt, ado::adTinyInt, ado::adUnsignedBigInt,
                      ado::adUnsignedInt, ado::adUnsignedSmallInt, ado::adUnsignedTinyInt});
}

bool DB_Dll::ADOCurrency(const QVariant& Qtype) {
    return tipoEntre(Qtype, {ado::adCurrency});
}

bool DB_Dll::ADOBoolean(const QVariant& Qtype) {
    return tipoEntre(Qtype, {ado::adBoolean});
}

QString DB_Dll::Recortar(const QString& texto) {
    return RecortarBlancos(texto);
}
