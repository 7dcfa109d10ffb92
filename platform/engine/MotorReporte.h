#pragma once
// The report engine as a report form drives it: one object per form, told by role what to
// run (a template file, a record-selection formula, a connection, named formulas, sort
// fields) and where to (a window, the printer, a PDF file), then run.
//
// Contract:
// - The connection is a handle of the database layer, never a text carrying a password.
// - Formula entries are "Name=value": the name before the first "=", trimmed, matched with
//   the template's formulas without regard to case. An empty entry keeps the template's own
//   formula. A name the template lacks is a warning (a failure in strict mode).
// - Every failure is a plataforma::ErrorVB with one of the numbers below and a message that
//   names the template (and the formula, when one is at fault); the engine never ends the
//   program and never shows a box itself.
// - Every setting stays set between runs, as on a report control; each run reads the data
//   afresh.
#include "platform/ado/Ado.h"
#include "platform/engine/ListaDibujo.h"
#include "platform/ui/ErrorVB.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

namespace motor {

// Error numbers of the engine (the formula language's own is ErrorEnFormula, 20515).
namespace ErroresMotor {
constexpr long PlantillaInexistente = 20504;    // no template file of that name
constexpr long NombrePlantillaInvalido = 20505; // a path separator or ".." in the name
constexpr long FormulaDesconocida = 20510;      // strict mode: a formula the template lacks
constexpr long IndiceFueraDeRango = 20512;      // formula or sort entry outside 0..31
constexpr long PlantillaInvalida = 20525;       // the template file cannot be read
constexpr long SinConexion = 20532;             // no open connection
constexpr long DestinoInvalido = 20540;         // unknown destination, or no file for PDF
constexpr long ErrorDeSalida = 20545;           // the printer or the file cannot be written
constexpr long ErrorDeDatos = 20599;            // the database refused the report's statement
} // namespace ErroresMotor

enum class DestinoReporte : int {
    Ventana = 0,    // shown through the window hook
    Impresora = 1,  // the default printer (a PDF printer where none is installed)
    ArchivoPdf = 2, // ArchivoDestino()
};

// What the window hook is told besides the document.
struct OpcionesVentana {
    bool maximizada = false; // EstadoVentana() == 2
    bool conBotones = true;  // the preview's buttons (print, export, ...) on
    QString titulo;
};

class MotorReporte {
public:
    static constexpr int CantidadFormulas = 32;
    static constexpr int CantidadOrden = 32;

    MotorReporte();
    ~MotorReporte();
    MotorReporte(const MotorReporte&) = delete;
    MotorReporte& operator=(const MotorReporte&) = delete;

    // ---- What to run -----------------------------------------------------------------
    // The template: a full path (its folder is where the file is looked up) or a bare name,
    // looked up in CarpetaPlantillas(). The file name is matched without regard to case; an
    // extension ".rpt" names the template of the same base name. When a template folder is
    // set, a path must lie in that folder: a name that climbs out of it is refused.
    void FijarArchivoReporte(const QString& archivo) { archivo_ = archivo; }
    QString ArchivoReporte() const { return archivo_; }
    void FijarCarpetaPlantillas(const QString& carpeta) { carpeta_ = carpeta; }
    QString CarpetaPlantillas() const { return carpeta_; }

    void FijarFormulaSeleccion(const QString& formula) { seleccion_ = formula; }
    QString FormulaSeleccion() const { return seleccion_; }

    // The open connection the engine reads through (the program's own).
    void FijarConexion(ado::ConnectionPtr conexion) { conexion_ = std::move(conexion); }
    ado::ConnectionPtr Conexion() const { return conexion_; }
    // Every statement the engine runs passes through `reescribir` on its way to the
    // database, as the program's own statements do (a user who is not an administrator reads
    // the restricted views); unset: statements go as built.
    using Reescritura = std::function<QString(const QString& sql)>;
    void FijarReescritura(Reescritura reescribir) { reescritura_ = std::move(reescribir); }

    // Formula list entries 0..31 ("Name=value" or empty). 20512 outside the range.
    void FijarFormula(int indice, const QString& entrada);
    QString Formula(int indice) const;
    // Sort fields 0..31: "{Tabla.Campo}", "+{Tabla.Campo}" (ascending) or "-{Tabla.Campo}"
    // (descending); empty entries are skipped. They order the detail lines within the
    // template's groups.
    void FijarCampoOrden(int indice, const QString& campo);
    QString CampoOrden(int indice) const;

    // The subreport later settings apply to; "" is the main report. The connection of a
    // subreport is the main report's: there is only one handle.
    void FijarSubreporteACambiar(const QString& nombre) { subreporte_ = nombre; }
    QString SubreporteACambiar() const { return subreporte_; }

    // Reads `tabla` under the template's source `alias` (a client report laid out by a
    // template over the article statistics reads the client statistics under their name).
    // An empty `tabla` removes the substitution; a name that is not an identifier is refused
    // (20525).
    void FijarTablaSustituta(const QString& alias, const QString& tabla);

    // ---- Where to --------------------------------------------------------------------
    void FijarDestino(DestinoReporte destino) { destino_ = destino; }
    // 0 window, 1 printer, 2 PDF file; 20540 for any other value.
    void FijarDestino(int destino);
    DestinoReporte Destino() const { return destino_; }
    // The PDF file of DestinoReporte::ArchivoPdf.
    void FijarArchivoDestino(const QString& ruta) { archivoDestino_ = ruta; }
    QString ArchivoDestino() const { return archivoDestino_; }
    // Printer destination: a printer already set up (nullptr: the default printer; where
    // none is installed, a PDF file named ArchivoImpresora() that never replaces an earlier
    // one: a taken name becomes "<base> (n).pdf").
    void FijarImpresora(QPrinter* impresora) { impresora_ = impresora; }
    QPrinter* Impresora() const { return impresora_; }
    void FijarArchivoImpresora(const QString& ruta) { archivoImpresora_ = ruta; }
    QString ArchivoImpresora() const { return archivoImpresora_; }
    // The PDF file the last run wrote in place of a printer; empty when it wrote none.
    QString ArchivoImpresoEnPdf() const { return archivoImpresoEnPdf_; }

    // The window state of the preview: 2 opens it maximised.
    void FijarEstadoVentana(int estado) { estadoVentana_ = estado; }
    int EstadoVentana() const { return estadoVentana_; }
    // The two switches a run sets: always read fresh data (never a copy saved with the
    // template) and the preview's buttons on.
    void FijarDescartarDatosGuardados(bool si) { descartarDatos_ = si; }
    bool DescartarDatosGuardados() const { return descartarDatos_; }
    void FijarBotonesVentana(bool si) { botones_ = si; }
    bool BotonesVentana() const { return botones_; }

    // Shows a finished document for the window destination (the program sets it to open
    // its preview window). Unset: the document is only kept, for Documento().
    using MostrarDocumento =
        std::function<void(std::shared_ptr<DocumentoReporte>, const OpcionesVentana&)>;
    void FijarMostrarEnVentana(MostrarDocumento mostrar) { mostrar_ = std::move(mostrar); }

    // Warnings of the last run (unknown formula names, ...) go here as well as to
    // Advertencias(); unset: qWarning.
    void FijarAvisoAdvertencia(std::function<void(const QString&)> aviso) {
        aviso_ = std::move(aviso);
    }
    // Strict mode: a warning is a failure (20510).
    void FijarEstricto(bool si) { estricto_ = si; }
    bool Estricto() const { return estricto_; }

    // ---- Run -------------------------------------------------------------------------
    // The run action: 1 runs (as Ejecutar); any other value does nothing.
    void FijarAccion(int accion);
    // Reads the template and the data, lays the report out (lazily for the window: the
    // first pages before the last) and sends it to the destination. Throws
    // plataforma::ErrorVB; the settings are left as they were.
    void Ejecutar();
    // The document of the last run (null before the first or after LiberarTrabajo()).
    std::shared_ptr<DocumentoReporte> Documento() const { return documento_; }
    QStringList Advertencias() const { return advertencias_; }
    // The error of the last run: 0 and "" after a good one.
    long UltimoError() const { return ultimoError_; }
    QString UltimoMensaje() const { return ultimoMensaje_; }
    // Releases the finished job: the engine's hold on the document and its data (a window
    // that shows it keeps its own).
    void LiberarTrabajo();

    // The file of a template name in a folder, matched without regard to case; a name
    // without extension or with ".rpt" finds our template file of that base name. Throws
    // 20505 for a name holding "/", "\" or "..", 20504 when there is no such file.
    static QString BuscarPlantilla(const QString& carpeta, const QString& nombre);
    // The extension of our template files.
    static QString ExtensionPlantilla() { return QStringLiteral(".plantilla"); }

private:
    QString archivo_;
    QString carpeta_;
    QString seleccion_;
    ado::ConnectionPtr conexion_;
    Reescritura reescritura_;
    std::array<QString, CantidadFormulas> formulas_;
    std::array<QString, CantidadOrden> orden_;
    QString subreporte_;
    std::vector<std::pair<QString, QString>> sustitutas_;
    DestinoReporte destino_ = DestinoReporte::Ventana;
    QString archivoDestino_;
    QPrinter* impresora_ = nullptr;
    QString archivoImpresora_;
    QString archivoImpresoEnPdf_;
    int estadoVentana_ = 0;
    bool descartarDatos_ = false;
    bool botones_ = true;
    bool estricto_ = false;
    MostrarDocumento mostrar_;
    std::function<void(const QString&)> aviso_;
    std::shared_ptr<DocumentoReporte> documento_;
    QStringList advertencias_;
    long ultimoError_ = 0;
    QString ultimoMensaje_;
};

} // namespace motor
