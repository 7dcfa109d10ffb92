/*
 * Flattens a group tree into report lines in print order: each group's heading, then its detail
 * rows or nested groups, then a "Total ..." footer, and finally a general total when the rules ask
 * for one. Alongside each line it records in `interior` the innermost heading still open there, or
 * -1. From that, AbiertasEn can rebuild the headings a page starting at any line repeats. Emisor
 * holds the output and the stack of open headings.
 */
#include "platform/engine/LineasReporte.h"

#include <algorithm>

namespace motor {

namespace {

struct Emisor {
    const std::vector<Fila>& filas;
    size_t niveles;
    bool conDetalle;
    const ReglasTotales& reglas;
    LineasReporte salida;
    std::vector<int> abiertas;

    void Agregar(Linea l) {
        // Each line stores its innermost open heading, which is how headings link to their
        // parents.
        salida.interior.push_back(abiertas.empty() ? -1 : abiertas.back());
        salida.lineas.push_back(std::move(l));
    }

    void Emitir(const Nodo& n, int nivel) {
        // Without detail, each innermost group collapses into one LineaGrupo line, with no heading
        // or footer.
        const bool hoja = size_t(nivel) + 1 == niveles;
        if (hoja && !conDetalle) {
            Agregar({ClaseLinea::LineaGrupo, nivel, n.etiqueta, reglas.Valores(n.totales, n.meses),
                     -1});
            return;
        }
        const int cabecera = int(salida.lineas.size());
        Agregar({ClaseLinea::Cabecera, nivel, n.etiqueta, {}, -1});
        // The heading is pushed onto the stack only after it is added, so its own interior entry
        // points to the enclosing heading.
        abiertas.push_back(cabecera);
        if (hoja) {
            for (int idx : n.filas) {
                const Fila& f = filas[size_t(idx)];
                Agregar({ClaseLinea::Detalle, nivel + 1, f.texto, reglas.ValoresDeFila(f), -1});
            }
        } else {
            for (const auto& h : n.hijos)
                Emitir(h, nivel + 1);
        }
        // The total line still counts its own heading as open: a page that starts with it
        // repeats the heading above.
        salida.interior.push_back(abiertas.back());
        abiertas.pop_back();
        // The footer's last field is its heading's index.
        salida.lineas.push_back({ClaseLinea::Pie, nivel, QStringLiteral("Total %1").arg(n.etiqueta),
                                 reglas.Valores(n.totales, n.meses), cabecera});
    }
};

} // namespace

std::vector<int> AbiertasEn(const std::vector<int>& interior, int i) {
    std::vector<int> r;
    for (int c = interior[size_t(i)]; c >= 0; c = interior[size_t(c)])
        r.push_back(c);
    std::reverse(r.begin(), r.end());
    return r;
}

LineasReporte ArmarLineas(const Nodo& raiz, const std::vector<Fila>& filas,
                          const std::vector<int>& indices, size_t niveles, bool conDetalle,
                          const ReglasTotales& reglas) {
    Emisor e{filas, niveles, conDetalle, reglas, {}, {}};
    // With no levels, the rows in `indices` print in that order as level-0 details, with no
    // headings.
    if (niveles == 0) {
        for (int idx : indices) {
            const Fila& f = filas[size_t(idx)];
            e.Agregar({ClaseLinea::Detalle, 0, f.texto, reglas.ValoresDeFila(f), -1});
        }
    } else {
        for (const auto& h : raiz.hijos)
            e.Emitir(h, 0);
    }
    // The general total is added through Agregar, so it takes -1 as its open heading once every
    // group has closed.
    if (reglas.general)
        e.Agregar({ClaseLinea::TotalGeneral, 0, u"Total general"_qs,
                   reglas.Valores(raiz.totales, raiz.meses), -1});
    return std::move(e.salida);
}

} // namespace motor
