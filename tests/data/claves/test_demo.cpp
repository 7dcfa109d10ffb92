// The lookups on the demo company database: the text they send and the rows they find there,
// for an administrator and for a restricted user.
#include "ApoyoClaves.h"
#include "demo/GeneradorDemo.h"
#include "tests/comun/BaseDemo.h"

namespace {

class LookupsDemo : public pruebas::DemoAdministrador {
protected:
    void SetUp() override {
        // Both values are set before the base SetUp runs, so that setup always starts with no
        // current user and the confidentiality flag off.
        UsuarioActual.clear();
        SSConfidencialidad = false;
        pruebas::DemoAdministrador::SetUp();
    }

    // The main connection, for an administrator or a restricted user.
    static DB_Dll& Abrir(bool administrador) {
        // gDBPrincipal hands back one shared connection, so setting gEsAdmin here changes who
        // every later lookup in the same test runs as.
        DB_Dll& db = gDBPrincipal();
        db.gEsAdmin = administrador;
        return db;
    }

    // One value read directly, to compare the lookups with.
    static QVariant Leer(DB_Dll& db, const QString& sql) {
        ado::RecordsetPtr rs;
        db.AbrirRecordset(sql, rs);
        // An empty recordset is recorded as a failure without stopping the test, and the empty
        // QVariant returned next keeps the caller from reading a row that is not there.
        EXPECT_FALSE(rs->BOF()) << sql.toStdString();
        return rs->BOF() ? QVariant() : (*rs)[0];
    }
};

TEST_F(LookupsDemo, UsuariosYAdministrador) {
    DB_Dll& db = Abrir(true);
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("ta_usuarios")));
    EXPECT_EQ(db.DatosTabla(QStringLiteral("ta_usuarios"),
                            QString::fromLatin1(demo::UsuarioAdministrador),
                            QStringLiteral("Administrador"), QStringLiteral("nombre"), 8, QString(),
                            true, false)
                  .toString(),
              QStringLiteral("1"));
    // The exact text is compared, spacing included: this form has one space between TOP 1 and *,
    // where the lookups further down have two, so any change to the generated whitespace breaks
    // these checks.
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE "
                             "LTRIM(RTRIM(nombre)) ='ADMIN' "));
    EXPECT_EQ(db.DatosTabla(QStringLiteral("ta_usuarios"),
                            QString::fromLatin1(demo::UsuarioRestringido),
                            QStringLiteral("Administrador"), QStringLiteral("nombre"))
                  .toString(),
              QStringLiteral("0"));
    // A key with no row gives an empty string, not "0", so a caller can tell a missing user from a
    // non-administrator.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("ta_usuarios"), QStringLiteral("NADIE"),
                            QStringLiteral("Administrador"), QStringLiteral("nombre"))
                  .toString(),
              QString());
    // Compared without trimming: trailing blanks and letter case ignored, as SQL Server.
    EXPECT_TRUE(db.ExisteEnTablaST(QStringLiteral("TA_USUARIOS"), QStringLiteral("admin  "),
                                   QStringLiteral("NOMBRE")));
}

TEST_F(LookupsDemo, ArticulosPorCodigoFechaYNumero) {
    DB_Dll& db = Abrir(true);
    const QString codigo =
        Leer(db, QStringLiteral("SELECT MIN(IDARTICULO) FROM V_MA_ARTICULOS")).toString();
    const QString descripcion =
        Leer(db, QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE IDARTICULO = ") +
                     db.SQLValue(codigo).toString())
            .toString();
    // Checked after both reads, because Leer has already flagged an empty view; trimming also
    // rejects a code made only of blanks.
    ASSERT_FALSE(codigo.trimmed().isEmpty());

    // Codes are right-aligned: the trimmed key finds the row through LTRIM(RTRIM(…)).
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("V_MA_ARTICULOS"), codigo.trimmed(),
                                 QStringLiteral("IDARTICULO")));
    // The statement carries the trimmed key, so a stored code such as "   12" is sent as ='12' and
    // matched against LTRIM(RTRIM(IDARTICULO)).
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE "
                             "LTRIM(RTRIM(IDARTICULO)) ='") +
                  codigo.trimmed() + QLatin1Char('\''));
    EXPECT_EQ(db.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), codigo, QStringLiteral("DESCRIPCION"),
                            QStringLiteral("IDARTICULO"))
                  .toString(),
              descripcion);
    // The same lookup with the seventh argument set to false must return the same description.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), codigo, QStringLiteral("DESCRIPCION"),
                            QStringLiteral("IDARTICULO"), 8, QString(), false)
                  .toString(),
              descripcion);

    // A date key typed day first.
    const QDate alta = QDate::fromString(
        Leer(db, QStringLiteral("SELECT FECHA_ALTA FROM V_MA_ARTICULOS WHERE IDARTICULO = ") +
                     db.SQLValue(codigo).toString())
            .toString()
            .left(10),
        Qt::ISODate);
    ASSERT_TRUE(alta.isValid());
    // FECHA_ALTA is read as text and cut to its first ten characters so ISO parsing works:
    // "2020-03-05 00:00:00" gives "2020-03-05". It is then typed as "05/03/2020" with type 7.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("V_MA_ARTICULOS"),
                                 alta.toString(QStringLiteral("dd/MM/yyyy")),
                                 QStringLiteral("FECHA_ALTA"), nullptr, 7));
    // A date key is sent back in ISO form and compared with FECHA_ALTA directly, without
    // LTRIM(RTRIM(…)).
    EXPECT_EQ(
        AccesoPruebasClaves::Ultima(db),
        QStringLiteral("SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE FECHA_ALTA = '") +
            alta.toString(Qt::ISODate) + QStringLiteral("' "));

    // A number key, written with "." whatever the locale.
    const double costo = Leer(db, QStringLiteral("SELECT COSTO FROM V_MA_ARTICULOS WHERE "
                                                 "IDARTICULO = ") +
                                      db.SQLValue(codigo).toString())
                             .toDouble();
    // This locale writes decimals with a comma. QString::number always writes a ".", so the lookup
    // must not re-read the key through the default locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    // Here the search runs the other way: it matches on COSTO and returns IDARTICULO. The extra
    // condition pins the row to this article in case another one has the same cost, and 'g' with
    // 17 digits keeps the double exact.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), QString::number(costo, 'g', 17),
                            QStringLiteral("IDARTICULO"), QStringLiteral("COSTO"), 5,
                            QStringLiteral("IDARTICULO = ") + db.SQLValue(codigo).toString())
                  .toString(),
              codigo);
    // The C locale is restored so later tests do not inherit the comma separator.
    QLocale::setDefault(QLocale::c());

    // The highest code of the article view, as a number.
    const QString mayor =
        Leer(db, QStringLiteral("SELECT MAX(IDARTICULO) FROM V_MA_ARTICULOS")).toString();
    // The maximum and minimum come back as doubles, so they are compared with the padded text
    // codes trimmed and converted to numbers.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")),
              QVariant(mayor.trimmed().toDouble()));
    EXPECT_EQ(db.BuscaMinimo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")),
              QVariant(codigo.trimmed().toDouble()));
}

TEST_F(LookupsDemo, UnidadDeNegocioComoLaLeeLaCarga) {
    DB_Dll& db = Abrir(true);
    ado::RecordsetPtr rs;
    // The found row is left in rs, so its other columns can be read without a second query.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), QStringLiteral("0002"),
                                 QStringLiteral("codigo"), &rs, 8, QString(), true));
    EXPECT_EQ((*rs)[QStringLiteral("descripcion")].toString(), QStringLiteral("Sucursal Rosario"));
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), QStringLiteral("0009"),
                                  QStringLiteral("codigo"), &rs, 8, QString(), true));
}

// For a restricted user the statement goes to the restricted view; "@admin_" asks for the
// real one.
TEST_F(LookupsDemo, UsuarioRestringidoLeeLasVistasRestringidas) {
    // The connection is switched to a restricted user before any read, so the lookups below go
    // through the restricted views.
    DB_Dll& db = Abrir(false);
    // The "@Admin_" prefix reaches the real view even for this user, so the test can pick one
    // confidential family and one visible family.
    const QString confidencial =
        Leer(db, QStringLiteral("SELECT MIN(IDFAMILIA) FROM @Admin_V_TA_FAMILIAS WHERE "
                                "CONFIDENCIAL <> 0"))
            .toString();
    const QString visible =
        Leer(db, QStringLiteral("SELECT MIN(IDFAMILIA) FROM @Admin_V_TA_FAMILIAS WHERE "
                                "CONFIDENCIAL = 0"))
            .toString();
    ASSERT_FALSE(visible.isEmpty());
    ASSERT_FALSE(confidencial.isEmpty());
    EXPECT_TRUE(
        db.ExisteEnTabla(QStringLiteral("V_TA_FAMILIAS"), visible, QStringLiteral("IDFAMILIA")));
    // For the restricted user the same view name is sent as SS_V_TA_FAMILIAS.
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT TOP 1  * FROM SS_V_TA_FAMILIAS with(nolock)  WHERE "
                             "LTRIM(RTRIM(IDFAMILIA)) ='") +
                  visible.trimmed() + QLatin1Char('\''));
    // The confidential family cannot be seen through the restricted view.
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("V_TA_FAMILIAS"), confidencial,
                                  QStringLiteral("IDFAMILIA")));
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("@admin_V_TA_FAMILIAS"), confidencial,
                                 QStringLiteral("IDFAMILIA")));
    // With "@admin_" the prefix is dropped and the real view is queried. The prefix is matched in
    // either letter case, since "@Admin_" and "@admin_" both work.
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT TOP 1  * FROM V_TA_FAMILIAS with(nolock)  WHERE "
                             "LTRIM(RTRIM(IDFAMILIA)) ='") +
                  confidencial.trimmed() + QLatin1Char('\''));
}

} // namespace
