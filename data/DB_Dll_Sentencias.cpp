// Recordsets and statements, with the lost-connection protocol.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "data/TextoSQL.h"
#include "platform/ado/Dialecto.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"

#include <QCoreApplication>
#include <QEventLoop>

using plataforma::ErrorVB;

namespace {
const QString CRLF = QStringLiteral("\r\n");
constexpr int kIntentosReconexion = 3;

// Only a network failure starts the lost-connection protocol (any other E_FAIL, such as an
// overflow, leaves the connection and its transaction alone), and never over a transaction
// the loss ended: run again, the statement would be saved without the work before it.
bool conexionPerdidaSinTransaccion(const ado::Connection& cnn) {
    const ado::Errors& errores = cnn.GetErrors();
    return errores.Count() > 0 && ado::EsConexionPerdida(errores.Item(0)) &&
           !cnn.TransaccionPerdida();
}

// With the transaction lost, that loss is what the operator must read.
ErrorVB errorParaElOperador(const ado::Connection& cnn, const ErrorVB& e) {
    const ado::Errors& errores = cnn.GetErrors();
    if (!cnn.TransaccionPerdida() || errores.Count() == 0) return e;
    const ado::Error& u = errores.Item(errores.Count() - 1);
    return ErrorVB(u.Number, u.Description, u.Source, u.SQLState, u.NativeError);
}

// A transaction script: never retried and its warnings never cleared.
bool esGuion(const QString& sql) {
    return sql.contains(QStringLiteral("TRANS"), Qt::CaseInsensitive);
}

} // namespace

bool DB_Dll::ProtocoloConexionPerdida(int& contador) {
    ReintentaConectar();
    if (gOpenFlag) {
        ++contador;
        return contador < kIntentosReconexion;
    }
    ReconectarHastaLograrlo(contador, kIntentosReconexion);
    return true;
}

void DB_Dll::ReconectarHastaLograrlo(int& fallos, int avisarTras) {
    for (;;) {
        ReintentaConectar();
        if (gOpenFlag) return;
        if (++fallos < avisarTras) continue;
        const DB_Dll& principal = gDBPrincipal();
        const QString texto =
            CRLF + CRLF + CRLF + QStringLiteral("Se perdio la conexion con la base de datos ") +
            principal.gDBName + CRLF + QStringLiteral(" Servidor ") + principal.gServidor + CRLF +
            CRLF + QStringLiteral("Elija SI para reintentar conectarse") + CRLF +
            QStringLiteral("Elija NO para cerrar la aplicacion") + CRLF + CRLF + CRLF;
        if (plataforma::MsgBox(texto, plataforma::vbYesNo + plataforma::vbCritical,
                               QStringLiteral("AVISO AL OPERADOR")) != plataforma::vbYes)
            plataforma::Terminar(plataforma::CodigoSalida::ConexionPerdida);
    }
}

void DB_Dll::CierraRecordset(const ado::RecordsetPtr& LrcsTemp) {
    if (!LrcsTemp) return;
    protocolo::EjecutarPaso(
        [&] {
            if (LrcsTemp->State() != ado::adStateClosed) LrcsTemp->Close();
        },
        [&](const ErrorVB& e) -> int {
            if (e.Number == ado::Errores::OperacionNoPermitida) {
                // A pending edit: drop it and close, whatever else fails.
                try {
                    LrcsTemp->CancelUpdate();
                    if (LrcsTemp->State() != ado::adStateClosed) LrcsTemp->Close();
                } catch (const ErrorVB&) {
                }
                return plataforma::vbAbort;
            }
            return TratamientoErrores(e, QVariant(), QStringLiteral("CierraRecordset"));
        });
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, ado::RecordsetPtr& Lrcs,
                            const ado::ConnectionPtr& Conexionactiva, long CursorType,
                            long LockType, long Options, bool ConvOracle) {
    int contador = 0;
    CierraRecordset(Lrcs);
    SentenciaSQL = SS_TSinonimos(SentenciaSQL);
    if (!Lrcs) Lrcs = std::make_shared<ado::Recordset>();
    const ado::ConnectionPtr conexion = Conexionactiva ? Conexionactiva : gCnn;
    const bool oracle = ConvOracle && EsCadenaOracle(gCnn->ConnectionString());
    const QString texto = oracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL;
    const bool seguir = protocolo::EjecutarPaso(
        [&] {
            if (Lrcs->State() != ado::adStateClosed) Lrcs->Close();
            textosql::ExigirSentenciaUnica(SentenciaSQL);
            Lrcs->Open(texto, conexion, CursorType, LockType, Options);
        },
        [&](const ErrorVB& e) -> int {
            if (conexionPerdidaSinTransaccion(*gCnn) && ProtocoloConexionPerdida(contador))
                return plataforma::vbRetry;
            return TratamientoErrores(errorParaElOperador(*gCnn, e), QVariant(),
                                      QStringLiteral("AbrirRecordset"));
        });
    // The window is kept painted between queries, but what the user types or clicks waits
    // until the caller has the rows: a key let in here would run against the rows of an
    // earlier statement. Qt holds that input back and delivers it afterwards, in order.
    if (seguir && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void DB_Dll::AbrirRecordset(const QString& SentenciaSQL, ado::RecordsetPtr& Lrcs,
                            const ado::ConnectionPtr& Conexionactiva, long CursorType,
                            long LockType, long Options, bool ConvOracle) {
    QString sentencia = SentenciaSQL;
    AbrirRecordset(sentencia, Lrcs, Conexionactiva, CursorType, LockType, Options, ConvOracle);
}

QString DB_Dll::PrepararSentencia(const QString& SentenciaSQL) {
    // Keywords and markers count only in the statement's code, not in what a user typed.
    const QString codigo = textosql::SoloCodigo(SentenciaSQL);
    const bool crearYBorrar = codigo.contains(QStringLiteral("CREATE"), Qt::CaseInsensitive) &&
                              codigo.contains(QStringLiteral("DROP"), Qt::CaseInsensitive);
    if (!crearYBorrar) return textosql::QuitarMarcasAdmin(SentenciaSQL);
    const bool marcada = textosql::TieneMarcaAdmin(SentenciaSQL);
    if (codigo.contains(QStringLiteral("DELETE"), Qt::CaseInsensitive))
        return marcada ? textosql::QuitarMarcasAdmin(SentenciaSQL) : SentenciaSQL;
    return marcada ? textosql::QuitarMarcasAdmin(SentenciaSQL) : SS_TSinonimos(SentenciaSQL);
}

void DB_Dll::EjecutarSentencia(QString& SentenciaSQL, long* RecordsAffected,
                               ado::RecordsetPtr* Lrcs, bool conReconexion) {
    SentenciaSQL = PrepararSentencia(SentenciaSQL);
    const bool guion = esGuion(SentenciaSQL);
    int contador = 0;
    const bool completa = protocolo::EjecutarPaso(
        [&] {
            if (EsCadenaOracle(gCnn->ConnectionString())) {
                EjecutaLoteOracle(SentenciaSQL, RecordsAffected);
            } else {
                ado::RecordsetPtr resultado = gCnn->Execute(SentenciaSQL, RecordsAffected, -1);
                if (Lrcs) *Lrcs = resultado;
            }
        },
        [&](const ErrorVB& e) -> int {
            // The statement failed: its errors stay in this instance's list for the caller.
            ado::Errors& errores = gCnn->GetErrors();
            if (conReconexion) {
                if (!guion && conexionPerdidaSinTransaccion(*gCnn)) {
                    const ado::Errors perdida = errores;
                    if (ProtocoloConexionPerdida(contador)) return plataforma::vbRetry;
                    // Given up: the reconnection cleared the list, but the statement did not
                    // run, and the caller must see why.
                    errores = perdida;
                }
                return plataforma::vbAbort;
            }
            const long n = e.Number;
            const bool conocido =
                n == ado::Errores::E_FAIL || n == ado::Errores::ErroresEnComando ||
                n == ado::Errores::TablaNoExiste || n == ado::Errores::ViolacionIntegridad;
            if (!conocido && !guion)
                plataforma::MsgBox(OcultarContrasenas(e.Description),
                                   plataforma::vbOKOnly + plataforma::vbCritical,
                                   QStringLiteral("Aviso al operador!!!"));
            return plataforma::vbAbort;
        });
    if (!completa) return;
    // Completed: a truncation warning alone is not an error for the caller.
    ado::Errors& errores = gCnn->GetErrors();
    if ((errores.Count() == 1 || errores.Count() == 2) && !guion &&
        errores.Item(0).NativeError == ado::Nativos::Truncamiento)
        errores.Clear();
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected,
                                ado::RecordsetPtr* Lrcs) {
    EjecutarSentencia(SentenciaSQL, RecordsAffected, Lrcs, true);
}

void DB_Dll::EjecutaConsultaSQL(const QString& SentenciaSQL, long* RecordsAffected,
                                ado::RecordsetPtr* Lrcs) {
    QString sentencia = SentenciaSQL;
    EjecutarSentencia(sentencia, RecordsAffected, Lrcs, true);
}

void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected,
                                 ado::RecordsetPtr* Lrcs) {
    EjecutarSentencia(SentenciaSQL, RecordsAffected, Lrcs, false);
}

void DB_Dll::EjecutaConsultaRSQL(const QString& SentenciaSQL, long* RecordsAffected,
                                 ado::RecordsetPtr* Lrcs) {
    QString sentencia = SentenciaSQL;
    EjecutarSentencia(sentencia, RecordsAffected, Lrcs, false);
}
