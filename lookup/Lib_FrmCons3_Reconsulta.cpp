/*
 * Splits a statement at its top-level WHERE and at its first top-level GROUP BY, ORDER BY or
 * HAVING, then rebuilds it with an extra LIKE condition ANDed to the old one. The scan runs on
 * textosql::SoloCodigo(sql), but the offsets it finds cut the original sql, so that text must keep
 * the statement's positions.
 */
#include "lookup/Lib_FrmCons3_Reconsulta.h"

#include "data/TextoSQL.h"
#include "platform/ado/Tokenizador.h"

namespace reconsulta {

namespace {

// The word of the code starting at `i` (letters, digits, "_").
QString PalabraEn(const QString& codigo, qsizetype i) {
    qsizetype f = i;
    // At a non-name character or at the end, the word is empty.
    while (f < codigo.size() && ado::dialecto::EsCaracterDeNombre(codigo[f]))
        ++f;
    return codigo.mid(i, f - i);
}

// After the word at `i` of length `n`, blanks and then "BY".
bool SigueBy(const QString& codigo, qsizetype i, qsizetype n) {
    qsizetype j = i + n;
    // ORDER and BY may be separated by any whitespace, line breaks included.
    while (j < codigo.size() && codigo[j].isSpace())
        ++j;
    return PalabraEn(codigo, j).compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0;
}

QString SinBlancosFinales(QString t) {
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

} // namespace

PartesSentencia SepararSentencia(const QString& sql) {
    const QString codigo = textosql::SoloCodigo(sql);
    qsizetype donde = -1, cola = -1;
    int nivel = 0;
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar c = codigo[i];
        // Counting parentheses skips words inside sub-queries and calls; an unmatched ')' never
        // drives the level below zero.
        if (c == QLatin1Char('(')) {
            ++nivel;
            continue;
        }
        if (c == QLatin1Char(')')) {
            if (nivel > 0) --nivel;
            continue;
        }
        if (nivel > 0 || !ado::dialecto::EsCaracterDeNombre(c)) continue;
        // Only word starts count, so a name such as MY_WHERE is not taken for WHERE.
        if (i > 0 && ado::dialecto::EsCaracterDeNombre(codigo[i - 1])) continue;
        const QString palabra = PalabraEn(codigo, i);
        if (donde < 0 && palabra.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0) {
            donde = i;
        } else if ((palabra.compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0 &&
                    SigueBy(codigo, i, palabra.size())) ||
                   (palabra.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0 &&
                    SigueBy(codigo, i, palabra.size())) ||
                   palabra.compare(QLatin1String("HAVING"), Qt::CaseInsensitive) == 0) {
            // The first tail keyword ends the scan, so a WHERE after it is never taken.
            cola = i;
            break;
        }
        // Skips the rest of the word so its inner letters are not scanned.
        i += palabra.size() - 1;
    }
    PartesSentencia p;
    const qsizetype finCuerpo = cola < 0 ? sql.size() : cola;
    if (cola >= 0) p.cola = sql.mid(cola);
    if (donde >= 0) {
        p.base = sql.left(donde);
        // Skips the five letters of WHERE: "SELECT a FROM t WHERE x=1 ORDER BY a" gives condition
        // "x=1" and tail "ORDER BY a".
        p.condicion = sql.mid(donde + 5, finCuerpo - donde - 5).trimmed();
    } else {
        p.base = sql.left(finCuerpo);
    }
    return p;
}

QString CondicionBusqueda(const QString& prefijo, const QString& campo, const QString& texto,
                          bool contiene, QString (*valorSQL)(const QString&)) {
    QString patron;
    if (contiene) {
        QString valor = texto;
        // Blanks become %, so typed words match in order with anything between: "tor rojo" gives
        // %tor%rojo%.
        valor.replace(QLatin1Char(' '), QLatin1Char('%'));
        patron = QLatin1Char('%') + valor + QLatin1Char('%');
    } else {
        QString valor = texto;
        // At the start, "*" is the wildcard: "ab*c" gives ab%c%.
        valor.replace(QLatin1Char('*'), QLatin1Char('%'));
        patron = valor + QLatin1Char('%');
    }
    // A field name that is not a plain identifier (an alias with blanks) is delimited.
    QString nombre = campo.trimmed();
    bool simple = !nombre.isEmpty();
    for (QChar c : nombre)
        if (!ado::dialecto::EsCaracterDeNombre(c)) simple = false;
    if (!simple)
        nombre = QLatin1Char('[') + nombre.replace(QLatin1Char(']'), QLatin1String("]]")) +
                 QLatin1Char(']');
    return prefijo + nombre + QLatin1String(" like ") + valorSQL(patron);
}

QString SentenciaConCondicion(const QString& sql, const QString& condicion) {
    const PartesSentencia p = SepararSentencia(sql);
    // Trailing blanks are dropped so exactly one blank comes before WHERE.
    QString nueva = SinBlancosFinales(p.base);
    if (p.condicion.isEmpty()) {
        nueva += QLatin1String(" WHERE ") + condicion;
    } else {
        nueva += QLatin1String(" WHERE (") + p.condicion + QLatin1String(") AND (") + condicion +
                 QLatin1Char(')');
    }
    // The tail goes back after the condition, so ORDER BY still ends the statement.
    if (!p.cola.isEmpty()) nueva += QLatin1Char(' ') + p.cola;
    return nueva;
}

QString PrefijoCampo(const QString& sql) {
    QString prefijo;
    if (textosql::ContieneEnCodigo(sql, QStringLiteral("stk_ma_articulos.")))
        prefijo = QStringLiteral("stk_ma_articulos.");
    // Both are looked for, and v_ma_articulos. wins when the statement uses both.
    if (textosql::ContieneEnCodigo(sql, QStringLiteral("v_ma_articulos.")))
        prefijo = QStringLiteral("v_ma_articulos.");
    return prefijo;
}

} // namespace reconsulta
