#include "lookup/SentenciasConsulta.h"

#include "core/TextoUtil.h"
#include "data/TextoSQL.h"
#include "platform/ado/Tokenizador.h"
#include "platform/util/OrdenTexto.h"
#include "platform/util/Utilidades.h"

#include <cmath>
#include <limits>

namespace consultas {

namespace {

using util::Igual;

// Positions in the statement's code (literals and comments blanked, parentheses at depth 0)
// of its own WHERE and of the first GROUP BY / ORDER BY that closes it.
struct Clausulas {
    qsizetype where = -1;
    qsizetype cierre = -1;
};

Clausulas BuscarClausulas(const QString& sql) {
    const QString codigo = textosql::SoloCodigo(sql).toUpper();
    Clausulas c;
    int profundidad = 0;
    auto palabraEn = [&](qsizetype i, QLatin1String palabra) {
        if (!codigo.mid(i).startsWith(palabra)) return false;
        const qsizetype fin = i + palabra.size();
        return (i == 0 || !ado::dialecto::EsCaracterDeNombre(codigo[i - 1])) &&
               (fin >= codigo.size() || !ado::dialecto::EsCaracterDeNombre(codigo[fin]));
    };
    auto seguidaDeBy = [&](qsizetype i, qsizetype largo) {
        qsizetype j = i + largo;
        while (j < codigo.size() && codigo[j].isSpace())
            ++j;
        return j > i + largo && palabraEn(j, QLatin1String("BY"));
    };
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar ch = codigo[i];
        if (ch == u'(')
            ++profundidad;
        else if (ch == u')')
            --profundidad;
        if (profundidad != 0) continue;
        if (c.where < 0 && palabraEn(i, QLatin1String("WHERE"))) c.where = i;
        if ((palabraEn(i, QLatin1String("GROUP")) && seguidaDeBy(i, 5)) ||
            (palabraEn(i, QLatin1String("ORDER")) && seguidaDeBy(i, 5))) {
            c.cierre = i;
            break;
        }
    }
    return c;
}

} // namespace

bool EsSentencia(const QString& sql) {
    const QString t = sql.trimmed();
    return t.size() > 6 && t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
           t[6].isSpace();
}

bool EsNombreTabla(const QString& nombre) {
    if (nombre.isEmpty()) return false;
    for (QChar c : nombre) {
        const bool valido = (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'@' ||
                            c == u'.' || c == u'[' || c == u']';
        if (!valido) return false;
    }
    return true;
}

QString EnvolverCondicion(const QString& where) {
    if (RecortarBlancos(where).size() > 1 && !where.startsWith(u'('))
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    return where;
}

int LimiteFilas(const QString& topConsArt) {
    const double valor = util::UtilidadesGlobal().ValorNumerico(topConsArt);
    if (!(valor >= 1)) return 1000;
    if (valor >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(std::nearbyint(valor)); // the default rounding: halves to even
}

QString SentenciaDada(const QString& sql, const QString& where) {
    return AgregarCondicion(
        util::UtilidadesGlobal().ReemplazarTexto(sql, QStringLiteral("V_MA_ARTICULOS"),
                                                 QStringLiteral("VT_MA_ARTICULOS")),
        where);
}

QString AgregarCondicion(const QString& texto, const QString& where) {
    QString condicion = RecortarBlancos(where);
    if (condicion.isEmpty()) return texto;
    // A caller may hand the condition with its own WHERE.
    if (condicion.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive) &&
        (condicion.size() == 5 || !ado::dialecto::EsCaracterDeNombre(condicion[5])))
        condicion = RecortarBlancos(condicion.mid(5));
    if (condicion.isEmpty()) return texto;

    const Clausulas c = BuscarClausulas(texto);
    const qsizetype fin = c.cierre >= 0 ? c.cierre : texto.size();
    QString cabeza;
    if (c.where >= 0) {
        // The statement's own condition is kept whole in parentheses, so an OR in it cannot
        // swallow the caller's condition.
        const QString propia = RecortarBlancos(texto.mid(c.where + 5, fin - c.where - 5));
        cabeza = texto.left(c.where) + QStringLiteral("WHERE (") + propia +
                 QStringLiteral(") AND ") + condicion;
    } else {
        cabeza = RecortarBlancos(texto.left(fin)) + QStringLiteral(" WHERE ") + condicion;
    }
    if (c.cierre < 0) return cabeza;
    return cabeza + u' ' + texto.mid(c.cierre);
}

SentenciaConsulta SentenciaMascara(const MascaraConsulta& mascara, int filas,
                                   const QString& campoBusqueda, const QString& where) {
    SentenciaConsulta s;
    s.campoBusqueda = campoBusqueda;
    QString columnas = RecortarBlancos(util::UtilidadesGlobal().Reemplazar(
        mascara.columnas, QStringLiteral("|"), QStringLiteral(",")));
    if (columnas.startsWith(u',')) columnas.remove(0, 1);
    if (columnas.endsWith(u',')) columnas.chop(1);
    if (columnas.isEmpty()) columnas = QStringLiteral("*");
    if (s.campoBusqueda.isEmpty()) {
        const qsizetype coma = columnas.indexOf(u',');
        if (coma < 0) {
            s.faltaConfigurar = true;
            return s;
        }
        s.campoBusqueda = columnas.left(coma);
    }

    QString tabla = mascara.tabla;
    QString condicion = RecortarBlancos(mascara.condicion);
    if (condicion.isEmpty() && !RecortarBlancos(where).isEmpty()) condicion = where;
    if (RecortarBlancos(condicion).isEmpty()) {
        if (Igual(tabla, "VT_PROVEEDORES") || Igual(tabla, "VT_CLIENTES"))
            condicion = QStringLiteral("Dada_De_Baja = 0");
        else if (Igual(tabla, "V_MA_ARTICULOS"))
            condicion = QStringLiteral("SUSPENDIDO = 0");
    }
    if (Igual(tabla, "V_MA_ARTICULOS")) tabla = QStringLiteral("VT_MA_ARTICULOS");

    const QString conWhere =
        RecortarBlancos(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    s.texto = QStringLiteral("SELECT TOP ") + QString::number(filas) + u' ' + columnas +
              QStringLiteral(" FROM ") + tabla;
    if (s.campoBusqueda.isEmpty())
        s.texto += QStringLiteral(" with(nolock) ") + conWhere + condicion;
    else
        s.texto += QStringLiteral("  with(nolock) ") + conWhere + condicion +
                   QStringLiteral(" ORDER BY ") + s.campoBusqueda;
    return s;
}

std::optional<ColumnasFijas> ColumnasFijasDe(const QString& tabla) {
    if (Igual(tabla, "V_TA_Unidad"))
        return ColumnasFijas{QStringLiteral("Descripcion,IdUnidad,"), QStringLiteral("IdUnidad")};
    if (Igual(tabla, "V_TA_DEPOSITO"))
        return ColumnasFijas{QStringLiteral("Descripcion,Unidad,IdDeposito,"),
                             QStringLiteral("IdDeposito")};
    if (Igual(tabla, "V_TA_STATUS"))
        return ColumnasFijas{QStringLiteral("Descripcion,Tipo,CodigoEstado,"),
                             QStringLiteral("CodigoEstado")};
    return std::nullopt;
}

QString ColumnasSondeo(const QString& tabla, const QStringList& campos, QString& campoBusqueda) {
    const bool tomaMarcas = Igual(tabla, "v_mv_mutuales") || Igual(tabla, "V_MV_TROPA_STOCK");
    QString lista;
    for (const QString& campo : campos) {
        if (Igual(campo, "ID") || Igual(campo, "FECHAHORA_MODIFICACION") ||
            Igual(campo, "FECHAHORA_GRABACION")) {
            if (!tomaMarcas) continue;
            campoBusqueda = campo;
        } else if (Igual(campo, "DESCRIPCION") || Igual(campo, "NOMBRE") ||
                   Igual(campo, "DETALLE")) {
            campoBusqueda = campo;
        } else if (RecortarBlancos(lista).isEmpty()) {
            campoBusqueda = campo;
        }
        lista = campo + u',' + lista;
    }
    return lista;
}

SentenciaConsulta SentenciaAutomatica(const QString& tabla, int filas, const QString& columnas,
                                      const QString& campoBusqueda, const QString& where) {
    SentenciaConsulta s;
    s.campoBusqueda = campoBusqueda;
    QString lista = columnas;
    if (lista.endsWith(u',')) lista.chop(1);
    if (RecortarBlancos(lista).isEmpty()) lista = QStringLiteral(" * ");
    const QString condicion = u' ' + where;
    s.texto = QStringLiteral("SELECT TOP ") + QString::number(filas) + u' ' + lista +
              QStringLiteral(" FROM ") + tabla +
              (RecortarBlancos(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ")) +
              condicion;
    // Without a search column there is nothing to order by (a bare ORDER BY cannot run).
    if (!s.campoBusqueda.isEmpty()) s.texto += QStringLiteral(" ORDER BY ") + s.campoBusqueda;
    return s;
}

} // namespace consultas
