// The demo company database, read and run through the ADO-shaped layer as the program does:
// every fixed statement the program sends finds its objects and columns (and rows where the
// program expects rows), the restricted views hide what they must, the content keeps the
// conventions the filters rely on, and the two statistics procedures rebuild daily and
// monthly statistics that add up to the movements.
#include "demo/GeneradorDemo.h"
#include "platform/ado/Ado.h"
#include "platform/util/Utilidades.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

using plataforma::ErrorVB;

// Passed as the end date of every demo built here, so counts that depend on the range hold in each
// test: 2024-04 through 2026-03 gives the 24 distinct months checked below, and 2024-04-01 to
// 2026-03-15 spans 714 days counted inclusively, inside the 700 to 760 bound on dollar quotes.
const QDate kHasta(2026, 3, 15); // the demo's purchases end here: 2024-04-01 .. 2026-03-15

// The same name fills Database, UId and Pwd, so "DEMO" yields Database =DEMO;UId=DEMO;Pwd=DEMO;
// and "ZR_MIRADORES_KX" opens the statistics base under that same name.
QString Cadena(const QString& base) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =%1;UId=%1;Pwd=%1;").arg(base);
}

// A program folder holding a freshly built default demo.
struct DemoConstruida {
    // Declared before cn, so the folder is constructed first and destroyed last, after the
    // connection has been released.
    pruebas::CarpetaProgramaTemporal carpeta;
    ado::ConnectionPtr cn;

    // Builds the demo into the temporary folder and opens it. A failed build records a non-fatal
    // failure carrying the generator's message and leaves ok false and cn null. Callers therefore
    // assert ok before they touch cn.
    explicit DemoConstruida(int escala = 1) {
        demo::OpcionesDemo op;
        op.escala = escala;
        op.hasta = kHasta;
        QString error;
        // CrearDemo fills error on failure and resumen with the counts and dates of what it
        // generated. The resumen counts are checked by EscribeLasDosBasesEnLaCarpetaDatos.
        ok = demo::CrearDemo(carpeta.Ruta(), op, &error, &resumen);
        EXPECT_TRUE(ok) << error.toStdString();
        if (ok) {
            cn = ado::Connection::Crear();
            cn->Open(Cadena(QStringLiteral("DEMO")));
        }
    }
    // The default member initializer runs before the constructor body, even though the field is
    // declared below the constructor. So ok is false until CrearDemo reports success.
    bool ok = false;
    demo::ResumenDemo resumen;
};

// Turns an ErrorVB into a non-fatal test failure that shows the statement and the error
// description, then returns null so that the test goes on. Every caller must therefore check for
// null before it uses the recordset.
ado::RecordsetPtr Ejecutar(const ado::ConnectionPtr& cn, const QString& sql) {
    try {
        return cn->Execute(sql);
    } catch (const ErrorVB& e) {
        ADD_FAILURE() << sql.toStdString() << "\n  -> " << e.Description.toStdString();
        return nullptr;
    }
}

// Returns -1 when the statement threw or produced no open recordset, as a write does. A check with
// EXPECT_GT(…, 0) therefore fails on errors as well as on empty results. A check with EXPECT_EQ(…,
// 0) passes only when the statement ran and found no row.
long Filas(const ado::ConnectionPtr& cn, const QString& sql) {
    auto rs = Ejecutar(cn, sql);
    return rs && rs->State() == ado::adStateOpen ? rs->RecordCount() : -1;
}

QVariant Valor(const ado::ConnectionPtr& cn, const QString& sql, const QString& campo) {
    auto rs = Ejecutar(cn, sql);
    if (!rs || rs->State() != ado::adStateOpen || rs->EOF_()) return {};
    return rs->GetFields()[campo].Value();
}

// ---- The read-only part shares one demo ------------------------------------------------

class BaseDemo : public ::testing::Test {
protected:
    // One demo is built for the whole suite and shared by every BaseDemo test. A test here that
    // changes data has to undo it, as the family test does with its transaction. Tests that keep
    // their writes build their own DemoConstruida instead.
    static void SetUpTestSuite() { demo_ = new DemoConstruida(); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    // Stops each test at once when the shared build failed, rather than letting it use a null
    // connection.
    void SetUp() override { ASSERT_TRUE(demo_->ok); }
    const ado::ConnectionPtr& cn() const { return demo_->cn; }
    static DemoConstruida* demo_;
};
// Static member definition; null until SetUpTestSuite runs.
DemoConstruida* BaseDemo::demo_ = nullptr;

TEST_F(BaseDemo, EscribeLasDosBasesEnLaCarpetaDatos) {
    const QDir datos(demo_->carpeta.Archivo(QStringLiteral("datos")));
    EXPECT_TRUE(datos.exists(QStringLiteral("DEMO.sqlite")));
    EXPECT_TRUE(datos.exists(QStringLiteral("ZR_MIRADORES_KX.sqlite")));
    EXPECT_EQ(datos.entryList(QDir::Files).size(), 2); // no temporary file left behind
    // At scale 1 the demo holds 200 articles and 10000 voucher lines. Its purchases start
    // 2024-04-01, which with kHasta makes the two-year span that later tests count as 24 months.
    EXPECT_EQ(demo_->resumen.articulos, 200);
    EXPECT_EQ(demo_->resumen.renglones, 10000);
    EXPECT_EQ(demo_->resumen.desde, QDate(2024, 4, 1));
}

// Every statement below is one the program sends (as it reaches the database, for an
// administrator); each must run and return rows.
TEST_F(BaseDemo, SentenciasFijasDelProgramaDevuelvenFilas) {
    // The statements are written in the SQL Server dialect the program sends: TOP, with(nolock),
    // getDate(), dbo. and bracketed aliases. Other tests in this file query the same connection
    // with GLOB, substr and IFNULL, so the layer has to accept both.
    const QStringList sentencias = {
        // Administrator flag and login.
        "SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='ADMIN' ",
        "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN' AND (SISTEMA = 'du000ri' OR SISTEMA = "
        "'VEXO')",
        "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'OPERADOR' AND (SISTEMA = 'du000ri' OR "
        "SISTEMA = 'VEXO')",
        "Select * from ta_usuarios  with(nolock)  where Nombre = 'ADMIN'",
        // Configuration store and company data.
        "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'NOMBRE'",
        "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = "
        "'RkgVtas_SelectColsCpra'",
        "SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'TOPCONSART'",
        "SELECT TOP 1  * FROM v_ta_unidadNegocio with(nolock)  WHERE LTRIM(RTRIM(codigo)) "
        "='0001'",
        // Key lookups.
        "SELECT MAX(idarticulo) AS MAYOR FROM v_ma_articulos",
        "SELECT MIN(idarticulo) AS MENOR FROM V_MA_ARTICULOS  with(nolock) ",
        "SELECT TOP 1 * FROM V_TA_RUBROS with(nolock)  WHERE IDRUBRO ='0001' ",
        // Trace rows.
        "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM "
        "TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE "
        "(TA_TAREAS.USUARIO = 'ADMIN ') AND (TA_MENU.Proceso LIKE '%rp_tolvexa%')",
        "select  getDate() as fecha",
        // Report form lists.
        "SELECT NOMBRE FROM V_MA_PRECIOSCAB WHERE TIPOLISTA='V' ORDER BY NOMBRE ",
        "SELECT * FROM V_TA_UNIDADNEGOCIO ORDER BY CODIGO",
        // Field lookups of the report form.
        "SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA",
        "select IDCond_Cpra_Vta, descripcion, CantidadDias, porcrecargo from V_ta_cpra_vta "
        "order by porcrecargo desc",
        "select CODIGO, descripcion from TA_ESTADOS WHERE CODIGO <>'CODI' order by CODIGO ",
        // Lookups through the default query masks.
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE "
        "SUSPENDIDO = 0 ORDER BY DESCRIPCION",
        "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE "
        "Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
        "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE "
        "Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
        "SELECT TOP 1000 Nombre_y_Apellido,Domicilio,Localidad,Telefono FROM MA_CONTACTOS  "
        "with(nolock)  ORDER BY Nombre_y_Apellido",
        "SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES  with(nolock)  ORDER BY NOMBRE",
        "SELECT TOP 1000 NOMBRE,IDTECNICO FROM V_TA_TECNICOS  with(nolock)  ORDER BY NOMBRE",
        "SELECT TOP 1000 DESCRIPCION,CODIGO FROM V_MA_MANTENIMIENTOS  with(nolock)  ORDER BY "
        "DESCRIPCION",
        "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION",
        "SELECT TOP 1000 Descripcion,IdTarea FROM V_TA_Tareas  with(nolock)  ORDER BY "
        "Descripcion",
        "SELECT TOP 1000 Descripcion,Codigo FROM V_TA_UnidadNegocio  with(nolock)  ORDER BY "
        "Descripcion",
        "SELECT TOP 1000 Descripcion,IdDeposito FROM V_TA_DEPOSITO  with(nolock)  ORDER BY "
        "Descripcion",
        // Lookups without a mask: fixed column sets and the probe.
        "SELECT TOP 1000 Descripcion,Tipo,CodigoEstado FROM V_TA_STATUS  ORDER BY CodigoEstado",
        "SELECT TOP 1000 Descripcion,IdUnidad FROM V_TA_Unidad  ORDER BY IdUnidad",
        "SELECT TOP 1000 Descripcion,Unidad,IdDeposito FROM V_TA_DEPOSITO  ORDER BY IdDeposito",
        "select top 1 * from V_TA_RUBROS",
        "select top 1 * from TA_MONEDAS",
        // Lookups by table name (description, code).
        "select Razon_Social,CODIGO from VT_CLIENTES ",
        "select Razon_Social,CODIGO from VT_PROVEEDORES ",
        "select DESCRIPCION,CODIGO from V_TA_UNIDADNEGOCIO ",
        "select DESCRIPCION,IDCajas from V_TA_Cajas ",
        "select DESCRIPCION,IDDeposito from V_TA_Deposito ",
        "select NOMBRE,IDTecnico from V_TA_Tecnicos ",
        "select DESCRIPCION,IDTarea from V_TA_Tareas ",
        "select DESCRIPCION,IDUnidad from V_TA_Unidad ",
        "select DESCRIPCION,IDTIPO from V_TA_TipoArticulo ",
        "select DESCRIPCION,IDRubro from V_TA_Rubros ",
        "select DESCRIPCION,IDCOND_CPRA_VTA from V_TA_CPRA_VTA ",
        "select DESCRIPCION,IDDeposito from TA_Deposito ",
        "select DESCRIPCION,IDTIPO from TA_TipoArticulo ",
        "select DESCRIPCION,IDRubro from TA_Rubros ",
        "select NOMBRE,idvendedor from V_TA_VENDEDORES ",
        "select DESCRIPCION,IDARTICULO from V_MA_ARTICULOS ",
        "select DESCRIPCION,IDARTICULO from MA_ARTICULOS ",
        "select NOMBRE,NOMBRE from TA_USUARIOS ",
        "select DESCRIPCION,CODIGO from TA_MONEDAS ",
        "select DESCRIPCION,CODIGO from TA_ESTADOS ",
        "select Descripcion,Codigo from MA_CUENTAS ",
        // A statement of the caller's own, with articles replaced by the lookup view.
        "SELECT DESCRIPCION, IDARTICULO, PUNTOPEDIDO, Stock FROM VT_MA_ARTICULOS WHERE "
        "SUSPENDIDO = 0",
        // A re-query from a search box.
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE "
        "SUSPENDIDO = 0  and DESCRIPCION like '%aceite%oliva%' ORDER BY DESCRIPCION",
        // The families tree.
        "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM "
        "v_ta_familias a   Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) "
        "< Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] FROM "
        "dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
        // Choices of the tree dialog.
        "SELECT TOP 1  * FROM V_TA_FAMILIAS with(nolock)  WHERE LTRIM(RTRIM(IDFAMILIA)) ='0103'",
        "SELECT TOP 1  * FROM MA_POSICIONES with(nolock)  WHERE LTRIM(RTRIM(IDPOSICION)) ='A01'",
        "SELECT TOP 1  * FROM TA_CCOSTO with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='0201'",
        "SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='200001'",
        // Accounting objects that have restricted views.
        "SELECT * FROM MV_ASIENTOS",
        "SELECT * FROM AC_CUENTASDIARIO",
        "SELECT * FROM AC_CUENTASDIARIO_CCOSTO",
        "SELECT * FROM V_TA_CAJAS",
    };
    // Filas gives -1 on an error, so this one check rejects both a failing statement and one that
    // returns no row.
    for (const QString& s : sentencias)
        EXPECT_GT(Filas(cn(), s), 0) << s.toStdString();
}

// The settings the program reads at start-up and in the report, present in the demo.
TEST_F(BaseDemo, ClavesDeConfiguracionQueElProgramaLee) {
    // Maps each key to its expected VALOR. An empty expected value still needs a row, because the
    // EOF check below fails when the key has no row at all. QMap walks the keys in sorted order,
    // so the order of entries here does not matter.
    const QMap<QString, QString> claves = {
        {"NOMBRE", "Distribuidora La Pampeana S.A."},
        {"cuit", "30-71045632-8"},
        {"CONDIVAEMPRESA", "1"},
        {"NOM_PCLASE1", "Minorista"},
        {"NOM_PCLASE7", "Venta en línea"},
        {"NOM_PCLASE8", ""},
        {"RkgVtas_SelectColsCpra", "SI"},
        {"EstHorario", ""},
        {"TopConsArt", "1000"},
        {"MostrarStockenConsultas", "SI"},
        {"Stk_Nivel1", "32768"},
        {"Stk_Nivel4", "8421504"},
        {"CFondo", "12648447"},
        {"CLetra", "0"},
        {"UTILIZARFECHADIA", "NO"},
        {"UsaConsultaLike", "SI"},
        {"SS_CONFIDENCIALIDAD", "SI"},
        {"CONDICIONIVA_UN_0001", "1"},
        {"Top_Default", "1000"},
    };
    for (auto it = claves.begin(); it != claves.end(); ++it) {
        // The key is pasted into the quoted literal unescaped. None of the keys above contains a
        // quote.
        const QString sql = QStringLiteral("SELECT VALOR, valoraux FROM ta_configuracion "
                                           "with(nolock)  WHERE CLAVE = '%1'")
                                .arg(it.key());
        auto rs = Ejecutar(cn(), sql);
        ASSERT_TRUE(rs);
        // ASSERT ends the test at the first missing key, so a failure does not go on to read
        // fields from an empty recordset.
        ASSERT_FALSE(rs->EOF_()) << it.key().toStdString();
        // The statement selects VALOR and valoraux but reads "Valor" and "ValorAux", so the test
        // relies on field lookup by name ignoring case.
        EXPECT_EQ(rs->GetFields()["Valor"].Value().toString(), it.value())
            << it.key().toStdString();
        // No configuration key checked here carries an auxiliary value.
        EXPECT_EQ(rs->GetFields()["ValorAux"].Value().toString(), QString());
    }
    // "[FECHA DESDE]" is read with the whole statement upper-cased; the key is not set.
    EXPECT_EQ(Filas(cn(), "SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE "
                          "CLAVE = '[FECHA DESDE]'"),
              0);
}

TEST_F(BaseDemo, LaBaseDeEstadisticasGuardaSuTimeOut) {
    auto est = ado::Connection::Crear();
    est->Open(Cadena(QStringLiteral("ZR_MIRADORES_KX")));
    // The statistics base keeps its own TA_CONFIGURACION, separate from DEMO's. The key is asked
    // for once as 'TimeOut' and once as 'TIMEOUT', and both forms must find a row.
    EXPECT_EQ(Valor(est,
                    "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE "
                    "CLAVE = 'TimeOut'",
                    "VALOR")
                  .toString(),
              "120");
    EXPECT_EQ(Valor(est, "SELECT Grupo FROM TA_CONFIGURACION WHERE CLAVE = 'TIMEOUT'", "Grupo")
                  .toString(),
              "BaseDeDatos");
}

TEST_F(BaseDemo, UsuariosConClaveCodificadaYDerechos) {
    struct Caso {
        const char* nombre;
        const char* clave;
        int administrador;
        const char* unegocio;
        const char* sistema;
    };
    // Each user is paired with the program code it is stored under: the administrator under
    // "du000ri" and the restricted user under "VEXO". The login statement accepts either code, so
    // both users can log in to this program.
    const Caso casos[] = {
        {demo::UsuarioAdministrador, demo::ClaveAdministrador, 1, "0001", "du000ri"},
        {demo::UsuarioRestringido, demo::ClaveRestringido, 0, "0002", "VEXO"},
    };
    for (const Caso& c : casos) {
        // Same shape as the program's user lookup. The name comes from the demo's own constants
        // and is not escaped.
        auto rs = Ejecutar(cn(), QStringLiteral("Select * from ta_usuarios  with(nolock)  where "
                                                "Nombre = '%1'")
                                     .arg(c.nombre));
        ASSERT_TRUE(rs && !rs->EOF_()) << c.nombre;
        const QString guardada = rs->GetFields()["Password"].Value().toString();
        EXPECT_NE(guardada, QString::fromLatin1(c.clave)); // never stored in clear
        // The stored password has to decode back to the demo's published password through the same
        // utility the program uses.
        EXPECT_EQ(util::UtilidadesGlobal().Desencriptar(guardada), QString::fromLatin1(c.clave));
        EXPECT_EQ(rs->GetFields()["Administrador"].Value().toInt(), c.administrador);
        EXPECT_EQ(rs->GetFields()["UNegocio"].Value().toString(), c.unegocio);
        EXPECT_EQ(rs->GetFields()["SISTEMA"].Value().toString(), c.sistema);
    }
    // A user of another program of the suite is not accepted by this one.
    EXPECT_EQ(Filas(cn(), "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'CAJERO' AND (SISTEMA = "
                          "'du000ri' OR SISTEMA = 'VEXO')"),
              0);
}

// For a user who is not an administrator the program reads the SS_ views in place of their
// base objects: same columns, the confidential rows left out.
TEST_F(BaseDemo, VistasRestringidasOcultanLoConfidencial) {
    // Pairs each base object with its restricted view. The restricted name is not always SS_ plus
    // the base name, as the last pair shows.
    const QList<QPair<QString, QString>> pares = {
        {"MA_CUENTAS", "SS_MA_CUENTAS"},
        {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO"},
        {"MV_ASIENTOS", "SS_MV_ASIENTOS"},
        {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS"},
        {"V_TA_CAJAS", "SS_V_TA_CAJAS"},
        {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO"},
        {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO"},
    };
    // For each pair, the base must hold both confidential and other rows, because visible rows are
    // required to be more than none and fewer than all.
    for (const auto& [base, restringida] : pares) {
        const long todas = Filas(cn(), "SELECT * FROM " + base);
        const long visibles = Filas(cn(), "SELECT * FROM " + restringida);
        EXPECT_GT(visibles, 0) << restringida.toStdString();
        EXPECT_LT(visibles, todas) << restringida.toStdString();
        // The statement must run and return 0, not -1, so each restricted view must itself expose
        // the CONFIDENCIAL column.
        EXPECT_EQ(Filas(cn(), "SELECT * FROM " + restringida + " WHERE CONFIDENCIAL <> 0"), 0);
        auto a = Ejecutar(cn(), "SELECT TOP 1 * FROM " + base);
        auto b = Ejecutar(cn(), "SELECT TOP 1 * FROM " + restringida);
        ASSERT_TRUE(a && b);
        // TOP 1 * is compared only by column count here. The article test further down also
        // compares column names position by position.
        EXPECT_EQ(a->GetFields().Count(), b->GetFields().Count()) << restringida.toStdString();
    }
    // Statements as rewritten for a restricted user.
    const QStringList sentencias = {
        "SELECT TOP 1000 DESCRIPCION,CODIGO FROM SS_MA_CUENTAS  with(nolock)  ORDER BY "
        "DESCRIPCION",
        "SELECT TOP 1000 Descripcion,IdDeposito FROM SS_V_TA_DEPOSITO  with(nolock)  ORDER BY "
        "Descripcion",
        "SELECT SS_MA_CUENTAS.CODIGO, SS_MA_CUENTAS.DESCRIPCION FROM VT_RankingConsumo r JOIN "
        "SS_MA_CUENTAS ON SS_MA_CUENTAS.CODIGO = r.CUENTA",
    };
    for (const QString& s : sentencias)
        EXPECT_GT(Filas(cn(), s), 0) << s.toStdString();
}

// Every table and field the report formulas and templates name, joined as a report reads
// them.
TEST_F(BaseDemo, CamposDelReporteExisten) {
    // The first statement inner-joins every object a report names, so Filas>0 only needs one
    // ranking row for which every join matches. Monthly FECHA values are compared in M/YYYY form
    // without a leading zero, such as '1/2026'.
    const QStringList sentencias = {
        "SELECT VT_RankingConsumo.FECHA, VT_RankingConsumo.IDARTICULO, VT_RankingConsumo.CUENTA, "
        "VT_RankingConsumo.CUENTAPROVEEDOR, VT_RankingConsumo.IDVENDEDOR, "
        "VT_RankingConsumo.UNEGOCIO, VT_RankingConsumo.CONSUMO, VT_RankingConsumo.VALORCOSTO, "
        "VT_RankingConsumo.VALORVENTA, VT_RankingConsumo.ARTCOTIZACION, "
        "VT_RankingConsumo.ARTMONEDA, V_MA_ARTICULOS.DESCRIPCION, V_MA_ARTICULOS.CODIGOBARRA, "
        "V_MA_ARTICULOS.IDUNIDAD, V_MA_ARTICULOS.IDRUBRO, V_TA_Rubros.Descripcion, "
        "V_MA_ARTICULOS.IDTIPO, V_TA_TipoArticulo.Descripcion, V_MA_ARTICULOS.IDFAMILIA, "
        "V_MA_ARTICULOS.PRESENTACION, V_MA_ARTICULOS.DESCRIPABREV, "
        "V_MA_ARTICULOS.CodigoBarraDun, V_MA_ARTICULOS.CodigoArtProveedor, "
        "V_MA_ARTICULOS.CUENTAPROVEEDOR, V_MA_ARTICULOS.idvendedor, V_MA_ARTICULOS.PRECIO1, "
        "V_MA_ARTICULOS.PRECIO8, MA_CUENTAS.DESCRIPCION, ma_cuentasadic.PROVINCIA, "
        "ma_cuentasadic.ZONA, V_TA_VENDEDORES.Nombre, TA_MONEDAS.DESCRIPCION, "
        "V_TA_UNIDADNEGOCIO.DESCRIPCION, Vt_Proveedores.RAZON_SOCIAL "
        "FROM VT_RankingConsumo "
        "JOIN V_MA_ARTICULOS ON V_MA_ARTICULOS.IDARTICULO = VT_RankingConsumo.IDARTICULO "
        "JOIN V_TA_Rubros ON V_TA_Rubros.IDRUBRO = V_MA_ARTICULOS.IDRUBRO "
        "JOIN V_TA_TipoArticulo ON V_TA_TipoArticulo.IDTIPO = V_MA_ARTICULOS.IDTIPO "
        "JOIN MA_CUENTAS ON MA_CUENTAS.CODIGO = VT_RankingConsumo.CUENTA "
        "JOIN ma_cuentasadic ON ma_cuentasadic.CODIGO = VT_RankingConsumo.CUENTA "
        "JOIN V_TA_VENDEDORES ON V_TA_VENDEDORES.IDVENDEDOR = VT_RankingConsumo.IDVENDEDOR "
        "JOIN TA_MONEDAS ON TA_MONEDAS.CODIGO = VT_RankingConsumo.ARTMONEDA "
        "JOIN V_TA_UNIDADNEGOCIO ON V_TA_UNIDADNEGOCIO.CODIGO = VT_RankingConsumo.UNEGOCIO "
        "JOIN Vt_Proveedores ON Vt_Proveedores.CODIGO = V_MA_ARTICULOS.CUENTAPROVEEDOR",
        "SELECT v_ma_precios.PRECIO2 FROM VT_RankingConsumo JOIN v_ma_precios ON "
        "v_ma_precios.IDARTICULO = VT_RankingConsumo.IDARTICULO WHERE v_ma_precios.NOMBRE = "
        "'MAYORISTAS'",
        "SELECT VT_FAMILIAS_NIVELES.IdFAMILIA, VT_FAMILIAS_NIVELES.DESCRIPCION FROM "
        "VT_RankingConsumo JOIN V_MA_ARTICULOS ON V_MA_ARTICULOS.IDARTICULO = "
        "VT_RankingConsumo.IDARTICULO JOIN VT_FAMILIAS_NIVELES ON "
        "VT_FAMILIAS_NIVELES.IDFAMILIAARTICULO = V_MA_ARTICULOS.IDFAMILIA WHERE "
        "VT_FAMILIAS_NIVELES.NIVEL = 2",
        "SELECT CUENTA, FECHA, CONSUMO, VALORCOSTO, VALORVENTA FROM VT_RankingConsumo_Cliente",
        "SELECT FECHA FROM VT_RankingConsumoMes WHERE FECHA = '1/2026' or FECHA = '2/2026' or "
        "FECHA = '3/2026' ",
        "SELECT CUENTA FROM VT_RankingConsumo_ClienteMes WHERE FECHA = '12/2025'",
        "SELECT * FROM VT_RankingConsumo WHERE UNEGOCIO = '0001'  OR UNEGOCIO = '0003' ",
    };
    for (const QString& s : sentencias)
        EXPECT_GT(Filas(cn(), s), 0) << s.toStdString();
}

// What the filters compare untrimmed and what the value columns compute.
TEST_F(BaseDemo, ConvencionesDeCodigosFechasYSignos) {
    struct Caso {
        const char* descripcion;
        // A statement that fails gives -1 from Filas, which also breaks the EXPECT_EQ against 0
        // below.
        const char* sentencia; // counts the rows that break the convention
    };
    // Article codes are 25 characters wide and right-aligned behind leading blanks, like the
    // padded codes written by the later tests. Family codes take two characters per level, so '01'
    // is level 1, '0103' level 2 and '010302' level 3, and every article must sit at level 3.
    // Monthly FECHA must equal MES/ANIO, such as '3/2026', never '03/2026'.
    const Caso casos[] = {
        {"artículos de 25 caracteres", "SELECT * FROM MA_ARTICULOS WHERE length(IDARTICULO) <> 25 "
                                       "OR substr(IDARTICULO, 1, 1) <> ' '"},
        {"rubros de cuatro dígitos",
         "SELECT * FROM V_TA_RUBROS WHERE IDRUBRO NOT GLOB '[0-9][0-9][0-9][0-9]'"},
        {"marcas de cuatro dígitos",
         "SELECT * FROM V_TA_TipoArticulo WHERE IDTIPO NOT GLOB '[0-9][0-9][0-9][0-9]'"},
        {"vendedores de cuatro dígitos",
         "SELECT * FROM V_TA_VENDEDORES WHERE IDVENDEDOR NOT GLOB '[0-9][0-9][0-9][0-9]'"},
        {"unidades de negocio de cuatro dígitos",
         "SELECT * FROM V_TA_UNIDADNEGOCIO WHERE codigo NOT GLOB '[0-9][0-9][0-9][0-9]'"},
        {"cuentas de seis dígitos",
         "SELECT * FROM MA_CUENTAS WHERE CODIGO NOT GLOB '[12][0-9][0-9][0-9][0-9][0-9]'"},
        {"familias en tres niveles",
         "SELECT * FROM V_TA_FAMILIAS WHERE length(IDFAMILIA) <> 2 * NIVEL"},
        {"familia de cada artículo en el tercer nivel",
         "SELECT * FROM V_MA_ARTICULOS a LEFT JOIN V_TA_FAMILIAS f ON f.IDFAMILIA = a.IDFAMILIA "
         "WHERE f.NIVEL IS NULL OR f.NIVEL <> 3"},
        {"fechas ISO", "SELECT * FROM VT_RankingConsumo WHERE FECHA NOT GLOB "
                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'"},
        {"meses sin cero a la izquierda",
         "SELECT * FROM VT_RankingConsumoMes WHERE FECHA <> MES || '/' || ANIO OR FECHA LIKE '0%'"},
        {"cotización nunca 0 ni nula (diaria)",
         "SELECT * FROM VT_RankingConsumo WHERE ARTCOTIZACION IS NULL OR ARTCOTIZACION = 0"},
        {"cotización nunca 0 ni nula (mensual)",
         "SELECT * FROM VT_RankingConsumoMes WHERE ARTCOTIZACION IS NULL OR ARTCOTIZACION <= 0"},
        {"pesos a cotización 1",
         "SELECT * FROM VT_RankingConsumo WHERE ARTMONEDA = '1' AND ARTCOTIZACION <> 1"},
    };
    // Each entry counts the rows that break its convention, so any count other than 0 names the
    // broken convention in the failure message.
    for (const Caso& c : casos)
        EXPECT_EQ(Filas(cn(), c.sentencia), 0) << c.descripcion;

    // Default value columns: cost as stored, sale value negated by the report; both positive
    // for purchases, and a return has them both negative.
    auto rs = Ejecutar(cn(), "SELECT SUM(CONSUMO) AS C, SUM(VALORCOSTO) AS VC, "
                             "SUM(VALORVENTA*-1) AS VV FROM VT_RankingConsumo");
    ASSERT_TRUE(rs && !rs->EOF_());
    EXPECT_GT(rs->GetFields()["C"].Value().toDouble(), 0);
    EXPECT_GT(rs->GetFields()["VC"].Value().toDouble(), 0);
    EXPECT_GT(rs->GetFields()["VV"].Value().toDouble(), rs->GetFields()["VC"].Value().toDouble());
    // At least one purchase row must carry positive quantity and cost with a negative sale value.
    EXPECT_GT(Filas(cn(), "SELECT * FROM VT_RankingConsumo WHERE CONSUMO > 0 AND VALORCOSTO > 0 "
                          "AND VALORVENTA < 0"),
              0);
    // At least one return must have every sign flipped: negative quantity and cost with a positive
    // sale value.
    EXPECT_GT(Filas(cn(), "SELECT * FROM VT_RankingConsumo WHERE CONSUMO < 0 AND VALORCOSTO < 0 "
                          "AND VALORVENTA > 0"),
              0);
}

// The content a demonstration needs.
TEST_F(BaseDemo, ContenidoDeUnaEmpresaArgentina) {
    // Each row gives inclusive bounds on a row count; equal bounds, as in 3..3, ask for an exact
    // count.
    const struct {
        const char* descripcion;
        const char* sentencia;
        long minimo;
        long maximo;
    } casos[] = {
        {"tres unidades de negocio", "SELECT * FROM V_TA_UNIDADNEGOCIO", 3, 3},
        {"provincias y la fila CODI", "SELECT * FROM TA_ESTADOS", 25, 25},
        {"listas de venta además de la base", "SELECT * FROM V_MA_PRECIOSCAB WHERE TIPOLISTA='V'",
         2, 10},
        {"LISTA BASE", "SELECT * FROM V_MA_PRECIOSCAB WHERE NOMBRE = 'LISTA BASE'", 1, 1},
        {"artículos en dólares", "SELECT * FROM V_MA_ARTICULOS WHERE MONEDA = '2'", 1, 1000},
        {"algunos suspendidos", "SELECT * FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 1", 3, 20},
        {"un cliente dado de baja", "SELECT * FROM VT_CLIENTES WHERE Dada_De_Baja = 1", 1, 1},
        {"un proveedor dado de baja", "SELECT * FROM VT_PROVEEDORES WHERE Dada_De_Baja = 1", 1, 1},
        {"descripción con apóstrofo",
         "SELECT * FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'Aceite de oliva extra virgen Valle "
         "d''Uco 500 ml'",
         1, 1},
        {"descripción con eñe",
         "SELECT * FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'Caño PVC reforzado Ñandú 110 mm x 4 m'",
         1, 1},
        {"compras para clientes", "SELECT * FROM VT_RankingConsumo_Cliente", 100, 100000},
        {"dos años de compras por mes", "SELECT DISTINCT FECHA FROM VT_RankingConsumoMes", 24, 24},
        {"cotizaciones diarias del dólar", "SELECT * FROM TA_COTIZACIONES WHERE MONEDA = '2'", 700,
         760},
    };
    for (const auto& c : casos) {
        const long n = Filas(cn(), c.sentencia);
        // Filas gives -1 on an error, which fails the minimum check for every entry.
        EXPECT_GE(n, c.minimo) << c.descripcion;
        EXPECT_LE(n, c.maximo) << c.descripcion;
    }
    // Seasonality: December buys more than February.
    const double diciembre = Valor(cn(),
                                   "SELECT SUM(VALORCOSTO) AS V FROM VT_RankingConsumoMes "
                                   "WHERE FECHA = '12/2025'",
                                   "V")
                                 .toDouble();
    const double febrero = Valor(cn(),
                                 "SELECT SUM(VALORCOSTO) AS V FROM VT_RankingConsumoMes "
                                 "WHERE FECHA = '2/2025'",
                                 "V")
                               .toDouble();
    // December 2025 must exceed February 2025 by more than 20 percent.
    EXPECT_GT(diciembre, febrero * 1.2);
}

// Accepts only NN-NNNNNNNN-N. The ten leading digits are weighted 5,4,3,2,7,6,5,4,3,2 and summed,
// and the check digit is (11 - sum % 11) % 11; a result of 10 is rejected. For 30-71045632-8 the
// products are 15,0,21,2,0,24,25,24,9,4, which sum to 124. Then 124 % 11 = 3 and 11 - 3 = 8,
// matching the last digit.
bool CuitValido(const QString& cuit) {
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)-(\\d{8})-(\\d)$"));
    const auto m = forma.match(cuit);
    if (!m.hasMatch()) return false;
    const QString d = m.captured(1) + m.captured(2);
    const int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int suma = 0;
    for (int i = 0; i < 10; ++i)
        suma += d.at(i).digitValue() * pesos[i];
    const int dv = (11 - suma % 11) % 11;
    return dv != 10 && dv == m.captured(3).toInt();
}

// Walks leftward from the digit before the check digit, with weights that alternate 3,1,3,…
// because 4 - peso swaps 3 and 1. The check digit is (10 - sum % 10) % 10. For 4006381333931 the
// sum is 89, giving a check digit of 1. An empty string is rejected here; length is checked by the
// caller.
bool Gs1Valido(const QString& codigo) {
    if (codigo.isEmpty()) return false;
    int suma = 0;
    int peso = 3;
    for (qsizetype i = codigo.size() - 2; i >= 0; --i, peso = 4 - peso)
        suma += codigo.at(i).digitValue() * peso;
    return (10 - suma % 10) % 10 == codigo.back().digitValue();
}

TEST_F(BaseDemo, CuitsYCodigosDeBarraValidos) {
    // Gathers every CUIT from the accounts, from the business units that have one, and from the
    // configuration. Each must pass the check digit, and more than 50 distinct values must appear.
    auto rs = Ejecutar(cn(), "SELECT CUIT FROM MA_CUENTAS UNION ALL SELECT CUIT FROM "
                             "V_TA_UNIDADNEGOCIO WHERE CUIT <> '' UNION ALL SELECT VALOR FROM "
                             "TA_CONFIGURACION WHERE CLAVE = 'CUIT'");
    ASSERT_TRUE(rs);
    QSet<QString> vistos;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString cuit = rs->GetFields()[0].Value().toString();
        EXPECT_TRUE(CuitValido(cuit)) << cuit.toStdString();
        vistos.insert(cuit);
    }
    EXPECT_GT(vistos.size(), 50);
    auto ean = Ejecutar(cn(), "SELECT CODIGOBARRA, CodigoBarraDun FROM V_MA_ARTICULOS");
    ASSERT_TRUE(ean);
    for (; !ean->EOF_(); ean->MoveNext()) {
        const QString e13 = ean->GetFields()[0].Value().toString();
        const QString d14 = ean->GetFields()[1].Value().toString();
        // The EAN-13 code is required on every article. The 14-digit code is optional, but it must
        // be valid when present.
        EXPECT_TRUE(e13.size() == 13 && Gs1Valido(e13)) << e13.toStdString();
        EXPECT_TRUE(d14.isEmpty() || (d14.size() == 14 && Gs1Valido(d14))) << d14.toStdString();
    }
}

// The families tree: each family under its nearest enclosing family.
TEST_F(BaseDemo, ArbolDeFamiliasPorPrefijo) {
    // For each family b, relative is the greatest code that is both smaller than b and shorter
    // than it. With the demo's two-digit levels, the candidates for '010302' are '01', '0101',
    // '0102' and '0103', so '0103' wins. For '01' there is no candidate, so relative is null.
    auto rs = Ejecutar(
        cn(), "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia "
              "FROM v_ta_familias a   Where a.IdFamilia < b.IdFamilia And "
              "(Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY "
              "idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER "
              "BY IdFamilia");
    ASSERT_TRUE(rs);
    QMap<QString, QVariant> padre;
    for (; !rs->EOF_(); rs->MoveNext())
        padre.insert(rs->GetFields()[0].Value().toString(), rs->GetFields()["relative"].Value());
    ASSERT_TRUE(padre.contains("010302"));
    EXPECT_TRUE(padre.value("01").isNull());
    EXPECT_EQ(padre.value("0102").toString(), "01");
    EXPECT_EQ(padre.value("010302").toString(), "0103");
    EXPECT_EQ(padre.value("050303").toString(), "0503");
}

// The program's own writes.
TEST(BaseDemoEscrituras, FilasDeTrazaSeGrabanYLasNumeraLaBase) {
    // Builds its own demo so that these writes do not reach the shared one.
    DemoConstruida d;
    ASSERT_TRUE(d.ok);
    // The statements carry the program's own date formats and padded article code verbatim.
    // Ejecutar's results are ignored, since a failed insert already shows up as a test failure.
    const QStringList inserciones = {
        " INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,"
        "Usuario,PC,SYSTEMUSER,Proceso,ProcesoLote,Cuenta) VALUES ('    ','',0,'A','15/03/2026 "
        "10:30:00','ADMIN','PC01','Intento de inicio de sesion fallido','rp_tolvexa ','','')",
        "INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) "
        "VALUES ('PC01','ADMIN','RP_TOLVEXA','RANKING DE COMPRAS','15/03/26 10:30','ADMIN')",
        "INSERT INTO AUX_ERR (Proceso,fecha,Error,Descripcion,sql,PC,Usuario) VALUES "
        "('rp_tolvexa','15/03/26 10:30',3021,'BOF o EOF','SELECT 1','PC01','ADMIN')",
        "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) "
        "values('15/03/2026 10:30:00','                     1001','Fideos','DEMO')",
    };
    for (const QString& s : inserciones)
        Ejecutar(d.cn, s);
    EXPECT_EQ(Filas(d.cn, "SELECT * FROM V_MV_CPTEACCIONES WHERE Tipo_accion = 'A'"), 1);
    // Control_Acceso's Id is not in the insert, so the value 1 must come from the database
    // numbering its first row.
    EXPECT_EQ(Valor(d.cn, "SELECT Id FROM Control_Acceso", "Id").toInt(), 1);
    EXPECT_EQ(Filas(d.cn, "select  top 1 * from AUX_ERR  with(nolock) "), 1);
    EXPECT_EQ(Filas(d.cn, "SELECT * FROM V_MV_FALTANTES"), 1);
}

// ---- The statistics procedures ----------------------------------------------------------

struct Totales {
    // Running sums for one article and month. venta follows the report's sign, negative for
    // purchases.
    double consumo = 0;
    double costo = 0;
    double venta = 0;
};
using PorArticuloMes = QMap<QString, Totales>; // "article|YYYY-MM"

// Straight from the movements, line by line, with the documented signs.
PorArticuloMes AgregadoDeMovimientos(const ado::ConnectionPtr& cn) {
    // Builds the expected totals straight from purchase lines of circuit 'C'. The key is the
    // article code, '|', and the first seven characters of FECHA, which are YYYY-MM because dates
    // are ISO. For the line inserted below (quantity 7, cost 9.5, price 13.25, quote 1412.5), cost
    // adds 93931.25 and venta subtracts 131009.375.
    PorArticuloMes r;
    auto rs = Ejecutar(cn, "SELECT c.FECHA, i.IDARTICULO, i.CANTIDAD, i.COSTO, i.PRECIO, "
                           "i.COTIZACION FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON "
                           "i.IDCOMPROBANTE = c.IDCOMPROBANTE WHERE c.CIRCUITO = 'C'");
    if (!rs) return r;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const auto& f = rs->GetFields();
        const QString clave =
            f[1].Value().toString() + QLatin1Char('|') + f[0].Value().toString().left(7);
        const double q = f[2].Value().toDouble();
        const double cot = f[5].Value().toDouble();
        Totales& t = r[clave];
        t.consumo += q;
        t.costo += q * f[3].Value().toDouble() * cot;
        t.venta -= q * f[4].Value().toDouble() * cot;
    }
    return r;
}

// Sums the CLAVE, C, VC and VV columns of a grouped statement into the same map shape. Several
// rows sharing a key are added together.
PorArticuloMes AgregadoDeVista(const ado::ConnectionPtr& cn, const QString& sql) {
    PorArticuloMes r;
    auto rs = Ejecutar(cn, sql);
    if (!rs) return r;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const auto& f = rs->GetFields();
        Totales& t = r[f["CLAVE"].Value().toString()];
        t.consumo += f["C"].Value().toDouble();
        t.costo += f["VC"].Value().toDouble();
        t.venta += f["VV"].Value().toDouble();
    }
    return r;
}

// Groups the daily statistics by article and the YYYY-MM prefix of their ISO date.
const char* kDiaria = "SELECT IDARTICULO || '|' || substr(FECHA, 1, 7) AS CLAVE, SUM(CONSUMO) AS "
                      "C, SUM(VALORCOSTO) AS VC, SUM(VALORVENTA) AS VV FROM VT_RankingConsumo "
                      "GROUP BY IDARTICULO, substr(FECHA, 1, 7)";
// Builds the same key from ANIO and MES, padding the month to two digits: MES 3 gives '03' and MES
// 12 gives '012', cut to '12'.
const char* kMensual = "SELECT IDARTICULO || '|' || ANIO || '-' || substr('0' || MES, -2) AS "
                       "CLAVE, SUM(CONSUMO) AS C, SUM(VALORCOSTO) AS VC, SUM(VALORVENTA) AS VV "
                       "FROM VT_RankingConsumoMes GROUP BY IDARTICULO, ANIO, MES";

// Relative tolerance of 1e-6, with an absolute floor of 1e-6 for values under 1. For b =
// 131009.375 a gap of up to about 0.131 still counts as equal.
bool Cerca(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

// Equal sizes plus every expected key being present mean the view has neither missing nor extra
// keys. An ASSERT here returns only from this helper, so the calling test keeps going.
void CompararTotales(const PorArticuloMes& esperado, const PorArticuloMes& visto,
                     const char* vista) {
    EXPECT_EQ(esperado.size(), visto.size()) << vista;
    for (auto it = esperado.begin(); it != esperado.end(); ++it) {
        ASSERT_TRUE(visto.contains(it.key())) << vista << " " << it.key().toStdString();
        const Totales& v = visto[it.key()];
        EXPECT_TRUE(Cerca(v.consumo, it->consumo)) << vista << " " << it.key().toStdString();
        EXPECT_TRUE(Cerca(v.costo, it->costo)) << vista << " " << it.key().toStdString();
        EXPECT_TRUE(Cerca(v.venta, it->venta)) << vista << " " << it.key().toStdString();
    }
}

// The parameter is the name of the procedure run with EXEC.
class ProcedimientosEstadisticas : public ::testing::TestWithParam<const char*> {};

// The movements change (a new voucher in a month the article had none, a changed quantity,
// a deleted line, an article that changes supplier); the procedure must show all of it in
// both views, and running it again with nothing changed keeps them right.
TEST_P(ProcedimientosEstadisticas, TotalesPorArticuloYMesIgualanALosMovimientos) {
    DemoConstruida d;
    ASSERT_TRUE(d.ok);
    // Circuit 'C' matches the filter used by AgregadoDeMovimientos.
    const QString exec = QStringLiteral("EXEC %1 'C'").arg(GetParam());

    // Before any change, the built demo's daily statistics already have to match its movements.
    CompararTotales(AgregadoDeMovimientos(d.cn), AgregadoDeVista(d.cn, kDiaria), "diaria");

    // A new voucher dated 2026-03-14 for account 200002. Its first line is in dollars for client
    // 100004; its second is in pesos at quote 1.
    Ejecutar(d.cn, "INSERT INTO MV_CPRA_CAB (IDCOMPROBANTE, CIRCUITO, TC, FECHA, CUENTA, "
                   "UNEGOCIO, IDDEPOSITO, IDVENDEDOR) VALUES (900001, 'C', 'FCC', '2026-03-14', "
                   "'200002', '0002', '0003', '0005')");
    Ejecutar(d.cn, "INSERT INTO MV_CPRA_ITEMS (IDCOMPROBANTE, RENGLON, IDARTICULO, CANTIDAD, "
                   "COSTO, PRECIO, MONEDA, COTIZACION, CLIENTE) VALUES (900001, 1, "
                   "'                     1009', 7, 9.5, 13.25, '2', 1412.5, '100004'), "
                   "(900001, 2, '                     1001', 3, 700, 990, '1', 1, '')");
    Ejecutar(d.cn, "UPDATE MV_CPRA_ITEMS SET CANTIDAD = CANTIDAD + 5 WHERE IDCOMPROBANTE = 10");
    Ejecutar(d.cn, "DELETE FROM MV_CPRA_ITEMS WHERE IDCOMPROBANTE = 20 AND RENGLON = 1");
    Ejecutar(d.cn, "UPDATE MA_ARTICULOS SET CUENTAPROVEEDOR = '200014' WHERE IDARTICULO = "
                   "'                     1001'");
    const PorArticuloMes esperado = AgregadoDeMovimientos(d.cn);
    // The statistics are stale now: the totals of the article bought anew differ.
    const QString nuevo = QStringLiteral("                     1009|2026-03");
    // value() returns zeroed Totales when the key is absent, so this holds whether the view lacks
    // the key or has stale totals. If this assertion failed, the later checks would prove nothing.
    ASSERT_FALSE(
        Cerca(AgregadoDeVista(d.cn, kDiaria).value(nuevo).consumo, esperado[nuevo].consumo));

    // A second run with nothing changed must leave the totals equal rather than doubling them.
    for (int vez = 0; vez < 2; ++vez) {
        Ejecutar(d.cn, exec);
        CompararTotales(esperado, AgregadoDeVista(d.cn, kDiaria), "diaria");
        CompararTotales(esperado, AgregadoDeVista(d.cn, kMensual), "mensual");
        // The supplier change made above has to reach the daily statistics rows of that article.
        EXPECT_EQ(Filas(d.cn, "SELECT * FROM VT_RankingConsumo WHERE IDARTICULO = "
                              "'                     1001' AND CUENTAPROVEEDOR <> '200014'"),
                  0);
        // Exactly one row is expected for that client, date and article, which also catches a
        // duplicate left by the second run.
        EXPECT_EQ(Filas(d.cn, "SELECT * FROM VT_RankingConsumo_Cliente WHERE CUENTA = '100004' "
                              "AND FECHA = '2026-03-14' AND IDARTICULO = "
                              "'                     1009'"),
                  1);
        EXPECT_GE(Filas(d.cn, "SELECT * FROM VT_RankingConsumo_ClienteMes WHERE FECHA = '3/2026' "
                              "AND CUENTA = '100004' AND IDARTICULO = '                     1009'"),
                  1);
    }
}

// Each procedure is checked against both the daily and the monthly views.
INSTANTIATE_TEST_SUITE_P(Demo, ProcedimientosEstadisticas,
                         ::testing::Values("QV_RECONS_ESTADISTICASCPRA_PASO1",
                                           "QV_RECONS_ESTADISTICASCPRA_MES_PASO1"));

// ---- The generator ----------------------------------------------------------------------

TEST(GeneradorDemo, LaEscalaMultiplicaArticulosYRenglones) {
    pruebas::CarpetaProgramaTemporal carpeta;
    demo::OpcionesDemo op;
    op.escala = 3;
    op.hasta = kHasta;
    op.nombreEmpresa = QStringLiteral("GRANDE");
    demo::ResumenDemo r;
    QString error;
    // The company name becomes the name of the database file. The statistics base keeps its fixed
    // name.
    ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), op, &error, &r)) << error.toStdString();
    EXPECT_EQ(r.articulos, demo::ArticulosDeEscala(3));
    EXPECT_EQ(r.renglones, demo::RenglonesDeEscala(3));
    // At scale 3 the generator writes exactly 6000 vouchers.
    EXPECT_EQ(r.comprobantes, 6000);
    EXPECT_TRUE(QFile::exists(carpeta.Archivo("datos/GRANDE.sqlite")));
    EXPECT_TRUE(QFile::exists(carpeta.Archivo("datos/ZR_MIRADORES_KX.sqlite")));
}

TEST(GeneradorDemo, ReemplazaUnaBaseAnterior) {
    pruebas::CarpetaProgramaTemporal carpeta;
    QDir().mkpath(carpeta.Archivo("datos"));
    QFile vieja(carpeta.Archivo("datos/DEMO.sqlite"));
    ASSERT_TRUE(vieja.open(QIODevice::WriteOnly));
    vieja.write("no es una base");
    vieja.close();
    QString error;
    // The three-argument form writes DEMO.sqlite over the non-database file. The file must then
    // open and hold the three business units.
    ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), 1, &error)) << error.toStdString();
    auto cn = ado::Connection::Crear();
    cn->Open(Cadena(QStringLiteral("DEMO")));
    EXPECT_EQ(Filas(cn, "SELECT * FROM V_TA_UNIDADNEGOCIO"), 3);
}

TEST(GeneradorDemo, RechazaNombresYEscalasInvalidos) {
    pruebas::CarpetaProgramaTemporal carpeta;
    const struct {
        int escala;
        const char* nombre;
    } casos[] = {{1, "../DEMO"}, {1, "DE MO"}, {1, ""}, {1, "DEMO/x"}, {0, "DEMO"}, {-5, "DEMO"}};
    for (const auto& c : casos) {
        QString error;
        EXPECT_FALSE(
            demo::CrearDemo(carpeta.Ruta(), c.escala, &error, QString::fromLatin1(c.nombre)))
            << c.nombre;
        EXPECT_FALSE(error.isEmpty()) << c.nombre;
    }
    // No case creates the data folder, so every input is rejected before anything is written.
    EXPECT_FALSE(QDir(carpeta.Archivo("datos")).exists());
}

TEST(BaseDemoEscrituras, NombresDeUsuarioUnicosSinDistinguirMayusculas) {
    // The schema the generator ships, through the program's own connection.
    DemoConstruida d;
    ASSERT_TRUE(d.ok);
    struct Caso {
        const char* nombre;
        const char* sistema;
        bool entra;
    } casos[] = {
        {"admin", "du000ri", false},  // ADMIN exists for this program
        {"Admin ", "du000ri", false}, // trailing blanks do not make another name
        {"operador", "VEXO", false},  // OPERADOR exists for the other program
        {"admin", "VEXO", true},      // the same name for another program is another user
        {"NUEVO", "du000ri", true},   {"nuevo", "du000ri", false},
    };
    for (const auto& c : casos) {
        const QString sql = QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password, "
                                           "Administrador) VALUES ('%1', '%2', 'x', 0)")
                                .arg(QLatin1String(c.nombre), QLatin1String(c.sistema));
        try {
            // Only ErrorVB is caught; any other exception ends the test.
            d.cn->Execute(sql);
            EXPECT_TRUE(c.entra) << c.nombre << " " << c.sistema;
        } catch (const ErrorVB& e) {
            EXPECT_FALSE(c.entra) << c.nombre << " " << c.sistema << ": "
                                  << e.Description.toStdString();
            // A rejected insert must fail as a duplicate key (2627), not for some other reason.
            EXPECT_EQ(e.NativeError, 2627) << e.Description.toStdString();
        }
    }
    // The original ADMIN of this program plus the 'admin' added for VEXO. Matching 'admin' against
    // 'ADMIN' here relies on the comparison ignoring case.
    EXPECT_EQ(Filas(d.cn, "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN'"), 2);
}

// ---- What a restricted user reads of the articles -----------------------------------------

// The article views keep a confidential supplier's articles, with an empty supplier: neither
// its code nor its name; every other article keeps its own.
TEST_F(BaseDemo, ArticulosDeUnProveedorConfidencialConElProveedorVacio) {
    // Articles outside the confidential families whose supplier is confidential.
    const QString deConfidenciales = QStringLiteral(
        "SELECT IDARTICULO FROM MA_ARTICULOS a WHERE CUENTAPROVEEDOR IN (SELECT CODIGO FROM "
        "MA_CUENTAS WHERE CONFIDENCIAL <> 0) AND NOT EXISTS (SELECT 1 FROM TA_FAMILIAS g WHERE "
        "g.CONFIDENCIAL <> 0 AND substr(a.IDFAMILIA, 1, length(g.IDFAMILIA)) = g.IDFAMILIA)");
    const long afectados = Filas(cn(), deConfidenciales);
    // Without at least one such article, the checks below would pass trivially.
    ASSERT_GT(afectados, 0) << "no article of a confidential supplier";
    for (const char* base : {"V_MA_ARTICULOS", "VT_MA_ARTICULOS"}) {
        SCOPED_TRACE(base);
        const QString vista = QString::fromLatin1(base);
        // Both article views follow the SS_ plus base-name rule.
        const QString restringida = QStringLiteral("SS_") + vista;
        // Each affected article is still present in the restricted view, with a null supplier.
        EXPECT_EQ(Filas(cn(), QStringLiteral("SELECT * FROM %1 WHERE IDARTICULO IN (%2) AND "
                                             "CUENTAPROVEEDOR IS NULL")
                                  .arg(restringida, deConfidenciales)),
                  afectados);
        // No restricted row may keep a confidential supplier's code.
        EXPECT_EQ(Filas(cn(), QStringLiteral("SELECT * FROM %1 WHERE CUENTAPROVEEDOR IN (SELECT "
                                             "CODIGO FROM MA_CUENTAS WHERE CONFIDENCIAL <> 0)")
                                  .arg(restringida)),
                  0);
        // Only those lost their supplier.
        EXPECT_EQ(Filas(cn(), QStringLiteral("SELECT * FROM %1 r JOIN %2 b ON b.IDARTICULO = "
                                             "r.IDARTICULO WHERE IFNULL(r.CUENTAPROVEEDOR, '') "
                                             "<> IFNULL(b.CUENTAPROVEEDOR, '')")
                                  .arg(restringida, vista)),
                  afectados);
        auto a = Ejecutar(cn(), "SELECT TOP 1 * FROM " + vista);
        auto b = Ejecutar(cn(), "SELECT TOP 1 * FROM " + restringida);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->GetFields().Count(), b->GetFields().Count());
        // Names are compared position by position ignoring case, so the restricted view has the
        // same column order as its base.
        for (int i = 0; i < a->GetFields().Count(); ++i)
            EXPECT_EQ(a->GetFields()[i].Name().toUpper(), b->GetFields()[i].Name().toUpper());
    }
    // The lookup view's supplier name column is blanked for the same articles.
    EXPECT_EQ(Filas(cn(), QStringLiteral("SELECT * FROM SS_VT_MA_ARTICULOS WHERE IDARTICULO IN "
                                         "(%1) AND PROVEEDOR IS NULL")
                              .arg(deConfidenciales)),
              afectados);
}

// A family is confidential by its code: an article whose family code lies under a confidential
// family is left out of the restricted articles and statistics even when that code has no row
// in the families table; a code beside one, or shorter, is not.
TEST_F(BaseDemo, FamiliaConfidencialPorSuCodigoAunqueNoEsteEnLaTabla) {
    // Starts from an article that is visible in the restricted statistics, so it has rows there
    // before any change.
    auto rs = Ejecutar(cn(), "SELECT TOP 1 IDARTICULO FROM SS_VT_RankingConsumo ORDER BY "
                             "IDARTICULO");
    ASSERT_TRUE(rs && !rs->EOF_());
    const QString articulo = rs->GetFields()[0].Value().toString();
    // Every code tried except '99' and '990101' has to be absent from the families table, so the
    // verdict comes from the code alone.
    ASSERT_EQ(Filas(cn(), "SELECT * FROM TA_FAMILIAS WHERE IDFAMILIA IN ('990199', '9902', "
                          "'0199', '9', '98')"),
              0)
        << "the codes below must be missing from the families table";
    struct Caso {
        const char* codigo; // nullptr: no family
        bool oculto;
    } casos[] = {
        {"990199", true}, {"9902", true}, {"99", true}, {"990101", true}, {"0199", false},
        {"9", false},     {"98", false},  {"", false},  {nullptr, false},
    };
    // The changes are made on the shared demo. The scope guard rolls them back when the test
    // leaves its scope, even after a failed ASSERT, so other BaseDemo tests see the demo as built.
    cn()->BeginTrans();
    auto deshacer = qScopeGuard([&] { cn()->RollbackTrans(); });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo ? c.codigo : "NULL");
        // Each case overwrites the same article's family. A null code is written unquoted as NULL,
        // any other code as a quoted literal.
        Ejecutar(cn(), QStringLiteral("UPDATE MA_ARTICULOS SET IDFAMILIA = %1 WHERE IDARTICULO = "
                                      "'%2'")
                           .arg(c.codigo ? QStringLiteral("'%1'").arg(QLatin1String(c.codigo))
                                         : QStringLiteral("NULL"),
                                articulo));
        for (const char* vista : {"SS_V_MA_ARTICULOS", "SS_VT_MA_ARTICULOS", "SS_VT_RankingConsumo",
                                  "SS_VT_RankingConsumoMes"}) {
            const long filas =
                Filas(cn(), QStringLiteral("SELECT * FROM %1 WHERE IDARTICULO = '%2'")
                                .arg(QLatin1String(vista), articulo));
            // A hidden article must have no row in any of the four restricted views. Any other
            // must have at least one row in each of them.
            if (c.oculto)
                EXPECT_EQ(filas, 0) << vista;
            else
                EXPECT_GT(filas, 0) << vista;
        }
    }
}

} // namespace
