#pragma once
// The statement of the list dialog's re-query (F5). The typed text is a value, quoted as
// every value the system writes; "%", "_" and "*" stay wildcards on purpose. The new
// condition is joined to the statement's own as "WHERE (<its condition>) AND (<new>)", cut at
// the statement's top level (outside literals, comments and parentheses), so that an OR in
// the old condition or a WHERE inside a sub-query cannot widen the list again.
#include <QString>

namespace reconsulta {

struct PartesSentencia {
    QString base;      // up to WHERE (or up to the tail when there is no WHERE)
    QString condicion; // the WHERE condition without the word; empty when none
    QString cola;      // from the first GROUP BY, HAVING or ORDER BY to the end
};

PartesSentencia SepararSentencia(const QString& sql);

// The LIKE condition of a search box: `prefijo` qualifies the field ("v_ma_articulos."); with
// `contiene` the text is searched anywhere (its blanks match anything), otherwise at the
// start, with "*" as "%". `valorSQL` quotes a text as the data layer does.
QString CondicionBusqueda(const QString& prefijo, const QString& campo, const QString& texto,
                          bool contiene, QString (*valorSQL)(const QString&));

// The statement narrowed by `condicion`.
QString SentenciaConCondicion(const QString& sql, const QString& condicion);

// The qualifier of the field: "v_ma_articulos." or "stk_ma_articulos." when the statement's
// select list uses it, else "".
QString PrefijoCampo(const QString& sql);

} // namespace reconsulta
