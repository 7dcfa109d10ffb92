#include "platform/engine/PlanReporte.h"

#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/MotorReporte.h"

#include <QDate>
#include <algorithm>

namespace motor {

using plataforma::ErrorVB;

namespace {

// A formula read per record, with the part of the template it comes from.
struct Uso {
    QString contexto;
    ArbolFormula arbol;
};

// The main source first: a template may name it under the alias of another record.
void PrincipalPrimero(Plantilla& pl) {
    if (pl.fuentes.empty() || pl.fuentes[0].mismoQue.isEmpty()) return;
    for (size_t i = 1; i < pl.fuentes.size(); ++i)
        if (pl.fuentes[i].alias.compare(pl.fuentes[0].mismoQue, Qt::CaseInsensitive) == 0 &&
            pl.fuentes[i].mismoQue.isEmpty()) {
            std::rotate(pl.fuentes.begin(), pl.fuentes.begin() + long(i),
                        pl.fuentes.begin() + long(i) + 1);
            return;
        }
}

int ColumnaPorId(const Plantilla& pl, const QString& id) {
    for (size_t i = 0; i < pl.columnas.size(); ++i)
        if (pl.columnas[i].id.compare(id, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Whether two group formulas are the same text once a bare {@Name} is written out.
bool MismaFormula(const ConjuntoFormulas& formulas, QString a, QString b) {
    auto escrita = [&](QString t) {
        for (int vueltas = 0; vueltas < 16; ++vueltas) {
            t = t.simplified();
            if (!t.startsWith(u"{@"_qs) || !t.endsWith(u'}') || t.indexOf(u'}') != t.size() - 1)
                break;
            const QString* texto = formulas.Texto(t.mid(2, t.size() - 3).trimmed());
            if (!texto) break;
            t = *texto;
        }
        return t;
    };
    return escrita(a).compare(escrita(b), Qt::CaseInsensitive) == 0;
}

} // namespace

PlanReporte PlanearReporte(const PedidoReporte& pedido) {
    Plantilla pl = pedido.plantilla;
    PrincipalPrimero(pl);
    AnalisisPlantilla an(pedido.formulas, pl);
    if (pl.fuentes.empty()) {
        an.Contexto(u"fuentes"_qs);
        an.Fallar(ErroresMotor::PlantillaInvalida, QStringLiteral("no declara fuentes"));
    }
    if (!pedido.conexion || pedido.conexion->State() != ado::adStateOpen)
        throw ErrorVB(ErroresMotor::SinConexion,
                      QStringLiteral("Plantilla %1: no hay una conexión abierta con la base de "
                                     "datos")
                          .arg(pl.nombre));
    const bool embebido = pedido.conexion->TipoOrigen() == u"embebido";

    PlanReporte plan;
    plan.plantilla = pl.nombre;
    an.Contexto(u"encabezado"_qs);
    plan.titulo = an.TextoConstante(pl.titulo);
    plan.subtitulo = an.TextoConstante(pl.subtitulo);
    plan.empresa = an.TextoConstante(pl.empresa).trimmed();
    plan.parametros = an.TextoConstante(pl.parametros).trimmed();
    plan.etiquetaTitulo = an.TextoConstante(pl.etiquetaTitulo);
    plan.apaisada = pl.apaisada;
    if (plan.titulo.trimmed().isEmpty()) plan.titulo = pl.nombre;

    // Which columns, which levels, which detail.
    for (auto it = pl.columnas.begin(); it != pl.columnas.end();) {
        an.Contexto(QStringLiteral("columna %1").arg(it->id));
        if (an.Verdadero(it->condicion, true))
            ++it;
        else
            it = pl.columnas.erase(it);
    }
    // A formula "reads a field" when the run gave it a value over the data (a grouping).
    auto leeCampos = [&](const QString& nombre) {
        const QString* t = pedido.formulas.Texto(nombre.trimmed());
        if (!t || t->trimmed().isEmpty()) return false;
        const ArbolFormula a = an.ArbolNombrado(nombre.trimmed());
        return a && !an.SinCampos(*a);
    };
    std::vector<const GrupoPlantilla*> niveles;
    for (size_t i = 0; i < pl.grupos.size(); ++i) {
        const GrupoPlantilla& g = pl.grupos[i];
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        bool activo = an.Verdadero(g.condicion, true);
        for (const QString& n : g.con)
            activo = activo && leeCampos(n);
        for (const QString& n : g.sin)
            activo = activo && !leeCampos(n);
        if (activo) niveles.push_back(&g);
    }
    // Amounts in each currency's own money: the currency is the outermost level (unless the
    // template's outermost level already is it) and no grand total adds currencies.
    an.Contexto(u"monedas"_qs);
    GrupoPlantilla porMoneda;
    if (!pl.monedaCampo.trimmed().isEmpty() && an.Verdadero(pl.monedaSeparar, false)) {
        porMoneda.expresion = pl.monedaCampo;
        if (niveles.empty() ||
            !MismaFormula(pedido.formulas, niveles.front()->expresion, porMoneda.expresion))
            niveles.insert(niveles.begin(), &porMoneda);
        plan.totales.general = false;
    }
    an.Contexto(u"detalle"_qs);
    plan.conDetalle = an.Verdadero(pl.detalleMostrar, true) || niveles.empty();

    // Every formula read per record, with the fields it reads.
    std::vector<Uso> claves;  // group keys
    std::vector<Uso> valores; // column values (null: a column over totals)
    std::vector<Uso> ordenes; // detail order
    Uso textoDetalle, campoMes;
    std::vector<bool> conClave; // per level: an order key before its key
    for (size_t i = 0; i < niveles.size(); ++i) {
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        const QString& clave = niveles[i]->clave;
        const ArbolFormula orden = clave.trimmed().isEmpty() ? nullptr : an.Arbol(clave);
        // An order key that reads no field orders nothing.
        conClave.push_back(orden && !an.SinCampos(*orden));
        if (conClave.back()) claves.push_back({an.ContextoActual(), orden});
        claves.push_back({an.ContextoActual(), an.Arbol(niveles[i]->expresion)});
    }
    for (const auto& c : pl.columnas) {
        an.Contexto(QStringLiteral("columna %1").arg(c.id));
        valores.push_back({an.ContextoActual(), c.DeTotales() ? nullptr : an.Arbol(c.valor)});
    }
    if (plan.conDetalle) {
        an.Contexto(u"detalle"_qs);
        textoDetalle = {an.ContextoActual(), an.Arbol(pl.detalleTexto)};
        QStringList orden = pl.detalleOrden.split(u',', Qt::SkipEmptyParts);
        orden += pedido.orden;
        for (QString o : orden) {
            o = o.trimmed();
            if (o.isEmpty()) continue;
            bool desc = false;
            if (o.startsWith(u'+') || o.startsWith(u'-')) {
                desc = o.startsWith(u'-');
                o = o.mid(1).trimmed();
            }
            an.Contexto(QStringLiteral("orden %1").arg(o));
            ordenes.push_back({an.ContextoActual(), an.Arbol(o)});
            plan.descendente.push_back(desc);
        }
    }
    int columnaMes = -1;
    if (!pl.mesCampo.isEmpty()) {
        an.Contexto(u"meses"_qs);
        campoMes = {an.ContextoActual(), an.Arbol(pl.mesCampo)};
        columnaMes = ColumnaPorId(pl, pl.mesColumna);
        if (columnaMes < 0 || pl.columnas[size_t(columnaMes)].DeTotales())
            an.Fallar(ErroresMotor::PlantillaInvalida,
                      QStringLiteral("columna de meses desconocida '%1'").arg(pl.mesColumna));
        plan.claseMes = pl.columnas[size_t(columnaMes)].clase;
    }

    // The selection: what translates goes to the WHERE, the rest is read per record.
    CamposConsulta campos;
    auto registrar = [&](const std::vector<Campo>& cs) {
        for (const auto& c : cs)
            campos.usados.emplace(c.Clave(), c);
    };
    OpcionesTraduccion ot;
    ot.dialecto = embebido ? DialectoSql::Sqlite : DialectoSql::SqlServer;
    if (embebido) ot.colacion = u"SQLSERVER"_qs;
    ot.formulas = &pedido.formulas;
    ot.columna = [&](const QString& t, const QString& c) -> std::optional<QString> {
        for (QChar ch : c)
            if (!(ch.isLetterOrNumber() || ch == u'_')) return std::nullopt;
        for (const auto& f : pl.fuentes)
            if (f.alias.compare(t.isEmpty() ? pl.fuentes[0].alias : t, Qt::CaseInsensitive) == 0) {
                const Campo k = an.Resolver(f.alias, c);
                // Read only by the WHERE: its source is joined, the field is not selected.
                campos.aliasSeleccion.insert(k.alias.toLower());
                return Cita(k.alias, embebido) + u'.' + Cita(c, embebido);
            }
        return std::nullopt;
    };
    ot.tipoColumna = [&](const QString& t, const QString& c) { return TipoDeColumna(pl, t, c); };
    TraduccionSql sel;
    an.Contexto(u"fórmula de selección"_qs);
    try {
        sel = TraducirSeleccion(pedido.seleccion, ot);
    } catch (const ErrorVB& e) {
        an.Fallar(e.Number, e.Description);
    }
    std::vector<Campo> otros;
    for (const auto& parte : sel.pendientes)
        an.Campos(*parte.arbol, otros);
    for (const auto& u : claves)
        an.Campos(*u.arbol, otros);
    for (const auto& u : ordenes)
        an.Campos(*u.arbol, otros);
    if (textoDetalle.arbol) an.Campos(*textoDetalle.arbol, otros);
    if (campoMes.arbol) an.Campos(*campoMes.arbol, otros);
    registrar(otros);
    std::vector<Campo> deColumnas;
    for (const auto& u : valores)
        if (u.arbol) {
            an.Contexto(u.contexto);
            an.Campos(*u.arbol, deColumnas);
        }
    // Summed fields: read only by the value columns, where every column is affine in them.
    {
        QSet<QString> fijos;
        for (const auto& [k, c] : campos.usados)
            fijos.insert(k);
        for (const auto& c : deColumnas)
            if (!fijos.contains(c.Clave())) campos.sumados.insert(c.Clave());
        bool cambio = true;
        while (cambio && !campos.sumados.isEmpty()) {
            cambio = false;
            for (const auto& u : valores) {
                if (!u.arbol || an.Grado(*u.arbol, campos.sumados) <= 1) continue;
                std::vector<Campo> cs;
                an.Campos(*u.arbol, cs);
                for (const auto& c : cs)
                    cambio |= campos.sumados.remove(c.Clave());
            }
        }
    }
    registrar(deColumnas);
    {
        std::vector<ArbolFormula> todos;
        for (const auto& u : claves)
            todos.push_back(u.arbol);
        for (const auto& u : valores)
            todos.push_back(u.arbol);
        for (const auto& u : ordenes)
            todos.push_back(u.arbol);
        todos.push_back(textoDetalle.arbol);
        todos.push_back(campoMes.arbol);
        for (const auto& parte : sel.pendientes)
            todos.push_back(parte.arbol);
        for (const auto& a : todos)
            if (a) an.TodosLosCampos(*a, campos.todos);
    }
    campos.detalle = plan.conDetalle;
    plan.consulta = ArmarConsulta(an, pl, campos, sel, embebido);
    plan.pendientes = int(sel.pendientes.size());

    // Compiled forms.
    const Esquema& esquema = *plan.consulta.esquema;
    auto compilar = [&](const Uso& u) {
        if (!u.arbol) return FormulaDeFila{u.contexto, FormulaCompilada()};
        try {
            return FormulaDeFila{u.contexto, FormulaCompilada::Compilar(
                                                 u.arbol, esquema, &pedido.formulas, u.contexto)};
        } catch (const ErrorVB& e) {
            an.Contexto(u.contexto);
            an.Fallar(e.Number, e.Description);
        }
    };
    LecturaFilas& l = plan.lectura;
    l.plantilla = pl.nombre;
    l.esquema = plan.consulta.esquema;
    l.posiciones = plan.consulta.posiciones;
    l.esSumado = plan.consulta.esSumado;
    l.esFecha = plan.consulta.esFecha;
    l.agrupado = plan.consulta.agrupada;
    for (const auto& parte : sel.pendientes)
        l.pendientes.push_back(compilar({u"fórmula de selección"_qs, parte.arbol}).formula);
    for (const auto& u : claves)
        l.claves.push_back(compilar(u));
    for (const auto& u : valores)
        l.valores.push_back(compilar(u));
    for (const auto& u : ordenes)
        l.ordenes.push_back(compilar(u));
    l.texto = compilar(textoDetalle);
    l.mes = compilar(campoMes);
    for (const auto& c : pl.columnas)
        l.idsColumnas << c.id;

    // Totals: the columns over the totals of the other columns, the month column.
    ReglasTotales& t = plan.totales;
    t.columnas = pl.columnas.size();
    t.columnaMes = columnaMes;
    Esquema esquemaTotales;
    for (const auto& c : pl.columnas)
        esquemaTotales.Agregar(u"Suma."_qs + c.id);
    t.deTotales.resize(t.columnas);
    for (size_t i = 0; i < t.columnas; ++i)
        if (pl.columnas[i].DeTotales()) {
            an.Contexto(QStringLiteral("columna %1").arg(pl.columnas[i].id));
            try {
                t.deTotales[i] =
                    FormulaCompilada::Compilar(pl.columnas[i].valor.mid(1), esquemaTotales,
                                               &pedido.formulas, an.ContextoActual());
            } catch (const ErrorVB& e) {
                an.Fallar(e.Number, e.Description);
            }
        }
    // Levels: their order and top N.
    for (size_t i = 0; i < niveles.size(); ++i) {
        const GrupoPlantilla& g = *niveles[i];
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        NivelArbol n;
        n.descendente = g.descendente;
        n.conClave = conClave[i];
        if (!g.orden.isEmpty()) {
            n.columnaOrden = ColumnaPorId(pl, g.orden);
            if (n.columnaOrden < 0)
                an.Fallar(ErroresMotor::PlantillaInvalida,
                          QStringLiteral("orden por una columna desconocida '%1'").arg(g.orden));
        }
        const Valor top = an.Constante(g.top);
        if (top.EsNumero() && top.numero() > 0)
            n.top = int(std::min(top.numero(), 1e9));
        else if (top.EsTexto())
            n.top = std::max(0, top.texto().trimmed().toInt());
        plan.niveles.push_back(n);
    }

    // Columns shown after the month columns.
    for (const auto& c : pl.columnas) {
        an.Contexto(QStringLiteral("columna %1").arg(c.id));
        plan.columnas.push_back({an.TextoConstante(c.titulo), c.clase, c.ancho});
    }

    an.Contexto(u"gráficos"_qs);
    if (!pl.graficosTipos.isEmpty() && an.Verdadero(pl.graficosMostrar, true)) {
        PlanGraficos& g = plan.graficos;
        g.tipos = an.TextoConstante(pl.graficosTipos).toUpper();
        g.titulo = plan.titulo;
        for (const auto& c : pl.columnas) {
            if (c.id.compare(u"col1"_qs, Qt::CaseInsensitive) == 0)
                g.serie1 = an.TextoConstante(c.titulo);
            if (c.id.compare(u"col2"_qs, Qt::CaseInsensitive) == 0)
                g.serie2 = an.TextoConstante(c.titulo);
        }
        g.columna1 = ColumnaPorId(pl, u"col1"_qs);
        g.columna2 = ColumnaPorId(pl, u"col2"_qs);
        g.cantidad = ColumnaPorId(pl, u"cantidad"_qs);
    }
    return plan;
}

} // namespace motor
