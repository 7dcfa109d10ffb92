#include "platform/engine/ConsultaReporte.h"

#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/MotorReporte.h"

namespace motor {

using plataforma::ErrorVB;

namespace {

QString Columna(const QString& alias, const QString& campo, bool embebido) {
    return Cita(alias, embebido) + u'.' + Cita(campo, embebido);
}

QString Principal(const Plantilla& pl) {
    return pl.fuentes[0].alias.toLower();
}

// "t AS a" of the main source.
QString Desde(const Plantilla& pl, bool embebido) {
    return Cita(pl.fuentes[0].tabla, embebido) + u" AS "_qs + Cita(pl.fuentes[0].alias, embebido);
}

} // namespace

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

EsquemaConsulta PlanearEsquema(const Plantilla& pl, const CamposConsulta& campos) {
    EsquemaConsulta e;
    e.esquema = std::make_shared<Esquema>();
    for (const auto& [k, c] : campos.usados) {
        const bool s = campos.sumados.contains(k);
        std::vector<int> pos{e.esquema->Agregar(c.alias + u'.' + c.campo)};
        // The same field under each alias that names the same record.
        for (const auto& f : pl.fuentes)
            if (f.mismoQue.compare(c.alias, Qt::CaseInsensitive) == 0)
                pos.push_back(e.esquema->Agregar(f.alias + u'.' + c.campo));
        e.posiciones.push_back(pos);
        e.esSumado.push_back(s);
        // Date columns the store keeps as ISO text are read as dates, so they print day first.
        e.esFecha.push_back(!s && TipoDeColumna(pl, c.alias, c.campo) == TipoColumna::Fecha);
    }
    // Fields of branches a run never takes still need a place to compile; they stay null.
    for (const QString& n : campos.todos)
        e.esquema->Agregar(n);
    return e;
}

QString Destino(const std::vector<FuentePlantilla>& fuentes, const QString& a) {
    for (const auto& f : fuentes)
        if (f.alias.compare(a, Qt::CaseInsensitive) == 0 && !f.mismoQue.isEmpty())
            return f.mismoQue;
    return a;
}

void ConLasQueUnen(const std::vector<FuentePlantilla>& fuentes, QSet<QString>& conjunto) {
    for (bool cambio = true; cambio;) {
        cambio = false;
        for (const auto& f : fuentes)
            if (conjunto.contains(f.alias.toLower()))
                for (const auto& [a, b] : f.claves) {
                    if (b.startsWith(u'@')) continue;
                    const QString otro = Destino(fuentes, b.section(u'.', 0, 0)).toLower();
                    if (!conjunto.contains(otro)) {
                        conjunto.insert(otro);
                        cambio = true;
                    }
                }
    }
}

std::vector<size_t> FuentesUnidas(const Plantilla& pl, const CamposConsulta& campos) {
    QSet<QString> alias{Principal(pl)};
    for (const auto& [k, c] : campos.usados)
        alias.insert(c.alias.toLower());
    alias.unite(campos.aliasSeleccion);
    ConLasQueUnen(pl.fuentes, alias);
    std::vector<size_t> unidas;
    for (size_t i = 1; i < pl.fuentes.size(); ++i)
        if (alias.contains(pl.fuentes[i].alias.toLower()) && pl.fuentes[i].mismoQue.isEmpty())
            unidas.push_back(i);
    return unidas;
}

// Summing before joining. The sources the sums need are joined inside the sum: the main one,
// those the WHERE reads, those of a summed field, those they join through, and any source
// joined on a field the report does not group by. Every other source hangs on fields the
// report groups by, so its fields are functions of the group keys: it is joined to the few
// sums instead of every record (the names of currencies and rubros). A join that matches
// twice gives a sum twice, as joining first counts its records twice: the rows of a report
// that prints no detail are added up by their group keys anyway, so they go as they come;
// detail lines are one per row, so an outer GROUP BY adds such twins up first, unless a check
// before the statement finds that no such source has two records for one value of its join.
// The statement stays plain SQL both stores run; only the embedded one is told to compare keys
// by their bytes.
QSet<QString> FuentesInteriores(const Plantilla& pl, const CamposConsulta& campos,
                                const std::vector<size_t>& unidas) {
    QSet<QString> claves; // "alias.campo" of the fields read as they are, lower case
    for (const auto& [k, c] : campos.usados)
        if (!campos.sumados.contains(k)) claves.insert(k);
    QSet<QString> interior{Principal(pl)};
    interior.unite(campos.aliasSeleccion);
    for (const QString& k : campos.sumados)
        interior.insert(campos.usados.at(k).alias.toLower());
    // A join key read as it is keeps the source outside: that key is a group key.
    auto uneDentroSinClave = [&](const FuentePlantilla& f) {
        for (const auto& [a, b] : f.claves) {
            if (b.startsWith(u'@')) continue;
            const QString destino = Destino(pl.fuentes, b.section(u'.', 0, 0)).toLower();
            if (interior.contains(destino) &&
                !claves.contains(destino + u'.' + b.section(u'.', 1, 1).toLower()))
                return true;
        }
        return false;
    };
    for (bool cambio = true; cambio;) {
        cambio = false;
        ConLasQueUnen(pl.fuentes, interior);
        for (size_t i : unidas) {
            const FuentePlantilla& f = pl.fuentes[i];
            if (interior.contains(f.alias.toLower()) || !uneDentroSinClave(f)) continue;
            interior.insert(f.alias.toLower());
            cambio = true;
        }
    }
    return interior;
}

RepartoFuentes RepartirFuentes(const Plantilla& pl, const CamposConsulta& campos) {
    RepartoFuentes r;
    r.unidas = FuentesUnidas(pl, campos);
    r.interior = FuentesInteriores(pl, campos, r.unidas);
    if (!campos.sumados.isEmpty())
        for (size_t i : r.unidas)
            r.antes = r.antes || !r.interior.contains(pl.fuentes[i].alias.toLower());
    return r;
}

QString NombreInterior(const Plantilla& pl, const QString& a, const QString& campo) {
    return a.toLower() == Principal(pl) ? campo : a + u"__"_qs + campo;
}

QString Referencia(const Plantilla& pl, const RepartoFuentes& reparto, const QString& a,
                   const QString& campo, bool embebido) {
    if (reparto.antes && reparto.interior.contains(a.toLower()))
        return Columna(pl.fuentes[0].alias, NombreInterior(pl, a, campo), embebido);
    return Columna(a, campo, embebido);
}

ColumnasConsulta ColumnasDeConsulta(const Plantilla& pl, const CamposConsulta& campos,
                                    const RepartoFuentes& reparto, bool embebido) {
    ColumnasConsulta c;
    QStringList nombresUnidos; // the fields joined to the sums, after the sums' own keys
    for (const auto& [k, campo] : campos.usados) {
        const QString col = Referencia(pl, reparto, campo.alias, campo.campo, embebido);
        const bool s = campos.sumados.contains(k);
        c.plano << col + QStringLiteral(" AS c%1").arg(c.select.size());
        c.select << (s ? QStringLiteral("SUM(%1)").arg(col) : col) +
                        QStringLiteral(" AS c%1").arg(c.select.size());
        if (s) continue;
        c.grupo << col;
        if (!reparto.antes || !reparto.interior.contains(campo.alias.toLower()))
            nombresUnidos << col;
        else
            c.grupoExterior << (embebido ? col + u" COLLATE BINARY"_qs : col);
    }
    c.grupoExterior += nombresUnidos;
    if (c.select.isEmpty()) c.select << QStringLiteral("1 AS c0");
    return c;
}

std::vector<QVariantList> ValoresDeUniones(AnalisisPlantilla& an, const Plantilla& pl,
                                           const std::vector<size_t>& unidas) {
    std::vector<QVariantList> valores;
    for (size_t i : unidas) {
        const FuentePlantilla& f = pl.fuentes[i];
        QVariantList deFuente;
        for (const auto& [a, b] : f.claves)
            if (b.startsWith(u'@')) {
                an.Contexto(QStringLiteral("fuente %1").arg(f.alias));
                deFuente << an.Constante(u'{' + b + u'}').AVariant();
            }
        valores.push_back(deFuente);
    }
    return valores;
}

QString UnionDeFuente(const Plantilla& pl, const FuentePlantilla& f, const RepartoFuentes& reparto,
                      bool dentro, bool embebido) {
    QStringList on;
    for (const auto& [a, b] : f.claves) {
        QString derecha = u"?"_qs;
        if (!b.startsWith(u'@')) {
            const QString destino = Destino(pl.fuentes, b.section(u'.', 0, 0));
            const QString campo = b.section(u'.', 1, 1);
            derecha = dentro ? Columna(destino, campo, embebido)
                             : Referencia(pl, reparto, destino, campo, embebido);
        }
        on << Columna(f.alias, a, embebido) + u" = "_qs + derecha;
    }
    if (on.isEmpty()) on << u"1 = 1"_qs;
    return QStringLiteral(" LEFT JOIN %1 AS %2 ON %3")
        .arg(Cita(f.tabla, embebido), Cita(f.alias, embebido), on.join(u" AND "_qs));
}

ComprobacionUnica ComprobacionDeFuente(const FuentePlantilla& f, const QVariantList& valores,
                                       bool embebido) {
    // A row when the source has two records for one value of the join.
    QStringList noNulas, porClave;
    for (const auto& [a, b] : f.claves) {
        const QString izquierda = Columna(f.alias, a, embebido);
        if (b.startsWith(u'@')) {
            noNulas << izquierda + u" = ?"_qs;
        } else {
            noNulas << izquierda + u" IS NOT NULL"_qs;
            porClave << izquierda;
        }
    }
    ComprobacionUnica unica{u"SELECT 1 FROM "_qs + Cita(f.tabla, embebido) + u" AS "_qs +
                                Cita(f.alias, embebido),
                            valores};
    if (!noNulas.isEmpty()) unica.sql += u" WHERE "_qs + noNulas.join(u" AND "_qs);
    if (!porClave.isEmpty()) unica.sql += u" GROUP BY "_qs + porClave.join(u", "_qs);
    unica.sql += u" HAVING COUNT(*) > 1"_qs;
    return unica;
}

UnionesConsulta ArmarUniones(const Plantilla& pl, const RepartoFuentes& reparto,
                             const std::vector<QVariantList>& valores, bool embebido) {
    UnionesConsulta u;
    for (size_t n = 0; n < reparto.unidas.size(); ++n) {
        const FuentePlantilla& f = pl.fuentes[reparto.unidas[n]];
        const bool dentro = reparto.Dentro(f.alias);
        (dentro ? u.interiores : u.exteriores) += UnionDeFuente(pl, f, reparto, dentro, embebido);
        (dentro ? u.parametrosInteriores : u.parametrosExteriores) += valores[n];
        if (!dentro) u.unicas.push_back(ComprobacionDeFuente(f, valores[n], embebido));
    }
    return u;
}

QString SentenciaDirecta(const Plantilla& pl, const ColumnasConsulta& columnas,
                         const UnionesConsulta& uniones, const QString& where, bool agrupada,
                         bool embebido) {
    QStringList select = columnas.select;
    if (agrupada) select << QStringLiteral("COUNT(*) AS c%1").arg(select.size());
    QString sql = u"SELECT "_qs + select.join(u", "_qs) + u" FROM "_qs + Desde(pl, embebido) +
                  uniones.interiores + where;
    if (agrupada && !columnas.grupo.isEmpty())
        sql += u" GROUP BY "_qs + columnas.grupo.join(u", "_qs);
    return sql;
}

QString SubconsultaSumada(const Plantilla& pl, const CamposConsulta& campos,
                          const RepartoFuentes& reparto, const UnionesConsulta& uniones,
                          const QString& where, bool binario, bool embebido) {
    QStringList interiores, grupoInterior;
    QSet<QString> vistos;
    for (const auto& [k, c] : campos.usados) {
        if (!reparto.interior.contains(c.alias.toLower())) continue;
        const QString nombre = NombreInterior(pl, c.alias, c.campo);
        if (vistos.contains(nombre.toLower())) continue;
        vistos.insert(nombre.toLower());
        const bool sumado = campos.sumados.contains(k);
        const QString col = Columna(c.alias, c.campo, embebido);
        interiores << (sumado ? QStringLiteral("SUM(%1)").arg(col) : col) + u" AS "_qs +
                          Cita(nombre, embebido);
        if (!sumado) grupoInterior << (binario ? col + u" COLLATE BINARY"_qs : col);
    }
    interiores << u"COUNT(*) AS "_qs + Cita(u"RP_FILAS"_qs, embebido);
    QString sub = u"SELECT "_qs + interiores.join(u", "_qs) + u" FROM "_qs + Desde(pl, embebido) +
                  uniones.interiores + where;
    if (!grupoInterior.isEmpty()) sub += u" GROUP BY "_qs + grupoInterior.join(u", "_qs);
    return sub;
}

SentenciasSumadas SentenciaSumaAntes(const Plantilla& pl, const CamposConsulta& campos,
                                     const RepartoFuentes& reparto,
                                     const ColumnasConsulta& columnas,
                                     const UnionesConsulta& uniones, const QString& where,
                                     bool embebido) {
    // The store sorts text keys under its collation by calling it for every comparison.
    // Without detail lines the records are grouped by their bytes: the rows are added up by
    // their group keys, compared as the suite compares texts, so keys spelt differently still
    // make one group. Detail lines are one per row, so there the records are grouped under the
    // collation, as SQL Server groups them; the twins a join gives are copies of one summed
    // row, the same bytes, so they are added up by bytes.
    const bool reagrupar = campos.detalle && !columnas.grupo.isEmpty();
    const QString sub =
        SubconsultaSumada(pl, campos, reparto, uniones, where, embebido && !reagrupar, embebido);
    const QString cuerpo = u" FROM ("_qs + sub + u") AS "_qs + Cita(pl.fuentes[0].alias, embebido) +
                           uniones.exteriores;
    const QString filas = Columna(pl.fuentes[0].alias, u"RP_FILAS"_qs, embebido);
    QStringList exterior = columnas.plano;
    exterior << filas + QStringLiteral(" AS c%1").arg(exterior.size());
    SentenciasSumadas s;
    s.sql = u"SELECT "_qs + exterior.join(u", "_qs) + cuerpo;
    if (!reagrupar) return s;
    // The twins come only from a join that finds two records for one key: where the checks
    // find none, the rows go as they come.
    s.sqlSinReagrupar = s.sql;
    exterior = columnas.select;
    exterior << QStringLiteral("SUM(%1) AS c%2").arg(filas).arg(exterior.size());
    s.sql = u"SELECT "_qs + exterior.join(u", "_qs) + cuerpo + u" GROUP BY "_qs +
            columnas.grupoExterior.join(u", "_qs);
    return s;
}

ConsultaReporte ArmarConsulta(AnalisisPlantilla& an, const Plantilla& pl,
                              const CamposConsulta& campos, const TraduccionSql& sel,
                              bool embebido) {
    ConsultaReporte q;
    EsquemaConsulta e = PlanearEsquema(pl, campos);
    q.esquema = std::move(e.esquema);
    q.posiciones = std::move(e.posiciones);
    q.esSumado = std::move(e.esSumado);
    q.esFecha = std::move(e.esFecha);
    q.agrupada = !campos.sumados.isEmpty();

    const RepartoFuentes reparto = RepartirFuentes(pl, campos);
    const ColumnasConsulta columnas = ColumnasDeConsulta(pl, campos, reparto, embebido);
    UnionesConsulta uniones =
        ArmarUniones(pl, reparto, ValoresDeUniones(an, pl, reparto.unidas), embebido);
    const QString where = sel.where.isEmpty() ? QString() : u" WHERE "_qs + sel.where;
    if (!reparto.antes) {
        q.sql = SentenciaDirecta(pl, columnas, uniones, where, q.agrupada, embebido);
        q.parametros = uniones.parametrosInteriores + sel.parametros;
        return q;
    }
    SentenciasSumadas s =
        SentenciaSumaAntes(pl, campos, reparto, columnas, uniones, where, embebido);
    q.sql = std::move(s.sql);
    q.sqlSinReagrupar = std::move(s.sqlSinReagrupar);
    if (!q.sqlSinReagrupar.isEmpty()) q.unicas = std::move(uniones.unicas);
    q.parametros = uniones.parametrosInteriores + sel.parametros + uniones.parametrosExteriores;
    q.sumaAntesDeUnir = true;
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
