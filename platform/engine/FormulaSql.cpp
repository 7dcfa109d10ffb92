// Translation of selection formulas to SQL.
//
// The evaluator's logic is not SQL's: a null field makes the whole formula null, while SQL's
// "x OR TRUE" is TRUE. So each boolean part P is written as two predicates: V(P), true in SQL
// exactly when P evaluates to true, and F(P), true exactly when P evaluates to false (both
// are not true when P is null). Then
//   V(a and b) = V(a) AND V(b)         F(a and b) = F(a) OR (V(a) AND F(b))
//   V(a or b)  = V(a) OR (F(a) AND V(b))  F(a or b) = F(a) AND F(b)
//   V(not a)   = F(a)                  F(not a)   = V(a)
// and when every field that can make `a` null also makes `b` null (the usual
// "x like 'A*' or x like 'C*'"), the guarded forms shrink to the plain ones.
#include "platform/engine/FormulaSql.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace motor {

namespace {

// Thrown anywhere inside a Traductor when a part has no SQL form. TraducirSeleccion catches it per
// part and hands `motivo` back with that part.
struct NoTraducible {
    QString motivo;
};

// Desconocido is a column whose type the caller did not give. Exigir lets it pass, but arithmetic
// and comparisons between two non-constants need a known type.
enum class TipoEstatico { Desconocido, Texto, Numero, Fecha, Logico };

// `sql` holds a "?" for every bound value, and `parametros` holds those values in the same order
// as the marks.
struct Expr {
    QString sql;
    QVariantList parametros;
    TipoEstatico tipo = TipoEstatico::Desconocido;
    QSet<QString> campos;                 // fields whose null makes the value null
    const NodoFormula* literal = nullptr; // set when the expression is a literal
};

// `v` and `f` are V(P) and F(P) of the scheme above. `pv` and `pf` are their bound values, each in
// the order of its own "?" marks.
struct Predicado {
    QString v, f;
    QVariantList pv, pf;
    QSet<QString> estrictos; // a null in any of these makes the part null
    QSet<QString> anulables; // the part can be null only through these
};

// The regex is anchored and admits only ASCII letters, digits and "_". A checked name can
// therefore never hold the "]" or "\"" that Columna quotes with.
bool EsIdentificador(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Used once per top-level part. Logico is the entry point, and any construct without an SQL form
// throws NoTraducible, which drops the whole part.
class Traductor {
public:
    explicit Traductor(const OpcionesTraduccion& o) : o_(o) {}

    Predicado Logico(const NodoFormula& n) {
        switch (n.clase) {
        // The conjunction is built from Disyuncion and Negacion. For a and b, Disyuncion of the
        // two negations yields F(a) OR (V(a) AND F(b)) as its true side, which is F(a and b). It
        // yields V(a) AND V(b) as its false side. The outer Negacion swaps the two, so the formula
        // stays two-valued in SQL.
        case ClaseNodo::Y:
            // a AND b is NOT (NOT a OR NOT b): the same care for NULLs, one place.
            return Negacion(
                Disyuncion(Negacion(Logico(*n.hijos[0])), Negacion(Logico(*n.hijos[1]))));
        // A chain of equalities on one field becomes one IN list or a set of date ranges.
        // Otherwise the children are folded left to right, so "a or b or c" becomes
        // Disyuncion(Disyuncion(a, b), c).
        case ClaseNodo::O: {
            if (auto lista = ListaDeValores(n)) return *lista;
            Predicado r = Logico(*n.hijos[0]);
            for (size_t i = 1; i < n.hijos.size(); ++i)
                r = Disyuncion(r, Logico(*n.hijos[i]));
            return r;
        }
        case ClaseNodo::No:
            return Negacion(Logico(*n.hijos[0]));
        case ClaseNodo::Literal:
            // Constant true and false become always-true and always-false SQL tests, and neither
            // has a null side.
            if (n.literal.EsLogico()) {
                Predicado r;
                r.v = n.literal.logico() ? QStringLiteral("1=1") : QStringLiteral("1=0");
                r.f = n.literal.logico() ? QStringLiteral("1=0") : QStringLiteral("1=1");
                return r;
            }
            throw NoTraducible{QStringLiteral("no es una condición")};
        case ClaseNodo::Llamada:
            // IS NULL and IS NOT NULL are never null themselves. Their `estrictos` and `anulables`
            // stay empty, so a Disyuncion with this part on the left takes the plain OR form.
            if (n.funcion == motor::Funcion::IsNull) {
                Expr e = Expresion(*n.hijos[0]);
                if (e.literal) throw NoTraducible{QStringLiteral("isnull de una constante")};
                Predicado r;
                r.v = e.sql + QStringLiteral(" IS NULL");
                r.f = e.sql + QStringLiteral(" IS NOT NULL");
                r.pv = r.pf = e.parametros;
                return r;
            }
            throw NoTraducible{QStringLiteral("la función %1 no da una condición").arg(n.nombre)};
        case ClaseNodo::Binario:
            return Comparacion(n);
        // A {@Nombre} reference is translated through the parsed text of that named formula.
        case ClaseNodo::Formula:
            return EnFormula<Predicado>(n, [this](const NodoFormula& a) { return Logico(a); });
        case ClaseNodo::Si:
            throw NoTraducible{QStringLiteral("if-then-else")};
        default:
            throw NoTraducible{QStringLiteral("no es una condición")};
        }
    }

private:
    // Swapping both the texts and their values turns P into not P. The values must move with their
    // text, or they would bind to the wrong marks.
    static Predicado Negacion(Predicado a) {
        std::swap(a.v, a.f);
        std::swap(a.pv, a.pf);
        return a;
    }

    // The guarded form stops a null `a` from letting a true `b` through. The plain OR is used when
    // `a` cannot be null, or when every field that nulls `a` also nulls `b`. For {x} like 'A*' or
    // {x} like 'C*', both sides carry the same field key, so the result is plain "(x LIKE ? OR x
    // LIKE ?)".
    static Predicado Disyuncion(const Predicado& a, const Predicado& b) {
        Predicado r;
        if (a.anulables.isEmpty() || b.estrictos.contains(a.anulables)) {
            r.v = QStringLiteral("(%1 OR %2)").arg(a.v, b.v);
            r.pv = a.pv + b.pv;
        } else {
            r.v = QStringLiteral("(%1 OR (%2 AND %3))").arg(a.v, a.f, b.v);
            // The values follow the marks in the text: first a.v, then a.f, then b.v.
            r.pv = a.pv + a.pf + b.pv;
        }
        r.f = QStringLiteral("(%1 AND %2)").arg(a.f, b.f);
        r.pf = a.pf + b.pf;
        r.estrictos = a.estrictos;
        r.anulables = a.anulables + b.anulables;
        return r;
    }

    // "{c} = 'x' or {c} = 'y' or …" on one field (the months of a period): one IN list of
    // the texts, or on a date column the days and months merged into as few ranges as they
    // make, so the statement stays as flat as the formula however long the period. Nothing
    // when the chain is not of that form.
    std::optional<Predicado> ListaDeValores(const NodoFormula& n) {
        // Each child must be an equality between a field and a text constant, in either order, and
        // every child must name the same field SQL. Any other child returns nullopt and the
        // ordinary fold is used.
        std::optional<Expr> campo;
        std::vector<const NodoFormula*> literales;
        for (const auto& h : n.hijos) {
            if (h->clase != ClaseNodo::Binario || h->op != Operador::Igual) return std::nullopt;
            const NodoFormula* c = h->hijos[0].get();
            const NodoFormula* l = h->hijos[1].get();
            if (c->clase == ClaseNodo::Literal) std::swap(c, l);
            if (c->clase != ClaseNodo::Campo || l->clase != ClaseNodo::Literal ||
                !l->literal.EsTexto())
                return std::nullopt;
            Expr e = Expresion(*c);
            if (!campo)
                campo = e;
            else if (e.sql != campo->sql)
                return std::nullopt;
            literales.push_back(l);
        }
        if (!campo || !campo->parametros.isEmpty()) return std::nullopt;
        if (campo->tipo == TipoEstatico::Fecha) {
            // Each literal becomes a half-open span of Julian days: [d, d+1) for a day, or [first
            // of month, first of next month) for a month. A literal that is a moment, or that is
            // not a date, rejects the whole list.
            std::vector<std::pair<qint64, qint64>> tramos;
            for (const NodoFormula* l : literales) {
                FechaDeTexto f;
                if (!LeerFechaDeTexto(l->literal.texto(), f) ||
                    f.clase == FechaDeTexto::Clase::Momento)
                    return std::nullopt;
                if (f.clase == FechaDeTexto::Clase::Dia) {
                    tramos.emplace_back(f.dia, f.dia + 1);
                } else {
                    const QDate primero(f.anio, f.mes, 1);
                    tramos.emplace_back(primero.toJulianDay(), primero.addMonths(1).toJulianDay());
                }
            }
            // Sorting lets spans that overlap or touch be merged, since `<=` also joins adjacent
            // spans. For January, February and April of one year the spans merge into [Jan 1, Mar
            // 1) and [Apr 1, May 1).
            std::sort(tramos.begin(), tramos.end());
            std::vector<std::pair<qint64, qint64>> unidos;
            for (const auto& t : tramos)
                if (!unidos.empty() && t.first <= unidos.back().second)
                    unidos.back().second = std::max(unidos.back().second, t.second);
                else
                    unidos.push_back(t);
            // Every span is on the same field, so each Disyuncion here takes the plain OR form.
            Predicado r = Rango(*campo, Operador::Igual, unidos[0].first, unidos[0].second);
            for (size_t i = 1; i < unidos.size(); ++i)
                r = Disyuncion(r,
                               Rango(*campo, Operador::Igual, unidos[i].first, unidos[i].second));
            return r;
        }
        Exigir(*campo, TipoEstatico::Texto, QStringLiteral("la comparación"));
        // One "?" and one bound value per literal. A repeated literal is kept.
        QStringList marcas;
        QVariantList valores;
        for (const NodoFormula* l : literales) {
            marcas << QStringLiteral("?");
            valores << Parametro(l->literal);
        }
        const QString izq = ConColacion(campo->sql);
        Predicado p;
        p.estrictos = p.anulables = campo->campos;
        p.v = QStringLiteral("%1 IN (%2)").arg(izq, marcas.join(u", "_qs));
        // NOT IN is F: a null field leaves both IN and NOT IN not true, as the evaluator's null
        // requires.
        p.f = QStringLiteral("%1 NOT IN (%2)").arg(izq, marcas.join(u", "_qs));
        p.pv = p.pf = valores;
        return p;
    }

    // Names are compared in lower case, so {@Total} and {@TOTAL} are the same formula for the
    // circularity check. Throws when no formula set is given, the name is missing, the name is
    // already being walked, or its text does not parse.
    ArbolFormula Referida(const NodoFormula& n) {
        const QString* t = o_.formulas ? o_.formulas->Texto(n.nombre) : nullptr;
        if (!t) throw NoTraducible{QStringLiteral("la fórmula {@%1}").arg(n.nombre)};
        const QString clave = n.nombre.toLower();
        if (enCurso_.contains(clave))
            throw NoTraducible{QStringLiteral("referencia circular a {@%1}").arg(n.nombre)};
        ResultadoAnalisis r = AnalizarFormula(*t);
        if (!r.Correcto() || !r.arbol)
            throw NoTraducible{QStringLiteral("la fórmula {@%1}").arg(n.nombre)};
        return r.arbol;
    }

    // Walks the text of a named formula, guarding against formulas that refer back.
    template <class Resultado, class Paso> Resultado EnFormula(const NodoFormula& n, Paso&& paso) {
        // Referida runs before the name is inserted, so a reference back to this formula is caught
        // on the next level down.
        const ArbolFormula arbol = Referida(n);
        const QString clave = n.nombre.toLower();
        enCurso_.insert(clave);
        // The destructor removes the name on a normal return and also when `paso` throws. A later,
        // separate reference to the same formula is therefore not mistaken for a circular one.
        struct Salida {
            QSet<QString>& enCurso;
            QString clave;
            ~Salida() { enCurso.remove(clave); }
        } salida{enCurso_, clave};
        return paso(*arbol);
    }

    QString Columna(const NodoFormula& n) {
        // The caller's mapping wins. A field it does not know makes the part untranslatable rather
        // than guessing a column.
        if (o_.columna) {
            const auto c = o_.columna(n.tabla, n.campo);
            if (!c)
                throw NoTraducible{QStringLiteral("el campo {%1.%2} no está en la consulta")
                                       .arg(n.tabla, n.campo)};
            return *c;
        }
        // Without a mapping, names are checked before quoting. For example, {Clientes.Nombre}
        // becomes [Clientes].[Nombre] on SQL Server and "Clientes"."Nombre" on SQLite.
        if (!EsIdentificador(n.campo) || (!n.tabla.isEmpty() && !EsIdentificador(n.tabla)))
            throw NoTraducible{QStringLiteral("nombre de campo no válido")};
        const bool servidor = o_.dialecto == DialectoSql::SqlServer;
        auto cita = [servidor](const QString& s) {
            return servidor ? u'[' + s + u']' : u'"' + s + u'"';
        };
        return n.tabla.isEmpty() ? cita(n.campo) : cita(n.tabla) + u'.' + cita(n.campo);
    }

    QVariant Parametro(const Valor& v) const {
        // Dates are held as Julian day numbers. SQLite receives ISO "yyyy-MM-dd" text, which sorts
        // in date order as a string, so the range tests in Rango still hold.
        if (v.tipo() == Valor::Tipo::Fecha) {
            const QDate d = QDate::fromJulianDay(v.dia());
            if (o_.dialecto == DialectoSql::Sqlite) return d.toString(Qt::ISODate);
            return d;
        }
        return v.AVariant();
    }

    Expr Expresion(const NodoFormula& n) {
        Expr e;
        switch (n.clase) {
        case ClaseNodo::Literal:
            // Logical and null constants have no bindable value. Other constants become one "?"
            // and keep `literal` so comparisons can see the constant.
            if (n.literal.EsLogico() || n.literal.EsNulo())
                throw NoTraducible{QStringLiteral("valor lógico como dato")};
            e.sql = QStringLiteral("?");
            e.parametros << Parametro(n.literal);
            e.tipo = n.literal.EsTexto()    ? TipoEstatico::Texto
                     : n.literal.EsNumero() ? TipoEstatico::Numero
                                            : TipoEstatico::Fecha;
            e.literal = &n;
            return e;
        case ClaseNodo::Campo: {
            e.sql = Columna(n);
            // The null-tracking key is "tabla.campo" in lower case, so the same field spelled in
            // different case counts once in `estrictos` and `anulables`.
            const QString clave = (n.tabla + u'.' + n.campo).toLower();
            e.campos.insert(clave);
            const TipoColumna t =
                o_.tipoColumna ? o_.tipoColumna(n.tabla, n.campo) : TipoColumna::Desconocido;
            e.tipo = t == TipoColumna::Texto    ? TipoEstatico::Texto
                     : t == TipoColumna::Numero ? TipoEstatico::Numero
                     : t == TipoColumna::Fecha  ? TipoEstatico::Fecha
                                                : TipoEstatico::Desconocido;
            return e;
        }
        case ClaseNodo::Formula:
            return EnFormula<Expr>(n, [this](const NodoFormula& a) { return Expresion(a); });
        // Clearing `literal` makes "-5" a computed number, so a comparison against it goes the
        // two-expression path with both sides numeric.
        case ClaseNodo::Negativo: {
            Expr a = Expresion(*n.hijos[0]);
            Exigir(a, TipoEstatico::Numero, QStringLiteral("el signo menos"));
            a.sql = QStringLiteral("(-%1)").arg(a.sql);
            a.tipo = TipoEstatico::Numero;
            a.literal = nullptr;
            return a;
        }
        case ClaseNodo::Binario:
            switch (n.op) {
            case Operador::Suma:
            case Operador::Resta:
            case Operador::Producto: {
                Expr a = Expresion(*n.hijos[0]), b = Expresion(*n.hijos[1]);
                // "+" also joins texts and moves dates: only known numbers are translated.
                if (a.tipo != TipoEstatico::Numero || b.tipo != TipoEstatico::Numero)
                    throw NoTraducible{QStringLiteral("aritmética sobre tipos no conocidos")};
                // The operand values are appended in the order their "?" marks appear: left first,
                // then right.
                const char* op = n.op == Operador::Suma ? "+" : n.op == Operador::Resta ? "-" : "*";
                e.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, QLatin1String(op), b.sql);
                e.parametros = a.parametros + b.parametros;
                e.campos = a.campos + b.campos;
                e.tipo = TipoEstatico::Numero;
                return e;
            }
            default:
                throw NoTraducible{QStringLiteral("operador sin equivalente en SQL")};
            }
        case ClaseNodo::Llamada:
            return Llamada(n);
        default:
            throw NoTraducible{QStringLiteral("expresión sin equivalente en SQL")};
        }
    }

    // Desconocido passes any check; only a known type that differs throws.
    static void Exigir(const Expr& e, TipoEstatico tipo, const QString& donde) {
        if (e.tipo != tipo && e.tipo != TipoEstatico::Desconocido)
            throw NoTraducible{QStringLiteral("tipo incompatible en %1").arg(donde)};
    }

    Expr Llamada(const NodoFormula& n) {
        using F = motor::Funcion;
        switch (n.funcion) {
        case F::TrimLeft:
        case F::TrimRight:
        case F::Trim:
        case F::UpperCase: {
            Expr a = Expresion(*n.hijos[0]);
            Exigir(a, TipoEstatico::Texto, n.nombre);
            // Trim nests RTRIM inside LTRIM instead of using one TRIM call.
            const char* forma = n.funcion == F::TrimLeft    ? "LTRIM(%1)"
                                : n.funcion == F::TrimRight ? "RTRIM(%1)"
                                : n.funcion == F::Trim      ? "LTRIM(RTRIM(%1))"
                                                            : "UPPER(%1)";
            a.sql = QString::fromLatin1(forma).arg(a.sql);
            a.tipo = TipoEstatico::Texto;
            a.literal = nullptr;
            return a;
        }
        case F::ToNumber: {
            Expr a = Expresion(*n.hijos[0]);
            // An argument that is already numeric is returned unchanged, constant flag included.
            if (a.tipo == TipoEstatico::Numero) return a;
            Exigir(a, TipoEstatico::Texto, n.nombre);
            a.sql = QStringLiteral("CAST(%1 AS %2)")
                        .arg(a.sql, o_.dialecto == DialectoSql::Sqlite ? QStringLiteral("REAL")
                                                                       : QStringLiteral("FLOAT"));
            a.tipo = TipoEstatico::Numero;
            a.literal = nullptr;
            return a;
        }
        case F::Abs: {
            Expr a = Expresion(*n.hijos[0]);
            Exigir(a, TipoEstatico::Numero, n.nombre);
            a.sql = QStringLiteral("ABS(%1)").arg(a.sql);
            a.tipo = TipoEstatico::Numero;
            a.literal = nullptr;
            return a;
        }
        case F::Month:
        case F::Year: {
            Expr a = Expresion(*n.hijos[0]);
            // A constant is refused here, so this `a` carries no `literal` that would need
            // clearing.
            if (a.literal || (a.tipo != TipoEstatico::Fecha && a.tipo != TipoEstatico::Desconocido))
                throw NoTraducible{QStringLiteral("tipo incompatible en %1").arg(n.nombre)};
            const bool mes = n.funcion == F::Month;
            // SQLite's strftime returns text. The cast makes the month or year compare as a number
            // against numeric constants.
            if (o_.dialecto == DialectoSql::Sqlite)
                a.sql = QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)")
                            .arg(mes ? QStringLiteral("%m") : QStringLiteral("%Y"), a.sql);
            else
                a.sql = (mes ? QStringLiteral("MONTH(%1)") : QStringLiteral("YEAR(%1)")).arg(a.sql);
            a.tipo = TipoEstatico::Numero;
            return a;
        }
        default:
            throw NoTraducible{QStringLiteral("la función %1").arg(n.nombre)};
        }
    }

    static const char* OperadorSql(Operador op) {
        switch (op) {
        case Operador::Igual:
            return "=";
        case Operador::Distinto:
            return "<>";
        case Operador::Menor:
            return "<";
        case Operador::MenorIgual:
            return "<=";
        case Operador::Mayor:
            return ">";
        case Operador::MayorIgual:
            return ">=";
        default:
            return "";
        }
    }
    // Gives the complement used for F. For example, x < 5 has x >= 5 as its false side, and SQL
    // leaves both not true when x is null.
    static Operador Opuesto(Operador op) {
        switch (op) {
        case Operador::Igual:
            return Operador::Distinto;
        case Operador::Distinto:
            return Operador::Igual;
        case Operador::Menor:
            return Operador::MayorIgual;
        case Operador::MenorIgual:
            return Operador::Mayor;
        case Operador::Mayor:
            return Operador::MenorIgual;
        case Operador::MayorIgual:
            return Operador::Menor;
        default:
            return op;
        }
    }

    // Both sides' fields make a comparison null, so each one is both strict and the only source of
    // null.
    static Predicado Simple(const Expr& a, const Expr& b) {
        Predicado p;
        p.estrictos = p.anulables = a.campos + b.campos;
        return p;
    }

    // Only the left side gets the collation. That is enough in SQL for the whole comparison to use
    // it.
    QString ConColacion(const QString& sql) const {
        return o_.colacion.isEmpty() ? sql : sql + QStringLiteral(" COLLATE ") + o_.colacion;
    }

    Predicado Comparacion(const NodoFormula& n) {
        if (n.op == Operador::Como) return Como(n);
        // Operators ordered after MayorIgual in Operador are treated as not being comparisons.
        if (n.op > Operador::MayorIgual) throw NoTraducible{QStringLiteral("no es una condición")};
        Expr a = Expresion(*n.hijos[0]), b = Expresion(*n.hijos[1]);
        Operador op = n.op;
        // A constant on the left is moved to the right, with the operator passed through
        // OperadorInvertido, so the code below only sees "expression op constant".
        if (a.literal && !b.literal) {
            std::swap(a, b);
            op = OperadorInvertido(op);
        }
        if (a.literal) throw NoTraducible{QStringLiteral("comparación de dos constantes")};
        if (b.literal) {
            const Valor& c = b.literal->literal;
            // A date constant compares by whole day: {f} = some day becomes f >= that day AND f <
            // the next day.
            if (c.tipo() == Valor::Tipo::Fecha) {
                if (a.tipo != TipoEstatico::Fecha && a.tipo != TipoEstatico::Desconocido)
                    throw NoTraducible{QStringLiteral("fecha contra otro tipo")};
                return Rango(a, op, c.dia(), c.dia() + 1);
            }
            // Against a known date column, a text is read as a day or a month. A month then covers
            // all of its days, so <= a month ends before the first of the following month.
            if (c.EsTexto() && a.tipo == TipoEstatico::Fecha) {
                FechaDeTexto f;
                if (!LeerFechaDeTexto(c.texto(), f) || f.clase == FechaDeTexto::Clase::Momento)
                    throw NoTraducible{QStringLiteral("fecha contra un texto que no es fecha")};
                if (f.clase == FechaDeTexto::Clase::Dia) return Rango(a, op, f.dia, f.dia + 1);
                const QDate primero(f.anio, f.mes, 1);
                return Rango(a, op, primero.toJulianDay(), primero.addMonths(1).toJulianDay());
            }
            if (c.EsTexto()) {
                Exigir(a, TipoEstatico::Texto, QStringLiteral("la comparación"));
                return Directa(ConColacion(a.sql), a, op, b);
            }
            Exigir(a, TipoEstatico::Numero, QStringLiteral("la comparación"));
            return Directa(a.sql, a, op, b);
        }
        // Without a constant, both sides must have the same known type. A column of unknown type
        // against another column stays out of the SQL.
        if (a.tipo == TipoEstatico::Numero && b.tipo == TipoEstatico::Numero)
            return Directa(a.sql, a, op, b);
        if (a.tipo == TipoEstatico::Texto && b.tipo == TipoEstatico::Texto)
            return Directa(ConColacion(a.sql), a, op, b);
        throw NoTraducible{QStringLiteral("comparación de tipos no conocidos")};
    }

    static Predicado Directa(const QString& izq, const Expr& a, Operador op, const Expr& b) {
        Predicado p = Simple(a, b);
        p.v = QStringLiteral("%1 %2 %3").arg(izq, QLatin1String(OperadorSql(op)), b.sql);
        // Both sides use the same operands, so V and F bind the same values.
        p.f = QStringLiteral("%1 %2 %3").arg(izq, QLatin1String(OperadorSql(Opuesto(op))), b.sql);
        p.pv = p.pf = a.parametros + b.parametros;
        return p;
    }

    // A date expression against the days [desde, hasta): the dates of that span compare
    // equal, so a time of day never moves a record out of its day.
    Predicado Rango(const Expr& a, Operador op, qint64 desde, qint64 hasta) {
        const QVariant d = Parametro(Valor::DeFecha(desde)), h = Parametro(Valor::DeFecha(hasta));
        const QString c = a.sql;
        Predicado p;
        p.estrictos = p.anulables = a.campos;
        // These four helpers write c against a bound day. `dentro` and `fuera` name c twice, so
        // a's values are bound twice, once before each bound day.
        auto menor = [&](const QVariant& x, QString& sql, QVariantList& ps) {
            sql = c + QStringLiteral(" < ?");
            ps = a.parametros;
            ps << x;
        };
        auto mayorIgual = [&](const QVariant& x, QString& sql, QVariantList& ps) {
            sql = c + QStringLiteral(" >= ?");
            ps = a.parametros;
            ps << x;
        };
        auto dentro = [&](QString& sql, QVariantList& ps) {
            sql = QStringLiteral("(%1 >= ? AND %1 < ?)").arg(c);
            ps = a.parametros;
            ps << d << a.parametros << h;
        };
        auto fuera = [&](QString& sql, QVariantList& ps) {
            sql = QStringLiteral("(%1 < ? OR %1 >= ?)").arg(c);
            ps = a.parametros;
            ps << d << a.parametros << h;
        };
        // The cases are traced for the span [d, h). Here < d means before the span and <= means <
        // h. Also, > means >= h and >= means >= d, so a time of day inside the last day counts as
        // equal.
        switch (op) {
        case Operador::Igual:
            dentro(p.v, p.pv);
            fuera(p.f, p.pf);
            break;
        case Operador::Distinto:
            fuera(p.v, p.pv);
            dentro(p.f, p.pf);
            break;
        case Operador::Menor:
            menor(d, p.v, p.pv);
            mayorIgual(d, p.f, p.pf);
            break;
        case Operador::MenorIgual:
            menor(h, p.v, p.pv);
            mayorIgual(h, p.f, p.pf);
            break;
        case Operador::Mayor:
            mayorIgual(h, p.v, p.pv);
            menor(h, p.f, p.pf);
            break;
        case Operador::MayorIgual:
            mayorIgual(d, p.v, p.pv);
            menor(d, p.f, p.pf);
            break;
        default:
            throw NoTraducible{QStringLiteral("operador sin equivalente en SQL")};
        }
        return p;
    }

    Predicado Como(const NodoFormula& n) {
        const NodoFormula& patron = *n.hijos[1];
        // The pattern must be a text constant, since PatronSql rewrites it at translation time.
        if (patron.clase != ClaseNodo::Literal || !patron.literal.EsTexto())
            throw NoTraducible{QStringLiteral("LIKE con un patrón que no es constante")};
        Expr a = Expresion(*n.hijos[0]);
        if (a.literal) throw NoTraducible{QStringLiteral("LIKE sobre una constante")};
        Exigir(a, TipoEstatico::Texto, QStringLiteral("LIKE"));
        bool escapar = false;
        const QString sqlPatron = PatronSql(patron.literal.texto(), &escapar);
        // ESCAPE is added only when PatronSql escaped something, so plain patterns stay plain.
        const QString como = a.sql + QStringLiteral(" LIKE ?") +
                             (escapar ? QStringLiteral(" ESCAPE '\\'") : QString());
        Predicado p;
        p.estrictos = p.anulables = a.campos;
        p.v = como;
        // NOT of a null LIKE is still null, so a null field falls on neither side.
        p.f = QStringLiteral("NOT (%1)").arg(como);
        p.pv = a.parametros;
        p.pv << sqlPatron;
        p.pf = p.pv;
        return p;
    }

    // Held by reference: the Traductor must not outlive the options it was built with.
    const OpcionesTraduccion& o_;
    // Lower-case names of the named formulas currently being walked, used to catch circular
    // references.
    QSet<QString> enCurso_;
};

// Flattens the nested top-level "and"s into a left-to-right list. Only Y nodes are split; an "or"
// or "not" above them keeps its subtree as one part.
void Conjunciones(const ArbolFormula& n, std::vector<ArbolFormula>& partes) {
    if (n->clase == ClaseNodo::Y) {
        Conjunciones(n->hijos[0], partes);
        Conjunciones(n->hijos[1], partes);
    } else {
        partes.push_back(n);
    }
}

} // namespace

// "*" becomes "%" and "?" becomes "_". SQL's own wildcards, "[" and the escape character itself
// are prefixed with "\". For example, "A*_1" becomes "A%\_1" with `escapar` set.
QString PatronSql(const QString& patron, bool* escapar) {
    QString s;
    bool hubo = false;
    for (const QChar c : patron) {
        switch (c.unicode()) {
        case u'*':
            s += u'%';
            break;
        case u'?':
            s += u'_';
            break;
        case u'%':
        case u'_':
        case u'[': // a set in SQL Server's patterns and in the embedded store's
        case u'\\':
            s += u'\\';
            s += c;
            hubo = true;
            break;
        default:
            s += c;
        }
    }
    if (escapar) *escapar = hubo;
    return s;
}

TraduccionSql TraducirSeleccion(const QString& formula, const OpcionesTraduccion& opciones) {
    TraduccionSql t;
    const ArbolFormula arbol = AnalizarFormulaOLanzar(formula);
    // A tree that parses to nothing gives an empty WHERE and no pending parts.
    if (!arbol) return t;
    ComprobarExpansion(arbol, opciones.formulas);
    std::vector<ArbolFormula> partes;
    Conjunciones(arbol, partes);
    QStringList condiciones;
    for (const ArbolFormula& parte : partes) {
        try {
            // A fresh Traductor per part clears enCurso_ between parts.
            Traductor tr(opciones);
            const Predicado p = tr.Logico(*parte);
            condiciones << p.v;
            // A part's values are added only after it has translated in full. A part that throws
            // adds neither text nor values, so `parametros` stays aligned with the "?" marks of
            // the kept conditions.
            t.parametros += p.pv;
        } catch (const NoTraducible& n) {
            t.pendientes.push_back(
                {parte, formula.mid(parte->inicio, parte->fin - parte->inicio), n.motivo});
        }
    }
    // Only V of each part is used: the WHERE keeps exactly the records for which every translated
    // part is true.
    t.where = condiciones.join(QStringLiteral(" AND "));
    return t;
}

} // namespace motor
