#pragma once
// The query-mask file consultas.qvx: fixed records of 1,202 single-byte (Windows-1252) bytes,
// no header: title (100), table or view (100), column list (500, each name followed by "|"
// and one more "|" first), extra WHERE condition (500), CR LF. Text fields are left-aligned,
// padded with blanks and cut at their width. The lookups take the first record whose table
// matches.
#include <QByteArray>
#include <QString>
#include <QVector>

struct TipoMascaraConsulta {
    QString Titulo;
    QString Tabla;
    QString Columnas;
    QString Condicion;
};

inline constexpr int kLargoMascaraConsulta = 1202;

// The record's 1,202 bytes.
QByteArray CodificarMascaraConsulta(const TipoMascaraConsulta& registro);
// A record read back; its fields keep their padding (callers trim as they compare).
// `bytes` shorter than a record reads as blanks.
TipoMascaraConsulta DecodificarMascaraConsulta(const QByteArray& bytes);

// The eleven default records, in file order.
QVector<TipoMascaraConsulta> MascarasPredeterminadas();

// The path of consultas.qvx: the program folder's (or, failing that, the per-user data
// folder's) existing file, else where the program writes its files.
QString RutaMascaraConsultas();

// Appends the default records to the file at `Ruta` after its whole records (a partial last
// record is overwritten), writing a new file beside it and renaming it over the old one, so
// no reader ever sees half a record and a failed write leaves the old file as it was; the
// read and the write are one cycle locked against other writers. Raises
// plataforma::ErrorVB 75, naming the file, when it cannot be written or when what stands at
// `Ruta` is not a regular file (a link, a FIFO) or cannot be read. Another writer of the
// folder is waited for a few seconds (then error 75 too); with `esperar` false, not at all:
// the file is left to that writer, and the result is false.
bool CrearMascaraConsultas(const QString& Ruta, bool esperar = true);

// True when the file, with every double quote removed from the path, can be opened for
// reading; a folder, a missing file, a link, a FIFO or an empty path gives False. Never
// raises and never waits.
bool ExisteArchivo(const QString& Ruta);
