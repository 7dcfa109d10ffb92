/*
 * Turns each row of a statement's result into a Fila. ArmadorFilas::Agregar copies the row's
 * columns into the schema's field slots, drops the row if a leftover selection formula rejects it,
 * then evaluates the key, order, label, value and month formulas against those slots. FilasDeDatos
 * feeds it from a result laid out by column, and LeerFilas from rows streamed by a command. Both
 * finish with Terminar, which hands the rows over. Repeated texts are kept once in a set that all
 * rows of one armador share.
 */
#include "platform/engine/FilasReporte.h"

#include "platform/engine/AnalisisPlantilla.h"
#include "platform/engine/MesesReporte.h"
#include "platform/engine/MotorReporte.h"

#include <QDate>

namespace motor {

using plataforma::ErrorVB;

int CompararValor(const Valor& a, const Valor& b) {
    // If either side is null: 0 when both are null, -1 when only a is, 1 when only b is.
    if (a.EsNulo() || b.EsNulo())
        return int(b.EsNulo()) - int(a.EsNulo()) == 0 ? 0 : (a.EsNulo() ? -1 : 1);
    // The second test yields a bool (0 or 1), so the result is -1, 0 or 1. The date line below
    // works the same way.
    if (a.EsNumero() && b.EsNumero()) return a.numero() < b.numero() ? -1 : a.numero() > b.numero();
    if (a.EsFecha() && b.EsFecha()) return a.ms() < b.ms() ? -1 : a.ms() > b.ms();
    // Keys of one group are mostly the same text: equal texts skip the collation.
    if (a.EsTexto() && b.EsTexto())
        return a.texto() == b.texto() ? 0 : CompararTexto(a.texto(), b.texto());
    if (a.EsLogico() && b.EsLogico()) return int(a.logico()) - int(b.logico());
    // Mixed kinds, such as a number against a text, are compared by their text forms.
    return CompararTexto(TextoDeValor(a), TextoDeValor(b));
}

// One slot per schema position, reused for every row. Agregar writes only the positions some
// result column maps to, so any other slot keeps its default Valor.
ArmadorFilas::ArmadorFilas(const LecturaFilas& lectura)
    : l_(lectura), campos_(size_t(lectura.esquema->Cantidad())) {}

// Interning: an equal text seen before returns the stored copy, so rows share one buffer. A new
// text is squeezed to drop spare capacity before it is stored. Empty texts are neither looked up
// nor stored.
QString ArmadorFilas::Compartido(QString t) {
    if (t.isEmpty()) return t;
    const auto it = textos_.constFind(t);
    if (it != textos_.cend()) return *it;
    t.squeeze();
    textos_.insert(t);
    return t;
}

Valor ArmadorFilas::Compartido(Valor v) {
    return v.EsTexto() ? Valor::Texto(Compartido(v.texto())) : v;
}

void ArmadorFilas::Agregar(const QVector<QVariant>& datos) {
    const LecturaFilas& l = l_;
    const int nCampos = int(l.posiciones.size());
    // An ErrorVB thrown by a formula is reported through FallarPlantilla, together with the part
    // of the template the formula comes from.
    auto evaluar = [&](const FormulaDeFila& f) {
        try {
            return f.formula.Evaluar(campos_.data());
        } catch (const ErrorVB& e) {
            FallarPlantilla(l.plantilla, f.contexto, e.Number, e.Description);
        }
    };
    // In a summing statement the column after the last field holds the group's record count.
    // Example: 4 records whose summed column totals 100 give the field 25, the mean record, and
    // each value formula's result is multiplied by 4 again below.
    const double veces = l.agrupado ? datos.value(nCampos).toDouble() : 1.0;
    // A count of zero or less, or one that does not read as a number and so becomes 0, drops the
    // row before any division.
    if (veces <= 0) return;
    for (int i = 0; i < nCampos; ++i) {
        const QVariant& v = datos[i];
        Valor valor = l.esSumado[size_t(i)]
                          ? (v.isNull() ? Valor() : Valor::Numero(v.toDouble() / veces))
                          : Valor::DesdeVariant(v);
        // A date column that arrives as text is parsed from its first ten characters as an ISO
        // date, so a trailing time part is ignored. If the text does not parse, the value stays
        // text.
        if (l.esFecha[size_t(i)] && v.typeId() == QMetaType::QString) {
            const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
            if (d.isValid()) valor = Valor::DeFecha(d);
        }
        // One result column may fill several schema positions.
        for (int pos : l.posiciones[size_t(i)])
            campos_[size_t(pos)] = valor;
    }
    // Any rejecting part drops the row before the other formulas run. Its errors are reported as
    // coming from the selection formula.
    for (const auto& f : l.pendientes) {
        bool pasa = true;
        try {
            pasa = f.Selecciona(campos_.data());
        } catch (const ErrorVB& e) {
            FallarPlantilla(l.plantilla, u"fórmula de selección"_qs, e.Number, e.Description);
        }
        if (!pasa) return;
    }
    Fila fila;
    fila.claves.reserve(l.claves.size());
    for (const auto& f : l.claves)
        fila.claves.push_back(Compartido(evaluar(f)));
    fila.orden.reserve(l.ordenes.size());
    for (const auto& f : l.ordenes)
        fila.orden.push_back(Compartido(evaluar(f)));
    if (!l.texto.formula.Vacia()) fila.texto = Compartido(TextoDeValor(evaluar(l.texto)));
    // Starts at 0.0, so columns with no formula, and formulas that give null, leave 0.
    fila.valores.resize(l.valores.size(), 0.0);
    for (size_t i = 0; i < l.valores.size(); ++i) {
        if (l.valores[i].formula.Vacia()) continue;
        const Valor v = evaluar(l.valores[i]);
        // A number is scaled back by the group count. Null leaves 0. Any other kind is a template
        // error that names the column's id.
        if (v.EsNumero())
            fila.valores[i] = v.numero() * veces;
        else if (!v.EsNulo())
            FallarPlantilla(l.plantilla, l.valores[i].contexto,
                            plataforma::ErroresVB::TipoIncompatible,
                            QStringLiteral("la columna %1 no da un número")
                                .arg(l.idsColumnas.value(qsizetype(i))));
    }
    // Without a month formula, mes stays -1.
    if (!l.mes.formula.Vacia()) fila.mes = MesDe(evaluar(l.mes));
    filas_.push_back(std::move(fila));
}

// Clears the interning set. The rows keep their texts through Qt's implicit sharing. After the
// move the armador holds no rows.
std::vector<Fila> ArmadorFilas::Terminar() {
    textos_.clear();
    filas_.shrink_to_fit();
    return std::move(filas_);
}

// The row count comes from the first column. Every column needs at least that many entries. An
// empty datos gives no rows. One row vector is reused for every call to Agregar.
std::vector<Fila> FilasDeDatos(const LecturaFilas& l, const QVector<QVector<QVariant>>& datos) {
    ArmadorFilas armador(l);
    const qint64 cantidad = datos.isEmpty() ? 0 : datos[0].size();
    QVector<QVariant> fila(datos.size());
    for (qint64 r = 0; r < cantidad; ++r) {
        for (qsizetype c = 0; c < datos.size(); ++c)
            fila[c] = datos[c][r];
        armador.Agregar(fila);
    }
    return armador.Terminar();
}

std::vector<Fila> LeerFilas(const LecturaFilas& lectura, const QString& sql,
                            const QVariantList& parametros, const ado::ConnectionPtr& conexion,
                            qint64* leidas) {
    ado::Command cmd;
    cmd.SetActiveConnection(conexion);
    cmd.SetCommandText(sql);
    for (const QVariant& v : parametros)
        cmd.AgregarValor(v);
    ArmadorFilas armador(lectura);
    qint64 n = 0;
    bool delReporte = false; // a template's own failure (a formula) already names it
    try {
        // n counts every row read, including rows the selection later drops.
        cmd.ExecuteFilas([&](const QVector<QVariant>& fila) {
            ++n;
            try {
                armador.Agregar(fila);
            } catch (...) {
                // Marks the failure as the template's own before rethrowing, so the handler below
                // passes it through unchanged.
                delReporte = true;
                throw;
            }
        });
    } catch (const ErrorVB& e) {
        if (delReporte) throw;
        // A failure of the database itself is rethrown as ErrorDeDatos naming the template. It
        // keeps the original description, source, SQLState and native error.
        throw ErrorVB(ErroresMotor::ErrorDeDatos,
                      QStringLiteral("Plantilla %1: la base de datos no pudo leer los datos del "
                                     "reporte: %2")
                          .arg(lectura.plantilla, e.Description),
                      e.Source, e.SQLState, e.NativeError);
    }
    // Set only when the whole read succeeded.
    if (leidas) *leidas = n;
    return armador.Terminar();
}

} // namespace motor
