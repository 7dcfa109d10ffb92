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

// ---- One statement ----------------------------------------------------------------------
// T-SQL needs no ";" between statements: a statement word anywhere in the code of a condition
// or a query starts another statement the server runs after it.

// True for a word (any case) that begins a statement of its own in SQL Server: the data
// manipulation and definition verbs, SET, USE, EXEC, the control-of-flow words (IF, WHILE,
// GOTO, RETURN, BEGIN, WAITFOR, ...), cursors and the administrative statements (BACKUP,
// KILL, DBCC, SHUTDOWN, ...). SELECT and WITH are among them: where a query may go on, the
// caller decides.
bool EsPalabraDeSentencia(const QString& palabra);

// Why `sql` is not one query as SQL Server would run it (empty when it is): it holds more
// statements than one as the store counts them (ado::ContarSentencias; SET options that mean
// nothing to the query are not counted), or a statement word that count does not cut at
// (WAITFOR, KILL, DBCC, IF, WHILE, RAISERROR, ...), outside literals, comments and delimited
// names, at any depth. Throws as the tokenizer does on text it cannot read.
QString FallaSentenciaUnica(const QString& sql);

// A recordset opens on one statement: a batch would run every statement before the one whose
// rows are shown, so a text that carries a second one (from a file anyone can edit) runs none
// of them. Throws plataforma::ErrorVB (0x80040E14, native 102) when FallaSentenciaUnica finds
// a fault.
void ExigirSentenciaUnica(const QString& sql);

// A batch in SQL Server style cut into statements for Oracle (see EjecutaLoteOracle).
QStringList CortarLoteOracle(const QString& lote);

} // namespace textosql
