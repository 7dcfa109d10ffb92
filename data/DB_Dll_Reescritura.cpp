// Statement rewriting: restricted views for users who are not administrators, and the
// SQL Server dialect turned into Oracle's. Every match is made on the statement's words,
// never inside a literal or a comment (see TextoSQL.h).
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "data/TextoSQL.h"
#include "platform/ado/Tokenizador.h"
#include "platform/util/LeerFecha.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

using textosql::ContieneEnCodigo;
using textosql::ReemplazarEnCodigo;
using textosql::ReemplazarPatronEnCodigo;
using textosql::SoloCodigo;

namespace {

using textosql::EsMarcaAdmin;
using textosql::QuitarMarcasAdmin;
using textosql::SinMarcaAdmin;
using textosql::TieneMarcaAdmin;

// Compares a whole name with a table entry, ignoring case, so "MA_CUENTAS" matches "ma_cuentas"
// but never "SS_MA_CUENTAS" or "MA_CUENTAS2".
bool mismoNombre(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

using ParesVistas = std::vector<std::pair<const char*, const char*>>;

// The restricted view of each object that has one: every company database defines these.
const ParesVistas& vistasRestringidas() {
    // Built on the first call and shared afterwards. Each pair maps an object name to the view a
    // restricted user reads instead, and SinonimosRestringidos swaps every one of these
    // unconditionally.
    static const ParesVistas v = {
        {"MA_CUENTAS", "SS_MA_CUENTAS"},
        {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO"},
        {"MV_ASIENTOS", "SS_MV_ASIENTOS"},
        {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS"},
        {"V_TA_CAJAS", "SS_V_TA_CAJAS"},
        {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO"},
        {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO"},
    };
    return v;
}

// Views of the suite that read accounts, families or the statistics: without their
// restricted counterparts a lookup or a report would show what the tables above hide. Not
// every company database defines those counterparts, so each is swapped only where it exists.
const ParesVistas& vistasRestringidasOpcionales() {
    // Only the second members are probed in the schema, through VistasRestringidasOpcionales. An
    // object here is swapped only when its view appears in the list handed to
    // SinonimosRestringidos.
    static const ParesVistas v = {
        {"VT_CLIENTES", "SS_VT_CLIENTES"},
        {"VT_PROVEEDORES", "SS_VT_PROVEEDORES"},
        {"V_MA_ARTICULOS", "SS_V_MA_ARTICULOS"},
        {"VT_MA_ARTICULOS", "SS_VT_MA_ARTICULOS"},
        {"VT_FAMILIAS_NIVELES", "SS_VT_FAMILIAS_NIVELES"},
        {"VT_RankingConsumo", "SS_VT_RankingConsumo"},
        {"VT_RankingConsumo_Cliente", "SS_VT_RankingConsumo_Cliente"},
        {"VT_RankingConsumoMes", "SS_VT_RankingConsumoMes"},
        {"VT_RankingConsumo_ClienteMes", "SS_VT_RankingConsumo_ClienteMes"},
    };
    return v;
}

// Word boundaries for patterns: not inside a name nor after a qualifier's point.
const QString kAntes = QStringLiteral("(?<![\\w@#$.])");
// Used together with kAntes: "LEN(" inside "XLEN(" or "t.LEN(" is not matched, and "FECHA" is not
// matched inside "FECHA_ALTA" or "@FECHA".
const QString kDespues = QStringLiteral("(?![\\w@#$])");

// Date-column names compared by day in an Oracle WHERE part.
const QStringList& columnasFecha() {
    // ORACLE_Dicc joins these names unescaped into one regex alternation, so an added name must
    // hold only letters, digits and underscores. Their order does not matter, because kDespues
    // rejects "FECHA" inside "FECHAD" and the match falls through to the longer name.
    static const QStringList c = {"FECHA",
                                  "FECHAD",
                                  "FECHAH",
                                  "VENCIMIENTO",
                                  "FECHASUBDIARIO",
                                  "FECHAENTREGA",
                                  "FECHA_A_VENCER",
                                  "FECHA_DMR",
                                  "INGRESO",
                                  "EGRESO",
                                  "FECHAHORA_GRABACION",
                                  "FECHAHORA_MODIFICACION",
                                  "FECHA_COMPRA",
                                  "FECHA_REVALUACION",
                                  "VENCIMIENTO_REGISTRO",
                                  "VENCIMIENTO_SEGURO",
                                  "VTO_VTV",
                                  "VTO_C_VERDE",
                                  "VTO_SEGURO",
                                  "FECHAAVISO",
                                  "FECHAALARMA",
                                  "FECHALEIDO",
                                  "FECHAPRESENTACION",
                                  "FECHAVTOPRESENTACION",
                                  "FECHA_CIERRE",
                                  "FECHAMOV",
                                  "FECHA_DESDE",
                                  "FECHA_HASTA",
                                  "FECHA_ALTA",
                                  "FECHA_MODIFICACION",
                                  "FECHA_INICIO",
                                  "FECHA_FINALIZACION",
                                  "FECHA_RENDICION",
                                  "ACARGODESDE",
                                  "FECHACASAMIENTO",
                                  "FECHAINGRESO",
                                  "FECHANACIMIENTO",
                                  "FECHAINGRESOANTERIOR",
                                  "FECHAEGRESO",
                                  "VENCECONTRATO",
                                  "FECHAALTA",
                                  "PDESDE",
                                  "PHASTA",
                                  "FECHAPROCESO",
                                  "FECHAHORAENTREVISTA",
                                  "FECHAOPERATIVA",
                                  "FECHAPAGO",
                                  "FECHAHORA",
                                  "FECHASOLICITUD",
                                  "FECHACARGA",
                                  "FECHACOMPROMETIDO",
                                  "FECHAORDENCPRA",
                                  "VENCEM",
                                  "VENCER",
                                  "FECHA_GRABACION",
                                  "FHOFERTADESDE",
                                  "FHOFERTAHASTA",
                                  "FHOPERATIVA",
                                  "FHALTA",
                                  "FHCIERRE",
                                  "COT_FECHA",
                                  "FECHAESTINCIO",
                                  "FECHAESTFIN",
                                  "FECHAFINALIZACION",
                                  "FECHAENCPTE",
                                  "FECHAINCIO",
                                  "FECHAFIN",
                                  "FECHAREALINICIO",
                                  "FECHAREALFIN",
                                  "FECHAINVIADO",
                                  "FECHARECIBIDO",
                                  "ACTUALIZADO",
                                  "FECHA_ANULACION",
                                  "DIAMOLIENDA",
                                  "DIAMEZCLA",
                                  "FECHAEMISION",
                                  "FINALIZADO",
                                  "SINCRONIZADO",
                                  "VENCEA",
                                  "VENCEB",
                                  "VENCEC",
                                  "VENCEE",
                                  "VENCEX"};
    return c;
}

// A literal's text read as a date: day first (d/m/yyyy, d-m-yyyy) or ISO (yyyy-mm-dd), with
// an optional time.
QDate leerFecha(const QString& texto) {
    // The guiones flag enables the dash-separated day-first form that the comment above lists next
    // to the slash form.
    util::FormasFecha formas;
    formas.guiones = true;
    const auto leida = util::LeerFechaDiaPrimero(texto, formas);
    // A text that does not read as a date gives an invalid QDate, which literalesFecha tests with
    // isValid before rewriting the literal.
    return leida ? leida->fecha : QDate();
}

// Position just after the first match of `patron` in the code, or -1.
qsizetype finEnCodigo(const QString& sql, const QString& patron) {
    // The pattern is compiled on every call. The position it returns is used on the original sql,
    // which relies on SoloCodigo keeping every character at its place.
    const QRegularExpression re(patron, QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(SoloCodigo(sql));
    return m.hasMatch() ? m.capturedEnd() : -1;
}

// TOP n: the row limit of Oracle.
QString limiteFilas(const QString& sql) {
    // The keyword as the tokenizer reads it: never inside a literal, a name or "laptop".
    std::vector<ado::dialecto::Token> tokens;
    // A statement the tokenizer cannot read is returned untouched, with its TOP left in place.
    try {
        tokens = ado::dialecto::Tokenizar(sql);
    } catch (const plataforma::ErrorVB&) {
        return sql;
    }
    // Only the first TOP keyword counts, and it must be followed by whitespace. "TOP(10)" has "("
    // as its next token, so it is left unchanged.
    const auto top = std::find_if(tokens.begin(), tokens.end(), [](const auto& t) {
        return t.tipo == ado::dialecto::TipoToken::Palabra && t.clave == ado::dialecto::Clave::Top;
    });
    if (top == tokens.end() || top + 1 == tokens.end() ||
        (top + 1)->tipo != ado::dialecto::TipoToken::Espacio)
        return sql;
    // Example: "SELECT TOP 10 A FROM T WHERE X=1" gives cabeza "SELECT", n "10" (every non-blank
    // character after the blank) and cuerpo "A FROM T WHERE X=1".
    const QString cabeza = sql.left(top->inicio).trimmed();
    const QString resto = sql.mid((top + 1)->inicio + (top + 1)->largo);
    qsizetype finN = 0;
    while (finN < resto.size() && !resto[finN].isSpace())
        ++finN;
    const QString n = resto.left(finN);
    const QString cuerpo = resto.mid(finN).trimmed();
    const QString codigoCuerpo = SoloCodigo(cuerpo);
    static const QRegularExpression agrupaOrdena(kAntes + QStringLiteral("(GROUP|ORDER)\\s+BY") +
                                                     kDespues,
                                                 QRegularExpression::CaseInsensitiveOption);
    // Example: "SELECT TOP 5 A FROM T ORDER BY A" becomes "SELECT * FROM (SELECT A FROM T ORDER BY
    // A) WHERE ROWNUM <= 5".
    if (agrupaOrdena.match(codigoCuerpo).hasMatch())
        // ROWNUM is numbered before ORDER BY and GROUP BY: limit the finished rows instead.
        return QStringLiteral("SELECT * FROM (") + cabeza + u' ' + cuerpo +
               QStringLiteral(") WHERE ROWNUM <= ") + n;
    // A WHERE found only inside a literal does not count, because only the code is searched. Both
    // the part before TOP and the body are checked.
    const bool conWhere =
        codigoCuerpo.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive) ||
        SoloCodigo(cabeza).contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive);
    // The earlier example gives "SELECT A FROM T WHERE X=1 AND ROWNUM <= 10". Without a WHERE, the
    // limit is appended as " WHERE ROWNUM <= 10".
    return cabeza + u' ' + cuerpo +
           (conWhere ? QStringLiteral(" AND ROWNUM <= ") : QStringLiteral(" WHERE ROWNUM <= ")) + n;
}

// Quoted dates become TO_DATE literals.
QString literalesFecha(const QString& sql) {
    auto trozos = textosql::Trocear(sql);
    for (auto& t : trozos) {
        // Only quoted literal pieces are candidates. Names, brackets and code are passed through
        // unchanged.
        if (t.clase != textosql::Trozo::Literal || !t.texto.startsWith(u'\'')) continue;
        QString dentro = t.texto.mid(1);
        if (dentro.endsWith(u'\'')) dentro.chop(1);
        // A literal that reads as a date, in either the day-first or the ISO form, is rewritten
        // day first. Both forms end as TO_DATE('dd/MM/yyyy','DD/MM/YYYY'), and any time part is
        // dropped.
        const QDate fecha = leerFecha(dentro);
        if (fecha.isValid())
            t.texto = QStringLiteral("TO_DATE('") + fecha.toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral("','DD/MM/YYYY')");
    }
    QString r = textosql::Unir(trozos);
    // When the statement already wrapped a date literal in TO_DATE, the conversion above nests a
    // second one. The loop removes the extra opening in code and the doubled mask tail as plain
    // text, and repeats while any nesting remains.
    while (ContieneEnCodigo(r, QStringLiteral("TO_DATE(TO_DATE("))) {
        r = ReemplazarEnCodigo(r, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
        r.replace(QStringLiteral("'DD/MM/YYYY'),'DD/MM/YYYY')"), QStringLiteral("'DD/MM/YYYY')"),
                  Qt::CaseInsensitive);
    }
    return r;
}

// After the first WHERE, a comparison with the empty literal is a test for null.
QString vaciosANulos(const QString& sql) {
    // Everything up to and including the first "WHERE " in code is kept as is. Comparisons with ''
    // are rewritten only after it.
    const qsizetype corte = finEnCodigo(sql, QStringLiteral("WHERE "));
    if (corte < 0) return sql;
    const QString cabeza = sql.left(corte);
    QString cola = sql.mid(corte);
    // The pattern matches "=", an optional blank and two quotes not followed by a third. It is
    // matched on the code, so the check below confirms that the statement really has '' at those
    // places.
    static const QRegularExpression vacio(QStringLiteral("= ?''(?!')"));
    const QString codigo = SoloCodigo(cola);
    std::vector<std::pair<qsizetype, qsizetype>> tramos;
    for (auto it = vacio.globalMatch(codigo); it.hasNext();) {
        const auto m = it.next();
        // Only an empty literal ('' in the statement itself, not a blanked longer one).
        if (cola.mid(m.capturedEnd() - 2, 2) == QStringLiteral("''"))
            tramos.push_back({m.capturedStart(), m.capturedLength()});
    }
    // Replacing from the last match backwards keeps the earlier recorded offsets valid. Example:
    // "WHERE A = ''" becomes "WHERE A  IS NULL ".
    for (auto it = tramos.rbegin(); it != tramos.rend(); ++it)
        cola.replace(it->first, it->second, QStringLiteral(" IS NULL "));
    return cabeza + cola;
}

// Style 103 of a TO_CHAR conversion is Oracle's day-first mask.
QString estilo103(const QString& sql) {
    QString r = sql;
    const QString codigo = SoloCodigo(sql);
    // The pattern matches 103 only as a standalone number, not part of a name, a decimal or a
    // qualified word.
    static const QRegularExpression tres(QStringLiteral("(?<![\\w.])103(?![\\w.])"));
    std::vector<qsizetype> posiciones;
    for (auto it = tres.globalMatch(codigo); it.hasNext();) {
        const auto m = it.next();
        // The nearest "(" before the number must be the opening of TO_CHAR. So TO_CHAR(F,103),
        // which CONVERT(NVARCHAR,F,103) becomes earlier in ORACLE_Dicc, turns into
        // TO_CHAR(F,'DD/MM/YYYY').
        const qsizetype parentesis = codigo.lastIndexOf(u'(', m.capturedStart());
        if (parentesis >= 7 &&
            codigo.mid(parentesis - 7, 8).toUpper() == QStringLiteral("TO_CHAR("))
            posiciones.push_back(m.capturedStart());
    }
    // Positions are replaced back to front, so the longer replacement text does not shift the
    // positions still to be replaced.
    for (auto it = posiciones.rbegin(); it != posiciones.rend(); ++it)
        r.replace(*it, 3, QStringLiteral("'DD/MM/YYYY'"));
    return r;
}

} // namespace

const QStringList& DB_Dll::VistasRestringidasOpcionales() {
    // Built once from the optional table's view names. This is the candidate list that
    // VistasOpcionalesDeLaBase looks for in the schema and falls back to.
    static const QStringList vistas = [] {
        QStringList v;
        for (const auto& par : vistasRestringidasOpcionales())
            v << QString::fromLatin1(par.second);
        return v;
    }();
    return vistas;
}

// Rules in order. An administrator only has the admin markers stripped. A statement that names
// MV_ASIENTOS, with or without a marker, is left unswapped unless confidentiality is on. Otherwise
// each marked word becomes its bare real name, the required objects always become their views, and
// the optional ones are swapped only when their view is listed. Example: with confidentiality on
// and an empty list, "FROM MA_CUENTAS, VT_CLIENTES" becomes "FROM SS_MA_CUENTAS, VT_CLIENTES".
QString DB_Dll::SinonimosRestringidos(const QString& sql, bool esAdmin, bool confidencialidad,
                                      const QStringList& vistasOpcionales) {
    if (esAdmin) return QuitarMarcasAdmin(sql);
    const bool mencionaAsientos = textosql::AlgunaPalabra(sql, [](const QString& palabra) {
        const QString nombre = EsMarcaAdmin(palabra) ? SinMarcaAdmin(palabra) : palabra;
        return mismoNombre(nombre, "MV_ASIENTOS");
    });
    if (mencionaAsientos && !confidencialidad) return QuitarMarcasAdmin(sql);
    // A statement that carries any marker reads the real accounts table everywhere.
    const bool marcada = TieneMarcaAdmin(sql);
    return textosql::TransformarPalabras(sql, [&](const QString& palabra) {
        // The marker test runs before any swap, so a marked word keeps the real object even when
        // it is in the tables.
        if (EsMarcaAdmin(palabra)) return SinMarcaAdmin(palabra);
        if (marcada) {
            if (mismoNombre(palabra, "MA_CUENTAS")) return palabra;
            if (mismoNombre(palabra, "SS_MA_CUENTAS")) return QStringLiteral("MA_CUENTAS");
        }
        for (const auto& [objeto, vista] : vistasRestringidas())
            if (mismoNombre(palabra, objeto)) return QString::fromLatin1(vista);
        for (const auto& [objeto, vista] : vistasRestringidasOpcionales()) {
            if (!mismoNombre(palabra, objeto)) continue;
            const QString nombreVista = QString::fromLatin1(vista);
            return vistasOpcionales.contains(nombreVista, Qt::CaseInsensitive) ? nombreVista
                                                                               : palabra;
        }
        return palabra;
    });
}

// An administrator never causes a schema query. When the statement names no optional object, the
// empty list changes nothing, because there is nothing optional to swap.
QString DB_Dll::SS_TSinonimos(const QString& sql) {
    // The database is asked only for a statement that names one of the optional objects.
    const bool pideOpcionales = !gEsAdmin && textosql::AlgunaPalabra(sql, [](const QString& p) {
        return std::any_of(vistasRestringidasOpcionales().begin(),
                           vistasRestringidasOpcionales().end(),
                           [&p](const auto& par) { return mismoNombre(p, par.first); });
    });
    return SinonimosRestringidos(sql, gEsAdmin, SSConfidencialidad,
                                 pideOpcionales ? VistasOpcionalesDeLaBase() : QStringList());
}

// Replaces the cache with a default-constructed VistasOpcionalesLeidas, dropping the stored
// connection, database and list.
void DB_Dll::OlvidarVistasOpcionales() {
    vistasOpcionales_ = VistasOpcionalesLeidas();
}

QStringList DB_Dll::VistasOpcionalesDeLaBase() {
    const ado::ConnectionPtr cnn = gCnn;
    // A closed connection runs nothing: swapping everything costs no query and shows nothing.
    if (!cnn || cnn->State() != ado::adStateOpen) return VistasRestringidasOpcionales();
    VistasOpcionalesLeidas& c = vistasOpcionales_;
    const QString base = cnn->DefaultDatabase();
    // The cached answer is reused only for the very same connection object, held weakly, and the
    // same current database. Changing either one makes the schema be read again.
    if (c.leidas && c.conexion.lock() == cnn && c.base == base) return c.vistas;
    QStringList halladas;
    try {
        // Every table and view name is read and trimmed. A name is kept, with the database's own
        // spelling, when it is one of the optional views, compared ignoring case.
        const ado::RecordsetPtr rs = cnn->OpenSchema(ado::adSchemaTables);
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QString nombre =
                rs->GetFields().Item(QStringLiteral("TABLE_NAME")).Value().toString().trimmed();
            if (VistasRestringidasOpcionales().contains(nombre, Qt::CaseInsensitive))
                halladas << nombre;
        }
    } catch (const plataforma::ErrorVB&) {
        // Unanswered: the views are swapped, since a failure must not show what they hide,
        // and the question is asked again on the next need.
        return VistasRestringidasOpcionales();
    }
    // The cache is written only after a complete read. The failure path above returns without
    // storing anything.
    c = VistasOpcionalesLeidas{cnn, base, halladas, true};
    return halladas;
}

QString DB_Dll::ORACLE_Dicc(const QString& Valor) {
    // Statements for any other provider pass through unchanged. A single word is only mapped from
    // LEN to LENGTH.
    if (!EsCadenaOracle(gConnString)) return Valor;
    if (Util().ContarPalabras(Valor) < 2)
        return Valor.toUpper() == QStringLiteral("LEN") ? QStringLiteral("LENGTH") : Valor;

    QString s = Valor;
    // Hints and functions Oracle does not know.
    s = ReemplazarPatronEnCodigo(s, QStringLiteral("\\s*\\bwith\\s*\\(\\s*nolock\\s*\\)\\s*"),
                                 QStringLiteral(" "));
    s = ReemplazarPatronEnCodigo(s, kAntes + QStringLiteral("getdate\\s*\\(\\s*\\)"),
                                 QStringLiteral("SYSDATE"));
    // Runs after the nolock and getdate rewrites and before brackets become quotes, while the
    // statement is still in the source dialect.
    s = limiteFilas(s);
    // Blanks between LEN and "(" are dropped, so "LEN  (" becomes "LENGTH(".
    s = ReemplazarPatronEnCodigo(s, kAntes + QStringLiteral("LEN\\s{0,4}\\("),
                                 QStringLiteral("LENGTH("));

    // Identifiers in brackets take double quotes.
    {
        auto trozos = textosql::Trocear(s);
        for (auto& t : trozos) {
            if (t.clase != textosql::Trozo::Corchetes) continue;
            // A token spanning the whole bracketed piece lets ValorNombre give the bare name. For
            // example, [Nombre Cliente] becomes "Nombre Cliente".
            ado::dialecto::Token nombre;
            nombre.tipo = ado::dialecto::TipoToken::NombreCorchete;
            nombre.largo = int(t.texto.size());
            t.texto = u'"' + ado::dialecto::ValorNombre(t.texto, nombre) + u'"';
        }
        s = textosql::Unir(trozos);
    }
    // Date columns in the WHERE part are compared by day.
    const qsizetype corte = finEnCodigo(s, QStringLiteral(" WHERE "));
    if (corte >= 0) {
        const QString patron = kAntes + QStringLiteral("(") + columnasFecha().join(u'|') +
                               QStringLiteral(")") + kDespues + QStringLiteral("(?!\\.)");
        s = s.left(corte) + ReemplazarPatronEnCodigo(
                                s.mid(corte), patron,
                                QStringLiteral("TO_DATE(TO_CHAR(\\1,'DD/MM/YYYY'),'DD/MM/YYYY')"));
    }
    s = literalesFecha(s);
    s = ReemplazarPatronEnCodigo(s, kAntes + QStringLiteral("Charindex") + kDespues,
                                 QStringLiteral("InStr"));
    // These CONVERT rewrites must come before estilo103, which only looks for 103 inside TO_CHAR.
    s = ReemplazarEnCodigo(s, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    s = ReemplazarEnCodigo(s, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    s = vaciosANulos(s);
    s = estilo103(s);
    s = ReemplazarPatronEnCodigo(s, kAntes + QStringLiteral("SUBSTRING\\("),
                                 QStringLiteral("SUBSTR("));
    s = ReemplazarPatronEnCodigo(s, kAntes + QStringLiteral("ISNULL\\("), QStringLiteral("NVL("));
    return s;
}

// Statements with these constructs are emptied in place, and this also catches "IF NOT EXISTS".
// EjecutaLoteOracle skips an emptied statement instead of running it.
QString DB_Dll::FiltraSentenciaOracle(QString& sentencia) {
    if (ContieneEnCodigo(sentencia, QStringLiteral("SET NOCOUNT")) ||
        ContieneEnCodigo(sentencia, QStringLiteral("IF NOT EXIST")))
        sentencia.clear();
    return sentencia;
}

void DB_Dll::EjecutaLoteOracle(const QString& SentenciaSQL, long* RecordsAffected) {
    // Transaction-control pieces drive the connection's own transaction calls. Every other piece
    // is rewritten, filtered and executed on its own, with the same RecordsAffected pointer passed
    // to each Execute.
    for (const QString& pieza : textosql::CortarLoteOracle(SentenciaSQL)) {
        const QString cabeza = pieza.toUpper();
        if (cabeza.startsWith(QStringLiteral("SET TRANSACTION"))) {
            gCnn->BeginTrans();
        } else if (cabeza.startsWith(QStringLiteral("COMMIT"))) {
            gCnn->CommitTrans();
        } else if (cabeza.startsWith(QStringLiteral("ROLLBACK"))) {
            gCnn->RollbackTrans();
        } else {
            QString sentencia = ORACLE_Dicc(pieza);
            FiltraSentenciaOracle(sentencia);
            if (!sentencia.isEmpty()) gCnn->Execute(sentencia, RecordsAffected, -1);
        }
    }
}
