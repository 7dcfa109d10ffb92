// Schema tests and column addition on the embedded store.
#include "ApoyoClaves.h"

#include <QFile>

namespace {

using claves::PruebaClaves;

TEST_F(PruebaClaves, ExisteTablaDBSinImportarMayusculas) {
    DB_Dll& db = AbrirPrincipal();
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("ta_x")));
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral(" TA_X ")));
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("v_ma_articulos")));
    EXPECT_FALSE(db.ExisteTablaDB(QStringLiteral("TA_NOEXISTE")));
    EXPECT_FALSE(db.ExisteTablaDB(QString()));
}

TEST_F(PruebaClaves, ExisteTablaDBDeUsuarios) {
    claves::CrearBase(carpeta, QStringLiteral("Usuarios"),
                      {QStringLiteral("CREATE TABLE TA_USUARIOS (NOMBRE TEXT COLLATE SQLSERVER)")});
    DB_Dll& db = gDBPrincipal();
    db.gServidor = QStringLiteral("(local)");
    db.gDBName = QStringLiteral("Usuarios");
    db.OpenServerADODB(false, 3, QString(), false);
    ASSERT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("ta_usuarios")));
    EXPECT_FALSE(db.ExisteTablaDB(QStringLiteral("ta_usuario")));
}

TEST_F(PruebaClaves, ExisteCampoDB) {
    DB_Dll& db = AbrirPrincipal();
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("TA_X"), QStringLiteral("Nombre")));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("ta_x"), QStringLiteral(" NOMBRE ")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("TA_X"), QStringLiteral("OBS")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("TA_Z"), QStringLiteral("Nombre")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("TA_NOEXISTE"), QStringLiteral("Codigo")));
}

TEST_F(PruebaClaves, AddFieldEnviaElTextoYAgregaLaColumna) {
    DB_Dll& db = AbrirPrincipal();
    db.AddField(QStringLiteral("TA_Z"), QStringLiteral("OBS"), QStringLiteral("varchar(50)"), true);
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("ALTER TABLE dbo.TA_Z ADD OBS varchar(50) Null "));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("TA_Z"), QStringLiteral("OBS")));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("ta_z"), QStringLiteral("obs")));

    // The table's own blanks stay in the table clause; the constraint uses trimmed names.
    db.AddField(QStringLiteral(" TA_Z "), QStringLiteral("ACTIVO"), QStringLiteral("bit"), false,
                0);
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("ALTER TABLE dbo. TA_Z  ADD ACTIVO bit Not Null  CONSTRAINT "
                             "DF_TA_Z_ACTIVO DEFAULT (0)"));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("TA_Z"), QStringLiteral("ACTIVO")));
    EXPECT_EQ(db.DatosTabla(QStringLiteral("TA_Z"), QStringLiteral("A"), QStringLiteral("ACTIVO"))
                  .toString(),
              QStringLiteral("0"));

    // A text default comes with its quotes.
    db.AddField(QStringLiteral("TA_Z"), QStringLiteral("ESTADO"), QStringLiteral("varchar(1)"),
                true, QStringLiteral("'N'"));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("ALTER TABLE dbo.TA_Z ADD ESTADO varchar(1) Null  CONSTRAINT "
                             "DF_TA_Z_ESTADO DEFAULT ('N')"));
    EXPECT_EQ(db.DatosTabla(QStringLiteral("TA_Z"), QStringLiteral("A"), QStringLiteral("ESTADO"))
                  .toString(),
              QStringLiteral("N"));
}

// A name, type or default that could carry more SQL goes to the error box, not to the database.
TEST_F(PruebaClaves, AddFieldRechazaTextoQueNoEsNombreTipoNiConstante) {
    DB_Dll& db = AbrirPrincipal();
    struct Caso {
        QString tabla, campo, tipo;
        QVariant defecto;
    };
    const std::vector<Caso> casos = {
        {"TA_Z; DROP TABLE TA_Z", "C1", "int", QVariant()},
        {"TA_Z", "C1 int; DROP TABLE TA_Z; --", "int", QVariant()},
        {"TA_Z", "C1", "int; DROP TABLE TA_Z", QVariant()},
        {"TA_Z", "C1", "int", QStringLiteral("0); DROP TABLE TA_Z; --")},
        {"TA_Z", "C1", "varchar(5)", QStringLiteral("'a'); DROP TABLE TA_Z; --'")},
        // A second statement needs no ";": the batch is also cut before DELETE.
        {"TA_Z", "C1", "INT DELETE FROM TA_Z WHERE Codigo IS", QVariant()},
        {"TA_Z", "C1", "varchar(5) UPDATE TA_Z SET Codigo = 'B'", QVariant()},
        {"TA_Z", "C1", "decimal(18,2) (", QVariant()},
        // Brackets that do not close where the name ends.
        {"[TA_Z", "C1", "int", QVariant()},
        {"TA_Z", "C1]", "int", QVariant()},
    };
    for (const Caso& c : casos) {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("(5)"), plataforma::vbAbort);
        db.AddField(c.tabla, c.campo, c.tipo, true, c.defecto);
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_TRUE(avisos.Vistos()[0].titulo.contains(QStringLiteral("errAddField")));
    }
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("TA_Z")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("TA_Z"), QStringLiteral("C1")));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db), QString());
    EXPECT_EQ(db.DatosTabla(QStringLiteral("TA_Z"), QStringLiteral("A"), QStringLiteral("Codigo"))
                  .toString(),
              QStringLiteral("A"));
    // The shapes of a type that stay allowed.
    int n = 0;
    for (const char* tipo : {"int", "varchar(50)", "decimal(18, 2)", "NUMERIC (9)"}) {
        const QString campo = QStringLiteral("C_%1").arg(++n);
        db.AddField(QStringLiteral("TA_Z"), campo, QString::fromLatin1(tipo), true);
        EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("TA_Z"), campo)) << tipo;
    }
}

// On a connection opened by OpenLocalADODB gDBName is the file's path, not the catalog.
TEST_F(PruebaClaves, ExisteCampoDBEnUnaBaseLocal) {
    DB_Dll& db = gDBPrincipal();
    db.gProveedor = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    db.gDBName = carpeta.Archivo(QStringLiteral("datos/Claves.sqlite"));
    db.OpenLocalADODB();
    ASSERT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("TA_X"), QStringLiteral("Nombre")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("TA_X"), QStringLiteral("OBS")));
}

TEST_F(PruebaClaves, VerCampoDBDiceSiLaColumnaExisteDespues) {
    DB_Dll& db = AbrirPrincipal();
    const QString tz = QStringLiteral("TA_Z");
    // Missing table: nothing added, and the column does not exist.
    EXPECT_FALSE(db.VerCampoDB(QStringLiteral("TA_NOEXISTE"), QStringLiteral("OBS"), true,
                               QStringLiteral("int"), true));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db), QString());
    // Existing column: nothing added.
    EXPECT_TRUE(db.VerCampoDB(tz, QStringLiteral("codigo"), true, QStringLiteral("int"), true));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db), QString());
    // Missing column without Agregar.
    EXPECT_FALSE(db.VerCampoDB(tz, QStringLiteral("OBS"), false, QStringLiteral("int"), true));
    // Added.
    EXPECT_TRUE(db.VerCampoDB(tz, QStringLiteral("OBS"), true, QStringLiteral("int"), true));
    EXPECT_TRUE(db.ExisteCampoDB(tz, QStringLiteral("OBS")));
    // The addition fails (a NOT NULL column without default on a table with rows): False.
    EXPECT_FALSE(db.VerCampoDB(tz, QStringLiteral("OTRA"), true, QStringLiteral("int"), false));
    EXPECT_FALSE(db.ExisteCampoDB(tz, QStringLiteral("OTRA")));
}

TEST_F(PruebaClaves, EnOracleTodaColumnaExiste) {
    DB_Dll& db = AbrirPrincipal();
    DB_Dll otra; // never opened: Oracle's answer needs no connection
    db.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    EXPECT_TRUE(otra.ExisteCampoDB(QStringLiteral("TA_X"), QStringLiteral("NOEXISTE")));
    EXPECT_TRUE(!otra.gCnn || otra.gCnn->State() == ado::adStateClosed);
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("TA_NOEXISTE"), QStringLiteral("X")));
    // So VerCampoDB never adds a column there.
    EXPECT_TRUE(db.VerCampoDB(QStringLiteral("TA_Z"), QStringLiteral("NUEVA"), true,
                              QStringLiteral("int"), true));
    db.gProveedor = QStringLiteral("SQLOLEDB");
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("TA_Z"), QStringLiteral("NUEVA")));
}

// Errors of the schema tests go to the main instance's error box with routine VerificaCampos.
TEST_F(PruebaClaves, ErrorDelEsquemaVaALaCajaDeErrores) {
    AbrirPrincipal();
    DB_Dll cerrada; // its connection was never opened
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QString(), plataforma::vbAbort);
    EXPECT_FALSE(cerrada.ExisteTablaDB(QStringLiteral("TA_X")));
    ASSERT_EQ(avisos.Vistos().size(), 1u);
    EXPECT_TRUE(avisos.Vistos()[0].titulo.contains(QStringLiteral("VerificaCampos")));
    EXPECT_TRUE(
        avisos.Vistos()[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")));
}

} // namespace
