#pragma once
// What a run's formulas read: the named formulas parsed once, the fields each formula reads
// (through the formulas it names, and only the branch a fixed condition takes), and the
// degree of a formula in the fields the statement sums. Every failure names the template and
// the part of it being read ("columna col1", "grupo 2", ...).
#include "platform/engine/FormulaArbol.h"
#include "platform/engine/FormulaValor.h"
#include "platform/engine/Plantilla.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <vector>

namespace motor {

// Throws plataforma::ErrorVB "Plantilla <plantilla>, <contexto>: <que>".
[[noreturn]] void FallarPlantilla(const QString& plantilla, const QString& contexto, long numero,
                                  const QString& que);

struct Campo {
    QString alias; // as the template's source spells it
    QString campo; // as first written
    QString Clave() const { return (alias + u'.' + campo).toLower(); }
};

class AnalisisPlantilla {
public:
    AnalisisPlantilla(const ConjuntoFormulas& formulas, const Plantilla& plantilla)
        : formulas_(formulas), pl_(plantilla) {}

    [[noreturn]] void Fallar(long numero, const QString& que) const;
    void Contexto(const QString& c) { contexto_ = c; }
    const QString& ContextoActual() const { return contexto_; }

    ArbolFormula Arbol(const QString& texto);
    ArbolFormula ArbolNombrado(const QString& nombre);

    // True when the tree reads no field (through its named formulas too).
    bool SinCampos(const NodoFormula& n, int profundidad = 0);

    // The value of a formula that reads no field.
    Valor Constante(const ArbolFormula& a);
    Valor Constante(const QString& texto);
    QString TextoConstante(const QString& texto);
    bool Verdadero(const QString& texto, bool siVacio);

    // The fields a tree reads, skipping the branch a fixed condition does not take.
    void Campos(const NodoFormula& n, std::vector<Campo>& salida, int profundidad = 0);

    // Degree in the summed fields: 0 constant within a group of the other fields, 1 affine,
    // 2 anything else.
    int Grado(const NodoFormula& n, const QSet<QString>& sumados, int profundidad = 0);

    // Every field a tree names, in any branch, as "tabla.campo" (the main source for {campo}).
    void TodosLosCampos(const NodoFormula& n, QStringList& salida, int profundidad = 0);

    // The source a field belongs to, through the aliases that name the same record.
    Campo Resolver(const QString& tabla, const QString& campo);

private:
    // The branch an "if" takes when its condition reads no field; null otherwise.
    const NodoFormula* RamaFija(const NodoFormula& n);

    const ConjuntoFormulas& formulas_;
    const Plantilla& pl_;
    QHash<QString, ArbolFormula> arboles_;
    QString contexto_;
};

} // namespace motor
