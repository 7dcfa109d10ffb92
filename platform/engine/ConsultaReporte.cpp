#include "platform/engine/ConsultaReporte.h"

#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/MotorReporte.h"

namespace motor {

using plataforma::ErrorVB;

QString Cita(const QString& nombre, bool embebido) {
    return embebido ? u'"' + nombre + u'"' : u'[' + nombre + u']';
}

TipoColumna TipoDeColumna(const Plantilla& pl, const QString& t, const QString& c) {
    if (c.compare(u"FECHA", Qt::CaseInsensitive) != 0) return TipoColumna::Desconocido;
    for (const auto& f : pl.fuentes)
        if (f.alias.compare(t.isEmpty() ? pl.fuentes[0].alias : t, Qt::CaseInsensitive) == 0)
            return f.tabla.endsWith(u"Mes", Qt::CaseInsensitive) ? TipoColumna::Desconocido
                                                                 : TipoColumna::Fecha;
    return TipoColumna::Desconocido;
}

ConsultaReporte ArmarConsulta(AnalisisPlantilla& an, const Plantilla& pl,
                              const CamposConsulta& campos, const TraduccionSql& sel,
                              bool embebido) {
    ConsultaReporte q;
    q.esquema = std::make_shared<Esquema>();
    const auto& fuentes = pl.fuentes;
    const QString principal = fuentes[0].alias.toLower();
    auto Columna = [&](const QString& alias, const QString& campo) {
        return Cita(alias, embebido) + u'.' + Cita(campo, embebido);
    };
    QStringList select, grupo;
    QStringList plano; // the same columns without sums, over rows already summed
    QSet<QString> alias;
    for (const auto& [k, c] : campos.usados) {
        const QString col = Columna(c.alias, c.campo);
        const bool s = campos.sumados.contains(k);
        plano << col + QStringLiteral(" AS c%1").arg(select.size());
        select << (s ? QStringLiteral("SUM(%1)").arg(col) : col) +
                      QStringLiteral(" AS c%1").arg(select.size());
        if (!s) grupo << col;
        std::vector<int> pos{q.esquema->Agregar(c.alias + u'.' + c.campo)};
        // The same field under each alias that names the same record.
        for (const auto& f : fuentes)
            if (f.mismoQue.compare(c.alias, Qt::CaseInsensitive) == 0)
                pos.push_back(q.esquema->Agregar(f.alias + u'.' + c.campo));
        q.posiciones.push_back(pos);
        q.esSumado.push_back(s);
        // Date columns the store keeps as ISO text are read as dates, so they print day first.
        q.esFecha.push_back(!s && TipoDeColumna(pl, c.alias, c.campo) == TipoColumna::Fecha);
        alias.insert(c.alias.toLower());
    }
    // Fields of branches a run never takes still need a place to compile; they stay null.
    for (const QString& n : campos.todos)
        q.esquema->Agregar(n);
    q.agrupada = !campos.sumados.isEmpty();
    if (select.isEmpty()) select << QStringLiteral("1 AS c0");
    // Sources: the main one, and each joined one the report reads, with those it joins through.
    alias.unite(campos.aliasSeleccion);
    // The alias a join names, through the aliases of the same record.
    auto Destino = [&](const QString& a) {
        for (const auto& f : fuentes)
            if (f.alias.compare(a, Qt::CaseInsensitive) == 0 && !f.mismoQue.isEmpty())
                return f.mismoQue;
        return a;
    };
    alias.insert(principal);
    for (bool cambio = true; cambio;) {
        cambio = false;
        for (const auto& f : fuentes)
            if (alias.contains(f.alias.toLower()))
                for (const auto& [a, b] : f.claves) {
                    if (b.startsWith(u'@')) continue;
                    const QString otro = Destino(b.section(u'.', 0, 0)).toLower();
                    if (!alias.contains(otro)) {
                        alias.insert(otro);
                        cambio = true;
                    }
                }
    }
    QString joins;
    QVariantList parametrosJoins;
    QStringList clavesJoins; // main-source fields the joins read
    for (size_t i = 1; i < fuentes.size(); ++i) {
        const auto& f = fuentes[i];
        if (!alias.contains(f.alias.toLower()) || !f.mismoQue.isEmpty()) continue;
        QStringList on;
        for (const auto& [a, b] : f.claves) {
            QString derecha;
            if (b.startsWith(u'@')) {
                an.Contexto(QStringLiteral("fuente %1").arg(f.alias));
                const Valor v = an.Constante(u'{' + b + u'}');
                parametrosJoins << v.AVariant();
                derecha = u"?"_qs;
            } else {
                const QString destino = Destino(b.section(u'.', 0, 0));
                derecha = Columna(destino, b.section(u'.', 1, 1));
                if (destino.toLower() == principal && !clavesJoins.contains(b.section(u'.', 1, 1)))
                    clavesJoins << b.section(u'.', 1, 1);
            }
            on << Columna(f.alias, a) + u" = "_qs + derecha;
        }
        if (on.isEmpty()) on << u"1 = 1"_qs;
        joins += QStringLiteral(" LEFT JOIN %1 AS %2 ON %3")
                     .arg(Cita(f.tabla, embebido), Cita(f.alias, embebido), on.join(u" AND "_qs));
    }
    const QString desde =
        Cita(fuentes[0].tabla, embebido) + u" AS "_qs + Cita(fuentes[0].alias, embebido);
    const QString where = sel.where.isEmpty() ? QString() : u" WHERE "_qs + sel.where;

    // Summing before joining: when only the main source is summed and filtered, and every
    // join hangs on fields of it the report groups by, the joined fields are functions of
    // the group keys. The main source is then summed by those keys and the joins meet the few
    // sums instead of every record. A join that matches twice gives a sum twice, as joining
    // first counts its records twice: the rows of a report that prints no detail are added
    // up by their group keys anyway, so they go as they come; detail lines are one per row,
    // so an outer GROUP BY adds such twins up first.
    QSet<QString> claves;
    for (const auto& [k, c] : campos.usados)
        if (c.alias.toLower() == principal && !campos.sumados.contains(k))
            claves.insert(c.campo.toLower());
    bool antes = q.agrupada && !joins.isEmpty();
    for (const QString& k : campos.sumados)
        antes = antes && k.startsWith(principal + u'.');
    for (const QString& a : campos.aliasSeleccion)
        antes = antes && a == principal;
    for (const QString& c : clavesJoins)
        antes = antes && claves.contains(c.toLower());
    if (antes) {
        QStringList interior, grupoInterior;
        QSet<QString> vistos;
        auto agregar = [&](const QString& campo, bool sumado) {
            if (vistos.contains(campo.toLower())) return;
            vistos.insert(campo.toLower());
            const QString col = Columna(fuentes[0].alias, campo);
            interior << (sumado ? QStringLiteral("SUM(%1)").arg(col) : col) + u" AS "_qs +
                            Cita(campo, embebido);
            if (!sumado) grupoInterior << col;
        };
        for (const auto& [k, c] : campos.usados)
            if (c.alias.toLower() == principal) agregar(c.campo, campos.sumados.contains(k));
        interior << u"COUNT(*) AS "_qs + Cita(u"RP_FILAS"_qs, embebido);
        const QString filas = Columna(fuentes[0].alias, u"RP_FILAS"_qs);
        const bool reagrupar = campos.detalle && !grupo.isEmpty();
        QStringList exterior = reagrupar ? select : plano;
        exterior << (reagrupar ? QStringLiteral("SUM(%1)").arg(filas) : filas) +
                        QStringLiteral(" AS c%1").arg(exterior.size());
        QString sub = u"SELECT "_qs + interior.join(u", "_qs) + u" FROM "_qs + desde + where;
        if (!grupoInterior.isEmpty()) sub += u" GROUP BY "_qs + grupoInterior.join(u", "_qs);
        q.sql = u"SELECT "_qs + exterior.join(u", "_qs) + u" FROM ("_qs + sub + u") AS "_qs +
                Cita(fuentes[0].alias, embebido) + joins;
        if (reagrupar) q.sql += u" GROUP BY "_qs + grupo.join(u", "_qs);
        q.parametros = sel.parametros + parametrosJoins;
        q.sumaAntesDeUnir = true;
        return q;
    }

    if (q.agrupada) select << QStringLiteral("COUNT(*) AS c%1").arg(select.size());
    q.sql = u"SELECT "_qs + select.join(u", "_qs) + u" FROM "_qs + desde + joins + where;
    if (q.agrupada && !grupo.isEmpty()) q.sql += u" GROUP BY "_qs + grupo.join(u", "_qs);
    q.parametros = parametrosJoins + sel.parametros;
    return q;
}

QVector<QVector<QVariant>> LeerConsulta(const ConsultaReporte& consulta,
                                        const ado::ConnectionPtr& conexion,
                                        const QString& plantilla) {
    ado::Command cmd;
    cmd.SetActiveConnection(conexion);
    cmd.SetCommandText(consulta.sql);
    for (const QVariant& v : consulta.parametros)
        cmd.AgregarValor(v);
    ado::RecordsetPtr rs;
    try {
        rs = cmd.Execute();
    } catch (const ErrorVB& e) {
        throw ErrorVB(ErroresMotor::ErrorDeDatos,
                      QStringLiteral("Plantilla %1: la base de datos no pudo leer los datos del "
                                     "reporte: %2")
                          .arg(plantilla, e.Description),
                      e.Source, e.SQLState, e.NativeError);
    }
    return rs->State() == ado::adStateOpen && !rs->EOF_() ? rs->GetRows()
                                                          : QVector<QVector<QVariant>>();
}

} // namespace motor
