/*
 * Binds a parsed formula tree to the column positions of a schema and evaluates the result against
 * one record's array of values. Esquema maps trimmed, case-folded names to indices, and Registro
 * holds one Valor per index. Enlazador walks NodoFormula, resolves each field through
 * Esquema::Buscar and each {@Name} through ConjuntoFormulas, and picks faster comparison nodes
 * when one side is a constant. FormulaCompilada::Compilar checks the expansion caps before
 * binding, and Evaluar or Selecciona then run the root over a Valor array laid out by that same
 * schema. Failures at bind time or run time throw plataforma::ErrorVB naming the formula and a
 * 1-based position.
 */
#include "platform/engine/FormulaEvaluador.h"

#include <algorithm>
#include <cmath>

namespace motor {

// ---- Schema and record ----------------------------------------------------------------------

int Esquema::Agregar(const QString& nombre) {
    // The key is trimmed and lowercased, so " Tabla.Campo" and "tabla.campo" are one entry; a name
    // added again returns its first index and adds nothing.
    const QString clave = nombre.trimmed().toLower();
    const auto it = porNombre_.constFind(clave);
    if (it != porNombre_.constEnd()) return it.value();
    const int i = int(nombres_.size());
    nombres_.push_back(nombre.trimmed());
    porNombre_.insert(clave, i);
    // For a qualified name, the part after the last dot is also indexed on its own, so a {Campo}
    // written without a table can still find the column.
    const int punto = int(clave.lastIndexOf(u'.'));
    if (punto >= 0) {
        const QString campo = clave.mid(punto + 1);
        const auto c = porCampo_.constFind(campo);
        // The first table to add a field stores its index; any later one stores -2, which marks
        // the field as ambiguous. For example, adding "a.id" then "b.id" leaves "id" at -2, so
        // Buscar gives -1 for a bare {id}.
        porCampo_.insert(campo, c == porCampo_.constEnd() ? i : -2);
    }
    return i;
}

// Lookup order is table.campo first, then the field text as a whole name, then the bare field
// index, and that last step only when no table was written. It returns -1 when nothing matches or
// the field is ambiguous.
int Esquema::Buscar(const QString& tabla, const QString& campo) const {
    const QString c = campo.trimmed().toLower();
    if (!tabla.isEmpty()) {
        const auto it = porNombre_.constFind(tabla.trimmed().toLower() + u'.' + c);
        if (it != porNombre_.constEnd()) return it.value();
    }
    // This is also reached when a table was written but the qualified name was missing, so a
    // column added as plain "campo" matches {anytable.campo}.
    const auto sola = porNombre_.constFind(c);
    if (sola != porNombre_.constEnd()) return sola.value();
    if (tabla.isEmpty()) {
        const auto it = porCampo_.constFind(c);
        // A value of -2 fails this test, so an ambiguous bare field is reported as not found
        // rather than bound to one of its tables.
        if (it != porCampo_.constEnd() && it.value() >= 0) return it.value();
    }
    return -1;
}

// The values start default-constructed, one per schema column at the time of construction.
Registro::Registro(std::shared_ptr<const Esquema> esquema)
    : esquema_(std::move(esquema)), valores_(size_t(esquema_->Cantidad())) {}

// The name is split at its last dot: "t.c" gives table "t" and field "c", while "c" alone gives an
// empty table and mid(0), the whole name. It returns false when Buscar finds no single column.
bool Registro::Fijar(const QString& nombre, const QVariant& valor) {
    const int punto = int(nombre.lastIndexOf(u'.'));
    const int i =
        esquema_->Buscar(punto < 0 ? QString() : nombre.left(punto), nombre.mid(punto + 1));
    if (i < 0) return false;
    valores_[size_t(i)] = Valor::DesdeVariant(valor);
    return true;
}

// ---- Run-time nodes -------------------------------------------------------------------------

namespace {
const QString OrigenMotor = QStringLiteral("Motor de reportes");
constexpr long kDivisionPorCero = 11; // VB's error number

// Builds, for example, "en la fórmula {@Total}, posición 5"; the braces part is left out when
// origen is empty.
QString Lugar(const QString& origen, int pos) {
    QString t = QStringLiteral("en la fórmula");
    if (!origen.isEmpty()) t += QStringLiteral(" {@%1}").arg(origen);
    return t + QStringLiteral(", posición %1").arg(pos);
}
} // namespace

// NodoEjecucion is the base of the bound nodes. Each node keeps its 1-based position and the name
// of the formula it came from, so messages point at the right text. The r argument is the record's
// values, indexed by the schema positions resolved at bind time.
class NodoEjecucion {
public:
    NodoEjecucion(int pos, QString origen) : pos_(pos), origen_(std::move(origen)) {}
    virtual ~NodoEjecucion() = default;

    virtual Valor Valorar(const Valor* r) const = 0;
    // -1 null, 0 false, 1 true.
    virtual int Logico(const Valor* r) const { return ComoLogico(Valorar(r)); }
    // The text value as a view, without copying: 1 text, 0 null, -1 not answered here.
    virtual int Vista(const Valor*, QStringView&) const { return -1; }
    // A value that outlives the call (a field of the record, a constant), or nullptr.
    virtual const Valor* Referencia(const Valor*) const { return nullptr; }
    // Enlazador::Binario reads this flag to move constants to the right and to choose a fast
    // comparison.
    virtual bool EsConstante() const { return false; }

    // A null value maps to -1, a logical value to 0 or 1, and any other type throws a type
    // mismatch.
    int ComoLogico(const Valor& v) const {
        if (v.EsNulo()) return -1;
        if (!v.EsLogico()) FallaTipo(QStringLiteral("un valor lógico"), v);
        return v.logico() ? 1 : 0;
    }
    // Infinities and NaN are no values of the language: a result that is one overflowed.
    double Finito(double n) const {
        // The value comes back unchanged when finite, so callers can wrap any arithmetic result in
        // this check.
        if (!std::isfinite(n))
            Falla(plataforma::ErroresVB::Desbordamiento,
                  QStringLiteral("el resultado no cabe en un número"));
        return n;
    }
    Valor TextoAcotado(QString t) const {
        // The cap is LargoMaximoTexto (1 << 20 characters); a longer result throws an overflow
        // instead of being built.
        if (t.size() > LargoMaximoTexto)
            Falla(plataforma::ErroresVB::Desbordamiento,
                  QStringLiteral("el texto pasaría de %1 caracteres").arg(LargoMaximoTexto));
        return Valor::Texto(std::move(t));
    }
    [[noreturn]] void FallaTipo(const QString& esperado, const Valor& encontrado) const {
        Falla(plataforma::ErroresVB::TipoIncompatible,
              QStringLiteral("se esperaba %1 y se encontró %2")
                  .arg(esperado, NombreTipo(encontrado.tipo())));
    }
    [[noreturn]] void Falla(long numero, const QString& que) const {
        // The title is chosen from the error number; any other number, such as LlamadaInvalida
        // from Date(), gets "Valor no válido".
        const QString titulo = numero == kDivisionPorCero ? QStringLiteral("División por cero")
                               : numero == plataforma::ErroresVB::TipoIncompatible
                                   ? QStringLiteral("Tipo incompatible")
                               : numero == plataforma::ErroresVB::Desbordamiento
                                   ? QStringLiteral("Desbordamiento")
                                   : QStringLiteral("Valor no válido");
        throw plataforma::ErrorVB(
            numero, titulo + u' ' + Lugar(origen_, pos_) + QStringLiteral(": ") + que, OrigenMotor);
    }

protected:
    int pos_;
    QString origen_;
};

namespace {

using Ejec = std::shared_ptr<const NodoEjecucion>;

// The value of a node, borrowed when it lives in the record or the tree.
class Operando {
public:
    // A node that can lend a lasting value (a field or a constant) is borrowed; otherwise the node
    // is evaluated into propio_ and p_ points there. Because p_ may point into this object, an
    // Operando is only used where it is declared.
    Operando(const NodoEjecucion& n, const Valor* r) : p_(n.Referencia(r)) {
        if (!p_) {
            propio_ = n.Valorar(r);
            p_ = &propio_;
        }
    }
    const Valor& operator*() const { return *p_; }
    const Valor* operator->() const { return p_; }

private:
    const Valor* p_;
    Valor propio_;
};

class Constante : public NodoEjecucion {
public:
    Constante(Valor v, int pos, QString origen)
        : NodoEjecucion(pos, std::move(origen)), v_(std::move(v)) {}
    Valor Valorar(const Valor*) const override { return v_; }
    const Valor* Referencia(const Valor*) const override { return &v_; }
    // Gives 0 for a null constant and 1 with a view for text; -1 for other types sends callers to
    // the general path.
    int Vista(const Valor*, QStringView& v) const override {
        if (v_.EsNulo()) return 0;
        if (!v_.EsTexto()) return -1;
        v = v_.texto();
        return 1;
    }
    bool EsConstante() const override { return true; }
    const Valor& valor() const { return v_; }

private:
    Valor v_;
};

class CampoRegistro : public NodoEjecucion {
public:
    CampoRegistro(int indice, int pos, QString origen)
        : NodoEjecucion(pos, std::move(origen)), i_(indice) {}
    // The index came from Esquema::Buscar on the schema the formula was bound to, so r must be
    // laid out by that schema.
    Valor Valorar(const Valor* r) const override { return r[i_]; }
    const Valor* Referencia(const Valor* r) const override { return &r[i_]; }
    int Vista(const Valor* r, QStringView& v) const override {
        const Valor& x = r[i_];
        if (x.EsTexto()) {
            v = x.texto();
            return 1;
        }
        return x.EsNulo() ? 0 : -1;
    }

private:
    int i_;
};

// ---- Comparison ---------------------------------------------------------------------------

int Signo(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A date against a text: the text read as a month, a day or a moment.
int CompararFechaTexto(const Valor& fecha, const Valor& texto, const NodoEjecucion& nodo) {
    // Text that cannot be read as a date throws a type mismatch against the text.
    FechaDeTexto f;
    if (!LeerFechaDeTexto(texto.texto(), f)) nodo.FallaTipo(QStringLiteral("una fecha"), texto);
    switch (f.clase) {
    case FechaDeTexto::Clase::Mes: {
        const QDate d = QDate::fromJulianDay(fecha.dia());
        // A month text compares as year*12+month. For example, 15 March 2024 against "3/2024"
        // gives 2024*12+3 on both sides, so the result is 0 (equal).
        return Signo(qint64(d.year()) * 12 + d.month(), qint64(f.anio) * 12 + f.mes);
    }
    case FechaDeTexto::Clase::Dia:
        return Signo(fecha.dia(), f.dia);
    case FechaDeTexto::Clase::Momento:
        // A plain date is compared with the day of the moment; a date-time is compared with the
        // moment to the millisecond.
        if (fecha.tipo() == Valor::Tipo::Fecha) return Signo(fecha.dia(), FechaHora{f.ms}.Dia());
        return Signo(fecha.ms(), f.ms);
    }
    return 0;
}

// Both values non-null.
int CompararValores(const Valor& a, const Valor& b, const NodoEjecucion& nodo) {
    if (a.EsNumero() && b.EsNumero())
        return a.numero() < b.numero() ? -1 : (a.numero() > b.numero() ? 1 : 0);
    if (a.EsTexto() && b.EsTexto()) return CompararTexto(a.texto(), b.texto());
    if (a.EsFecha() && b.EsFecha()) {
        // A date without time stands for its whole day.
        if (a.tipo() == Valor::Tipo::Fecha || b.tipo() == Valor::Tipo::Fecha)
            return Signo(a.dia(), b.dia());
        return Signo(a.ms(), b.ms());
    }
    if (a.EsFecha() && b.EsTexto()) return CompararFechaTexto(a, b, nodo);
    // The sign is flipped because CompararFechaTexto always takes the date first.
    if (a.EsTexto() && b.EsFecha()) return -CompararFechaTexto(b, a, nodo);
    // Logical values order false before true.
    if (a.EsLogico() && b.EsLogico()) return int(a.logico()) - int(b.logico());
    // Every other mix of types throws a type mismatch, naming a's type as the expected one and b
    // as the found one.
    nodo.FallaTipo(NombreTipo(a.tipo()), b);
}

// c is the sign of the comparison. LIKE and the arithmetic operators give false here; LIKE is
// decided before this function is reached.
bool Aplicar(Operador op, int c) {
    switch (op) {
    case Operador::Igual:
        return c == 0;
    case Operador::Distinto:
        return c != 0;
    case Operador::Menor:
        return c < 0;
    case Operador::MenorIgual:
        return c <= 0;
    case Operador::Mayor:
        return c > 0;
    case Operador::MayorIgual:
        return c >= 0;
    default:
        return false;
    }
}

// NodoLogico is the base of nodes that compute through Logico; its Valorar turns -1 into a null
// Valor.
class NodoLogico : public NodoEjecucion {
public:
    using NodoEjecucion::NodoEjecucion;
    Valor Valorar(const Valor* r) const override {
        const int l = Logico(r);
        return l < 0 ? Valor() : Valor::Logico(l == 1);
    }
};

class Comparar : public NodoLogico {
public:
    Comparar(Operador op, Ejec a, Ejec b, int pos, QString origen)
        : NodoLogico(pos, std::move(origen)), op_(op), a_(std::move(a)), b_(std::move(b)) {}
    // A null on either side gives null, and b is not evaluated when a is already null.
    int Logico(const Valor* r) const override {
        Operando a(*a_, r);
        if (a->EsNulo()) return -1;
        Operando b(*b_, r);
        if (b->EsNulo()) return -1;
        // LIKE needs text on both sides and never goes through CompararValores.
        if (op_ == Operador::Como) {
            if (!a->EsTexto()) FallaTipo(QStringLiteral("un texto"), *a);
            if (!b->EsTexto()) FallaTipo(QStringLiteral("un texto"), *b);
            return CoincidePatron(a->texto(), b->texto()) ? 1 : 0;
        }
        return Aplicar(op_, CompararValores(*a, *b, *this)) ? 1 : 0;
    }

protected:
    Operador op_;
    Ejec a_, b_;
};

// Field (or text expression) against a text constant: compared on views, without copies.
class CompararTextoConstante : public Comparar {
public:
    using Comparar::Comparar;
    int Logico(const Valor* r) const override {
        QStringView v;
        // Enlazador builds this node only when b is a text constant. When a cannot give a view (k
        // < 0, a non-text value), the general path handles the types and errors.
        const int k = a_->Vista(r, v);
        if (k == 0) return -1;
        if (k < 0) return Comparar::Logico(r);
        QStringView c;
        // The result is not checked because b is a text constant, which always gives a view.
        b_->Vista(r, c);
        if (op_ == Operador::Como) return CoincidePatron(v, c) ? 1 : 0;
        return Aplicar(op_, CompararTexto(v, c)) ? 1 : 0;
    }
};

class CompararNumeroConstante : public Comparar {
public:
    using Comparar::Comparar;
    int Logico(const Valor* r) const override {
        const Valor* v = a_->Referencia(r);
        // This node is only built with a number constant on the right. A field without a lasting
        // reference, or a value that is null or not a number, falls back to the general path.
        if (!v || !v->EsNumero()) return Comparar::Logico(r);
        const double x = v->numero(), c = b_->Referencia(r)->numero();
        return Aplicar(op_, x < c ? -1 : (x > c ? 1 : 0)) ? 1 : 0;
    }
};

class CompararFechaConstante : public Comparar {
public:
    using Comparar::Comparar;
    int Logico(const Valor* r) const override {
        const Valor* v = a_->Referencia(r);
        if (!v || !v->EsFecha()) return Comparar::Logico(r);
        // The constant is a plain date, so a date-time field is compared by its day alone.
        return Aplicar(op_, Signo(v->dia(), b_->Referencia(r)->dia())) ? 1 : 0;
    }
};

class Y : public NodoLogico {
public:
    Y(Ejec a, Ejec b, int pos, QString origen)
        : NodoLogico(pos, std::move(origen)), a_(std::move(a)), b_(std::move(b)) {}
    int Logico(const Valor* r) const override {
        // This is three-valued and: when a is false (0) or null (-1), that value is returned and b
        // is not evaluated. For example, null and false gives null.
        const int a = a_->Logico(r);
        return a == 1 ? b_->Logico(r) : a;
    }

private:
    Ejec a_, b_;
};

// The first term that is not false gives the value (true, or null), as "(a or b) or c" does.
class O : public NodoLogico {
public:
    O(std::vector<Ejec> terminos, int pos, QString origen)
        : NodoLogico(pos, std::move(origen)), terminos_(std::move(terminos)) {}
    int Logico(const Valor* r) const override {
        // For example, the terms false, null, true give null from the second term, and the third
        // is never evaluated.
        for (const Ejec& t : terminos_)
            if (const int v = t->Logico(r); v != 0) return v;
        return 0;
    }

private:
    std::vector<Ejec> terminos_;
};

class No : public NodoLogico {
public:
    No(Ejec a, int pos, QString origen) : NodoLogico(pos, std::move(origen)), a_(std::move(a)) {}
    int Logico(const Valor* r) const override {
        const int a = a_->Logico(r);
        // not null stays null; 1 - a swaps 0 and 1.
        return a < 0 ? -1 : 1 - a;
    }

private:
    Ejec a_;
};

class Si : public NodoEjecucion {
public:
    Si(Ejec c, Ejec entonces, Ejec sino, int pos, QString origen)
        : NodoEjecucion(pos, std::move(origen)), c_(std::move(c)), e_(std::move(entonces)),
          s_(std::move(sino)) {}
    Valor Valorar(const Valor* r) const override {
        // A true condition takes the then branch. A false one takes the else branch when present.
        // A null condition, or a false one without else, gives null.
        const int c = c_->Logico(r);
        if (c == 1) return e_->Valorar(r);
        if (c == 0 && s_) return s_->Valorar(r);
        return {};
    }
    // This mirrors Valorar so that a condition nested in logic never builds a Valor.
    int Logico(const Valor* r) const override {
        const int c = c_->Logico(r);
        if (c == 1) return e_->Logico(r);
        if (c == 0 && s_) return s_->Logico(r);
        return -1;
    }

private:
    Ejec c_, e_, s_;
};

// ---- Arithmetic and text ------------------------------------------------------------------

class Negativo : public NodoEjecucion {
public:
    Negativo(Ejec a, int pos, QString origen)
        : NodoEjecucion(pos, std::move(origen)), a_(std::move(a)) {}
    Valor Valorar(const Valor* r) const override {
        Operando a(*a_, r);
        // Minus on null is null; any type other than a number throws a type mismatch.
        if (a->EsNulo()) return {};
        if (!a->EsNumero()) FallaTipo(QStringLiteral("un número"), *a);
        return Valor::Numero(-a->numero());
    }

private:
    Ejec a_;
};

Valor SumarDias(const Valor& fecha, double dias) {
    // A plain date adds whole days rounded to nearest, so 2.6 adds 3. A date-time adds
    // milliseconds and keeps the fraction, so 0.5 adds 12 hours.
    if (fecha.tipo() == Valor::Tipo::Fecha) return Valor::DeFecha(fecha.dia() + std::llround(dias));
    return Valor::DeFechaHora(fecha.ms() + std::llround(dias * double(MsPorDia)));
}

class Aritmetica : public NodoEjecucion {
public:
    Aritmetica(Operador op, Ejec a, Ejec b, int pos, QString origen)
        : NodoEjecucion(pos, std::move(origen)), op_(op), a_(std::move(a)), b_(std::move(b)) {}
    Valor Valorar(const Valor* r) const override {
        Operando a(*a_, r);
        // Either operand null makes the result null, and b is not evaluated when a is null.
        if (a->EsNulo()) return {};
        Operando b(*b_, r);
        if (b->EsNulo()) return {};
        switch (op_) {
        case Operador::Concatenar:
            // & accepts any types through TextoDeValor, but an infinite number is rejected before
            // it is turned into text.
            for (const Valor* v : {&*a, &*b})
                if (v->EsNumero()) Finito(v->numero());
            return TextoAcotado(TextoDeValor(*a) + TextoDeValor(*b));
        case Operador::Suma:
            if (a->EsNumero() && b->EsNumero())
                return Valor::Numero(Finito(a->numero() + b->numero()));
            // + also joins two texts under the same length cap as &.
            if (a->EsTexto() && b->EsTexto()) return TextoAcotado(a->texto() + b->texto());
            // date + n and n + date both add days, with n limited by Dias.
            if (a->EsFecha() && b->EsNumero()) return SumarDias(*a, Dias(b->numero()));
            if (a->EsNumero() && b->EsFecha()) return SumarDias(*b, Dias(a->numero()));
            break;
        case Operador::Resta:
            if (a->EsNumero() && b->EsNumero())
                return Valor::Numero(Finito(a->numero() - b->numero()));
            if (a->EsFecha() && b->EsNumero()) return SumarDias(*a, -Dias(b->numero()));
            // The difference is in whole days when either side is a plain date; otherwise it is
            // fractional, so 36 hours gives 1.5.
            if (a->EsFecha() && b->EsFecha()) {
                if (a->tipo() == Valor::Tipo::Fecha || b->tipo() == Valor::Tipo::Fecha)
                    return Valor::Numero(double(a->dia() - b->dia()));
                return Valor::Numero(double(a->ms() - b->ms()) / double(MsPorDia));
            }
            break;
        case Operador::Producto:
            if (a->EsNumero() && b->EsNumero())
                return Valor::Numero(Finito(a->numero() * b->numero()));
            break;
        case Operador::Cociente:
            if (a->EsNumero() && b->EsNumero()) {
                // A zero divisor throws error 11 before the division, so 1/0 never becomes an
                // infinity.
                if (b->numero() == 0) Falla(kDivisionPorCero, QStringLiteral("el divisor es cero"));
                return Valor::Numero(Finito(a->numero() / b->numero()));
            }
            break;
        default:
            break;
        }
        // The operand blamed is, for + with a text side, the other operand; otherwise it is the
        // first operand that is not a number. For example, "a" * 2 and 2 - "a" both blame "a".
        const bool texto = op_ == Operador::Suma && (a->EsTexto() || b->EsTexto());
        const Valor& malo = texto ? (a->EsTexto() ? *b : *a) : (a->EsNumero() ? *b : *a);
        FallaTipo(texto ? QStringLiteral("un texto") : QStringLiteral("un número"), malo);
    }

private:
    // Days added to a date stay within the calendar's years.
    double Dias(double n) const {
        // The test is written as a negation so that NaN also fails it.
        if (!(std::fabs(n) <= 3650000))
            Falla(plataforma::ErroresVB::Desbordamiento,
                  QStringLiteral("%1 días están fuera del calendario").arg(TextoDeNumero(n)));
        return n;
    }

    Operador op_;
    Ejec a_, b_;
};

// ---- Functions ----------------------------------------------------------------------------

double LeerNumero(const QString& texto, bool& ok) {
    QString t = texto;
    // Spaces are removed first, so "1 234,5" becomes "1234,5".
    t.remove(u' ');
    // Digits and marks only: "nan", "inf" and the like are text, not numbers.
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u'+' || u == u'-' ||
              u == u'e' || u == u'E')) {
            ok = false;
            return 0;
        }
    }
    // With both marks present, the last one is decimal: "1.234,56" becomes 1234.56. A single comma
    // is decimal: "3,5" gives 3.5. Several commas or several dots are grouping: "1,234,567" gives
    // 1234567. A single dot stays decimal: "1.234" gives 1.234.
    const int puntos = int(t.count(u'.')), comas = int(t.count(u','));
    if (puntos && comas) {
        // The last mark is the decimal one; the other marks group thousands.
        const QChar decimal = t.lastIndexOf(u'.') > t.lastIndexOf(u',') ? u'.' : u',';
        t.remove(decimal == u'.' ? u',' : u'.');
        t.replace(u',', u'.');
    } else if (comas == 1) {
        t.replace(u',', u'.');
    } else if (comas > 1) {
        t.remove(u',');
    } else if (puntos > 1) {
        t.remove(u'.');
    }
    return t.toDouble(&ok);
}

class Llamada : public NodoEjecucion {
public:
    Llamada(Funcion f, std::vector<Ejec> args, int pos, QString origen)
        : NodoEjecucion(pos, std::move(origen)), f_(f), args_(std::move(args)) {}

    int Vista(const Valor* r, QStringView& v) const override {
        // Only the trim functions answer as a view: they trim their argument's view without
        // copying it. Every other function returns -1.
        if (f_ != Funcion::Trim && f_ != Funcion::TrimLeft && f_ != Funcion::TrimRight) return -1;
        const int k = args_[0]->Vista(r, v);
        if (k == 1)
            v = f_ == Funcion::Trim       ? SinBlancos(v)
                : f_ == Funcion::TrimLeft ? SinBlancosIzquierda(v)
                                          : SinBlancosDerecha(v);
        return k;
    }

    Valor Valorar(const Valor* r) const override {
        // IsNull is handled before the shared null check, so IsNull(null) gives true rather than
        // null.
        if (f_ == Funcion::IsNull) return Valor::Logico(Operando(*args_[0], r)->EsNulo());
        Operando a(*args_[0], r);
        if (a->EsNulo()) return {};
        switch (f_) {
        case Funcion::TrimLeft:
        case Funcion::TrimRight:
        case Funcion::Trim: {
            if (!a->EsTexto()) FallaTipo(QStringLiteral("un texto"), *a);
            const QStringView v = f_ == Funcion::Trim       ? SinBlancos(a->texto())
                                  : f_ == Funcion::TrimLeft ? SinBlancosIzquierda(a->texto())
                                                            : SinBlancosDerecha(a->texto());
            // When nothing was trimmed, the argument's own text is reused instead of building a
            // new string.
            return Valor::Texto(v.size() == a->texto().size() ? a->texto() : v.toString());
        }
        case Funcion::UpperCase:
            if (!a->EsTexto()) FallaTipo(QStringLiteral("un texto"), *a);
            return Valor::Texto(a->texto().toUpper());
        case Funcion::ToNumber: {
            // Numbers pass unchanged, logical values become 1 or 0, and texts are read by
            // LeerNumero.
            if (a->EsNumero()) return *a;
            if (a->EsLogico()) return Valor::Numero(a->logico() ? 1 : 0);
            if (!a->EsTexto()) FallaTipo(QStringLiteral("un número o un texto numérico"), *a);
            bool ok = false;
            const double n = LeerNumero(a->texto(), ok);
            if (!ok && !std::isinf(n)) // an infinity: a number too large, so an overflow
                Falla(plataforma::ErroresVB::TipoIncompatible,
                      QStringLiteral("el texto '%1' no es un número").arg(a->texto().left(40)));
            return Valor::Numero(Finito(n));
        }
        case Funcion::ToText: {
            if (!a->EsNumero()) return Valor::Texto(TextoDeValor(*a));
            Finito(a->numero());
            // The default is 2 decimals. A second argument is clamped to 0..15 and then truncated,
            // so 20 gives 15, -1 gives 0 and 2.7 gives 2. A null second argument makes the result
            // null.
            int decimales = 2;
            if (args_.size() > 1) {
                Operando d(*args_[1], r);
                if (d->EsNulo()) return {};
                if (!d->EsNumero()) FallaTipo(QStringLiteral("un número"), *d);
                decimales = int(std::clamp(d->numero(), 0.0, 15.0));
            }
            return Valor::Texto(QString::number(a->numero(), 'f', decimales));
        }
        case Funcion::Abs:
            if (!a->EsNumero()) FallaTipo(QStringLiteral("un número"), *a);
            return Valor::Numero(std::fabs(a->numero()));
        case Funcion::Month:
        case Funcion::Year: {
            // A monthly view's 'M/YYYY' text (or a date text) is read as comparisons read it.
            if (a->EsTexto()) {
                FechaDeTexto f;
                if (!LeerFechaDeTexto(a->texto(), f)) FallaTipo(QStringLiteral("una fecha"), *a);
                if (f.clase == FechaDeTexto::Clase::Mes)
                    return Valor::Numero(f_ == Funcion::Month ? f.mes : f.anio);
                const QDate d = QDate::fromJulianDay(
                    f.clase == FechaDeTexto::Clase::Dia ? f.dia : f.ms / MsPorDia);
                return Valor::Numero(f_ == Funcion::Month ? d.month() : d.year());
            }
            if (!a->EsFecha()) FallaTipo(QStringLiteral("una fecha"), *a);
            const QDate d = QDate::fromJulianDay(a->dia());
            return Valor::Numero(f_ == Funcion::Month ? d.month() : d.year());
        }
        case Funcion::Fecha: {
            // The year (a) was checked for null above, so month and day are evaluated only when
            // the year is non-null.
            Operando m(*args_[1], r);
            Operando d(*args_[2], r);
            if (m->EsNulo() || d->EsNulo()) return {};
            for (const Valor* x : {&*a, &*m, &*d})
                if (!x->EsNumero()) FallaTipo(QStringLiteral("un número"), *x);
            // Magnitudes are bounded before the int conversion, and QDate then checks the
            // calendar: Date(2023,2,29) is invalid and throws LlamadaInvalida. int() truncates
            // fractions, so a month of 2.9 means February.
            const bool enRango = std::fabs(a->numero()) <= 9999 && std::fabs(m->numero()) <= 12 &&
                                 std::fabs(d->numero()) <= 31;
            const QDate f =
                enRango ? QDate(int(a->numero()), int(m->numero()), int(d->numero())) : QDate();
            if (!f.isValid())
                Falla(plataforma::ErroresVB::LlamadaInvalida,
                      QStringLiteral("Date(%1,%2,%3) no es una fecha")
                          .arg(TextoDeNumero(a->numero()), TextoDeNumero(m->numero()),
                               TextoDeNumero(d->numero())));
            return Valor::DeFecha(f);
        }
        case Funcion::IsNull:
            break;
        }
        return {};
    }

private:
    Funcion f_;
    std::vector<Ejec> args_;
};

// ---- Binding ------------------------------------------------------------------------------

class Enlazador {
public:
    Enlazador(const Esquema& esquema, const ConjuntoFormulas* formulas)
        : esquema_(esquema), formulas_(formulas) {}

    // Each NodoFormula kind maps to one run-time node, positioned at inicio+1 (1-based). origen is
    // the name of the formula that owns the node.
    Ejec Enlazar(const NodoFormula& n, const QString& origen) {
        switch (n.clase) {
        case ClaseNodo::Literal:
            return std::make_shared<Constante>(n.literal, n.inicio + 1, origen);
        case ClaseNodo::Campo: {
            const int i = esquema_.Buscar(n.tabla, n.campo);
            // A field that is unknown, or ambiguous across tables, stops binding with
            // ErrorEnFormula at the field's position.
            if (i < 0)
                Fallar(n, origen,
                       QStringLiteral("campo desconocido {%1}")
                           .arg(n.tabla.isEmpty() ? n.campo : n.tabla + u'.' + n.campo));
            return std::make_shared<CampoRegistro>(i, n.inicio + 1, origen);
        }
        case ClaseNodo::Formula:
            return Referencia(n, origen);
        case ClaseNodo::Negativo:
            return std::make_shared<Negativo>(Enlazar(*n.hijos[0], origen), n.inicio + 1, origen);
        case ClaseNodo::Y:
            return std::make_shared<Y>(Enlazar(*n.hijos[0], origen), Enlazar(*n.hijos[1], origen),
                                       n.inicio + 1, origen);
        case ClaseNodo::O: {
            std::vector<Ejec> terminos;
            for (const auto& h : n.hijos)
                terminos.push_back(Enlazar(*h, origen));
            return std::make_shared<O>(std::move(terminos), n.inicio + 1, origen);
        }
        case ClaseNodo::No:
            return std::make_shared<No>(Enlazar(*n.hijos[0], origen), n.inicio + 1, origen);
        case ClaseNodo::Si:
            return std::make_shared<Si>(Enlazar(*n.hijos[0], origen), Enlazar(*n.hijos[1], origen),
                                        n.hijos.size() > 2 ? Enlazar(*n.hijos[2], origen) : nullptr,
                                        n.inicio + 1, origen);
        case ClaseNodo::Llamada: {
            std::vector<Ejec> args;
            for (const auto& h : n.hijos)
                args.push_back(Enlazar(*h, origen));
            return std::make_shared<Llamada>(n.funcion, std::move(args), n.inicio + 1, origen);
        }
        case ClaseNodo::Binario:
            return Binario(n, origen);
        }
        return nullptr;
    }

private:
    [[noreturn]] static void Fallar(const NodoFormula& n, const QString& origen,
                                    const QString& mensaje) {
        DiagnosticoFormula d;
        d.posicion = n.inicio + 1;
        d.mensaje = mensaje;
        throw ErrorDeDiagnostico(d, origen);
    }

    Ejec Binario(const NodoFormula& n, const QString& origen) {
        Ejec a = Enlazar(*n.hijos[0], origen);
        Ejec b = Enlazar(*n.hijos[1], origen);
        const int pos = n.inicio + 1;
        // The arithmetic and text operators all become Aritmetica; only the comparisons go on to
        // be rearranged below.
        switch (n.op) {
        case Operador::Suma:
        case Operador::Resta:
        case Operador::Producto:
        case Operador::Cociente:
        case Operador::Concatenar:
            return std::make_shared<Aritmetica>(n.op, std::move(a), std::move(b), pos, origen);
        default:
            break;
        }
        Operador op = n.op;
        // The constant goes to the right, where the fast comparisons expect it.
        if (a->EsConstante() && !b->EsConstante() && op != Operador::Como) {
            std::swap(a, b);
            op = OperadorInvertido(op);
        }
        // When both sides are constants, or neither is, the general Comparar is used.
        if (b->EsConstante() && !a->EsConstante()) {
            const Valor& c = static_cast<const Constante&>(*b).valor();
            // A text constant gets the view-based node even for LIKE.
            if (c.EsTexto())
                return std::make_shared<CompararTextoConstante>(op, std::move(a), std::move(b), pos,
                                                                origen);
            if (op != Operador::Como && c.EsNumero())
                return std::make_shared<CompararNumeroConstante>(op, std::move(a), std::move(b),
                                                                 pos, origen);
            // Only plain dates (Tipo::Fecha) take the day-based fast path; a date-time constant
            // uses Comparar.
            if (op != Operador::Como && c.tipo() == Valor::Tipo::Fecha)
                return std::make_shared<CompararFechaConstante>(op, std::move(a), std::move(b), pos,
                                                                origen);
        }
        return std::make_shared<Comparar>(op, std::move(a), std::move(b), pos, origen);
    }

    Ejec Referencia(const NodoFormula& n, const QString& origen) {
        // Each named formula is bound once per Enlazador, keyed by its lowercased name. Every
        // reference to it shares the same Ejec.
        const QString clave = n.nombre.toLower();
        const auto hecha = hechas_.constFind(clave);
        if (hecha != hechas_.constEnd()) return hecha.value();
        // A name still being bound is a cycle, for example {@A} using {@B}, which uses {@A}.
        if (enCurso_.contains(clave))
            Fallar(n, origen, QStringLiteral("referencia circular a {@%1}").arg(n.nombre));
        // Without a formula set, every {@Name} is reported as unknown.
        const QString* texto = formulas_ ? formulas_->Texto(n.nombre) : nullptr;
        if (!texto) Fallar(n, origen, QStringLiteral("fórmula desconocida {@%1}").arg(n.nombre));
        const QString nombre = formulas_->NombreDefinido(n.nombre);
        // The referenced formula's nodes carry its defined name as origen, so run-time messages
        // point into that formula.
        const ArbolFormula arbol = AnalizarFormulaOLanzar(*texto, nombre);
        Ejec e;
        if (!arbol) {
            // A blank formula text binds to a null constant.
            e = std::make_shared<Constante>(Valor(), n.inicio + 1, origen);
        } else {
            // The name stays listed while its own tree is bound. If binding throws, the entry is
            // left behind, but the Enlazador is local to Compilar and is discarded along with it.
            enCurso_.push_back(clave);
            e = Enlazar(*arbol, nombre);
            enCurso_.pop_back();
        }
        // A formula is cached only after it has bound without error.
        hechas_.insert(clave, e);
        return e;
    }

    const Esquema& esquema_;
    const ConjuntoFormulas* formulas_;
    QHash<QString, Ejec> hechas_;
    QStringList enCurso_;
};

} // namespace

// ---- Compiled formula -----------------------------------------------------------------------

FormulaCompilada::FormulaCompilada() = default;

FormulaCompilada FormulaCompilada::Compilar(const QString& texto, const Esquema& esquema,
                                            const ConjuntoFormulas* formulas,
                                            const QString& nombre) {
    // The text is parsed (an unreadable one raises ErrorEnFormula) and then bound through the tree
    // overload.
    return Compilar(AnalizarFormulaOLanzar(texto, nombre), esquema, formulas, nombre);
}

FormulaCompilada FormulaCompilada::Compilar(const ArbolFormula& arbol, const Esquema& esquema,
                                            const ConjuntoFormulas* formulas,
                                            const QString& nombre) {
    FormulaCompilada f;
    if (arbol) {
        // The caps are checked before binding, so an oversized expansion is rejected before
        // Enlazar recurses through it.
        ComprobarExpansion(arbol, formulas, nombre);
        Enlazador e(esquema, formulas);
        f.raiz_ = e.Enlazar(*arbol, nombre);
    }
    return f;
}

Valor FormulaCompilada::Evaluar(const Valor* campos) const {
    // A formula without a root, from a blank text, evaluates to a null Valor.
    return raiz_ ? raiz_->Valorar(campos) : Valor();
}

bool FormulaCompilada::Selecciona(const Valor* campos) const {
    // With no root, every record is selected; otherwise only true selects, and both false and null
    // reject.
    return !raiz_ || raiz_->Logico(campos) == 1;
}

Valor EvaluarFormula(const QString& texto, const Registro& registro,
                     const ConjuntoFormulas* formulas) {
    // The formula is compiled again on every call, against the record's own schema.
    return FormulaCompilada::Compilar(texto, registro.esquema(), formulas).Evaluar(registro);
}

} // namespace motor
