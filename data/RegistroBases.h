#pragma once
// The registry of known connections BASES.TXT: one record a line, five comma-separated fields
// (key, database, user, encoded password, server), in the suite's single-byte encoding.
//
// Fields are read as the suite's comma-separated input reads them: a field ends at a comma or
// at the end of the line, leading blanks are dropped, and a field that begins with a double
// quote runs to the closing quote. So the writer quotes a value that holds a comma and refuses
// one that no quoting can carry (a leading double quote, a double quote beside a comma, a
// line break): no value can shift the fields of its record or the next.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct RegistroBases {
    QString Nombre;   // the key: "DATABASE / SERVER"
    QString Base;     // database name
    QString Usuario;  // database login
    QString Password; // as Encriptar wrote it
    QString Servidor; // "#" first for Oracle; may end in ":" port
};

// The registry path of the writer; empty until its first write (tests may set it).
extern QString gRutaBasesRegistro;
// The port text the writer appends as ":" port; nothing in the program sets it.
extern QString gPuertoBasesRegistro;

// The registry this user's registrations go to: BASES.TXT in the program folder (an existing
// file of that name in any letter case) when a registration can keep that file's owner and
// mode; otherwise (another user's file in a shared folder, a read-only folder) the user's own
// BASES.TXT in the per-user data folder, and the shared file stays as it was.
QString RutaRegistroBases();
// The registry files this user reads, in order: the program folder's, then the user's own.
QStringList RutasRegistroBases();

// The key of a connection: database upper-cased and trimmed, " / ", server upper-cased and
// trimmed and cut before its first ":".
QString ClaveRegistroBases(const QString& base, const QString& servidor);

// One line read into its fields; missing fields are empty.
RegistroBases LeerLineaRegistro(const QString& linea);
// Every record of the file, in order; none when the file does not exist. ErrorVB 75, naming
// the file, when it exists but cannot be read, is not a regular file (a link, a FIFO) or is
// larger than kLimiteRegistroBases.
std::vector<RegistroBases> LeerRegistroBases(const QString& ruta);
// Every record of every file of RutasRegistroBases(), in that order; errors as above.
std::vector<RegistroBases> LeerRegistrosBases();

// The registry is a few lines (some hundreds would fit); a file far larger was not written by
// the program and is refused rather than read, so it cannot stall the dialog's list.
inline constexpr qint64 kLimiteRegistroBases = 64 * 1024;

// Why a value cannot be written as one field, for the operator; empty when it can (quoted
// when needed). Besides the quoting rules, every character must exist in Windows-1252.
QString MotivoNoRegistrable(const QString& valor);
// True when a value can be written as one field.
bool ValorRegistrable(const QString& valor);
// The value as written in a record: trimmed, quoted when it holds a comma. ErrorVB 5 when it
// cannot be written.
QString CampoRegistro(const QString& valor);

// Appends one record (the password encoded with Encriptar) to the registry path, at first
// RutaRegistroBases(); a new file is readable by its owner only, an existing one keeps its
// mode. The append completes or leaves the file as it was (a link or FIFO at the path is
// refused, never written through). Errors reach the caller as ErrorVB 75 naming the file; the
// result is empty.
QVariant AgregarConexionBases(const QString& Clave, const QString& Base, const QString& Usuario,
                              const QString& Password, const QString& Servidor,
                              const QString& Instancia, bool Oracle);
