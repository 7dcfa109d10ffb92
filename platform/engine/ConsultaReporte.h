#pragma once
// The statement stage: the fields a report reads become one SELECT over the template's main
// source with a LEFT JOIN for each other source it reads (and those it joins through), the
// selection's translated parts its WHERE, every value bound. When the plan sums fields, the
// statement groups by every other field and ends with the count of records, so the database
// hands back one row per distinct line of the report. The sources a join reaches through fields
// the report groups by (the names of currencies, rubros) are joined after the sums, so they
// meet the few sums, not every record.
//
// Built in steps, each from plain values (only the joins' bound formulas are evaluated): the
// schema the rows are read into, which sources are joined and where, the columns, the joins,
// then the statement itself.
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

// ---- The steps ---------------------------------------------------------------------------
// `pl` has its main source first in each.

// The schema the rows are read into: per statement column (one per field used) the positions
// it fills (the field under each alias of its record), whether it is summed, and whether it is
// a date the store keeps as ISO text; then every other field a formula names.
struct EsquemaConsulta {
    std::shared_ptr<Esquema> esquema;
    std::vector<std::vector<int>> posiciones;
    std::vector<bool> esSumado;
    std::vector<bool> esFecha;
};
EsquemaConsulta PlanearEsquema(const Plantilla& pl, const CamposConsulta& campos);

// The alias a join names, through the aliases that name the same record.
QString Destino(const std::vector<FuentePlantilla>& fuentes, const QString& alias);

// Adds to a set of sources (lower case) those they join through.
void ConLasQueUnen(const std::vector<FuentePlantilla>& fuentes, QSet<QString>& conjunto);

// The sources joined to the main one (indices into `pl.fuentes`, in order): those the report
// reads, with those they join through; a second name of a record is no join.
std::vector<size_t> FuentesUnidas(const Plantilla& pl, const CamposConsulta& campos);

// The sources the sums need (lower case): the main one, those the WHERE reads, those of a
// summed field, those they join through, and any joined to one of these on a field the
// statement does not read as it is (no group key).
QSet<QString> FuentesInteriores(const Plantilla& pl, const CamposConsulta& campos,
                                const std::vector<size_t>& unidas);

// Where each joined source goes. `antes`: the statement sums before joining the sources
// outside `interior` (only when it sums and some source is outside).
struct RepartoFuentes {
    std::vector<size_t> unidas;
    QSet<QString> interior;
    bool antes = false;
    bool Dentro(const QString& alias) const { return !antes || interior.contains(alias.toLower()); }
};
RepartoFuentes RepartirFuentes(const Plantilla& pl, const CamposConsulta& campos);

// A field as the statement reads it: a source's own column, or, for a source inside the sums
// when summing before joining, the summed rows' column (named after its source unless it is
// the main one's).
QString NombreInterior(const Plantilla& pl, const QString& alias, const QString& campo);
QString Referencia(const Plantilla& pl, const RepartoFuentes& reparto, const QString& alias,
                   const QString& campo, bool embebido);

// The statement's columns, each "AS cN" in the order of the fields used.
struct ColumnasConsulta {
    QStringList select;        // each field summed or as it is ("1 AS c0" when none)
    QStringList grupo;         // the fields read as they are
    QStringList plano;         // the same columns without sums, over rows already summed
    QStringList grupoExterior; // over rows already summed: their own keys first, by bytes in
                               // the embedded store, then the fields joined to the sums
};
ColumnasConsulta ColumnasDeConsulta(const Plantilla& pl, const CamposConsulta& campos,
                                    const RepartoFuentes& reparto, bool embebido);

// The values the joins bind: per joined source, its "@Formula" keys in order. Fails through
// `an`, naming the source.
std::vector<QVariantList> ValoresDeUniones(AnalisisPlantilla& an, const Plantilla& pl,
                                           const std::vector<size_t>& unidas);

// " LEFT JOIN t AS a ON ...": a bound key as "?", another source's field as `dentro` (inside
// the sums, or the same level) reads it.
QString UnionDeFuente(const Plantilla& pl, const FuentePlantilla& fuente,
                      const RepartoFuentes& reparto, bool dentro, bool embebido);

// The check that a source joined after the sums has at most one record per value of its join.
ComprobacionUnica ComprobacionDeFuente(const FuentePlantilla& fuente, const QVariantList& valores,
                                       bool embebido);

// The joins inside the sums (or all, when nothing is summed before joining) and after them,
// each with its bound values, and the checks of those after.
struct UnionesConsulta {
    QString interiores, exteriores;
    QVariantList parametrosInteriores, parametrosExteriores;
    std::vector<ComprobacionUnica> unicas;
};
UnionesConsulta ArmarUniones(const Plantilla& pl, const RepartoFuentes& reparto,
                             const std::vector<QVariantList>& valores, bool embebido);

// The statement that joins every source before summing (or sums nothing). `where` is
// " WHERE ..." or empty, in both statements.
QString SentenciaDirecta(const Plantilla& pl, const ColumnasConsulta& columnas,
                         const UnionesConsulta& uniones, const QString& where, bool agrupada,
                         bool embebido);

// Summing before joining: the records of the sources inside, summed by their own keys (by
// bytes when `binario`), with their count as RP_FILAS.
QString SubconsultaSumada(const Plantilla& pl, const CamposConsulta& campos,
                          const RepartoFuentes& reparto, const UnionesConsulta& uniones,
                          const QString& where, bool binario, bool embebido);

// The statement over the sums, and (for detail lines) the one without adding up the twins a
// join may give, empty when there is nothing to add up.
struct SentenciasSumadas {
    QString sql, sqlSinReagrupar;
};
SentenciasSumadas SentenciaSumaAntes(const Plantilla& pl, const CamposConsulta& campos,
                                     const RepartoFuentes& reparto,
                                     const ColumnasConsulta& columnas,
                                     const UnionesConsulta& uniones, const QString& where,
                                     bool embebido);

} // namespace motor
