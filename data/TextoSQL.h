#pragma once
// A statement cut into its pieces the way SQL Server reads it: code, quoted literals
// ('…', N'…'), comments (-- …, /* … */) and delimited identifiers ([…], "…"). Every rewriting
// of the data layer goes through it, so that what a user typed inside a literal or a comment
// is never matched, rewritten or taken for a marker.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QDateTime;

namespace textosql {

// ---- Values and names written into statements --------------------------------------------
// The data layer's one quoting: every value the system writes into SQL text goes through
// these (or DB_Dll::SQLValue, which uses them), whatever the machine's locale.

// How dates are written: SQL Server reads 'YYYYMMDD' the same under any login date format;
// the embedded store (and Oracle's rewriting) compare ISO 'YYYY-MM-DD' texts.
enum class FormaFecha { SqlServer, Iso };

// '…' with inner quotes doubled.
QString ComillasSQL(const QString& texto);
// "." as decimal mark, the shortest text that reads back as the same Double; a value that is
// not finite raises plataforma::ErrorVB 6 (overflow).
QString NumeroSQL(double valor);
// A date literal; with `soloFecha` without its time, otherwise with seconds (and
// milliseconds when there are any).
QString FechaSQL(const QDateTime& momento, bool soloFecha, FormaFecha forma);
// A table or column name as given, when it is one: names of letters, digits, "_" and "@",
// bare or wholly in brackets, joined by "."; anything else raises plataforma::ErrorVB 5.
const QString& NombreSQL(const QString& nombre);

// ---- Statements as SQL Server reads them --------------------------------------------------

struct Trozo {
    enum Clase { Codigo, Literal, Comentario, Corchetes, Comillas };
    Clase clase = Codigo;
    QString texto; // with its delimiters
};

std::vector<Trozo> Trocear(const QString& sql);
QString Unir(const std::vector<Trozo>& trozos);

// The statement with the inside of literals, comments and delimited identifiers blanked:
// same length, so positions found in it are positions in the statement.
QString SoloCodigo(const QString& sql);

// Every word of the code (a name, keyword or @variable token), and (with `delimitados`) the
// name inside a delimited identifier, passed through `f`; what `f` returns takes its place
// (the delimiters stay).
QString TransformarPalabras(const QString& sql,
                            const std::function<QString(const QString& palabra)>& f,
                            bool delimitados = true);
// Calls `f` for every word of the code and every delimited name; stops when it returns true.
bool AlgunaPalabra(const QString& sql, const std::function<bool(const QString& palabra)>& f);

// Text searched and replaced in the code only, without regard to case.
bool ContieneEnCodigo(const QString& sql, const QString& buscar);
QString ReemplazarEnCodigo(const QString& sql, const QString& buscar, const QString& por);
// A regular expression (case-insensitive) replaced in the code pieces only.
QString ReemplazarPatronEnCodigo(const QString& sql, const QString& patron, const QString& por);

// "@Admin_Name" marks a name that reads the unrestricted object for any user: the marker
// of a word, the name without it, and the statement without its markers.
bool EsMarcaAdmin(const QString& palabra);
QString SinMarcaAdmin(const QString& palabra);
bool TieneMarcaAdmin(const QString& sql);
QString QuitarMarcasAdmin(const QString& sql);

// A batch in SQL Server style cut into statements for Oracle (see EjecutaLoteOracle).
QStringList CortarLoteOracle(const QString& lote);

} // namespace textosql
