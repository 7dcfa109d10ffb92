/*
 * Builds a demo data set as two SQLite files in the "datos" subfolder of a folder: a company
 * database filled by scripts from this library's resources, and a statistics database that only
 * gets its schema. CrearDemo checks the name and scale and derives a period of 24 calendar months
 * ending at `hasta`. It builds both files under a ".nuevo" suffix and renames them into place only
 * after both are built. CrearEmpresa opens a fresh file and registers deterministic helper
 * functions on it. It then runs the schema, fixed data, users, days, generation, indexes,
 * procedures and views in one transaction, and finally analyzes the file and stamps it with
 * user_version. DemoVigente reads that stamp back, so CrearDemoSiHaceFalta rebuilds only when
 * either file is missing or older than VersionDemo.
 */
#include "demo/GeneradorDemo.h"

#include "platform/ado/Dialecto.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Utilidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QVariant>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

// The scripts live in the resources of this static library; without an explicit
// initialisation the linker drops them from programs that link it.
static void InicializarRecursosDemo() {
    // A static local is initialised once per process, so repeated CrearDemo calls register the
    // resources only once.
    static const bool hecho = [] {
        Q_INIT_RESOURCE(recursos_demo);
        return true;
    }();
    (void)hecho;
}

namespace demo {
namespace {

using Parametros = QMap<QString, QVariant>;

// Deleter for BaseSqlite. sqlite3_open_v2 can hand back a handle even when it fails, and that
// handle still has to be closed. Wrapping it straight after opening covers success, failure and a
// null handle alike.
struct CierreSqlite {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using BaseSqlite = std::unique_ptr<sqlite3, CierreSqlite>;

// ---- Functions the generator registers on its own connection -----------------------------
// They shape the data only; no view or procedure of the database uses them.

std::uint64_t Mezclar(std::uint64_t x) {
    // splitmix64 finaliser: a fixed, well-spread hash, so every build is the same.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Hashes the row number together with a salt, so each salt gives its own independent stream from
// the same n. The same (n, sal) always yields the same value, which is what makes every generated
// database identical.
std::int64_t Azar(std::int64_t n, std::int64_t sal) {
    const std::uint64_t h = Mezclar(Mezclar(static_cast<std::uint64_t>(n)) ^
                                    (static_cast<std::uint64_t>(sal) * 0xD1B54A32D192ED03ull));
    return static_cast<std::int64_t>(h >> 2); // non-negative, so SQL's % stays non-negative
}

// SQL function demo_azar(n, sal). Both arguments are read as 64-bit integers, so a NULL argument
// counts as 0.
void FuncionAzar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int64(ctx, Azar(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
}

// A CUIT with a valid check digit: "PP-NNNNNNNN-D".
QString Cuit(int prefijo, std::int64_t n) {
    // Weights for the two prefix digits and the eight body digits. The check digit is 11 minus the
    // weighted sum modulo 11.
    static const int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    // The body is always eight digits, in 10000000..99999999, chosen from n.
    std::int64_t cuerpo = 10000000 + Azar(n, 777) % 90000000;
    for (;;) {
        const QString digitos =
            QStringLiteral("%1%2").arg(prefijo, 2, 10, QChar('0')).arg(cuerpo, 8, 10, QChar('0'));
        int suma = 0;
        for (int i = 0; i < 10; ++i)
            suma += digitos.at(i).digitValue() * pesos[i];
        // If suma % 11 is 0, dv comes out as 11 and becomes 0. If it is 1, dv is 10, which has no
        // single digit, so the next body is tried instead.
        int dv = 11 - suma % 11;
        if (dv == 11) dv = 0;
        if (dv == 10) { // no valid digit for this body: take the next one
            // Wrapping from 99999999 back to 10000000 keeps the body at eight digits.
            cuerpo = cuerpo >= 99999999 ? 10000000 : cuerpo + 1;
            continue;
        }
        // For example, prefijo 20 with body 12345678 gives "20-12345678-" followed by its digit.
        return digitos.left(2) + QLatin1Char('-') + digitos.mid(2) + QLatin1Char('-') +
               QString::number(dv);
    }
}

// SQL function demo_cuit(prefijo, n). SQLITE_TRANSIENT makes SQLite copy the text, which is needed
// because `texto` is destroyed when the function returns.
void FuncionCuit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QByteArray texto =
        Cuit(sqlite3_value_int(argv[0]), sqlite3_value_int64(argv[1])).toUtf8();
    sqlite3_result_text(ctx, texto.constData(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
}

// The digits followed by their GS1 (EAN, DUN) check digit.
void FuncionGs1(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A NULL argument gives an empty digit string, so the result is then just the check digit "0".
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    QByteArray digitos = p ? QByteArray(p) : QByteArray();
    int suma = 0;
    // Weights alternate 3, 1, 3, … starting from the rightmost digit (4 - 3 = 1, 4 - 1 = 3). For
    // "12": 2·3 + 1·1 = 7, so the check digit is (10 - 7) % 10 = 3 and the result is "123".
    for (qsizetype i = digitos.size() - 1, peso = 3; i >= 0; --i, peso = 4 - peso)
        suma += (digitos.at(i) - '0') * peso;
    // The outer % 10 turns a sum that is a multiple of ten into check digit 0 rather than 10.
    digitos.append(static_cast<char>('0' + (10 - suma % 10) % 10));
    sqlite3_result_text(ctx, digitos.constData(), static_cast<int>(digitos.size()),
                        SQLITE_TRANSIENT);
}

// ---- Running scripts ---------------------------------------------------------------------

QString ErrorSqlite(sqlite3* db, const QString& contexto) {
    return QStringLiteral("%1: %2").arg(contexto, QString::fromUtf8(sqlite3_errmsg(db)));
}

// Int and LongLong bind as SQL integers and Double as real. Every other type goes through toString
// as UTF-8 text. False means SQLite refused the bind.
bool Enlazar(sqlite3_stmt* st, int indice, const QVariant& valor) {
    int rc;
    if (valor.isNull()) {
        rc = sqlite3_bind_null(st, indice);
    } else if (valor.typeId() == QMetaType::Int || valor.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(st, indice, valor.toLongLong());
    } else if (valor.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(st, indice, valor.toDouble());
    } else {
        const QByteArray texto = valor.toString().toUtf8();
        // SQLITE_TRANSIENT is needed because `texto` goes out of scope before the statement runs.
        rc = sqlite3_bind_text(st, indice, texto.constData(), static_cast<int>(texto.size()),
                               SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK;
}

// Runs every statement of a script; parameters are bound by name (":desde", "?1").
bool EjecutarGuion(sqlite3* db, const QByteArray& guion, const Parametros& parametros,
                   const QString& nombre, QString* error) {
    // Each prepare consumes one statement and sets `siguiente` to where the next one begins, so
    // the loop walks the script to its end.
    const char* resto = guion.constData();
    const char* fin = resto + guion.size();
    while (resto < fin) {
        sqlite3_stmt* st = nullptr;
        const char* siguiente = nullptr;
        if (sqlite3_prepare_v2(db, resto, static_cast<int>(fin - resto), &st, &siguiente) !=
            SQLITE_OK) {
            *error = ErrorSqlite(db, nombre);
            return false;
        }
        resto = siguiente;
        // Prepare succeeds with a null statement when only whitespace or comments remain.
        if (!st) continue; // only blanks or comments were left
        // Parameter indices start at 1. Names keep their prefix character, so the keys must be
        // written exactly as ":desde" or "?1". A bare "?" has no name and only matches an empty
        // key.
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            const char* np = sqlite3_bind_parameter_name(st, i);
            const QString clave = np ? QString::fromUtf8(np) : QString();
            // A missing key and a failed bind stop the script with the same message. Statements
            // already run stay applied, inside whatever transaction the caller opened.
            if (!parametros.contains(clave) || !Enlazar(st, i, parametros.value(clave))) {
                sqlite3_finalize(st);
                *error = QStringLiteral("%1: parámetro sin valor %2").arg(nombre, clave);
                return false;
            }
        }
        int rc;
        // Steps until SQLITE_DONE and discards any rows, so a SELECT in a script runs only for its
        // side effects.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            *error = ErrorSqlite(db, nombre);
            return false;
        }
    }
    return true;
}

// Scripts are looked up under the ":/demo/" resource prefix, and the resource name doubles as the
// error context.
bool EjecutarRecurso(sqlite3* db, const QString& recurso, const Parametros& parametros,
                     QString* error) {
    QFile archivo(QStringLiteral(":/demo/") + recurso);
    if (!archivo.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("No se encuentra el guion %1").arg(recurso);
        return false;
    }
    return EjecutarGuion(db, archivo.readAll(), parametros, recurso, error);
}

// Same lookup as EjecutarRecurso, but hands back the bytes, for a script that is both stored and
// run.
bool LeerRecurso(const QString& recurso, QByteArray* texto, QString* error) {
    QFile archivo(QStringLiteral(":/demo/") + recurso);
    if (!archivo.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("No se encuentra el guion %1").arg(recurso);
        return false;
    }
    *texto = archivo.readAll();
    return true;
}

// Returns 0 both for an empty table and for a failed query, so the summary cannot tell the two
// apart. Finalizing a null statement is harmless.
qint64 Contar(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    qint64 n = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

// A new database file with the store's collation and functions registered.
BaseSqlite AbrirNueva(const QString& ruta, QString* error) {
    // Removes an earlier file and its rollback journal so the new database starts empty. A missing
    // file is not an error.
    QFile::remove(ruta);
    QFile::remove(ruta + QStringLiteral("-journal"));
    sqlite3* crudo = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(ruta).constData(), &crudo,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    BaseSqlite db(crudo);
    if (rc != SQLITE_OK) {
        *error = ErrorSqlite(crudo, ruta);
        return nullptr;
    }
    // On failure the returned null makes the unique_ptr close the handle on the way out.
    if (ado::RegistrarExtensionesSqlite(db.get()) != SQLITE_OK) {
        *error = ErrorSqlite(db.get(), QStringLiteral("Extensiones del almacén embebido"));
        return nullptr;
    }
    // A file nobody else sees until it is renamed: no journal, no syncing, memory to spare.
    const char* ajustes = "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                          "PRAGMA locking_mode = EXCLUSIVE; PRAGMA temp_store = MEMORY; "
                          "PRAGMA cache_size = -262144; PRAGMA threads = 4;";
    if (sqlite3_exec(db.get(), ajustes, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = ErrorSqlite(db.get(), ruta);
        return nullptr;
    }
    return db;
}

// On failure the ".nuevo" file is removed so no half-finished file is left behind.
bool Reemplazar(const QString& nueva, const QString& destino, QString* error) {
    if (std::rename(QFile::encodeName(nueva).constData(), QFile::encodeName(destino).constData()) !=
        0) {
        *error = QStringLiteral("No se pudo escribir %1").arg(destino);
        QFile::remove(nueva);
        return false;
    }
    return true;
}

// The days of the period, with their seasonal weight as a cumulative range, the peso cost
// factor (1 on the last day) and the dollar rate.
bool CargarDias(sqlite3* db, const QDate& desde, const QDate& hasta, QString* error) {
    // DIAS is a TEMP table: it lives only on this connection and never reaches the database file.
    // The index orders days by their cumulative HASTA value.
    if (sqlite3_exec(db,
                     "CREATE TEMP TABLE DIAS (N INTEGER PRIMARY KEY, FECHA TEXT, DESDE INTEGER, "
                     "HASTA INTEGER, FACTOR REAL, DOLAR REAL); "
                     "CREATE INDEX temp.IX_DIAS_HASTA ON DIAS (HASTA, N);",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = ErrorSqlite(db, QStringLiteral("DIAS"));
        return false;
    }
    static const double estacion[12] = {0.80, 0.85, 1.00, 1.00, 1.05, 0.95,
                                        0.90, 0.95, 1.05, 1.10, 1.20, 1.35};
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO DIAS VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &st, nullptr);
    // Clamped to at least 1, so a one-day period (desde == hasta) does not divide by zero; t is
    // then 0.
    const double total = std::max<qint64>(1, desde.daysTo(hasta));
    qint64 acumulado = 0;
    int n = 0;
    bool bien = true;
    // The loop stops at the first failed insert, with `bien` false.
    for (QDate d = desde; d <= hasta && bien; d = d.addDays(1), ++n) {
        const double t = desde.daysTo(d) / total; // 0 .. 1 along the period
        // Sundays (dayOfWeek 7) weigh 0, Saturdays 0.35 and every other day 1.
        const double dia = d.dayOfWeek() == 7 ? 0.0 : d.dayOfWeek() == 6 ? 0.35 : 1.0;
        // For example, a weekday in December at t = 1 gives 1000 × 1.35 × 1 × 1.3 = 1755. A Sunday
        // gives 0, so its DESDE equals its HASTA, an empty range.
        const auto peso = static_cast<qint64>(
            std::llround(1000.0 * estacion[d.month() - 1] * dia * (1 + 0.3 * t)));
        // Rises linearly from 1/2.2 ≈ 0.4545 on the first day to 2.2/2.2 = 1 at t = 1.
        const double factor = (1.0 + 1.2 * t) / 2.2;
        // 900 + 550t plus a ±25 sine wobble over the day number, rounded to cents. The first day
        // gives 900.00, and the last lies within 25 of 1450.
        const double dolar =
            std::round((900.0 + 550.0 * t + 25.0 * std::sin(n / 17.0)) * 100) / 100;
        const QByteArray fecha = d.toString(Qt::ISODate).toLatin1();
        sqlite3_bind_int(st, 1, n);
        sqlite3_bind_text(st, 2, fecha.constData(), -1, SQLITE_TRANSIENT);
        // Each day's HASTA equals the next day's DESDE, so the ranges cover 0 up to the total
        // weight without gaps.
        sqlite3_bind_int64(st, 3, acumulado);
        sqlite3_bind_int64(st, 4, acumulado + peso);
        sqlite3_bind_double(st, 5, factor);
        sqlite3_bind_double(st, 6, dolar);
        bien = sqlite3_step(st) == SQLITE_DONE;
        // Resetting lets the same prepared insert be stepped again for the next day.
        sqlite3_reset(st);
        acumulado += peso;
    }
    sqlite3_finalize(st);
    if (!bien) *error = ErrorSqlite(db, QStringLiteral("DIAS"));
    return bien;
}

// Passwords are stored through Encriptar rather than as entered. TA_TAREAS rows are inserted only
// when every user row succeeded.
bool CargarUsuarios(sqlite3* db, QString* error) {
    struct Usuario {
        const char* nombre;
        const char* sistema;
        const char* clave;
        const char* completo;
        const char* unegocio;
        int proforma;
        int administrador;
    };
    // The restricted user belongs to the whole suite ("VEXO"); CAJERO belongs to another
    // program and cannot log in here.
    const Usuario usuarios[] = {
        {UsuarioAdministrador, "du000ri", ClaveAdministrador, "Administrador del sistema", "0001",
         1, 1},
        {UsuarioRestringido, "VEXO", ClaveRestringido, "Operador de compras", "0002", 0, 0},
        {"CAJERO", "CJ000PV", "cajero123", "Cajero de mostrador", "0001", 0, 0},
    };
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password, NOMBRECOMPLETO, "
                       "UNegocio, verproforma, Administrador) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       -1, &st, nullptr);
    bool bien = true;
    for (const Usuario& u : usuarios) {
        const QByteArray clave =
            util::UtilidadesGlobal().Encriptar(QString::fromLatin1(u.clave)).toUtf8();
        sqlite3_bind_text(st, 1, u.nombre, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, u.sistema, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, clave.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, u.completo, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, u.unegocio, -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 6, u.proforma);
        sqlite3_bind_int(st, 7, u.administrador);
        // Once one insert fails, `bien &&` skips stepping the remaining users, though each is
        // still reset.
        bien = bien && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (bien) {
        const QByteArray tareas = "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES "
                                  "('ADMIN', 'CPR-0100'), ('ADMIN', 'CPR-0420'), "
                                  "('ADMIN', 'CNT-0300'), ('OPERADOR', 'CPR-0410');";
        bien = sqlite3_exec(db, tareas.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!bien) *error = ErrorSqlite(db, QStringLiteral("TA_USUARIOS"));
    return bien;
}

// Stores the same script body under two procedure names in RP_PROCEDIMIENTOS, then runs it once
// directly with ?1 bound to 'C'.
bool CargarProcedimientos(sqlite3* db, QString* error) {
    QByteArray cuerpo;
    if (!LeerRecurso(QStringLiteral("recons_estadisticas.sql"), &cuerpo, error)) return false;
    // Both rebuild daily and monthly statistics, so that no report reads stale rows whichever
    // of the two the report chose.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO RP_PROCEDIMIENTOS (NOMBRE, CUERPO) VALUES (?1, ?2)", -1,
                       &st, nullptr);
    bool bien = true;
    for (const char* nombre :
         {"QV_RECONS_ESTADISTICASCPRA_PASO1", "QV_RECONS_ESTADISTICASCPRA_MES_PASO1"}) {
        sqlite3_bind_text(st, 1, nombre, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, cuerpo.constData(), static_cast<int>(cuerpo.size()),
                          SQLITE_TRANSIENT);
        bien = bien && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (!bien) {
        *error = ErrorSqlite(db, QStringLiteral("RP_PROCEDIMIENTOS"));
        return false;
    }
    // The database leaves the generator with its statistics built.
    return EjecutarGuion(db, cuerpo, {{QStringLiteral("?1"), QStringLiteral("C")}},
                         QStringLiteral("recons_estadisticas.sql"), error);
}

// Marks a finished database with the generator's version.
bool FijarVersion(sqlite3* db, QString* error) {
    // DemoVigente later compares this stamp against the same VersionDemo.
    const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(VersionDemo) + ';';
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *error = ErrorSqlite(db, QStringLiteral("user_version"));
    return false;
}

// Builds the company file at `ruta`. The first failing step stops the chain and leaves its message
// in `error`; CrearDemo then deletes the half-built file.
bool CrearEmpresa(const QString& ruta, const OpcionesDemo& op, const QDate& desde,
                  const QDate& hasta, QString* error, ResumenDemo* resumen) {
    BaseSqlite db = AbrirNueva(ruta, error);
    if (!db) return false;
    sqlite3* b = db.get();
    // SQLITE_DETERMINISTIC declares that equal inputs always give equal outputs, which Azar, Cuit
    // and the GS1 digit keep.
    const int utf8 = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(b, "demo_azar", 2, utf8, nullptr, FuncionAzar, nullptr, nullptr);
    sqlite3_create_function(b, "demo_cuit", 2, utf8, nullptr, FuncionCuit, nullptr, nullptr);
    sqlite3_create_function(b, "demo_gs1", 1, utf8, nullptr, FuncionGs1, nullptr, nullptr);

    const qint64 escala = op.escala;
    // For example, escala 3 gives 600 articles, 18 suppliers, 55 customers and 6000 vales.
    const Parametros generacion = {
        {QStringLiteral(":articulos"), ArticulosDeEscala(op.escala)},
        {QStringLiteral(":proveedores"), 12 + 2 * escala},
        {QStringLiteral(":clientes"), 40 + 5 * escala},
        {QStringLiteral(":vales"), 2000 * escala},
        {QStringLiteral(":desde"), desde.toString(Qt::ISODate)},
    };
    // :hoy is the last day of the period written as dd/MM/yyyy, and :periodo is its year.
    const Parametros fijos = {
        {QStringLiteral(":hoy"), hasta.toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral(":periodo"), QString::number(hasta.year())},
    };
    // The order matters: tables come before the data that fills them, DIAS before generar.sql,
    // indexes after the bulk load, and views last.
    bool bien = sqlite3_exec(b, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                EjecutarRecurso(b, QStringLiteral("esquema_tablas.sql"), {}, error) &&
                EjecutarRecurso(b, QStringLiteral("datos_fijos.sql"), fijos, error) &&
                CargarUsuarios(b, error) && CargarDias(b, desde, hasta, error) &&
                EjecutarRecurso(b, QStringLiteral("generar.sql"), generacion, error) &&
                EjecutarRecurso(b, QStringLiteral("esquema_indices.sql"), {}, error) &&
                CargarProcedimientos(b, error) &&
                EjecutarRecurso(b, QStringLiteral("esquema_vistas.sql"), {}, error);
    if (bien && sqlite3_exec(b, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = ErrorSqlite(b, QStringLiteral("COMMIT"));
        bien = false;
    }
    // Statistics for the query planner, and an ordinary rollback journal for the program.
    if (bien && sqlite3_exec(b, "ANALYZE; PRAGMA journal_mode = DELETE;", nullptr, nullptr,
                             nullptr) != SQLITE_OK) {
        *error = ErrorSqlite(b, QStringLiteral("ANALYZE"));
        bien = false;
    }
    bien = bien && FijarVersion(b, error);
    // Counted after COMMIT, from the finished file.
    if (bien && resumen) {
        resumen->articulos = Contar(b, "SELECT COUNT(*) FROM MA_ARTICULOS");
        resumen->proveedores = Contar(b, "SELECT COUNT(*) FROM MA_CUENTAS WHERE TIPO = 'P'");
        resumen->clientes = Contar(b, "SELECT COUNT(*) FROM MA_CUENTAS WHERE TIPO = 'C'");
        resumen->comprobantes = Contar(b, "SELECT COUNT(*) FROM MV_CPRA_CAB");
        resumen->renglones = Contar(b, "SELECT COUNT(*) FROM MV_CPRA_ITEMS");
        resumen->desde = desde;
        resumen->hasta = hasta;
    }
    return bien;
}

// Builds the statistics file at `ruta`: schema only, the same journal switch, then the version
// stamp.
bool CrearEstadisticas(const QString& ruta, QString* error) {
    BaseSqlite db = AbrirNueva(ruta, error);
    if (!db) return false;
    return EjecutarRecurso(db.get(), QStringLiteral("esquema_estadisticas.sql"), {}, error) &&
           sqlite3_exec(db.get(), "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           FijarVersion(db.get(), error);
}

} // namespace

// Linear in the scale: escala 5 gives 1000 articles.
qint64 ArticulosDeEscala(int escala) {
    return 200LL * escala;
}
// Linear in the scale: escala 5 gives 50000 rows.
qint64 RenglonesDeEscala(int escala) {
    return 10000LL * escala;
}

bool CrearDemo(const QString& carpeta, const OpcionesDemo& opciones, QString* error,
               ResumenDemo* resumen) {
    // A null `error` is pointed at a local string so every later `*error =` is valid.
    QString descarte;
    if (!error) error = &descarte;
    InicializarRecursosDemo();
    // The name becomes a file name: nothing that could leave the folder.
    static const QRegularExpression nombreValido(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!nombreValido.match(opciones.nombreEmpresa).hasMatch()) {
        *error = QStringLiteral("Nombre de base no válido: %1").arg(opciones.nombreEmpresa);
        return false;
    }
    if (opciones.escala < 1 || opciones.escala > 10000) {
        *error = QStringLiteral("Escala fuera de rango (1 a 10000): %1").arg(opciones.escala);
        return false;
    }
    const QString datos = QDir(carpeta).filePath(QStringLiteral("datos"));
    if (!QDir().mkpath(datos)) {
        *error = QStringLiteral("No se pudo crear la carpeta %1").arg(datos);
        return false;
    }
    // The period starts on the 1st of the month 23 months before `hasta`'s month. That is 24
    // calendar months, the last one ending at `hasta`.
    const QDate hasta = opciones.hasta.isValid() ? opciones.hasta : plataforma::Hoy();
    const QDate inicio = hasta.addMonths(-23);
    const QDate desde(inicio.year(), inicio.month(), 1);

    const QString empresa =
        QDir(datos).filePath(opciones.nombreEmpresa + QStringLiteral(".sqlite"));
    const QString estadisticas =
        QDir(datos).filePath(QString::fromLatin1(BaseEstadisticas) + QStringLiteral(".sqlite"));
    const QString sufijo = QStringLiteral(".nuevo");
    // Both files are built under ".nuevo". On any failure both are removed, and the existing files
    // stay untouched.
    if (!CrearEmpresa(empresa + sufijo, opciones, desde, hasta, error, resumen) ||
        !CrearEstadisticas(estadisticas + sufijo, error)) {
        QFile::remove(empresa + sufijo);
        QFile::remove(estadisticas + sufijo);
        return false;
    }
    // The renames run only after both new files are complete.
    return Reemplazar(empresa + sufijo, empresa, error) &&
           Reemplazar(estadisticas + sufijo, estadisticas, error);
}

// Returns 0 for a missing, unopenable or non-database file, and for a database whose user_version
// was never set. All of these count as out of date.
int VersionDeBase(const QString& ruta) {
    if (!QFileInfo(ruta).isFile()) return 0;
    sqlite3* crudo = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(ruta).constData(), &crudo, SQLITE_OPEN_READONLY, nullptr);
    BaseSqlite db(crudo);
    if (rc != SQLITE_OK) return 0;
    sqlite3_stmt* st = nullptr;
    int version = 0;
    // A file that is not a database fails here, not at opening.
    if (sqlite3_prepare_v2(db.get(), "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

// Current only when both the company file and the statistics file carry at least VersionDemo.
bool DemoVigente(const QString& carpeta, const QString& nombreEmpresa) {
    const QDir datos(QDir(carpeta).filePath(QStringLiteral("datos")));
    return VersionDeBase(datos.filePath(nombreEmpresa + QStringLiteral(".sqlite"))) >=
               VersionDemo &&
           VersionDeBase(datos.filePath(QString::fromLatin1(BaseEstadisticas) +
                                        QStringLiteral(".sqlite"))) >= VersionDemo;
}

// `creada` reports whether a rebuild was attempted. It is set before building, so it is true even
// when CrearDemo then fails.
bool CrearDemoSiHaceFalta(const QString& carpeta, const OpcionesDemo& opciones, QString* error,
                          bool* creada, ResumenDemo* resumen) {
    const bool hace = !DemoVigente(carpeta, opciones.nombreEmpresa);
    if (creada) *creada = hace;
    return !hace || CrearDemo(carpeta, opciones, error, resumen);
}

// Shorthand that sets only the scale and the name on default OpcionesDemo and asks for no summary.
bool CrearDemo(const QString& carpeta, int escala, QString* error, const QString& nombreEmpresa) {
    OpcionesDemo opciones;
    opciones.escala = escala;
    opciones.nombreEmpresa = nombreEmpresa;
    return CrearDemo(carpeta, opciones, error);
}

} // namespace demo
