/*
 * Analyses a template's formulas: named formulas are parsed once and cached under their
 * lower-cased name, field references are resolved to the template's sources, and recursive walks
 * report which fields a tree reads and its degree in the summed fields. Every failure goes through
 * Fallar, which throws ErrorVB naming the template and the context last set with Contexto, so a
 * caller sets the context before each part it analyses. The walks follow a named formula one level
 * deeper and fail past depth 64, which stops formulas that name each other in a circle. Constants
 * come from compiling against an empty schema and evaluating on an empty record.
 */
#include "platform/engine/AnalisisPlantilla.h"

#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/MotorReporte.h"

namespace motor {

using plataforma::ErrorVB;

void FallarPlantilla(const QString& plantilla, const QString& contexto, long numero,
                     const QString& que) {
    throw ErrorVB(numero, QStringLiteral("Plantilla %1, %2: %3").arg(plantilla, contexto, que));
}

void AnalisisPlantilla::Fallar(long numero, const QString& que) const {
    FallarPlantilla(pl_.nombre, contexto_, numero, que);
}

// A parse error is thrown again with the template and context in its text; Fallar never returns,
// so the catch needs no return.
ArbolFormula AnalisisPlantilla::Arbol(const QString& texto) {
    try {
        return AnalizarFormulaOLanzar(texto);
    } catch (const ErrorVB& e) {
        Fallar(ErrorEnFormula, e.Description);
    }
}

ArbolFormula AnalisisPlantilla::ArbolNombrado(const QString& nombre) {
    const QString clave = nombre.toLower();
    // The cache key is lower case, so {@Total} and {@total} share one parsed tree.
    if (auto it = arboles_.find(clave); it != arboles_.end()) return it.value();
    const QString* texto = formulas_.Texto(nombre);
    if (!texto) Fallar(ErrorEnFormula, QStringLiteral("fórmula desconocida {@%1}").arg(nombre));
    ArbolFormula a;
    try {
        // The name is passed along with the text, so the parse error can name the formula.
        a = AnalizarFormulaOLanzar(*texto, nombre);
    } catch (const ErrorVB& e) {
        Fallar(ErrorEnFormula, e.Description);
    }
    arboles_.insert(clave, a);
    return a;
}

bool AnalisisPlantilla::SinCampos(const NodoFormula& n, int profundidad) {
    // Only a named formula adds a level; children of one tree keep its depth.
    if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
    if (n.clase == ClaseNodo::Campo) return false;
    if (n.clase == ClaseNodo::Formula) {
        auto a = ArbolNombrado(n.nombre);
        // A named formula whose tree is null counts as reading no field.
        return !a || SinCampos(*a, profundidad + 1);
    }
    for (const auto& h : n.hijos)
        if (!SinCampos(*h, profundidad)) return false;
    return true;
}

Valor AnalisisPlantilla::Constante(const ArbolFormula& a) {
    if (!a) return Valor();
    static const Esquema vacio;
    try {
        // The tree is compiled with an empty schema and run on an empty record, so this is meant
        // for trees SinCampos accepts; a failure keeps its error number and gains the template
        // context.
        const auto f = FormulaCompilada::Compilar(a, vacio, &formulas_, contexto_);
        Registro r(std::make_shared<Esquema>());
        return f.Evaluar(r);
    } catch (const ErrorVB& e) {
        Fallar(e.Number, e.Description);
    }
}

Valor AnalisisPlantilla::Constante(const QString& texto) {
    // A blank text is a null value, not an error.
    if (texto.trimmed().isEmpty()) return Valor();
    return Constante(Arbol(texto));
}

QString AnalisisPlantilla::TextoConstante(const QString& texto) {
    const Valor v = Constante(texto);
    return v.EsNulo() ? QString() : TextoDeValor(v);
}

bool AnalisisPlantilla::Verdadero(const QString& texto, bool siVacio) {
    if (texto.trimmed().isEmpty()) return siVacio;
    const Valor v = Constante(texto);
    // Only a logical true counts; a number or a text gives false.
    return v.EsLogico() && v.logico();
}

const NodoFormula* AnalisisPlantilla::RamaFija(const NodoFormula& n) {
    // An "if" whose condition reads a field has no fixed branch.
    if (n.clase != ClaseNodo::Si || !SinCampos(*n.hijos[0])) return nullptr;
    const Valor c = Constante(n.hijos[0]);
    const bool si = c.EsLogico() && c.logico();
    if (si) return n.hijos[1].get();
    // A false condition with no else branch gives null, so nothing below it is read.
    return n.hijos.size() > 2 ? n.hijos[2].get() : nullptr;
}

void AnalisisPlantilla::Campos(const NodoFormula& n, std::vector<Campo>& salida, int profundidad) {
    if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
    switch (n.clase) {
    case ClaseNodo::Campo:
        salida.push_back(Resolver(n.tabla, n.campo));
        return;
    case ClaseNodo::Formula:
        if (auto a = ArbolNombrado(n.nombre)) Campos(*a, salida, profundidad + 1);
        return;
    case ClaseNodo::Si:
        // With a fixed condition only the branch it takes is walked; the condition itself reads no
        // field. Otherwise every child, the condition included, is walked below.
        if (SinCampos(*n.hijos[0])) {
            if (const NodoFormula* r = RamaFija(n)) Campos(*r, salida, profundidad);
            return;
        }
        break;
    default:
        break;
    }
    for (const auto& h : n.hijos)
        Campos(*h, salida, profundidad);
}

// For summed field a: {a}*2 is 0+1=1 (affine), {a}*{a} is 2, {a}/2 keeps 1, 2/{a} is 2, and a
// comparison or any other operator touching a summed field is 2.
int AnalisisPlantilla::Grado(const NodoFormula& n, const QSet<QString>& sumados, int profundidad) {
    if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
    auto g = [&](int i) { return Grado(*n.hijos[size_t(i)], sumados, profundidad); };
    switch (n.clase) {
    case ClaseNodo::Literal:
        return 0;
    case ClaseNodo::Campo:
        // A field counts only when its resolved alias.campo key, in lower case, is among the
        // summed ones.
        return sumados.contains(Resolver(n.tabla, n.campo).Clave()) ? 1 : 0;
    case ClaseNodo::Formula: {
        auto a = ArbolNombrado(n.nombre);
        return a ? Grado(*a, sumados, profundidad + 1) : 0;
    }
    case ClaseNodo::Negativo:
        return g(0);
    case ClaseNodo::Si: {
        if (SinCampos(*n.hijos[0])) {
            const NodoFormula* r = RamaFija(n);
            return r ? Grado(*r, sumados, profundidad) : 0;
        }
        // A condition that depends on a summed field makes the result non-affine.
        if (g(0) != 0) return 2;
        int m = g(1);
        if (n.hijos.size() > 2) m = std::max(m, g(2));
        return m;
    }
    case ClaseNodo::Binario:
        switch (n.op) {
        case Operador::Suma:
        case Operador::Resta:
            return std::max(g(0), g(1));
        case Operador::Producto: {
            const int s = g(0) + g(1);
            return s > 1 ? 2 : s;
        }
        case Operador::Cociente:
            return g(1) == 0 ? g(0) : 2;
        default:
            return (g(0) == 0 && g(1) == 0) ? 0 : 2;
        }
    case ClaseNodo::Llamada:
        // A ToNumber of one argument keeps its argument's degree; any other call with a summed
        // argument is 2.
        if (n.funcion == Funcion::ToNumber && n.hijos.size() == 1) return g(0);
        [[fallthrough]];
    default:
        for (size_t i = 0; i < n.hijos.size(); ++i)
            if (g(int(i)) != 0) return 2;
        return 0;
    }
}

void AnalisisPlantilla::TodosLosCampos(const NodoFormula& n, QStringList& salida, int profundidad) {
    if (profundidad > 64) Fallar(ErrorEnFormula, QStringLiteral("fórmulas en círculo"));
    if (n.clase == ClaseNodo::Campo) {
        // Called only so an unknown field fails; the name is output as written, not as Resolver
        // maps it.
        Resolver(n.tabla, n.campo);
        salida << (n.tabla.isEmpty() ? pl_.fuentes[0].alias : n.tabla) + u'.' + n.campo;
        return;
    }
    if (n.clase == ClaseNodo::Formula) {
        if (auto a = ArbolNombrado(n.nombre)) TodosLosCampos(*a, salida, profundidad + 1);
        return;
    }
    for (const auto& h : n.hijos)
        TodosLosCampos(*h, salida, profundidad);
}

Campo AnalisisPlantilla::Resolver(const QString& tabla, const QString& campo) {
    const auto& fuentes = pl_.fuentes;
    if (fuentes.empty()) Fallar(ErroresMotor::PlantillaInvalida, u"no declara fuentes"_qs);
    // A field without a table belongs to the first (main) source.
    if (tabla.isEmpty()) return Campo{fuentes[0].alias, campo};
    for (const auto& f : fuentes)
        if (f.alias.compare(tabla, Qt::CaseInsensitive) == 0) {
            // An alias that names the same record as another is resolved again under that alias,
            // so both spellings give one Campo.
            if (!f.mismoQue.isEmpty() && f.mismoQue.compare(tabla, Qt::CaseInsensitive) != 0)
                return Resolver(f.mismoQue, campo);
            return Campo{f.alias, campo};
        }
    Fallar(ErrorEnFormula, QStringLiteral("campo desconocido {%1.%2}").arg(tabla, campo));
}

} // namespace motor
