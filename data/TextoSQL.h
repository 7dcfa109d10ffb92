#pragma once
// A statement cut into its pieces the way SQL Server reads it: code, quoted literals
// ('…', N'…'), comments (-- …, /* … */) and delimited identifiers ([…], "…"). Every rewriting
// of the data layer goes through it, so that what a user typed inside a literal or a comment
// is never matched, rewritten or taken for a marker.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace textosql {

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

// A character of a word (identifiers, keywords, variables, numbers).
bool EsLetraPalabra(QChar c);

// Every word of the code, and (with `delimitados`) the name inside a delimited identifier,
// passed through `f`; what `f` returns takes its place (the delimiters stay).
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

// A batch in SQL Server style cut into statements for Oracle (see EjecutaLoteOracle).
QStringList CortarLoteOracle(const QString& lote);

} // namespace textosql
