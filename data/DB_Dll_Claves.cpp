// Key lookups and last codes of DB_Dll: whether a row with a key exists, one column of that
// row, and the highest or lowest value of a column, each with one generated SELECT. Keys are
// written through the one quoting of the data layer (DB_Dll_Valores.cpp); table and column
// names are checked as identifiers.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"

#include <QDateTime>
#include <QRegularExpression>

using plataforma::ErrorVB;
using textosql::ComillasSQL;
using textosql::NombreSQL;

namespace {

// The lookups' error box: Abort, Retry and Ignore with the critical icon.
constexpr int kCajaConsulta = plataforma::vbAbortRetryIgnore + plataforma::vbCritical;

// The ADO type code of a key; -1 (no known code) for anything else.
int tipoClave(const QVariant& Tipodato) {
    // Example: 8 gives 8, while "'", "abc" or an empty variant give -1, which no type test below
    // accepts.
    bool ok = false;
    const int tipo = Tipodato.toInt(&ok);
    return ok ? tipo : -1;
}

bool esTexto(int tipo) {
    // Only adBSTR counts as text here; DatosTabla maps the "'" mark onto it before calling.
    return tipo == ado::adBSTR;
}
bool esNumero(int tipo) {
    // Any other code, a currency code for instance, is written through ValorSinTipoSQL instead.
    return tipo == ado::adInteger || tipo == ado::adDouble || tipo == ado::adSingle;
}

// Checks the main object's connection whichever instance ran the lookup, and reports false when it
// has none.
bool conexionPrincipalPerdida() {
    DB_Dll& principal = gDBPrincipal();
    if (!principal.gCnn) return false;
    const ado::Errors& errores = principal.gCnn->GetErrors();
    // Over a transaction lost with the link nothing is retried: it would run on its own.
    return errores.Count() > 0 && ado::EsConexionPerdida(errores.Item(0)) &&
           !principal.gCnn->TransaccionPerdida();
}

// A field's value as the text a lookup hands back: Null is "", numbers and dates are written
// the same whatever the machine's locale (dates day first, as the program shows them).
QString textoCampo(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return QStringLiteral("");
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime momento = valor.toDateTime();
        // A value exactly at midnight is shown as its date alone; any other time adds HH:mm:ss.
        if (momento.time() == QTime(0, 0))
            return momento.date().toString(QStringLiteral("dd/MM/yyyy"));
        return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        // Other types use QVariant::toString, which does not depend on the locale, so a double 2.5
        // gives "2.5".
        return valor.toString();
    }
}

} // namespace

// ---- Helpers ---------------------------------------------------------------------------------

ado::ConnectionPtr DB_Dll::ConexionPropia() {
    if (!gCnn) gCnn = ado::Connection::Crear();
    return gCnn;
}

QString DB_Dll::SentenciaExiste(bool st, const QString& Tabla, const QString& ValorBuscado,
                                const QString& Campo, const QVariant& Tipodato,
                                const QString& Condicion, FormaFecha forma) const {
    const QString& tabla = NombreSQL(Tabla);
    // The ST form has no TOP 1 and reads every matching row; the blanks in the fixed texts differ
    // between the two forms.
    const QString select =
        st ? QStringLiteral("SELECT * FROM ") : QStringLiteral("SELECT TOP 1 * FROM ");
    // A condition replaces the key test altogether. Example: condition "Activo=1" gives "SELECT
    // TOP 1 * FROM T with(nolock)  WHERE Activo=1", and a condition that already has " WHERE "
    // follows a single blank.
    if (!Condicion.isEmpty()) {
        const QString w = Condicion.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive)
                              ? QStringLiteral(" ")
                              : QStringLiteral(" WHERE ");
        return select + tabla +
               (st ? QStringLiteral(" with(nolock)  ") : QStringLiteral(" with(nolock) ")) + w +
               Condicion;
    }
    const QString& campo = NombreSQL(Campo);
    const QString cabeza =
        select + tabla +
        (st ? QStringLiteral(" with(nolock)   WHERE ") : QStringLiteral(" with(nolock)  WHERE "));
    const int tipo = tipoClave(Tipodato);
    // For text keys the ST form compares as given; the other form trims both the column and the
    // key, so " A1 " is matched as A1.
    if (esTexto(tipo)) {
        if (st) return cabeza + campo + QStringLiteral(" =") + ComillasSQL(ValorBuscado);
        return QStringLiteral("SELECT TOP 1  * FROM ") + tabla +
               QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo +
               QStringLiteral(")) =") + ComillasSQL(Recortar(ValorBuscado));
    }
    if (tipo == ado::adDate)
        return cabeza + campo + QStringLiteral(" = ") + FechaClaveSQL(ValorBuscado, forma) +
               QStringLiteral(" ");
    // Numbers take only "." as the decimal mark here, because admiteComa is false.
    if (esNumero(tipo))
        return cabeza + campo + QStringLiteral(" = ") + NumeroInicialSQL(ValorBuscado, false);
    return cabeza + campo + QStringLiteral(" = ") + ValorSinTipoSQL(ValorBuscado);
}

QString DB_Dll::SentenciaDatosTabla(const QString& Tabla, const QString& ValorBuscado,
                                    const QString& Campo, int tipo, const QString& Condicion,
                                    bool UsaTrim, FormaFecha forma) {
    // Unlike SentenciaExiste, the key test stays and the caller's condition is added to it.
    const QString cabeza = QStringLiteral("SELECT TOP 1 * FROM ") + NombreSQL(Tabla) +
                           QStringLiteral(" with(nolock)  WHERE ");
    const QString& campo = NombreSQL(Campo);
    QString sql;
    // UsaTrim affects text keys only.
    if (esTexto(tipo) && UsaTrim)
        sql = cabeza + QStringLiteral("LTRIM(RTRIM(") + campo + QStringLiteral(")) =") +
              ComillasSQL(Recortar(ValorBuscado)) + QStringLiteral(" ");
    else if (esTexto(tipo))
        sql =
            cabeza + campo + QStringLiteral(" =") + ComillasSQL(ValorBuscado) + QStringLiteral(" ");
    else if (tipo == ado::adDate)
        sql = cabeza + campo + QStringLiteral(" = ") + FechaClaveSQL(ValorBuscado, forma) +
              QStringLiteral(" ");
    else if (esNumero(tipo))
        sql = cabeza + campo + QStringLiteral(" = ") + NumeroInicialSQL(ValorBuscado, false);
    else
        sql = cabeza + campo + QStringLiteral(" = ") + ValorSinTipoSQL(ValorBuscado);
    // The condition is added to the key, never replaces it.
    if (!Recortar(Condicion).isEmpty()) sql += QStringLiteral(" AND ");
    // Example: numeric key 5 on Codigo with condition "Activo=1" gives "... WHERE Codigo = 5 AND
    // Activo=1"; a blank condition adds no AND.
    return sql + Condicion;
}

QString DB_Dll::ValorSinTipoSQL(const QString& valor) {
    // A key of another type goes in as written when it is a plain number; anything else is
    // quoted as text, so that it can never be read as SQL.
    static const QRegularExpression numero(QStringLiteral(R"(^ *[+-]?(\d+\.?\d*|\.\d+) *$)"));
    // Example: " 42 " and "-3.5" go in as written, while "1e5" and "12abc" are quoted.
    return numero.match(valor).hasMatch() ? valor : ComillasSQL(valor);
}

int DB_Dll::AtenderErrorConsulta(const ErrorVB& error, int& contador) {
    // After a lost main connection, a failed ReintentaConectar turns into reconnecting until it
    // works. The first two losses of one lookup retry on their own (contador reaches 1, then 2);
    // the third goes to the box.
    if (conexionPrincipalPerdida()) {
        ReintentaConectar();
        if (!gOpenFlag) {
            int fallos = 0;
            ReconectarHastaLograrlo(fallos, 0); // the lookups ask at every failed attempt
        }
        if (++contador < 3) return plataforma::vbRetry;
    }
    // The operator's button is handed back as the answer to the failed step.
    return plataforma::MsgBox(error.Description, kCajaConsulta,
                              QStringLiteral("Aviso al Operador"));
}

bool DB_Dll::ExisteEnTablaComun(bool st, const QString& Tabla, const QString& ValorBuscado,
                                const QString& Campo, ado::RecordsetPtr* Lrcs,
                                const QVariant& Tipodato, const QString& Condicion,
                                bool SoloLectura) {
    bool resultado = false;
    int contador = 0;
    QString sql;
    // The restricted-view variant reads through the main connection, never its own.
    const ado::ConnectionPtr cnn = st ? gDBPrincipal().ConexionPropia() : ConexionPropia();
    auto tratar = [&](const ErrorVB& e, std::size_t) { return AtenderErrorConsulta(e, contador); };
    auto armar = [&](bool oracle) {
        sql =
            SentenciaExiste(st, Tabla, ValorBuscado, Campo, Tipodato, Condicion, FormaFechaDe(cnn));
        textosql::ExigirSentenciaUnica(sql); // the caller's condition may carry another
        // Only the plain variant is rewritten for restricted users; the Oracle dictionary rewrite
        // applies only when the caller passes no recordset.
        if (!st) {
            sql = SS_TSinonimos(sql);
            if (oracle) sql = ORACLE_Dicc(sql);
        }
    };

    // Without a recordset from the caller, a temporary forward-only, read-only one is opened and
    // closed, and only whether it had a row is returned.
    if (!Lrcs) {
        auto rs = std::make_shared<ado::Recordset>();
        protocolo::EjecutarPasos({[&] { armar(true); },
                                  [&] {
                                      // Recorded before Open, so a statement that fails is still
                                      // the one kept.
                                      ultimaSentenciaClaves_ = sql;
                                      rs->Open(sql, cnn, ado::adOpenForwardOnly,
                                               ado::adLockReadOnly, -1);
                                  },
                                  [&] { resultado = !rs->BOF(); }, [&] { rs->Close(); }},
                                 tratar);
        return resultado;
    }

    // The caller's recordset is created when null, closed if open, reopened, and then left open
    // for the caller.
    if (!*Lrcs) *Lrcs = std::make_shared<ado::Recordset>();
    ado::Recordset& rs = **Lrcs;
    protocolo::EjecutarPasos({[&] { armar(false); },
                              [&] {
                                  if (rs.State() != ado::adStateClosed) rs.Close();
                              },
                              [&] {
                                  ultimaSentenciaClaves_ = sql;
                                  // When the recordset is not read-only, it is reopened with the
                                  // cursor and lock types it already had.
                                  if (SoloLectura)
                                      rs.Open(sql, cnn, ado::adOpenForwardOnly,
                                              ado::adLockReadOnly);
                                  else
                                      rs.Open(sql, cnn, rs.CursorType(), rs.LockType());
                              },
                              [&] { resultado = !rs.BOF(); }},
                             tratar);
    return resultado;
}

// No error protocol here: a failure of the statement reaches the caller of the aggregate.
QVariant DB_Dll::LeerAgregado(const QString& sentencia, const QString& campo) {
    ultimaSentenciaClaves_ = sentencia;
    textosql::ExigirSentenciaUnica(sentencia);
    ado::Recordset rs;
    rs.Open(sentencia, ConexionPropia(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    QVariant valor; // Empty at BOF
    // At BOF the value stays invalid, which the callers return as Empty.
    if (!rs.BOF()) valor = Util().ValorNoNulo(rs.GetFields().Item(campo).Value());
    rs.Close();
    return valor;
}

// ---- Public members ----------------------------------------------------------------------------

bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado,
                             const QString& Campo, ado::RecordsetPtr* Lrcs,
                             const QVariant& Tipodato, const QString& Condicion, bool SoloLectura) {
    return ExisteEnTablaComun(true, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion,
                              SoloLectura);
}

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           ado::RecordsetPtr* Lrcs, const QVariant& Tipodato,
                           const QString& Condicion, bool SoloLectura) {
    return ExisteEnTablaComun(false, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion,
                              SoloLectura);
}

QVariant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                            const QString& CampoDevuelto, const QString& Campo,
                            const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                            bool IgnoraError) {
    QVariant resultado; // Empty
    int contador = 0;
    // The string "'" marks a text key; any other non-numeric type gives -1.
    const int tipo =
        Tipodato.typeId() == QMetaType::QString && Tipodato.toString() == QLatin1String("'")
            ? static_cast<int>(ado::adBSTR)
            : tipoClave(Tipodato);
    QString sql;
    ado::RecordsetPtr rs = std::make_shared<ado::Recordset>();
    auto tratar = [&](const ErrorVB& e, std::size_t) -> int {
        // With IgnoraError, any error returns "" at once, with no box and no reconnection.
        if (IgnoraError) {
            resultado = QStringLiteral("");
            return plataforma::vbAbort;
        }
        return AtenderErrorConsulta(e, contador);
    };

    const bool abierto = protocolo::EjecutarPasos(
        {[&] {
             sql = SentenciaDatosTabla(Tabla, ValorBuscado, Campo, tipo, Condicion, UsaTrim,
                                       FormaFechaDe(ConexionPropia()));
             textosql::ExigirSentenciaUnica(sql); // in the lookup's own box, as its other faults
         },
         [&] {
             ultimaSentenciaClaves_ = sql;
             // AbrirRecordset rewrites sql in place, so it is recorded again after the call.
             AbrirRecordset(sql, rs, ConexionPropia(), ado::adOpenForwardOnly, ado::adLockReadOnly,
                            -1, true);
             ultimaSentenciaClaves_ = sql; // as rewritten for this user
         }},
        tratar);
    // If the steps did not finish, the result is Empty, or "" under IgnoraError.
    if (!abierto) return resultado;
    // A reconnection that left the connection closed returns Empty.
    if (!gOpenFlag) return QVariant();
    protocolo::EjecutarPasos({[&] {
                                  resultado =
                                      rs->BOF()
                                          ? QStringLiteral("")
                                          : textoCampo(rs->GetFields().Item(CampoDevuelto).Value());
                              },
                              [&] { CierraRecordset(rs); }},
                             tratar);
    return resultado;
}

QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                             const QVariant& Condicion) {
    // Excludes rows whose article code starts with "0" once leading blanks are trimmed.
    static const QString reglaArticulo = QStringLiteral("substring(ltrim(idarticulo),1,1)<>'0'");
    QVariant condicion = Condicion;
    bool reglaAplicada = false;
    for (;;) {
        QString sql = QStringLiteral("SELECT MAX(") + NombreSQL(QueCampo) +
                      QStringLiteral(") AS MAYOR FROM ") + NombreSQL(QueTabla);
        const QString textoCondicion = condicion.isValid() ? condicion.toString() : QString();
        if (!textoCondicion.isEmpty()) sql += QStringLiteral(" WHERE ") + Recortar(textoCondicion);
        const QVariant valor = LeerAgregado(sql, QStringLiteral("MAYOR"));
        // No row returns Empty without applying the article rule.
        if (!valor.isValid()) return QVariant();
        // Article codes that begin with "0" are not real codes: one more run without them
        // (only one, so that another column of the view cannot make it loop).
        if (!reglaAplicada &&
            QueTabla.compare(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0 &&
            Recortar(valor.toString()).startsWith(QLatin1Char('0'))) {
            // Example: a maximum "0999" runs again with condition " substring(...)<>'0'", or with
            // "tipo=1 and substring(...)<>'0'" when the caller gave "tipo=1".
            reglaAplicada = true;
            condicion = textoCondicion.isEmpty()
                            ? QStringLiteral(" ") + reglaArticulo
                            : textoCondicion + QStringLiteral(" and ") + reglaArticulo;
            continue;
        }
        // A date maximum is returned as read; anything else becomes its leading number, so "125"
        // gives 125.
        if (tipoClave(Tipo) == ado::adDate) return valor;
        return NumeroInicial(valor);
    }
}

QVariant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant&,
                             const QVariant& Condicion) {
    // The type argument is ignored, and the result is always a number.
    QString sql = QStringLiteral("SELECT MIN(") + NombreSQL(QueCampo) +
                  QStringLiteral(") AS MENOR FROM ") + NombreSQL(QueTabla) +
                  QStringLiteral("  with(nolock) ");
    const QString textoCondicion = Condicion.isValid() ? Condicion.toString() : QString();
    if (!textoCondicion.isEmpty()) sql += QStringLiteral(" WHERE ") + Recortar(textoCondicion);
    const QVariant valor = LeerAgregado(sql, QStringLiteral("MENOR"));
    return valor.isValid() ? QVariant(NumeroInicial(valor)) : QVariant();
}

QVariant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                                   const QVariant&, const QString& Condicion) {
    // The type argument is ignored; a non-blank condition is appended as given, without trimming.
    QString sql = QStringLiteral("SELECT MAX(") + NombreSQL(QueCampo) +
                  QStringLiteral(") AS MAYOR FROM ") + NombreSQL(QueTabla);
    if (!Recortar(Condicion).isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion;
    const QVariant valor = LeerAgregado(sql, QStringLiteral("MAYOR"));
    return valor.isValid() ? QVariant(NumeroInicial(valor)) : QVariant();
}
