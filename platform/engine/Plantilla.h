#pragma once
// A report template: our own readable text format (described in LEEME-plantillas.md beside
// the templates). A template names its data sources and joins, its formulas with their
// defaults, its groups, detail, columns, month columns, charts and page set-up; it may extend
// another template and change only what differs.
//
// Reading follows the formula reader's shape: LeerPlantilla never throws and reports the
// first fault with its line; CargarPlantilla resolves "extiende" and throws.
#include "platform/ui/ErrorVB.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace motor {

class ConjuntoFormulas;

// What one template may hold, its bases included. More is refused with an error naming the
// template, so that a damaged or hostile file cannot make the engine's work explode.
inline constexpr qint64 TamanoMaximoPlantilla = 1 << 20; // bytes of one file
inline constexpr int ExtensionesMaximas = 16;            // templates a chain may extend through
inline constexpr int FuentesMaximas = 32;
inline constexpr int FormulasMaximas = 4096;
inline constexpr int GruposMaximos = 16;
inline constexpr int ColumnasMaximas = 256;

struct FuentePlantilla {
    QString alias;    // the name formulas use: {alias.campo}
    QString tabla;    // the view or table read under that name
    QString mismoQue; // another alias this one names the same record of (no join)
    // Join of a source after the first: (campo of this source, "Otra.campo" or "@Formula",
    // a formula's value bound), ANDed.
    std::vector<std::pair<QString, QString>> claves;
};

enum class ClaseColumna { Texto, Cantidad, Importe, Porcentaje };

struct ColumnaPlantilla {
    QString id;     // letters, digits and "_"
    QString titulo; // a formula (usually a text literal or {@TCol1})
    // A formula per record, summed in the totals; or, starting with "=", a formula over the
    // totals of the other columns, read as {Suma.id}.
    QString valor;
    ClaseColumna clase = ClaseColumna::Importe;
    double ancho = 70; // points
    QString condicion; // a formula; the column shows only when true (empty: always)
    bool DeTotales() const { return valor.startsWith(u'='); }
};

struct GrupoPlantilla {
    QString expresion; // the group's key and heading
    QString condicion; // a formula; the level exists only when it is true (empty: always)
    QString orden;     // a column id: groups ordered by that total instead of their key
    // A formula: groups ordered by its value first, then by their key (which still names and
    // prints them), for a key whose text does not sort as its parts do (a date in it).
    QString clave;
    bool descendente = false;
    QString top;     // a formula: keep the first N groups in that order (0 or empty: all)
    QStringList con; // the level exists only when each of these formulas reads a field
    QStringList sin; // ... and none of these does
};

struct Plantilla {
    QString nombre;   // the file's base name
    QString extiende; // the template this one extends, or empty
    bool apaisada = false;
    QString titulo, subtitulo, empresa, parametros;    // heading formulas
    std::vector<FuentePlantilla> fuentes;              // the first is the main source
    std::vector<std::pair<QString, QString>> formulas; // name, default text, in order
    std::vector<GrupoPlantilla> grupos;
    bool gruposDefinidos = false;
    QString detalleMostrar; // formula; empty: the detail prints
    QString detalleTexto;   // the label of a detail line
    QString detalleOrden;   // "{t.c}" fields separated by ",", each optionally +/-
    std::vector<ColumnaPlantilla> columnas;
    bool columnasDefinidas = false;
    QString etiquetaTitulo; // caption of the label column
    // Month columns: the field holding the month ('M/YYYY' or a date) and the column shown
    // per month; empty when the template has none.
    QString mesCampo, mesColumna;
    QString graficosMostrar, graficosTipos; // formulas
    // Amounts in each currency's own money: `monedaSeparar` (a formula) true splits the report
    // by `monedaCampo` (a record's currency, as its heading prints) above every other level,
    // and no total adds two currencies.
    QString monedaCampo, monedaSeparar;
};

struct ErrorPlantilla {
    int linea = 0;
    QString mensaje;
};

// Reads one file's text without resolving "extiende".
std::optional<ErrorPlantilla> LeerPlantilla(const QString& texto, Plantilla& salida);

// Loads `nombre` from `carpeta` (names matched without regard to case, through
// MotorReporte::BuscarPlantilla), with the templates it extends merged under it. Throws
// plataforma::ErrorVB (PlantillaInexistente, PlantillaInvalida) naming the template.
Plantilla CargarPlantilla(const QString& carpeta, const QString& nombre);

// Every formula the template holds, and every named formula of `formulas` (the template's
// defaults with the run's entries over them), with the named formulas they use written out,
// stays within the formula language's caps (ComprobarExpansion). Throws plataforma::ErrorVB
// (ErrorEnFormula) naming the template and the formula. Quick whatever the expansion would
// be: each named formula is measured once.
void ComprobarExpansionPlantilla(const Plantilla& p, const ConjuntoFormulas& formulas);

} // namespace motor
