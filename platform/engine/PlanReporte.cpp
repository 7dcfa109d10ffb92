/*
 * Turns a report request into a plan for running it. The plan records which columns and group
 * levels are active, the formula trees each record needs, the selection translated to SQL, the
 * fields the query reads, the compiled row formulas, the totals rules, the level ordering and the
 * charts. PlanearReporte drives every step in a fixed order over a copy of the template and one
 * shared AnalisisPlantilla. Each step's output feeds the next: levels, then record formulas,
 * selection, fields, query, reading, totals and ordering. Before each piece is evaluated, the step
 * sets the analysis context, so a failure names the part of the template at fault.
 */
#include "platform/engine/PlanReporte.h"

#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/MotorReporte.h"

#include <QDate>
#include <algorithm>

namespace motor {

using plataforma::ErrorVB;

namespace {

// The main source first: a template may name it under the alias of another record.
void PrincipalPrimero(Plantilla& pl) {
    // Nothing moves when there are no sources or the first source names no other record under
    // mismoQue.
    if (pl.fuentes.empty() || pl.fuentes[0].mismoQue.isEmpty()) return;
    for (size_t i = 1; i < pl.fuentes.size(); ++i)
        if (pl.fuentes[i].alias.compare(pl.fuentes[0].mismoQue, Qt::CaseInsensitive) == 0 &&
            pl.fuentes[i].mismoQue.isEmpty()) {
            // The rotate moves source i to the front and shifts sources 0..i-1 back by one. For
            // example, [A (mismoQue B), C, B] becomes [B, A, C]. Only a match whose own mismoQue
            // is empty qualifies, and the first such match wins.
            std::rotate(pl.fuentes.begin(), pl.fuentes.begin() + long(i),
                        pl.fuentes.begin() + long(i) + 1);
            return;
        }
}

// Column ids are matched without regard to case; the result is an index into pl.columns as it
// stands at the call, or -1 when no column matches.
int ColumnaPorId(const Plantilla& pl, const QString& id) {
    for (size_t i = 0; i < pl.columnas.size(); ++i)
        if (pl.columnas[i].id.compare(id, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Whether two group formulas are the same text once a bare {@Name} is written out.
bool MismaFormula(const ConjuntoFormulas& formulas, QString a, QString b) {
    // A text made of exactly one "{@Name}" (its only "}" at the end) is replaced by that formula's
    // text. This repeats until the text has another shape or names no known formula. The 16 rounds
    // bound formulas that name each other in a cycle. For example, "{@Moneda}" whose text is
    // "{Ventas.Moneda}" becomes "{Ventas.Moneda}" before the case-blind comparison.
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

// The column order of the template is kept, so later ids and indices refer to this filtered list.
std::vector<ColumnaPlantilla> ColumnasActivas(AnalisisPlantilla& an,
                                              const std::vector<ColumnaPlantilla>& columnas) {
    std::vector<ColumnaPlantilla> activas;
    for (const auto& c : columnas) {
        an.Contexto(QStringLiteral("columna %1").arg(c.id));
        if (an.Verdadero(c.condicion, true)) activas.push_back(c);
    }
    return activas;
}

NivelesActivos PlanearNiveles(AnalisisPlantilla& an, const Plantilla& pl,
                              const ConjuntoFormulas& formulas) {
    // A formula "reads a field" when the run gave it a value over the data (a grouping).
    auto leeCampos = [&](const QString& nombre) {
        // A formula that does not exist or is blank reads nothing. Otherwise the formula reads
        // fields when its tree holds at least one field.
        const QString* t = formulas.Texto(nombre.trimmed());
        if (!t || t->trimmed().isEmpty()) return false;
        const ArbolFormula a = an.ArbolNombrado(nombre.trimmed());
        return a && !an.SinCampos(*a);
    };
    NivelesActivos n;
    // A level is active when its condition holds, every formula in `con` reads fields and no
    // formula in `sin` does. The index into pl.grupos is stored, not the group itself.
    for (size_t i = 0; i < pl.grupos.size(); ++i) {
        const GrupoPlantilla& g = pl.grupos[i];
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        bool activo = an.Verdadero(g.condicion, true);
        for (const QString& c : g.con)
            activo = activo && leeCampos(c);
        for (const QString& s : g.sin)
            activo = activo && !leeCampos(s);
        if (activo) n.grupos.push_back(i);
    }
    an.Contexto(u"detalle"_qs);
    // With no active group, the detail is shown regardless, so the report always has a level that
    // prints rows.
    n.conDetalle = an.Verdadero(pl.detalleMostrar, true) || n.grupos.empty();
    return n;
}

bool SepararMonedas(AnalisisPlantilla& an, Plantilla& pl, const ConjuntoFormulas& formulas,
                    NivelesActivos& niveles) {
    an.Contexto(u"monedas"_qs);
    // There is no split unless a currency field is named and monedaSeparar holds; that switch is
    // evaluated with false as its second argument.
    if (pl.monedaCampo.trimmed().isEmpty() || !an.Verdadero(pl.monedaSeparar, false)) return false;
    // When the outermost active group already groups by the same expression, once bare {@Name}
    // references are written out, it serves as the currency level and nothing is added.
    if (!niveles.grupos.empty() &&
        MismaFormula(formulas, pl.grupos[niveles.grupos.front()].expresion, pl.monedaCampo))
        return true;
    // Otherwise a group over the currency field is appended to the template copy and its index is
    // put first, making it the outermost level. For example, active [0, 2] over 3 groups becomes
    // [3, 0, 2].
    GrupoPlantilla porMoneda;
    porMoneda.expresion = pl.monedaCampo;
    pl.grupos.push_back(porMoneda);
    niveles.grupos.insert(niveles.grupos.begin(), pl.grupos.size() - 1);
    // The detail shows as the template says once there is a level above it.
    an.Contexto(u"detalle"_qs);
    // The detail is re-evaluated here without the fallback to shown that applies when no group is
    // active.
    niveles.conDetalle = an.Verdadero(pl.detalleMostrar, true);
    return true;
}

FormulasDeRegistro PlanearFormulas(AnalisisPlantilla& an, const Plantilla& pl,
                                   const NivelesActivos& niveles, const QStringList& orden) {
    FormulasDeRegistro f;
    // For each level, a key that reads fields goes into claves just before the group expression,
    // and conClave records whether it did. For example, a level with a key followed by one without
    // gives claves [key0, expr0, expr1] and conClave [true, false].
    for (size_t i = 0; i < niveles.grupos.size(); ++i) {
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        const GrupoPlantilla& g = pl.grupos[niveles.grupos[i]];
        const ArbolFormula orden = g.clave.trimmed().isEmpty() ? nullptr : an.Arbol(g.clave);
        // An order key that reads no field orders nothing.
        f.conClave.push_back(orden && !an.SinCampos(*orden));
        if (f.conClave.back()) f.claves.push_back({an.ContextoActual(), orden});
        f.claves.push_back({an.ContextoActual(), an.Arbol(g.expresion)});
    }
    for (const auto& c : pl.columnas) {
        an.Contexto(QStringLiteral("columna %1").arg(c.id));
        // Columns computed from totals get a null tree here; PlanearTotales compiles them over the
        // sums instead.
        f.valores.push_back({an.ContextoActual(), c.DeTotales() ? nullptr : an.Arbol(c.valor)});
    }
    if (niveles.conDetalle) {
        an.Contexto(u"detalle"_qs);
        f.texto = {an.ContextoActual(), an.Arbol(pl.detalleTexto)};
        // The template's comma-separated detalleOrden comes first, then the run's sort fields. A
        // leading "-" means descending, while "+" or no sign means ascending, and descendente
        // stays parallel to ordenes.
        QStringList campos = pl.detalleOrden.split(u',', Qt::SkipEmptyParts);
        campos += orden;
        for (QString o : campos) {
            o = o.trimmed();
            if (o.isEmpty()) continue;
            bool desc = false;
            if (o.startsWith(u'+') || o.startsWith(u'-')) {
                desc = o.startsWith(u'-');
                o = o.mid(1).trimmed();
            }
            an.Contexto(QStringLiteral("orden %1").arg(o));
            f.ordenes.push_back({an.ContextoActual(), an.Arbol(o)});
            f.descendente.push_back(desc);
        }
    }
    // The month column must name an active column that is not computed from totals.
    if (!pl.mesCampo.isEmpty()) {
        an.Contexto(u"meses"_qs);
        f.mes = {an.ContextoActual(), an.Arbol(pl.mesCampo)};
        f.columnaMes = ColumnaPorId(pl, pl.mesColumna);
        if (f.columnaMes < 0 || pl.columnas[size_t(f.columnaMes)].DeTotales())
            an.Fallar(ErroresMotor::PlantillaInvalida,
                      QStringLiteral("columna de meses desconocida '%1'").arg(pl.mesColumna));
        f.claseMes = pl.columnas[size_t(f.columnaMes)].clase;
    }
    return f;
}

SeleccionPlan PlanearSeleccion(AnalisisPlantilla& an, const Plantilla& pl, const QString& seleccion,
                               const ConjuntoFormulas& formulas, bool embebido) {
    SeleccionPlan s;
    OpcionesTraduccion ot;
    // An embedded source gets the SQLite dialect with a SQLSERVER collation; any other source gets
    // SQL Server.
    ot.dialecto = embebido ? DialectoSql::Sqlite : DialectoSql::SqlServer;
    if (embebido) ot.colacion = u"SQLSERVER"_qs;
    ot.formulas = &formulas;
    // Field names holding anything but letters, digits or "_" are refused with nullopt, as are
    // tables no source is aliased as. An empty table name means the first (main) source.
    ot.columna = [&](const QString& t, const QString& c) -> std::optional<QString> {
        for (QChar ch : c)
            if (!(ch.isLetterOrNumber() || ch == u'_')) return std::nullopt;
        for (const auto& f : pl.fuentes)
            if (f.alias.compare(t.isEmpty() ? pl.fuentes[0].alias : t, Qt::CaseInsensitive) == 0) {
                const Campo k = an.Resolver(f.alias, c);
                // Read only by the WHERE: its source is joined, the field is not selected.
                s.aliasSeleccion.insert(k.alias.toLower());
                return Cita(k.alias, embebido) + u'.' + Cita(c, embebido);
            }
        return std::nullopt;
    };
    ot.tipoColumna = [&](const QString& t, const QString& c) { return TipoDeColumna(pl, t, c); };
    an.Contexto(u"fórmula de selección"_qs);
    // Translation errors are passed to an.Fallar under the selection context, so they name the
    // template.
    try {
        s.sql = TraducirSeleccion(seleccion, ot);
    } catch (const ErrorVB& e) {
        an.Fallar(e.Number, e.Description);
    }
    return s;
}

// Fields read by the selection's pending parts, the group keys, the sort fields, the detail text
// and the month go into usados first. Only fields read solely by value columns can become summed.
CamposConsulta PlanearCampos(AnalisisPlantilla& an, const FormulasDeRegistro& f,
                             const SeleccionPlan& seleccion, bool detalle) {
    CamposConsulta campos;
    campos.aliasSeleccion = seleccion.aliasSeleccion;
    auto registrar = [&](const std::vector<Campo>& cs) {
        for (const auto& c : cs)
            campos.usados.emplace(c.Clave(), c);
    };
    an.Contexto(u"fórmula de selección"_qs);
    std::vector<Campo> otros;
    for (const auto& parte : seleccion.sql.pendientes)
        an.Campos(*parte.arbol, otros);
    for (const auto& u : f.claves)
        an.Campos(*u.arbol, otros);
    for (const auto& u : f.ordenes)
        an.Campos(*u.arbol, otros);
    if (f.texto.arbol) an.Campos(*f.texto.arbol, otros);
    if (f.mes.arbol) an.Campos(*f.mes.arbol, otros);
    registrar(otros);
    std::vector<Campo> deColumnas;
    for (const auto& u : f.valores)
        if (u.arbol) {
            an.Contexto(u.contexto);
            an.Campos(*u.arbol, deColumnas);
        }
    // Summed fields: read only by the value columns, where every column is affine in them.
    QSet<QString> fijos;
    for (const auto& [k, c] : campos.usados)
        fijos.insert(k);
    for (const auto& c : deColumnas)
        if (!fijos.contains(c.Clave())) campos.sumados.insert(c.Clave());
    // A value column of degree above 1 in the summed set removes all its fields from that set. For
    // example, with {Importe} and {Precio}*{Cantidad}, Importe stays summed, while Precio and
    // Cantidad are dropped because the product has degree 2. Passes repeat until one removes
    // nothing.
    bool cambio = true;
    while (cambio && !campos.sumados.isEmpty()) {
        cambio = false;
        for (const auto& u : f.valores) {
            if (!u.arbol || an.Grado(*u.arbol, campos.sumados) <= 1) continue;
            std::vector<Campo> cs;
            an.Campos(*u.arbol, cs);
            for (const auto& c : cs)
                cambio |= campos.sumados.remove(c.Clave());
        }
    }
    registrar(deColumnas);
    std::vector<ArbolFormula> todos;
    for (const auto& u : f.claves)
        todos.push_back(u.arbol);
    for (const auto& u : f.valores)
        todos.push_back(u.arbol);
    for (const auto& u : f.ordenes)
        todos.push_back(u.arbol);
    todos.push_back(f.texto.arbol);
    todos.push_back(f.mes.arbol);
    for (const auto& parte : seleccion.sql.pendientes)
        todos.push_back(parte.arbol);
    for (const auto& a : todos)
        if (a) an.TodosLosCampos(*a, campos.todos);
    campos.detalle = detalle;
    return campos;
}

LecturaFilas PlanearLectura(AnalisisPlantilla& an, const Plantilla& pl, const FormulasDeRegistro& f,
                            const SeleccionPlan& seleccion, const ConsultaReporte& consulta,
                            const ConjuntoFormulas& formulas) {
    const Esquema& esquema = *consulta.esquema;
    // A null tree compiles to an empty FormulaCompilada, so l.claves, l.valores and l.ordenes stay
    // index-parallel with the lists in FormulasDeRegistro. Compile errors are reported under the
    // formula's own context.
    auto compilar = [&](const FormulaLeida& u) {
        if (!u.arbol) return FormulaDeFila{u.contexto, FormulaCompilada()};
        try {
            return FormulaDeFila{
                u.contexto, FormulaCompilada::Compilar(u.arbol, esquema, &formulas, u.contexto)};
        } catch (const ErrorVB& e) {
            an.Contexto(u.contexto);
            an.Fallar(e.Number, e.Description);
        }
    };
    LecturaFilas l;
    l.plantilla = pl.nombre;
    // Positions, the summed and date flags, and grouping come from the query built by
    // ArmarConsulta, so the compiled formulas read the same schema the query returns.
    l.esquema = consulta.esquema;
    l.posiciones = consulta.posiciones;
    l.esSumado = consulta.esSumado;
    l.esFecha = consulta.esFecha;
    l.agrupado = consulta.agrupada;
    for (const auto& parte : seleccion.sql.pendientes)
        l.pendientes.push_back(compilar({u"fórmula de selección"_qs, parte.arbol}).formula);
    for (const auto& u : f.claves)
        l.claves.push_back(compilar(u));
    for (const auto& u : f.valores)
        l.valores.push_back(compilar(u));
    for (const auto& u : f.ordenes)
        l.ordenes.push_back(compilar(u));
    l.texto = compilar(f.texto);
    l.mes = compilar(f.mes);
    for (const auto& c : pl.columnas)
        l.idsColumnas << c.id;
    return l;
}

ReglasTotales PlanearTotales(AnalisisPlantilla& an, const Plantilla& pl,
                             const ConjuntoFormulas& formulas, int columnaMes) {
    ReglasTotales t;
    t.columnas = pl.columnas.size();
    t.columnaMes = columnaMes;
    // The totals schema holds one field "Suma.<id>" per active column, in column order.
    Esquema esquemaTotales;
    for (const auto& c : pl.columnas)
        esquemaTotales.Agregar(u"Suma."_qs + c.id);
    t.deTotales.resize(t.columnas);
    for (size_t i = 0; i < t.columnas; ++i)
        if (pl.columnas[i].DeTotales()) {
            an.Contexto(QStringLiteral("columna %1").arg(pl.columnas[i].id));
            try {
                // The formula is the column's value without its first character. Columns not
                // computed from totals keep an empty slot in deTotales, which has one entry per
                // column.
                t.deTotales[i] = FormulaCompilada::Compilar(
                    pl.columnas[i].valor.mid(1), esquemaTotales, &formulas, an.ContextoActual());
            } catch (const ErrorVB& e) {
                an.Fallar(e.Number, e.Description);
            }
        }
    return t;
}

std::vector<NivelArbol> PlanearOrdenNiveles(AnalisisPlantilla& an, const Plantilla& pl,
                                            const NivelesActivos& niveles,
                                            const std::vector<bool>& conClave) {
    std::vector<NivelArbol> salida;
    for (size_t i = 0; i < niveles.grupos.size(); ++i) {
        const GrupoPlantilla& g = pl.grupos[niveles.grupos[i]];
        an.Contexto(QStringLiteral("grupo %1").arg(i + 1));
        NivelArbol n;
        n.descendente = g.descendente;
        // conClave is read as false for any level beyond its size.
        n.conClave = i < conClave.size() && conClave[i];
        if (!g.orden.isEmpty()) {
            n.columnaOrden = ColumnaPorId(pl, g.orden);
            if (n.columnaOrden < 0)
                an.Fallar(ErroresMotor::PlantillaInvalida,
                          QStringLiteral("orden por una columna desconocida '%1'").arg(g.orden));
        }
        // A positive number is capped at 1e9 so it fits an int, and 2.5 becomes 2. A text is
        // parsed as an integer, with unparsable or negative text giving 0. Any other value leaves
        // top at its default.
        const Valor top = an.Constante(g.top);
        if (top.EsNumero() && top.numero() > 0)
            n.top = int(std::min(top.numero(), 1e9));
        else if (top.EsTexto())
            n.top = std::max(0, top.texto().trimmed().toInt());
        salida.push_back(n);
    }
    return salida;
}

PlanGraficos PlanearGraficos(AnalisisPlantilla& an, const Plantilla& pl, const QString& titulo) {
    PlanGraficos g;
    an.Contexto(u"gráficos"_qs);
    // Charts are planned only when types are listed and graficosMostrar holds. The series titles
    // come from the columns with ids col1 and col2, and each missing column index is -1.
    if (pl.graficosTipos.isEmpty() || !an.Verdadero(pl.graficosMostrar, true)) return g;
    g.tipos = an.TextoConstante(pl.graficosTipos).toUpper();
    g.titulo = titulo;
    for (const auto& c : pl.columnas) {
        if (c.id.compare(u"col1"_qs, Qt::CaseInsensitive) == 0)
            g.serie1 = an.TextoConstante(c.titulo);
        if (c.id.compare(u"col2"_qs, Qt::CaseInsensitive) == 0)
            g.serie2 = an.TextoConstante(c.titulo);
    }
    g.columna1 = ColumnaPorId(pl, u"col1"_qs);
    g.columna2 = ColumnaPorId(pl, u"col2"_qs);
    g.cantidad = ColumnaPorId(pl, u"cantidad"_qs);
    return g;
}

PlanReporte PlanearReporte(const PedidoReporte& pedido) {
    // The template is copied, so reordering the sources, filtering the columns and adding a
    // currency group touch only this run.
    Plantilla pl = pedido.plantilla;
    PrincipalPrimero(pl);
    AnalisisPlantilla an(pedido.formulas, pl);
    if (pl.fuentes.empty()) {
        an.Contexto(u"fuentes"_qs);
        an.Fallar(ErroresMotor::PlantillaInvalida, QStringLiteral("no declara fuentes"));
    }
    // A missing or closed connection throws 20532 directly, before any SQL is planned.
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
    // A blank title falls back to the template name, and that name is also the chart title.
    if (plan.titulo.trimmed().isEmpty()) plan.titulo = pl.nombre;

    // Columns are filtered before any later step, so the month column, the order columns and the
    // chart indices point into the active list.
    pl.columnas = ColumnasActivas(an, pl.columnas);
    NivelesActivos niveles = PlanearNiveles(an, pl, pedido.formulas);
    const bool porMoneda = SepararMonedas(an, pl, pedido.formulas, niveles);
    plan.conDetalle = niveles.conDetalle;
    const FormulasDeRegistro formulas = PlanearFormulas(an, pl, niveles, pedido.orden);
    plan.descendente = formulas.descendente;
    plan.claseMes = formulas.claseMes;

    const SeleccionPlan seleccion =
        PlanearSeleccion(an, pl, pedido.seleccion, pedido.formulas, embebido);
    const CamposConsulta campos = PlanearCampos(an, formulas, seleccion, niveles.conDetalle);
    plan.consulta = ArmarConsulta(an, pl, campos, seleccion.sql, embebido);
    // The count of selection parts the SQL translation left pending is recorded.
    plan.pendientes = int(seleccion.sql.pendientes.size());
    plan.lectura = PlanearLectura(an, pl, formulas, seleccion, plan.consulta, pedido.formulas);
    plan.totales = PlanearTotales(an, pl, pedido.formulas, formulas.columnaMes);
    // No grand total adds amounts of different currencies.
    if (porMoneda) plan.totales.general = false;
    plan.niveles = PlanearOrdenNiveles(an, pl, niveles, formulas.conClave);

    // Columns shown after the month columns.
    for (const auto& c : pl.columnas) {
        an.Contexto(QStringLiteral("columna %1").arg(c.id));
        plan.columnas.push_back({an.TextoConstante(c.titulo), c.clase, c.ancho});
    }
    plan.graficos = PlanearGraficos(an, pl, plan.titulo);
    return plan;
}

} // namespace motor
