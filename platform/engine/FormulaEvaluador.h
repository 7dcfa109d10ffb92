#pragma once
// Evaluation of formulas over records. A formula is compiled once against the fields of the
// records it will read (its {Tabla.Campo} names become positions, its {@Nombre} references
// the compiled formulas they name) and then evaluated for each record.
//
// Semantics the engine relies on:
// - text comparison and LIKE ignore letter case; comparison also ignores trailing blanks, as
//   the suite's database does;
// - a date against a date without time compares by day; a date against a text "m/yyyy"
//   compares by month;
// - a null value reached outside isnull stops the formula: its result is null, and a null
//   selection formula selects nothing; "and" and "or" stop at their first operand when it
//   decides (so isnull(x) or x = 1 is well defined);
// - faults at run time (a text where a number belongs, a division by zero) raise
//   plataforma::ErrorVB (13 or 11) naming the position in the formula.
#include "platform/engine/FormulaArbol.h"
#include "platform/engine/FormulaValor.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace motor {

// The fields of a record: names "Tabla.Campo" (or bare "Campo") and their positions.
class Esquema {
public:
    // Adds a field and returns its position; a name already there keeps its position.
    int Agregar(const QString& nombre);
    // Position of {tabla.campo}, letter case ignored, or -1. A field registered without
    // table answers for any table; a bare {campo} finds a field of any one table.
    int Buscar(const QString& tabla, const QString& campo) const;
    int Cantidad() const { return int(nombres_.size()); }
    const QString& Nombre(int i) const { return nombres_[i]; }

private:
    QStringList nombres_;
    QHash<QString, int> porNombre_; // "tabla.campo" or "campo", lowercase
    QHash<QString, int> porCampo_;  // "campo" of qualified names; -2 when ambiguous
};

// One record: a value for each field of its schema (null until set).
class Registro {
public:
    explicit Registro(std::shared_ptr<const Esquema> esquema);
    void Fijar(int posicion, Valor valor) { valores_[size_t(posicion)] = std::move(valor); }
    // Sets a field by name; false when the schema has no such field.
    bool Fijar(const QString& nombre, const QVariant& valor);
    const Valor* Valores() const { return valores_.data(); }
    const Valor& Campo(int posicion) const { return valores_[size_t(posicion)]; }
    const Esquema& esquema() const { return *esquema_; }
    std::shared_ptr<const Esquema> EsquemaCompartido() const { return esquema_; }

private:
    std::shared_ptr<const Esquema> esquema_;
    std::vector<Valor> valores_;
};

class NodoEjecucion; // private to the evaluator

class FormulaCompilada {
public:
    // The empty formula: its value is null and it selects every record.
    FormulaCompilada();

    // Parses and binds. Unknown fields and formulas, references that go round in a circle
    // and formulas that cannot be read raise plataforma::ErrorVB (ErrorEnFormula) naming
    // the formula and the position.
    static FormulaCompilada Compilar(const QString& texto, const Esquema& esquema,
                                     const ConjuntoFormulas* formulas = nullptr,
                                     const QString& nombre = QString());
    // Binds a tree already read from `texto` (or from a part of it).
    static FormulaCompilada Compilar(const ArbolFormula& arbol, const Esquema& esquema,
                                     const ConjuntoFormulas* formulas = nullptr,
                                     const QString& nombre = QString());

    bool Vacia() const { return !raiz_; }

    // `campos` holds one value per field of the schema the formula was compiled against.
    Valor Evaluar(const Valor* campos) const;
    Valor Evaluar(const Registro& r) const { return Evaluar(r.Valores()); }
    // True only when the value is the logical true; the empty formula selects everything.
    // A value that is neither logical nor null raises plataforma::ErrorVB 13.
    bool Selecciona(const Valor* campos) const;
    bool Selecciona(const Registro& r) const { return Selecciona(r.Valores()); }

private:
    std::shared_ptr<const NodoEjecucion> raiz_;
};

// Parses, binds against the record's schema and evaluates, in one call.
Valor EvaluarFormula(const QString& texto, const Registro& registro,
                     const ConjuntoFormulas* formulas = nullptr);

} // namespace motor
