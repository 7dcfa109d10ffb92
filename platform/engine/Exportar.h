#pragma once
// The report's rows as spreadsheet files users take into their own workbooks: every group
// header, detail, group total and grand total as one row, one sheet, numbers kept as numbers.
// Page breaks leave no trace (no repeated headings, no blank rows, no merged cells).
#include "platform/engine/ListaDibujo.h"
#include "platform/engine/Progreso.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace motor {

// The rows an Excel sheet holds.
inline constexpr int kFilasHojaXlsx = 1048576;

// An .xlsx workbook with one sheet named after the report. Numbers are numeric cells with the
// row's number format, dates are dates, group and total rows are bold, and the heading row is
// frozen. Rows beyond `filasPorHoja` (Excel's limit; tests pass fewer) go on in further
// sheets under the same heading. Sheet names are ones Excel accepts, each its own; text XML
// cannot hold shows as U+FFFD. Lays the whole report out first, then tells `avance` the rows
// written. Throws plataforma::ErrorVB naming the cause when the file cannot be written; a
// half-written file is never left behind. False when `avance` stopped it (an earlier file of
// that name stays as it was).
bool ExportarXlsx(DocumentoReporte& documento, const QString& ruta, const AvanceSalida& avance = {},
                  int filasPorHoja = kFilasHojaXlsx);

// A CSV file as Excel and LibreOffice read it on an Argentine desktop (see ContenidoCsv).
// Same failures as ExportarXlsx.
void ExportarCsv(DocumentoReporte& documento, const QString& ruta);

// The CSV bytes of `filas`. Spreadsheets set to es-AR expect ';' between fields and ',' as
// the decimal mark, and only detect UTF-8 (accents, "ñ") when the file starts with a BOM.
// Numbers carry the decimals of their format and no thousands separator, so they are read
// back as numbers and never as text or dates; a percentage format writes "12,50%". Dates are
// DD/MM/YYYY. Lines end in CRLF; a field with ';', '"', a line break or outer blanks is
// quoted with doubled quotes. A text starting with '=', '+', '-' or '@' is written after an
// apostrophe, so a spreadsheet shows it as text instead of running it as a formula.
QByteArray ContenidoCsv(const std::vector<FilaExportable>& filas);

} // namespace motor
