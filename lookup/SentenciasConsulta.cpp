/*
 * Builds the SELECT text of a lookup along three routes: a given statement that gets a condition
 * joined to its own, a mask record, or an automatic column list taken from fixed sets or from a
 * probe of the table's fields. Names and conditions are checked with the dialect tokenizer before
 * they are written into the text. SonNombres and FallaCondicion refuse anything that could leave
 * the WHERE clause or start another statement. AgregarCondicion relies on BuscarClausulas, which
 * reads the text with literals and comments blanked, to find the statement's own top-level WHERE
 * and the GROUP BY or ORDER BY that follows it.
 */
#include "lookup/SentenciasConsulta.h"

#include "core/TextoUtil.h"
#include "data/TextoSQL.h"
#include "platform/ado/Tokenizador.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/Nombres.h"
#include "platform/util/Utilidades.h"

#include <cmath>
#include <limits>
#include <vector>

namespace consultas {

namespace {

// Positions in the statement's code (literals and comments blanked, parentheses at depth 0)
// of its own WHERE and of the first GROUP BY / ORDER BY that closes it.
struct Clausulas {
    // Index of the first top-level WHERE, or -1 when there is none. Because the scan stops at
    // cierre, a WHERE found here always comes before it.
    qsizetype where = -1;
    // Index of the first top-level GROUP BY or ORDER BY, or -1 when there is none.
    // AgregarCondicion takes these indices into the original text, not into the blanked copy.
    qsizetype cierre = -1;
};

// Walks the upper-cased code one character at a time, counting parenthesis depth, and tests for
// keywords only at depth 0. A WHERE or ORDER BY inside a sub-query is therefore never taken.
Clausulas BuscarClausulas(const QString& sql) {
    const QString codigo = textosql::SoloCodigo(sql).toUpper();
    Clausulas c;
    int profundidad = 0;
    // A match needs a non-name character, or the edge of the text, on both sides. "WHEREVER" and
    // "X_WHERE" are not WHERE.
    auto palabraEn = [&](qsizetype i, QLatin1String palabra) {
        if (!codigo.mid(i).startsWith(palabra)) return false;
        const qsizetype fin = i + palabra.size();
        return (i == 0 || !ado::dialecto::EsCaracterDeNombre(codigo[i - 1])) &&
               (fin >= codigo.size() || !ado::dialecto::EsCaracterDeNombre(codigo[fin]));
    };
    // At least one blank must separate the word from BY, so "ORDER  BY" and "ORDER\nBY" count and
    // "ORDERBY" does not.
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
        // Only the first top-level WHERE is kept. Later ones are left where they stand.
        if (c.where < 0 && palabraEn(i, QLatin1String("WHERE"))) c.where = i;
        if ((palabraEn(i, QLatin1String("GROUP")) && seguidaDeBy(i, 5)) ||
            (palabraEn(i, QLatin1String("ORDER")) && seguidaDeBy(i, 5))) {
            // The scan ends here, so nothing after the first GROUP BY or ORDER BY is examined.
            c.cierre = i;
            break;
        }
    }
    return c;
}

using ado::dialecto::Clave;
using ado::dialecto::TipoToken;
using ado::dialecto::Token;

// A token that may stand as one part of a dotted name. A bare word is refused when it is reserved,
// is NULL or starts with '#'. Bracketed names, quoted names and @variables are always accepted.
bool EsNombreSuelto(const QString& texto, const Token& t) {
    switch (t.tipo) {
    case TipoToken::Palabra:
        return !ado::dialecto::EsReservada(t.clave) && t.clave != Clave::Null &&
               !texto.mid(t.inicio, t.largo).startsWith(u'#');
    case TipoToken::NombreCorchete:
    case TipoToken::NombreCitado:
    case TipoToken::Variable:
        return true;
    default:
        return false;
    }
}

// One to `partes` names joined by ".", as the tokenizer reads the text, and nothing else.
bool SonNombres(const QString& texto, int partes) {
    // Text the tokenizer cannot read throws ErrorVB, and that counts as "not a name".
    std::vector<Token> tokens;
    try {
        tokens = ado::dialecto::Tokenizar(texto);
    } catch (const plataforma::ErrorVB&) {
        return false;
    }
    int nombres = 0;
    // Tokens must alternate name, ".", name and so on. Any blank token breaks the pattern, so
    // "dbo. T" is refused.
    bool esperaNombre = true;
    for (const Token& t : tokens) {
        if (esperaNombre) {
            if (!EsNombreSuelto(texto, t)) return false;
            ++nombres;
        } else if (t.tipo != TipoToken::Punto) {
            return false;
        }
        esperaNombre = !esperaNombre;
    }
    // Empty text gives zero names and is refused, and a trailing "." leaves esperaNombre true and
    // is refused. "a.b.c" gives 3 names: it passes for tables (4 parts) but not for columns (2
    // parts).
    return nombres >= 1 && nombres <= partes && !esperaNombre;
}

// Words that end a WHERE condition and go on with another clause of the statement.
bool CierraCondicion(Clave c) {
    switch (c) {
    case Clave::From:
    case Clave::Where:
    case Clave::Group:
    case Clave::Order:
    case Clave::Having:
    case Clave::Union:
    case Clave::Except:
    case Clave::Intersect:
    case Clave::Into:
    case Clave::For:
        return true;
    default:
        return false;
    }
}

// A WITH that goes on a query instead of starting a statement: a table hint (WITH (NOLOCK),
// the tokens WITH and "(" however they are spaced), TOP n WITH TIES, GROUP BY ... WITH ROLLUP
// or WITH CUBE. A statement's WITH names a common table expression or XMLNAMESPACES.
bool EsWithDeConsulta(const QString& texto, const std::vector<Token>& tokens, std::size_t i) {
    // Only blank tokens are skipped. A comment right after WITH makes this return false.
    std::size_t j = i + 1;
    while (j < tokens.size() && tokens[j].tipo == TipoToken::Espacio)
        ++j;
    if (j >= tokens.size()) return false;
    const Token& t = tokens[j];
    // A "(" directly after WITH is read as a table hint such as WITH (NOLOCK).
    if (t.tipo == TipoToken::ParenAbre) return true;
    if (t.tipo != TipoToken::Palabra) return false;
    if (t.clave == Clave::Ties) return true;
    // ROLLUP and CUBE are compared as text, not through the tokenizer's key.
    const QStringView palabra = QStringView(texto).sliced(t.inicio, t.largo);
    return palabra.compare(QLatin1String("ROLLUP"), Qt::CaseInsensitive) == 0 ||
           palabra.compare(QLatin1String("CUBE"), Qt::CaseInsensitive) == 0;
}

// The condition as one parenthesised operand: left as it is when it already is one (its
// first "(" closes at its end), wrapped otherwise.
QString EntreParentesis(const QString& condicion) {
    // When the tokenizer throws, the token list stays empty and the condition ends up wrapped.
    std::vector<Token> tokens;
    try {
        tokens = ado::dialecto::Tokenizar(condicion);
    } catch (const plataforma::ErrorVB&) {
    }
    int profundidad = 0;
    bool entera = false;
    for (const Token& t : tokens) {
        if (t.tipo == TipoToken::Espacio) continue;
        // Once a parenthesised group has closed at depth 0, any further non-blank token means the
        // parentheses do not span the whole condition. "(a) OR (b)" becomes "((a) OR (b))".
        if (profundidad == 0 && entera) return u'(' + condicion + u')'; // something follows
        if (t.tipo == TipoToken::ParenAbre) {
            ++profundidad;
        } else if (t.tipo == TipoToken::ParenCierra) {
            if (--profundidad == 0) entera = true;
        } else if (profundidad == 0) {
            // A token outside parentheses before any group, as in "a = 1", means the condition
            // needs wrapping.
            return u'(' + condicion + u')';
        }
    }
    // "(a OR b)" is returned unchanged. An unbalanced "(a" still has depth 1, so it is wrapped.
    return entera && profundidad == 0 ? condicion : u'(' + condicion + u')';
}

} // namespace

// The character after SELECT must be a blank. "SELECT\t*" is a statement, while "SELECTED" and a
// bare "SELECT" are not.
bool EsSentencia(const QString& sql) {
    const QString t = sql.trimmed();
    return t.size() > 6 && t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
           t[6].isSpace();
}

bool EsNombreTabla(const QString& nombre) {
    return SonNombres(nombre, 4);
}

QString AvisoNombreTabla(const QString& tabla) {
    return u'"' + tabla + QStringLiteral("\" no es un nombre de tabla. La consulta no se abre.");
}

// "*" is accepted only when it stands alone. Anything else must be a name of one or two parts.
bool EsNombreColumna(const QString& nombre) {
    return nombre == QLatin1String("*") || SonNombres(nombre, 2);
}

// Walks the tokens once, tracking parenthesis depth and the last non-blank token. It returns the
// first reason found, or an empty string when the condition is acceptable.
QString FallaCondicion(const QString& condicion) {
    std::vector<Token> tokens;
    try {
        tokens = ado::dialecto::Tokenizar(condicion);
    } catch (const plataforma::ErrorVB& e) {
        // The tokenizer's own description is carried into the message.
        return QStringLiteral("no se puede leer (") + e.Description + u')';
    }
    int profundidad = 0;
    const Token* previo = nullptr; // the last token that is not a blank
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.tipo) {
        case TipoToken::Espacio:
            continue;
        case TipoToken::Comentario:
            return QStringLiteral("tiene un comentario");
        case TipoToken::PuntoYComa:
            return QStringLiteral("tiene un separador de sentencias \";\"");
        case TipoToken::ParenAbre:
            ++profundidad;
            break;
        case TipoToken::ParenCierra:
            // A close with nothing open fails at once, as in "a) OR (b".
            if (--profundidad < 0) return QStringLiteral("cierra un paréntesis que no abrió");
            break;
        case TipoToken::Palabra: {
            const QString palabra = condicion.mid(t.inicio, t.largo);
            // Nothing inside parentheses can start a statement: a SELECT there is a
            // sub-query.
            const bool subconsulta = t.clave == Clave::Select && profundidad > 0;
            // WHERE is skipped only as the first non-blank token. A later WHERE goes through the
            // checks below.
            if (t.clave == Clave::Where && !previo) break;
            // A hint or option of a sub-query's WITH belongs to that sub-query; outside one it
            // would go on the lookup's own statement.
            if (t.clave == Clave::With && EsWithDeConsulta(condicion, tokens, i)) {
                if (profundidad == 0)
                    return QStringLiteral("la palabra %1 no cabe en una condición").arg(palabra);
                break;
            }
            if (textosql::EsPalabraDeSentencia(palabra) && !subconsulta)
                return QStringLiteral("la palabra %1 empieza otra sentencia").arg(palabra);
            if (profundidad == 0 && CierraCondicion(t.clave))
                return QStringLiteral("la palabra %1 no cabe en una condición").arg(palabra);
            break;
        }
        default:
            break;
        }
        previo = &t;
    }
    // Reaching the end with depth above 0 means a "(" was left unclosed.
    if (profundidad > 0) return QStringLiteral("deja un paréntesis sin cerrar");
    return QString();
}

// The trimmed length is checked, but the "(" test uses the untrimmed text, so " (a)" with a
// leading blank is still wrapped. "a=1" becomes " (a=1) ", and a single character is returned as
// it is.
QString EnvolverCondicion(const QString& where) {
    if (RecortarBlancos(where).size() > 1 && !where.startsWith(u'('))
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    return where;
}

// Written as !(valor >= 1) so that a NaN from ValorNumerico also gives 1000. Values are clamped at
// the largest int. 0.6 gives 1000, 2.5 gives 2 and 3.5 gives 4.
int LimiteFilas(const QString& topConsArt) {
    const double valor = util::UtilidadesGlobal().ValorNumerico(topConsArt);
    if (!(valor >= 1)) return 1000;
    if (valor >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(std::nearbyint(valor)); // the default rounding: halves to even
}

// The view name is replaced in the text first. The result is then passed to AgregarCondicion,
// which does the joining.
QString SentenciaDada(const QString& sql, const QString& where) {
    return AgregarCondicion(
        util::UtilidadesGlobal().ReemplazarTexto(sql, QStringLiteral("V_MA_ARTICULOS"),
                                                 QStringLiteral("VT_MA_ARTICULOS")),
        where);
}

QString AgregarCondicion(const QString& texto, const QString& where) {
    QString condicion = RecortarBlancos(where);
    // A blank condition returns the statement untouched.
    if (condicion.isEmpty()) return texto;
    // A caller may hand the condition with its own WHERE.
    if (condicion.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive) &&
        (condicion.size() == 5 || !ado::dialecto::EsCaracterDeNombre(condicion[5])))
        condicion = RecortarBlancos(condicion.mid(5));
    if (condicion.isEmpty()) return texto;

    const Clausulas c = BuscarClausulas(texto);
    // The own condition runs from after its WHERE up to the closing clause, or to the end of the
    // text.
    const qsizetype fin = c.cierre >= 0 ? c.cierre : texto.size();
    QString cabeza;
    if (c.where >= 0) {
        // Each condition is kept whole in parentheses: an OR in either cannot reach past the
        // AND, even from a caller's condition that is itself in parentheses.
        const QString propia = RecortarBlancos(texto.mid(c.where + 5, fin - c.where - 5));
        // "SELECT * FROM T WHERE a=1 ORDER BY b" with "x=2" becomes "SELECT * FROM T WHERE (a=1)
        // AND (x=2) ORDER BY b".
        cabeza = texto.left(c.where) + QStringLiteral("WHERE (") + propia +
                 QStringLiteral(") AND ") + EntreParentesis(condicion);
    } else {
        // With no own WHERE, the condition is added as it is, without parentheses: "SELECT * FROM
        // T" with "x=2" becomes "SELECT * FROM T WHERE x=2".
        cabeza = RecortarBlancos(texto.left(fin)) + QStringLiteral(" WHERE ") + condicion;
    }
    if (c.cierre < 0) return cabeza;
    return cabeza + u' ' + texto.mid(c.cierre);
}

SentenciaConsulta SentenciaMascara(const MascaraConsulta& mascara, int filas,
                                   const QString& campoBusqueda, const QString& where) {
    SentenciaConsulta s;
    s.campoBusqueda = campoBusqueda;
    // The mask separates columns with "|". These become commas, and one leading and one trailing
    // separator are then dropped.
    QString lista = RecortarBlancos(util::UtilidadesGlobal().Reemplazar(
        mascara.columnas, QStringLiteral("|"), QStringLiteral(",")));
    if (lista.startsWith(u',')) lista.remove(0, 1);
    if (lista.endsWith(u',')) lista.chop(1);
    QStringList nombres;
    // Empty entries, as in "a||b", are skipped. The first entry that is not a column name refuses
    // the whole mask and leaves texto empty.
    for (const QString& entrada : lista.split(u',')) {
        const QString nombre = RecortarBlancos(entrada);
        if (nombre.isEmpty()) continue;
        if (!EsNombreColumna(nombre)) {
            s.rechazo = QStringLiteral("la columna \"%1\" no es un nombre").arg(nombre);
            return s;
        }
        nombres << nombre;
    }
    const QString columnas = nombres.isEmpty() ? QStringLiteral("*") : nombres.join(u',');
    QString condicion = RecortarBlancos(mascara.condicion);
    // Only the mask's own condition is checked here. The caller's `where` is used as given.
    if (!condicion.isEmpty()) {
        const QString falla = FallaCondicion(condicion);
        if (!falla.isEmpty()) {
            s.rechazo = QStringLiteral("la condición ") + falla;
            return s;
        }
    }
    if (s.campoBusqueda.isEmpty()) {
        // The search column comes from lista, which still holds empty entries. "||a|b" leaves
        // ",a,b", whose first entry is empty, so there is no ORDER BY. A single column such as "a"
        // or "a|" has no comma and sets faltaConfigurar.
        const qsizetype coma = lista.indexOf(u',');
        if (coma < 0) {
            s.faltaConfigurar = true;
            return s;
        }
        s.campoBusqueda = RecortarBlancos(lista.left(coma));
    }

    QString tabla = mascara.tabla;
    // The caller's condition is used only when the mask has none.
    if (condicion.isEmpty() && !RecortarBlancos(where).isEmpty()) condicion = where;
    // The default conditions are chosen by the mask's table name before V_MA_ARTICULOS is renamed.
    if (RecortarBlancos(condicion).isEmpty()) {
        if (util::IgualNombre(tabla, "VT_PROVEEDORES") || util::IgualNombre(tabla, "VT_CLIENTES"))
            condicion = QStringLiteral("Dada_De_Baja = 0");
        else if (util::IgualNombre(tabla, "V_MA_ARTICULOS"))
            condicion = QStringLiteral("SUSPENDIDO = 0");
    }
    if (util::IgualNombre(tabla, "V_MA_ARTICULOS")) tabla = QStringLiteral("VT_MA_ARTICULOS");

    const QString conWhere =
        RecortarBlancos(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    // For table V_MA_ARTICULOS with columns "Codigo|Descripcion", no conditions and 100 rows, this
    // builds "SELECT TOP 100 Codigo,Descripcion FROM VT_MA_ARTICULOS  with(nolock)  WHERE
    // SUSPENDIDO = 0 ORDER BY Codigo".
    s.texto = QStringLiteral("SELECT TOP ") + QString::number(filas) + u' ' + columnas +
              QStringLiteral(" FROM ") + tabla;
    if (s.campoBusqueda.isEmpty())
        s.texto += QStringLiteral(" with(nolock) ") + conWhere + condicion;
    else
        s.texto += QStringLiteral("  with(nolock) ") + conWhere + condicion +
                   QStringLiteral(" ORDER BY ") + s.campoBusqueda;
    return s;
}

// Each column list ends with ",". SentenciaAutomatica drops that trailing comma.
std::optional<ColumnasFijas> ColumnasFijasDe(const QString& tabla) {
    if (util::IgualNombre(tabla, "V_TA_Unidad"))
        return ColumnasFijas{QStringLiteral("Descripcion,IdUnidad,"), QStringLiteral("IdUnidad")};
    if (util::IgualNombre(tabla, "V_TA_DEPOSITO"))
        return ColumnasFijas{QStringLiteral("Descripcion,Unidad,IdDeposito,"),
                             QStringLiteral("IdDeposito")};
    if (util::IgualNombre(tabla, "V_TA_STATUS"))
        return ColumnasFijas{QStringLiteral("Descripcion,Tipo,CodigoEstado,"),
                             QStringLiteral("CodigoEstado")};
    return std::nullopt;
}

// Each taken field is put in front of the list, so the list comes out last first. ID and the two
// timestamp fields are skipped except for the two named tables, where they also become the search
// column. Later matches override earlier ones. For ["Codigo","Nombre","ID"] on another table the
// result is "Nombre,Codigo," with search column "Nombre". The search column is untouched only when
// no field is taken.
QString ColumnasSondeo(const QString& tabla, const QStringList& campos, QString& campoBusqueda) {
    const bool tomaMarcas =
        util::IgualNombre(tabla, "v_mv_mutuales") || util::IgualNombre(tabla, "V_MV_TROPA_STOCK");
    QString lista;
    for (const QString& campo : campos) {
        if (util::IgualNombre(campo, "ID") || util::IgualNombre(campo, "FECHAHORA_MODIFICACION") ||
            util::IgualNombre(campo, "FECHAHORA_GRABACION")) {
            if (!tomaMarcas) continue;
            campoBusqueda = campo;
        } else if (util::IgualNombre(campo, "DESCRIPCION") || util::IgualNombre(campo, "NOMBRE") ||
                   util::IgualNombre(campo, "DETALLE")) {
            campoBusqueda = campo;
        } else if (RecortarBlancos(lista).isEmpty()) {
            campoBusqueda = campo;
        }
        lista = campo + u',' + lista;
    }
    return lista;
}

// One trailing comma is dropped, and a blank list becomes " * ". WHERE is written only when
// `where` is non-blank, and `where` is not checked here.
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
