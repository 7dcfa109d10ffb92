#include "platform/ado/Ado.h"

namespace ado {

namespace {
// Reads a value that starts at `i` (blanks before it already skipped): braced ({...} with
// "}}" for a literal "}"), quoted ("..." or '...' with the quote doubled), or plain up to
// the next ";".
QString leerValor(const QString& cadena, qsizetype& i) {
    const qsizetype n = cadena.size();
    if (i < n && (cadena[i] == u'{' || cadena[i] == u'"' || cadena[i] == u'\'')) {
        const QChar cierre = cadena[i] == u'{' ? u'}' : cadena[i];
        QString valor;
        ++i;
        while (i < n) {
            if (cadena[i] == cierre) {
                if (i + 1 < n && cadena[i + 1] == cierre) {
                    valor += cierre;
                    i += 2;
                    continue;
                }
                ++i;
                // Anything after the closing mark up to ";" is ignored.
                while (i < n && cadena[i] != u';')
                    ++i;
                return valor;
            }
            valor += cadena[i++];
        }
        return valor; // unterminated: the rest of the string is the value
    }
    const qsizetype inicio = i;
    while (i < n && cadena[i] != u';')
        ++i;
    return cadena.mid(inicio, i - inicio).trimmed();
}
} // namespace

QMap<QString, QString> AnalizarCadenaConexion(const QString& cadena) {
    QMap<QString, QString> claves;
    const qsizetype n = cadena.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (cadena[i] == u';' || cadena[i].isSpace()))
            ++i;
        if (i >= n) break;
        const qsizetype inicioClave = i;
        while (i < n && cadena[i] != u'=' && cadena[i] != u';')
            ++i;
        const QString clave = cadena.mid(inicioClave, i - inicioClave).trimmed().toUpper();
        if (i >= n || cadena[i] == u';') continue; // a key without "=" carries nothing
        ++i;                                       // the "="
        while (i < n && cadena[i].isSpace() && cadena[i] != u';')
            ++i;
        const QString valor = leerValor(cadena, i);
        // The first occurrence wins, as with OLE DB and ODBC strings.
        if (!clave.isEmpty() && !claves.contains(clave)) claves.insert(clave, valor);
    }
    return claves;
}

QString ValorOdbc(const QString& valor) {
    const bool braces = valor.contains(u';') || valor.contains(u'{') || valor.contains(u'}') ||
                        valor.contains(u'=') ||
                        (!valor.isEmpty() && (valor.front().isSpace() || valor.back().isSpace()));
    if (!braces) return valor;
    QString escapado = valor;
    escapado.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + escapado + u'}';
}

} // namespace ado
