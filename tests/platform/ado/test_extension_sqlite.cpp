// The loadable extension: another SQLite program, with nothing of ours but the library,
// reads the store's views and compares as the store does.
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QStringList Filas(sqlite3* db, const char* sql) {
    QStringList filas;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        return filas;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList columnas;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            columnas << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        filas << columnas.join(u'|');
    }
    sqlite3_finalize(st);
    return filas;
}

// Opens a database and loads the extension into it; the error text, or empty.
QString Cargar(sqlite3* db, const QString& biblioteca) {
    if (sqlite3_enable_load_extension(db, 1) != SQLITE_OK) return QStringLiteral("no loading");
    char* error = nullptr;
    // The entry point is found from the library's name, as ".load" does.
    const int rc = sqlite3_load_extension(db, biblioteca.toUtf8().constData(), nullptr, &error);
    const QString texto = rc == SQLITE_OK ? QString() : QString::fromUtf8(error ? error : "?");
    sqlite3_free(error);
    return texto;
}

} // namespace

TEST(ExtensionSqlite, OtroProgramaLeeLasVistasConLaColacion) {
    const QString biblioteca = QStringLiteral(RP_DIR_BINARIOS "/librp_sqlserver.so");
    ASSERT_TRUE(QFileInfo::exists(biblioteca)) << "build the rp_sqlserver target";
    QTemporaryDir dir;
    const QByteArray archivo = QFile::encodeName(dir.filePath(QStringLiteral("BASE.sqlite")));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.constData(), &db), SQLITE_OK);
    ASSERT_EQ(Cargar(db, biblioteca), QString());
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE T (CODIGO TEXT COLLATE SQLSERVER, FECHA TEXT);"
                           "INSERT INTO T VALUES ('abc ', '2026-03-01'), ('ÁRBOL', '2026-03-02');"
                           "CREATE VIEW V AS SELECT CODIGO FROM T WHERE CODIGO = 'ABC'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Another program: without the extension the view cannot be read.
    ASSERT_EQ(sqlite3_open(archivo.constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_NE(sqlite3_prepare_v2(db, "SELECT * FROM V", -1, &st, nullptr), SQLITE_OK);
    sqlite3_finalize(st);
    ASSERT_EQ(Cargar(db, biblioteca), QString());
    EXPECT_EQ(Filas(db, "SELECT CODIGO FROM V"), QStringList{"abc "});
    EXPECT_EQ(Filas(db, "SELECT len(CODIGO), year(FECHA), 'árbol' = CODIGO FROM T ORDER BY FECHA"),
              (QStringList{"3|2026|0", "5|2026|1"}));
    EXPECT_EQ(Filas(db, "SELECT count(*) FROM T WHERE CODIGO LIKE 'á%'"), QStringList{"1"});
    EXPECT_EQ(Filas(db, "SELECT getdate() IS NOT NULL"), QStringList{"1"});
    sqlite3_close(db);
}
