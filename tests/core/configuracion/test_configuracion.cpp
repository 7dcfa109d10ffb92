// The configuration store (Cfg, GrabaDfg and their statistics twins) and the settings load.
#include "Apoyo.h"
#include "core/Configuracion.h"
#include "platform/ui/Avisos.h"

using pruebas::AvisosGuionados;

namespace {

// An empty subclass, so these tests report under the suite name Configuracion with ConBase's
// set-up.
class Configuracion : public pruebas::ConBase {};

TEST_F(Configuracion, LecturaDeClaves) {
    // The rows cover a NULL value, a value with blanks around it, a key containing a quote and a
    // bracketed key, and each is read back below.
    AbrirPequena({"INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES "
                  "('NULA', NULL, NULL), ('UNA', ' v ', 'a'), ('O''BRIEN', 'irlanda', ''),"
                  "('[FECHA DESDE]', '01/01/2024', '')"});
    QString aux = QStringLiteral("x");
    // The key is matched after trimming and regardless of case, the value comes back untrimmed,
    // and the auxiliary column is written to aux.
    EXPECT_EQ(Cfg(" una ", aux), " v ");
    EXPECT_EQ(aux, "a");
    // A missing key gives a single blank and clears aux, which sets it apart from a NULL value;
    // that value gives an empty string on the next line.
    EXPECT_EQ(Cfg("FALTA", aux), " ");
    EXPECT_EQ(aux, "");
    EXPECT_EQ(Cfg("NULA", aux), "");
    // A quote in the key is a value, not the end of the statement.
    EXPECT_EQ(Cfg("O'Brien"), "irlanda");
    // The request is in lower case while the row is stored in upper case; SentenciaCfg below shows
    // bracketed keys being upper-cased in the statement.
    EXPECT_EQ(Cfg("[fecha desde]"), "01/01/2024");
    // THEME: blank or missing reads 1, whatever its case; not with a leading blank.
    EXPECT_EQ(Cfg("THEME"), "1");
    EXPECT_EQ(Cfg("theme"), "1");
    EXPECT_EQ(Cfg(" THEME"), " ");
    // A blank table name is repaired.
    EXPECT_EQ(TablaConfiguracion, "TA_CONFIGURACION");
    // A name made only of blanks counts as blank, and Cfg restores the default name before it
    // queries, so the read still succeeds.
    TablaConfiguracion = QStringLiteral("   ");
    EXPECT_EQ(Cfg("UNA"), " v ");
    EXPECT_EQ(TablaConfiguracion, "TA_CONFIGURACION");
}

TEST_F(Configuracion, SentenciaDeLectura) {
    AbrirPequena();
    // An ordinary key is trimmed but keeps its case, and the rest of the statement stays as
    // written, including the doubled blank before WHERE.
    EXPECT_EQ(SentenciaCfg("ta_configuracion", " TopConsArt "),
              "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = "
              "'TopConsArt'");
    // A bracketed key turns the whole statement upper case, table name included, whatever the case
    // of the key.
    EXPECT_EQ(SentenciaCfg("ta_configuracion", "[Fecha Desde]"),
              "SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE CLAVE = "
              "'[FECHA DESDE]'");
    EXPECT_EQ(SentenciaCfg("ta_configuracion", "[fecha hasta]"),
              "SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE CLAVE = "
              "'[FECHA HASTA]'");
    // The quote is doubled inside the literal, so 'it''s' stays a single string value.
    EXPECT_EQ(SentenciaCfg("T", "it's"), "SELECT VALOR, valoraux FROM T with(nolock)  WHERE "
                                         "CLAVE = 'it''s'");
}

TEST_F(Configuracion, ConexionCerradaNoConsulta) {
    QString aux = QStringLiteral("sin tocar");
    // With no connection opened, Cfg returns an empty string and leaves aux untouched, unlike a
    // missing key, which gives a blank and clears aux.
    EXPECT_EQ(Cfg("UNA", aux), "");
    EXPECT_EQ(aux, "sin tocar");
}

TEST_F(Configuracion, ReintentarRepiteLaLectura) {
    AbrirPequena();
    // A table that does not exist makes every read fail, so each attempt raises the scripted
    // boxes.
    TablaConfiguracion = QStringLiteral("NO_EXISTE");
    AvisosGuionados avisos;
    // The data layer's box for the open, then the shared handler's for the closed recordset.
    avisos.Esperar("NO_EXISTE", plataforma::vbIgnore)
        .Esperar("3704", plataforma::vbRetry)
        .Esperar("NO_EXISTE", plataforma::vbIgnore)
        .Esperar("3704", plataforma::vbAbort);
    // Retry on the first 3704 box repeats the whole read, which shows the table-name box again;
    // Abort on the second 3704 box ends it with an empty result.
    EXPECT_EQ(Cfg("UNA"), "");
    EXPECT_EQ(avisos.Pendientes(), 0);
    // Even the aborted read leaves its routine name in QVERR.LOG under the test's TEMP folder.
    EXPECT_TRUE(Log().contains("Rutina: - Cfg")) << Log().toStdString();
}

TEST_F(Configuracion, GrabaDfgAltaYEdicionPorClaveNormalizada) {
    DB_Dll& db = AbrirPequena();
    TablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    // With the sixth argument true, the key is stored as ABC and the value is trimmed to 5. An
    // empty auxiliary value leaves the column at its default 'def', and a fourth argument of false
    // gives PoliticaNegocio 0.
    GrabaDfg("abc", " 5 ", "", false, "DATOS", true, false);
    EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM TA_CONFIGURACION").toInt(), 1);
    EXPECT_EQ(Valor(db, "SELECT CLAVE FROM TA_CONFIGURACION").toString(), "ABC");
    EXPECT_EQ(Valor(db, "SELECT VALOR FROM TA_CONFIGURACION").toString(), "5");
    EXPECT_EQ(Valor(db, "SELECT Grupo FROM TA_CONFIGURACION").toString(), "DATOS");
    EXPECT_EQ(Valor(db, "SELECT PoliticaNegocio FROM TA_CONFIGURACION").toInt(), 0);
    EXPECT_EQ(Valor(db, "SELECT ValorAux FROM TA_CONFIGURACION").toString(), "def");

    // Trim off, a caller in mixed case with blanks: the same row.
    GrabaDfg(" Abc ", " 5 ", " x ", true, "DATOS", false, false);
    // Still one row: the key matches the existing row even with trimming off. The value and
    // ValorAux keep their blanks, and PoliticaNegocio follows the fourth argument, now 1.
    EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM TA_CONFIGURACION").toInt(), 1);
    EXPECT_EQ(Valor(db, "SELECT VALOR FROM TA_CONFIGURACION").toString(), " 5 ");
    EXPECT_EQ(Valor(db, "SELECT ValorAux FROM TA_CONFIGURACION").toString(), " x ");
    EXPECT_EQ(Valor(db, "SELECT PoliticaNegocio FROM TA_CONFIGURACION").toInt(), 1);
    EXPECT_EQ(Cfg("abc"), " 5 ");

    // With the last argument true, the row is removed instead of written, and none of these calls
    // logs anything.
    GrabaDfg("ABC", "", "", false, "DATOS", true, true);
    EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM TA_CONFIGURACION").toInt(), 0);
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Configuracion, GrabaDfgFallidoQuedaEnElLog) {
    DB_Dll& db = AbrirPequena();
    TablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    // The table refuses values of 40 characters or more: no box, one line in QVERR.LOG.
    GrabaDfg("LARGA", QString(50, u'x'), "", false, "DATOS", true, false);
    // The CHECK on VALOR rejects the 50-character value, so no row is created.
    EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM TA_CONFIGURACION").toInt(), 0);
    const QByteArray log = Log();
    EXPECT_TRUE(log.contains("Rutina: - GrabaDfg Mensaje Ha ocurrido el Siguiente Error ("))
        << log.toStdString();
    // A single CRLF means the failed write left exactly one log line.
    EXPECT_EQ(log.count("\r\n"), 1);
}

TEST_F(Configuracion, CargaSinClaves) {
    AbrirPequena();
    // The argument is the program path; with an empty table, every setting takes its start-up
    // value.
    CargarConfiguracion("/programa/");
    // Loading sets the table name in lower case, unlike the upper-case name that Cfg repairs to.
    EXPECT_EQ(TablaConfiguracion, "ta_configuracion");
    for (bool b : {gMostrarStockConsultas,
                   gExigeClaveConsultaLike,
                   gUsaConsultaLike,
                   SSConfidencialidad,
                   gUsaMultiplesMonedas,
                   gUsaFacturaProforma,
                   gUsaCCosto,
                   gUsaStockUdKg,
                   gRazonSocialPorUneg,
                   gValidaCodigoBarra,
                   gVModificaCPrecio,
                   gCModificaCPrecio,
                   gMaderera,
                   gPideClaveStockNeg,
                   gPideClaveMarkUpBase,
                   gPideClaveLimiteCredito,
                   gBloqueoActivo,
                   gUtilizarFechaDia,
                   gAsignaLoteING,
                   gAsignaLoteINGOP})
        EXPECT_FALSE(b);
    // Among the flags checked here, only the work-order module is on when its key is missing.
    EXPECT_TRUE(gModuloOrdenDeTrabajo);
    for (const QString* s : {&gTituloClientes, &gTituloProveedores, &gUnidadMedidaM3, &gMadTiras,
                             &gMadMLM2, &gCuentaCtroDist})
        EXPECT_EQ(*s, "");
    // The task document path is built from the program path passed in.
    EXPECT_EQ(gRutaDocTareas, "/programa/QVDOCTareas.qvx");
    // The number of decimals keeps Cfg's single-blank result for a missing key as it is.
    EXPECT_EQ(gCantidadDecimales, " ");
    EXPECT_EQ(gTopDefault, "1000");
    // The default business unit is 1, right-aligned to four characters.
    EXPECT_EQ(gUnidadNegocio, "   1");
    EXPECT_EQ(ColorFondoFoco, 0xFFFF00);
    EXPECT_EQ(ColorLetraFoco, 0);
    EXPECT_EQ(gPeriodo, 0);
    EXPECT_EQ(gMaxDto, 0);
    EXPECT_EQ(gCondIvaEmpresa, 1);
}

TEST_F(Configuracion, ConversionesDeLaCarga) {
    // Each key has its own conversion, so the same text can give different flags: 'SI ' turns
    // SSConfidencialidad off but gRazonSocialPorUneg on, and 'cualquiera' turns gCModificaCPrecio
    // on.
    AbrirPequena({"INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES "
                  "('UTILIZARFECHADIA', 'si'), ('SS_CONFIDENCIALIDAD', 'SI '),"
                  "('RAZONSOCIALPORUNEG', 'SI '), ('V_MODIFICACPRECIO', 'no'),"
                  "('C_MODIFICACPRECIO', 'cualquiera'), ('MODULOORDENDETRABAJO', ' no '),"
                  "('CONDIVAEMPRESA', '3'), ('CFONDO', '0'), ('CLETRA', '255'),"
                  "('PERIODO', ' 2024x'), ('MAXDTO', ' 12,5 '), ('TOP_DEFAULT', '  '),"
                  "('USAFACTURAPROFORMA', 'SI')",
                  "INSERT INTO TA_USUARIOS (NOMBRE, UNegocio, verproforma) VALUES "
                  "('PEPE', '', 0)"});
    CargarConfiguracion("/p/");
    EXPECT_TRUE(gUtilizarFechaDia);
    EXPECT_FALSE(SSConfidencialidad);
    EXPECT_TRUE(gRazonSocialPorUneg);
    EXPECT_FALSE(gVModificaCPrecio);
    EXPECT_TRUE(gCModificaCPrecio);
    EXPECT_FALSE(gModuloOrdenDeTrabajo);
    EXPECT_EQ(gCondIvaEmpresa, 3);
    // A CFONDO of 0 leaves the default focus background in place, while a CLETRA of 255 is taken
    // as given.
    EXPECT_EQ(ColorFondoFoco, 0xFFFF00);
    EXPECT_EQ(ColorLetraFoco, 255);
    // ' 2024x' reads as 2024 and ' 12,5 ' as 12.5, so the leading digits count and a decimal comma
    // is accepted.
    EXPECT_EQ(gPeriodo, 2024);
    EXPECT_DOUBLE_EQ(gMaxDto, 12.5);
    // A TOP_DEFAULT of only blanks falls back to 1000.
    EXPECT_EQ(gTopDefault, "1000");
    EXPECT_FALSE(gUsaFacturaProforma); // the user's verproforma
    // PEPE's empty UNegocio leaves the default business unit in place.
    EXPECT_EQ(gUnidadNegocio, "   1");
}

TEST_F(Configuracion, DatosDeEmpresaSinCuitDeUnidad) {
    AbrirPequena({"INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('NOMBRE', 'La Empresa'),"
                  "('CUIT', '30-1'), ('CONDIVAEMPRESA', '4'), ('INICIOACTIVIDADES', ' 1998 '),"
                  "('NROINGRESOSBRUTOS', '901'), ('CONDICIONIVA_UN_0002', '9')",
                  "INSERT INTO TA_UNIDADNEGOCIO VALUES ('0002', 'Sucursal', '', ' 0007 ')"});
    QString n, c, s, b, v, p;
    // The unit's CUIT is blank, so the company's CUIT comes back. The VAT condition returned is
    // the company's 4, not the 9 stored under the unit's CONDICIONIVA_UN_0002 key.
    ObtenerDatosEmpresa("0002", n, c, s, b, v, p);
    EXPECT_EQ(n, "La Empresa");
    EXPECT_EQ(c, "30-1");
    EXPECT_EQ(s, "1998");
    EXPECT_EQ(b, "901");
    EXPECT_EQ(v, "4");
    // The unit's PDV is trimmed, as the start-of-activities value above is.
    EXPECT_EQ(p, "0007");
    // The call also sets both company VAT condition globals, one as text and one as a number.
    EXPECT_EQ(gCondicionIvaEmpresa, "4");
    EXPECT_EQ(gCondIvaEmpresa, 4);
}

// ---- On the demo company -------------------------------------------------------------------

class ConfiguracionDemo : public pruebas::ConBase {
protected:
    // Builds the demo databases in this test's own program folder after ConBase's set-up; the
    // ASSERT stops the test if generation fails.
    void SetUp() override {
        pruebas::ConBase::SetUp();
        QString error;
        ASSERT_TRUE(demo::CrearDemo(carpeta_.Ruta(), 1, &error)) << error.toStdString();
    }
};

TEST_F(ConfiguracionDemo, CargaLaConfiguracionDeLaEmpresa) {
    Abrir("DEMO");
    // Loading reads the current user's row, so the demo's administrator is set before
    // CargarConfiguracion runs.
    UsuarioActual = QString::fromLatin1(demo::UsuarioAdministrador);
    CargarConfiguracion(carpeta_.Ruta() + "/");
    EXPECT_EQ(ColorFondoFoco, 12648447);
    EXPECT_TRUE(SSConfidencialidad);
    EXPECT_TRUE(gUsaConsultaLike);
    EXPECT_FALSE(gUtilizarFechaDia);
    EXPECT_EQ(gTituloClientes, "Clientes");
    EXPECT_EQ(gCondIvaEmpresa, 1);
    EXPECT_DOUBLE_EQ(gMaxDto, 15);
    EXPECT_TRUE(gPideClaveStockNeg);
    // The expected period is taken from today's date, not from a fixed year.
    EXPECT_EQ(gPeriodo, plataforma::Hoy().year());
}

} // namespace
