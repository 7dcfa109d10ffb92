/*
 * Writes trace rows on the main connection and reads the server clock. Each routine is a list of
 * steps run by PasosSilenciosos, whose handler logs every ErrorVB through RegistrarFalloSilencioso
 * and answers vbIgnore. RegistrarAccionCpte fills the shared ListaCamposValores, turns it into an
 * INSERT tail and executes it directly. GrabarErrorAux adds its row through an updatable
 * recordset. RegistrarAccesoFormulario first looks up the menu task, then queues an INSERT in the
 * shared ScriptSentencias and sends it as a transaction. Both shared containers are overwritten
 * here, so their earlier contents are lost to other callers.
 */
#include "core/Trazas.h"

#include "core/Configuracion.h"
#include "core/FallosRegistrados.h"
#include "core/ModGlobal.h"
#include "core/Sentencias.h"
#include "core/TextoUtil.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Entorno.h"
#include "platform/util/LeerFecha.h"
#include "platform/util/Utilidades.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <optional>

using plataforma::ErrorVB;

namespace {

std::optional<QString>& NombreFijado() {
    // A function-local static, built on first use. When it is empty, NombreProceso answers the
    // executable's real name.
    static std::optional<QString> n;
    return n;
}

util::Utilidades& Util() {
    return util::UtilidadesGlobal();
}

// Runs the steps of a trace: a failing step is passed over and leaves one log line.
void PasosSilenciosos(const std::vector<protocolo::Paso>& pasos, const QString& rutina) {
    // The step index passed to the handler is not used.
    protocolo::EjecutarPasos(pasos, [&](const ErrorVB& e, std::size_t) {
        RegistrarFalloSilencioso(rutina, e);
        return plataforma::vbIgnore;
    });
}

// The statement's provider errors, left in the connection's list, as one log line.
void RegistrarErroresDeConexion(const QString& rutina) {
    // Only the first entry of the connection's error list is logged, and nothing is logged when
    // the list is empty.
    const ado::Errors& errores = gDBPrincipal().gCnn->GetErrors();
    if (errores.Count() == 0) return;
    const ado::Error& e = errores.Item(0);
    RegistrarFalloSilencioso(rutina,
                             ErrorVB(e.Number, e.Description, e.Source, e.SQLState, e.NativeError));
}

// A minute of the local clock: what the access and error rows record.
QDateTime MinutoActual() {
    const QDateTime ahora = plataforma::Ahora();
    // Seconds and milliseconds are dropped: 14:37:59.8 gives 14:37:00.
    return QDateTime(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
}

QString Comillas(const QVariant& v) {
    // Quoted by SQLValue with its default type code, ready to be placed in the field list as
    // written.
    return gDBPrincipal().SQLValue(v).toString();
}

} // namespace

QString NombreProceso() {
    if (NombreFijado()) return *NombreFijado();
    // completeBaseName drops only the last extension, so ".../app.v2.exe" gives "app.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void FijarNombreProceso(const QString& nombre) {
    // Only a null QString restores the real name; an empty but non-null text fixes the name to "".
    if (nombre.isNull())
        NombreFijado().reset();
    else
        NombreFijado() = nombre;
}

QString FmtFechaHora() {
    return FmtFecha() + QStringLiteral(" ") + FmtHora();
}
QString FmtFecha() {
    return QStringLiteral("dd/MM/yy");
}
QString FmtHora() {
    return QStringLiteral("HH:mm");
}

void RegistrarAccionCpte(const QString& TC, const QString& IdComprobante, QString& IdComplemento,
                         bool EsAlta, bool EsModificacion, bool Reservado, const QString& Detalle,
                         const QString& Cuenta, bool EsError) {
    Q_UNUSED(Reservado);
    const QString rutina = QStringLiteral("RegistrarAccionCpte");
    QString sentencia;
    PasosSilenciosos(
        {
            [&] {
                // A separate first step, so the caller's variable is changed even when a later
                // step fails.
                if (IdComplemento.isEmpty()) IdComplemento = QStringLiteral("0");
            },
            [&] {
                // EsError is tested first: EsError and EsAlta both true give 'ER'. The literals
                // are already quoted, so they go into the list bare.
                const QString accion = EsError          ? QStringLiteral("'ER'")
                                       : EsAlta         ? QStringLiteral("'A'")
                                       : EsModificacion ? QStringLiteral("'M'")
                                                        : QStringLiteral("'B'");
                // The program name, one blank and ParametroAdicional, cut to 255 characters as a
                // whole.
                const QString proceso = Util().LimitarTexto(
                    RecortarBlancos(NombreProceso()) + QStringLiteral(" ") + ParametroAdicional,
                    255);
                // The whole shared list is replaced at once, with no AgregarCampoValor calls. Each
                // value is already an SQL literal.
                ListaCamposValores = {
                    {QStringLiteral("TC"),
                     Comillas(Util().FormatearCodigo(RecortarBlancos(TC), 4))},
                    {QStringLiteral("IdComprobante"), Comillas(IdComprobante)},
                    // A number: written as one whatever the caller's text holds.
                    {QStringLiteral("IdComplemento"),
                     gDBPrincipal().SQLValue(IdComplemento, QStringLiteral("@")).toString()},
                    {QStringLiteral("Tipo_accion"), accion},
                    {QStringLiteral("FECHAHORA"), Comillas(FechaServidor())},
                    {QStringLiteral("Usuario"), Comillas(UsuarioActual)},
                    {QStringLiteral("PC"), Comillas(util::EntornoGlobal().NombrePC())},
                    {QStringLiteral("SYSTEMUSER"),
                     Comillas(RecortarBlancos(Util().LimitarTexto(Detalle, 255)))},
                    {QStringLiteral("Proceso"), Comillas(proceso)},
                    {QStringLiteral("ProcesoLote"), QStringLiteral("''")},
                    {QStringLiteral("Cuenta"),
                     Comillas(RecortarBlancos(Util().LimitarTexto(RecortarBlancos(Cuenta), 15)))},
                };
                // The blanks on both sides separate the table name from the "(fields) VALUES
                // (values)" text that is appended next.
                sentencia = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
                ArmarListaValores(sentencia, ListaCamposValores, true);
            },
            [&] {
                gDBPrincipal().EjecutaConsultaSQL(sentencia);
                // Read right after the statement, so the list holds that statement's provider
                // errors.
                RegistrarErroresDeConexion(rutina);
            },
        },
        rutina);
}

void GrabarErrorAux(const QString& Sentencia, QString& Proceso, long NumeroError,
                    const QString& Descripcion) {
    DB_Dll& db = gDBPrincipal();
    ado::RecordsetPtr rs;
    // rs is captured by reference, so every assignment step writes to the recordset that the first
    // step opened. Each field name and value is copied into its step.
    const auto asignar = [&rs](const char* campo, const QVariant& valor) -> protocolo::Paso {
        return [&rs, campo, valor] { rs->SetValue(QString::fromLatin1(campo), valor); };
    };
    // The values below are taken as the steps are listed.
    if (Proceso.isEmpty()) Proceso = NombreProceso();
    PasosSilenciosos({
                         [&] {
                             // Opened with a dynamic cursor and optimistic locking so that AddNew
                             // and Update can add a row. The single row it reads is not used.
                             db.AbrirRecordset(
                                 QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) "), rs,
                                 nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
                         },
                         [&] { rs->AddNew(); },
                         asignar("Proceso", Proceso),
                         // A date value, bound: no day/month order or two-digit year to misread.
                         asignar("fecha", MinutoActual()),
                         asignar("Error", qlonglong(NumeroError)),
                         asignar("Descripcion", Util().LimitarTexto(Descripcion, 250)),
                         asignar("sql", Sentencia),
                         asignar("PC", util::EntornoGlobal().NombrePC()),
                         asignar("Usuario", UsuarioActual),
                         [&] { rs->Update(); },
                         [&] { db.CierraRecordset(rs); },
                     },
                     QStringLiteral("GrabarErrorAux"));
}

void RegistrarAccesoFormulario(const QString& Formulario) {
    DB_Dll& db = gDBPrincipal();
    const QString programa = NombreProceso();
    // An empty Formulario means the program itself, both in the LIKE filter and in the row.
    const QString formulario = Formulario.isEmpty() ? programa : Formulario;
    QString tarea;
    ado::RecordsetPtr rs;
    // Stays true if its own step fails, so a failed check still writes the access row.
    bool seguir = true;
    PasosSilenciosos(
        {
            [&] {
                // Fills the shared UsuarioActual, which later callers will see.
                if (UsuarioActual.isEmpty()) UsuarioActual = db.gUsuario;
            },
            [&] {
                // The blank after the user is the statement's own; the comparison ignores it.
                const QString sql =
                    QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , "
                                   "TA_MENU.Nombre ") +
                    QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON "
                                   "TA_TAREAS.TAREA = TA_MENU.Clave ") +
                    QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") +
                    Comillas(UsuarioActual + QStringLiteral(" ")) +
                    QStringLiteral(") AND (TA_MENU.Proceso LIKE ") +
                    Comillas(QStringLiteral("%") + formulario + QStringLiteral("%")) +
                    QStringLiteral(")");
                db.AbrirRecordset(sql, rs);
            },
            [&] {
                // When there is a row, the first one's Nombre is used, with ValorNoNulo applied.
                // When there is no row, the program name is used only if the database name equals
                // the login or the login is the fixed supervisor account; otherwise tarea stays
                // empty.
                if (!rs->BOF()) {
                    tarea = Util().ValorNoNulo((*rs)[QStringLiteral("Nombre")]).toString();
                } else if (db.gDBName.compare(db.gUsuario, Qt::CaseInsensitive) == 0 ||
                           db.gUsuario.compare(QLatin1String("SUPERVISOR TESSORA MC"),
                                               Qt::CaseInsensitive) == 0) {
                    tarea = programa;
                }
            },
            [&] { db.CierraRecordset(rs); },
            [&] { seguir = programa.compare(QLatin1String("DU000RI"), Qt::CaseInsensitive) != 0; },
        },
        QStringLiteral("RegistrarAccesoFormulario"));
    // For the program DU000RI, only the lookup runs.
    if (!seguir) return;

    PasosSilenciosos(
        {
            [&] {
                const QString t = QStringLiteral("'");
                // The script is reset to one blank slot, which GActualizarDatoScript skips;
                // ArmarSentencia then adds the statement and another blank slot.
                ScriptSentencias = QVector<QString>(1);
                // Nueva restarts the shared list. Every value is passed with the "'" quoting code,
                // the date included.
                AgregarCampoValor(QStringLiteral("Maquina"),
                                  RecortarBlancos(util::EntornoGlobal().NombrePC()).toUpper(), t,
                                  true);
                AgregarCampoValor(QStringLiteral("Usuario"),
                                  RecortarBlancos(UsuarioActual).toUpper(), t, false);
                AgregarCampoValor(QStringLiteral("Formulario"),
                                  RecortarBlancos(formulario).toUpper(), t, false);
                AgregarCampoValor(QStringLiteral("Tarea"), RecortarBlancos(tarea).toUpper(), t,
                                  false);
                AgregarCampoValor(QStringLiteral("Ingreso"), MinutoActual(), t, false);
                AgregarCampoValor(QStringLiteral("NombreUsuario"), UsuarioActual, t, false);
                QString condicion;
                // EsUpdate false builds an INSERT, so the empty condition is not used. With
                // ConservarLista false, the list is left holding one empty pair.
                ArmarSentencia(ListaCamposValores, ScriptSentencias,
                               QStringLiteral("Control_Acceso"), false, condicion, false);
            },
            [&] {
                bool huboError = false;
                long numero = 0;
                QString ejecutada, descripcion;
                // With MostrarAviso true, a failed script can also show the provider's errors in a
                // box and write an AUX_ERR row, besides the log line below.
                GActualizarDatoScript(ScriptSentencias, huboError, numero, false, false, ejecutada,
                                      descripcion, true);
                if (huboError)
                    RegistrarFalloSilencioso(QStringLiteral("RegistrarAccesoFormulario"),
                                             ErrorVB(numero, descripcion));
            },
        },
        QStringLiteral("RegistrarAccesoFormulario"));
}

QDateTime FechaServidor() {
    DB_Dll& db = gDBPrincipal();
    QDateTime fecha;
    ado::RecordsetPtr rs;
    PasosSilenciosos(
        {
            [&] { db.AbrirRecordset(QStringLiteral("select  getDate() as fecha"), rs); },
            [&] {
                // No row leaves fecha invalid, which leads to the fallbacks below.
                if (rs->BOF()) return;
                const QVariant v = (*rs)[QStringLiteral("fecha")];
                QDateTime leida;
                // A date-time is taken as it is, a date alone as midnight, and anything else as
                // text read day-first; text that cannot be read leaves leida invalid.
                if (v.typeId() == QMetaType::QDateTime) {
                    leida = v.toDateTime();
                } else if (v.typeId() == QMetaType::QDate) {
                    leida = QDateTime(v.toDate(), QTime(0, 0));
                } else if (const auto f = util::LeerFechaDiaPrimero(v.toString())) {
                    // A store that answers with text: its ISO form, through the one reader.
                    leida = QDateTime(f->fecha, f->hora);
                }
                // Milliseconds are dropped; the time is kept to the second.
                if (leida.isValid())
                    fecha =
                        QDateTime(leida.date(), QTime(leida.time().hour(), leida.time().minute(),
                                                      leida.time().second()));
            },
            [&] { db.CierraRecordset(rs); },
        },
        QStringLiteral("FechaServidor"));
    if (fecha.isValid()) return fecha;
    // FECHAOPERHASTA is used only under this flag and only when it reads as a date; otherwise the
    // local clock is used.
    if (gUtilizarFechaDia) {
        // Typed day first, as every date of the suite, optionally with a time.
        if (const auto f = util::LeerFechaDiaPrimero(Cfg(QStringLiteral("FECHAOPERHASTA"))))
            return QDateTime(f->fecha, f->hora);
    }
    return plataforma::Ahora();
}
