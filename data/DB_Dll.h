#pragma once
// The data-access object: the program's one road to its databases. One instance owns one
// connection and offers opening it, recordsets, statements (with the rewriting for restricted
// users and for Oracle and the lost-connection protocol), key lookups, value quoting, schema
// tests and the database error box with its log.
//
// Public variables and members keep the order of the original interface. Optional parameters
// are defaults; a parameter whose new value the caller receives is a reference (or a pointer
// when it is optional).
#include "data/TextoSQL.h"
#include "platform/ado/Ado.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/Utilidades.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace util {
class DialogoArchivo;
}

class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- Public variables ---------------------------------------------------------------
    QString gUsuarioClave; // proposed in the connection dialog's password box
    // The station's database login (UsuarioBD / ClaveBD), which the connection dialog keeps;
    // each left empty takes the database chosen there, the suite's convention.
    QString gUsuarioEstacion;
    QString gClaveEstacion;
    // The file dialog that chooses the local database file; created on first use.
    util::DialogoArchivo& CmdDlg();
    bool gOpenFlag = false;
    // True when the last OpenServerADODB ended because the operator cancelled the connection
    // dialog: the caller's choice, not a failure to report.
    bool gDialogoCancelado = false;
    QVariant gIgnoraPassWord; // True: OpenLocalADODB uses gUserPassWord without asking
    ado::ConnectionPtr gCnn;  // the one connection of this instance
    ado::RecordsetPtr glrcs;  // kept for the interface
    QVariant gCursorLocation; // kept for the interface
    QString gProveedor;
    QString gDsn;      // kept for the interface
    QString gServidor; // a "#" anywhere in it marks an Oracle connection
    QString gDBName;   // for Oracle the data source; for a local database the file path
    QString gUsuario;
    bool gEsAdmin = false; // statements are not rewritten to the restricted views
    QString gUserPassWord;
    QString gConnString; // last given or built connection string
    QString gExtended;   // appended verbatim to a built SQL Server or local string
    QString gLogErr;     // full path of the error log; empty: QVERR.LOG in the program folder
    bool ParametrosSQL = false; // kept for the interface
    int gQVTimeOut = 0;         // kept for the interface

    // ---- Public members, in interface order --------------------------------------------
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo,
                         const QVariant& Tipo = QVariant(), const QVariant& Condicion = QVariant());
    QVariant BuscaMinimo(const QString& QueTabla, const QString& QueCampo,
                         const QVariant& Tipo = QVariant(), const QVariant& Condicion = QVariant());
    void OpenServerADODB(bool PideParametrosSQL = false, long lCursor = 3,
                         const QString& ConnString = QString(), bool ValidaAdmin = true,
                         bool MuestraError = true);
    void ReintentaConectar();
    void OpenLocalADODB(const QString& ConnString = QString(),
                        const QString& CadenaID = QStringLiteral("User Id"),
                        const QString& CadenaPWD = QStringLiteral("Password"));
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado,
                         const QString& Campo = QStringLiteral("Codigo"),
                         ado::RecordsetPtr* Lrcs = nullptr, const QVariant& Tipodato = 8,
                         const QString& Condicion = QString(), bool SoloLectura = false);
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado,
                       const QString& Campo = QStringLiteral("Codigo"),
                       ado::RecordsetPtr* Lrcs = nullptr, const QVariant& Tipodato = 8,
                       const QString& Condicion = QString(), bool SoloLectura = true);
    QVariant DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                        const QString& CampoDevuelto,
                        const QString& Campo = QStringLiteral("Codigo"),
                        const QVariant& Tipodato = 8, const QString& Condicion = QString(),
                        bool UsaTrim = true, bool IgnoraError = false);
    bool adodate(const QVariant& Qtype);
    QString ADOComilla(const QVariant& Qtype);
    bool ADOText(const QVariant& Qtype);
    bool ADONumeric(const QVariant& Qtype);
    bool ADOCurrency(const QVariant& Qtype);
    bool ADOBoolean(const QVariant& Qtype);
    void CierraRecordset(const ado::RecordsetPtr& LrcsTemp);
    void QConsulta(const QString& TB, const QVariant& Rsp, const QString& Cl1, const QString& Cl2,
                   const QString& CmpDisplay = QString(), const QVariant& SQLWHERE = QVariant());
    void QGridConsulta(const QString& Sentencia, const QString& CampoDevuelto1,
                       const QString& gCnnString, const QVariant& CampoDevuelto2 = QVariant(),
                       const QVariant& CampoDevuelto3 = QVariant());
    QString stSTF(QString& rsName, int rnPart);
    QString AddBrackets(const QString& rObjName);
    QString StripConnect(const QString& rsTblName);
    QString StripBrackets(const QString& rsObjName);
    QString StripOwner(QString& rsTblName);
    QString StripFileName(const QString& rsFileName);
    // The caller's statement receives the prepared text. A statement given as a constant
    // (second form) is prepared the same way; the prepared text is not handed back.
    void EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                            ado::RecordsetPtr* Lrcs = nullptr);
    void EjecutaConsultaSQL(const QString& SentenciaSQL, long* RecordsAffected = nullptr,
                            ado::RecordsetPtr* Lrcs = nullptr);
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                             ado::RecordsetPtr* Lrcs = nullptr);
    void EjecutaConsultaRSQL(const QString& SentenciaSQL, long* RecordsAffected = nullptr,
                             ado::RecordsetPtr* Lrcs = nullptr);
    // `Lrcs` is created when null. The caller's statement receives the rewritten text.
    void AbrirRecordset(QString& SentenciaSQL, ado::RecordsetPtr& Lrcs,
                        const ado::ConnectionPtr& Conexionactiva = nullptr, long CursorType = 0,
                        long LockType = 1, long Options = -1, bool ConvOracle = true);
    void AbrirRecordset(const QString& SentenciaSQL, ado::RecordsetPtr& Lrcs,
                        const ado::ConnectionPtr& Conexionactiva = nullptr, long CursorType = 0,
                        long LockType = 1, long Options = -1, bool ConvOracle = true);
    QString ORACLE_Dicc(const QString& Valor);
    QVariant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                               const QVariant& Tipo = 8, const QString& Condicion = QString());
    QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }
    QVariant SQLValue2(const QVariant& Valor, const QString& Tipo = QStringLiteral("'"));
    QVariant SQLValue(const QVariant& Valor, const QString& Tipo = QStringLiteral("'"));
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo,
                  bool PermiteNulos, const QVariant& ValorDefault = QVariant());
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar = true,
                    const QString& Tipo = QString(), bool PermiteNulos = false,
                    const QVariant& ValorDefault = QVariant());
    QString SS_TSinonimos(const QString& sql);
    // SS_TSinonimos as a text function of the user and settings given. `vistasOpcionales`
    // names the restricted views the database defines among VistasRestringidasOpcionales():
    // the objects of the others are left as written.
    static QString SinonimosRestringidos(const QString& sql, bool esAdmin, bool confidencialidad,
                                         const QStringList& vistasOpcionales);
    // Restricted views that only some company databases define.
    static const QStringList& VistasRestringidasOpcionales();
    QVariant ArchivoErrores() const;
    void ArchivoErrores(const QVariant& vNewValue);
    // `Botones` null: 18 (Abort/Retry/Ignore, critical). `Rutina` null: no routine given.
    int TratamientoErrores(const plataforma::ErrorVB& CodErr, const QVariant& Botones = QVariant(),
                           const QVariant& Rutina = QVariant());

private:
    // ---- Connections and statements ------------------------------------------------------
    QString ConnStringSQLServer() const;
    QString ConnStringOracle() const;
    QString ConnStringJet(const QString& CadenaID, const QString& CadenaPWD) const;
    void ArmarCadenaConexion();
    bool DialogoConexion(); // true when the dialog was accepted
    int CajaErrorConexion(const plataforma::ErrorVB& error, bool& reabrirCerrada);
    // Reconnects after a lost connection; true repeats the statement, false gives it up.
    // "No" in the operator's box ends the program.
    bool ProtocoloConexionPerdida(int& contador);
    // Reconnects until it works: after `avisarTras` failed attempts (counted in `fallos`)
    // each further failure asks the operator, whose "No" ends the program.
    void ReconectarHastaLograrlo(int& fallos, int avisarTras);
    void EjecutarSentencia(QString& SentenciaSQL, long* RecordsAffected, ado::RecordsetPtr* Lrcs,
                           bool conReconexion);
    QString PrepararSentencia(const QString& SentenciaSQL);

    // ---- Restricted views ------------------------------------------------------------------
    // Those of VistasRestringidasOpcionales() that the connection's database defines: asked
    // once per connection and database, and asked again after the connection is reopened.
    QStringList VistasOpcionalesDeLaBase();
    void OlvidarVistasOpcionales();
    struct VistasOpcionalesLeidas {
        std::weak_ptr<ado::Connection> conexion;
        QString base;
        QStringList vistas;
        bool leidas = false;
    };
    VistasOpcionalesLeidas vistasOpcionales_;

    // ---- Oracle --------------------------------------------------------------------------
    QString FiltraSentenciaOracle(QString& sentencia);
    void EjecutaLoteOracle(const QString& SentenciaSQL, long* RecordsAffected);

    util::Utilidades& Util() { return util_; }
    util::Utilidades util_;
    std::unique_ptr<util::DialogoArchivo> cmdDlg_;

    // ---- Private helpers of the key lookups, quoting and schema members -----------------
    // (extended by the members of those parts)
    friend struct AccesoPruebasClaves; // tests read the statement last sent
    // The statement last sent by a key lookup or AddField, as it went to the database.
    QString ultimaSentenciaClaves_;
    ado::ConnectionPtr ConexionPropia(); // gCnn, created on first use
    // The one quoting of values and names written into statements: textosql (TextoSQL.h).
    using FormaFecha = textosql::FormaFecha;
    static FormaFecha FormaFechaDe(const ado::ConnectionPtr& destino);
    // The leading number of a text, exactly, as SQL number text ("12abc" -> 12, "abc" -> 0);
    // `admiteComa` also takes "," as the decimal mark.
    static QString NumeroInicialSQL(const QString& texto, bool admiteComa);
    static double NumeroInicial(const QVariant& valor); // the same as a Double
    // A date key as typed (DD/MM/YYYY or ISO, with an optional time); 13 when it is none.
    static QString FechaClaveSQL(const QString& texto, FormaFecha forma);
    static QString ValorSQL(const QVariant& valor, const QString& tipo, FormaFecha forma);
    static QString Recortar(const QString& texto);        // blanks only, as VB's Trim
    static QString ValorSinTipoSQL(const QString& valor); // a key of no listed type
    // Statement texts of the lookups.
    QString SentenciaExiste(bool st, const QString& Tabla, const QString& ValorBuscado,
                            const QString& Campo, const QVariant& Tipodato,
                            const QString& Condicion, FormaFecha forma) const;
    static QString SentenciaDatosTabla(const QString& Tabla, const QString& ValorBuscado,
                                       const QString& Campo, int tipo, const QString& Condicion,
                                       bool UsaTrim, FormaFecha forma);
    bool ExisteEnTablaComun(bool st, const QString& Tabla, const QString& ValorBuscado,
                            const QString& Campo, ado::RecordsetPtr* Lrcs, const QVariant& Tipodato,
                            const QString& Condicion, bool SoloLectura);
    // The lookups' answer to an error: the lost-connection rules, else the operator's box.
    int AtenderErrorConsulta(const plataforma::ErrorVB& error, int& contador);
    QVariant LeerAgregado(const QString& sentencia, const QString& campo);
};

// Any "Pwd=…" / "Password=…" (also "PWD =", any case) in a text shown or logged, masked.
QString OcultarContrasenas(const QString& texto);

// True when the connection string's provider is Oracle's (not a mere "ORACLE" in a name).
bool EsCadenaOracle(const QString& cadenaConexion);
