#pragma once
// Tokenizer of SQL Server text: the one place that knows where literals, quoted names and
// comments begin and end. The dialect pass and the data layer's rewriting both work on its
// tokens, so nothing inside '…', N'…', "…", […] or a comment is ever touched.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace ado::dialecto {

enum class TipoToken : std::uint8_t {
    Espacio,        // blanks, tabs, CR, LF
    Comentario,     // -- to the end of the line, or /* … */ (nested, as SQL Server reads them)
    Palabra,        // bare name or keyword; also #temp names
    NombreCitado,   // "name"
    NombreCorchete, // [name]
    Cadena,         // 'text'
    CadenaN,        // N'text'
    Numero,         // 12, 1.5, .5, 1e3, 0x1F
    Fecha,          // #date# as VB writes it
    Variable,       // @name, @@name
    ParenAbre,
    ParenCierra,
    Coma,
    PuntoYComa,
    Punto,
    Operador // anything else: + - * / % = < > <= >= <> != || ...
};

// Keywords the pass acts on. A Palabra token carries the one it spells (Ninguna otherwise).
enum class Clave : std::uint8_t {
    Ninguna,
    // Statement starts.
    Alter,
    Begin,
    Commit,
    Create,
    Declare,
    Delete,
    Drop,
    Exec,
    Execute,
    Go,
    Grant,
    Insert,
    Print,
    Revoke,
    Rollback,
    Save,
    Select,
    Set,
    Truncate,
    Update,
    Use,
    With,
    // Other reserved words.
    After,
    All,
    And,
    As,
    Asc,
    Before,
    Between,
    By,
    Case,
    Collate,
    Conflict,
    Cross,
    Default,
    Desc,
    Distinct,
    Else,
    End,
    Escape,
    Except,
    Exists,
    For,
    From,
    Full,
    Group,
    Having,
    If,
    In,
    Inner,
    Instead,
    Intersect,
    Into,
    Is,
    Join,
    Left,
    Like,
    Not,
    Null,
    Of,
    On,
    Or,
    Order,
    Outer,
    Right,
    Table,
    Then,
    To,
    Trigger,
    Union,
    Values,
    When,
    Where,
    // Words that are not reserved but that the pass recognises.
    Convert,
    Dateadd,
    Datediff,
    Datename,
    Datepart,
    Dbo,
    Isnull,
    Nolock,
    Percent,
    Ties,
    Top,
    Tran,
    Transaction,
    Work
};

struct Token {
    TipoToken tipo = TipoToken::Espacio;
    Clave clave = Clave::Ninguna;
    int inicio = 0;
    int largo = 0;
};

// True for the keywords that can never be a column or table name in the system's text: they
// end an operand (the `+` rule) and never take part in a name.
bool EsReservada(Clave clave);

// Splits the text into tokens that cover it exactly, in order. Throws plataforma::ErrorVB
// (0x80040E14, native 102) on an unterminated literal, quoted name or comment, or on a #date#
// that is not a date.
std::vector<Token> Tokenizar(const QString& texto);

// True for a character that continues a name or keyword: letters, digits, "_", "@", "#",
// "$" (what makes a word of the code).
bool EsCaracterDeNombre(QChar c);

// The value of a 'text' or N'text' token (doubled quotes made single).
QString ValorCadena(QStringView texto, const Token& t);
// The name inside a [name] or "name" token (doubled closers made single).
QString ValorNombre(QStringView texto, const Token& t);
// The ISO text ('YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS', without quotes) of a Fecha token.
QString ValorFecha(QStringView texto, const Token& t);

// Throws the syntax error of the pass: plataforma::ErrorVB 0x80040E14, native 102, SQL state
// 42000, with this description.
[[noreturn]] void ErrorSintaxis(const QString& descripcion);

// Reads the inside of a #date# literal: month first (M/D/YYYY, as VB writes it; a month above
// 12 with a day up to 12 is read day first, as Jet does) or ISO (YYYY-MM-DD), optionally
// followed by a time H:MM[:SS] [AM|PM]. Empty when it is not a date.
QString FechaHashAIso(QStringView contenido);

// Reads the inside of a '…' literal that SQL Server takes for a date whatever the login's
// date format ('YYYYMMDD', 'YYYYMMDD hh:mm[:ss[.fff]]', 'YYYY-MM-DDThh:mm[:ss[.fff]]'), or that
// is the embedded store's own ISO text ('YYYY-MM-DD[ hh:mm[:ss[.fff]]]'). Returns the store's
// form ('YYYY-MM-DD' or 'YYYY-MM-DD hh:mm:ss[.fff]'), or empty when it is no valid date.
QString FechaLiteralAIso(QStringView contenido);

} // namespace ado::dialecto
