#include "platform/engine/FilasReporte.h"

#include "platform/engine/AnalisisPlantilla.h"
#include "platform/engine/MesesReporte.h"

#include <QDate>

namespace motor {

using plataforma::ErrorVB;

int CompararValor(const Valor& a, const Valor& b) {
    if (a.EsNulo() || b.EsNulo())
        return int(b.EsNulo()) - int(a.EsNulo()) == 0 ? 0 : (a.EsNulo() ? -1 : 1);
    if (a.EsNumero() && b.EsNumero()) return a.numero() < b.numero() ? -1 : a.numero() > b.numero();
    if (a.EsFecha() && b.EsFecha()) return a.ms() < b.ms() ? -1 : a.ms() > b.ms();
    // Keys of one group are mostly the same text: equal texts skip the collation.
    if (a.EsTexto() && b.EsTexto())
        return a.texto() == b.texto() ? 0 : CompararTexto(a.texto(), b.texto());
    if (a.EsLogico() && b.EsLogico()) return int(a.logico()) - int(b.logico());
    return CompararTexto(TextoDeValor(a), TextoDeValor(b));
}

std::vector<Fila> FilasDeDatos(const LecturaFilas& l, const QVector<QVector<QVariant>>& datos) {
    std::vector<Fila> filas;
    const int nCampos = int(l.posiciones.size());
    std::vector<Valor> campos(size_t(l.esquema->Cantidad()));
    auto evaluar = [&](const FormulaDeFila& f) {
        try {
            return f.formula.Evaluar(campos.data());
        } catch (const ErrorVB& e) {
            FallarPlantilla(l.plantilla, f.contexto, e.Number, e.Description);
        }
    };
    const qint64 cantidad = datos.isEmpty() ? 0 : datos[0].size();
    for (qint64 r = 0; r < cantidad; ++r) {
        const double veces = l.agrupado ? datos[nCampos][r].toDouble() : 1.0;
        if (veces <= 0) continue;
        for (int i = 0; i < nCampos; ++i) {
            const QVariant& v = datos[i][r];
            Valor valor = l.esSumado[size_t(i)]
                              ? (v.isNull() ? Valor() : Valor::Numero(v.toDouble() / veces))
                              : Valor::DesdeVariant(v);
            if (l.esFecha[size_t(i)] && v.typeId() == QMetaType::QString) {
                const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
                if (d.isValid()) valor = Valor::DeFecha(d);
            }
            for (int pos : l.posiciones[size_t(i)])
                campos[size_t(pos)] = valor;
        }
        bool pasa = true;
        for (const auto& f : l.pendientes) {
            try {
                if (!f.Selecciona(campos.data())) pasa = false;
            } catch (const ErrorVB& e) {
                FallarPlantilla(l.plantilla, u"fórmula de selección"_qs, e.Number, e.Description);
            }
            if (!pasa) break;
        }
        if (!pasa) continue;
        Fila fila;
        for (const auto& f : l.claves)
            fila.claves.push_back(evaluar(f));
        for (const auto& f : l.ordenes)
            fila.orden.push_back(evaluar(f));
        if (!l.texto.formula.Vacia()) fila.texto = TextoDeValor(evaluar(l.texto));
        fila.valores.resize(l.valores.size(), 0.0);
        for (size_t i = 0; i < l.valores.size(); ++i) {
            if (l.valores[i].formula.Vacia()) continue;
            const Valor v = evaluar(l.valores[i]);
            if (v.EsNumero())
                fila.valores[i] = v.numero() * veces;
            else if (!v.EsNulo())
                FallarPlantilla(l.plantilla, l.valores[i].contexto,
                                plataforma::ErroresVB::TipoIncompatible,
                                QStringLiteral("la columna %1 no da un número")
                                    .arg(l.idsColumnas.value(qsizetype(i))));
        }
        if (!l.mes.formula.Vacia()) fila.mes = MesDe(evaluar(l.mes));
        filas.push_back(std::move(fila));
    }
    return filas;
}

} // namespace motor
