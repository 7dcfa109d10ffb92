#pragma once
// The statements of a lookup, one builder per route, as pure functions of their inputs: the
// facade gathers the inputs (settings, mask record, probed fields) and shows the result.
#include "lookup/LecturaMascaras.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace consultas {

// Only a text that starts with "SELECT " (any case, after leading blanks) is a statement;
// anything else is a table or view name.
bool EsSentencia(const QString& sql);

// A table or view name that may be written into a statement, as the tokenizer reads it: one
// to four names joined by "." (server, database, owner, object), each a bare word that is no
// keyword, a [name], a "name" or an @name; nothing else, not even a blank.
bool EsNombreTabla(const QString& nombre);
// What the operator reads when a lookup is asked for a table whose name is not one.
QString AvisoNombreTabla(const QString& tabla);
// A column as a mask or a search column names it: a name, optionally after its table's name
// and "."; or "*".
bool EsNombreColumna(const QString& nombre);

// Why a condition (a mask's, or a caller's extra condition) is not one boolean expression
// that stays inside the statement's WHERE: a statement separator, a comment, parentheses that
// do not pair, a word that starts another statement (textosql::EsPalabraDeSentencia: T-SQL
// needs no ";" before it; a SELECT only opens a sub-query, inside parentheses, and a WITH
// inside one may carry its table hints, WITH TIES, WITH ROLLUP or WITH CUBE), or a word that
// would end the WHERE clause outside a sub-query. Empty when it is one. A leading WHERE is allowed
// (callers may hand the condition with it).
QString FallaCondicion(const QString& condicion);

// The caller's extra condition: a trimmed text longer than one character that does not
// start with "(" is wrapped as " (" + where + ") ".
QString EnvolverCondicion(const QString& where);

// The row limit from the setting TopConsArt: its leading number rounded half to even;
// below 1 or not a number gives 1000.
int LimiteFilas(const QString& topConsArt);

// The outcome of a route: the statement and the search column it settled on.
struct SentenciaConsulta {
    QString texto;
    QString campoBusqueda;
    // The mask names fewer than two columns and no search column was given: the lookup
    // cannot be shown until the mask is configured.
    bool faltaConfigurar = false;
    // Why the mask cannot be used (a column that is not a name, a condition that is not one
    // expression); empty when it can. No statement is built then.
    QString rechazo;
};

// Given-statement route: V_MA_ARTICULOS becomes VT_MA_ARTICULOS, and a non-blank `where`
// (already wrapped) joins the statement's own condition with AND, before its top-level
// GROUP BY / ORDER BY.
QString SentenciaDada(const QString& sql, const QString& where);
// The joining alone: `condicion` added to the statement's own top-level WHERE with AND (both
// conditions kept whole in parentheses, so that an OR in either cannot reach past the AND), or
// as a new WHERE, before its top-level GROUP BY / ORDER BY; literals and comments never
// match. A condition that starts with WHERE loses it.
QString AgregarCondicion(const QString& sql, const QString& condicion);

// Mask route, for the record that matched. Empty entries of the column list (a list that
// begins with two "|") are left out of the statement; an empty first entry still means no
// search column.
SentenciaConsulta SentenciaMascara(const MascaraConsulta& mascara, int filas,
                                   const QString& campoBusqueda, const QString& where);

// Automatic route. The fixed column sets of a few tables ("Descripcion,IdUnidad," and the
// like, with their search column); none for any other name.
struct ColumnasFijas {
    QString columnas;
    QString campoBusqueda;
};
std::optional<ColumnasFijas> ColumnasFijasDe(const QString& tabla);
// The column list of a probe: the fields taken, last first, each followed by ","; the
// search column it chooses (unchanged when no field chooses one).
QString ColumnasSondeo(const QString& tabla, const QStringList& campos, QString& campoBusqueda);
// The statement over `tabla` with a column list as the two functions above give it.
SentenciaConsulta SentenciaAutomatica(const QString& tabla, int filas, const QString& columnas,
                                      const QString& campoBusqueda, const QString& where);

} // namespace consultas
