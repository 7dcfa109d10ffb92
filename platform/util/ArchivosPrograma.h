#pragma once
// Where the program keeps the files it writes beside itself (the query-mask file, the
// column widths, ...). An installed program folder is often read-only: then those files go
// to one per-user data folder, and readers look in both places.
//
// Also the start-up's sweep of what writers killed mid-write left of those files.
#include <QString>
#include <QStringList>

namespace util {

// The per-user data folder of the program: "rp_tolvexa" under the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). Not created here.
QString CarpetaDatosUsuario();

// Makes the folder `ruta` when missing: its missing parents as usual, the folder itself
// readable by its owner only, as a per-user folder should be (nobody else can then open it,
// nor hold the lock of its read-change-write cycles). A folder already there is left as it
// is. False when the folder is not there afterwards.
bool CrearCarpetaPrivada(const QString& ruta);

// The folder the program writes its own files to, without a trailing separator: the
// program folder when a file can be created in it, else the per-user data folder (created
// when missing).
QString CarpetaEscrituraPrograma();

// The full path to write the file `nombre` to: CarpetaEscrituraPrograma() and the name.
QString RutaEscrituraPrograma(const QString& nombre);

// The full path to read the file `nombre` from: the program folder's file when it exists
// and this user may read it, else the per-user data folder's, names matched without regard to
// case. When neither exists, the path RutaEscrituraPrograma gives; when only a program
// folder's file this user may not read exists (another user's, in a shared folder), the
// per-user data folder's path (the folder made), so that user keeps a file of his own.
QString RutaLecturaPrograma(const QString& nombre);

// A file of the program folder that other users may share (the connection registry): the
// path this user's change goes to. The program folder's file when a new one can be placed
// there with its owner and mode kept: it is this user's own, of the group a new file of his
// there gets, and the folder takes a new file. Otherwise (another user's file, a file of a
// group of readers, a read-only folder) the per-user data folder's, made when
// missing, so the shared file stays exactly as it was for those who read it. With no file in
// the program folder, the per-user file when it exists, else RutaEscrituraPrograma.
QString RutaEscrituraCompartida(const QString& nombre);

// Every file this user reads `nombre` from, in order: the program folder's when it exists and
// is readable (a link or FIFO there only when the user has no file of his own), then the
// per-user data folder's when it exists.
QStringList RutasLecturaCompartida(const QString& nombre);

// The program's own files by name: those beside the program (or in the per-user data folder)
// and the user's settings files.
QStringList ArchivosPropiosPrograma();

// Removes the intermediate files of the program's own files that no live writer holds (a
// writer killed mid-write left them); the number removed.
int LimpiarIntermediosPrograma();

} // namespace util
