// The list dialog on the demo database: columns and boxes, incremental search, re-query,
// choice, sorting, stock colours and the shortage row.
#include "ApoyoLista.h"
#include "lookup/Lib_FrmCons3_Fabrica.h"
#include "platform/util/OrdenTexto.h"
#include "tests/comun/Teclado.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

using namespace pruebas;

namespace {

// Fixture with no members of its own: the tests under the name Lista take ListaDemo's setup and
// teardown unchanged, along with every helper they call on it.
class Lista : public ListaDemo {};

// Opens the client lookup and checks its three headed columns, its title and source table, and
// that the rows are the active clients. Each search box must sit exactly over its column, again
// after a section is widened and after a horizontal scroll.
TEST_F(Lista, ClientesMuestranTresColumnasConSusCajasAlineadas) {
    auto d = Abrir(SqlClientes);
    ModeloConsulta& m = d->Modelo();
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.Encabezado(0), QStringLiteral("RAZON_SOCIAL"));
    EXPECT_EQ(m.Encabezado(2), QStringLiteral("CONTACTO"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Consulta..."));
    EXPECT_EQ(d->TablaConsulta(), QStringLiteral("VT_CLIENTES"));
    // The active clients are counted straight from the database, so the model's row count is
    // compared against the server, not against itself.
    const int activos =
        Leer(QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 0")).toInt();
    EXPECT_GT(activos, 10);
    EXPECT_EQ(m.rowCount(), activos);
    // Loaded trimmed, in the statement's order, the first row selected.
    EXPECT_EQ(d->FilaSeleccionada(), 0);
    // SqlOriginal keeps the statement as given with one space appended, so comparisons elsewhere
    // add that space too.
    EXPECT_EQ(d->SqlOriginal(), SqlClientes + QLatin1Char(' '));

    QHeaderView* cabecera = d->ListView1->horizontalHeader();
    // For every column k, box k must carry the column head in its "Tag" property and the name
    // CmbSearch<k>. Its left edge in dialog coordinates must equal the viewport's origin plus
    // sectionViewportPosition(k), which goes negative for columns scrolled off to the left. Its
    // width must equal the section's.
    auto alineadas = [&] {
        for (int k = 0; k < 3; ++k) {
            QComboBox* caja = d->CmbSearch[static_cast<std::size_t>(k)];
            EXPECT_EQ(caja->property("Tag").toString(), m.Encabezado(k));
            EXPECT_EQ(caja->objectName(), QStringLiteral("CmbSearch%1").arg(k));
            const int x = caja->mapTo(d.get(), QPoint(0, 0)).x();
            const int columna = d->ListView1->viewport()->mapTo(d.get(), QPoint(0, 0)).x() +
                                cabecera->sectionViewportPosition(k);
            EXPECT_EQ(x, columna) << "caja " << k;
            EXPECT_EQ(caja->width(), cabecera->sectionSize(k)) << "caja " << k;
        }
    };
    alineadas();
    // Widening section 0 by 120 px must widen box 0 and push boxes 1 and 2 to the right by the
    // same amount.
    cabecera->resizeSection(0, cabecera->sectionSize(0) + 120);
    alineadas();
    // Narrowing the dialog to 300 px makes the columns overflow. processEvents lets the layout
    // settle so HScroll1 gets a non-zero maximum before it is moved.
    d->resize(300, d->height());
    QApplication::processEvents();
    // At the far right the sections have negative viewport positions, and the boxes have to follow
    // them.
    d->HScroll1->setValue(d->HScroll1->maximum());
    ASSERT_GT(d->HScroll1->value(), 0);
    alineadas();
}

// Incremental search selects the first row whose text starts with the box's text, ignoring case
// and surrounding spaces, in the order the list currently shows.
TEST_F(Lista, BusquedaIncrementalPorPrefijo) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->Execute(QStringLiteral("CREATE TABLE T_PREFIJOS (CODIGO TEXT, NOMBRE TEXT)"));
    // The four names mix upper and lower case, and one has a leading space, which the list drops
    // on load, so it shows as "Abc".
    db.gCnn->Execute(QStringLiteral("INSERT INTO T_PREFIJOS VALUES ('1', 'AB1'), ('2', 'ab2'), "
                                    "('3', ' Abc'), ('4', 'xyz')"));
    auto d = Abrir(QStringLiteral("SELECT NOMBRE, CODIGO FROM T_PREFIJOS"));
    // "ab" matches "AB1" and "ab2" regardless of case; the first in list order, "AB1", is
    // selected.
    Escribir(*d, 0, QStringLiteral("ab"));
    EXPECT_EQ(TextoSeleccionado(*d), QStringLiteral("AB1"));
    // Busqueda is called directly with padded, mixed-case text; the trimming and case folding
    // still find the row loaded as "Abc".
    EXPECT_EQ(d->Busqueda(0, QStringLiteral("  aBc ")), 3);
    // A text no row starts with keeps the selection.
    Escribir(*d, 0, QStringLiteral("q"));
    EXPECT_EQ(TextoSeleccionado(*d), QStringLiteral("AB1"));
    // setEditText alone triggers the search, with no key events, so programmatic text changes
    // behave like typing.
    d->CmbSearch[0]->setEditText(QStringLiteral("xy"));
    EXPECT_EQ(TextoSeleccionado(*d), QStringLiteral("xyz"));
    // Cleared: the first row.
    d->CmbSearch[0]->setEditText(QString());
    EXPECT_EQ(d->FilaSeleccionada(), 0);
    // Descending order: the walk follows the list as shown.
    d->ListView1_ColumnClick(0);
    d->CmbSearch[0]->setEditText(QStringLiteral("ab"));
    EXPECT_EQ(TextoSeleccionado(*d), QStringLiteral("Abc"));
    // Box 1 searches the second column.
    d->CmbSearch[1]->setEditText(QStringLiteral("2"));
    EXPECT_EQ(TextoSeleccionado(*d), QStringLiteral("ab2"));
    // Typing in the list goes on into the box that last had the focus, and it turns cyan.
    d->CmbSearch[0]->setEditText(QString());
    d->ListView1->setFocus();
    Tecla(d->ListView1, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(d->CmbSearch[0]->currentText(), QStringLiteral("x"));
    EXPECT_EQ(TextoSeleccionado(*d), QStringLiteral("xyz"));
    QApplication::processEvents();
    // The colour is checked only when box 0 really holds the application focus. That depends on
    // the window being active, which this test does not force.
    if (QApplication::focusWidget() == Caja(*d, 0)) {
        EXPECT_EQ(Caja(*d, 0)->palette().color(QPalette::Base), Lib_FrmCons3::ColorCajaActiva());
    }
    // The table lives in the shared demo database, so it is dropped for the tests that follow.
    db.gCnn->Execute(QStringLiteral("DROP TABLE T_PREFIJOS"));
}

// One re-query case. nombre becomes the test name suffix. sql is the opening statement, and caja
// is the box searched. texto is the text typed. contiene is passed as CfgUsaConsultaLIKE. esperada
// is the statement expected after F5, without the trailing space the dialog adds.
struct CasoReconsulta {
    const char* nombre;
    const char* sql;
    int caja;
    const char* texto;
    bool contiene;
    const char* esperada;
};

// Parameterised fixture: the same demo setup as Lista, run once per CasoReconsulta value.
class Reconsulta : public ListaDemo, public ::testing::WithParamInterface<CasoReconsulta> {};

// F5 in a box rebuilds the statement with a LIKE condition on that box's column and reloads. The
// result must be a non-empty, strictly smaller set, with the box emptied. "&Nueva Busqueda" then
// restores the first statement and the full row count.
TEST_P(Reconsulta, F5AngostaConLaSentenciaArmada) {
    const CasoReconsulta& c = GetParam();
    // The lambda adjusts the dialog before it loads, so the LIKE mode is in force for the F5 that
    // follows.
    auto d = Abrir(QString::fromUtf8(c.sql),
                   [&](Lib_FrmCons3& l) { l.CfgUsaConsultaLIKE = c.contiene; });
    const int antes = d->Modelo().rowCount();
    ASSERT_GT(antes, 0);
    d->CmbSearch[static_cast<std::size_t>(c.caja)]->setEditText(QString::fromUtf8(c.texto));
    // The box gets the focus so the F5 key event goes through the box's own key handling rather
    // than the list's.
    Caja(*d, c.caja)->setFocus();
    Tecla(Caja(*d, c.caja), Qt::Key_F5);
    // The rebuilt statement carries one trailing space, hence the appended character.
    EXPECT_EQ(d->sql, QString::fromUtf8(c.esperada) + QLatin1Char(' '));
    const int despues = d->Modelo().rowCount();
    EXPECT_GT(despues, 0);
    // Strictly fewer rows shows the condition reached the server and was not merely applied to the
    // loaded list.
    EXPECT_LT(despues, antes);
    EXPECT_TRUE(d->CmbSearch[static_cast<std::size_t>(c.caja)]->currentText().isEmpty());
    // "&Nueva Busqueda" goes back to the first statement.
    d->CmdNueva->click();
    // After "&Nueva Busqueda" the statement is the original with two trailing spaces, one more
    // than SqlOriginal reports at open.
    EXPECT_EQ(d->sql, QString::fromUtf8(c.sql) + QStringLiteral("  "));
    EXPECT_EQ(d->Modelo().rowCount(), antes);
}

// The cases trace how the condition is built. With contiene true, "a b" becomes like '%a%b%':
// spaces turn into % and the text is wrapped in %. With it false, "S*a" becomes 'S%a%', a prefix
// in which '*' turns into %. An existing WHERE is wrapped in parentheses and joined with AND. The
// condition goes before GROUP BY and ORDER BY. The double space before WHERE shrinks to one, and
// the apostrophe in "d'U" is doubled.
INSTANTIATE_TEST_SUITE_P(
    Lista, Reconsulta,
    ::testing::Values(
        CasoReconsulta{"OrderBy", "SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES ORDER BY CODIGO", 1,
                       "a b", true,
                       "SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES WHERE RAZON_SOCIAL like "
                       "'%a%b%' ORDER BY CODIGO "},
        CasoReconsulta{"GroupByOrderBy",
                       "SELECT LOCALIDAD, COUNT(*) AS CUANTOS FROM VT_CLIENTES GROUP BY LOCALIDAD "
                       "ORDER BY LOCALIDAD",
                       0, "S*a", false,
                       "SELECT LOCALIDAD, COUNT(*) AS CUANTOS FROM VT_CLIENTES WHERE LOCALIDAD "
                       "like 'S%a%' GROUP BY LOCALIDAD ORDER BY LOCALIDAD "},
        CasoReconsulta{"WhereConOr",
                       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock)  WHERE "
                       "Dada_De_Baja = 0 OR CODIGO = '100003' ORDER BY RAZON_SOCIAL",
                       0, "a", true,
                       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock) WHERE "
                       "(Dada_De_Baja = 0 OR CODIGO = '100003') AND (RAZON_SOCIAL like '%a%') "
                       "ORDER BY RAZON_SOCIAL "},
        CasoReconsulta{
            "Apostrofo",
            "SELECT DESCRIPCION, IDARTICULO FROM VT_MA_ARTICULOS WHERE SUSPENDIDO IN (0, 1)", 0,
            "d'U", true,
            "SELECT DESCRIPCION, IDARTICULO FROM VT_MA_ARTICULOS WHERE (SUSPENDIDO IN "
            "(0, 1)) AND (DESCRIPCION like '%d''U%')"}),
    [](const ::testing::TestParamInfo<CasoReconsulta>& i) { return std::string(i.param.nombre); });

// Two F5s in a row accumulate their conditions with AND. A re-query that the server rejects shows
// one error and leaves the statement, rows, selection and typed text exactly as they were.
TEST_F(Lista, DosF5SeSumanYUnoRechazadoDejaTodoComoEstaba) {
    auto d = Abrir(QStringLiteral("SELECT RAZON_SOCIAL, LOCALIDAD FROM VT_CLIENTES ORDER BY "
                                  "RAZON_SOCIAL"),
                   [](Lib_FrmCons3& l) { l.CfgUsaConsultaLIKE = true; });
    const int todos = d->Modelo().rowCount();
    d->CmbSearch[0]->setEditText(QStringLiteral("a"));
    // ReConsultar returns true when the new statement loaded. The first call already turns the
    // plain statement into a WHERE form for the second call to extend.
    ASSERT_TRUE(d->ReConsultar(0));
    const int conA = d->Modelo().rowCount();
    d->CmbSearch[1]->setEditText(QStringLiteral("o"));
    ASSERT_TRUE(d->ReConsultar(1));
    // Each condition is wrapped in its own parentheses. The three trailing spaces are part of the
    // text the dialog produces after two reloads.
    EXPECT_EQ(d->sql, QStringLiteral("SELECT RAZON_SOCIAL, LOCALIDAD FROM VT_CLIENTES WHERE "
                                     "(RAZON_SOCIAL like '%a%') AND (LOCALIDAD like '%o%') ORDER "
                                     "BY RAZON_SOCIAL   "));
    const int conAyO = d->Modelo().rowCount();
    // LE rather than LT: the 'o' filter may happen to remove no client, while 'a' is required to
    // remove some.
    EXPECT_LE(conAyO, conA);
    EXPECT_LT(conA, todos);
    const int seleccionada = d->FilaSeleccionada();

    // A column the server does not know: one error, then the list and statement as they were.
    const QString antes = d->sql;
    // Replacing the box's Tag with a column the server lacks makes the built statement fail to
    // open, because the condition names the column taken from Tag.
    d->CmbSearch[0]->setProperty("Tag", QStringLiteral("NO_EXISTE"));
    d->CmbSearch[0]->setEditText(QStringLiteral("z"));
    {
        // The scripted notice answers the expected error message with vbAbort. Scoping it to this
        // block ties it to this single re-query.
        AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error"), plataforma::vbAbort);
        EXPECT_FALSE(d->ReConsultar(0));
    }
    EXPECT_EQ(d->sql, antes);
    EXPECT_EQ(d->SqlBase(), antes);
    EXPECT_EQ(d->Modelo().rowCount(), conAyO);
    EXPECT_EQ(d->FilaSeleccionada(), seleccionada);
    // Unlike a successful F5, a failed one leaves the typed text in the box.
    EXPECT_EQ(d->CmbSearch[0]->currentText(), QStringLiteral("z"));
}

// A statement naming a missing table raises exactly one scripted error, and the dialog is left
// with an empty model of no columns.
TEST_F(Lista, SentenciaQueNoAbreDaUnSoloError) {
    AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error"), plataforma::vbAbort);
    auto d = Abrir(QStringLiteral("SELECT CODIGO FROM NO_EXISTE_TABLA"));
    EXPECT_EQ(d->Modelo().rowCount(), 0);
    EXPECT_EQ(d->Modelo().columnCount(), 0);
}

TEST_F(Lista, EnterDevuelveElCodigoEscYCerrarNada) {
    // The last active client by name is chosen, so the search must move the selection away from
    // row 0 for Enter to return its code.
    const QString codigo =
        Leer(QStringLiteral("SELECT TOP 1 CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY "
                            "RAZON_SOCIAL DESC"))
            .toString();
    const QString razon =
        Leer(QStringLiteral("SELECT RAZON_SOCIAL FROM VT_CLIENTES WHERE CODIGO = '%1'").arg(codigo))
            .toString();
    {
        // ModalesGuionados runs the lambda once the dialog is shown modally, acting as the user
        // inside EjecutarModal.
        ModalesGuionados modales;
        modales.Esperar([&](QDialog& dlg) {
            auto& d = static_cast<Lib_FrmCons3&>(dlg);
            d.CmbSearch[0]->setEditText(razon);
            // Return in a search box accepts the selected row.
            Tecla(Caja(d, 0), Qt::Key_Return);
        });
        Lib_FrmCons3 d;
        d.sql = SqlClientes;
        d.CampoDevuelto = QStringLiteral("CODIGO");
        // Valores holds the CmpsDevueltos columns in the order listed, so index 1 is RAZON_SOCIAL.
        d.CmpsDevueltos = QStringList{QStringLiteral("CONTACTO"), QStringLiteral("RAZON_SOCIAL")};
        EXPECT_EQ(plataforma::EjecutarModal(d), QDialog::Accepted);
        EXPECT_EQ(d.ValorDevuelto.toString(), codigo);
        ASSERT_TRUE(d.Valores.has_value());
        ASSERT_EQ(d.Valores->size(), 2);
        EXPECT_EQ(d.Valores->at(1).toString(), razon);
        EXPECT_FALSE(d.Cancelado());
    }
    // Through the facade's factory: Esc in the list, and closing the window.
    for (int forma = 0; forma < 2; ++forma) {
        ModalesGuionados modales;
        modales.Esperar([&](QDialog& dlg) {
            auto& d = static_cast<Lib_FrmCons3&>(dlg);
            if (forma == 0)
                Tecla(d.ListView1, Qt::Key_Escape);
            else
                d.close();
        });
        PedidoLista pedido;
        pedido.sql = SqlClientes;
        pedido.CampoDevuelto = QStringLiteral("CODIGO");
        const EleccionConsulta e = EjecutarDialogoLista(pedido);
        EXPECT_EQ(e.ValorDevuelto.toString(), QString());
        EXPECT_FALSE(e.Valores.has_value());
    }
}

// With check boxes, ValoresDefault pre-marks the rows whose CampoDevuelto equals one of its
// comma-separated items. Items are trimmed and compared whole, so "100" marks nothing here.
// Accepting returns exactly the marked values.
TEST_F(Lista, ElegirVariasConMarcasPrevias) {
    auto d = Abrir(SqlClientes, [](Lib_FrmCons3& l) {
        l.CheckBoxes = true;
        l.CampoDevuelto = QStringLiteral("CODIGO");
        // Whole items only: "100001" must not check "10000" nor "1000011".
        l.ValoresDefault = QStringLiteral("100001 , 100004,100");
    });
    ModeloConsulta& m = d->Modelo();
    QStringList marcadas;
    // Column 1 of the client statement holds the code that is compared with the default items.
    for (int f = 0; f < m.rowCount(); ++f)
        if (m.Marcada(f)) marcadas << m.Texto(f, 1);
    marcadas.sort();
    EXPECT_EQ(marcadas, (QStringList{QStringLiteral("100001"), QStringLiteral("100004")}));
    // The check-state role is present only when CheckBoxes is on.
    EXPECT_EQ(m.data(m.index(0, 0), Qt::CheckStateRole).isValid(), true);
    // "&Marcar" twice leaves the marks as they were; Space toggles the selected row.
    d->CmdTodos->click();
    d->CmdTodos->click();
    d->SeleccionarFila(0);
    const bool primera = m.Marcada(0);
    // Space on the selected row flips its mark; the second Space restores it, so the accepted set
    // equals marcadas.
    Tecla(d->ListView1, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_NE(m.Marcada(0), primera);
    Tecla(d->ListView1, Qt::Key_Space, QStringLiteral(" "));
    d->CmdAceptar_Click();
    ASSERT_TRUE(d->Valores.has_value());
    QStringList valores;
    for (const QVariant& v : *d->Valores)
        valores << v.toString();
    // Valores is sorted before comparing, so the order in which the dialog collects marked rows
    // does not matter.
    valores.sort();
    EXPECT_EQ(valores, marcadas);

    // A return column the query lacks checks nothing.
    auto sinColumna = Abrir(SqlClientes, [](Lib_FrmCons3& l) {
        l.CheckBoxes = true;
        l.CampoDevuelto = QStringLiteral("NO_ESTA");
        l.ValoresDefault = QStringLiteral("100001");
    });
    for (int f = 0; f < sinColumna->Modelo().rowCount(); ++f)
        ASSERT_FALSE(sinColumna->Modelo().Marcada(f));
}

TEST_F(Lista, CabeceraOrdenaDescendenteAscendenteDescendente) {
    auto d = Abrir(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES ORDER BY CODIGO"));
    ModeloConsulta& m = d->Modelo();
    const int n = m.rowCount();
    ASSERT_GT(n, 2);
    // The lambda walks adjacent pairs with the suite's own text comparison. Ascending fails on any
    // pair comparing greater than 0, descending on any pair comparing less than 0; equal
    // neighbours pass either way.
    auto ordenada = [&](int columna, bool ascendente) {
        for (int f = 1; f < n; ++f) {
            const int c = util::CompararTextoSuite(m.Texto(f - 1, columna), m.Texto(f, columna));
            if (ascendente ? c > 0 : c < 0) return false;
        }
        return true;
    };
    QHeaderView* cabecera = d->ListView1->horizontalHeader();
    // Row 2 is selected before sorting so the test can check that the selection moves with its
    // row, not with its position.
    d->SeleccionarFila(2);
    const QString elegida = TextoSeleccionado(*d);
    // Emitting sectionClicked stands in for a real click on head 1.
    emit cabecera->sectionClicked(1);
    EXPECT_TRUE(ordenada(1, false));
    EXPECT_EQ(TextoSeleccionado(*d), elegida); // the selection follows its row
    emit cabecera->sectionClicked(1);
    EXPECT_TRUE(ordenada(1, true));
    emit cabecera->sectionClicked(1);
    EXPECT_TRUE(ordenada(1, false));
    // The next column continues from the last order.
    emit cabecera->sectionClicked(0);
    EXPECT_TRUE(ordenada(0, true));
}

TEST_F(Lista, ArticulosConCuatroColoresDeStockYNombresDePrecios) {
    const QString sentencia = QStringLiteral(
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO,PRECIO3,PRECIO8,PUNTOPEDIDO,Stock FROM "
        "V_MA_ARTICULOS  with(nolock)  ORDER BY DESCRIPCION");
    // The four level values are handed to StkNivel1..4. Each level is expected to come out as the
    // colour at the same position in esperados.
    const QVariant niveles[4] = {32768, 8388608, 255, 8421504};
    auto d = Abrir(sentencia, [&](Lib_FrmCons3& l) {
        l.MuestraStock = QStringLiteral("si");
        l.StkNivel1 = niveles[0];
        l.StkNivel2 = niveles[1];
        l.StkNivel3 = niveles[2];
        l.StkNivel4 = niveles[3];
    });
    ModeloConsulta& m = d->Modelo();
    // Columns PRECIO3 and PRECIO8 are shown under the price-class names from the demo data, not
    // under their field names.
    EXPECT_EQ(m.Encabezado(2), QStringLiteral("Distribuidor"));
    EXPECT_EQ(m.Encabezado(3), QString()); // NOM_PCLASE8 is empty in the demo
    const QRgb esperados[4] = {qRgb(0, 128, 0), qRgb(0, 0, 128), qRgb(255, 0, 0),
                               qRgb(128, 128, 128)};
    int vistos[4] = {0, 0, 0, 0};
    for (int f = 0; f < m.rowCount(); ++f) {
        const double p = m.Texto(f, 4).toDouble();
        const double s = m.Texto(f, 5).toDouble();
        // The level mirrors the dialog's rule with p as PUNTOPEDIDO and s as Stock. For example,
        // p=0 and s=5 gives level 0; p=10, s=15 gives 1; p=10, s=4 gives 2. Anything else, such as
        // s equal to p, or p=0 with s<=0, gives 3.
        const int nivel = (p == 0 && s > 0) ? 0 : (p > 0 && s > p) ? 1 : (p > 0 && s < p) ? 2 : 3;
        ASSERT_TRUE(m.TieneColor(f)) << f;
        EXPECT_EQ(m.Color(f), esperados[nivel]) << f;
        ++vistos[nivel];
    }
    // Every level must occur in the demo data, so all four branches of the rule are exercised.
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(vistos[k], 0) << "nivel " << k + 1;

    // Not "SI": nothing coloured.
    auto sinColor =
        Abrir(sentencia, [](Lib_FrmCons3& l) { l.MuestraStock = QStringLiteral("NO"); });
    for (int f = 0; f < sinColor->Modelo().rowCount(); ++f)
        ASSERT_FALSE(sinColor->Modelo().TieneColor(f));
}

// A Stock column that is text for every row ('x' joined to the id) raises one scripted "no es un
// número" notice. The load still completes with every article.
TEST_F(Lista, StockNoNumericoUnSoloErrorYSeGuardaLoLeido) {
    AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("no es un número"), plataforma::vbOK);
    auto d =
        Abrir(QStringLiteral("SELECT DESCRIPCION, PUNTOPEDIDO, 'x' || IDARTICULO AS Stock FROM "
                             "VT_MA_ARTICULOS"),
              [](Lib_FrmCons3& l) {
                  l.MuestraStock = QStringLiteral("SI");
                  l.StkNivel1 = 255;
              });
    EXPECT_EQ(d->Modelo().rowCount(),
              Leer(QStringLiteral("SELECT COUNT(*) FROM VT_MA_ARTICULOS")).toInt());
}

TEST_F(Lista, F12InformaUnFaltanteConApostrofo) {
    // RelojFijo pins the current time so the recorded FechaHora can be compared exactly.
    RelojFijo reloj(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));
    // The shortage table is emptied first so the final count of 1 reflects only this test's F12.
    gDBPrincipal().gCnn->Execute(QStringLiteral("DELETE FROM V_MV_FALTANTES"));
    auto d = Abrir(QStringLiteral(
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  ORDER BY "
        "DESCRIPCION"));
    // The typed prefix ends in an apostrophe, which must survive both the search and the INSERT.
    d->CmbSearch[0]->setEditText(QStringLiteral("Aceite de oliva extra virgen Valle d'"));
    ASSERT_EQ(TextoSeleccionado(*d),
              QStringLiteral("Aceite de oliva extra virgen Valle d'Uco 500 ml"));
    {
        AvisosGuionados avisos;
        // The confirmation names the article id and description, separated by a CR LF line break.
        avisos.Esperar(QStringLiteral("Desea informar el articulo 1009 Aceite de oliva extra "
                                      "virgen Valle d'Uco 500 ml\r\ncomo un faltante de stock?"),
                       plataforma::vbYes);
        avisos.Esperar(QStringLiteral("fue informado como faltante"), plataforma::vbOK);
        Tecla(d->ListView1, Qt::Key_F12);
    }
    ado::RecordsetPtr rs;
    gDBPrincipal().AbrirRecordset(
        QStringLiteral("SELECT FechaHora, IdArticulo, Descripcion, Usuario FROM V_MV_FALTANTES"),
        rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ((*rs)[QStringLiteral("FechaHora")].toString(), QStringLiteral("2026-03-14 09:26:53"));
    // IdArticulo is stored right-aligned, padded with spaces to 25 characters.
    EXPECT_EQ((*rs)[QStringLiteral("IdArticulo")].toString(),
              QStringLiteral("1009").rightJustified(25, QLatin1Char(' ')));
    EXPECT_EQ((*rs)[QStringLiteral("Descripcion")].toString(),
              QStringLiteral("Aceite de oliva extra virgen Valle d'Uco 500 ml"));
    EXPECT_EQ((*rs)[QStringLiteral("Usuario")].toString(), QStringLiteral("DEMO"));

    // "No" writes nothing; a list of another table takes no F12.
    {
        AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Desea informar"), plataforma::vbNo);
        Tecla(d->ListView1, Qt::Key_F12);
    }
    auto clientes = Abrir(SqlClientes);
    Tecla(clientes->ListView1, Qt::Key_F12);
    EXPECT_EQ(Leer(QStringLiteral("SELECT COUNT(*) FROM V_MV_FALTANTES")).toInt(), 1);
}

TEST_F(Lista, NuevoPasaPorElLanzador) {
    QString programa, parametro;
    // The launcher hook records the program and parameter instead of starting anything.
    EstablecerLanzadorLista([&](QString& p, QString& a, long&) {
        programa = p;
        parametro = a;
    });
    auto d = Abrir(SqlClientes);
    d->CmdNuevo->click();
    // VT_CLIENTES maps to its own program with parameter "1". V_TA_RUBROS goes to the shared
    // tables program with the table name as parameter.
    EXPECT_EQ(programa, QStringLiteral("SHELL:V_MA_CLIENTES"));
    EXPECT_EQ(parametro, QStringLiteral("1"));
    auto rubros = Abrir(QStringLiteral("SELECT DESCRIPCION, IDRUBRO FROM V_TA_RUBROS"));
    rubros->CmdNuevo->click();
    EXPECT_EQ(programa, QStringLiteral("SHELL:V_TA_TABLAS"));
    EXPECT_EQ(parametro, QStringLiteral("V_TA_RUBROS"));
    // The hook captures this test's locals by reference, so it is cleared before they go out of
    // scope.
    EstablecerLanzadorLista({});
}

// A fixed list from the factory shows the given title, hides "&Nueva Busqueda" when asked, and
// returns the text of the row chosen by search.
TEST_F(Lista, ListaFijaDeLaFabrica) {
    ModalesGuionados modales;
    modales.Esperar([](QDialog& dlg) {
        auto& d = static_cast<Lib_FrmCons3&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Opciones"));
        EXPECT_FALSE(d.CmdNueva->isVisible());
        // "seg" selects "Segunda" by prefix, and Accept returns that row's text as ValorDevuelto.
        d.CmbSearch[0]->setEditText(QStringLiteral("seg"));
        d.CmdAceptar->click();
    });
    PedidoLista pedido;
    pedido.ListaFija = true;
    pedido.Titulo = QStringLiteral("Opciones");
    pedido.MostrarNuevaBusqueda = false;
    pedido.Filas = {{QStringLiteral("Primera"), false}, {QStringLiteral("Segunda"), false}};
    const EleccionConsulta e = EjecutarDialogoLista(pedido);
    EXPECT_EQ(e.ValorDevuelto.toString(), QStringLiteral("Segunda"));
}

// ---- Under a user's hands: keys go where the focus is --------------------------------------

// A list larger than the statement's TOP: 1,500 rows, one word only in row 1,234.
class ListaGrande : public ListaDemo {
protected:
    // Filas exceeds the statement's TOP 1000, so rows past 1000 exist only on the server.
    static constexpr int Filas = 1500;
    // FilaRara is past the TOP cap, so its word is not among the loaded rows until a server-side
    // F5.
    static constexpr int FilaRara = 1234;
    void SetUp() override {
        ListaDemo::SetUp();
        DB_Dll& db = gDBPrincipal();
        db.gCnn->Execute(QStringLiteral("CREATE TABLE T_GRANDE (CODIGO TEXT COLLATE SQLSERVER, "
                                        "NOMBRE TEXT COLLATE SQLSERVER)"));
        QString valores;
        // Builds one INSERT holding all 1,500 tuples, with codes zero-padded to five digits. For
        // example, i=7 gives '00007', and i=1234 gives '01234', the only row with the zanahoria
        // name.
        for (int i = 1; i <= Filas; ++i) {
            const QString nombre = i == FilaRara ? QStringLiteral("Jugo de zanahoria 1 l")
                                                 : QStringLiteral("Producto %1").arg(i);
            // The first .arg is empty for the first tuple and a comma for the rest, so tuples are
            // separated without a leading comma.
            valores += QStringLiteral("%1('%2', '%3')")
                           .arg(valores.isEmpty() ? QString() : QStringLiteral(","))
                           .arg(i, 5, 10, QLatin1Char('0'))
                           .arg(nombre);
        }
        db.gCnn->Execute(QStringLiteral("INSERT INTO T_GRANDE VALUES ") + valores);
    }
    void TearDown() override {
        gDBPrincipal().gCnn->Execute(QStringLiteral("DROP TABLE T_GRANDE"));
        ListaDemo::TearDown();
    }
    // CfgUsaConsultaLIKE is on and ORDER BY CODIGO with TOP 1000 loads codes 00001 to 01000 only.
    static PedidoLista Pedido() {
        PedidoLista p;
        p.sql = QStringLiteral("SELECT TOP 1000 NOMBRE,CODIGO FROM T_GRANDE  with(nolock)  ORDER "
                               "BY CODIGO");
        p.CampoDevuelto = QStringLiteral("CODIGO");
        p.CfgUsaConsultaLIKE = true;
        return p;
    }
};

// Drives the dialog only through keys sent to the focus widget: type a word found only past row
// 1000, F5 to fetch it from the server, Down into the list, Enter to return its code.
TEST_F(ListaGrande, DesdeQueAbreUnaPalabraTrasLaFila1000F5BajarYEnter) {
    ModalesGuionados modales;
    modales.Esperar([](QDialog& dlg) {
        auto& d = static_cast<Lib_FrmCons3&>(dlg);
        Activar(d);
        ASSERT_EQ(d.Modelo().rowCount(), 1000);
        // The focus starts in the first search box, not on a button.
        ASSERT_EQ(QApplication::focusWidget(), d.CmbSearch[0]);
        TeclearAlFoco(QStringLiteral("zanaho"));
        EXPECT_EQ(d.CmbSearch[0]->currentText(), QStringLiteral("zanaho"));
        // No loaded row starts with "zanaho", so the selection stays at row 0.
        EXPECT_EQ(d.FilaSeleccionada(), 0); // not among the loaded rows
        TeclaAlFoco(Qt::Key_F5);
        ASSERT_EQ(d.Modelo().rowCount(), 1);
        // Down in a search box moves the focus into the list, where Return accepts.
        TeclaAlFoco(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), d.ListView1);
        TeclaAlFoco(Qt::Key_Return);
    });
    const EleccionConsulta e = EjecutarDialogoLista(Pedido());
    EXPECT_EQ(e.ValorDevuelto.toString(), QStringLiteral("01234"));
}

// Sorting a list long enough to scroll must leave the view at the top rather than following the
// selection to the end.
TEST_F(ListaGrande, OrdenarPorCabeceraNoLlevaLaVistaAlFinal) {
    auto d = Abrir(Pedido().sql);
    Activar(*d);
    QScrollBar* barra = d->ListView1->verticalScrollBar();
    ASSERT_GT(barra->maximum(), 0);
    ClicEnCabecera(*d, 1);
    // The first click sorts descending; the highest loaded code is 01000 because only the first
    // 1000 codes were fetched.
    EXPECT_EQ(d->Modelo().Texto(0, 1), QStringLiteral("01000")); // descending
    EXPECT_EQ(barra->value(), 0);
}

TEST_F(Lista, ColoresEIndiceSiguenAlFocoYLaListaEscribeEnLaUltimaCaja) {
    auto d = Abrir(SqlClientes);
    Activar(*d);
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
    // Only the focused box shows ColorCajaActiva; every other box shows ColorCajaInactiva. With -1
    // no box counts as active.
    auto colores = [&](int activa) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Caja(*d, k)->palette().color(QPalette::Base),
                      k == activa ? Lib_FrmCons3::ColorCajaActiva()
                                  : Lib_FrmCons3::ColorCajaInactiva())
                << "caja " << k << " con la caja " << activa << " activa";
    };
    colores(0);
    EXPECT_EQ(d->IndiceBusquedaActiva(), 0);
    TeclaAlFoco(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[1]);
    colores(1);
    EXPECT_EQ(d->IndiceBusquedaActiva(), 1);
    // On to box 2, then Up to the list: no box is cyan any more.
    TeclaAlFoco(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[2]);
    colores(2);
    // Up from a box moves the focus to the list, which clears the active colour from every box.
    TeclaAlFoco(Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), d->ListView1);
    colores(-1);
    // A digit typed in the list lands in box 2, which takes the focus back.
    const QString codigo = d->Modelo().Texto(5, 1);
    // The key code is built from the digit, Qt::Key_0 plus its value. Typed in the list, it lands
    // in box 2, the last one focused, not in box 0.
    TeclaAlFoco(Qt::Key_0 + codigo[0].digitValue(), codigo.left(1));
    EXPECT_EQ(d->CmbSearch[2]->currentText(), codigo.left(1));
    EXPECT_TRUE(d->CmbSearch[0]->currentText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), d->CmbSearch[2]);
    colores(2);
    // PgDn from a box goes to the list as well.
    TeclaAlFoco(Qt::Key_PageDown);
    EXPECT_EQ(QApplication::focusWidget(), d->ListView1);
}

TEST_F(Lista, F12DesdeUnaCajaInformaElArticuloSeleccionado) {
    gDBPrincipal().gCnn->Execute(QStringLiteral("DELETE FROM V_MV_FALTANTES"));
    auto d = Abrir(QStringLiteral(
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  ORDER BY "
        "DESCRIPCION"));
    Activar(*d);
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
    TeclearAlFoco(QStringLiteral("Aceite de oliva"));
    const QString elegido = TextoSeleccionado(*d);
    ASSERT_TRUE(elegido.startsWith(QLatin1String("Aceite de oliva")));
    {
        AvisosGuionados avisos;
        // The confirmation is built from column 1 trimmed (the id) and the selected description,
        // which is what the F12 handler is expected to show.
        avisos.Esperar(QStringLiteral("Desea informar el articulo ") +
                           TextoSeleccionado(*d, 1).trimmed() + QLatin1Char(' ') + elegido,
                       plataforma::vbYes);
        avisos.Esperar(QStringLiteral("fue informado como faltante"), plataforma::vbOK);
        TeclaAlFoco(Qt::Key_F12);
    }
    EXPECT_EQ(Leer(QStringLiteral("SELECT COUNT(*) FROM V_MV_FALTANTES")).toInt(), 1);
    // After both notices close, the focus returns to the box it was sent from.
    EXPECT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
}

TEST_F(Lista, NuevaBusquedaVuelveALaPrimeraSentenciaConElFocoEnLaCaja0) {
    auto d = Abrir(SqlClientes, [](Lib_FrmCons3& l) { l.CfgUsaConsultaLIKE = true; });
    Activar(*d);
    const int todos = d->Modelo().rowCount();
    // Tab to box 1 and type row 3's code, so F5 adds a condition on the second column that narrows
    // the list.
    TeclaAlFoco(Qt::Key_Tab);
    TeclearAlFoco(d->Modelo().Texto(3, 1));
    TeclaAlFoco(Qt::Key_F5);
    ASSERT_LT(d->Modelo().rowCount(), todos);
    ASSERT_NE(d->sql, d->SqlOriginal());
    // Clic sends a real mouse click at the button's centre rather than calling click(), so focus
    // handling runs as for a user.
    Clic(d->CmdNueva, d->CmdNueva->rect().center());
    // The restored statement again carries the single trailing space seen at open.
    EXPECT_EQ(d->sql, d->SqlOriginal() + QLatin1Char(' '));
    EXPECT_EQ(d->Modelo().rowCount(), todos);
    EXPECT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
    EXPECT_EQ(d->IndiceBusquedaActiva(), 0);
}

TEST_F(Lista, CabeceraOrdenaComoElOrderByDelServidor) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->Execute(QStringLiteral("CREATE TABLE T_ORDEN (NOMBRE TEXT COLLATE SQLSERVER)"));
    db.gCnn->Execute(QString::fromUtf8("INSERT INTO T_ORDEN VALUES ('OSO'), ('ÑANDU'), ('zeta'), "
                                       "('ÁRBOL'), ('NUEZ'), ('azul')"));
    // Reads the names in the server's own ORDER BY order, used as the reference for the header
    // sort.
    auto delServidor = [&](const char* sentido) {
        ado::RecordsetPtr rs;
        db.AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM T_ORDEN ORDER BY NOMBRE ") +
                              QLatin1String(sentido),
                          rs);
        QStringList nombres;
        for (; !rs->Eof(); rs->MoveNext())
            nombres << (*rs)[0].toString();
        return nombres;
    };
    auto d = Abrir(QStringLiteral("SELECT NOMBRE FROM T_ORDEN"));
    Activar(*d);
    auto deLaLista = [&] {
        QStringList nombres;
        for (int f = 0; f < d->Modelo().rowCount(); ++f)
            nombres << d->Modelo().Texto(f, 0);
        return nombres;
    };
    // The server ignores case and places accented letters with their base. Ñ comes after N: ÁRBOL,
    // azul, NUEZ, ÑANDU, OSO, zeta.
    ASSERT_EQ(delServidor("ASC"),
              QString::fromUtf8("ÁRBOL,azul,NUEZ,ÑANDU,OSO,zeta").split(QLatin1Char(',')));
    // The first header click is descending, the second ascending; both must match the server
    // exactly.
    ClicEnCabecera(*d, 0);
    EXPECT_EQ(deLaLista(), delServidor("DESC"));
    ClicEnCabecera(*d, 0);
    EXPECT_EQ(deLaLista(), delServidor("ASC"));
    db.gCnn->Execute(QStringLiteral("DROP TABLE T_ORDEN"));
}

TEST_F(Lista, AnchosPorTamanoDeclaradoOPorLosDatos) {
    DB_Dll& db = gDBPrincipal();
    // Each column type takes a different width path: declared short, declared long, unsized text,
    // integer and money.
    db.gCnn->Execute(QStringLiteral("CREATE TABLE T_ANCHOS (COD NVARCHAR(4), LARGO NVARCHAR(200), "
                                    "TEXTO TEXT, N INTEGER, IMPORTE MONEY)"));
    db.gCnn->Execute(QStringLiteral("INSERT INTO T_ANCHOS VALUES ('A1', 'x', 'Texto de doce', 7, "
                                    "1.5), ('B2', 'y', 'corto', 123456789, 2)"));
    auto d = Abrir(QStringLiteral("SELECT COD, LARGO, TEXTO, N, IMPORTE FROM T_ANCHOS"));
    // Letters "X" in the font the rows are drawn with.
    const QFontMetrics medida(d->ListView1->font());
    // Widths are measured in letters "X" of the list's own font, so the expectations hold for any
    // font size.
    auto equis = [&](int n) { return medida.horizontalAdvance(QString(n, QLatin1Char('X'))); };
    QHeaderView* cabecera = d->ListView1->horizontalHeader();
    EXPECT_GT(cabecera->sectionSize(0),
              equis(4)); // declared, but "COD" and its sort mark need more
    EXPECT_EQ(cabecera->sectionSize(1), equis(60)); // declared, capped
    EXPECT_EQ(cabecera->sectionSize(2), equis(13)); // widest value
    EXPECT_EQ(cabecera->sectionSize(3), equis(9));  // widest value, as text
    EXPECT_EQ(cabecera->sectionSize(4), equis(12)); // money
    EsperarColumnasEnteras(*d);
    db.gCnn->Execute(QStringLiteral("DROP TABLE T_ANCHOS"));

    // The demo's clients: the code column is narrower than the name, and no column is at the cap.
    auto clientes = Abrir(SqlClientes);
    QHeaderView* c = clientes->ListView1->horizontalHeader();
    // In the client list, column 1 (the code) must come out narrower than column 0 (the name).
    EXPECT_LT(c->sectionSize(1), c->sectionSize(0));
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(c->sectionSize(k), equis(60)) << k;
}

// Every lookup of the report form's fields on the demo: no code, name or head is cut, and the
// search boxes span their columns, with check boxes or without, and after a sort by a head.
TEST_F(Lista, NingunCodigoNiCabeceraCortados) {
    // Each case pairs a lookup statement with whether it shows check boxes, which take space from
    // the first column.
    struct Caso {
        const char* nombre;
        QString sql;
        bool casillas;
    } casos[] = {
        {"proveedores",
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  "
                        "WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"),
         false},
        {"clientes", SqlClientes, false},
        {"artículos",
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock) "
                        " WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION"),
         false},
        {"artículos con stock",
         QStringLiteral("SELECT IDARTICULO,DESCRIPCION,PRECIO1,COSTO FROM VT_MA_ARTICULOS"), false},
        {"rubros",
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRUBRO FROM V_TA_RUBROS  ORDER BY "
                        "DESCRIPCION"),
         false},
        {"vendedores marcados",
         QStringLiteral("SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES  with(nolock)  "
                        "ORDER BY NOMBRE"),
         true},
    };
    for (const auto& c : casos) {
        // SCOPED_TRACE tags every failure inside the loop with the case name.
        SCOPED_TRACE(c.nombre);
        auto d = Abrir(c.sql, [&](Lib_FrmCons3& l) { l.CheckBoxes = c.casillas; });
        ASSERT_GT(d->Modelo().rowCount(), 0);
        EsperarColumnasEnteras(*d);
        for (int k = 0; k < d->Modelo().columnCount(); ++k) {
            // A header click adds the sort mark. The section must still be at least its size hint,
            // which counts the mark.
            ClicEnCabecera(*d, k);
            QHeaderView* cabecera = d->ListView1->horizontalHeader();
            // The head with its sort mark: what the header itself asks to show it whole.
            EXPECT_LE(cabecera->sectionSizeHint(k), cabecera->sectionSize(k)) << k;
        }
    }
}

// Widths the user saved (or another program of the suite sharing the file) are honoured as
// saved: narrower than the head, or 0 to hide a column with its box. Only the widths the
// program measures keep the heads whole.
TEST_F(Lista, AnchosGuardadosSeRespetanComoSeGuardaron) {
    // The widths file holds one line per table: the quoted table name, then the widths separated
    // by '|'.
    const QString ruta = Archivo(QStringLiteral("CONSULTASLEN.QVX"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Saved widths 150, 0 and 3000 are in twips; 0 hides column 1.
        f.write("\"VT_CLIENTES\",\"150|0|3000|\"\r\n");
    }
    // The file is made readable and writable by the owner so the dialog can rewrite it on close.
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
    {
        auto d = Abrir(SqlClientes);
        QHeaderView* cabecera = d->ListView1->horizontalHeader();
        // At 1440 twips per inch, tpp is twips per pixel. At 96 dpi it is 15, so 150 gives 10 px
        // and 3000 gives 200 px.
        const double tpp = 1440.0 / d->screen()->logicalDotsPerInchX();
        EXPECT_EQ(cabecera->sectionSize(0), std::lround(150 / tpp));
        EXPECT_LT(cabecera->sectionSize(0), cabecera->sectionSizeHint(0)); // narrower than its head
        EXPECT_EQ(cabecera->sectionSize(1), 0);
        // A hidden column hides its search box too, while the others stay visible.
        EXPECT_FALSE(d->CmbSearch[1]->isVisible());
        EXPECT_TRUE(d->CmbSearch[0]->isVisible());
        EXPECT_EQ(cabecera->sectionSize(2), std::lround(3000 / tpp));
        // An F5 loads again and reads the file again: still as saved.
        d->CmbSearch[0]->setEditText(QStringLiteral("a"));
        // A re-query reloads and reads the file again; the saved widths must win over any
        // measurement.
        ASSERT_TRUE(d->ReConsultar(0));
        EXPECT_EQ(cabecera->sectionSize(0), std::lround(150 / tpp));
        EXPECT_EQ(cabecera->sectionSize(1), 0);
        // With GrabarCfg set, destroying the dialog at the end of this block writes the widths
        // back.
        d->GrabarCfg = true;
    }
    // Saved back as they were.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Written back byte for byte as read, including the zero and the CR LF line end.
    EXPECT_EQ(f.readAll(), QByteArray("\"VT_CLIENTES\",\"150|0|3000|\"\r\n"));
    f.close();
    QFile::remove(ruta);
}

// The operator moved and widened the window: F5 and "&Nueva Busqueda" leave it there.
TEST_F(Lista, F5DejaLaVentanaDondeYComoEstaba) {
    ModalesGuionados modales;
    modales.Esperar([](QDialog& dlg) {
        auto& d = static_cast<Lib_FrmCons3&>(dlg);
        Activar(d);
        // The left edge moves 37 px left, the top 23 px down, the right 41 px right and the bottom
        // 83 px down. The window both moves and grows by 78 × 60 px.
        d.setGeometry(d.geometry().adjusted(-37, 23, 41, 83));
        QApplication::processEvents();
        const QRect antes = d.geometry();
        const int todos = d.Modelo().rowCount();
        // The first four letters of row 5's name are typed into box 0, so the F5 that follows
        // narrows the list.
        TeclearAlFoco(d.Modelo().Texto(5, 0).left(4));
        TeclaAlFoco(Qt::Key_F5);
        ASSERT_LT(d.Modelo().rowCount(), todos);
        EXPECT_EQ(d.geometry(), antes);
        EsperarColumnasEnteras(d);
        Clic(d.CmdNueva, d.CmdNueva->rect().center());
        ASSERT_EQ(d.Modelo().rowCount(), todos);
        EXPECT_EQ(d.geometry(), antes);
        // Esc leaves the dialog without a choice, so the factory returns an empty value.
        TeclaAlFoco(Qt::Key_Escape);
    });
    PedidoLista pedido;
    pedido.sql = SqlClientes;
    pedido.CampoDevuelto = QStringLiteral("CODIGO");
    pedido.CfgUsaConsultaLIKE = true;
    EXPECT_EQ(EjecutarDialogoLista(pedido).ValorDevuelto.toString(), QString());
}

TEST_F(Lista, ListaFijaSinNuevaBusquedaPoneCancelarEnSuLugar) {
    int derechaNueva = -1;
    {
        auto d = Abrir(SqlClientes);
        // In the normal dialog, "&Nueva Busqueda" is the rightmost button and ends at the frame
        // layout's right contents edge.
        derechaNueva = d->CmdNueva->geometry().right();
        EXPECT_GT(derechaNueva, d->CmdCancelar->geometry().right());
        ASSERT_EQ(d->Frame1->layout()->contentsRect().right(), derechaNueva);
    }
    ModalesGuionados modales;
    modales.Esperar([](QDialog& dlg) {
        auto& d = static_cast<Lib_FrmCons3&>(dlg);
        QApplication::processEvents();
        EXPECT_FALSE(d.CmdNueva->isVisible());
        // Without "&Nueva Busqueda", Cancel takes over that right edge, with Accept entirely to
        // its left.
        EXPECT_EQ(d.CmdCancelar->geometry().right(), d.Frame1->layout()->contentsRect().right());
        EXPECT_LT(d.CmdAceptar->geometry().right(), d.CmdCancelar->geometry().left());
        d.CmdCancelar->click();
    });
    PedidoLista pedido;
    pedido.ListaFija = true;
    pedido.Titulo = QStringLiteral("Opciones");
    pedido.MostrarNuevaBusqueda = false;
    pedido.Filas = {{QStringLiteral("Primera"), false}};
    EXPECT_EQ(EjecutarDialogoLista(pedido).ValorDevuelto.toString(), QString());
}

// A search pasted with a NUL inside, or from a spreadsheet cell with its line end, searches
// the clean text: no syntax error from the server, and the rows that hold it.
TEST_F(Lista, LoPegadoEnUnaCajaLlegaSinCaracteresDeControl) {
    // Counts the active clients whose name contains Importadora, the rows the cleaned search must
    // return.
    const qlonglong esperadas =
        Leer(QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 0 AND "
                            "RAZON_SOCIAL LIKE '%Importadora%'"))
            .toLongLong();
    ASSERT_GT(esperadas, 0);
    auto d = Abrir(SqlClientes, [](Lib_FrmCons3& l) { l.CfgUsaConsultaLIKE = true; });
    Activar(*d);
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
    // The full list must hold more rows than that, so the F5 below is seen to narrow it.
    ASSERT_GT(d->Modelo().rowCount(), esperadas);

    // The clipboard text carries a NUL inside the word.
    QGuiApplication::clipboard()->setText(QStringLiteral("Import") + QChar(0) +
                                          QStringLiteral("adora"));
    // Ctrl+V into box 0 must leave the word without the NUL.
    TeclaAlFoco(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(d->CmbSearch[0]->currentText(), QStringLiteral("Importadora"));
    TeclaAlFoco(Qt::Key_F5);
    EXPECT_EQ(d->Modelo().rowCount(), esperadas);

    d->CmdNueva->click();
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
    // A spreadsheet cell copy ends in CR LF, and this time it is pasted through the box's context
    // menu.
    QGuiApplication::clipboard()->setText(QStringLiteral("Importadora\r\n"));
    pruebas::PegarConElMenu(Caja(*d, 0));
    EXPECT_EQ(d->CmbSearch[0]->currentText(), QStringLiteral("Importadora"));
    // The menu gone, the window has the keyboard again, with the box.
    Activar(*d);
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
    TeclaAlFoco(Qt::Key_F5);
    EXPECT_EQ(d->Modelo().rowCount(), esperadas);

    // The first search the caller hands over is cleaned as well.
    auto otra = Abrir(SqlClientes, [](Lib_FrmCons3& l) {
        // The caller's first search carries a leading tab and a trailing C1 control character,
        // both stripped before the text reaches box 0.
        l.FiltroInicial = QStringLiteral("\tImportadora") + QChar(0x85);
    });
    EXPECT_EQ(otra->CmbSearch[0]->currentText(), QStringLiteral("Importadora"));
}

// The first column saved 0 wide: the operator still types at once, into the first box that
// shows, and "Nueva Busqueda" brings him back there; nothing goes into the hidden box.
TEST_F(Lista, ConLaPrimeraColumnaOcultaSeEscribeEnLaPrimeraCajaVisible) {
    // Column 0 is saved at width 0, so it and box 0 are hidden from the start.
    const QString ruta = Archivo(QStringLiteral("CONSULTASLEN.QVX"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\"VT_CLIENTES\",\"0|1500|3000|\"\r\n");
    }
    auto d = Abrir(SqlClientes);
    Activar(*d);
    ASSERT_FALSE(d->CmbSearch[0]->isVisible());
    // The opening focus skips the hidden box 0 and goes to box 1.
    EXPECT_EQ(QApplication::focusWidget(), d->CmbSearch[1]);
    TeclearAlFoco(QStringLiteral("a"));
    EXPECT_EQ(d->CmbSearch[1]->currentText(), QStringLiteral("a"));
    // From the list, a key goes on into that box.
    d->ListView1->setFocus();
    // A key typed from the list goes on into box 1, appending to its "a", and box 1 takes the
    // focus back.
    TeclearAlFoco(QStringLiteral("b"));
    EXPECT_EQ(d->CmbSearch[1]->currentText(), QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), d->CmbSearch[1]);
    EXPECT_EQ(d->CmbSearch[0]->currentText(), QString());
    d->CmdNueva->click();
    EXPECT_EQ(QApplication::focusWidget(), d->CmbSearch[1]);
    // The dialog is destroyed before the widths file is removed.
    d.reset();
    QFile::remove(ruta);
}

} // namespace
