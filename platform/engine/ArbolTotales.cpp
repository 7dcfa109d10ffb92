/*
 * Builds the report's group tree and its totals. ReglasTotales adds rows to nodes with compensated
 * sums and turns totals into printed values; OrdenarFilas sorts row indices by group keys and then
 * by detail order; ArmarArbol walks the rows in that order, opening a node wherever a level's key
 * differs from the previous row's. ArmarArbol therefore needs indices sorted as OrdenarFilas
 * returns them, or one key would give several nodes. Totalizador then sums leaves from their rows
 * and each parent from its children, after each level is ordered and cut.
 */
#include "platform/engine/ArbolTotales.h"

#include "platform/engine/TopGrupos.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace motor {

using plataforma::ErrorVB;

Nodo ReglasTotales::NuevoNodo(const Valor& clave) const {
    Nodo n;
    n.clave = clave;
    n.etiqueta = TextoDeValor(clave);
    // Sized so Sumar can index every column and every month without checks.
    n.totales.resize(columnas);
    n.meses.resize(meses);
    return n;
}

void ReglasTotales::Sumar(Nodo& n, const Fila& f) const {
    for (size_t i = 0; i < columnas; ++i)
        n.totales[i].Agregar(f.valores[i]);
    // A row adds to its month only when it has one and the template shows a month column; f.mes
    // must be below meses.
    if (f.mes >= 0 && columnaMes >= 0)
        n.meses[size_t(f.mes)].Agregar(f.valores[size_t(columnaMes)]);
}

// Each formula reads the column totals as numbers by position; a column with no formula keeps its
// sum, and a formula that fails or gives no number leaves NaN instead of stopping the report.
void ReglasTotales::CalcularDeTotales(std::vector<double>& v) const {
    std::vector<Valor> t(columnas);
    for (size_t i = 0; i < columnas; ++i)
        t[i] = Valor::Numero(v[i]);
    for (size_t i = 0; i < deTotales.size() && i < columnas; ++i)
        if (!deTotales[i].Vacia()) {
            Valor r;
            try {
                r = deTotales[i].Evaluar(t.data());
            } catch (const ErrorVB&) {
                r = Valor();
            }
            v[i] = r.EsNumero() ? r.numero() : std::nan("");
        }
}

// With 2 months and 3 columns the result has 5 values: the two month totals, then the three
// columns after CalcularDeTotales.
std::vector<double> ReglasTotales::Valores(const std::vector<Suma>& totales,
                                           const std::vector<Suma>& porMes) const {
    std::vector<double> v(columnas);
    for (size_t i = 0; i < columnas; ++i)
        v[i] = totales[i].Valor();
    CalcularDeTotales(v);
    std::vector<double> salida;
    for (const auto& m : porMes)
        salida.push_back(m.Valor());
    salida.insert(salida.end(), v.begin(), v.end());
    return salida;
}

// A single row is treated as a node of one row, so a detail line gets its computed columns the
// same way a total does.
std::vector<double> ReglasTotales::ValoresDeFila(const Fila& f) const {
    std::vector<Suma> t(columnas), m(meses);
    for (size_t c = 0; c < columnas; ++c)
        t[c].Agregar(f.valores[c]);
    if (f.mes >= 0 && columnaMes >= 0) m[size_t(f.mes)].Agregar(f.valores[size_t(columnaMes)]);
    return Valores(t, m);
}

namespace {

// Each row's value at one sort slot as its rank among the slot's distinct values (equal values
// under CompararValor share a rank, nulls rank first), so that sorting compares integers and
// the collation runs once per distinct value instead of once per comparison. Empty when the
// slot mixes kinds or holds NaN, where CompararValor is not a consistent order to rank by.
std::vector<int> Rangos(const std::vector<Fila>& filas, bool deOrden, size_t ranura) {
    auto valor = [&](size_t f) -> const Valor& {
        return deOrden ? filas[f].orden[ranura] : filas[f].claves[ranura];
    };
    std::vector<int> distinto(filas.size(), -1); // per row: its distinct value, or -1 if null
    std::vector<const Valor*> valores;
    QHash<QString, int> textos;
    std::unordered_map<std::uint64_t, int> otros;
    int tipo = -1;
    for (size_t f = 0; f < filas.size(); ++f) {
        const Valor& v = valor(f);
        if (v.EsNulo()) continue;
        // Every date counts as one kind, whatever its tipo says, so two dates never make the slot
        // mixed.
        const int t = v.EsFecha() ? int(Valor::Tipo::Fecha) : int(v.tipo());
        if (tipo != t && tipo >= 0) return {};
        tipo = t;
        const int nuevo = int(valores.size());
        int id;
        if (v.EsTexto()) {
            const auto it = textos.constFind(v.texto());
            // Texts share an id only when identical; texts that differ but compare equal get
            // separate ids and still share a rank below.
            id = it != textos.cend() ? *it : *textos.insert(v.texto(), nuevo);
        } else {
            std::uint64_t k = 0;
            if (v.EsNumero()) {
                if (std::isnan(v.numero())) return {};
                // Numbers are keyed by their bits; two numbers with different bits that
                // CompararValor calls equal also share a rank below.
                k = std::bit_cast<std::uint64_t>(v.numero());
            } else if (v.EsFecha()) {
                k = std::uint64_t(v.ms());
            } else {
                k = v.logico();
            }
            id = otros.emplace(k, nuevo).first->second;
        }
        // Only a value's first occurrence is kept, so the sort below runs over distinct values.
        if (id == nuevo) valores.push_back(&v);
        distinto[f] = id;
    }
    std::vector<int> orden(valores.size());
    std::iota(orden.begin(), orden.end(), 0);
    std::sort(orden.begin(), orden.end(), [&](int a, int b) {
        return CompararValor(*valores[size_t(a)], *valores[size_t(b)]) < 0;
    });
    std::vector<int> rango(valores.size());
    // Ranks start at 1 and rise only where neighbours compare unequal. Example: "b", "a", "b",
    // null gives ids b=0, a=1; ranks a=1, b=2; rows 2, 1, 2, 0.
    for (size_t i = 0, r = 0; i < orden.size(); ++i) {
        if (i > 0 && CompararValor(*valores[size_t(orden[i - 1])], *valores[size_t(orden[i])])) ++r;
        rango[size_t(orden[i])] = int(r) + 1;
    }
    std::vector<int> r(filas.size());
    for (size_t f = 0; f < filas.size(); ++f)
        r[f] = distinto[f] < 0 ? 0 : rango[size_t(distinto[f])];
    return r;
}

} // namespace

std::vector<int> OrdenarFilas(const std::vector<Fila>& filas,
                              const std::vector<bool>& descendente) {
    std::vector<int> indices(filas.size());
    std::iota(indices.begin(), indices.end(), 0);
    if (filas.empty()) return indices;
    auto comparar = [&](int a, int b) {
        const Fila& x = filas[size_t(a)];
        const Fila& y = filas[size_t(b)];
        for (size_t i = 0; i < x.claves.size(); ++i)
            if (int c = CompararValor(x.claves[i], y.claves[i])) return c < 0;
        for (size_t i = 0; i < x.orden.size(); ++i)
            if (int c = CompararValor(x.orden[i], y.orden[i]))
                return i < descendente.size() && descendente[i] ? c > 0 : c < 0;
        return false;
    };
    // Ranks per row, slot after slot (descending slots negated); any slot that cannot be
    // ranked sorts the old way, comparing values.
    const size_t nClaves = filas[0].claves.size(), nOrden = filas[0].orden.size();
    const size_t ranuras = nClaves + nOrden;
    // Rows whose slot counts differ cannot share one rank layout, so they fall back to comparing
    // values.
    for (const Fila& f : filas)
        if (f.claves.size() != nClaves || f.orden.size() != nOrden) {
            std::stable_sort(indices.begin(), indices.end(), comparar);
            return indices;
        }
    std::vector<int> rangos(filas.size() * ranuras);
    for (size_t s = 0; s < ranuras; ++s) {
        const bool deOrden = s >= nClaves;
        const std::vector<int> r = Rangos(filas, deOrden, deOrden ? s - nClaves : s);
        if (r.empty()) {
            std::stable_sort(indices.begin(), indices.end(), comparar);
            return indices;
        }
        const size_t o = s - nClaves;
        // Negating reverses a descending slot; null rows stay at rank 0 and so sort last there, as
        // the comparison fallback puts them.
        const int signo = deOrden && o < descendente.size() && descendente[o] ? -1 : 1;
        for (size_t f = 0; f < filas.size(); ++f)
            rangos[f * ranuras + s] = signo * r[f];
    }
    // A stable sort keeps rows with equal ranks in their input order.
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        const int* x = rangos.data() + size_t(a) * ranuras;
        const int* y = rangos.data() + size_t(b) * ranuras;
        return std::lexicographical_compare(x, x + ranuras, y, y + ranuras);
    });
    return indices;
}

namespace {

struct Totalizador {
    const std::vector<Fila>& filas;
    const std::vector<NivelArbol>& niveles;
    const ReglasTotales& reglas;

    // A node at depth niveles.size() is a leaf and sums its own rows.
    void Totalizar(Nodo& n, size_t nivel) const {
        if (nivel >= niveles.size()) {
            for (int idx : n.filas)
                reglas.Sumar(n, filas[size_t(idx)]);
            return;
        }
        for (auto& h : n.hijos)
            Totalizar(h, nivel + 1);
        // Children are ordered and cut before the parent adds them, so a group cut by its top N
        // adds nothing to its parent's total.
        OrdenarYRecortar(n.hijos, niveles[nivel], reglas);
        for (const auto& h : n.hijos) {
            for (size_t c = 0; c < reglas.columnas; ++c)
                n.totales[c].Agregar(h.totales[c]);
            for (size_t m = 0; m < reglas.meses; ++m)
                n.meses[m].Agregar(h.meses[m]);
        }
    }
};

} // namespace

Nodo ArmarArbol(const std::vector<Fila>& filas, const std::vector<int>& indices,
                const std::vector<NivelArbol>& niveles, const ReglasTotales& reglas) {
    Nodo raiz = reglas.NuevoNodo(Valor());
    // Per level, the end of its entries in Fila::claves; the last is its key.
    std::vector<size_t> fin;
    // The slot count comes from the first sorted row; OrdenarFilas falls back without assuming it
    // when rows differ.
    const size_t ranuras = indices.empty() ? 0 : filas[size_t(indices[0])].claves.size();
    // A level with conClave takes two slots (order key, then key), any other one slot. Example:
    // levels {conClave, plain} and 3 slots give fin {2, 3}; slots beyond the levels each make one
    // more level.
    for (size_t k = 0, s = 0; s < ranuras; ++k) {
        s += k < niveles.size() && niveles[k].conClave ? 2 : 1;
        fin.push_back(std::min(s, ranuras));
    }
    std::vector<Nodo*> camino{&raiz};
    const Fila* anterior = nullptr;
    for (int idx : indices) {
        const Fila& f = filas[size_t(idx)];
        // comun counts the leading levels whose slots all match the previous row; s carries on
        // from level to level.
        size_t comun = 0, s = 0;
        if (anterior)
            for (; comun < fin.size(); ++comun) {
                while (s < fin[comun] && CompararValor(f.claves[s], anterior->claves[s]) == 0)
                    ++s;
                if (s < fin[comun]) break;
            }
        // The path keeps the common ancestors; a new node opens at every level below, named by
        // that level's last slot.
        camino.resize(comun + 1);
        for (size_t k = comun; k < fin.size(); ++k) {
            camino.back()->hijos.push_back(reglas.NuevoNodo(f.claves[fin[k] - 1]));
            // Only the last node's children grow, and pointers to its earlier children were
            // dropped by the resize, so the path never holds a pointer a push_back moved.
            camino.push_back(&camino.back()->hijos.back());
        }
        // Rows go only to the deepest node of their path.
        camino.back()->filas.push_back(idx);
        anterior = &f;
    }
    Totalizador{filas, niveles, reglas}.Totalizar(raiz, 0);
    return raiz;
}

} // namespace motor
