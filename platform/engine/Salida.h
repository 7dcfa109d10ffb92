#pragma once
// The two paper outputs of a laid-out report, both drawn from the display list: a PDF file
// (text stays text, fonts embedded) and a printer. The preview, the engine's printer
// destination and the tests share them.
#include "platform/engine/ListaDibujo.h"
#include "platform/engine/Progreso.h"

#include <QString>

class QPrinter;

namespace motor {

// Writes pages [desde, hasta] (1-based, inclusive; 0 = from the first / to the last) of the
// report to a PDF file, laying the whole report out first, telling `avance` the pages drawn.
// Throws plataforma::ErrorVB, with a message naming the file, when it cannot be written or the
// path holds no regular file (a link, a FIFO); a half-written file is never left behind and an
// earlier file stays as it was. False when `avance` stopped it.
bool ExportarPdf(DocumentoReporte& documento, const QString& ruta, int desde = 0, int hasta = 0,
                 const AvanceSalida& avance = {});

// The whole report as a new PDF file that never replaces an earlier one: `ruta` when that name
// is free, else the first free "<base> (n).pdf" beside it. Returns the path written. Fails as
// ExportarPdf.
QString GuardarPdfNuevo(DocumentoReporte& documento, const QString& ruta);

// Prints pages [desde, hasta] (1-based; 0 = all) on a printer already set up (its page range
// and copies, when set, are honoured by the caller passing them here). Each page keeps its own
// orientation. Throws plataforma::ErrorVB when the printer cannot start.
void ImprimirDocumento(DocumentoReporte& documento, QPrinter& impresora, int desde = 0,
                       int hasta = 0);

} // namespace motor
