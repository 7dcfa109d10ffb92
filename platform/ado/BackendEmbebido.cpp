// The embedded store: one SQLite file opened through Qt's QSQLITE driver, driven through its
// sqlite3* handle so that every statement of a batch, its extended error code and its declared
// column types are at hand.
#include "platform/ado/Backend.h"
#include "platform/ado/Dialecto.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>

namespace ado {

namespace {

using plataforma::ErrorVB;

// How the values of a column are turned into QVariants.
enum class Conversion { Ninguna, Entero, Entero64, Doble, Booleano, FechaHora, Fecha, Inferir };

struct TipoColumna {
    int tipo = adVariant;
    long tamano = 0;
    Conversion conversion = Conversion::Inferir;
};

// Length in "(n)" or "(n,m)" of a declared type; -1 when absent, "MAX" gives `maximo`.
long longitudDeclarada(const QString& decl, long maximo) {
    // Takes the text between the first "(" and the next ")", or to the end when there is no ")".
    // Only the part before a comma counts: "NVARCHAR(50)" gives 50, "DECIMAL(18,4)" gives 18,
    // "VARCHAR(MAX)" gives `maximo`, and "FLOAT" gives -1.
    const qsizetype a = decl.indexOf(u'(');
    if (a < 0) return -1;
    const qsizetype b = decl.indexOf(u')', a);
    QString dentro = decl.mid(a + 1, (b < 0 ? decl.size() : b) - a - 1).trimmed();
    dentro = dentro.section(u',', 0, 0).trimmed();
    if (dentro.compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0) return maximo;
    bool ok = false;
    const long n = dentro.toLong(&ok);
    return ok ? n : -1;
}

// The ADO type of a column from its declared SQL Server type.
TipoColumna tipoDeclarado(const char* declarado) {
    TipoColumna t;
    // A null or empty declared type keeps the defaults of TipoColumna: adVariant with
    // Conversion::Inferir, so leerFilas later types the column from its values.
    if (!declarado || !*declarado) return t; // an expression: inferred from its values
    const QString decl = QString::fromUtf8(declarado).trimmed().toUpper();
    // `base` drops the length, so "NVARCHAR(50)" is compared as "NVARCHAR". `decl` is upper-cased,
    // so every comparison below ignores case.
    const QString base = decl.section(u'(', 0, 0).trimmed();
    constexpr long largoMax = 2147483647;
    auto texto = [&](int tipo, int tipoLargo, long porDefecto) {
        // -2 marks "MAX" because it cannot be confused with -1 (no length) or with a declared
        // size. MAX then selects the long type: "NVARCHAR(MAX)" becomes adLongVarWChar with
        // 1073741823 characters, and "VARCHAR(MAX)" becomes adLongVarChar with 2147483647.
        const long n = longitudDeclarada(decl, -2);
        if (n == -2)
            return TipoColumna{tipoLargo, tipoLargo == adLongVarWChar ? 1073741823 : largoMax,
                               Conversion::Ninguna};
        // A missing or non-positive length takes the type's default. "NVARCHAR" alone gets 4000
        // and "CHAR" alone gets 1.
        return TipoColumna{tipo, n > 0 ? n : porDefecto, Conversion::Ninguna};
    };
    if (base == QLatin1String("BIGINT")) return {adBigInt, 8, Conversion::Entero64};
    if (base == QLatin1String("SMALLINT")) return {adSmallInt, 2, Conversion::Entero};
    if (base == QLatin1String("TINYINT")) return {adUnsignedTinyInt, 1, Conversion::Entero};
    if (base == QLatin1String("BIT") || base.startsWith(QLatin1String("BOOL")))
        return {adBoolean, 2, Conversion::Booleano};
    // Any remaining name with INT in it becomes a 4-byte adInteger whose values are narrowed to
    // int by valorColumna when they fit.
    if (base.contains(QLatin1String("INT"))) return {adInteger, 4, Conversion::Entero};
    if (base.contains(QLatin1String("MONEY"))) return {adCurrency, 8, Conversion::Doble};
    if (base.startsWith(QLatin1String("DEC")) || base == QLatin1String("NUMERIC"))
        return {adNumeric, 19, Conversion::Doble};
    if (base == QLatin1String("REAL")) return {adSingle, 4, Conversion::Doble};
    if (base.startsWith(QLatin1String("FLOA")) || base.startsWith(QLatin1String("DOUB")))
        return {adDouble, 8, Conversion::Doble};
    // DATE is an exact match tested before the DATETIME test. A plain DATE column therefore reads
    // as a QDate, while DATETIME, DATETIME2 and SMALLDATETIME all read as QDateTime.
    if (base == QLatin1String("DATE")) return {adDBDate, 6, Conversion::Fecha};
    if (base == QLatin1String("TIME")) return {adDBTime, 6, Conversion::Ninguna};
    if (base.contains(QLatin1String("DATETIME")) || base == QLatin1String("TIMESTAMP"))
        return {adDBTimeStamp, 16, Conversion::FechaHora};
    if (base == QLatin1String("NVARCHAR")) return texto(adVarWChar, adLongVarWChar, 4000);
    if (base == QLatin1String("VARCHAR")) return texto(adVarChar, adLongVarChar, 8000);
    if (base == QLatin1String("NCHAR")) return texto(adWChar, adLongVarWChar, 1);
    if (base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER"))
        return texto(adChar, adLongVarChar, 1);
    if (base == QLatin1String("NTEXT")) return {adLongVarWChar, 1073741823, Conversion::Ninguna};
    if (base == QLatin1String("TEXT") || base == QLatin1String("CLOB"))
        return {adLongVarChar, largoMax, Conversion::Ninguna};
    if (base == QLatin1String("UNIQUEIDENTIFIER")) return {adGUID, 16, Conversion::Ninguna};
    // BINARY without a length yields -1 from longitudDeclarada, and std::max raises it to 1.
    // BINARY(MAX) yields 8000.
    if (base == QLatin1String("BINARY"))
        return {adBinary, std::max(longitudDeclarada(decl, 8000), 1L), Conversion::Ninguna};
    if (base == QLatin1String("VARBINARY")) {
        const long n = longitudDeclarada(decl, -2);
        if (n == -2) return {adLongVarBinary, largoMax, Conversion::Ninguna};
        return {adVarBinary, n > 0 ? n : 8000, Conversion::Ninguna};
    }
    if (base == QLatin1String("IMAGE") || base == QLatin1String("BLOB"))
        return {adLongVarBinary, largoMax, Conversion::Ninguna};
    // SQLite's affinity rules for any other name.
    if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT")))
        return {adVarWChar, std::max(longitudDeclarada(decl, 4000), 1L), Conversion::Ninguna};
    if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) ||
        base.contains(QLatin1String("DOUB")))
        return {adDouble, 8, Conversion::Doble};
    // Anything else, such as "NUMBER" or "JSON", is reported as adNumeric. Its values are still
    // inferred from what the rows hold.
    return {adNumeric, 19, Conversion::Inferir};
}

// Two or more decimal digits at `p`; -1 when they are not all digits.
inline int digitos(const char16_t* p, int n) {
    // Digits are accumulated left to right: "2","5" gives 2*10+5 = 25. Any non-digit makes the
    // whole field -1, which the callers reject.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < u'0' || p[i] > u'9') return -1;
        v = v * 10 + (p[i] - u'0');
    }
    return v;
}

// "YYYY-MM-DD[ |T]HH:MM[:SS[.fff]]" as the store keeps dates; an invalid QVariant otherwise.
// Local date-times cost a time-zone lookup each; within one result set the same values
// repeat a lot (dates of movements), so each is built once per read.
using FechasHechas = QHash<qint64, QDateTime>;

// `p` points at UTF-16 text of `n` code units, and it need not be NUL-terminated. Every index used
// is checked against `n` first.
QVariant leerFecha(const char16_t* p, int n, bool conHora, FechasHechas& hechas) {
    // The date part needs at least 10 units with "-" at offsets 4 and 7. A number, or text in
    // another layout, returns an invalid QVariant, and valorColumna then keeps it as a string.
    if (n < 10 || p[4] != u'-' || p[7] != u'-') return {};
    const int a = digitos(p, 4), m = digitos(p + 5, 2), d = digitos(p + 8, 2);
    if (a < 0 || m < 0 || d < 0) return {};
    const QDate fecha(a, m, d);
    // QDate rejects impossible dates such as month 13 or day 32, so those values also stay
    // strings.
    if (!fecha.isValid()) return {};
    int h = 0, mi = 0, s = 0, ms = 0;
    if (n > 10) {
        // A time needs at least "HH:MM" after a space or "T" separator. Seconds are read only when
        // a ":" follows the minutes.
        if (n < 16 || (p[10] != u' ' && p[10] != u'T') || p[13] != u':') return {};
        h = digitos(p + 11, 2);
        mi = digitos(p + 14, 2);
        if (n >= 19 && p[16] == u':') s = digitos(p + 17, 2);
        // The fraction is read as milliseconds, one digit per place value 100, 10 and 1. Digits
        // beyond the third are ignored, so ".25" gives 250 and ".2509" also gives 250.
        if (n >= 21 && p[19] == u'.') {
            int k = 20, escala = 100;
            while (k < n && escala > 0 && p[k] >= u'0' && p[k] <= u'9') {
                ms += (p[k] - u'0') * escala;
                escala /= 10;
                ++k;
            }
        }
        // digitos returns -1 for a non-digit field, so a malformed time rejects the whole value
        // instead of building a wrong QTime.
        if (h < 0 || mi < 0 || s < 0) return {};
    }
    // For DATE columns the time part, if any, is validated but dropped.
    if (!conHora) return fecha;
    const qint64 clave =
        ((((qint64(a) * 16 + m) * 32 + d) * 32 + h) * 64 + mi) * 64 * 1000 + s * 1000 + ms;
    auto it = hechas.constFind(clave);
    if (it != hechas.constEnd()) return *it;
    QDateTime valor(fecha, QTime(h, mi, s, ms));
    hechas.insert(clave, valor);
    return valor;
}

// Values are chosen by their storage class in the current row, not by the declared type, because a
// SQLite column can hold values of different classes.
QVariant valorColumna(sqlite3_stmt* st, int i, Conversion conv, FechasHechas& fechas) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(st, i);
        switch (conv) {
        case Conversion::Entero:
            // Conversion::Entero yields an int only when the value fits. Larger integers in an INT
            // column come back as qlonglong instead of being cut.
            if (v >= INT_MIN && v <= INT_MAX) return int(v);
            return qlonglong(v);
        case Conversion::Booleano:
            return v != 0;
        case Conversion::Doble:
            return double(v);
        default:
            return qlonglong(v);
        }
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_BLOB: {
        const int n = sqlite3_column_bytes(st, i);
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), n);
    }
    // Text values land here. Only FechaHora and Fecha columns try the date layout, and text that
    // does not parse is returned as a QString.
    default: {
        const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, i));
        // sqlite3_column_bytes16 counts bytes, so it is halved to get the number of UTF-16 units.
        const int n = sqlite3_column_bytes16(st, i) / 2;
        if (conv == Conversion::FechaHora || conv == Conversion::Fecha) {
            QVariant f = leerFecha(p, n, conv == Conversion::FechaHora, fechas);
            if (f.isValid()) return f;
        }
        return QString(reinterpret_cast<const QChar*>(p), n);
    }
    }
}

// Type of an expression column from the values it holds.
void inferirTipo(Recordset::Columna& col, QVector<QVector<QVariant>>& filas, int i) {
    // Only the storage kinds produced by valorColumna under Conversion::Inferir can appear here:
    // qlonglong, double, QByteArray, QString or null. Nulls take no part in the vote.
    bool entero = false, grande = false, doble = false, texto = false, binario = false;
    long largo = 0;
    for (const auto& fila : filas) {
        const QVariant& v = fila[i];
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            break;
        case QMetaType::LongLong: {
            entero = true;
            const qlonglong n = v.toLongLong();
            if (n < INT_MIN || n > INT_MAX) grande = true;
            break;
        }
        case QMetaType::Double:
            doble = true;
            break;
        case QMetaType::QByteArray:
            binario = true;
            break;
        default:
            texto = true;
            largo = std::max<long>(largo, v.toString().size());
        }
    }
    // Integers and doubles count as one numeric class. Values 1 and 2.5 give adDouble, with the 1
    // rewritten as 1.0, while values 1 and "a" give adVariant.
    const int clases = int(entero || doble) + int(texto) + int(binario);
    if (clases > 1) {
        col.tipo = adVariant;
        col.tamano = 16;
    } else if (texto) {
        col.tipo = adVarWChar;
        // Text width is the longest value seen, at least 1.
        col.tamano = std::max(largo, 1L);
    } else if (binario) {
        col.tipo = adVarBinary;
        col.tamano = 8000;
    } else if (doble) {
        col.tipo = adDouble;
        col.tamano = 8;
        for (auto& fila : filas)
            if (fila[i].typeId() == QMetaType::LongLong) fila[i] = fila[i].toDouble();
    } else if (grande) {
        col.tipo = adBigInt;
        col.tamano = 8;
    } else {
        // Also a column of nulls only, as SQL Server types "SELECT NULL".
        col.tipo = adInteger;
        col.tamano = 4;
        // An integer column within the int range has its qlonglong values narrowed to int, so they
        // match the ints that typed INT columns return.
        if (entero)
            for (auto& fila : filas)
                if (!fila[i].isNull()) fila[i] = fila[i].toInt();
    }
}

// Returns what follows the first occurrence of `marca`, trimmed, or an empty string when `marca`
// is absent. Callers use the empty result to mean "not this message".
QString nombreTras(const QString& mensaje, const QString& marca) {
    const qsizetype p = mensaje.indexOf(marca);
    if (p < 0) return QString();
    return mensaje.mid(p + marca.size()).trimmed();
}

// Table part of "T.c" in SQLite's constraint messages.
QString tablaDeRestriccion(const QString& mensaje) {
    const QString resto = nombreTras(mensaje, QStringLiteral("failed: "));
    // "UNIQUE constraint failed: T.a, T.b" yields "T": the text before the first comma, then the
    // text before its dot.
    return resto.section(u',', 0, 0).section(u'.', 0, 0).trimmed();
}

// Wraps one open SQLite file. nivel_ counts nested Comenzar calls, reloj_ and tiempoEspera_ drive
// the query timeout, and receptor_ switches leerFilas to streaming while RecorrerConParametros
// runs.
class BackendEmbebido final : public Backend {
public:
    BackendEmbebido(QString base, bool jet) : base_(std::move(base)), jet_(jet) {}
    ~BackendEmbebido() override {
        // The progress handler holds `this`, so it is removed before anything else is torn down.
        if (h_) sqlite3_progress_handler(h_, 0, nullptr, nullptr);
        h_ = nullptr;
        db_.close();
        // db_ is replaced with an empty handle before removeDatabase. Qt's removeDatabase warns
        // and leaves the connection in use while a QSqlDatabase copy still refers to it.
        db_ = QSqlDatabase();
        if (!conexion_.isEmpty()) QSqlDatabase::removeDatabase(conexion_);
    }

    // Must succeed before any other call, because every other method uses h_. On any failure it
    // throws, and AbrirEmbebido's unique_ptr then runs the destructor, which closes and
    // unregisters the Qt connection.
    void Abrir(const QString& archivo, long tiempoEspera) {
        conexion_ = NuevoNombreConexion();
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion_);
        // mode=rw: a missing file is an error, never a new empty database.
        db_.setDatabaseName(QUrl::fromLocalFile(QFileInfo(archivo).absoluteFilePath())
                                .toString(QUrl::FullyEncoded) +
                            QStringLiteral("?mode=rw"));
        // This option makes QSQLITE read the file: URI, including its "?mode=rw" query.
        db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db_.open()) throw errorApertura(archivo, db_.lastError().databaseText());
        // The raw sqlite3* handle is taken from the driver so that batches, extended codes and
        // declared types can be used directly. The type name is checked before the cast because
        // the QVariant could hold another driver's handle type.
        const QVariant v = db_.driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
            h_ = *static_cast<sqlite3* const*>(v.constData());
        if (!h_) throw errorApertura(archivo, QStringLiteral("no SQLite handle"));
        // Extended result codes let lanzar tell primary-key, unique, NOT NULL and foreign-key
        // failures apart.
        sqlite3_extended_result_codes(h_, 1);
        // Another connection's exclusive lock is waited for as long as the caller allows.
        FijarTiempoEspera(tiempoEspera);
        // A file that is not a database fails here, not at the first statement.
        if (sqlite3_exec(h_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            const int codigo = sqlite3_errcode(h_);
            // A lock held by another connection past the busy timeout is reported as the database
            // being in use, not as an unreadable file.
            if (codigo == SQLITE_BUSY || codigo == SQLITE_LOCKED)
                throw ErrorProveedor(FuenteEmbebido(), Nativos::BaseEnUso,
                                     QStringLiteral("Database '%1' is already open and can only "
                                                    "have one user at a time.")
                                         .arg(base_),
                                     QStringLiteral("42000"), Errores::E_FAIL);
            throw errorApertura(archivo, QString::fromUtf8(sqlite3_errmsg(h_)));
        }
        // Registration comes after the probe, so a file that is not a database fails with the open
        // error instead of this one.
        const int rc = RegistrarExtensionesSqlite(h_);
        if (rc != SQLITE_OK)
            throw ErrorProveedor(FuenteEmbebido(), Nativos::ErrorGeneral,
                                 QStringLiteral("Cannot register the SQL Server functions (%1).")
                                     .arg(QString::fromUtf8(sqlite3_errstr(rc))));
        // WAL lets readers and a writer of other connections work at once.
        sqlite3_exec(h_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(h_, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        // Pages are read, never mapped: a file another program truncates under a map ends
        // this one with SIGBUS, and a map was measured no faster here.
        sqlite3_exec(h_, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
        FijarTiempoEspera(tiempoEspera);
        // SQLite calls vencido about every 1000 virtual-machine steps. A nonzero return aborts the
        // statement with SQLITE_INTERRUPT, which lanzar reports as "Query timeout expired".
        sqlite3_progress_handler(h_, 1000, &BackendEmbebido::vencido, this);
    }

    QString Tipo() const override { return QStringLiteral("embebido"); }
    QString BaseActual() const override { return base_; }

    // One file holds exactly one database. Switching to the current name, compared trimmed and
    // case-insensitively, does nothing, and every other name fails as an unknown database.
    void CambiarBase(const QString& nombre) override {
        if (nombre.trimmed().compare(base_, Qt::CaseInsensitive) == 0) return;
        throw ErrorProveedor(FuenteEmbebido(), Nativos::BaseDesconocida,
                             QStringLiteral("Could not locate entry in sysdatabases for database "
                                            "'%1'. No entry found with that name.")
                                 .arg(nombre),
                             QStringLiteral("42000"));
    }

    void FijarTiempoEspera(long segundos) override {
        // tiempoEspera_ is also what vencido checks, so one setting bounds both the lock wait and
        // the statement's run time.
        tiempoEspera_ = segundos;
        // Waiting on another connection's lock counts against the same time.
        const long ms = segundos > 0 ? segundos * 1000 : 24L * 3600 * 1000;
        // Clamped because sqlite3_busy_timeout takes an int.
        sqlite3_busy_timeout(h_, int(std::min(ms, long(INT_MAX))));
    }

    Resultado Ejecutar(const QString& texto, long* afectados) override {
        // The clock starts once for the whole batch, so every statement of the text shares one
        // timeout.
        reloj_.start();
        QVector<SentenciaSqlite> sentencias;
        try {
            // The dialect pass splits the text into statements and classifies each. If its errors
            // carry no source, they are given this back end's source.
            sentencias = TraducirSqlServer(texto);
        } catch (ErrorVB& e) {
            if (e.Source.isEmpty()) e.Source = FuenteEmbebido();
            throw;
        }
        Resultado r;
        // -1 means that no statement changed rows. It becomes a count from the first writing
        // statement on.
        long total = -1;
        for (const auto& s : sentencias) {
            switch (s.clase) {
            case SentenciaSqlite::Clase::Sql:
                // Each Sql piece is one statement of the dialect pass, so the `true` flag rejects
                // text in which SQLite finds a second statement.
                ejecutarSql(s.sql, nullptr, r, total, true);
                break;
            case SentenciaSqlite::Clase::Exec:
                ejecutarProcedimiento(s, r, total);
                break;
            case SentenciaSqlite::Clase::Comenzar:
                // Transaction statements in the text go through the same nesting count as calls
                // from the caller.
                Comenzar();
                break;
            case SentenciaSqlite::Clase::Confirmar:
                Confirmar();
                break;
            case SentenciaSqlite::Clase::Deshacer:
                Deshacer();
                break;
            }
        }
        if (afectados) *afectados = total;
        // leerFilas replaces `r` for every result set, so only the last statement that returned
        // rows is kept.
        return r;
    }

    Resultado EjecutarConParametros(const QString& texto, const QVariantList& parametros,
                                    long* afectados) override {
        Resultado r;
        long total = -1;
        // unaSentencia restarts the clock and guarantees a single translated statement. The "?"
        // markers are then bound in order, or by their ?N number.
        ejecutarSql(unaSentencia(texto), &parametros, r, total);
        if (afectados) *afectados = total;
        return r;
    }

    void RecorrerConParametros(const QString& texto, const QVariantList& parametros,
                               const Command::ReceptorFila& fila) override {
        const QString sql = unaSentencia(texto);
        // receptor_ makes leerFilas hand each row to `fila` instead of storing it. fueraDeLaBase_
        // collects the time spent in `fila` so that this time is not counted against the query
        // timeout.
        receptor_ = &fila;
        fueraDeLaBase_ = 0;
        // The guard clears both fields on return and on throw, so a later Ejecutar never streams
        // into a receptor that is gone.
        const auto fin = qScopeGuard([this] {
            receptor_ = nullptr;
            fueraDeLaBase_ = 0;
        });
        Resultado r;
        long total = -1;
        ejecutarSql(sql, &parametros, r, total);
    }

    // The one statement of a command with parameters, through the dialect pass.
    QString unaSentencia(const QString& texto) {
        reloj_.start();
        QVector<SentenciaSqlite> sentencias;
        try {
            sentencias = TraducirSqlServer(texto);
        } catch (ErrorVB& e) {
            if (e.Source.isEmpty()) e.Source = FuenteEmbebido();
            throw;
        }
        // An empty text, a transaction statement, an EXEC or a batch all fail here. Parameters can
        // only be bound into one plain statement.
        if (sentencias.size() != 1 || sentencias[0].clase != SentenciaSqlite::Clase::Sql)
            throw ErrorProveedor(FuenteEmbebido(), Nativos::Sintaxis,
                                 QStringLiteral("A command with parameters takes exactly one "
                                                "statement."),
                                 QStringLiteral("42000"));
        return sentencias[0].sql;
    }

    long Comenzar() override {
        // Syncing first picks up a BEGIN, COMMIT or ROLLBACK written as plain SQL, so the count
        // matches SQLite's real state.
        sincronizarNivel();
        // Only the outermost level starts a SQLite transaction. Calling twice returns 1 and then
        // 2, with a single BEGIN.
        if (nivel_ == 0) ejecutarSimple("BEGIN");
        return ++nivel_;
    }

    void Confirmar() override {
        sincronizarNivel();
        if (nivel_ == 0)
            throw ErrorProveedor(FuenteEmbebido(), Nativos::ConfirmarSinComenzar,
                                 QStringLiteral("The COMMIT TRANSACTION request has no "
                                                "corresponding BEGIN TRANSACTION."));
        // Inner levels only decrement the count. Only the last Confirmar commits: at level 2 it
        // goes to 1 with no SQL, and at level 1 it runs COMMIT and goes to 0.
        if (nivel_ == 1) ejecutarSimple("COMMIT");
        --nivel_;
    }

    void Deshacer() override {
        sincronizarNivel();
        if (nivel_ == 0)
            throw ErrorProveedor(FuenteEmbebido(), Nativos::DeshacerSinComenzar,
                                 QStringLiteral("The ROLLBACK TRANSACTION request has no "
                                                "corresponding BEGIN TRANSACTION."));
        // Unlike Confirmar, this undoes every nesting level at once and resets the count to 0.
        ejecutarSimple("ROLLBACK");
        nivel_ = 0;
    }

    // The text goes straight to SQLite, without the dialect pass. Values are bound by ?N or by
    // position.
    long EjecutarConValores(const QString& texto, const QVariantList& valores) override {
        reloj_.start();
        Resultado r;
        long total = -1;
        ejecutarSql(texto, &valores, r, total);
        // A text that changed nothing, or only read, reports 0 instead of -1.
        return std::max(total, 0L);
    }

    QStringList ColumnasClave(const QString& tabla) override {
        QStringList columnas;
        Sentencia st(*this, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
        st.enlazar(1, tabla);
        while (st.paso())
            columnas << st.texto(0);
        return columnas;
    }

    QVector<InfoTabla> Tablas() override {
        QVector<InfoTabla> tablas;
        // The underscore is a LIKE wildcard, so it is escaped. This excludes only names that
        // really start with "sqlite_", SQLite's own tables.
        Sentencia st(*this, "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
        while (st.paso()) {
            InfoTabla t;
            t.nombre = st.texto(0);
            const bool sistema =
                t.nombre.compare(QLatin1String(TablaProcedimientos), Qt::CaseInsensitive) == 0;
            t.tipo = sistema ? QStringLiteral("SYSTEM TABLE")
                             : (st.texto(1) == QLatin1String("view") ? QStringLiteral("VIEW")
                                                                     : QStringLiteral("TABLE"));
            tablas.push_back(t);
        }
        return tablas;
    }

    QVector<InfoColumna> Columnas(const QString& tabla) override {
        QVector<InfoColumna> columnas;
        Sentencia st(*this, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1)");
        st.enlazar(1, tabla);
        while (st.paso()) {
            InfoColumna c;
            c.nombre = st.texto(0);
            const QByteArray decl = st.texto(1).toUtf8();
            const TipoColumna t = tipoDeclarado(decl.constData());
            // A column with no declared type is reported as adVariant. An unrecognised declared
            // name keeps the adNumeric that tipoDeclarado gives it.
            c.tipo = t.conversion == Conversion::Inferir && decl.isEmpty() ? adVariant : t.tipo;
            const bool esTexto = c.tipo == adVarWChar || c.tipo == adVarChar || c.tipo == adChar ||
                                 c.tipo == adWChar || c.tipo == adLongVarChar ||
                                 c.tipo == adLongVarWChar;
            // Sizes are meaningful only for text columns. Every other type reports -1, as
            // InfoColumna requires.
            c.tamano = esTexto ? t.tamano : -1;
            c.nulable = sqlite3_column_int(st.st, 2) == 0;
            columnas.push_back(c);
        }
        return columnas;
    }

private:
    // One prepared statement, finalized on every path.
    struct Sentencia {
        BackendEmbebido& b;
        sqlite3_stmt* st = nullptr;
        Sentencia(BackendEmbebido& backend, const char* sql) : b(backend) {
            // A prepare failure throws through lanzar. No statement exists then, so the destructor
            // never runs.
            if (sqlite3_prepare_v2(b.h_, sql, -1, &st, nullptr) != SQLITE_OK) b.lanzar();
        }
        ~Sentencia() { sqlite3_finalize(st); }
        void enlazar(int i, const QString& v) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so `v` may be a temporary that is
            // destroyed before the step.
            sqlite3_bind_text16(st, i, v.utf16(), int(v.size() * 2), SQLITE_TRANSIENT);
        }
        bool paso() {
            // Returns true for each row and false once the statement is done. Any other code
            // throws the translated error.
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) return true;
            if (rc != SQLITE_DONE) b.lanzar();
            return false;
        }
        QString texto(int i) const {
            const auto* p = static_cast<const QChar*>(sqlite3_column_text16(st, i));
            // A NULL value gives a null QString.
            return p ? QString(p, sqlite3_column_bytes16(st, i) / 2) : QString();
        }
    };

    static int vencido(void* datos) {
        auto* b = static_cast<BackendEmbebido*>(datos);
        // A timeout of 0 or less, or a clock never started, never interrupts. With 30 seconds the
        // statement stops once the elapsed time, minus the time spent in the receptor, passes 30
        // 000 000 000 ns.
        return b->tiempoEspera_ > 0 && b->reloj_.isValid() &&
               b->reloj_.nsecsElapsed() - b->fueraDeLaBase_ > qint64(b->tiempoEspera_) * 1000000000;
    }

    ErrorVB errorApertura(const QString& archivo, const QString& detalle) const {
        // jet_ selects the Jet-style error: native number 0, with the Jet code in place of a SQL
        // state.
        if (jet_) {
            // Jet's "could not find file": its SQL state text is the Jet code.
            return ErrorProveedor(
                FuenteEmbebido(), 0,
                QStringLiteral("Could not find file '%1'. (%2)").arg(archivo, detalle),
                QStringLiteral("3024"), Errores::E_FAIL);
        }
        return ErrorProveedor(FuenteEmbebido(), Nativos::BaseNoDisponible,
                              QStringLiteral("Cannot open database \"%1\" requested by the "
                                             "login. The login failed. (%2)")
                                  .arg(base_, detalle),
                              QStringLiteral("42000"), Errores::E_FAIL);
    }

    void sincronizarNivel() {
        // Autocommit on means no transaction is open, so the count drops to 0 whatever it was. A
        // transaction opened outside Comenzar counts as one level, and a count above 1 is left as
        // it is.
        if (sqlite3_get_autocommit(h_))
            nivel_ = 0;
        else if (nivel_ == 0)
            nivel_ = 1; // a BEGIN written as plain SQL
    }

    void ejecutarSimple(const char* sql) {
        // Any failure is thrown through lanzar with the connection's current error.
        if (sqlite3_exec(h_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) lanzar();
    }

    void enlazarArgumento(sqlite3_stmt* st, int i, const QVariant& v) {
        // The binding is chosen by the variant's type. All integral types and bool bind as 64-bit
        // integers, with true as 1.
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(st, i);
            return;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            sqlite3_bind_int64(st, i, v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(st, i, v.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDate: {
            // Dates bind as "yyyy-MM-dd", and date-times as "yyyy-MM-dd HH:mm:ss.zzz". leerFerha's
            // counterpart, leerFecha, reads both layouts back.
            const QString t = v.toDate().toString(Qt::ISODate);
            sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: {
            const QString t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            return;
        }
        default: {
            // A null variant of any other type binds NULL instead of its string form.
            if (v.isNull()) {
                sqlite3_bind_null(st, i);
                return;
            }
            const QString t = v.toString();
            sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }

    // True when SQLite finds nothing to run in [p, fin): no statement, no NUL.
    bool soloBlancos(const char* p, const char* fin) {
        while (p < fin) {
            sqlite3_stmt* crudo = nullptr;
            const char* cola = nullptr;
            // Each pass prepares the rest of the text. A comment or whitespace yields no statement
            // and moves `cola` forward, while anything runnable yields a statement. " -- note"
            // after "SELECT 1;" gives true.
            const int rc = sqlite3_prepare_v2(h_, p, int(fin - p), &crudo, &cola);
            sqlite3_finalize(crudo);
            // A real statement, a prepare error, or a stop at an embedded NUL all count as
            // something that is not blank.
            if (rc != SQLITE_OK || crudo || cola <= p) return false;
            p = cola;
        }
        return true;
    }

    // Runs every statement of `sql`; arguments, when given, are bound by the number of ?N.
    // `unaSentencia`: the text is one statement of the dialect pass, and SQLite must not find
    // a second one in it (that would be a statement the pass never saw).
    void ejecutarSql(const QString& sql, const QVariantList* argumentos, Resultado& r, long& total,
                     bool unaSentencia = false) {
        // `p` and `fin` point into `utf8`, which must stay alive for the whole loop, because
        // `cola` is a pointer into the same buffer.
        const QByteArray utf8 = sql.toUtf8();
        const char* p = utf8.constData();
        const char* const fin = p + utf8.size();
        int preparadas = 0;
        while (p < fin) {
            sqlite3_stmt* crudo = nullptr;
            const char* cola = nullptr;
            // On error the partly built statement is finalized before lanzar throws, and lanzar
            // reads the message the failed prepare left on h_.
            if (sqlite3_prepare_v2(h_, p, int(fin - p), &crudo, &cola) != SQLITE_OK) {
                sqlite3_finalize(crudo);
                lanzar();
            }
            // SQLite stops at a NUL without moving on: every pass must advance or end.
            if (cola <= p) {
                sqlite3_finalize(crudo);
                throw ErrorProveedor(FuenteEmbebido(), Nativos::Sintaxis,
                                     QStringLiteral("Incorrect syntax near the character of "
                                                    "code 0."));
            }
            p = cola;
            // Text with no statement still moves `p` on to `cola`, so a batch that ends in a
            // comment ends the loop.
            if (!crudo) continue; // blanks or a comment
            // With the flag set, the first real statement must be followed by blanks only. The
            // check runs before the statement executes, so nothing in the text has run when it
            // fails.
            if (unaSentencia && (++preparadas > 1 || !soloBlancos(p, fin))) {
                sqlite3_finalize(crudo);
                throw ErrorProveedor(FuenteEmbebido(), Nativos::Sintaxis,
                                     QStringLiteral("Incorrect syntax: the statement holds "
                                                    "another statement."));
            }
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(crudo, sqlite3_finalize);
            if (argumentos) {
                const int n = sqlite3_bind_parameter_count(crudo);
                for (int i = 1; i <= n; ++i) {
                    const char* nombre = sqlite3_bind_parameter_name(crudo, i);
                    int pos = i;
                    // A "?N" marker binds argument N, so "?3" takes argumentos[2]. A bare "?" has
                    // no name and takes its own index, and ":x" or "@x" also bind by index.
                    // Markers past the list are left unbound, which SQLite treats as NULL.
                    if (nombre && nombre[0] == '?' && nombre[1]) pos = std::atoi(nombre + 1);
                    if (pos >= 1 && pos <= argumentos->size())
                        enlazarArgumento(crudo, i, argumentos->at(pos - 1));
                }
            }
            // Any statement that has result columns is read as a result set, even one that returns
            // no rows. Other statements are stepped to completion.
            if (sqlite3_column_count(crudo) > 0) {
                leerFilas(crudo, r);
            } else {
                int rc;
                while ((rc = sqlite3_step(crudo)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE) lanzar();
                // Only writing statements add to the count. INSERT of 3 rows followed by UPDATE of
                // 2 gives 5, and a batch of reads keeps -1.
                if (!sqlite3_stmt_readonly(crudo))
                    total = std::max(total, 0L) + sqlite3_changes(h_);
            }
            // Run after every statement, so a BEGIN or COMMIT in the batch updates nivel_ before
            // the next statement.
            sincronizarNivel();
        }
    }

    void leerFilas(sqlite3_stmt* st, Resultado& r) {
        const int n = sqlite3_column_count(st);
        QVector<Recordset::Columna> columnas(n);
        std::vector<Conversion> conversiones(n);
        for (int i = 0; i < n; ++i) {
            // Column types come from the declared types of the result's source columns.
            // Expressions have none and get Conversion::Inferir.
            const TipoColumna t = tipoDeclarado(sqlite3_column_decltype(st, i));
            columnas[i].nombre = QString::fromUtf8(sqlite3_column_name(st, i));
            columnas[i].tipo = t.tipo;
            columnas[i].tamano = t.tamano;
            conversiones[i] = t.conversion;
        }
        QVector<QVector<QVariant>> filas;
        // The date cache lives for one result set only.
        FechasHechas fechas;
        int rc;
        if (receptor_) {
            // One row at a time, none kept; the receptor's time is not the statement's.
            QVector<QVariant> fila(n);
            QElapsedTimer fuera;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int i = 0; i < n; ++i)
                    fila[i] = valorColumna(st, i, conversiones[i], fechas);
                // Only the receptor's time is measured and added to fueraDeLaBase_, which vencido
                // subtracts from the elapsed time.
                fuera.start();
                (*receptor_)(fila);
                fueraDeLaBase_ += fuera.nsecsElapsed();
            }
            if (rc != SQLITE_DONE) lanzar();
            return;
        }
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVector<QVariant> fila(n);
            for (int i = 0; i < n; ++i)
                fila[i] = valorColumna(st, i, conversiones[i], fechas);
            filas.push_back(std::move(fila));
        }
        if (rc != SQLITE_DONE) lanzar();
        // Inference runs after all rows are read because it needs every value. It may also rewrite
        // those values, for example integers to doubles.
        for (int i = 0; i < n; ++i)
            if (conversiones[i] == Conversion::Inferir) inferirTipo(columnas[i], filas, i);
        r.conFilas = true;
        r.columnas = std::move(columnas);
        r.filas = std::move(filas);
    }

    void ejecutarProcedimiento(const SentenciaSqlite& s, Resultado& r, long& total) {
        QString cuerpo;
        bool hallado = false;
        {
            sqlite3_stmt* crudo = nullptr;
            // The procedure is found by NOMBRE in the procedures table, and its stored body is run
            // as a batch.
            const QByteArray sql =
                QByteArray("SELECT CUERPO FROM ") + TablaProcedimientos + " WHERE NOMBRE = ?1";
            // Without the table no procedure exists at all.
            if (sqlite3_prepare_v2(h_, sql.constData(), -1, &crudo, nullptr) == SQLITE_OK) {
                // The lookup statement is finalized when this block ends, before the body runs.
                std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(crudo, sqlite3_finalize);
                sqlite3_bind_text16(crudo, 1, s.procedimiento.utf16(),
                                    int(s.procedimiento.size() * 2), SQLITE_TRANSIENT);
                const int rc = sqlite3_step(crudo);
                if (rc == SQLITE_ROW) {
                    hallado = true;
                    const auto* p = static_cast<const QChar*>(sqlite3_column_text16(crudo, 0));
                    if (p) cuerpo = QString(p, sqlite3_column_bytes16(crudo, 0) / 2);
                } else if (rc != SQLITE_DONE) {
                    lanzar();
                }
            } else {
                sqlite3_finalize(crudo);
            }
        }
        if (!hallado)
            throw ErrorProveedor(
                FuenteEmbebido(), Nativos::ProcedimientoDesconocido,
                QStringLiteral("Could not find stored procedure '%1'.").arg(s.procedimiento));
        // One transaction: its own, or a savepoint inside the caller's.
        const bool propia = sqlite3_get_autocommit(h_) != 0;
        ejecutarSimple(propia ? "BEGIN" : "SAVEPOINT rp_procedimiento");
        try {
            // Arguments are bound into every statement of the body by ?N.
            ejecutarSql(cuerpo, &s.argumentos, r, total);
        } catch (...) {
            if (propia) {
                // SQLite can end a transaction by itself after some errors, so ROLLBACK is sent
                // only while one is still open.
                if (!sqlite3_get_autocommit(h_))
                    sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
            } else {
                sqlite3_exec(h_, "ROLLBACK TO rp_procedimiento; RELEASE rp_procedimiento", nullptr,
                             nullptr, nullptr);
            }
            // The nesting count is resynced before rethrowing, so it matches whatever state the
            // rollback left.
            sincronizarNivel();
            throw;
        }
        ejecutarSimple(propia ? "COMMIT" : "RELEASE rp_procedimiento");
        sincronizarNivel();
    }

    // Throws the connection's last SQLite error as SQL Server would report it.
    // What a SQLite code means in SQL Server's words. Extended codes are looked up first, then
    // the primary code; the text takes, by `dato`, nothing, the table of a constraint, the
    // column and table of a NOT NULL, the database's name, or that and SQLite's message.
    enum class Dato { Ninguno, Tabla, ColumnaYTabla, Base, Mensaje, BaseYMensaje };
    struct Traduccion {
        int codigo;
        long nativo;
        Dato dato;
        const char* texto;
    };
    // A linear search for an exact code. lanzar calls it with the extended code and then with the
    // primary one.
    static const Traduccion* traduccion(int codigo) {
        static const Traduccion kTabla[] = {
            {SQLITE_CONSTRAINT_PRIMARYKEY, Nativos::ClaveDuplicada, Dato::Tabla,
             "Violation of PRIMARY KEY constraint. Cannot insert duplicate key in object "
             "'dbo.%1'."},
            {SQLITE_CONSTRAINT_UNIQUE, Nativos::ClaveDuplicada, Dato::Tabla,
             "Violation of UNIQUE KEY constraint. Cannot insert duplicate key in object "
             "'dbo.%1'."},
            {SQLITE_CONSTRAINT_NOTNULL, Nativos::NuloNoPermitido, Dato::ColumnaYTabla,
             "Cannot insert the value NULL into column '%1', table '%2'; column does not allow "
             "nulls."},
            {SQLITE_CONSTRAINT_FOREIGNKEY, Nativos::Restriccion, Dato::Ninguno,
             "The statement conflicted with a FOREIGN KEY constraint."},
            {SQLITE_CONSTRAINT, Nativos::Restriccion, Dato::Mensaje,
             "The statement conflicted with a constraint (%1)."},
            {SQLITE_BUSY, Nativos::BloqueoAgotado, Dato::Ninguno,
             "Lock request time out period exceeded."},
            {SQLITE_LOCKED, Nativos::BloqueoAgotado, Dato::Ninguno,
             "Lock request time out period exceeded."},
            {SQLITE_READONLY, Nativos::BaseSoloLectura, Dato::Base,
             "Failed to update database \"%1\" because the database is read-only."},
            {SQLITE_FULL, Nativos::SinEspacio, Dato::Base,
             "Could not allocate space in database '%1'."},
            {SQLITE_CORRUPT, Nativos::BaseDaniada, Dato::BaseYMensaje,
             "The database file of '%1' is damaged (%2)."},
            {SQLITE_NOTADB, Nativos::BaseDaniada, Dato::BaseYMensaje,
             "The database file of '%1' is damaged (%2)."},
            {SQLITE_TOOBIG, Nativos::Truncamiento, Dato::Ninguno,
             "String or binary data would be truncated."},
            {SQLITE_MISMATCH, Nativos::ConversionFallida, Dato::Mensaje, "Conversion failed (%1)."},
        };
        for (const Traduccion& t : kTabla)
            if (t.codigo == codigo) return &t;
        return nullptr;
    }

    // Throws the connection's last SQLite error as SQL Server would report it.
    [[noreturn]] void lanzar() {
        // The extended code allows the exact constraint entries in kTabla to match. Masking with
        // 0xff gives the primary code, so SQLITE_BUSY_SNAPSHOT falls back to the SQLITE_BUSY
        // entry.
        const int ext = sqlite3_extended_errcode(h_);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(h_));
        const QString fuente = FuenteEmbebido();
        // An interrupt here can only come from vencido's progress handler, so it is reported as a
        // query timeout with HYT00.
        if ((ext & 0xff) == SQLITE_INTERRUPT)
            throw ErrorProveedor(fuente, 0, QStringLiteral("Query timeout expired"),
                                 QStringLiteral("HYT00"), Errores::TiempoAgotado);
        const Traduccion* t = traduccion(ext);
        // An extended code without its own entry uses its primary code's entry. A CHECK failure
        // therefore reports "conflicted with a constraint" followed by SQLite's message.
        if (!t) t = traduccion(ext & 0xff);
        if (t) {
            QString texto = QString::fromLatin1(t->texto);
            switch (t->dato) {
            case Dato::Ninguno:
                break;
            case Dato::Tabla:
                texto = texto.arg(tablaDeRestriccion(msg));
                break;
            case Dato::ColumnaYTabla: {
                const QString col = nombreTras(msg, QStringLiteral("failed: "));
                // "NOT NULL constraint failed: T.c" gives "T.c": the part after the dot is the
                // column and the part before it is the table.
                texto = texto.arg(col.section(u'.', 1), col.section(u'.', 0, 0));
                break;
            }
            case Dato::Base:
                texto = texto.arg(base_);
                break;
            case Dato::Mensaje:
                texto = texto.arg(msg);
                break;
            case Dato::BaseYMensaje:
                texto = texto.arg(base_, msg);
                break;
            }
            throw ErrorProveedor(fuente, t->nativo, texto);
        }
        // Codes not in the table are told apart by their message text.
        lanzarPorMensaje(msg);
    }

    // Errors SQLite tells apart only by their message.
    [[noreturn]] void lanzarPorMensaje(const QString& msg) const {
        const QString fuente = FuenteEmbebido();
        const struct {
            const char* marca;
            long nativo;
            const char* texto;
        } mensajes[] = {
            {"no such table: ", Nativos::ObjetoDesconocido, "Invalid object name '%1'."},
            {"no such view: ", Nativos::ObjetoDesconocido, "Invalid object name '%1'."},
            {"no such column: ", Nativos::ColumnaDesconocida, "Invalid column name '%1'."},
            {"no such function: ", Nativos::FuncionDesconocida,
             "'%1' is not a recognized built-in function name."},
            {"ambiguous column name: ", Nativos::ColumnaAmbigua, "Ambiguous column name '%1'."},
        };
        // The first marker found wins, and a "main." prefix is dropped. "no such table: main.T"
        // reports "Invalid object name 'T'.".
        for (const auto& m : mensajes) {
            const QString nombre = nombreTras(msg, QLatin1String(m.marca));
            if (!nombre.isEmpty()) {
                QString n = nombre;
                if (n.startsWith(QLatin1String("main."))) n = n.mid(5);
                throw ErrorProveedor(fuente, m.nativo, QString::fromLatin1(m.texto).arg(n));
            }
        }
        if (msg.contains(QLatin1String("already exists"))) {
            // The name is the message's second word, so "table T already exists" reports T.
            const QString n = msg.section(u' ', 1, 1);
            throw ErrorProveedor(fuente, Nativos::ObjetoExistente,
                                 QStringLiteral("There is already an object named '%1' in the "
                                                "database.")
                                     .arg(n));
        }
        if (msg.contains(QLatin1String("syntax error")) ||
            msg.contains(QLatin1String("incomplete input")) ||
            msg.contains(QLatin1String("unrecognized token"))) {
            // SQLite puts the offending token in double quotes, as in near "FROM". Without quotes
            // the token is left empty.
            const qsizetype a = msg.indexOf(u'"');
            const qsizetype b = a >= 0 ? msg.indexOf(u'"', a + 1) : -1;
            const QString cerca = b > a ? msg.mid(a + 1, b - a - 1) : QString();
            throw ErrorProveedor(fuente, Nativos::Sintaxis,
                                 QStringLiteral("Incorrect syntax near '%1'.").arg(cerca));
        }
        // Anything not recognised keeps SQLite's own message under the general error number.
        throw ErrorProveedor(fuente, Nativos::ErrorGeneral, msg);
    }

    // The Qt connection name; the destructor unregisters it.
    QString conexion_;
    // Keeps the QSQLITE connection open, since h_ belongs to it and is valid only while db_ is
    // open.
    QSqlDatabase db_;
    sqlite3* h_ = nullptr;
    QString base_;
    bool jet_ = false;
    // Depth of Comenzar nesting. SQLite has only one real transaction, and sincronizarNivel keeps
    // this count in step with it.
    long nivel_ = 0;
    long tiempoEspera_ = 30;
    // Restarted by Ejecutar, unaSentencia and EjecutarConValores, so vencido measures each command
    // from its start.
    QElapsedTimer reloj_;
    // While rows go to a receptor: where they go, and the nanoseconds spent there.
    const Command::ReceptorFila* receptor_ = nullptr;
    qint64 fueraDeLaBase_ = 0;
};

} // namespace

std::unique_ptr<Backend> AbrirEmbebido(const QString& archivo, const QString& nombreBase,
                                       bool esJet, long tiempoEspera) {
    // If Abrir throws, `b` is destroyed on unwinding, and its destructor closes and unregisters
    // the half-opened connection.
    auto b = std::make_unique<BackendEmbebido>(nombreBase, esJet);
    b->Abrir(archivo, tiempoEspera);
    return b;
}

} // namespace ado
