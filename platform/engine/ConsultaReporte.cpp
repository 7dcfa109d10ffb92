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
    QSet<QString> alias;
    QSet<QString> claves; // "alias.campo" of the fields read as they are, lower case
    for (const auto& [k, c] : campos.usados) {
        const bool s = campos.sumados.contains(k);
        if (!s) claves.insert(k);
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
    // Adds to a set of sources those they join through.
    auto ConLasQueUnen = [&](QSet<QString>& conjunto) {
        for (bool cambio = true; cambio;) {
            cambio = false;
            for (const auto& f : fuentes)
                if (conjunto.contains(f.alias.toLower()))
                    for (const auto& [a, b] : f.claves) {
                        if (b.startsWith(u'@')) continue;
                        const QString otro = Destino(b.section(u'.', 0, 0)).toLower();
                        if (!conjunto.contains(otro)) {
                            conjunto.insert(otro);
                            cambio = true;
                        }
                    }
        }
    };
    ConLasQueUnen(alias);
    std::vector<const FuentePlantilla*> unidas;
    for (size_t i = 1; i < fuentes.size(); ++i)
        if (alias.contains(fuentes[i].alias.toLower()) && fuentes[i].mismoQue.isEmpty())
            unidas.push_back(&fuentes[i]);

    // Summing before joining. The sources the sums need are joined inside the sum: the main
    // one, those the WHERE reads, those of a summed field, those they join through, and any
    // source joined on a field the report does not group by. Every other source hangs on
    // fields the report groups by, so its fields are functions of the group keys: it is joined
    // to the few sums instead of every record (the names of currencies and rubros). A join
    // that matches twice gives a sum twice, as joining first counts its records twice: the
    // rows of a report that prints no detail are added up by their group keys anyway, so they
    // go as they come; detail lines are one per row, so an outer GROUP BY adds such twins up
    // first, unless a check before the statement finds that no such source has two records
    // for one value of its join. The statement stays plain SQL both stores run; only the
    // embedded one is told to compare keys by their bytes.
    QSet<QString> interior{principal};
    interior.unite(campos.aliasSeleccion);
    for (const QString& k : campos.sumados)
        interior.insert(campos.usados.at(k).alias.toLower());
    for (bool cambio = true; cambio;) {
        cambio = false;
        ConLasQueUnen(interior);
        for (const FuentePlantilla* f : unidas) {
            if (interior.contains(f->alias.toLower())) continue;
            for (const auto& [a, b] : f->claves) {
                if (b.startsWith(u'@')) continue;
                const QString destino = Destino(b.section(u'.', 0, 0)).toLower();
                if (interior.contains(destino) &&
                    !claves.contains(destino + u'.' + b.section(u'.', 1, 1).toLower())) {
                    interior.insert(f->alias.toLower());
                    cambio = true;
                    break;
                }
            }
        }
    }
    bool antes = false;
    for (const FuentePlantilla* f : unidas)
        antes = antes || (q.agrupada && !interior.contains(f->alias.toLower()));

    // A field as the statement reads it: inside the sum, a column of the summed rows (named
    // after its source unless it is the main one's).
    auto Nombre = [&](const QString& a, const QString& campo) {
        return a.toLower() == principal ? campo : a + u"__"_qs + campo;
    };
    auto Ref = [&](const QString& a, const QString& campo) {
        if (antes && interior.contains(a.toLower()))
            return Columna(fuentes[0].alias, Nombre(a, campo));
        return Columna(a, campo);
    };
    QStringList select, grupo;
    QStringList plano;         // the same columns without sums, over rows already summed
    QStringList grupoExterior; // over rows already summed: their own keys first, by bytes
    QStringList nombresUnidos; // then the fields joined to the sums
    for (const auto& [k, c] : campos.usados) {
        const QString col = Ref(c.alias, c.campo);
        const bool s = campos.sumados.contains(k);
        plano << col + QStringLiteral(" AS c%1").arg(select.size());
        select << (s ? QStringLiteral("SUM(%1)").arg(col) : col) +
                      QStringLiteral(" AS c%1").arg(select.size());
        if (s) continue;
        grupo << col;
        if (!antes || !interior.contains(c.alias.toLower()))
            nombresUnidos << col;
        else
            grupoExterior << (embebido ? col + u" COLLATE BINARY"_qs : col);
    }
    grupoExterior += nombresUnidos;
    if (select.isEmpty()) select << QStringLiteral("1 AS c0");

    QString joinsInteriores, joinsExteriores;
    QVariantList parametrosInteriores, parametrosExteriores;
    std::vector<ComprobacionUnica> unicas; // of the joins after the sums
    for (const FuentePlantilla* f : unidas) {
        const bool dentro = !antes || interior.contains(f->alias.toLower());
        QStringList on;
        // A statement with a row when the source has two records for one value of the join.
        QStringList noNulas, porClave;
        ComprobacionUnica unica;
        for (const auto& [a, b] : f->claves) {
            QString derecha;
            const QString izquierda = Columna(f->alias, a);
            if (b.startsWith(u'@')) {
                an.Contexto(QStringLiteral("fuente %1").arg(f->alias));
                const Valor v = an.Constante(u'{' + b + u'}');
                (dentro ? parametrosInteriores : parametrosExteriores) << v.AVariant();
                derecha = u"?"_qs;
                noNulas << izquierda + u" = ?"_qs;
                unica.parametros << v.AVariant();
            } else {
                noNulas << izquierda + u" IS NOT NULL"_qs;
                porClave << izquierda;
                const QString destino = Destino(b.section(u'.', 0, 0));
                derecha = dentro ? Columna(destino, b.section(u'.', 1, 1))
                                 : Ref(destino, b.section(u'.', 1, 1));
            }
            on << izquierda + u" = "_qs + derecha;
        }
        if (on.isEmpty()) on << u"1 = 1"_qs;
        if (!dentro) {
            unica.sql = u"SELECT 1 FROM "_qs + Cita(f->tabla, embebido) + u" AS "_qs +
                        Cita(f->alias, embebido);
            if (!noNulas.isEmpty()) unica.sql += u" WHERE "_qs + noNulas.join(u" AND "_qs);
            if (!porClave.isEmpty()) unica.sql += u" GROUP BY "_qs + porClave.join(u", "_qs);
            unica.sql += u" HAVING COUNT(*) > 1"_qs;
            unicas.push_back(std::move(unica));
        }
        (dentro ? joinsInteriores : joinsExteriores) +=
            QStringLiteral(" LEFT JOIN %1 AS %2 ON %3")
                .arg(Cita(f->tabla, embebido), Cita(f->alias, embebido), on.join(u" AND "_qs));
    }
    const QString desde =
        Cita(fuentes[0].tabla, embebido) + u" AS "_qs + Cita(fuentes[0].alias, embebido);
    const QString where = sel.where.isEmpty() ? QString() : u" WHERE "_qs + sel.where;

    if (antes) {
        // The store sorts text keys under its collation by calling it for every comparison.
        // Without detail lines the records are grouped by their bytes: the rows are added up
        // by their group keys, compared as the suite compares texts, so keys spelt
        // differently still make one group. Detail lines are one per row, so there the
        // records are grouped under the collation, as SQL Server groups them; the twins a
        // join gives are copies of one summed row, the same bytes, so they are added up by
        // bytes.
        const bool reagrupar = campos.detalle && !grupo.isEmpty();
        const bool binario = embebido && !reagrupar;
        QStringList interiores, grupoInterior;
        QSet<QString> vistos;
        for (const auto& [k, c] : campos.usados) {
            if (!interior.contains(c.alias.toLower())) continue;
            const QString nombre = Nombre(c.alias, c.campo);
            if (vistos.contains(nombre.toLower())) continue;
            vistos.insert(nombre.toLower());
            const bool sumado = campos.sumados.contains(k);
            const QString col = Columna(c.alias, c.campo);
            interiores << (sumado ? QStringLiteral("SUM(%1)").arg(col) : col) + u" AS "_qs +
                              Cita(nombre, embebido);
            if (!sumado) grupoInterior << (binario ? col + u" COLLATE BINARY"_qs : col);
        }
        interiores << u"COUNT(*) AS "_qs + Cita(u"RP_FILAS"_qs, embebido);
        const QString filas = Columna(fuentes[0].alias, u"RP_FILAS"_qs);
        QString sub = u"SELECT "_qs + interiores.join(u", "_qs) + u" FROM "_qs + desde +
                      joinsInteriores + where;
        if (!grupoInterior.isEmpty()) sub += u" GROUP BY "_qs + grupoInterior.join(u", "_qs);
        const QString cuerpo =
            u" FROM ("_qs + sub + u") AS "_qs + Cita(fuentes[0].alias, embebido) + joinsExteriores;
        QStringList exterior = plano;
        exterior << filas + QStringLiteral(" AS c%1").arg(exterior.size());
        q.sql = u"SELECT "_qs + exterior.join(u", "_qs) + cuerpo;
        if (reagrupar) {
            // The twins come only from a join that finds two records for one key: where the
            // checks find none, the rows go as they come.
            q.sqlSinReagrupar = q.sql;
            q.unicas = std::move(unicas);
            exterior = select;
            exterior << QStringLiteral("SUM(%1) AS c%2").arg(filas).arg(exterior.size());
            q.sql = u"SELECT "_qs + exterior.join(u", "_qs) + cuerpo + u" GROUP BY "_qs +
                    grupoExterior.join(u", "_qs);
        }
        q.parametros = parametrosInteriores + sel.parametros + parametrosExteriores;
        q.sumaAntesDeUnir = true;
        return q;
    }

    if (q.agrupada) select << QStringLiteral("COUNT(*) AS c%1").arg(select.size());
    q.sql = u"SELECT "_qs + select.join(u", "_qs) + u" FROM "_qs + desde + joinsInteriores + where;
    if (q.agrupada && !grupo.isEmpty()) q.sql += u" GROUP BY "_qs + grupo.join(u", "_qs);
    q.parametros = parametrosInteriores + sel.parametros;
    return q;
}

QString SentenciaAEjecutar(const ConsultaReporte& consulta, const ado::ConnectionPtr& conexion,
                           const QString& plantilla) {
    auto hallada = [&](const QString& sql, const QVariantList& parametros) {
        ado::Command cmd;
        cmd.SetActiveConnection(conexion);
        cmd.SetCommandText(sql);
        for (const QVariant& v : parametros)
            cmd.AgregarValor(v);
        try {
            const ado::RecordsetPtr rs = cmd.Execute();
            return rs->State() == ado::adStateOpen && !rs->EOF_();
        } catch (const ErrorVB& e) {
            throw ErrorVB(ErroresMotor::ErrorDeDatos,
                          QStringLiteral("Plantilla %1: la base de datos no pudo leer los datos "
                                         "del reporte: %2")
                              .arg(plantilla, e.Description),
                          e.Source, e.SQLState, e.NativeError);
        }
    };
    bool reagrupar = consulta.sqlSinReagrupar.isEmpty();
    for (size_t i = 0; i < consulta.unicas.size() && !reagrupar; ++i)
        reagrupar = hallada(consulta.unicas[i].sql, consulta.unicas[i].parametros);
    return reagrupar ? consulta.sql : consulta.sqlSinReagrupar;
}

} // namespace motor
