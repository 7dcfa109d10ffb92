// The tree dialog on a small database of its own and on the demo company: building, search,
// F5, check propagation and the validated choice.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/ui/Avisos.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseDemo.h"
#include "tests/comun/BaseEmbebida.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

// Qt's namespace is opened so that googletest finds this printer for QString by argument-dependent
// lookup and prints failed comparisons as quoted text rather than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& texto, std::ostream* salida) {
    *salida << '"' << texto.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The tree as indented lines, two blanks a level.
QString Volcar(const QTreeWidget& arbol) {
    QString salida;
    // The lambda is held in a std::function so that it can call itself by name; each node adds its
    // own line first, then its children one level deeper, so the dump follows tree order.
    std::function<void(const QTreeWidgetItem*, int)> volcar = [&](const QTreeWidgetItem* n,
                                                                  int nivel) {
        salida += QString(nivel * 2, u' ') + n->text(0) + u'\n';
        for (int i = 0; i < n->childCount(); ++i)
            volcar(n->child(i), nivel + 1);
    };
    for (int i = 0; i < arbol.topLevelItemCount(); ++i)
        volcar(arbol.topLevelItem(i), 0);
    return salida;
}

// Nodes are keyed "A" plus their code, so an empty code finds the root (the search cases below
// select it with key "A"); returns null when no node has the key.
QTreeWidgetItem* Nodo(const Lib_FrmCons3Tree& d, const QString& codigo) {
    for (QTreeWidgetItem* n : d.Nodos())
        if (Lib_FrmCons3Tree::Clave(n) == QStringLiteral("A") + codigo) return n;
    return nullptr;
}

// Sends only a synchronous KeyPress with no text, which is enough for the F5 handling below; no
// key release follows.
void Tecla(QWidget* w, int tecla) {
    QKeyEvent ev(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

class ArbolConsulta : public ::testing::Test {
protected:
    // Built once for the whole suite. Every text column uses the SQLSERVER collation. Among the
    // families, '0301' has no '03' parent, and the row with the empty code is expected never to
    // appear in the tree. The O'Brien row makes quoting in the checks on accept matter.
    static void SetUpTestSuite() {
        carpeta_ = std::make_unique<pruebas::CarpetaProgramaTemporal>();
        const QString texto = QStringLiteral(" TEXT COLLATE SQLSERVER");
        pruebas::CrearBase(
            *carpeta_, QStringLiteral("ARBOL"),
            {QStringLiteral("CREATE TABLE V_TA_FAMILIAS (IDFAMILIA%1 PRIMARY KEY, DESCRIPCION%1)")
                 .arg(texto),
             QStringLiteral("INSERT INTO V_TA_FAMILIAS VALUES ('01','Alimentos'),('0101','Almacén "
                            "seco'),('0102','Conservas'),('02','Bebidas'),('0201','Sin "
                            "alcohol'),('0301','Huérfana'),('','Vacía')"),
             QStringLiteral(
                 "CREATE TABLE TA_CONFIGURACION (CLAVE%1 PRIMARY KEY, VALOR%1, ValorAux%1)")
                 .arg(texto),
             QStringLiteral("CREATE TABLE CODIGOS (CODIGO%1, DESCRIPCION%1, ORDEN INTEGER)")
                 .arg(texto),
             QStringLiteral("CREATE TABLE TA_CCOSTO (CODIGO%1, DESCRIPCION%1)").arg(texto),
             QStringLiteral("INSERT INTO TA_CCOSTO VALUES ('C1','Centro uno')"),
             QStringLiteral("CREATE TABLE MA_CUENTAS (CODIGO%1, DESCRIPCION%1)").arg(texto),
             QStringLiteral("INSERT INTO MA_CUENTAS VALUES ('C2','Cuenta dos'),('O''Brien','Con "
                            "apóstrofo')"),
             QStringLiteral("CREATE TABLE MA_POSICIONES (IDPOSICION%1, DESCRIPCION%1)").arg(texto),
             QStringLiteral("INSERT INTO MA_POSICIONES VALUES ('P1','Posición uno')")});
    }
    // The database instances are reset before the folder is released.
    static void TearDownTestSuite() {
        ReiniciarInstanciasDB();
        carpeta_.reset();
    }
    // Each test starts from a freshly opened principal database, and stops at once if it could not
    // be opened.
    void SetUp() override {
        ReiniciarInstanciasDB();
        ASSERT_TRUE(pruebas::AbrirPrincipal(QStringLiteral("ARBOL")).gOpenFlag);
    }
    void TearDown() override { ReiniciarInstanciasDB(); }

    // The automatic tree over CODIGOS filled with `codigos` in this order.
    void Codigos(const QStringList& codigos) {
        // The table is emptied first, so each call replaces the rows. ORDEN numbers them 1, 2, 3,
        // … in the given order, and SentenciaCodigos sorts on it. For example, {"1","10"} inserts
        // ('1','D1',1) and ('10','D10',2).
        DB_Dll& db = gDBPrincipal();
        db.EjecutaConsultaSQL(QStringLiteral("DELETE FROM CODIGOS"));
        int orden = 0;
        // Both values are quoted through SQLValue, so a code such as O'Brien survives. The first
        // .arg fills %1 and %2, and the chained .arg(++orden) fills %3.
        for (const QString& c : codigos)
            db.EjecutaConsultaSQL(
                QStringLiteral("INSERT INTO CODIGOS VALUES (%1, %2, %3)")
                    .arg(db.SQLValue(c).toString(), db.SQLValue(QStringLiteral("D") + c).toString())
                    .arg(++orden));
    }
    static QString SentenciaCodigos() {
        return QStringLiteral("SELECT CODIGO, DESCRIPCION FROM CODIGOS ORDER BY ORDEN");
    }

    // Shared by every test of the suite: created in SetUpTestSuite and released in
    // TearDownTestSuite.
    static inline std::unique_ptr<pruebas::CarpetaProgramaTemporal> carpeta_;
};

// Each family goes under the longest code that begins its own, or under the root when none does,
// as 0301 does. The row with the empty code is left out. After loading, sql holds the dialog's own
// family statement, the root is open, and there are no check boxes unless asked for.
TEST_F(ArbolConsulta, FamiliasCuelganDeSuPrefijoMasLargo) {
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("select IDFAMILIA, DESCRIPCION from v_ta_familias");
    d.CampoDevuelto = QStringLiteral("IDFAMILIA");
    d.Form_Load();
    EXPECT_EQ(Volcar(*d.TreeV), QStringLiteral("Consulta...\n"
                                               "  01 - Alimentos\n"
                                               "    0101 - Almacén seco\n"
                                               "    0102 - Conservas\n"
                                               "  02 - Bebidas\n"
                                               "    0201 - Sin alcohol\n"
                                               "  0301 - Huérfana\n"));
    EXPECT_EQ(d.sql, Lib_FrmCons3Tree::SentenciaFamilias());
    EXPECT_TRUE(d.TreeV->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(d.TreeV->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());

    // The rebuild button gives the same tree again.
    d.CmdNueva->click();
    // Rebuilding twice still gives 7 nodes (the root and the six families), so each rebuild
    // replaces the nodes instead of adding to them.
    d.CmdNueva->click();
    EXPECT_EQ(d.Nodos().size(), 7u);
}

// Outside the family statement, the tree is built from codes in query order, each under the
// previous code that prefixes it. "abc" goes under "AB", so the prefix test ignores case. "3"
// keeps its place after "AB".
TEST_F(ArbolConsulta, AutomaticoPorPrefijoDeCodigo) {
    Codigos({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("2"),
             QStringLiteral("AB"), QStringLiteral("abc"), QStringLiteral("3")});
    Lib_FrmCons3Tree d;
    d.sql = SentenciaCodigos();
    d.Form_Load();
    EXPECT_EQ(Volcar(*d.TreeV), QStringLiteral("Consulta...\n"
                                               "  1 - D1\n"
                                               "    10 - D10\n"
                                               "      100 - D100\n"
                                               "  2 - D2\n"
                                               "  AB - DAB\n"
                                               "    abc - Dabc\n"
                                               "  3 - D3\n"));

    // An empty result leaves the root alone.
    Codigos({});
    // Loading again with no rows clears the nodes built before.
    d.Form_Load();
    EXPECT_EQ(Volcar(*d.TreeV), QStringLiteral("Consulta...\n"));
}

// The second "1" raises one warning, answered with Ignore, and is skipped. "21" still finds "2" as
// its parent, so building goes on after the repeated key.
TEST_F(ArbolConsulta, UnaClaveRepetidaSeInformaYSeSalta) {
    Codigos({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("21")});
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("clave no es única"), plataforma::vbIgnore);
    Lib_FrmCons3Tree d;
    d.sql = SentenciaCodigos();
    d.Form_Load();
    EXPECT_EQ(Volcar(*d.TreeV), QStringLiteral("Consulta...\n  1 - D1\n  2 - D2\n    21 - D21\n"));
    ASSERT_EQ(avisos.Vistos().size(), 1u);
    EXPECT_TRUE(avisos.Vistos()[0].titulo.contains(QLatin1String("ArmarTreeVAutomatico")));
}

// Giving only the table name loads the families too. The typed text is matched case-insensitively
// against the start of a code or of a description, and the first node in tree order wins. Its
// parent is opened so the match shows.
TEST_F(ArbolConsulta, BusquedaPorCodigoODescripcion) {
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("V_TA_FAMILIAS");
    d.Form_Load();
    // "c" to "con" begin the root's "Consulta...", which comes before "Conservas".
    const std::pair<const char*, const char*> casos[] = {
        {"01", "01"}, {"0102", "0102"},  {"beb", "02"},   {"c", ""},           {"co", ""},
        {"con", ""},  {"conse", "0102"}, {"sin", "0201"}, {"consulta...", ""}, {"hu", "0301"},
    };
    for (const auto& [texto, codigo] : casos) {
        d.CmbSearch->setEditText(QString::fromLatin1(texto));
        ASSERT_NE(d.TreeV->currentItem(), nullptr) << texto;
        EXPECT_EQ(Lib_FrmCons3Tree::Clave(d.TreeV->currentItem()),
                  QStringLiteral("A") + QString::fromLatin1(codigo))
            << texto;
        EXPECT_TRUE(d.TreeV->currentItem()->parent() == nullptr ||
                    d.TreeV->currentItem()->parent()->isExpanded());
    }
    // No match: the selection stays.
    d.CmbSearch->setEditText(QStringLiteral("zzz"));
    // "hu", the last case, had selected 0301, and the unmatched text leaves it selected.
    EXPECT_EQ(Lib_FrmCons3Tree::Clave(d.TreeV->currentItem()), QStringLiteral("A0301"));
}

// The typed text acts as a literal: the quote and the comment markers in it match no family
// instead of widening the query. A match keeps its ancestors, the box is emptied after each F5,
// and an empty F5 restores all 7 nodes.
TEST_F(ArbolConsulta, F5FiltraLasFamiliasConSusAncestros) {
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("V_TA_FAMILIAS");
    d.Form_Load();
    d.CmbSearch->setEditText(QStringLiteral("alc' OR 1=1 --"));
    Tecla(d.CmbSearch->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(Volcar(*d.TreeV), QStringLiteral("Consulta...\n"));
    d.CmbSearch->setEditText(QStringLiteral("ALCOHOL"));
    Tecla(d.CmbSearch->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(Volcar(*d.TreeV),
              QStringLiteral("Consulta...\n  02 - Bebidas\n    0201 - Sin alcohol\n"));
    EXPECT_TRUE(d.CmbSearch->currentText().isEmpty());
    // An empty F5 brings every family back.
    Tecla(d.CmbSearch->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(d.Nodos().size(), 7u);
}

// Typed where a user's keys go: into the widget with the focus.
void AlFoco(int tecla, const QString& texto = QString()) {
    // Fails the calling test when nothing has the focus, rather than sending the key nowhere.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QKeyEvent ev(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(foco, &ev);
}
// Letters are sent with their upper-case key code and their own text, so 'a' goes as key 65 with
// text "a". Characters above ASCII go as Key_unknown and rely on the text alone.
void TeclearAlFoco(const QString& texto) {
    for (QChar c : texto)
        AlFoco(c.toUpper().unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown),
               QString(c));
}

// Showing the dialog loads it. Activating it and processing events lets the search box take the
// focus as it would on opening, so the typed keys reach that box.
TEST_F(ArbolConsulta, F5EligeLaPrimeraCoincidenciaYNuevaBusquedaDaElArbolEntero) {
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("V_TA_FAMILIAS");
    d.show();
    d.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d.CmbSearch);
    TeclearAlFoco(QStringLiteral("alcohol"));
    AlFoco(Qt::Key_F5);
    EXPECT_EQ(Volcar(*d.TreeV),
              QStringLiteral("Consulta...\n  02 - Bebidas\n    0201 - Sin alcohol\n"));
    // The match is selected and shown, its family opened.
    ASSERT_NE(d.TreeV->currentItem(), nullptr);
    EXPECT_EQ(Lib_FrmCons3Tree::Clave(d.TreeV->currentItem()), QStringLiteral("A0201"));
    EXPECT_TRUE(d.TreeV->currentItem()->isSelected());
    EXPECT_TRUE(d.TreeV->currentItem()->parent()->isExpanded());

    // "&Nueva Busqueda" brings every family back; an emptied box selects the root.
    d.CmdNueva->click();
    // "&Nueva Busqueda" undoes the F5 filter, bringing back all 7 nodes.
    EXPECT_EQ(d.Nodos().size(), 7u);
    d.CmbSearch->setFocus();
    QApplication::processEvents();
    TeclearAlFoco(QStringLiteral("beb"));
    EXPECT_EQ(Lib_FrmCons3Tree::Clave(d.TreeV->currentItem()), QStringLiteral("A02"));
    for (int i = 0; i < 3; ++i)
        AlFoco(Qt::Key_Backspace);
    EXPECT_TRUE(d.CmbSearch->currentText().isEmpty());
    // Emptying the box with three backspaces selects the root rather than leaving the last match,
    // 02.
    EXPECT_EQ(d.TreeV->currentItem(), d.Nodos().front());
    EXPECT_TRUE(d.TreeV->currentItem()->isSelected());
    // Down goes on to the tree.
    AlFoco(Qt::Key_Down);
    // Down in the search box moves the focus to the tree.
    EXPECT_EQ(QApplication::focusWidget(), d.TreeV);
}

// A search pasted from a spreadsheet cell (its line end with it) or holding a NUL searches
// the clean text.
TEST_F(ArbolConsulta, LoPegadoEnLaBusquedaLlegaSinCaracteresDeControl) {
    // A tab, a NUL and a CR LF are all dropped from the pasted text, leaving "alcohol" for F5 to
    // filter on.
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("V_TA_FAMILIAS");
    d.show();
    d.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d.CmbSearch);
    QGuiApplication::clipboard()->setText(QStringLiteral("\talco") + QChar(0) +
                                          QStringLiteral("hol\r\n"));
    QKeyEvent pegar(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &pegar);
    EXPECT_EQ(d.CmbSearch->currentText(), QStringLiteral("alcohol"));
    AlFoco(Qt::Key_F5);
    EXPECT_EQ(Volcar(*d.TreeV),
              QStringLiteral("Consulta...\n  02 - Bebidas\n    0201 - Sin alcohol\n"));
    // Text the program puts there is cleaned too.
    d.CmbSearch->setEditText(QStringLiteral("be") + QChar(0x7f) + QStringLiteral("b"));
    // The DEL character (0x7f) is removed even when the program sets the text itself.
    EXPECT_EQ(d.CmbSearch->currentText(), QStringLiteral("beb"));
}

// While the typed text still begins "Consulta...", the root is chosen. The fifth letter, "conse",
// no longer fits it and selects 0102 (Conservas).
TEST_F(ArbolConsulta, LoTecleadoQueEmpiezaComoLaRaizLaEligeAntesQueUnaFamilia) {
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("V_TA_FAMILIAS");
    d.show();
    d.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d.CmbSearch);
    const std::pair<const char*, const char*> pasos[] = {
        {"c", ""}, {"o", ""}, {"n", ""}, {"s", ""}, {"e", "0102"},
    };
    for (const auto& [letra, codigo] : pasos) {
        TeclearAlFoco(QString::fromLatin1(letra));
        SCOPED_TRACE(d.CmbSearch->currentText().toStdString());
        ASSERT_NE(d.TreeV->currentItem(), nullptr);
        EXPECT_EQ(Lib_FrmCons3Tree::Clave(d.TreeV->currentItem()),
                  QStringLiteral("A") + QString::fromLatin1(codigo));
        EXPECT_TRUE(d.TreeV->currentItem()->isSelected());
    }
}

// On a tree not built from families, F5 puts a Descripcion LIKE condition before ORDER BY, with
// the quote doubled: o'b becomes '%o''b%'. Only 10 matches, and it is shown at the top level.
TEST_F(ArbolConsulta, F5EnElAutomaticoAgregaLaCondicionComoValor) {
    Codigos({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("2")});
    DB_Dll& db = gDBPrincipal();
    db.EjecutaConsultaSQL(
        QStringLiteral("UPDATE CODIGOS SET DESCRIPCION = 'O''Brien' WHERE CODIGO = '10'"));
    Lib_FrmCons3Tree d;
    d.sql = SentenciaCodigos();
    d.Form_Load();
    d.CmbSearch->setEditText(QStringLiteral("o'b"));
    Tecla(d.CmbSearch->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(d.sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM CODIGOS WHERE Descripcion "
                                    "like '%o''b%' ORDER BY ORDEN"));
    EXPECT_EQ(Volcar(*d.TreeV), QStringLiteral("Consulta...\n  10 - O'Brien\n"));
    // A second F5 joins the first with AND.
    d.CmbSearch->setEditText(QStringLiteral("x"));
    // The earlier condition is wrapped in parentheses and joined with AND. No row matches both,
    // leaving only the root.
    Tecla(d.CmbSearch->lineEdit(), Qt::Key_F5);
    EXPECT_TRUE(d.sql.contains(QLatin1String(") AND (Descripcion like '%x%') ORDER BY ORDEN")));
    EXPECT_EQ(Volcar(*d.TreeV), QStringLiteral("Consulta...\n"));
}

// The codes 7, 77, … up to nine sevens form a nine-level chain, plus a sibling "8": 11 nodes with
// the root. Checking "7" checks all nine levels, but neither "8" nor the root. Unchecking "777"
// clears only itself and what hangs below it.
TEST_F(ArbolConsulta, MarcarUnNodoMarcaTodosSusDescendientes) {
    QStringList cadena;
    for (int n = 1; n <= 9; ++n)
        cadena << QString(n, u'7');
    cadena << QStringLiteral("8");
    Codigos(cadena);
    Lib_FrmCons3Tree d;
    d.sql = SentenciaCodigos();
    d.CheckBoxes = true;
    d.Form_Load();
    ASSERT_EQ(d.Nodos().size(), 11u);
    EXPECT_TRUE(d.TreeV->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    Nodo(d, QStringLiteral("7"))->setCheckState(0, Qt::Checked);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(Nodo(d, QString(n, u'7'))->checkState(0), Qt::Checked) << n;
    EXPECT_EQ(Nodo(d, QStringLiteral("8"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(d.TreeV->topLevelItem(0)->checkState(0), Qt::Unchecked);

    Nodo(d, QStringLiteral("777"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Nodo(d, QStringLiteral("77"))->checkState(0), Qt::Checked); // ancestors keep theirs
    EXPECT_EQ(Nodo(d, QString(9, u'7'))->checkState(0), Qt::Unchecked);
}

// Each case builds a fresh dialog and selects the node with the given code. Field names match
// regardless of case. The root, a code the field's table lacks ("77" as a family, "C3" as a code)
// and the unchecked cases all give an empty value. The dialog is still Accepted either way. CODIGO
// is found in TA_CCOSTO (C1) or MA_CUENTAS (C2, O'Brien).
TEST_F(ArbolConsulta, AceptarValidaLaFamilia) {
    struct Caso {
        const char* sql;
        const char* campo;
        const char* codigo;
        const char* esperado;
    } casos[] = {
        {"V_TA_FAMILIAS", "IDFAMILIA", "0101", "0101"},
        {"V_TA_FAMILIAS", "idfamilia", "", ""}, // the root: no family has an empty code
        {"CODIGOS", "IDFAMILIA", "77", ""},
        {"CODIGOS", "CODIGO", "C1", "C1"},
        {"CODIGOS", "CODIGO", "C2", "C2"},
        {"CODIGOS", "CODIGO", "O'Brien", "O'Brien"},
        {"CODIGOS", "CODIGO", "C3", ""},
        {"CODIGOS", "IDPOSICION", "P1", "P1"},
    };
    Codigos({QStringLiteral("77"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"),
             QStringLiteral("O'Brien"), QStringLiteral("P1")});
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.codigo);
        Lib_FrmCons3Tree d;
        // "CODIGOS" stands for the ordered statement, so the codes come in the order they were
        // inserted.
        d.sql = QString::fromLatin1(c.sql) == QLatin1String("CODIGOS") ? SentenciaCodigos()
                                                                       : QString::fromLatin1(c.sql);
        d.CampoDevuelto = QString::fromLatin1(c.campo);
        d.Form_Load();
        QTreeWidgetItem* n = Nodo(d, QString::fromLatin1(c.codigo));
        ASSERT_NE(n, nullptr);
        d.TreeV->setCurrentItem(n);
        d.CmdAceptar->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.ValorDevuelto.toString(), QString::fromLatin1(c.esperado));
    }
}

// With nothing selected, Aceptar leaves the dialog open. Cancelar hides it, leaving ValorDevuelto
// empty and Valores without a value.
TEST_F(ArbolConsulta, SinSeleccionCancelarYCerrarNoDevuelvenNada) {
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("V_TA_FAMILIAS");
    d.CampoDevuelto = QStringLiteral("IDFAMILIA");
    d.show();
    d.TreeV->setCurrentItem(nullptr);
    d.CmdAceptar->click();
    EXPECT_TRUE(d.isVisible()); // nothing chosen: the dialog waits
    d.CmdCancelar->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.ValorDevuelto.toString(), QString());
    EXPECT_FALSE(d.Valores.has_value());

    Lib_FrmCons3Tree cerrado;
    cerrado.sql = QStringLiteral("V_TA_FAMILIAS");
    cerrado.show();
    // Closing a shown dialog leaves no nodes and no returned value.
    cerrado.close();
    EXPECT_EQ(cerrado.ValorDevuelto.toString(), QString());
    EXPECT_TRUE(cerrado.Nodos().empty());
}

// Checking 01 also checks 0101 and 0102. Valores then lists the four checked codes in tree order.
TEST_F(ArbolConsulta, EleccionMultiple) {
    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("V_TA_FAMILIAS");
    d.CampoDevuelto = QStringLiteral("IDFAMILIA");
    d.CheckBoxes = true;
    d.Form_Load();
    Nodo(d, QStringLiteral("01"))->setCheckState(0, Qt::Checked);
    Nodo(d, QStringLiteral("0301"))->setCheckState(0, Qt::Checked);
    d.CmdAceptar->click();
    ASSERT_TRUE(d.Valores.has_value());
    EXPECT_EQ(*d.Valores, (QVariantList{QStringLiteral("01"), QStringLiteral("0101"),
                                        QStringLiteral("0102"), QStringLiteral("0301")}));
}

// The shared query object is reset before and after, so neither its state nor a returned value
// leaks between tests. The scripted modal handler stands in for the user: it types 0102 and
// accepts.
TEST_F(ArbolConsulta, LaFachadaAbreElArbolPorDefecto) {
    ReiniciarLibConsultas();
    pruebas::ModalesGuionados modales;
    modales.Esperar([](QDialog& dialogo) {
        auto& d = dynamic_cast<Lib_FrmCons3Tree&>(dialogo);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Consulta..."));
        d.CmbSearch->setEditText(QStringLiteral("0102"));
        d.CmdAceptar->click();
    });
    Lib_ClsCons3& lib = LibConsultas();
    lib.CampoDevuelto = QStringLiteral("IDFAMILIA");
    lib.ConsultaSearch(
        QStringLiteral("SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA"),
        nullptr, QString(), nullptr, nullptr, QString(), true);
    EXPECT_EQ(modales.Mostrados(), 1);
    EXPECT_EQ(lib.ValorDevuelto.toString(), QStringLiteral("0102"));
    // After the call, CampoDevuelto is empty again, while the value the dialog chose stays in
    // ValorDevuelto.
    EXPECT_TRUE(lib.CampoDevuelto.isEmpty());
    ReiniciarLibConsultas();
}

// Accept checks the chosen codes with the finder the dialog was given, never the database
// itself: the tables tried in order, the first that holds the code gives the value.
TEST(ArbolBuscador, AceptarPreguntaAlBuscadorQueRecibe) {
    // The reader replaces the query, so no table is read, and its rows yield the node B1. The
    // finder records each table it is asked about and answers only for those in encontradosEn.
    // Table and column must pair: MA_POSICIONES with IDPOSICION, the families with IDFAMILIA, all
    // others with CODIGO.
    struct Caso {
        const char* campo;
        bool casillas;
        QStringList encontradosEn; // tables that hold every code
        QStringList preguntadas;   // tables asked, in order
        QVariant valor;            // ValorDevuelto, or the one value of Valores
    } casos[] = {
        {"IDFAMILIA", false, {"@admin_V_TA_FAMILIAS"}, {"@admin_V_TA_FAMILIAS"}, "v:B1"},
        {"IdFamilia", false, {}, {"@admin_V_TA_FAMILIAS"}, ""},
        {"CODIGO", false, {"MA_CUENTAS"}, {"TA_CCOSTO", "MA_CUENTAS"}, "v:B1"},
        {"CODIGO", false, {"TA_CCOSTO", "MA_CUENTAS"}, {"TA_CCOSTO"}, "v:B1"},
        {"IDPOSICION", false, {"MA_POSICIONES"}, {"MA_POSICIONES"}, "v:B1"},
        {"OTRO", false, {"MA_POSICIONES"}, {}, "antes"},
        {"IDPOSICION", true, {"MA_POSICIONES"}, {"MA_POSICIONES"}, "v:B1"},
        {"IDPOSICION", true, {}, {"MA_POSICIONES"}, QVariant()},
        {"IDFAMILIA", true, {}, {}, "B1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + (c.casillas ? " con casillas" : ""));
        QStringList preguntadas;
        Lib_FrmCons3Tree d;
        d.PonerLector([](const QString&, bool) -> std::optional<FilasConsulta> {
            FilasConsulta f;
            f.campos = {{QStringLiteral("CODIGO"), 0, 0}, {QStringLiteral("DESCRIPCION"), 0, 0}};
            f.valores = {{QStringLiteral("B"), QStringLiteral("B1")},
                         {QStringLiteral("Be"), QStringLiteral("Be uno")}};
            return f;
        });
        d.PonerBuscador([&](const QString& tabla, const QString& columna, const QString& codigo,
                            const QString& campo) -> std::optional<QVariant> {
            preguntadas << tabla;
            EXPECT_EQ(codigo, QStringLiteral("B1"));
            EXPECT_EQ(campo, QString::fromLatin1(c.campo));
            EXPECT_EQ(columna.toUpper(),
                      tabla == QLatin1String("MA_POSICIONES")     ? QStringLiteral("IDPOSICION")
                      : tabla.contains(QLatin1String("FAMILIAS")) ? QStringLiteral("IDFAMILIA")
                                                                  : QStringLiteral("CODIGO"));
            // No value for this table, so the dialog moves on to the next table, or to none.
            if (!c.encontradosEn.contains(tabla)) return std::nullopt;
            return QVariant(QStringLiteral("v:") + codigo);
        });
        d.sql = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM CODIGOS");
        d.CampoDevuelto = QString::fromLatin1(c.campo);
        d.CheckBoxes = c.casillas;
        // Seeded so the cases can tell whether accepting writes the value: OTRO asks no table and
        // keeps "antes", while a miss on IdFamilia overwrites it with an empty string.
        d.ValorDevuelto = QStringLiteral("antes");
        d.Form_Load();
        QTreeWidgetItem* n = Nodo(d, QStringLiteral("B1"));
        ASSERT_NE(n, nullptr);
        // With check boxes, the chosen codes come from the checked nodes; without them, from the
        // current item.
        if (c.casillas)
            n->setCheckState(0, Qt::Checked);
        else
            d.TreeV->setCurrentItem(n);
        d.CmdAceptar->click();
        EXPECT_EQ(preguntadas, c.preguntadas);
        if (!c.casillas) {
            EXPECT_EQ(d.ValorDevuelto, c.valor);
        } else if (c.valor.isValid()) {
            EXPECT_EQ(d.Valores, QVariantList{c.valor});
        } else {
            EXPECT_EQ(d.Valores, QVariantList());
        }
    }
}

// The family fields of the report on the demo company's families.
class ArbolDemo : public pruebas::DemoAdministrador {};

// Runs on the demo company's database through the administrator fixture, not on the suite's small
// one.
TEST_F(ArbolDemo, FamiliasDeLaDemo) {
    DB_Dll& db = gDBPrincipal();

    Lib_FrmCons3Tree d;
    d.sql = QStringLiteral("SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA");
    d.CampoDevuelto = QStringLiteral("IDFAMILIA");
    d.Form_Load();
    ado::RecordsetPtr rs;
    db.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM V_TA_FAMILIAS"), rs);
    // One node per family, plus the root.
    EXPECT_EQ(static_cast<long long>(d.Nodos().size()), (*rs)[0].toLongLong() + 1);
    QTreeWidgetItem* raiz = d.TreeV->topLevelItem(0);
    // The root holds the six top-level families.
    ASSERT_EQ(raiz->childCount(), 6); // 01 to 05 and 99
    EXPECT_EQ(raiz->child(0)->text(0), QStringLiteral("01 - Alimentos"));
    // Every family hangs under the family its code begins with.
    for (QTreeWidgetItem* n : d.Nodos()) {
        QTreeWidgetItem* p = n->parent();
        // The root and the top-level families have no family parent to compare with.
        if (!p || p == raiz) continue;
        EXPECT_TRUE(Lib_FrmCons3Tree::Clave(n).startsWith(Lib_FrmCons3Tree::Clave(p)));
    }
    // The first child of the second top-level family is expected to be 0201.
    d.TreeV->setCurrentItem(raiz->child(1)->child(0));
    d.CmdAceptar->click();
    EXPECT_EQ(d.ValorDevuelto.toString(), QStringLiteral("0201"));
}

} // namespace
