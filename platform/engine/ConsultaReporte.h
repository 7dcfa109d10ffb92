#pragma once
// The statement stage: the fields a report reads become one SELECT over the template's main
// source with a LEFT JOIN for each other source it reads (and those it joins through), the
// selection's translated parts its WHERE, every value bound. When the plan sums fields, the
// statement groups by every other field and ends with the count of records, so the database
// hands back one row per distinct line of the report. The sources a join reaches through fields
// the report groups by (the names of currencies, rubros) are joined after the sums, so they
// meet the few sums, not every record.
#include "platform/ado/Ado.h"
#include "platform/engine/AnalisisPlantilla.h"
#include "platform/engine/FormulaSql.h"

#include <QVariantList>
#include <QVector>
#include <map>
#include <memory>

namespace motor {

class Esquema;

// What the statement reads: the fields, which of them it sums, and the sources only its WHERE
// reads.
struct CamposConsulta {
    std::map<QString, Campo> usados; // Campo::Clave() -> field, in the statement's order
    QSet<QString> sumados;           // keys of the summed fields
    QSet<QString> aliasSeleccion;    // sources read by the WHERE alone, lower case
    QStringList todos;               // every field any formula names, also in branches never taken
    bool detalle = true;             // the report prints a line per row the statement returns
};

// A statement that returns a row when a source joined after the sums has two records for one
// value of its join.
struct ComprobacionUnica {
    QString sql;
    QVariantList parametros;
};

struct ConsultaReporte {
    QString sql;
    QVariantList parametros;      // the joins' bound formulas, then the WHERE's values
    bool agrupada = false;        // GROUP BY, with the count of records as the last column
    bool sumaAntesDeUnir = false; // summed before some of the joins
    // Detail lines over sums: `sql` adds up the twins a join that matches twice gives. When
    // none of `unicas` returns a row no join can, and this statement (same parameters) gives
    // the same rows without adding them up; empty when there is nothing to add up.
    QString sqlSinReagrupar;
    std::vector<ComprobacionUnica> unicas;
    // The fields as the rows stage reads them (FilasReporte.h).
    std::shared_ptr<Esquema> esquema;
    std::vector<std::vector<int>> posiciones;
    std::vector<bool> esSumado;
    std::vector<bool> esFecha;
};

// "[x]" for SQL Server, "\"x\"" for the embedded store.
QString Cita(const QString& nombre, bool embebido);

// The daily views keep a date in FECHA; the monthly ones (a table ending in "Mes") a text
// 'M/YYYY'.
TipoColumna TipoDeColumna(const Plantilla& pl, const QString& tabla, const QString& campo);

// `pl` with its main source first. Fails through `an` (a join's formula).
ConsultaReporte ArmarConsulta(AnalisisPlantilla& an, const Plantilla& pl,
                              const CamposConsulta& campos, const TraduccionSql& seleccion,
                              bool embebido);

// The statement to run: the one without adding up when the checks allow it (each check run
// here). Throws ErrorDeDatos naming the template.
QString SentenciaAEjecutar(const ConsultaReporte& consulta, const ado::ConnectionPtr& conexion,
                           const QString& plantilla);

} // namespace motor
