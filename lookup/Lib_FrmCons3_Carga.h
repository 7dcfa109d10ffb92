#pragma once
// How the lookup dialogs reach the data, and how the list's rows become its model.
//
// The dialogs never open a recordset nor run a statement: they are handed a reader
// (`LectorConsulta`) that runs a statement and gives back its fields and rows as a plain value,
// the tree a code finder for its accept, the list a recorder of stock shortages; the
// program's own go to the main or the second data-access object. The list's model is then
// filled by CargarFilas — rows in, model out — so loading is testable on a few rows without
// SQLite.
#include "platform/ui/ErrorVB.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

class ModeloConsulta;

struct CampoConsulta {
    QString nombre;
    int tipo = 0;    // ADO type number
    long tamano = 0; // declared size
};

// A statement's result: its fields, and the values as [field][row].
struct FilasConsulta {
    std::vector<CampoConsulta> campos;
    QVector<QVector<QVariant>> valores;
    qsizetype Filas() const { return valores.isEmpty() ? 0 : valores.front().size(); }
    // Field position by name (trimmed, letter case ignored); -1 when there is none.
    int Campo(const QString& nombre) const;
};

// Runs `sql` (on the second data-access object when `usarUDBC`). None when the statement
// could not be opened: the data layer has told the operator why. A failing read throws.
using LectorConsulta =
    std::function<std::optional<FilasConsulta>(const QString& sql, bool usarUDBC)>;

// The list dialog's reader: the data layer's defaults (forward-only, read-only).
LectorConsulta LectorListaBase();
// The tree dialog's reader: the main connection, cursor 0, lock 1, options -1, Oracle
// conversion on.
LectorConsulta LectorArbolBase();

// Looks `codigo` up in `columna` of `tabla` (a text value, compared trimmed) and gives the
// value of the field `campo` of the row found; none when the table does not hold it. A
// failing lookup throws.
using BuscadorCodigo = std::function<std::optional<QVariant>(
    const QString& tabla, const QString& columna, const QString& codigo, const QString& campo)>;
// The tree dialog's: the main data-access object's key lookup, read-only; "@admin_" in a table
// name is resolved for the current user.
BuscadorCodigo BuscadorArbolBase();

// Records an article (its code and description as the list shows them) as a stock shortage,
// now, in the connected user's name. Why it was not recorded; empty when it was.
using RegistroFaltante = std::function<QString(const QString& codigo, const QString& descripcion)>;
// The list dialog's: a row of V_MV_FALTANTES through the main data-access object.
RegistroFaltante RegistroFaltanteBase();

// What decides how rows enter the list.
struct ReglasCarga {
    QString campoDevuelto;     // checked rows are matched on this column
    QString valoresDefault;    // the codes checked at load ("10,20")
    bool casillas = false;     // the list has check boxes
    bool nivelesStock = false; // article rows carry their stock level (PUNTOPEDIDO, Stock)
};

// Adds every row of `datos` to the model (whose columns are already set), trimmed, checked
// by the defaults and with their stock levels. The first stock figure that is not a number
// comes back (its row has no level); the others load.
std::optional<plataforma::ErrorVB> CargarFilas(ModeloConsulta& modelo, const FilasConsulta& datos,
                                               const ReglasCarga& reglas);
