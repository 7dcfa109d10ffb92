// ConsultaSearch headless on the demo company: each lookup the filter fields use, with the
// dialogs answered by script, and the facade's variables after every route, cancel included.
#include "ApoyoFachada.h"
#include "platform/ui/Avisos.h"

namespace {

using apoyo::FachadaGuionada;

// A fixture for the lookup entry point, with one shared check of what the facade must leave behind
// after any lookup.
class ConsultaSearchDemo : public FachadaGuionada {
protected:
    // After every lookup, whichever way it went.
    void EsperarVariablesRepuestas(const QStringList& cmps) {
        const Lib_ClsCons3& lib = LibConsultas();
        EXPECT_TRUE(lib.CampoDevuelto.isEmpty());
        EXPECT_FALSE(lib.Checks);
        // The list checked is the one the test handed to ConsultaSearch by pointer, so an empty
        // list here means the lookup cleared it. Tests that passed no list pass an empty one.
        EXPECT_TRUE(cmps.isEmpty());
    }
};

// RUBROS has no default mask record, so the table is probed. DESCRIPCION becomes the search
// column, and the statement gets TOP and ORDER BY but no nolock hint.
TEST_F(ConsultaSearchDemo, RubrosPorElSondeo) {
    responderLista_ = PrimeraFila;
    Lib_ClsCons3& lib = LibConsultas();
    lib.CampoDevuelto = QStringLiteral("IDRUBRO");
    QString campo;
    // The fourth argument receives the name of the column the dialog searched on.
    lib.ConsultaSearch(QStringLiteral("V_TA_RUBROS"), nullptr, QString(), &campo);

    ASSERT_EQ(listas_.size(), 1u);
    const PedidoLista& p = listas_[0];
    EXPECT_EQ(p.sql,
              QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRUBRO FROM V_TA_RUBROS  ORDER BY "
                             "DESCRIPCION"));
    EXPECT_EQ(apoyo::ContarFilas(p.sql), 10);
    EXPECT_EQ(p.CampoDevuelto, QStringLiteral("IDRUBRO"));
    EXPECT_EQ(p.CampoBusqueda, QStringLiteral("DESCRIPCION"));
    EXPECT_FALSE(p.OrdenarPorLwv);
    EXPECT_FALSE(p.CheckBoxes);
    EXPECT_FALSE(p.ListaFija);
    // The demo company's lookup settings.
    EXPECT_TRUE(p.CfgUsaConsultaLIKE);
    EXPECT_EQ(p.MuestraStock, QStringLiteral("SI"));
    EXPECT_EQ(p.StkNivel1.toString(), QStringLiteral("32768"));
    EXPECT_EQ(p.StkNivel4.toString(), QStringLiteral("8421504"));
    // The dialog is given the main connection's string, so it runs on the same database as the
    // facade.
    EXPECT_EQ(p.gConnString, gDBPrincipal().gConnString);
    EXPECT_TRUE(arboles_.empty());

    EXPECT_EQ(lib.ValorDevuelto.toString(), QStringLiteral("0001")); // "Almacén" sorts first
    EXPECT_EQ(campo, QStringLiteral("DESCRIPCION"));
    EsperarVariablesRepuestas({});
}

// The last argument chooses the tree dialog. The statement is passed to it unchanged, and no list
// dialog is shown.
TEST_F(ConsultaSearchDemo, FamiliasPorElArbol) {
    responderArbol_ = [](const PedidoArbol&) { return Valor(QStringLiteral("0101")); };
    Lib_ClsCons3& lib = LibConsultas();
    // Quantities are seeded so the test can check that the tree route does not clear them.
    lib.Cantidades = {3};
    lib.CampoDevuelto = QStringLiteral("IDFAMILIA");
    const QString sql =
        QStringLiteral("SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA");
    lib.ConsultaSearch(sql, nullptr, QString(), nullptr, nullptr, QString(), true);

    ASSERT_EQ(arboles_.size(), 1u);
    EXPECT_EQ(arboles_[0].sql, sql);
    EXPECT_EQ(arboles_[0].CampoDevuelto, QStringLiteral("IDFAMILIA"));
    EXPECT_FALSE(arboles_[0].CheckBoxes);
    EXPECT_TRUE(listas_.empty());
    EXPECT_EQ(lib.ValorDevuelto.toString(), QStringLiteral("0101"));
    EXPECT_EQ(lib.Cantidades, QVariantList{3}); // a tree lookup leaves the quantities alone
    EsperarVariablesRepuestas({});
}

// Both tables have default mask records, and the built statements add a filter on Dada_De_Baja
// that the masks do not contain. " vt_proveedores " shows that the name is trimmed and matched
// regardless of case, and the statement uses the mask's table name.
TEST_F(ConsultaSearchDemo, ClientesYProveedoresPorLaMascara) {
    responderLista_ = PrimeraFila;
    Lib_ClsCons3& lib = LibConsultas();
    struct {
        const char* tabla;
        QString sql;
        const char* cuenta;
    } casos[] = {
        {"VT_CLIENTES",
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  "
                        "with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"),
         "SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 0"},
        {" vt_proveedores ",
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  "
                        "WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"),
         "SELECT COUNT(*) FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabla);
        // The facade clears CampoDevuelto after each lookup, so it must be set again on every
        // pass.
        listas_.clear();
        lib.CampoDevuelto = QStringLiteral("CODIGO");
        lib.ConsultaSearch(QString::fromLatin1(c.tabla));
        ASSERT_EQ(listas_.size(), 1u);
        EXPECT_EQ(listas_[0].sql, c.sql);
        EXPECT_EQ(listas_[0].CampoBusqueda, QStringLiteral("RAZON_SOCIAL"));
        // Counting the dialog's statement against a plain count of active rows shows that TOP did
        // not cut the demo's rows and that the filter is the only one applied.
        EXPECT_EQ(apoyo::ContarFilas(c.sql),
                  apoyo::Leer(QString::fromLatin1(c.cuenta)).toLongLong());
        const QString esperado =
            apoyo::Leer(QStringLiteral("SELECT CODIGO FROM (") + c.sql + QStringLiteral(") x"))
                .toString();
        EXPECT_FALSE(esperado.isEmpty());
        EXPECT_EQ(lib.ValorDevuelto.toString(), esperado);
        EsperarVariablesRepuestas({});
    }
}

// Checks turns on check boxes in the dialog. The third argument becomes the initial filter, the
// eighth argument the preselected values, and the caller's list the returned columns. A multiple
// choice comes back in Valores, with an empty single value.
TEST_F(ConsultaSearchDemo, ColumnasExtraYEleccionMultiple) {
    Lib_ClsCons3& lib = LibConsultas();
    responderLista_ = [](const PedidoLista& p) {
        EXPECT_TRUE(p.CheckBoxes);
        EXPECT_EQ(p.ValoresDefault, QStringLiteral("0001,0002"));
        EXPECT_EQ(p.FiltroInicial, QStringLiteral("Ma"));
        EXPECT_EQ(p.CmpsDevueltos, QStringList{QStringLiteral("NOMBRE")});
        return Valor(QString(), {QStringLiteral("0001"), QStringLiteral("0002")});
    };
    QStringList cmps{QStringLiteral("NOMBRE")};
    lib.Checks = true;
    lib.CampoDevuelto = QStringLiteral("IDVENDEDOR");
    lib.ConsultaSearch(QStringLiteral("V_TA_VENDEDORES"), &cmps, QStringLiteral("Ma"), nullptr,
                       nullptr, QString(), false, QStringLiteral("0001,0002"));
    ASSERT_EQ(listas_.size(), 1u);
    EXPECT_EQ(listas_[0].sql, QStringLiteral("SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM "
                                             "V_TA_VENDEDORES  with(nolock)  ORDER BY NOMBRE"));
    EXPECT_EQ(lib.Valores, (QVariantList{QStringLiteral("0001"), QStringLiteral("0002")}));
    // Passing cmps checks that the caller's extra-column list was emptied after being handed to
    // the dialog.
    EsperarVariablesRepuestas(cmps);
}

// Every route, cancelled: nothing chosen, and the variables back to rest.
TEST_F(ConsultaSearchDemo, CancelarEnCadaRuta) {
    // Each route pairs an input with the statement its dialog should receive. "sentencia opcional"
    // passes a statement as the sixth argument, "sentencia dada" passes a full select as the name,
    // and "arbol" sets the tree flag.
    struct Ruta {
        const char* nombre;
        QString sql;
        QString opcional;
        bool arbol;
        QString esperada;
    } rutas[] = {
        {"sondeo", QStringLiteral("V_TA_RUBROS"), QString(), false,
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRUBRO FROM V_TA_RUBROS  ORDER BY "
                        "DESCRIPCION")},
        {"columnas fijas", QStringLiteral("V_TA_Unidad"), QString(), false,
         QStringLiteral(
             "SELECT TOP 1000 Descripcion,IdUnidad FROM V_TA_Unidad  ORDER BY IdUnidad")},
        {"mascara", QStringLiteral("VT_CLIENTES"), QString(), false,
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  "
                        "with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL")},
        {"sentencia opcional", QStringLiteral("V_TA_TipoArticulo"),
         QStringLiteral("select DESCRIPCION,IDTIPO from V_TA_TipoArticulo "), false,
         QStringLiteral("select DESCRIPCION,IDTIPO from V_TA_TipoArticulo ")},
        {"sentencia dada", QStringLiteral("select IDRUBRO, DESCRIPCION from V_TA_RUBROS"),
         QString(), false, QStringLiteral("select IDRUBRO, DESCRIPCION from V_TA_RUBROS")},
        {"arbol", QStringLiteral("SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS"), QString(),
         true, QStringLiteral("SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS")},
    };
    Lib_ClsCons3& lib = LibConsultas();
    for (const Ruta& r : rutas) {
        SCOPED_TRACE(r.nombre);
        listas_.clear();
        arboles_.clear();
        // Stale values are seeded before each route so that cancelling is seen to clear them, not
        // merely to leave them as they were.
        lib.ValorDevuelto = QStringLiteral("anterior");
        lib.Valores = {QStringLiteral("anterior")};
        lib.Checks = true;
        lib.CampoDevuelto = QStringLiteral("CODIGO");
        QStringList cmps{QStringLiteral("DESCRIPCION")};
        lib.ConsultaSearch(r.sql, &cmps, QString(), nullptr, nullptr, r.opcional, r.arbol);
        // The statement is taken from whichever dialog the route should use. If no dialog was
        // shown it is empty, and the comparison reports that.
        const QString enviada = r.arbol ? (arboles_.empty() ? QString() : arboles_[0].sql)
                                        : (listas_.empty() ? QString() : listas_[0].sql);
        EXPECT_EQ(enviada, r.esperada);
        // Every route's statement returns rows on the demo company, so the empty result comes only
        // from the cancel.
        EXPECT_GT(apoyo::ContarFilas(enviada), 0);
        EXPECT_EQ(lib.ValorDevuelto.toString(), QString());
        EXPECT_TRUE(lib.Valores.isEmpty());
        EsperarVariablesRepuestas(cmps);
    }
}

// A mask naming only one column cannot give both a search column and a return column. The lookup
// warns once with an informational OK box, shows no dialog, and still clears the variables.
TEST_F(ConsultaSearchDemo, MascaraDeUnaColumnaAvisaYNoMuestraDialogo) {
    apoyo::Escribir(rutaMascaras_, apoyo::Registro("RUBROS", "V_TA_RUBROS", "|DESCRIPCION|"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Debe configurar la consulta para esta tabla"), plataforma::vbOK);
    Lib_ClsCons3& lib = LibConsultas();
    lib.ValorDevuelto = QStringLiteral("anterior");
    lib.CampoDevuelto = QStringLiteral("IDRUBRO");
    lib.Checks = true;
    lib.ConsultaSearch(QStringLiteral("V_TA_RUBROS"));
    EXPECT_TRUE(listas_.empty());
    ASSERT_EQ(avisos.Vistos().size(), 1u);
    EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(avisos.Vistos()[0].estilo, plataforma::vbOKOnly + plataforma::vbInformation);
    EXPECT_EQ(lib.ValorDevuelto.toString(), QString());
    EsperarVariablesRepuestas({});

    // The mask file was closed: it can be replaced at once.
    EXPECT_TRUE(QFile::remove(rutaMascaras_));
}

// Masks switched off, and masks switched on but pointing at a file that does not exist, both fall
// back to the probe. The probe statement has no nolock hint and no Dada_De_Baja filter.
TEST_F(ConsultaSearchDemo, SinMascarasOSinArchivoLaRutaEsAutomatica) {
    Lib_ClsCons3& lib = LibConsultas();
    const QString esperada = QStringLiteral("SELECT TOP 1000 ");
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        listas_.clear();
        if (vuelta == 0)
            lib.gUsarMascarasConsultas = false;
        else {
            lib.gUsarMascarasConsultas = true;
            lib.gRutaMascaraConsultas = rutaMascaras_ + QStringLiteral(".falta");
        }
        lib.ConsultaSearch(QStringLiteral("VT_PROVEEDORES"));
        ASSERT_EQ(listas_.size(), 1u);
        EXPECT_TRUE(listas_[0].sql.startsWith(esperada));
        EXPECT_FALSE(listas_[0].sql.contains(QLatin1String("nolock")));
        // The probe: no description-like column, so the first field searches.
        EXPECT_EQ(listas_[0].CampoBusqueda, QStringLiteral("CODIGO"));
        // Without the mask's filter, the dialog sees every supplier, so the count equals the whole
        // table's count.
        EXPECT_EQ(apoyo::ContarFilas(listas_[0].sql),
                  apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM VT_PROVEEDORES")).toLongLong());
    }
}

// TOPCONSART is read again on every lookup. 25 gives TOP 25, while 0 and a value that is not a
// number both fall back to 1000.
TEST_F(ConsultaSearchDemo, TopConsArtSeLeeEnCadaConsulta) {
    DB_Dll& db = apoyo::AbrirDemo();
    Lib_ClsCons3& lib = LibConsultas();
    const std::pair<const char*, const char*> casos[] = {
        {"25", "SELECT TOP 25 "}, {"0", "SELECT TOP 1000 "}, {"xx", "SELECT TOP 1000 "}};
    for (const auto& [valor, inicio] : casos) {
        listas_.clear();
        db.EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '") +
                              QString::fromLatin1(valor) +
                              QStringLiteral("' WHERE CLAVE = 'TOPCONSART'"));
        lib.ConsultaSearch(QStringLiteral("V_TA_RUBROS"));
        ASSERT_EQ(listas_.size(), 1u);
        EXPECT_TRUE(listas_[0].sql.startsWith(QString::fromLatin1(inicio))) << valor;
    }
    // The demo setting is set back to 1000, which the other tests' expected statements assume.
    db.EjecutaConsultaSQL(
        QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '1000' WHERE CLAVE = 'TOPCONSART'"));
}

// A name carrying a second statement is refused with a warning before any dialog. The stale value
// is cleared, and MA_CUENTAS still has rows afterwards.
TEST_F(ConsultaSearchDemo, UnNombreQueNoEsNombreNoLlegaALaBase) {
    Lib_ClsCons3& lib = LibConsultas();
    lib.ValorDevuelto = QStringLiteral("anterior");
    lib.CampoDevuelto = QStringLiteral("CODIGO");
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("no es un nombre de tabla"), plataforma::vbOK);
    lib.ConsultaSearch(QStringLiteral("VT_CLIENTES; DELETE FROM MA_CUENTAS"));
    EXPECT_TRUE(listas_.empty());
    EXPECT_EQ(lib.ValorDevuelto.toString(), QString());
    EsperarVariablesRepuestas({});
    EXPECT_GT(apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toLongLong(), 0);
}

// Resetting the facade again replaces the scripted hooks set in SetUp. The lookup therefore opens
// the default list dialog as a real modal, which the script rejects, and the result must still be
// empty with the variables at rest.
TEST_F(ConsultaSearchDemo, LaListaPorDefectoEsElDialogoDeListaYSeCancela) {
    ReiniciarLibConsultas();
    Lib_ClsCons3& lib = LibConsultas();
    pruebas::ModalesGuionados modales;
    modales.Esperar([](QDialog& d) { d.reject(); });
    lib.ValorDevuelto = QStringLiteral("anterior");
    lib.CampoDevuelto = QStringLiteral("IDRUBRO");
    lib.ConsultaSearch(QStringLiteral("V_TA_RUBROS"));
    EXPECT_EQ(modales.Mostrados(), 1);
    EXPECT_EQ(lib.ValorDevuelto.toString(), QString());
    EsperarVariablesRepuestas({});
}

// The same check for the tree route: the default tree dialog is shown once, rejected, and the
// facade is left at rest.
TEST_F(ConsultaSearchDemo, ElArbolPorDefectoSeCancela) {
    ReiniciarLibConsultas();
    Lib_ClsCons3& lib = LibConsultas();
    pruebas::ModalesGuionados modales;
    modales.Esperar([](QDialog& d) { d.reject(); });
    lib.CampoDevuelto = QStringLiteral("IDFAMILIA");
    lib.ConsultaSearch(QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS"), nullptr,
                       QString(), nullptr, nullptr, QString(), true);
    EXPECT_EQ(modales.Mostrados(), 1);
    EXPECT_EQ(lib.ValorDevuelto.toString(), QString());
    EsperarVariablesRepuestas({});
}

// A mask whose condition reads a sub-query with table hints opens, as the lookups' own
// statements do; one whose condition starts a statement with WITH never reaches the database.
TEST_F(ConsultaSearchDemo, MascaraConPistasDeTablaEnUnaSubconsultaSeAbre) {
    responderLista_ = PrimeraFila;
    const QByteArray subconsulta = "IDRUBRO IN (SELECT IDRUBRO FROM V_TA_RUBROS %1 WHERE "
                                   "IDRUBRO <= '0003')";
    // arg(QString()) leaves the sub-query without a hint, giving the row count both hinted
    // spellings must also reach.
    const qlonglong esperadas =
        apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM VT_MA_ARTICULOS WHERE ") +
                    QString::fromLatin1(subconsulta).arg(QString()))
            .toLongLong();
    ASSERT_GT(esperadas, 0);
    Lib_ClsCons3& lib = LibConsultas();
    for (const char* pista : {"WITH (NOLOCK)", "with(nolock)"}) {
        SCOPED_TRACE(pista);
        const QByteArray condicion = QString::fromLatin1(subconsulta).arg(pista).toLatin1();
        apoyo::Escribir(rutaMascaras_, apoyo::Registro("ARTICULOS", "V_MA_ARTICULOS",
                                                       "|DESCRIPCION|IDARTICULO|", condicion));
        listas_.clear();
        lib.CampoDevuelto = QStringLiteral("IDARTICULO");
        lib.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"));
        ASSERT_EQ(listas_.size(), 1u);
        // The condition is inserted verbatim, with the hint in either spelling.
        EXPECT_TRUE(listas_[0].sql.contains(QString::fromLatin1(condicion)))
            << listas_[0].sql.toStdString();
        // Equal counts show that the hint does not change which rows the mask condition keeps.
        EXPECT_EQ(apoyo::ContarFilas(listas_[0].sql), esperadas);
        EXPECT_FALSE(lib.ValorDevuelto.toString().isEmpty());
        EsperarVariablesRepuestas({});
    }

    // Here the condition ends one statement and starts another with WITH. It must be refused with
    // a warning, and no dialog is shown.
    apoyo::Escribir(rutaMascaras_,
                    apoyo::Registro("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|",
                                    "SUSPENDIDO = 0 WITH x AS (SELECT 1 a) SELECT a FROM x"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("la palabra WITH empieza otra sentencia"), plataforma::vbOK);
    listas_.clear();
    lib.CampoDevuelto = QStringLiteral("IDARTICULO");
    lib.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"));
    EXPECT_TRUE(listas_.empty());
    EXPECT_EQ(lib.ValorDevuelto.toString(), QString());
    EsperarVariablesRepuestas({});
}

} // namespace
