#include "platform/engine/ArbolTotales.h"

#include "platform/engine/TopGrupos.h"

#include <algorithm>
#include <numeric>

namespace motor {

using plataforma::ErrorVB;

Nodo ReglasTotales::NuevoNodo(const Valor& clave) const {
    Nodo n;
    n.clave = clave;
    n.etiqueta = TextoDeValor(clave);
    n.totales.resize(columnas);
    n.meses.resize(meses);
    return n;
}

void ReglasTotales::Sumar(Nodo& n, const Fila& f) const {
    for (size_t i = 0; i < columnas; ++i)
        n.totales[i].Agregar(f.valores[i]);
    if (f.mes >= 0 && columnaMes >= 0)
        n.meses[size_t(f.mes)].Agregar(f.valores[size_t(columnaMes)]);
}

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

std::vector<double> ReglasTotales::ValoresDeFila(const Fila& f) const {
    std::vector<Suma> t(columnas), m(meses);
    for (size_t c = 0; c < columnas; ++c)
        t[c].Agregar(f.valores[c]);
    if (f.mes >= 0 && columnaMes >= 0) m[size_t(f.mes)].Agregar(f.valores[size_t(columnaMes)]);
    return Valores(t, m);
}

std::vector<int> OrdenarFilas(const std::vector<Fila>& filas,
                              const std::vector<bool>& descendente) {
    std::vector<int> indices(filas.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        const Fila& x = filas[size_t(a)];
        const Fila& y = filas[size_t(b)];
        for (size_t i = 0; i < x.claves.size(); ++i)
            if (int c = CompararValor(x.claves[i], y.claves[i])) return c < 0;
        for (size_t i = 0; i < x.orden.size(); ++i)
            if (int c = CompararValor(x.orden[i], y.orden[i]))
                return i < descendente.size() && descendente[i] ? c > 0 : c < 0;
        return false;
    });
    return indices;
}

namespace {

struct Totalizador {
    const std::vector<Fila>& filas;
    const std::vector<NivelArbol>& niveles;
    const ReglasTotales& reglas;

    void Totalizar(Nodo& n, size_t nivel) const {
        if (nivel >= niveles.size()) {
            for (int idx : n.filas)
                reglas.Sumar(n, filas[size_t(idx)]);
            return;
        }
        for (auto& h : n.hijos)
            Totalizar(h, nivel + 1);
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
    const size_t ranuras = indices.empty() ? 0 : filas[size_t(indices[0])].claves.size();
    for (size_t k = 0, s = 0; s < ranuras; ++k) {
        s += k < niveles.size() && niveles[k].conClave ? 2 : 1;
        fin.push_back(std::min(s, ranuras));
    }
    std::vector<Nodo*> camino{&raiz};
    const Fila* anterior = nullptr;
    for (int idx : indices) {
        const Fila& f = filas[size_t(idx)];
        size_t comun = 0, s = 0;
        if (anterior)
            for (; comun < fin.size(); ++comun) {
                while (s < fin[comun] && CompararValor(f.claves[s], anterior->claves[s]) == 0)
                    ++s;
                if (s < fin[comun]) break;
            }
        camino.resize(comun + 1);
        for (size_t k = comun; k < fin.size(); ++k) {
            camino.back()->hijos.push_back(reglas.NuevoNodo(f.claves[fin[k] - 1]));
            camino.push_back(&camino.back()->hijos.back());
        }
        camino.back()->filas.push_back(idx);
        anterior = &f;
    }
    Totalizador{filas, niveles, reglas}.Totalizar(raiz, 0);
    return raiz;
}

} // namespace motor
