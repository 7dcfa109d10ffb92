#pragma once
// Where the program keeps the files it writes beside itself (the query-mask file, the
// column widths, ...). An installed program folder is often read-only: then those files go
// to one per-user data folder, and readers look in both places.
#include <QString>

namespace util {

// The per-user data folder of the program: "rp_tolvexa" under the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). Not created here.
QString CarpetaDatosUsuario();

// The folder the program writes its own files to, without a trailing separator: the
// program folder when a file can be created in it, else the per-user data folder (created
// when missing).
QString CarpetaEscrituraPrograma();

// The full path to write the file `nombre` to: CarpetaEscrituraPrograma() and the name.
QString RutaEscrituraPrograma(const QString& nombre);

// The full path to read the file `nombre` from: the program folder's file when it exists,
// else the per-user data folder's, names matched without regard to case; when neither
// exists, the path RutaEscrituraPrograma gives.
QString RutaLecturaPrograma(const QString& nombre);

} // namespace util
