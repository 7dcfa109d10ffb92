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
// Throws plataforma::ErrorVB when the file cannot be written; a half-written file is never
// left behind. False when `avance` stopped it (an earlier file of that name stays as it was).
bool ExportarPdf(DocumentoReporte& documento, const QString& ruta, int desde = 0, int hasta = 0,
                 const AvanceSalida& avance = {});

// Prints pages [desde, hasta] (1-based; 0 = all) on a printer already set up (its page range
// and copies, when set, are honoured by the caller passing them here). Each page keeps its own
// orientation. Throws plataforma::ErrorVB when the printer cannot start.
void ImprimirDocumento(DocumentoReporte& documento, QPrinter& impresora, int desde = 0,
                       int hasta = 0);

} // namespace motor
