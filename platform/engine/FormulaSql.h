#pragma once
// A selection formula as a SQL condition with bound values, so that the database selects
// the records. The formula is split at its top-level "and"s; each part that translates
// goes into the WHERE text, each part that does not is handed back to be evaluated per
// record. The WHERE holds exactly the records for which those parts evaluate to true,
// nulls included (a null field selects nothing outside isnull), so that the engine's
// selection = WHERE plus the parts evaluated per record.
//
// Values never go into the text: every text, number and date is a "?" bound in
// `parametros`, in order. Field names come from the caller, or are checked as plain
// identifiers.
#include "platform/engine/FormulaArbol.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace motor {

enum class DialectoSql {
    SqlServer, // dates bound as QDate
    Sqlite,    // the embedded store; dates bound as ISO text "yyyy-MM-dd"
};

enum class TipoColumna { Desconocido, Texto, Numero, Fecha };

struct OpcionesTraduccion {
    DialectoSql dialecto = DialectoSql::SqlServer;
    // Collation written after each text comparison (the embedded store's collation that
    // compares as SQL Server does); empty: none.
    QString colacion;
    // The SQL text of {tabla.campo}; nullopt when the field is not in the query (the parts
    // that use it stay for evaluation). Unset: "[tabla].[campo]" (SQL Server) or
    // "\"tabla\".\"campo\"" (embedded store), for plain identifiers only.
    std::function<std::optional<QString>(const QString& tabla, const QString& campo)> columna;
    // The type of a column, when known: a date column against a month text "m/yyyy" or a
    // day "d/m/yyyy" becomes a range of dates.
    std::function<TipoColumna(const QString& tabla, const QString& campo)> tipoColumna;
    // Named formulas that {@Nombre} may use.
    const ConjuntoFormulas* formulas = nullptr;
};

struct ParteSinTraducir {
    ArbolFormula arbol; // the part, to compile and evaluate per record
    QString texto;      // its text in the formula
    QString motivo;     // why it stayed out of the SQL
};

struct TraduccionSql {
    QString where; // without "WHERE"; empty when no part translated
    QVariantList parametros;
    std::vector<ParteSinTraducir> pendientes;
    bool Completa() const { return pendientes.empty(); }
};

// Throws plataforma::ErrorVB (ErrorEnFormula) only when the formula cannot be read.
TraduccionSql TraducirSeleccion(const QString& formula,
                                const OpcionesTraduccion& opciones = OpcionesTraduccion());

// A LIKE pattern of the formula ("*", "?") as SQL's ("%", "_"), with the characters that
// are special to SQL ("%", "_", "[" and "\") escaped by "\"; `escapar` tells whether any
// was, and so whether the LIKE needs ESCAPE '\'.
QString PatronSql(const QString& patron, bool* escapar = nullptr);

} // namespace motor
