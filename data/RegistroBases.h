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

// BASES.TXT in the program folder (an existing file of that name in any letter case).
QString RutaRegistroBases();

// The key of a connection: database upper-cased and trimmed, " / ", server upper-cased and
// trimmed and cut before its first ":".
QString ClaveRegistroBases(const QString& base, const QString& servidor);

// One line read into its fields; missing fields are empty.
RegistroBases LeerLineaRegistro(const QString& linea);
// Every record of the file, in order; none when the file does not exist. ErrorVB 75 when it
// exists but cannot be read.
std::vector<RegistroBases> LeerRegistroBases(const QString& ruta);

// True when a value can be written as one field (quoted when needed).
bool ValorRegistrable(const QString& valor);
// The value as written in a record: trimmed, quoted when it holds a comma. ErrorVB 5 when it
// cannot be written.
QString CampoRegistro(const QString& valor);

// Appends one record (the password encoded with Encriptar); the file is created readable by
// its owner only. Errors reach the caller; the result is empty.
QVariant AgregarConexionBases(const QString& Clave, const QString& Base, const QString& Usuario,
                              const QString& Password, const QString& Servidor,
                              const QString& Instancia, bool Oracle);
