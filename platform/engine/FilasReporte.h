#pragma once
// The rows stage: the statement's result, one row per record (or per group of records when the
// statement summed), turned into the report's rows: each row's group keys, detail order and
// label, column values and month, with the selection's untranslated parts applied. The
// formulas are compiled against the plan's schema; nothing here reads the database.
#include "platform/ado/Ado.h"
#include "platform/engine/FormulaEvaluador.h"

#include <QSet>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace motor {

struct Fila {
    std::vector<Valor> claves;   // per active group level: its order key if any, its key
    std::vector<Valor> orden;    // detail order
    QString texto;               // detail label
    std::vector<double> valores; // one per column (total-based columns unused)
    int mes = -1;                // month; an index into the report's months once numbered
};

// Order of keys as the report sorts them: nulls first, then by kind.
int CompararValor(const Valor& a, const Valor& b);

// A compiled formula with the part of the template it comes from, for its error messages.
struct FormulaDeFila {
    QString contexto;
    FormulaCompilada formula;
};

// How the result's columns become fields and the fields become a row.
struct LecturaFilas {
    QString plantilla; // for error messages
    std::shared_ptr<Esquema> esquema;
    // Per result column (the statement's c0, c1, ...): the schema positions it fills, whether
    // the statement summed it, and whether it is a date kept as ISO text.
    std::vector<std::vector<int>> posiciones;
    std::vector<bool> esSumado;
    std::vector<bool> esFecha;
    // A summing statement ends with COUNT(*): sums become the group's mean record and the
    // values are multiplied back by the count.
    bool agrupado = false;
    std::vector<FormulaCompilada> pendientes; // selection parts the statement could not take
    std::vector<FormulaDeFila> claves, ordenes, valores;
    FormulaDeFila texto, mes;
    QStringList idsColumnas; // per value, for "no da un número"
};

// The report's rows made one result row at a time, so that the result itself is never held:
// a large report keeps only its rows, whose repeated texts (group keys, labels) share one copy.
class ArmadorFilas {
public:
    explicit ArmadorFilas(const LecturaFilas& lectura);
    // One row of the result, its columns in the statement's order.
    void Agregar(const QVector<QVariant>& fila);
    std::vector<Fila> Terminar();

private:
    Valor Compartido(Valor v);
    QString Compartido(QString t);
    const LecturaFilas& l_;
    std::vector<Valor> campos_;
    std::vector<Fila> filas_;
    QSet<QString> textos_;
};

// The rows of a result laid out by column (datos[columna][fila]), in the result's order.
std::vector<Fila> FilasDeDatos(const LecturaFilas& lectura,
                               const QVector<QVector<QVariant>>& datos);

// Runs the statement (`sql` with its bound `parametros`) and makes the report's rows as its rows
// arrive; `leidas` gets how many it read. Throws ErrorDeDatos naming the template when the
// database refuses or fails to read it.
std::vector<Fila> LeerFilas(const LecturaFilas& lectura, const QString& sql,
                            const QVariantList& parametros, const ado::ConnectionPtr& conexion,
                            qint64* leidas = nullptr);

} // namespace motor
