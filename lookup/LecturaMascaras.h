#pragma once
// Reading the query-mask file consultas.qvx: fixed records of 1,202 bytes (title 100, table
// 100, column list 500, condition 500, CR LF), single-byte Windows text padded with blanks.
// The file is the program's own configuration; the lookup only reads it.
#include "core/ArchivoMascaras.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace consultas {

inline constexpr int LargoRegistroMascara = kLargoMascaraConsulta;

// One record as the lookup uses it: every field cleaned (characters 0 and 255 removed,
// blanks trimmed).
struct MascaraConsulta {
    QString titulo;
    QString tabla;
    QString columnas;
    QString condicion;
};

// One record's bytes; a shorter block (the file's trailing fragment) reads as if the missing
// bytes were zeros.
MascaraConsulta DecodificarMascara(const QByteArray& registro);

// Every record of the file, in file order; an absent or unreadable file gives none.
std::vector<MascaraConsulta> LeerMascaras(const QString& ruta);

// The first record whose table equals `tabla` (trimmed, letter case ignored); none when the
// file is absent, unreadable or has no such record.
std::optional<MascaraConsulta> BuscarMascara(const QString& ruta, const QString& tabla);

} // namespace consultas
