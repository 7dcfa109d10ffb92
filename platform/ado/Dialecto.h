#pragma once
// The SQL Server dialect on the embedded store: a token-aware pass that turns the SQL Server
// text the system writes into SQLite statements, and the functions and collation that make
// SQLite answer as SQL Server does.
#include <QString>
#include <QVariantList>
#include <QVector>

struct sqlite3;

namespace ado {

// Name of the collation that compares text as SQL Server's default: letter case ignored
// (beyond ASCII: "á" = "Á"), trailing blanks ignored, accents kept.
inline constexpr const char* ColacionSqlServer = "SQLSERVER";

// Table of the embedded store that keeps the stored procedures:
//   RP_PROCEDIMIENTOS(NOMBRE TEXT PRIMARY KEY COLLATE SQLSERVER, CUERPO TEXT NOT NULL)
// CUERPO is SQLite text (it does not go through the dialect pass): statements separated by
// ";", with the arguments of EXEC as ?1, ?2, ... bound by position.
inline constexpr const char* TablaProcedimientos = "RP_PROCEDIMIENTOS";

struct SentenciaSqlite {
    enum class Clase {
        Sql,       // `sql` holds one SQLite statement
        Exec,      // run the stored procedure `procedimiento` with `argumentos`
        Comenzar,  // BEGIN TRANSACTION
        Confirmar, // COMMIT TRANSACTION
        Deshacer   // ROLLBACK TRANSACTION
    };
    Clase clase = Clase::Sql;
    QString sql;
    QString procedimiento;
    QVariantList argumentos;
};

// Splits a SQL Server batch into statements and translates each. Statements that mean
// nothing here (SET NOCOUNT, GO, empty ones) are dropped. Throws plataforma::ErrorVB
// (0x80040E14, native 102) on text it cannot read, such as an unterminated literal.
QVector<SentenciaSqlite> TraducirSqlServer(const QString& texto);

// How many statements TraducirSqlServer makes of the text, those that mean nothing here not
// counted, without translating them. Throws as the tokenizer does on text it cannot read.
int ContarSentencias(const QString& texto);

// Registers on one SQLite connection the collation above, a case-insensitive LIKE beyond
// ASCII, and the SQL Server functions the system writes (getdate, len, charindex, year,
// month, day, dateadd, datediff, convert, ...). getdate() reads the platform clock.
// Returns SQLITE_OK or the first failing SQLite code.
int RegistrarExtensionesSqlite(sqlite3* db);

} // namespace ado
