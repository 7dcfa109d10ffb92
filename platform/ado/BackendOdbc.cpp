// SQL Server (and Oracle) through Qt's QODBC driver. Qt does not expose SQLSTATE, so the
// diagnostics are read from the driver's own handles.
#include "platform/ado/Backend.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace ado {

namespace {

using plataforma::ErrorVB;

// One ODBC diagnostic record; hay stays false when no record could be read, and errorDe then falls
// back to Qt's own error text.
struct Diagnostico {
    bool hay = false;
    QString estado;
    long nativo = 0;
    QString mensaje;
};

// Turns n UTF-16 units of an ODBC wide buffer into a QString; n counts units, not bytes, so any
// terminator after them is never read.
QString textoOdbc(const SQLWCHAR* p, qsizetype n) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n);
}

// The first error record of a handle (informational "01xxx" records are skipped when an
// error follows them).
Diagnostico leerDiagnostico(SQLSMALLINT tipo, SQLHANDLE h) {
    // Records are numbered from 1; the loop ends at the first failing SQLGetDiagRecW call, which
    // is how the end of the list shows, or after 19 records.
    Diagnostico primero;
    // A null handle, as handleDe returns when it cannot read one, yields an empty Diagnostico.
    if (!h) return primero;
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLWCHAR estado[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER nativo = 0;
        SQLWCHAR mensaje[2048] = {};
        SQLSMALLINT largo = 0;
        const SQLRETURN r = SQLGetDiagRecW(tipo, h, i, estado, &nativo, mensaje,
                                           SQLSMALLINT(std::size(mensaje)), &largo);
        if (!SQL_SUCCEEDED(r)) break;
        Diagnostico d;
        d.hay = true;
        // A SQLSTATE is always five characters, so the fixed size is used rather than a returned
        // length.
        d.estado = textoOdbc(estado, SQL_SQLSTATE_SIZE);
        d.nativo = nativo;
        // largo is the whole length the driver holds, which can exceed the buffer, so it is
        // clamped to 2047 units: a 3000-unit message keeps its first 2047.
        d.mensaje = textoOdbc(mensaje, std::min<qsizetype>(largo, std::size(mensaje) - 1));
        // The first record is kept as the answer for when only informational records exist; states
        // 01000 then 42S02 return 42S02, a lone 01000 returns 01000.
        if (!primero.hay) primero = d;
        if (!d.estado.startsWith(QLatin1String("01"))) return d;
    }
    return primero;
}

// Pulls the raw ODBC handle out of the QVariant given by Qt's handle(); a variant of any other
// type gives nullptr, and the diagnostic readers then report nothing.
template <typename T> T handleDe(const QVariant& v) {
    // Qt stores the handle under the name of its C type (void*), older versions as SQLHANDLE.
    if (!v.isValid() ||
        (qstrcmp(v.typeName(), "SQLHANDLE") != 0 && qstrcmp(v.typeName(), "void*") != 0))
        return nullptr;
    // The variant's payload is the handle value itself, read out as T.
    return *static_cast<const T*>(v.constData());
}

// A broken network link, whatever the driver calls it, is SQL Server's native 11.
bool esRedCaida(const Diagnostico& d) {
    // These connection-class SQLSTATEs count as a lost link whatever native number comes with
    // them.
    static const char* const estados[] = {"08S01", "08001", "08003", "08007"};
    for (const char* e : estados)
        if (d.estado == QLatin1String(e)) return true;
    // FreeTDS: read from / write to the server failed, unexpected EOF, connection failed.
    return d.nativo == 20004 || d.nativo == 20006 || d.nativo == 20009 || d.nativo == 20017 ||
           d.nativo == 20020;
}

// Builds the thrown error from a diagnostic, with respaldo as the message only when no record was
// read.
ErrorVB errorDe(const Diagnostico& d, const QString& respaldo) {
    // With no record the native number is 0 and the state is the generic HY000.
    if (!d.hay) return ErrorProveedor(FuenteOdbc(), 0, respaldo, QStringLiteral("HY000"));
    // A lost link swaps the driver's native number for Nativos::ConexionPerdida and sets E_FAIL,
    // keeping the driver's message and state, so callers see one code whatever the driver.
    if (esRedCaida(d))
        return ErrorProveedor(FuenteOdbc(), Nativos::ConexionPerdida, d.mensaje, d.estado,
                              Errores::E_FAIL);
    return ErrorProveedor(FuenteOdbc(), d.nativo, d.mensaje, d.estado);
}

// ADO type of an ODBC column type.
int tipoAdoDeOdbc(int sqlTipo, QMetaType meta) {
    // The ODBC SQL type decides first; Qt's metatype is used only for a code not listed here, and
    // anything still unknown becomes adVariant.
    switch (sqlTipo) {
    case SQL_CHAR:
        return adChar;
    case SQL_VARCHAR:
        return adVarChar;
    case SQL_LONGVARCHAR:
        return adLongVarChar;
    case SQL_WCHAR:
        return adWChar;
    case SQL_WVARCHAR:
        return adVarWChar;
    case SQL_WLONGVARCHAR:
        return adLongVarWChar;
    // DECIMAL and NUMERIC both become adNumeric.
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return adNumeric;
    case SQL_INTEGER:
        return adInteger;
    case SQL_SMALLINT:
        return adSmallInt;
    case SQL_TINYINT:
        return adUnsignedTinyInt;
    case SQL_BIGINT:
        return adBigInt;
    case SQL_REAL:
        return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return adDouble;
    case SQL_BIT:
        return adBoolean;
    // Both the ODBC 3 SQL_TYPE_ codes and the older codes are accepted for dates, times and
    // timestamps.
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return adDBTimeStamp;
    case SQL_BINARY:
        return adBinary;
    case SQL_VARBINARY:
        return adVarBinary;
    case SQL_LONGVARBINARY:
        return adLongVarBinary;
    case SQL_GUID:
        return adGUID;
    default:
        break;
    }
    switch (meta.id()) {
    case QMetaType::Int:
        return adInteger;
    case QMetaType::LongLong:
        return adBigInt;
    case QMetaType::Double:
        return adDouble;
    case QMetaType::Bool:
        return adBoolean;
    case QMetaType::QDateTime:
        return adDBTimeStamp;
    case QMetaType::QDate:
        return adDBDate;
    case QMetaType::QByteArray:
        return adVarBinary;
    case QMetaType::QString:
        return adVarWChar;
    default:
        return adVariant;
    }
}

// Qt's QODBC reads a name holding ".dsn" as a file data source, and prefixes "DSN=" to a
// string that names no DRIVER= or SERVER=: hand it the string in the form it keeps as is.
QString cadenaParaQt(const QString& cadena) {
    // A string naming DRIVER= or SERVER= is a full connection string and passes through unchanged.
    if (cadena.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        cadena.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return cadena;
    // "DSN=Ventas;UID=a" becomes "Ventas;UID=a", and Qt's own prefix turns it back into the
    // original.
    if (cadena.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive)) return cadena.mid(4);
    return cadena;
}

// Connects once more outside Qt to read the diagnostic that Qt's failed open discarded.
Diagnostico diagnosticoDeConexion(const QString& cadena, long tiempoEspera) {
    // Uses its own environment and connection handles and frees each one it allocated; a failed
    // environment allocation returns an empty Diagnostico.
    Diagnostico d;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return d;
    // ODBC 3 behaviour is set on the environment before the connection handle is allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        // The same login timeout as Qt's attempt bounds this second try.
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(tiempoEspera)), 0);
        std::u16string texto = cadena.toStdU16String();
        const SQLRETURN r =
            SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(texto.data()),
                              SQLSMALLINT(texto.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // If the second try succeeds it is closed at once and d stays empty, which Abrir then
        // fills itself.
        if (SQL_SUCCEEDED(r))
            SQLDisconnect(dbc);
        else
            d = leerDiagnostico(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return d;
}

// Wraps one named Qt QODBC connection; nivel_ counts nested Comenzar calls so only the outermost
// starts and commits a real transaction.
class BackendOdbc final : public Backend {
public:
    BackendOdbc(QString tipo, QString base) : tipo_(std::move(tipo)), base_(std::move(base)) {}
    // db_ is closed and reset before removeDatabase, because Qt keeps and warns about a connection
    // that a QSqlDatabase still refers to.
    ~BackendOdbc() override {
        db_.close();
        db_ = QSqlDatabase();
        if (!conexion_.isEmpty()) QSqlDatabase::removeDatabase(conexion_);
    }

    void Abrir(const QString& cadena, long tiempoEspera) {
        // Each instance registers in Qt's connection list under the name NuevoNombreConexion gives
        // it, which the destructor later removes.
        conexion_ = NuevoNombreConexion();
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), conexion_);
        // isValid is false when Qt cannot load the QODBC driver.
        if (!db_.isValid())
            throw ErrorProveedor(FuenteOdbc(), 0,
                                 QStringLiteral("The ODBC driver of Qt is not "
                                                "installed."),
                                 QStringLiteral("IM003"), Errores::E_FAIL);
        db_.setDatabaseName(cadenaParaQt(cadena));
        // The login timeout is the caller's value capped at 15 seconds, and zero or negative
        // becomes 15: 30 gives 15, 5 gives 5, 0 gives 15.
        const long login = tiempoEspera > 0 ? std::min(tiempoEspera, 15L) : 15L;
        db_.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(login));
        if (!db_.open()) {
            // Qt's failed open does not keep the SQLSTATE, so the connection is tried again
            // directly to read it.
            Diagnostico d = diagnosticoDeConexion(cadena, login);
            // With nothing read, state 08001 and Qt's database text are used; 08001 is one of
            // esRedCaida's states, so errorDe reports it as a lost connection.
            if (!d.hay) {
                d.hay = true;
                d.estado = QStringLiteral("08001");
                d.mensaje = db_.lastError().databaseText();
            }
            ErrorVB e = errorDe(d, db_.lastError().text());
            // A failed open always carries E_FAIL as Number, whatever errorDe chose.
            e.Number = Errores::E_FAIL;
            throw e;
        }
        // The query timeout goes on the driver's connection handle, which exists only once the
        // open has succeeded.
        FijarTiempoEspera(tiempoEspera);
    }

    QString Tipo() const override { return tipo_; }
    QString BaseActual() const override { return base_; }

    void CambiarBase(const QString& nombre) override {
        // A name equal to the current one, ignoring case and surrounding spaces, sends no
        // statement.
        if (nombre.trimmed().compare(base_, Qt::CaseInsensitive) == 0) return;
        QString escapado = nombre.trimmed();
        // Doubling ] keeps the bracketed name closed only by the final bracket: a]b becomes USE
        // [a]]b].
        escapado.replace(QStringLiteral("]"), QStringLiteral("]]"));
        long afectados = 0;
        // Ejecutar throws on failure, so base_ changes only after USE succeeded.
        Ejecutar(QStringLiteral("USE [%1]").arg(escapado), &afectados);
        base_ = nombre.trimmed();
    }

    // Negative seconds become 0; when the handle cannot be read nothing is set and no error is
    // raised.
    void FijarTiempoEspera(long segundos) override {
        // A statement attribute set on the connection is the default of its new statements.
        if (auto dbc = handleDe<SQLHDBC>(db_.driver()->handle()))
            SQLSetConnectAttr(
                dbc, SQL_ATTR_QUERY_TIMEOUT,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(segundos, 0L))), 0);
    }

    // The rows of every result set of an executed statement, and the rows it changed.
    Resultado recoger(QSqlQuery& q, long* afectados) {
        // Each select result set is read by leerFilas, which overwrites r, so the last one
        // returned wins.
        Resultado r;
        // -1 means no statement reported a count; counts 3, none, 2 give 5.
        long total = -1;
        do {
            if (q.isSelect()) {
                leerFilas(q, r);
            } else {
                const int n = q.numRowsAffected();
                if (n >= 0) total = std::max(total, 0L) + n;
            }
        } while (q.nextResult());
        // An error raised while moving to a later result set is thrown only after the loop.
        if (q.lastError().isValid()) lanzarDe(q);
        if (afectados) *afectados = total;
        return r;
    }

    Resultado Ejecutar(const QString& texto, long* afectados) override {
        QSqlQuery q(db_);
        // Forward-only, so Qt need not keep fetched rows for scrolling back.
        q.setForwardOnly(true);
        if (!q.exec(texto)) lanzarDe(q);
        return recoger(q, afectados);
    }

    Resultado EjecutarConParametros(const QString& texto, const QVariantList& parametros,
                                    long* afectados) override {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.prepare(texto)) lanzarDe(q);
        for (const QVariant& v : parametros)
            q.addBindValue(v);
        if (!q.exec()) lanzarDe(q);
        return recoger(q, afectados);
    }

    // Returns the new nesting level: a first call gives 1, a second gives 2 without a new
    // transaction.
    long Comenzar() override {
        if (nivel_ == 0 && !db_.transaction()) lanzarDeConexion(db_.lastError().text());
        return ++nivel_;
    }

    void Confirmar() override {
        if (nivel_ == 0)
            throw ErrorProveedor(FuenteOdbc(), Nativos::ConfirmarSinComenzar,
                                 QStringLiteral("The COMMIT TRANSACTION request has no "
                                                "corresponding BEGIN TRANSACTION."));
        // Only the outermost Confirmar commits; inner ones just lower the level.
        if (nivel_ == 1 && !db_.commit()) lanzarDeConexion(db_.lastError().text());
        --nivel_;
    }

    void Deshacer() override {
        if (nivel_ == 0)
            throw ErrorProveedor(FuenteOdbc(), Nativos::DeshacerSinComenzar,
                                 QStringLiteral("The ROLLBACK TRANSACTION request has no "
                                                "corresponding BEGIN TRANSACTION."));
        // A rollback at any level undoes everything; the level is reset first so it is 0 even if
        // the rollback fails.
        nivel_ = 0;
        if (!db_.rollback()) lanzarDeConexion(db_.lastError().text());
    }

    long EjecutarConValores(const QString& texto, const QVariantList& valores) override {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.prepare(texto)) lanzarDe(q);
        for (const QVariant& v : valores)
            q.addBindValue(v);
        if (!q.exec()) lanzarDe(q);
        // An unknown count, reported by Qt as -1, is returned as 0.
        return std::max(q.numRowsAffected(), 0);
    }

    QStringList ColumnasClave(const QString& tabla) override {
        QStringList columnas;
        // A table without a primary key, or one Qt cannot find, gives an empty list.
        const QSqlIndex indice = db_.primaryIndex(tabla);
        for (int i = 0; i < indice.count(); ++i)
            columnas << indice.fieldName(i);
        return columnas;
    }

    QVector<InfoTabla> Tablas() override {
        QVector<InfoTabla> tablas;
        for (const QString& t : db_.tables(QSql::Tables))
            tablas.push_back({t, QStringLiteral("TABLE")});
        for (const QString& t : db_.tables(QSql::Views))
            tablas.push_back({t, QStringLiteral("VIEW")});
        // An empty list counts as a failure only when Qt also recorded an error; a database with
        // no tables returns empty.
        if (tablas.isEmpty() && db_.lastError().isValid()) lanzarDeConexion(db_.lastError().text());
        return tablas;
    }

    QVector<InfoColumna> Columnas(const QString& tabla) override {
        QVector<InfoColumna> columnas;
        const QSqlRecord rec = db_.record(tabla);
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            InfoColumna c;
            c.nombre = f.name();
            c.tipo = tipoAdoDeOdbc(f.typeID(), f.metaType());
            // Only text columns keep Qt's length as their size; others get -1.
            const bool esTexto = c.tipo == adVarWChar || c.tipo == adVarChar || c.tipo == adChar ||
                                 c.tipo == adWChar || c.tipo == adLongVarChar ||
                                 c.tipo == adLongVarWChar;
            c.tamano = esTexto ? f.length() : -1;
            // Anything not reported as Required, including an unknown status, counts as nullable.
            c.nulable = f.requiredStatus() != QSqlField::Required;
            columnas.push_back(c);
        }
        return columnas;
    }

private:
    // Column names, types and sizes come from the record before any row is fetched; an unknown,
    // negative length gives size 0.
    void leerFilas(QSqlQuery& q, Resultado& r) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        QVector<Recordset::Columna> columnas(n);
        for (int i = 0; i < n; ++i) {
            const QSqlField f = rec.field(i);
            columnas[i].nombre = f.name();
            columnas[i].tipo = tipoAdoDeOdbc(f.typeID(), f.metaType());
            columnas[i].tamano = f.length() > 0 ? f.length() : 0;
        }
        QVector<QVector<QVariant>> filas;
        while (q.next()) {
            QVector<QVariant> fila(n);
            for (int i = 0; i < n; ++i) {
                QVariant v = q.value(i);
                // Qt's typed null is replaced by the default QVariant, so every null is alike
                // whatever the column type.
                if (!v.isNull()) fila[i] = std::move(v); // nulls as one plain null
            }
            filas.push_back(std::move(fila));
        }
        // A fetch error part way through throws, and the rows read so far are dropped.
        if (q.lastError().isValid()) lanzarDe(q);
        // conFilas marks a rowset even when no row came back.
        r.conFilas = true;
        r.columnas = std::move(columnas);
        r.filas = std::move(filas);
    }

    // The statement handle's diagnostic is tried first, then the connection's, and Qt's text is
    // the last fallback.
    [[noreturn]] void lanzarDe(const QSqlQuery& q) {
        Diagnostico d;
        if (const QSqlResult* res = q.result())
            d = leerDiagnostico(SQL_HANDLE_STMT, handleDe<SQLHSTMT>(res->handle()));
        if (!d.hay) d = leerDiagnostico(SQL_HANDLE_DBC, handleDe<SQLHDBC>(db_.driver()->handle()));
        throw errorDe(d, q.lastError().text());
    }

    [[noreturn]] void lanzarDeConexion(const QString& respaldo) {
        throw errorDe(leerDiagnostico(SQL_HANDLE_DBC, handleDe<SQLHDBC>(db_.driver()->handle())),
                      respaldo);
    }

    // Empty until Abrir names the connection; the destructor removes a registration only when this
    // is set.
    QString conexion_;
    QSqlDatabase db_;
    QString tipo_;
    QString base_;
    long nivel_ = 0;
};

} // namespace

// If Abrir throws, the unique_ptr destroys the backend, and its destructor removes the connection
// already registered.
std::unique_ptr<Backend> AbrirOdbc(const QString& cadenaOdbc, const QString& tipo,
                                   const QString& nombreBase, long tiempoEspera) {
    auto b = std::make_unique<BackendOdbc>(tipo, nombreBase);
    b->Abrir(cadenaOdbc, tiempoEspera);
    return b;
}

// Looks the name up among the data sources ODBC lists, ignoring case and surrounding spaces; a
// blank name is never found.
bool ExisteOrigenOdbc(const QString& nombre) {
    if (nombre.trimmed().isEmpty()) return false;
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    bool hallado = false;
    SQLUSMALLINT direccion = SQL_FETCH_FIRST;
    for (;;) {
        SQLWCHAR dsn[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLWCHAR descripcion[512] = {};
        SQLSMALLINT largoDsn = 0, largoDesc = 0;
        const SQLRETURN r =
            SQLDataSourcesW(env, direccion, dsn, SQLSMALLINT(std::size(dsn)), &largoDsn,
                            descripcion, SQLSMALLINT(std::size(descripcion)), &largoDesc);
        if (!SQL_SUCCEEDED(r)) break;
        // After the first call enumeration continues with FETCH_NEXT until the call stops
        // succeeding at the end of the list.
        direccion = SQL_FETCH_NEXT;
        // The returned length is clamped to the buffer size so a truncated name reads no further
        // than the buffer.
        const QString nombreDsn = textoOdbc(dsn, std::min<qsizetype>(largoDsn, SQL_MAX_DSN_LENGTH));
        if (nombreDsn.compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) {
            hallado = true;
            break;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return hallado;
}

} // namespace ado
