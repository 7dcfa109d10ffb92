#pragma once
// The tree of a formula, the parser that builds it, and the "Name=value" entries that name
// formulas. Keywords, functions and names are read without regard to letter case.
#include "platform/engine/FormulaValor.h"
#include "platform/ui/ErrorVB.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace motor {

// Error number of a formula that cannot be read or bound (unknown field or formula).
inline constexpr long ErrorEnFormula = 20515;

enum class ClaseNodo : quint8 {
    Literal,  // `literal`
    Campo,    // {tabla.campo}
    Formula,  // {@nombre}
    Negativo, // unary minus: hijos[0]
    Binario,  // `op`: hijos[0] op hijos[1]
    Y,        // and
    O,        // or: hijos… (a whole chain, two or more)
    No,       // not
    Si,       // if hijos[0] then hijos[1] [else hijos[2]]
    Llamada,  // `funcion`(hijos…)
};

enum class Operador : quint8 {
    Igual,
    Distinto,
    Menor,
    MenorIgual,
    Mayor,
    MayorIgual,
    Como, // LIKE
    Suma,
    Resta,
    Producto,
    Cociente,
    Concatenar,
};

// The comparison that holds with its operands swapped (a < b is b > a); any other operator
// unchanged.
constexpr Operador OperadorInvertido(Operador op) {
    switch (op) {
    case Operador::Menor:
        return Operador::Mayor;
    case Operador::MenorIgual:
        return Operador::MayorIgual;
    case Operador::Mayor:
        return Operador::Menor;
    case Operador::MayorIgual:
        return Operador::MenorIgual;
    default:
        return op;
    }
}

enum class Funcion : quint8 {
    Fecha, // Date(y, m, d)
    TrimLeft,
    TrimRight,
    Trim,
    ToNumber,
    ToText,
    Abs,
    Month,
    Year,
    IsNull,
    UpperCase,
};

struct NodoFormula;
using ArbolFormula = std::shared_ptr<const NodoFormula>;

struct NodoFormula {
    ClaseNodo clase = ClaseNodo::Literal;
    Operador op = Operador::Igual;
    Funcion funcion = Funcion::Fecha;
    int inicio = 0; // offsets of the node's text in the formula
    int fin = 0;
    Valor literal;
    QString tabla;  // Campo: the table as written (may be empty: {Campo})
    QString campo;  // Campo: the field as written
    QString nombre; // Formula: the name; Llamada: the function as written
    std::vector<ArbolFormula> hijos;
};

// Where a formula could not be read, and why.
struct DiagnosticoFormula {
    int posicion = 0; // 1-based character position in the formula
    QString esperado; // what was expected there, when that is the fault
    QString encontrado;
    QString mensaje; // the fault in words
    // "posición 12: se esperaba ')' y se encontró 'then'"
    QString Descripcion() const;
};

struct ResultadoAnalisis {
    ArbolFormula arbol; // null for an empty formula
    std::optional<DiagnosticoFormula> error;
    bool Correcto() const { return !error.has_value(); }
};

// Reads a formula. Never throws; an empty (or blank) text gives no tree and no error.
ResultadoAnalisis AnalizarFormula(const QString& texto);

// The same, raising plataforma::ErrorVB (ErrorEnFormula) with the diagnosis in its
// description, naming the formula when `nombre` is given.
ArbolFormula AnalizarFormulaOLanzar(const QString& texto, const QString& nombre = QString());

// The error of a diagnosis, as the one exception type of the program.
plataforma::ErrorVB ErrorDeDiagnostico(const DiagnosticoFormula& d, const QString& nombre);

// The lowercase name of a function the language knows, or nullopt.
std::optional<Funcion> BuscarFuncion(const QString& nombre);

// ---- Named formulas --------------------------------------------------------------------
// A "Name=value" entry: the name is what stands before the first "=", trimmed; the value is
// everything after it (it may be empty).
struct EntradaFormula {
    QString nombre;
    QString texto;
};

// A blank text gives nullopt (the empty positions of a formula list); a text without "=" or
// with nothing before it raises plataforma::ErrorVB (ErrorEnFormula).
std::optional<EntradaFormula> LeerEntradaFormula(const QString& entrada);

// The formulas a report defines, found by name without regard to letter case. A name
// defined twice keeps its last text.
class ConjuntoFormulas {
public:
    void Definir(const QString& nombre, const QString& texto);
    // Adds a "Name=value" entry; false for a blank entry. Throws as LeerEntradaFormula.
    bool Agregar(const QString& entrada);
    // The text of the formula, or nullptr when it is not defined.
    const QString* Texto(const QString& nombre) const;
    // The name as defined.
    QString NombreDefinido(const QString& nombre) const;
    int Cantidad() const { return int(entradas_.size()); }
    const EntradaFormula& Entrada(int i) const { return entradas_[size_t(i)]; }

private:
    std::vector<EntradaFormula> entradas_;
    QHash<QString, int> indice_; // case-folded, trimmed name -> position in entradas_
};

// A formula counted as if every {@Name} it uses, directly or through others, were written
// out in its place. Depth is what evaluation recurses through and size what it walks for a
// record (and what the SQL translation writes), so both are capped across references.
inline constexpr int ProfundidadMaximaExpandida = 2500;
inline constexpr qint64 TamanoMaximoExpandido = 100000;

// Raises plataforma::ErrorVB (ErrorEnFormula) when the expanded formula is deeper or larger
// than the caps; quick whatever the expansion would be (each named formula is measured
// once). Unknown, unreadable and circular references are left to their own errors.
void ComprobarExpansion(const ArbolFormula& arbol, const ConjuntoFormulas* formulas,
                        const QString& nombre = QString());

// The same check for many formulas over one set: each named formula is measured once for all
// of them, so checking every formula of a report costs what its formulas hold, not more.
class ComprobadorExpansion {
public:
    explicit ComprobadorExpansion(const ConjuntoFormulas* formulas) : formulas_(formulas) {}
    void Comprobar(const ArbolFormula& arbol, const QString& nombre = QString());

    struct Medida {
        int altura = 0;
        qint64 tamano = 0;
    };

private:
    Medida Medir(const NodoFormula& n, int profundidad, const QString& origen);
    Medida Referida(const NodoFormula& n, int profundidad, const QString& origen);

    const ConjuntoFormulas* formulas_;
    QHash<QString, Medida> hechas_;
    QSet<QString> enCurso_;
};

// Longest text a formula may build (with & or +): more is an error of the formula rather
// than memory the report cannot have.
inline constexpr qsizetype LargoMaximoTexto = qsizetype(1) << 20;

} // namespace motor
