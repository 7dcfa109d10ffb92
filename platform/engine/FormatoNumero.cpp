/*
 * Prints numbers the Argentine way. Formatear rounds to the requested decimals, writes the number
 * with a '.' decimal point, splits off the fraction, puts '.' between the integer's thousands and
 * joins the parts with ','. FormatoImporte keeps both decimals, while FormatoCantidad drops
 * trailing zeros.
 */
#include "platform/engine/FormatoNumero.h"

#include <cmath>

namespace motor {

namespace {

// Inserts dots from the right, every three digits. Example: "-1234567" becomes "-1.234.567", and
// the loop stops before a leading dot.
QString ConMiles(QString entero) {
    const bool negativo = entero.startsWith(u'-');
    if (negativo) entero.remove(0, 1);
    for (int i = int(entero.size()) - 3; i > 0; i -= 3)
        entero.insert(i, u'.');
    return negativo ? u'-' + entero : entero;
}

QString Formatear(double valor, int decimales, bool recortar) {
    // NaN or infinity prints as an empty text.
    if (!std::isfinite(valor)) return QString();
    const double redondo =
        std::round(valor * std::pow(10.0, decimales)) / std::pow(10.0, decimales);
    // A result that rounds to zero is written as 0.0, so -0.004 gives "0,00" rather than "-0,00".
    QString t = QString::number(redondo == 0 ? 0.0 : redondo, 'f', decimales);
    QString entero = t, fraccion;
    if (const int punto = int(t.indexOf(u'.')); punto >= 0) {
        entero = t.left(punto);
        fraccion = t.mid(punto + 1);
    }
    // Example: 12.5 gives "12,5", and 12 gives "12" with no comma.
    if (recortar)
        while (fraccion.endsWith(u'0'))
            fraccion.chop(1);
    return fraccion.isEmpty() ? ConMiles(entero) : ConMiles(entero) + u',' + fraccion;
}

} // namespace

QString FormatoImporte(double valor) {
    return Formatear(valor, 2, false);
}
QString FormatoCantidad(double valor) {
    return Formatear(valor, 2, true);
}

} // namespace motor
