#pragma once
// ADO-shaped data access over Qt SQL: Connection, Recordset, Fields and Errors, with ADO's
// member names, constants and error numbers, so that the data layer reads as it was written.
//
// Back ends, chosen from the connection string:
//  - Server "(local)" (or a Jet provider): the embedded store, one SQLite file per database
//    name under <program folder>/datos/<name>.sqlite, with the SQL Server dialect pass;
//  - any other server: SQL Server through ODBC (a data source of that name, else FreeTDS);
//  - Oracle provider or "#" in the server: an ODBC data source named after the data source.
//
// Failures are thrown as plataforma::ErrorVB with ADO's Number; provider errors are also left
// in the connection's Errors collection with SQL Server's native numbers.
#include "platform/ui/ErrorVB.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace ado {

// ---- Constants ---------------------------------------------------------------------------
enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };
enum PositionEnum { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3
};
enum LockTypeEnum {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4
};
enum SchemaEnum { adSchemaColumns = 4, adSchemaTables = 20 };
enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum IsolationLevelEnum {
    adXactReadUncommitted = 256,
    adXactReadCommitted = 4096,
    adXactRepeatableRead = 65536,
    adXactSerializable = 1048576
};
// Field types (DataTypeEnum).
enum DataTypeEnum {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adDBFileTime = 137,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205
};

// ADO error numbers as VB reads them (signed 32-bit).
namespace Errores {
constexpr long ObjetoCerrado = 3704;              // operation not allowed when the object is closed
constexpr long ObjetoAbierto = 3705;              // operation not allowed when the object is open
constexpr long ConexionInvalida = 3709;           // connection cannot be used / is closed
constexpr long ElementoNoEncontrado = 3265;       // item not found in the collection
constexpr long OperacionNoPermitida = 3219;       // operation not allowed in this context
constexpr long BofEof = 3021;                     // BOF or EOF is true, or the record was deleted
constexpr long E_FAIL = -2147467259;              // 0x80004005
constexpr long ErroresEnComando = -2147217900;    // 0x80040E14 (syntax, unknown column, ...)
constexpr long TablaNoExiste = -2147217865;       // 0x80040E37 (unknown object)
constexpr long ViolacionIntegridad = -2147217873; // 0x80040E2F (duplicate key, constraint)
constexpr long TiempoAgotado = -2147217871;       // 0x80040E31 (command time-out expired)
constexpr long DatosDesbordados = -2147217833;    // 0x80040E57 (data would be truncated)
constexpr long NoSoportado = 3251;                // the provider cannot do what was asked
constexpr long FilaNoLocalizada = -2147217864;    // 0x80040E38 (row to update or delete gone)
} // namespace Errores

// SQL Server native error numbers the system tests.
namespace Nativos {
constexpr long ConexionPerdida = 11;
constexpr long Sintaxis = 102;
constexpr long ColumnaDesconocida = 207;
constexpr long ObjetoDesconocido = 208;
constexpr long Restriccion = 547;
constexpr long NuloNoPermitido = 515; // NULL into a NOT NULL column
constexpr long ClaveDuplicada = 2627;
constexpr long ProcedimientoDesconocido = 2812;
constexpr long Truncamiento = 8152;
constexpr long BaseNoDisponible = 4060;   // cannot open database requested by the login
constexpr long BaseEnUso = 924;           // another user holds the database exclusively
constexpr long TransaccionPerdida = 3998; // the transaction ended with the lost connection
constexpr long PalabraReservada = 156;    // incorrect syntax near a keyword
constexpr long FuncionDesconocida = 195;
constexpr long ColumnaAmbigua = 209;
constexpr long ConversionFallida = 245;
constexpr long BaseDesconocida = 911;  // no database of that name
constexpr long BloqueoAgotado = 1222;  // lock request time out period exceeded
constexpr long SinEspacio = 1105;      // could not allocate space in the database
constexpr long FilaDuplicada = 2601;   // duplicate key in a unique index
constexpr long ObjetoExistente = 2714; // there is already an object of that name
constexpr long ConfirmarSinComenzar = 3902;
constexpr long DeshacerSinComenzar = 3903;
constexpr long BaseSoloLectura = 3906;
constexpr long BaseDaniada = 5172;
constexpr long ErrorGeneral = 50000; // any other failure of the provider
} // namespace Nativos

// ---- Errors ------------------------------------------------------------------------------
struct Error {
    long Number = 0;
    QString Description;
    QString Source;
    QString SQLState;
    long NativeError = 0;
};

// A network failure (native 11 or SQL state 08S01): the only error that means the
// connection is lost. Any other error, E_FAIL included, leaves the connection as it was.
bool EsConexionPerdida(long nativo, const QString& sqlState);
inline bool EsConexionPerdida(const Error& e) {
    return EsConexionPerdida(e.NativeError, e.SQLState);
}

class Errors {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const Error& Item(int indice) const; // 3265 when out of range
    const Error& operator[](int indice) const { return Item(indice); }
    void Clear() { items_.clear(); }
    void Agregar(Error e) { items_.push_back(std::move(e)); }

private:
    std::vector<Error> items_;
};

// ---- Fields ------------------------------------------------------------------------------
class Field {
public:
    QString Name() const { return nombre_; }
    // The current row's value; a null QVariant is SQL NULL, distinct from an empty text.
    QVariant Value() const;
    int Type() const { return tipo_; }
    long DefinedSize() const { return tamano_; }

private:
    friend class Recordset;
    friend class Fields;
    const class Recordset* rs_ = nullptr;
    int indice_ = 0;
    QString nombre_;
    int tipo_ = adVariant;
    long tamano_ = 0;
};

class Fields {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const Field& Item(int indice) const;            // 3265 when out of range
    const Field& Item(const QString& nombre) const; // by name, ignoring case; 3265 if unknown
    const Field& operator[](int indice) const { return Item(indice); }
    const Field& operator[](const QString& nombre) const { return Item(nombre); }

private:
    friend class Recordset;
    std::vector<Field> items_;
};

class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;

// ---- Recordset ---------------------------------------------------------------------------
// Rows are read whole on open (a client cursor): RecordCount, MoveFirst, MovePrevious and
// MoveLast work on every back end whatever cursor type was asked.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset& otro);
    Recordset& operator=(const Recordset& otro);

    // Opens on a statement through an open connection. 3705 when already open, 3709 when the
    // connection is closed; provider errors as Connection::Execute.
    void Open(const QString& origen, const ConnectionPtr& conexion,
              long cursorType = adOpenForwardOnly, long lockType = adLockReadOnly,
              long options = -1);
    void Close(); // 3704 when already closed
    int State() const;

    bool BOF() const;
    bool EOF_() const; // EOF is a macro of <cstdio>; both spellings are offered
    bool Eof() const { return EOF_(); }
    void MoveFirst();
    void MoveNext();     // 3021 past the end
    void MovePrevious(); // 3021 before the start
    void MoveLast();
    long RecordCount() const;
    long AbsolutePosition() const; // 1-based; adPosBOF (-2) at BOF, adPosEOF (-3) at EOF

    Fields& GetFields();
    const Fields& GetFields() const;
    // Shorthand for Fields(nombre).Value / Fields(i).Value.
    QVariant operator[](const QString& nombre) const;
    QVariant operator[](int indice) const;

    // Rows from the current one (all when filas < 0) as [field][row], like ADO's GetRows.
    QVector<QVector<QVariant>> GetRows(long filas = -1);

    // ---- Changes through the recordset (any lock type but read-only) ---------------------
    // The rows belong to the one table named after FROM in the statement. AddNew starts a
    // row, SetValue assigns a field of the current or new row by name, Update writes the
    // pending row as one INSERT or UPDATE and Delete removes the current row with a DELETE,
    // every value bound, never pasted into the text. A row is found again by the table's
    // primary key, or by every column's value as read when the table has none. A read-only
    // recordset raises 3251; Update with no pending row does nothing; an UPDATE or DELETE
    // that finds no row raises 0x80040E38. Moving away from a pending row updates it first
    // and Close with a pending row raises 3219, as ADO does.
    void AddNew();
    void SetValue(const QString& campo, const QVariant& valor);
    void Update();
    void Delete();
    void CancelUpdate(); // drops the pending row or changes
    long EditMode() const { return editMode_; }

    long CursorType() const { return cursorType_; }
    long LockType() const { return lockType_; }
    QString Source() const { return origen_; }
    ConnectionPtr ActiveConnection() const { return conexion_; }

    // Used by the back ends to fill a recordset that Execute hands out.
    struct Columna {
        QString nombre;
        int tipo = adVariant;
        long tamano = 0;
    };
    void Cargar(QVector<Columna> columnas, QVector<QVector<QVariant>> filas);

private:
    friend class Field;
    friend class Connection;
    void enlazarCampos();
    void requerirAbierto() const;
    void requerirFila() const;
    void requerirActualizable() const;
    void actualizarAntesDeMover();
    // The table of the statement's FROM, checked as a name; 3251 when there is not one.
    QString tablaActualizable() const;
    // "c1" = ? AND "c2" IS NULL ... for the row as read, with its bound values.
    QString condicionFila(const QVector<QVariant>& fila, QVariantList& valores) const;
    bool abierto_ = false;
    QVector<QVector<QVariant>> filas_;
    Fields fields_;
    long pos_ = 0;
    long cursorType_ = adOpenForwardOnly;
    long lockType_ = adLockReadOnly;
    QString origen_;
    ConnectionPtr conexion_;
    long editMode_ = adEditNone;
    QVector<QVariant> original_; // the current row as read, while it is being edited
    QVector<bool> asignados_;    // fields given a value since AddNew or the first SetValue
    bool borrada_ = false;       // the current row was deleted and not yet moved from
};
using RecordsetPtr = std::shared_ptr<Recordset>;

// ---- Connection --------------------------------------------------------------------------
class Backend; // one implementation per kind of database, private to this library

class Connection : public std::enable_shared_from_this<Connection> {
public:
    static ConnectionPtr Crear();
    ~Connection();

    // Opens with the given string (or ConnectionString when empty). Errors cleared first.
    void Open(const QString& connectionString = QString(), const QString& userId = QString(),
              const QString& password = QString(), long options = -1);
    void Close(); // 3704 when already closed
    int State() const;

    // Runs a statement (or a batch). Errors cleared first. Returns the rows of the last
    // statement that produced a result set, or a closed recordset when none did.
    RecordsetPtr Execute(const QString& texto, long* recordsAffected = nullptr, long options = -1);

    QString ConnectionString() const { return cadena_; }
    void SetConnectionString(const QString& cadena); // 3705 while open
    long CommandTimeout() const { return timeout_; }
    void SetCommandTimeout(long segundos);
    long CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(long valor) { cursorLocation_ = valor; }
    QString DefaultDatabase() const;
    void SetDefaultDatabase(const QString& nombre);
    long IsolationLevel() const { return isolation_; }
    void SetIsolationLevel(long nivel);

    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    // adSchemaTables: rows with TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE;
    // restrictions (catalog, schema, table, type). adSchemaColumns: TABLE_CATALOG,
    // TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH,
    // IS_NULLABLE; restrictions (catalog, schema, table, column). An empty or null
    // restriction matches anything; names compare without regard to case.
    RecordsetPtr OpenSchema(int esquema, const QVariantList& restricciones = {});

    Errors& GetErrors() { return errores_; }
    const Errors& GetErrors() const { return errores_; }

    // What the connection string chose: "embebido", "odbc" or "oracle" (empty when closed).
    QString TipoOrigen() const;
    // The login of the last successful Open: its userId, else the string's UID / User ID (as
    // ADO's "User ID" property).
    QString Usuario() const { return usuario_; }

    // Test seam: the next `cantidad` statements (Execute, Recordset::Open, OpenSchema) fail
    // with this error instead of running; a lost connection (native 11) also closes the
    // connection's link, as a dropped network would, so the next statement fails with 3709
    // until the connection is reopened. Opens are not affected.
    void ProgramarFallos(int cantidad, long nativo = Nativos::ConexionPerdida,
                         const QString& descripcion = QString(),
                         const QString& sqlState = QStringLiteral("08S01"));
    // Test seam: the next `cantidad` calls of Open fail as a server that cannot be reached.
    void ProgramarFallosApertura(int cantidad);

    // True from the loss of the connection inside a transaction begun by BeginTrans until
    // that transaction is ended: its work is gone, so every statement (also after
    // reconnecting) fails with native TransaccionPerdida, CommitTrans fails with it too, and
    // RollbackTrans (or CommitTrans) ends the state.
    bool TransaccionPerdida() const { return transaccionPerdida_; }

private:
    Connection();
    QString cadena_;
    long timeout_ = 30;
    long cursorLocation_ = adUseServer;
    long isolation_ = adXactReadCommitted;
    Errors errores_;
    std::unique_ptr<Backend> backend_;
    int fallosProgramados_ = 0;
    int fallosApertura_ = 0;
    Error falloProgramado_;
    bool abierto_ = false;
    QString tipoOrigen_;
    QString usuario_;
    long nivelTransaccion_ = 0; // transactions begun by BeginTrans and not ended
    bool transaccionPerdida_ = false;
    friend class Recordset;
    friend class Command;
    // Runs one statement with bound values ("?" in the text) for a recordset's changes;
    // returns the rows it changed. Errors as for Execute.
    long ejecutarConValores(const QString& texto, const QVariantList& valores);
    QStringList columnasClave(const QString& tabla);
    // Runs a statement for Execute and Recordset::Open: clears Errors, applies the test
    // seam, records provider errors; fills `rs` when the statement returned rows.
    void ejecutarEn(Recordset& rs, const QString& texto, long* afectados);
    void ejecutarEn(Recordset& rs, const QString& texto, const QVariantList* parametros,
                    long* afectados);
    void recorrerEn(const QString& texto, const QVariantList& parametros,
                    const std::function<void(const QVector<QVariant>&)>& fila);
    // What every statement checks first: open, no lost transaction, the test seam, a link.
    void antesDeEjecutar();
    void requerirAbierta() const;
    [[noreturn]] void fallar(const plataforma::ErrorVB& e);
    void requerirTransaccionViva();
};

// ---- Command -----------------------------------------------------------------------------
// One statement with "?" markers and its parameters, bound in order on every back end:
// values never become part of the text. Dates are bound as QDate / QDateTime.
enum ParameterDirectionEnum { adParamInput = 1 };

struct Parameter {
    QString Name;
    int Type = adVariant;
    int Direction = adParamInput;
    QVariant Value;
};

class Command {
public:
    void SetActiveConnection(ConnectionPtr conexion) { conexion_ = std::move(conexion); }
    ConnectionPtr ActiveConnection() const { return conexion_; }
    void SetCommandText(const QString& texto) { texto_ = texto; }
    QString CommandText() const { return texto_; }

    std::vector<Parameter>& Parameters() { return parametros_; }
    const std::vector<Parameter>& Parameters() const { return parametros_; }
    static Parameter CreateParameter(const QString& nombre, int tipo, int direccion,
                                     const QVariant& valor) {
        return Parameter{nombre, tipo, direccion, valor};
    }
    void Append(Parameter p) { parametros_.push_back(std::move(p)); }
    // Shorthand: appends an input parameter holding `valor`.
    void AgregarValor(const QVariant& valor) {
        Append(Parameter{{}, adVariant, adParamInput, valor});
    }

    // Runs the statement; the rows when it returned any, else a closed recordset. 3709
    // without an open connection; provider errors as Connection::Execute.
    RecordsetPtr Execute(long* recordsAffected = nullptr);
    // Runs a statement that returns rows, handing each row to `fila` as it is read and keeping
    // none: for results too large to hold whole. What `fila` throws ends the statement and
    // reaches the caller as it was thrown; other errors as Execute. Time spent in `fila` does
    // not count against the command's time-out. Values come as the database gives them: the
    // numbers of a computed column are not brought to one type as a recordset's are.
    using ReceptorFila = std::function<void(const QVector<QVariant>& fila)>;
    void ExecuteFilas(const ReceptorFila& fila);

private:
    ConnectionPtr conexion_;
    QString texto_;
    std::vector<Parameter> parametros_;
};

// ---- Connection strings ------------------------------------------------------------------
// "KEY=value;KEY = value;..." parsed without regard to case of keys or blanks around "=";
// a value may be braced ({...}) to hold ";". Keys are returned upper-cased.
QMap<QString, QString> AnalizarCadenaConexion(const QString& cadena);
// Value for an ODBC connection string: braced when it holds ";", "{", "}" or blanks at its ends.
QString ValorOdbc(const QString& valor);

} // namespace ado
