// Recursive-descent parser of the formula language. Precedence, lowest first:
//   if-then-else, or, and, not, comparisons (= <> < <= > >= like), &, + -, * /, unary -.
// An "if" may stand wherever an operand may; its else branch reaches as far as it can, so
// `"a" & if c then "b" else "c" & "d"` concatenates "d" inside the else branch.
#include "platform/engine/FormulaArbol.h"
#include "platform/engine/FormulaLexico.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace motor {

namespace {

// Deeper formulas are refused rather than risking the stack.
constexpr int ProfundidadMaxima = 1000;

// Names match trimmed and case-folded, so " Total" and "TOTAL" are the same entry.
QString ClaveFormula(const QString& nombre) {
    return nombre.trimmed().toCaseFolded();
}

// minimo and maximo bound the argument count, both inclusive.
struct DatosFuncion {
    Funcion funcion;
    int minimo;
    int maximo;
};

// Keys are lower-case. Llamada and BuscarFuncion lower-case the name before looking it up, so
// function names are case-insensitive.
const QHash<QString, DatosFuncion>& TablaFunciones() {
    static const QHash<QString, DatosFuncion> tabla = {
        {QStringLiteral("date"), {Funcion::Fecha, 3, 3}},
        {QStringLiteral("trimleft"), {Funcion::TrimLeft, 1, 1}},
        {QStringLiteral("trimright"), {Funcion::TrimRight, 1, 1}},
        {QStringLiteral("trim"), {Funcion::Trim, 1, 1}},
        {QStringLiteral("tonumber"), {Funcion::ToNumber, 1, 1}},
        {QStringLiteral("totext"), {Funcion::ToText, 1, 2}},
        {QStringLiteral("abs"), {Funcion::Abs, 1, 1}},
        {QStringLiteral("month"), {Funcion::Month, 1, 1}},
        {QStringLiteral("year"), {Funcion::Year, 1, 1}},
        {QStringLiteral("isnull"), {Funcion::IsNull, 1, 1}},
        {QStringLiteral("uppercase"), {Funcion::UpperCase, 1, 1}},
    };
    return tabla;
}

// Compared case-insensitively. A reserved word where an operand should be is reported as "se
// esperaba una expresión" instead of being taken for a function name.
bool EsReservada(const QString& palabra) {
    static const char* const reservadas[] = {"and",  "or",   "not",  "if",   "then",
                                             "else", "like", "true", "false"};
    for (const char* r : reservadas)
        if (palabra.compare(QLatin1String(r), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Keeps one token of lookahead in actual_. finAnterior_ is the end of the last consumed token and
// becomes the end of each node built after it. texto_ refers to the caller's text, which must
// outlive the parser.
class Analizador {
public:
    explicit Analizador(const QString& texto) : texto_(texto), lexico_(texto) { Avanzar(); }

    // Text left after a complete expression, as in "1 2", is an error at the leftover token.
    ArbolFormula Formula() {
        ArbolFormula raiz = Expresion();
        if (actual_.clase != ClaseToken::Fin)
            Esperaba(QStringLiteral("un operador o el fin de la fórmula"));
        return raiz;
    }

private:
    using Nodo = std::shared_ptr<NodoFormula>;

    void Avanzar() {
        finAnterior_ = actual_.fin;
        actual_ = lexico_.Siguiente();
    }
    bool EsPalabra(const char* palabra) const {
        return actual_.clase == ClaseToken::Identificador &&
               actual_.texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
    }
    // Throws at the start of the current token, with what was expected and a description of what
    // was found.
    [[noreturn]] void Esperaba(const QString& esperado) const {
        throw FallaAnalisis{actual_.inicio, esperado, DescribirToken(actual_), {}};
    }
    void Exigir(ClaseToken clase, const QString& esperado) {
        if (actual_.clase != clase) Esperaba(esperado);
        Avanzar();
    }
    void ExigirPalabra(const char* palabra) {
        if (!EsPalabra(palabra)) Esperaba(QStringLiteral("'%1'").arg(QLatin1String(palabra)));
        Avanzar();
    }

    // The node's span ends at the last consumed token, so it must be built after its last token
    // has been consumed.
    Nodo Nuevo(ClaseNodo clase, int inicio, std::vector<ArbolFormula> hijos = {}) {
        auto n = std::make_shared<NodoFormula>();
        n->clase = clase;
        n->inicio = inicio;
        n->fin = finAnterior_;
        n->hijos = std::move(hijos);
        return n;
    }

    // Guards the recursion of every level that can nest.
    struct Nivel {
        // The destructor undoes the count, including when a throw unwinds through this level.
        explicit Nivel(Analizador& a) : a_(a) {
            if (++a_.profundidad_ > ProfundidadMaxima)
                throw FallaAnalisis{
                    a_.actual_.inicio, {}, {}, QStringLiteral("la fórmula está demasiado anidada")};
        }
        ~Nivel() { --a_.profundidad_; }
        Analizador& a_;
    };
    // Left-leaning chains (a and b and c …) deepen the tree without recursion.
    void ContarCadena(int& largo, int inicio) const {
        // Each link of a loop-built chain counts against the current depth. Example: at depth 1,
        // the 1000th "and" makes 1001 and is refused, although the loop itself never recurses.
        if (++largo + profundidad_ > ProfundidadMaxima)
            throw FallaAnalisis{
                inicio, {}, {}, QStringLiteral("la fórmula está demasiado anidada")};
    }

    ArbolFormula Expresion() {
        // Every full expression, including those in parentheses, arguments and if branches, takes
        // one level.
        Nivel nivel(*this);
        return O();
    }

    ArbolFormula Si() {
        const int inicio = actual_.inicio;
        Avanzar(); // if
        ArbolFormula condicion = Expresion();
        ExigirPalabra("then");
        ArbolFormula entonces = Expresion();
        std::vector<ArbolFormula> hijos{condicion, entonces};
        // The else branch is optional. Without it the node has two children.
        if (EsPalabra("else")) {
            Avanzar();
            hijos.push_back(Expresion());
        }
        return Nuevo(ClaseNodo::Si, inicio, std::move(hijos));
    }

    // One node for a whole chain "a or b or c …": a list of months as long as a period
    // holds stays one level deep, to evaluate and to translate.
    ArbolFormula O() {
        ArbolFormula primero = Y();
        // A single term comes back unchanged, with no O node around it.
        if (!EsPalabra("or")) return primero;
        std::vector<ArbolFormula> terminos{primero};
        while (EsPalabra("or")) {
            Avanzar();
            terminos.push_back(Y());
        }
        return Nuevo(ClaseNodo::O, primero->inicio, std::move(terminos));
    }

    ArbolFormula Y() {
        // Builds left-nested nodes: "a and b and c" becomes Y(Y(a, b), c).
        ArbolFormula izq = No();
        int largo = 0;
        while (EsPalabra("and")) {
            ContarCadena(largo, actual_.inicio);
            Avanzar();
            ArbolFormula der = No();
            izq = Nuevo(ClaseNodo::Y, izq->inicio, {izq, der});
        }
        return izq;
    }

    // "not" binds looser than comparisons, so "not a = b" negates the whole comparison. Each
    // nested "not" takes a level of its own.
    ArbolFormula No() {
        if (EsPalabra("not")) {
            Nivel nivel(*this);
            const int inicio = actual_.inicio;
            Avanzar();
            ArbolFormula hijo = No();
            return Nuevo(ClaseNodo::No, inicio, {hijo});
        }
        return Comparacion();
    }

    // "like" is a word rather than a token class, so it is checked by text.
    bool OperadorComparacion(Operador& op) const {
        switch (actual_.clase) {
        case ClaseToken::Igual:
            op = Operador::Igual;
            return true;
        case ClaseToken::Distinto:
            op = Operador::Distinto;
            return true;
        case ClaseToken::Menor:
            op = Operador::Menor;
            return true;
        case ClaseToken::MenorIgual:
            op = Operador::MenorIgual;
            return true;
        case ClaseToken::Mayor:
            op = Operador::Mayor;
            return true;
        case ClaseToken::MayorIgual:
            op = Operador::MayorIgual;
            return true;
        default:
            if (EsPalabra("like")) {
                op = Operador::Como;
                return true;
            }
            return false;
        }
    }

    ArbolFormula Binario(ArbolFormula izq, Operador op, ArbolFormula der) {
        // A binary node's span starts where its left operand starts.
        const int inicio = izq->inicio;
        Nodo n = Nuevo(ClaseNodo::Binario, inicio, {std::move(izq), std::move(der)});
        n->op = op;
        return n;
    }

    ArbolFormula Comparacion() {
        ArbolFormula izq = Concatenacion();
        Operador op;
        int largo = 0;
        // Comparisons chain to the left: "a < b < c" parses as (a < b) < c.
        while (OperadorComparacion(op)) {
            ContarCadena(largo, actual_.inicio);
            Avanzar();
            izq = Binario(izq, op, Concatenacion());
        }
        return izq;
    }

    ArbolFormula Concatenacion() {
        ArbolFormula izq = Aditivo();
        int largo = 0;
        while (actual_.clase == ClaseToken::Ampersand) {
            ContarCadena(largo, actual_.inicio);
            Avanzar();
            izq = Binario(izq, Operador::Concatenar, Aditivo());
        }
        return izq;
    }

    ArbolFormula Aditivo() {
        ArbolFormula izq = Multiplicativo();
        int largo = 0;
        while (actual_.clase == ClaseToken::Mas || actual_.clase == ClaseToken::Menos) {
            const Operador op = actual_.clase == ClaseToken::Mas ? Operador::Suma : Operador::Resta;
            ContarCadena(largo, actual_.inicio);
            Avanzar();
            izq = Binario(izq, op, Multiplicativo());
        }
        return izq;
    }

    ArbolFormula Multiplicativo() {
        ArbolFormula izq = Unario();
        int largo = 0;
        while (actual_.clase == ClaseToken::Por || actual_.clase == ClaseToken::Entre) {
            const Operador op =
                actual_.clase == ClaseToken::Por ? Operador::Producto : Operador::Cociente;
            ContarCadena(largo, actual_.inicio);
            Avanzar();
            izq = Binario(izq, op, Unario());
        }
        return izq;
    }

    ArbolFormula Unario() {
        // A unary plus leaves no node. A minus on a number literal is folded into a negative
        // literal, so "-5" is the literal -5 and "--5" is 5. The folded literal's span starts at
        // the minus.
        if (actual_.clase == ClaseToken::Menos || actual_.clase == ClaseToken::Mas) {
            Nivel nivel(*this);
            const bool menos = actual_.clase == ClaseToken::Menos;
            const int inicio = actual_.inicio;
            Avanzar();
            ArbolFormula hijo = Unario();
            if (!menos) return hijo;
            if (hijo->clase == ClaseNodo::Literal && hijo->literal.EsNumero()) {
                Nodo n = Nuevo(ClaseNodo::Literal, inicio);
                n->literal = Valor::Numero(-hijo->literal.numero());
                return n;
            }
            return Nuevo(ClaseNodo::Negativo, inicio, {hijo});
        }
        return Primario();
    }

    ArbolFormula Primario() {
        const Token t = actual_;
        switch (t.clase) {
        case ClaseToken::Numero: {
            Avanzar();
            Nodo n = Nuevo(ClaseNodo::Literal, t.inicio);
            n->literal = Valor::Numero(t.numero);
            return n;
        }
        case ClaseToken::Texto: {
            Avanzar();
            Nodo n = Nuevo(ClaseNodo::Literal, t.inicio);
            n->literal = Valor::Texto(t.texto);
            return n;
        }
        case ClaseToken::Campo: {
            Avanzar();
            Nodo n = Nuevo(ClaseNodo::Campo, t.inicio);
            // Split at the last dot: "a.b.c" gives table "a.b" and field "c", and no dot gives an
            // empty table. An empty field, or a dot with nothing before it, is refused.
            const int punto = int(t.texto.lastIndexOf(u'.'));
            n->tabla = punto < 0 ? QString() : t.texto.left(punto).trimmed();
            n->campo = t.texto.mid(punto + 1).trimmed();
            if (n->campo.isEmpty() || (punto >= 0 && n->tabla.isEmpty()))
                throw FallaAnalisis{
                    t.inicio, QStringLiteral("{Tabla.Campo}"), DescribirToken(t), {}};
            return n;
        }
        case ClaseToken::RefFormula: {
            Avanzar();
            Nodo n = Nuevo(ClaseNodo::Formula, t.inicio);
            // The name is kept as written. It is not looked up here.
            n->nombre = t.texto;
            return n;
        }
        // Parentheses only group. They add no node of their own.
        case ClaseToken::ParentesisA: {
            Avanzar();
            ArbolFormula dentro = Expresion();
            Exigir(ClaseToken::ParentesisC, QStringLiteral("')'"));
            return dentro;
        }
        // Identifiers go on to the word checks below. Any other token cannot start an operand.
        case ClaseToken::Identificador:
            break;
        default:
            Esperaba(QStringLiteral("una expresión"));
        }
        if (EsPalabra("true") || EsPalabra("false")) {
            const bool valor = EsPalabra("true");
            Avanzar();
            Nodo n = Nuevo(ClaseNodo::Literal, t.inicio);
            n->literal = Valor::Logico(valor);
            return n;
        }
        if (EsPalabra("if")) {
            // An if gets a level of its own, on top of the levels its branches take through
            // Expresion.
            Nivel nivel(*this);
            return Si();
        }
        // Reached when "not" stands where an operand is expected, as in "a = not b".
        if (EsPalabra("not")) return No();
        if (EsReservada(t.texto)) Esperaba(QStringLiteral("una expresión"));
        return Llamada();
    }

    // An unknown name followed by '(' is reported as an unknown function. Without '(', it is a
    // stray word where an expression was expected.
    ArbolFormula Llamada() {
        const Token nombre = actual_;
        Avanzar();
        const auto it = TablaFunciones().constFind(nombre.texto.toLower());
        if (it == TablaFunciones().constEnd()) {
            if (actual_.clase == ClaseToken::ParentesisA)
                throw FallaAnalisis{nombre.inicio,
                                    {},
                                    {},
                                    QStringLiteral("función desconocida '%1'").arg(nombre.texto)};
            throw FallaAnalisis{
                nombre.inicio, QStringLiteral("una expresión"), DescribirToken(nombre), {}};
        }
        const DatosFuncion datos = it.value();
        Nivel nivel(*this);
        Exigir(ClaseToken::ParentesisA, QStringLiteral("'(' después de %1").arg(nombre.texto));
        std::vector<ArbolFormula> args;
        // Empty parentheses give zero arguments. Each argument is a full expression, and commas
        // separate them.
        if (actual_.clase != ClaseToken::ParentesisC) {
            args.push_back(Expresion());
            while (actual_.clase == ClaseToken::Coma) {
                Avanzar();
                args.push_back(Expresion());
            }
        }
        Exigir(ClaseToken::ParentesisC, QStringLiteral("')'"));
        // Example: "totext()" gives "totext lleva 1 o 2 argumentos y recibió 0", and "abs(1, 2)"
        // gives "abs lleva 1 argumento y recibió 2".
        if (int(args.size()) < datos.minimo || int(args.size()) > datos.maximo) {
            const QString cuantos =
                datos.minimo == datos.maximo
                    ? QString::number(datos.minimo)
                    : QStringLiteral("%1 o %2").arg(datos.minimo).arg(datos.maximo);
            throw FallaAnalisis{
                nombre.inicio,
                {},
                {},
                QStringLiteral("%1 lleva %2 argumento%3 y recibió %4")
                    .arg(nombre.texto, cuantos, datos.maximo == 1 ? QString() : QStringLiteral("s"))
                    .arg(args.size())};
        }
        // A date whose three arguments are all number literals is built while parsing and becomes
        // a literal. Any other argument leaves a call that is evaluated later.
        if (datos.funcion == Funcion::Fecha) {
            bool constantes = true;
            for (const auto& a : args)
                constantes = constantes && a->clase == ClaseNodo::Literal && a->literal.EsNumero();
            if (constantes) {
                const double y = args[0]->literal.numero(), m = args[1]->literal.numero(),
                             d = args[2]->literal.numero();
                // Requires whole numbers within these bounds so the int conversions cannot
                // overflow. QDate then rejects combinations that do not exist, such as day 30 of
                // month 2.
                const bool enRango = std::fabs(y) <= 9999 && std::fabs(m) <= 12 &&
                                     std::fabs(d) <= 31 && y == std::trunc(y) &&
                                     m == std::trunc(m) && d == std::trunc(d);
                const QDate fecha = enRango ? QDate(int(y), int(m), int(d)) : QDate();
                if (!fecha.isValid())
                    throw FallaAnalisis{
                        nombre.inicio,
                        {},
                        {},
                        QStringLiteral("fecha inválida en %1")
                            .arg(texto_.mid(nombre.inicio, finAnterior_ - nombre.inicio))};
                Nodo n = Nuevo(ClaseNodo::Literal, nombre.inicio);
                n->literal = Valor::DeFecha(fecha);
                return n;
            }
        }
        // The node keeps the name as written, for messages.
        Nodo n = Nuevo(ClaseNodo::Llamada, nombre.inicio, std::move(args));
        n->funcion = datos.funcion;
        n->nombre = nombre.texto;
        return n;
    }

    const QString& texto_;
    Lexico lexico_;
    Token actual_;
    int finAnterior_ = 0;
    int profundidad_ = 0;
};

} // namespace

QString DiagnosticoFormula::Descripcion() const {
    QString d = QStringLiteral("posición %1: ").arg(posicion);
    // A free message replaces the expected/found form.
    if (!mensaje.isEmpty()) return d + mensaje;
    d += QStringLiteral("se esperaba ") + esperado;
    if (!encontrado.isEmpty()) d += QStringLiteral(" y se encontró ") + encontrado;
    return d;
}

// Blank text gives a result with neither a tree nor an error. Positions become 1-based: a failure
// at offset 0 reports position 1.
ResultadoAnalisis AnalizarFormula(const QString& texto) {
    ResultadoAnalisis r;
    if (texto.trimmed().isEmpty()) return r;
    try {
        Analizador a(texto);
        r.arbol = a.Formula();
    } catch (const FallaAnalisis& f) {
        DiagnosticoFormula d;
        d.posicion = f.inicio + 1;
        d.esperado = f.esperado;
        d.encontrado = f.encontrado;
        d.mensaje = f.mensaje;
        r.error = d;
    }
    return r;
}

plataforma::ErrorVB ErrorDeDiagnostico(const DiagnosticoFormula& d, const QString& nombre) {
    // Example: a formula named Total gives "Error en la fórmula {@Total}, posición 3: …".
    QString texto = QStringLiteral("Error en la fórmula");
    if (!nombre.isEmpty()) texto += QStringLiteral(" {@%1}").arg(nombre);
    return plataforma::ErrorVB(ErrorEnFormula, texto + QStringLiteral(", ") + d.Descripcion(),
                               QStringLiteral("Motor de reportes"));
}

// Blank text returns an empty tree, not an error.
ArbolFormula AnalizarFormulaOLanzar(const QString& texto, const QString& nombre) {
    ResultadoAnalisis r = AnalizarFormula(texto);
    if (r.error) throw ErrorDeDiagnostico(*r.error, nombre);
    return r.arbol;
}

std::optional<Funcion> BuscarFuncion(const QString& nombre) {
    const auto it = TablaFunciones().constFind(nombre.toLower());
    if (it == TablaFunciones().constEnd()) return std::nullopt;
    return it->funcion;
}

// Blank input gives nothing. The split is at the first '=', so "Neto=a=b" names Neto with the text
// "a=b". The name is trimmed, but the text is kept as written. A missing '=' or an empty name
// throws.
std::optional<EntradaFormula> LeerEntradaFormula(const QString& entrada) {
    if (entrada.trimmed().isEmpty()) return std::nullopt;
    const int igual = int(entrada.indexOf(u'='));
    const QString nombre = igual < 0 ? QString() : entrada.left(igual).trimmed();
    if (nombre.isEmpty())
        throw plataforma::ErrorVB(
            ErrorEnFormula,
            QStringLiteral("Fórmula sin nombre: se esperaba Nombre=valor y se encontró \"%1\"")
                .arg(entrada),
            QStringLiteral("Motor de reportes"));
    return EntradaFormula{nombre, entrada.mid(igual + 1)};
}

// Redefining a name, in any spelling that matches, replaces only the text. The first spelling and
// position stay.
void ConjuntoFormulas::Definir(const QString& nombre, const QString& texto) {
    const QString limpio = nombre.trimmed();
    const QString clave = ClaveFormula(limpio);
    if (const auto it = indice_.constFind(clave); it != indice_.constEnd()) {
        entradas_[size_t(*it)].texto = texto;
        return;
    }
    indice_.insert(clave, int(entradas_.size()));
    entradas_.push_back({limpio, texto});
}

// False for a blank entry. A malformed one throws from LeerEntradaFormula.
bool ConjuntoFormulas::Agregar(const QString& entrada) {
    const auto e = LeerEntradaFormula(entrada);
    if (!e) return false;
    Definir(e->nombre, e->texto);
    return true;
}

const QString* ConjuntoFormulas::Texto(const QString& nombre) const {
    // Null when no formula of that name is defined.
    const auto it = indice_.constFind(ClaveFormula(nombre));
    return it == indice_.constEnd() ? nullptr : &entradas_[size_t(*it)].texto;
}

namespace {

[[noreturn]] void FallarExpansion(const NodoFormula& n, const QString& origen,
                                  const QString& mensaje) {
    DiagnosticoFormula d;
    d.posicion = n.inicio + 1;
    d.mensaje = mensaje;
    throw ErrorDeDiagnostico(d, origen);
}

} // namespace

// Height and size of a formula with its references written out; memoized by name, and
// abandoned as soon as a cap is passed, so that neither the stack nor the time grows with
// the expansion.
ComprobadorExpansion::Medida ComprobadorExpansion::Medir(const NodoFormula& n, int profundidad,
                                                         const QString& origen) {
    // Depth counts levels from the root of the outer formula, through the formulas it references.
    if (profundidad > ProfundidadMaximaExpandida)
        FallarExpansion(n, origen,
                        QStringLiteral("la fórmula está demasiado anidada contando las "
                                       "fórmulas que usa"));
    // A node counts 1 in height and size. A reference adds the referenced formula's measure each
    // time it appears, so a formula used twice counts twice in size though it is measured once.
    Medida m{1, 1};
    if (n.clase == ClaseNodo::Formula) {
        const Medida r = Referida(n, profundidad, origen);
        m.altura += r.altura;
        m.tamano += r.tamano;
    }
    for (const ArbolFormula& h : n.hijos) {
        const Medida c = Medir(*h, profundidad + 1, origen);
        m.altura = std::max(m.altura, c.altura + 1);
        m.tamano += c.tamano;
        // Stops adding children as soon as the cap is passed, so a huge tree is not walked to its
        // end.
        if (m.tamano > TamanoMaximoExpandido) break;
    }
    if (m.tamano > TamanoMaximoExpandido)
        FallarExpansion(n, origen,
                        QStringLiteral("la fórmula es demasiado grande contando las "
                                       "fórmulas que usa"));
    return m;
}

ComprobadorExpansion::Medida ComprobadorExpansion::Referida(const NodoFormula& n, int profundidad,
                                                            const QString& origen) {
    // The memo is keyed on the lower-cased, trimmed name.
    const QString clave = n.nombre.trimmed().toLower();
    auto hecha = hechas_.constFind(clave);
    if (hecha == hechas_.constEnd()) {
        const QString* texto = formulas_ ? formulas_->Texto(n.nombre) : nullptr;
        // An undefined name, or one already being measured (a reference cycle), counts as nothing
        // here.
        if (!texto || enCurso_.contains(clave)) return {};
        const ResultadoAnalisis r = AnalizarFormula(*texto);
        // A referenced text that fails to parse also counts as nothing.
        if (!r.Correcto() || !r.arbol) return {};
        enCurso_.insert(clave);
        // Errors inside the referenced formula are reported under its name as first defined.
        const Medida m = Medir(*r.arbol, profundidad + 1, formulas_->NombreDefinido(n.nombre));
        enCurso_.remove(clave);
        hecha = hechas_.insert(clave, m);
    }
    // The memo may come from a shallower use, so its height is checked again against this
    // reference's depth.
    if (profundidad + hecha->altura > ProfundidadMaximaExpandida)
        FallarExpansion(n, origen,
                        QStringLiteral("la fórmula está demasiado anidada contando las "
                                       "fórmulas que usa"));
    return *hecha;
}

void ComprobadorExpansion::Comprobar(const ArbolFormula& arbol, const QString& nombre) {
    // The root starts at depth 1. A null tree, from a blank formula, checks nothing.
    if (arbol) Medir(*arbol, 1, nombre);
}

void ComprobarExpansion(const ArbolFormula& arbol, const ConjuntoFormulas* formulas,
                        const QString& nombre) {
    // A fresh checker for each call, so nothing is remembered between calls.
    ComprobadorExpansion(formulas).Comprobar(arbol, nombre);
}

QString ConjuntoFormulas::NombreDefinido(const QString& nombre) const {
    // Returns the spelling the name was first defined with, or an empty text if the name is
    // unknown.
    const auto it = indice_.constFind(ClaveFormula(nombre));
    return it == indice_.constEnd() ? QString() : entradas_[size_t(*it)].nombre;
}

} // namespace motor
