#pragma once
// The column-width file CONSULTASLEN.QVX of the program folder: one line a table, two quoted
// fields, the table name and its column widths in twips, each closed by "|":
//     "VT_CLIENTES","1440|4320|"
// The file is single-byte Windows text with CR LF line ends. Widths are read with "." or ","
// as the decimal mark and written with "."; twips stay the unit so files written by the
// suite's other programs keep their meaning.
#include "platform/util/ArchivoSeguro.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace anchos {

inline constexpr const char* NombreArchivoAnchos = "CONSULTASLEN.QVX";
// The reader's limit and the writer's: a save that would pass it is refused.
inline constexpr qint64 kLimiteArchivoAnchos = util::kLimiteArchivoPropio;

struct LineaAnchos {
    QString tabla;
    QString anchos; // the widths text as stored, "1440|4320|"
};

// The file's path in the program folder (an existing file of that name in any letter case
// is taken).
QString RutaArchivoAnchos();

// Every readable line of the file, in file order; a line that cannot be read is passed over.
// A missing file, or one that is not a regular file (a link, a FIFO) or is far too large,
// gives no lines.
std::vector<LineaAnchos> LeerArchivoAnchos(const QString& ruta);

// The widths of a widths text, up to the first one not closed by "|". A width that is no
// number of twips a column can have (garbage, negative, beyond the screen) is NaN: that
// column keeps its default width.
std::vector<double> AnchosDeTexto(const QString& anchos);
// Widths written as the file holds them: whole numbers without decimals, "." otherwise.
QString TextoDeAnchos(const std::vector<double>& anchosTwips);

// The widths of every line for `tabla` (letter case ignored), in file order: applied one
// after the other, the last line wins.
std::vector<std::vector<double>> AnchosDeTabla(const QString& ruta, const QString& tabla);

// Rewrites the file with the other tables' lines unchanged (byte for byte, unreadable ones
// too) and one line for `tabla` at the end, as util::CambiarArchivoPropio does: locked against
// other writers, a new file renamed over the old one (a reader never sees half a file), and
// refused when the file would pass kLimiteArchivoAnchos. False with the operator's message,
// naming the file, on failure; the old file is then untouched.
bool GrabarAnchosTabla(const QString& ruta, const QString& tabla,
                       const std::vector<double>& anchosTwips, QString* error = nullptr);

} // namespace anchos
