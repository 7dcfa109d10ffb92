/*
 * Builds twelve ranking records twice: as motor::Registro values keyed by id, and as rows of two
 * tables in a fresh in-memory SQLite connection with the suite's extensions registered.
 * PorEvaluacion compiles a formula and tries it on each record in memory. PorSql translates the
 * same formula with Opciones, runs the WHERE it gets over a join of the two tables, then filters
 * the ids that come back with the compiled formulas of the parts the translation left pending. A
 * test compares the two id sets. Each instance opens and names its own connection, so several
 * stores can live at once.
 */
#pragma once
// A small fixture of ranking records, kept both in memory (for evaluation) and in an
// in-memory embedded store with the suite's SQL extensions and collation (for selection in
// SQL), so that tests can check that both ways select the same records.
#include "platform/ado/Dialecto.h"
#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/FormulaSql.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>

// Texts shown as texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace pruebas_formula {

// One fixture row: id is both the primary key of VT_RankingConsumo and the key of registros_, and
// idArticulo is the join key that also goes into V_MA_ARTICULOS; an empty QVariant is bound as SQL
// NULL.
struct FilaRanking {
    int id;
    QVariant cuenta, fecha, unegocio, idArticulo, idVendedor, consumo; // VT_RankingConsumo
    QVariant idRubro, idTipo, idFamilia;                               // V_MA_ARTICULOS
};

// Edge cases on purpose: letter case, trailing and leading blanks, nulls, times of day at
// the ends of days and months, accents, a quote and the characters LIKE treats specially.
inline std::vector<FilaRanking> FilasRanking() {
    // Parses an ISO date-time such as "2026-02-28T23:59:59" into a QDateTime, so the record
    // carries a time of day.
    auto dt = [](const char* iso) {
        return QVariant(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate));
    };
    // A plain QDate with no time; the constructor stores it as a shorter text than a date-time.
    auto d = [](int y, int m, int dd) { return QVariant(QDate(y, m, dd)); };
    const QVariant nulo;
    // Ids and idArticulo values are all distinct and none is null: a repeated idArticulo would
    // fail its insert, since it is the primary key of V_MA_ARTICULOS, and every row takes part in
    // the join.
    return {
        {1, "0001", dt("2026-01-15T10:30:00"), "0001", "ART1", "0010", 5, "0001", "M1", "0101"},
        {2, "0003", dt("2026-02-28T23:59:59"), "0003", "ART2", "0020", 3, "0002", "M2", "0102"},
        {3, "0005", dt("2026-03-31T18:00:00"), "0002", "art3", "0010", 1, "0005", "m1", "0501"},
        {4, "0006", dt("2026-04-01T00:00:00"), "0001", "ART4", nulo, 2, "0003", "M3", "0301"},
        {5, "abc", d(2026, 3, 1), "0003", "ART5", "0030", 7, "0001", nulo, "0199"},
        {6, "ABD", dt("2025-12-31T23:00:00"), "0001", "O'Brien", "0010", 0, "0004", "M2", "01"},
        {7, "0002 ", d(2026, 2, 1), "0002", "ART7", "0020", 9, " 0002", "M1", "0599"},
        {8, nulo, d(2026, 2, 15), "0001", "ART8", "0010", 4, "0002", "M1", "0100"},
        {9, "0004", nulo, "0003", "ART9", "0020", 6, "0002", "M2", "01_5"},
        {10, "Ñandú", d(2026, 3, 15), "0002", "ART10", "0030", 8, "0005", "M3", "05%x"},
        {11, "ñandu", dt("2026-01-01T00:00:00"), "0001", "ART11", "0010", 2, "0004", "m2", "05[a]"},
        {12, "0005", d(2025, 12, 1), "0003", "ART12", "0020", 3, "0001", "M1", "0510"},
    };
}

class AlmacenSeleccion {
public:
    // A fresh UUID as the connection name keeps two stores from sharing one entry in
    // QSqlDatabase's global registry.
    AlmacenSeleccion() : conexion_(QUuid::createUuid().toString()) {
        // Schema of the records for evaluation.
        esquema_ = std::make_shared<motor::Esquema>();
        // The table-qualified names registered here are the same names Fijar uses below.
        for (const char* n :
             {"VT_RankingConsumo.ID", "VT_RankingConsumo.CUENTA", "VT_RankingConsumo.FECHA",
              "VT_RankingConsumo.UNEGOCIO", "VT_RankingConsumo.IDARTICULO",
              "VT_RankingConsumo.IDVENDEDOR", "VT_RankingConsumo.CONSUMO", "V_MA_ARTICULOS.IDRUBRO",
              "V_MA_ARTICULOS.IDTIPO", "V_MA_ARTICULOS.IDFAMILIA"})
            esquema_->Agregar(QString::fromLatin1(n));

        // The ":memory:" database lives only while this connection is open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion_);
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        // The driver's handle is a QVariant wrapping the sqlite3 pointer; its type name is checked
        // before constData is cast to it.
        const QVariant h = db.driver()->handle();
        EXPECT_STREQ(h.typeName(), "sqlite3*");
        // The tables below name the SQLSERVER collation, which comes from these extensions, so
        // registration must happen before they are created.
        EXPECT_EQ(ado::RegistrarExtensionesSqlite(*static_cast<sqlite3* const*>(h.constData())),
                  SQLITE_OK);
        // FECHA is plain TEXT with no collation and CONSUMO is REAL; the text key columns compare
        // through the registered collation.
        Ejecutar("CREATE TABLE VT_RankingConsumo (ID INTEGER PRIMARY KEY, "
                 "CUENTA TEXT COLLATE SQLSERVER, FECHA TEXT, UNEGOCIO TEXT COLLATE SQLSERVER, "
                 "IDARTICULO TEXT COLLATE SQLSERVER, IDVENDEDOR TEXT COLLATE SQLSERVER, "
                 "CONSUMO REAL)");
        Ejecutar("CREATE TABLE V_MA_ARTICULOS (IDARTICULO TEXT PRIMARY KEY COLLATE SQLSERVER, "
                 "IDRUBRO TEXT COLLATE SQLSERVER, IDTIPO TEXT COLLATE SQLSERVER, "
                 "IDFAMILIA TEXT COLLATE SQLSERVER)");
        for (const FilaRanking& f : FilasRanking()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO VT_RankingConsumo VALUES (?,?,?,?,?,?,?)"));
            // The embedded store keeps dates as ISO text.
            QVariant fecha = f.fecha;
            // Date-times become "yyyy-MM-dd HH:mm:ss", with a space (2026-02-28T23:59:59 gives
            // "2026-02-28 23:59:59"), and dates become "2026-03-01"; a null FECHA matches neither
            // branch and stays null.
            if (fecha.typeId() == QMetaType::QDateTime)
                fecha = fecha.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (fecha.typeId() == QMetaType::QDate)
                fecha = fecha.toDate().toString(Qt::ISODate);
            // The bind order follows the column order of the CREATE TABLE above.
            for (const QVariant& v : {QVariant(f.id), f.cuenta, fecha, f.unegocio, f.idArticulo,
                                      f.idVendedor, f.consumo})
                q.addBindValue(v);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            QSqlQuery a(db);
            a.prepare(QStringLiteral("INSERT INTO V_MA_ARTICULOS VALUES (?,?,?,?)"));
            for (const QVariant& v : {f.idArticulo, f.idRubro, f.idTipo, f.idFamilia})
                a.addBindValue(v);
            EXPECT_TRUE(a.exec()) << a.lastError().text().toStdString();

            // The in-memory record keeps the original QVariant for FECHA, so evaluation sees a
            // QDate or QDateTime while SQL sees text.
            motor::Registro r(esquema_);
            r.Fijar(QStringLiteral("VT_RankingConsumo.ID"), f.id);
            r.Fijar(QStringLiteral("VT_RankingConsumo.CUENTA"), f.cuenta);
            r.Fijar(QStringLiteral("VT_RankingConsumo.FECHA"), f.fecha);
            r.Fijar(QStringLiteral("VT_RankingConsumo.UNEGOCIO"), f.unegocio);
            r.Fijar(QStringLiteral("VT_RankingConsumo.IDARTICULO"), f.idArticulo);
            r.Fijar(QStringLiteral("VT_RankingConsumo.IDVENDEDOR"), f.idVendedor);
            r.Fijar(QStringLiteral("VT_RankingConsumo.CONSUMO"), f.consumo);
            r.Fijar(QStringLiteral("V_MA_ARTICULOS.IDRUBRO"), f.idRubro);
            r.Fijar(QStringLiteral("V_MA_ARTICULOS.IDTIPO"), f.idTipo);
            r.Fijar(QStringLiteral("V_MA_ARTICULOS.IDFAMILIA"), f.idFamilia);
            registros_.emplace(f.id, std::move(r));
        }
    }
    // The inner braces let the temporary QSqlDatabase handle go out of scope before
    // removeDatabase, which Qt expects when no handle to the connection is still alive.
    ~AlmacenSeleccion() {
        { QSqlDatabase::database(conexion_).close(); }
        QSqlDatabase::removeDatabase(conexion_);
    }
    // Copying is deleted because the destructor removes the named connection; two copies would
    // remove it twice.
    AlmacenSeleccion(const AlmacenSeleccion&) = delete;
    AlmacenSeleccion& operator=(const AlmacenSeleccion&) = delete;

    const motor::Esquema& esquema() const { return *esquema_; }

    // The ids the formula selects, record by record.
    std::set<int> PorEvaluacion(const QString& formula) const {
        // The formula is compiled once and then tried on every record; the set returns the ids in
        // ascending order.
        const auto f = motor::FormulaCompilada::Compilar(formula, *esquema_);
        std::set<int> ids;
        for (const auto& [id, r] : registros_)
            if (f.Selecciona(r)) ids.insert(id);
        return ids;
    }

    // The translation the store uses: its collation, its date columns and the aliases of
    // the query below.
    static motor::OpcionesTraduccion Opciones() {
        // This is static and used only by PorSql, so every translation targets SQLite with the SQL
        // Server collation name.
        motor::OpcionesTraduccion o;
        o.dialecto = motor::DialectoSql::Sqlite;
        o.colacion = QString::fromLatin1(ado::ColacionSqlServer);
        // Maps a table and field, case-insensitively, onto the aliases of PorSql's join:
        // ("v_ma_articulos", "idRubro") gives "a.IDRUBRO". Any other pair gives nullopt.
        o.columna = [](const QString& tabla, const QString& campo) -> std::optional<QString> {
            static const QStringList vista{"ID",         "CUENTA",     "FECHA",  "UNEGOCIO",
                                           "IDARTICULO", "IDVENDEDOR", "CONSUMO"};
            static const QStringList articulos{"IDRUBRO", "IDTIPO", "IDFAMILIA"};
            const QString c = campo.toUpper();
            if (tabla.compare(QStringLiteral("VT_RankingConsumo"), Qt::CaseInsensitive) == 0 &&
                vista.contains(c))
                return QStringLiteral("v.") + c;
            if (tabla.compare(QStringLiteral("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0 &&
                articulos.contains(c))
                return QStringLiteral("a.") + c;
            return std::nullopt;
        };
        // The type ignores the table: FECHA is a date, CONSUMO a number, and every other field, ID
        // included, is treated as text.
        o.tipoColumna = [](const QString&, const QString& campo) {
            return campo.compare(QStringLiteral("FECHA"), Qt::CaseInsensitive) == 0
                       ? motor::TipoColumna::Fecha
                   : campo.compare(QStringLiteral("CONSUMO"), Qt::CaseInsensitive) == 0
                       ? motor::TipoColumna::Numero
                       : motor::TipoColumna::Texto;
        };
        return o;
    }

    // The ids the store selects with the translated WHERE, the parts left out evaluated
    // on the records it returns.
    std::set<int> PorSql(const QString& formula, motor::TraduccionSql* salida = nullptr) const {
        // When salida is given, it receives a copy of the whole translation so the test can
        // inspect its WHERE, parameters and pending parts.
        const motor::TraduccionSql t = motor::TraducirSeleccion(formula, Opciones());
        if (salida) *salida = t;
        std::vector<motor::FormulaCompilada> pendientes;
        for (const auto& p : t.pendientes)
            pendientes.push_back(motor::FormulaCompilada::Compilar(p.arbol, *esquema_));
        QSqlQuery q(QSqlDatabase::database(conexion_));
        // With an empty WHERE there is no WHERE clause at all, and every joined row comes back.
        const QString sql =
            QStringLiteral("SELECT v.ID FROM VT_RankingConsumo v JOIN V_MA_ARTICULOS a "
                           "ON a.IDARTICULO = v.IDARTICULO") +
            (t.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.where);
        EXPECT_TRUE(q.prepare(sql))
            << q.lastError().text().toStdString() << " " << sql.toStdString();
        // Parameters are bound by position, in the order the translation lists them.
        for (const QVariant& p : t.parametros)
            q.addBindValue(p);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
        std::set<int> ids;
        while (q.next()) {
            const int id = q.value(0).toInt();
            bool sigue = true;
            // A row is kept only if every pending formula selects its record; the && stops
            // evaluating after the first one that fails.
            for (const auto& p : pendientes)
                sigue = sigue && p.Selecciona(registros_.at(id));
            if (sigue) ids.insert(id);
        }
        return ids;
    }

private:
    void Ejecutar(const char* sql) {
        QSqlQuery q(QSqlDatabase::database(conexion_));
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
    }

    QString conexion_;
    std::shared_ptr<motor::Esquema> esquema_;
    std::map<int, motor::Registro> registros_;
};

// Lines of a fixture file beside the tests, without comments and blank lines.
inline QStringList LineasFixture(const QString& relativa) {
    // RP_DIR_FUENTES, a macro, gives the base folder; the relative path is joined to it with "/".
    QFile f(QString::fromUtf8(RP_DIR_FUENTES) + QStringLiteral("/") + relativa);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relativa.toStdString();
    QStringList lineas;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        QString s = l;
        // The trailing \r is cut so files with CRLF line ends split into the same lines.
        if (s.endsWith(u'\r')) s.chop(1);
        // Only lines starting with '#' in the first column count as comments; an indented '#' line
        // is kept.
        if (!s.trimmed().isEmpty() && !s.startsWith(u'#')) lineas << s;
    }
    return lineas;
}

} // namespace pruebas_formula
