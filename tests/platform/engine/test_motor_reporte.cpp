// The report engine end to end: templates found by name, formula entries, the data path
// against the demo database (totals checked against SQL computed independently), the page
// breaks of a small fixture, and the printer and PDF outputs.
#include "demo/GeneradorDemo.h"
#include "platform/ado/Dialecto.h"
#include "platform/engine/MotorReporte.h"
#include "platform/engine/Reporte.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"
#include "tests/platform/engine/CorridaFija.h"
#include "tests/platform/engine/TextoEntero.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sqlite3.h>

using plataforma::ErrorVB;
using namespace motor;

namespace {

// Passed to the demo generator as the last day it produces data for, so every run builds the same
// demo and the totals the tests compare against stay the same.
const QDate kHasta(2026, 3, 15);

// The shipped templates are read straight from the source tree, whose root the build passes in
// through RP_DIR_FUENTES, so a broken template there fails these tests.
QString CarpetaPlantillasFuente() {
    return QStringLiteral(RP_DIR_FUENTES "/report/plantillas");
}

// Writes the text as UTF-8 and replaces any earlier content. ASSERT_TRUE in a void helper only
// returns from the helper, so a test that calls it goes on even when the file could not be opened.
void Escribir(const QString& ruta, const QString& texto) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}

// The default demo, built once for the whole program.
class Demo : public ::testing::Test {
protected:
    // Runs once before the first Demo test. It creates a temporary program folder, generates the
    // demo database in it and opens one connection by the name "DEMO" that every Demo test shares.
    // If the demo cannot be built, the error text from CrearDemo is shown.
    static void SetUpTestSuite() {
        carpeta_ = new pruebas::CarpetaProgramaTemporal();
        demo::OpcionesDemo op;
        op.hasta = kHasta;
        QString error;
        ASSERT_TRUE(demo::CrearDemo(carpeta_->Ruta(), op, &error)) << error.toStdString();
        cn_ = ado::Connection::Crear();
        cn_->Open(pruebas::CadenaLocal(QStringLiteral("DEMO")));
    }
    // Runs once after the last Demo test. The connection is dropped before the folder that holds
    // its database is deleted.
    static void TearDownTestSuite() {
        cn_.reset();
        delete carpeta_;
        carpeta_ = nullptr;
    }

    // An engine on the shipped templates, with the formulas the form would send.
    std::unique_ptr<MotorReporte> Motor(const QString& plantilla, const QStringList& formulas,
                                        const QString& seleccion = QString()) {
        // Strict mode is on by default, so an unknown formula name throws unless a test turns it
        // off. The formulas are set by position: entry i goes to slot i, as the form sends them.
        auto m = std::make_unique<MotorReporte>();
        m->FijarCarpetaPlantillas(CarpetaPlantillasFuente());
        m->FijarArchivoReporte(plantilla);
        m->FijarConexion(cn_);
        m->FijarFormulaSeleccion(seleccion);
        m->FijarEstricto(true);
        for (int i = 0; i < formulas.size(); ++i)
            m->FijarFormula(i, formulas[i]);
        return m;
    }

    // Lines of one role, label -> values, read from the exportable rows.
    static std::vector<FilaExportable> Filas(MotorReporte& m) {
        // Runs the engine, then returns every exportable row of the finished document, of every
        // type and level.
        m.Ejecutar();
        return m.Documento()->Filas();
    }

    // Maps the text of column 0 of each row to the remaining columns read as doubles, so v[0] is
    // the statement's second column. If two rows share a key, the later row replaces the earlier
    // one.
    static std::map<QString, std::vector<double>> Sql(const QString& sql) {
        std::map<QString, std::vector<double>> r;
        auto rs = cn_->Execute(sql);
        while (!rs->EOF_()) {
            std::vector<double> v;
            for (int i = 1; i < rs->GetFields().Count(); ++i)
                v.push_back((*rs)[i].toDouble());
            r[(*rs)[0].toString()] = v;
            rs->MoveNext();
        }
        return r;
    }

    // Shared by every Demo test; set in SetUpTestSuite and released in TearDownTestSuite.
    static pruebas::CarpetaProgramaTemporal* carpeta_;
    static ado::ConnectionPtr cn_;
};
pruebas::CarpetaProgramaTemporal* Demo::carpeta_ = nullptr;
ado::ConnectionPtr Demo::cn_;

// Reads an exportable cell's value as a double, for comparing amounts with the SQL sums.
double Num(const CeldaExportable& c) {
    return c.valor.toDouble();
}

// A selection in the report's formula syntax, with braced field references and Date(), that spans
// one calendar year. The comparison statements in these tests filter with the same day range
// written as SQL text literals.
const QString kSel2025 =
    QStringLiteral("{VT_RankingConsumo.FECHA} >= Date(2025,1,1) and {VT_RankingConsumo.FECHA} <= "
                   "Date(2025,12,31)");

} // namespace

// ---- Template lookup ------------------------------------------------------------------------

TEST(Plantillas, BuscarSinDistinguirMayusculasYRechazarRutas) {
    // The template is written with mixed case, so that the lookups below must match it while
    // ignoring case.
    pruebas::CarpetaProgramaTemporal c;
    Escribir(c.Archivo(QStringLiteral("RankingConsumoG.plantilla")), QStringLiteral("[pagina]\n"));
    const QString esperado = c.Archivo(QStringLiteral("RankingConsumoG.plantilla"));
    // A lowercase name without an extension finds the file. The next call shows that an uppercase
    // name ending in .RPT finds the same .plantilla file.
    EXPECT_EQ(MotorReporte::BuscarPlantilla(c.Ruta(), QStringLiteral("rankingconsumog")), esperado);
    EXPECT_EQ(MotorReporte::BuscarPlantilla(c.Ruta(), QStringLiteral("RANKINGCONSUMOG.RPT")),
              esperado);
    // Each name must throw ErrorVB with the given number. Parent references, separators of either
    // style and the empty name count as invalid names, and a plain name that does not exist counts
    // as a missing template.
    struct Caso {
        const char* nombre;
        long error;
    } casos[] = {{"NoExiste", ErroresMotor::PlantillaInexistente},
                 {"../RankingConsumoG", ErroresMotor::NombrePlantillaInvalido},
                 {"sub/RankingConsumoG", ErroresMotor::NombrePlantillaInvalido},
                 {"sub\\RankingConsumoG", ErroresMotor::NombrePlantillaInvalido},
                 {"", ErroresMotor::NombrePlantillaInvalido}};
    // A name that does not throw is reported with ADD_FAILURE, and the loop goes on to check the
    // rest.
    for (const auto& caso : casos) {
        try {
            MotorReporte::BuscarPlantilla(c.Ruta(), QString::fromUtf8(caso.nombre));
            ADD_FAILURE() << caso.nombre;
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Number, caso.error) << caso.nombre;
        }
    }
}

// Builds every template name the form can request and checks that each one loads.
TEST(Plantillas, TodasLasDelFormularioSeLeen) {
    QStringList nombres;
    // Six bases, each with a plain and a _desc_ variant, give 12 names.
    for (const char* b : {"G", "GMes", "Clientes", "FamiliaNIVEL", "FamiliaNIVELTotalizado",
                          "FamiliaNIVELTotalizadoMes"})
        nombres << QStringLiteral("RankingConsumo%1").arg(QLatin1String(b))
                << QStringLiteral("RankingConsumo%1_desc_").arg(QLatin1String(b));
    // Five fixed names bring the count to 17.
    nombres << QStringLiteral("RankingConsumoGRD") << QStringLiteral("RankingConsumoGMesRM")
            << QStringLiteral("RankingConsumoClientesRM")
            << QStringLiteral("RankingConsumoFamiliaNIVELTotalizadoRM")
            << QStringLiteral("RankingConsumoRealRM");
    // Two month options, five value kinds and three orders give 2 × 5 × 3 = 30 names, so 17 + 30 =
    // 47.
    for (const char* mes : {"", "Mes"})
        for (const char* t : {"", "Costos", "Ventas", "Utilidad", "PorcUtilidad"})
            for (const char* s : {"", "Asc", "_desc_"})
                nombres << QStringLiteral("RankingConsumoReal%1%2%3")
                               .arg(QLatin1String(mes), QLatin1String(t), QLatin1String(s));
    EXPECT_EQ(nombres.size(), 47);
    for (const QString& n : nombres) {
        try {
            // The names are uppercased so that loading also has to ignore case. Each template must
            // declare at least one source and one column.
            const Plantilla p = CargarPlantilla(CarpetaPlantillasFuente(), n.toUpper());
            EXPECT_FALSE(p.fuentes.empty()) << n.toStdString();
            EXPECT_FALSE(p.columnas.empty()) << n.toStdString();
        } catch (const ErrorVB& e) {
            ADD_FAILURE() << n.toStdString() << ": " << e.Description.toStdString();
        }
    }
}

TEST(Plantillas, ErrorDeLecturaNombraLineaYPlantilla) {
    pruebas::CarpetaProgramaTemporal c;
    Escribir(c.Archivo(QStringLiteral("Mala.plantilla")),
             QStringLiteral("[pagina]\norientacion = diagonal\n"));
    try {
        CargarPlantilla(c.Ruta(), QStringLiteral("mala"));
        FAIL();
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Number, ErroresMotor::PlantillaInvalida);
        EXPECT_TRUE(e.Description.contains(QStringLiteral("Mala, línea 2")))
            << e.Description.toStdString();
    }
}

// ---- Formula entries --------------------------------------------------------------------------

TEST_F(Demo, EntradasDeFormula) {
    // Unknown names warn; strict mode fails; an empty entry keeps the template's formula; the
    // name ends at the first "=".
    auto m = Motor(QStringLiteral("RankingConsumoReal"),
                   {QStringLiteral("NoExiste=1"), QString(), QStringLiteral("TCol1= ''"),
                    QStringLiteral(" nomrep ='a=b'")},
                   kSel2025);
    // Motor turned strict mode on, so it is turned off here to see the warning path. With strict
    // mode off, an unknown name only calls the warning hook.
    m->FijarEstricto(false);
    QStringList avisos;
    // The hook collects each warning text so the test can count them.
    m->FijarAvisoAdvertencia([&](const QString& a) { avisos << a; });
    m->Ejecutar();
    // Exactly one warning is expected: "NoExiste" is the only unknown name, and the empty entry in
    // slot 1 causes no warning.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("NoExiste")));
    // The title comes from the entry " nomrep ='a=b'". The name ends at the first "=", the spaces
    // around it are ignored, and the later "=" stays inside the value.
    EXPECT_EQ(m->Documento()->Titulo(), QStringLiteral("a=b"));
    const QStringList textos = m->Documento()->Pagina(0).Textos();
    // Emptying TCol1 leaves the other column headings on the first page, which still shows "Valor
    // Venta".
    EXPECT_TRUE(textos.contains(QStringLiteral("Valor Venta")));

    // The same engine with the same entries now runs in strict mode. The unknown name must throw
    // FormulaDesconocida, and UltimoError must record the same number.
    m->FijarEstricto(true);
    try {
        m->Ejecutar();
        FAIL();
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Number, ErroresMotor::FormulaDesconocida);
        EXPECT_EQ(m->UltimoError(), ErroresMotor::FormulaDesconocida);
    }
    // Slot 32 is refused with ErrorVB.
    EXPECT_THROW(m->FijarFormula(32, QString()), ErrorVB);
}

// Three broken entries: an unclosed parenthesis, an unknown field of a known view and an unknown
// table. Each error must name the template and the formula or name at fault.
TEST_F(Demo, FormulaRotaOCampoDesconocidoNombranPlantillaYFormula) {
    struct Caso {
        const char* entrada;
        const char* espera;
    } casos[] = {{"Col1=({VT_RankingConsumo.ValorCosto}", "Col1"},
                 {"Grupo={V_MA_ARTICULOS.NOEXISTE}", "NOEXISTE"},
                 {"Grupo={TablaRara.Campo}", "TablaRara"}};
    for (const auto& c : casos) {
        // The broken entry takes slot 0 and the rest of the template's formulas are left
        // unchanged.
        auto m = Motor(QStringLiteral("RankingConsumoG"), {QString::fromUtf8(c.entrada)}, kSel2025);
        try {
            m->Ejecutar();
            ADD_FAILURE() << c.entrada;
        } catch (const ErrorVB& e) {
            EXPECT_TRUE(e.Description.contains(QStringLiteral("RankingConsumoG")))
                << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.espera)))
                << e.Description.toStdString();
        }
    }
}

// ---- Data and totals --------------------------------------------------------------------------

TEST_F(Demo, PorArticuloResumidoIgualaAlAgregadoSql) {
    // The entries follow the form's slot order, and the empty ones keep the template's own
    // formula. The last entry groups by the trimmed article id and description, joined by one
    // space, which the SQL below rebuilds as its key.
    auto m = Motor(QStringLiteral("RankingConsumoG.RPT"),
                   {QStringLiteral("NombreEmpresa = 'Ferretería O'Higgins S.A.'"),
                    QStringLiteral("IncluyeGrafico= '0'"), QString(), QString(),
                    QStringLiteral("Parametros = 'Cuenta: - '"), QString(),
                    QStringLiteral("MonedaOrigen=0"), QStringLiteral("TCol1='Valor Costo'"),
                    QStringLiteral("TCol2='Valor Venta'"), QString(), QString(), QString(),
                    QStringLiteral("RESUMIDO=1"), QString(), QString(),
                    QStringLiteral("SubTitulo='Por Artículo'"),
                    QStringLiteral("Grupo=trim({VT_RankingConsumo.IdArticulo}) & \" \" & "
                                   "trim({V_MA_ARTICULOS.DESCRIPCION})")},
                   kSel2025);
    // Ejecutar is called inside Filas, so the heading checks at the end read the same document.
    const auto filas = Filas(*m);
    // An independent aggregate per article of consumption, cost and negated sale. It produces the
    // report's label text as its key. The LEFT JOIN keeps articles that have no description row.
    const auto sql = Sql(QStringLiteral(
        "SELECT trim(r.IDARTICULO) || ' ' || trim(a.DESCRIPCION), SUM(r.CONSUMO), "
        "SUM(r.VALORCOSTO), SUM(-r.VALORVENTA) FROM VT_RankingConsumo r LEFT JOIN V_MA_ARTICULOS "
        "a ON a.IDARTICULO = r.IDARTICULO WHERE r.FECHA >= '2025-01-01' AND r.FECHA <= "
        "'2025-12-31' GROUP BY r.IDARTICULO, a.DESCRIPCION"));
    // An empty result would make every comparison below vacuous, so the test stops here.
    ASSERT_FALSE(sql.empty());
    int grupos = 0;
    double total[3] = {0, 0, 0};
    for (const auto& f : filas) {
        // Only the level-1 group totals are checked, one per article. Cells 1 to 3 line up with
        // the SQL's three sums.
        if (f.tipo == FilaExportable::Tipo::GrupoTotal && f.nivel == 1) {
            const QString clave = f.celdas[0].valor.toString();
            auto it = sql.find(clave);
            ASSERT_NE(it, sql.end()) << clave.toStdString();
            for (int i = 0; i < 3; ++i) {
                // Several currencies can carry one article only once each here.
                EXPECT_NEAR(Num(f.celdas[size_t(i + 1)]), it->second[size_t(i)], 0.0051)
                    << clave.toStdString();
                // The rounded lines are added up so the grand total can be compared with them
                // below.
                total[i] += Num(f.celdas[size_t(i + 1)]);
            }
            ++grupos;
        }
        // Checks the grand-total row.
        if (f.tipo == FilaExportable::Tipo::TotalGeneral) {
            // The exact sum of every record, rounded once: not the sum of the rounded lines.
            const auto exacto = Sql(QStringLiteral(
                "SELECT 'x', SUM(CONSUMO), SUM(VALORCOSTO), SUM(-VALORVENTA) FROM "
                "VT_RankingConsumo WHERE FECHA >= '2025-01-01' AND FECHA <= '2025-12-31'"));
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(qRound64(Num(f.celdas[size_t(i + 1)]) * 100),
                          qRound64(exacto.at(u"x"_qs)[size_t(i)] * 100))
                    << i;
                // The grand total may differ from the sum of the rounded lines by at most one cent
                // per group.
                EXPECT_NEAR(Num(f.celdas[size_t(i + 1)]), total[i], 0.01 * grupos);
            }
        }
    }
    // Every SQL article has one group-total line, and no line is extra.
    EXPECT_EQ(grupos, int(sql.size()));
    // The heading: the company with its apostrophe, the title, the filters, the page count.
    auto doc = m->Documento();
    const QStringList textos = doc->Pagina(0).Textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Ferretería O'Higgins S.A.")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Por Artículo")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Cuenta: -")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Página 1 de %1").arg(doc->PaginasListas())));
}

// Builds the report directly from a request, skipping the engine, so that the diagnostics of the
// data step can be checked.
TEST_F(Demo, DatosAgrupadosEnSqlConValoresEnlazados) {
    PedidoReporte p;
    p.plantilla = CargarPlantilla(CarpetaPlantillasFuente(), QStringLiteral("RankingConsumoReal"));
    for (const auto& [n, t] : p.plantilla.formulas)
        p.formulas.Definir(n, t);
    // Adds a comparison with a text literal whose doubled quote hides "or 1=1 --" inside it. The
    // whole literal has to reach the store as one bound value.
    p.seleccion = kSel2025 + QStringLiteral(" and {VT_RankingConsumo.CUENTA} >= 'x'' or 1=1 --'");
    p.conexion = cn_;
    DiagnosticoDatos d;
    ArmarReporte(p, &d);
    // The sums must be done by the statement itself, with a GROUP BY.
    EXPECT_TRUE(d.agrupadoEnSql);
    EXPECT_TRUE(d.sql.contains(QStringLiteral("GROUP BY")));
    // The date only filters: it is neither selected nor grouped by.
    EXPECT_FALSE(d.sql.contains(QStringLiteral("FECHA\" AS")));
    // The text after GROUP BY must not mention the date field.
    EXPECT_FALSE(d.sql.section(QStringLiteral("GROUP BY"), 1).contains(QStringLiteral("FECHA")));
    // No date or literal text appears in the SQL: the two dates and the text are bound, so there
    // are at least three parameters.
    EXPECT_FALSE(d.sql.contains(QStringLiteral("2025")));
    EXPECT_FALSE(d.sql.contains(QStringLiteral("or 1=1")));
    EXPECT_GE(d.parametros, 3);
    EXPECT_EQ(d.pendientes, 0);
}

// The statistics are summed before the joins that hang on fields the report groups by; a
// source joined on a field it does not group by (the article, for its rubro or family) is
// joined before the sums, and when every source is (a family level read through the article)
// or the selection reads them all, the joins all come first. Both shapes give the same report.
TEST_F(Demo, SumaAntesDeUnirDaLasMismasFilas) {
    // The "Por Rubro" grouping: the article's rubro id and the rubro's description.
    const QString kPorRubro =
        QStringLiteral("Grupo={V_MA_ARTICULOS.IDRUBRO} + \"-\" + {V_TA_Rubros.Descripcion}");
    // sumaAntes is the statement shape expected when only the selection's own fields are read.
    // seleccion replaces the yearly range when it is set.
    struct Caso {
        const char* plantilla;
        QStringList formulas;
        bool sumaAntes;
        const char* seleccion = nullptr; // other than the year 2025 by dates
    } casos[] = {
        {"RankingConsumoReal", {}, true},
        {"RankingConsumoG", {QStringLiteral("RESUMIDO=1")}, true},
        {"RankingConsumoG", {QStringLiteral("AgrFamilia=1")}, true},
        {"RankingConsumoG", {}, true}, // detail lines: the sums are added up again by line
        {"RankingConsumoFamiliaNIVELTotalizado", {QStringLiteral("QueNivel=2")}, false},
        // F7 "Por Rubro": the article joined for its rubro, the names after the sums.
        {"RankingConsumoG", {kPorRubro}, true},
        {"RankingConsumoG", {kPorRubro, QStringLiteral("RESUMIDO=1")}, true},
        {"RankingConsumoGMes",
         {kPorRubro},
         true,
         "({VT_RankingConsumo.Fecha} = '1/2026' or {VT_RankingConsumo.Fecha} = '3/2026')"},
    };
    for (const auto& c : casos) {
        const QString seleccion = c.seleccion ? QString::fromUtf8(c.seleccion) : kSel2025;
        // Selects the same lines, and reads every source the reports join.
        QString conJoin = seleccion;
        // Each added condition is true for every row, but it reads one joined source. That forces
        // the engine to join everything before summing, while the selected lines stay the same.
        for (const char* campo : {"V_MA_ARTICULOS.IDARTICULO", "TA_MONEDAS.CODIGO",
                                  "V_TA_Rubros.IDRUBRO", "V_TA_FAMILIAS.IDFAMILIA"})
            conJoin +=
                QStringLiteral(" and (isnull({%1}) or not isnull({%1}))").arg(QLatin1String(campo));
        // Builds and runs one request: first the template's formulas, then the case's entries. An
        // entry that LeerEntradaFormula cannot read is skipped.
        auto leer = [&](const QString& filtro, DiagnosticoDatos& d) {
            PedidoReporte p;
            p.plantilla =
                CargarPlantilla(CarpetaPlantillasFuente(), QString::fromUtf8(c.plantilla));
            for (const auto& [n, t] : p.plantilla.formulas)
                p.formulas.Definir(n, t);
            for (const QString& f : c.formulas)
                if (auto e = LeerEntradaFormula(f)) p.formulas.Definir(e->nombre, e->texto);
            p.seleccion = filtro;
            p.conexion = cn_;
            return ArmarReporte(p, &d)->Filas();
        };
        DiagnosticoDatos antes, despues;
        const auto sumadas = leer(seleccion, antes);
        const auto unidas = leer(conJoin, despues);
        // A subquery opening the FROM marks the shape that sums first. The conditions on every
        // source must always turn it off.
        EXPECT_EQ(antes.sumaAntesDeUnir, c.sumaAntes) << c.plantilla;
        EXPECT_EQ(antes.sql.contains(QStringLiteral("FROM (SELECT")), c.sumaAntes) << c.plantilla;
        EXPECT_FALSE(despues.sumaAntesDeUnir) << c.plantilla;
        // Both shapes must read the same number of rows, and then produce the same lines cell by
        // cell.
        EXPECT_EQ(antes.filasLeidas, despues.filasLeidas) << c.plantilla;
        ASSERT_EQ(sumadas.size(), unidas.size()) << c.plantilla;
        // Fewer than four lines would make the comparison too weak to tell the two shapes apart.
        ASSERT_GT(sumadas.size(), 3u) << c.plantilla;
        for (size_t i = 0; i < sumadas.size(); ++i) {
            ASSERT_EQ(sumadas[i].celdas.size(), unidas[i].celdas.size()) << c.plantilla;
            for (size_t k = 0; k < sumadas[i].celdas.size(); ++k)
                EXPECT_EQ(sumadas[i].celdas[k].valor, unidas[i].celdas[k].valor)
                    << c.plantilla << " line " << i << " cell " << k;
        }
    }
}

// Keys spelt differently but equal under the store's collation ("a1" and "A1", "b2 " and
// "B2") are one group and one detail line, whether the statement sums before the joins of
// the names (currency, rubro) or joins first; a name found twice counts its lines twice
// either way.
TEST(MotorReporte, ClavesIgualesBajoLaColacionSonUnGrupo) {
    // A store whose key columns use the SQLSERVER collation, which treats 'a1' and 'A1', and 'b2 '
    // and 'B2', as equal. Currency 'd' is listed twice in M, so every line in 'd' is found twice.
    // The expected totals follow from this: currency p gets 1+2+4+8+32 = 47, d gets 16 twice = 32,
    // rubro r1 (a1, b2) gets 47 and r2 (c3) gets 32.
    pruebas::CarpetaProgramaTemporal c;
    pruebas::CrearBase(
        c, QStringLiteral("COLA"),
        {QStringLiteral("CREATE TABLE L (ART TEXT COLLATE SQLSERVER, MON TEXT COLLATE SQLSERVER, "
                        "CANT REAL)"),
         QStringLiteral("CREATE TABLE A (ID TEXT PRIMARY KEY COLLATE SQLSERVER, RUBRO TEXT "
                        "COLLATE SQLSERVER)"),
         QStringLiteral("CREATE TABLE R (ID TEXT PRIMARY KEY COLLATE SQLSERVER, NOMBRE TEXT)"),
         QStringLiteral("CREATE TABLE M (COD TEXT COLLATE SQLSERVER, NOMBRE TEXT)"),
         QStringLiteral("INSERT INTO L VALUES ('a1', 'p', 1), ('A1', 'P', 2), ('b2 ', 'p', 4), "
                        "('B2', 'p', 8), ('c3', 'd', 16), ('a1', 'p', 32)"),
         QStringLiteral("INSERT INTO A VALUES ('a1', 'r1'), ('b2', 'R1'), ('c3', 'r2')"),
         QStringLiteral("INSERT INTO R VALUES ('r1', 'Uno'), ('r2', 'Dos')"),
         QStringLiteral(
             "INSERT INTO M VALUES ('p', 'Pesos'), ('d', 'Dólares'), ('d', 'Dólares')")});
    auto cn = ado::Connection::Crear();
    cn->Open(pruebas::CadenaLocal(QStringLiteral("COLA")));
    // L is joined to A by article, A to R by rubro, and L to M by currency. There are two group
    // levels, currency then rubro. Detail lines by article show only when the formula Detalle is
    // 1.
    Escribir(c.Archivo(QStringLiteral("Cola.plantilla")), QStringLiteral(R"(
[fuentes]
L = L
A = A : ID = L.ART
R = R : ID = A.RUBRO
M = M : COD = L.MON
[formulas]
Detalle = 0
[grupos]
grupo = {L.MON} & ' ' & {M.NOMBRE}
grupo = {A.RUBRO} & ' ' & {R.NOMBRE}
[detalle]
mostrar = {@Detalle} = 1
texto = {L.ART}
[columnas]
cant = 'Cantidad' | {L.CANT} | cantidad | 60
)"));
    // Every source read by the WHERE: everything is joined first.
    const QString unidas = QStringLiteral(
        "(isnull({A.ID}) or not isnull({A.ID})) and (isnull({R.ID}) or not isnull({R.ID})) and "
        "(isnull({M.COD}) or not isnull({M.COD}))");
    // Without detail and summing first, the rows are the distinct byte pairs of article and
    // currency: (a1,p), (A1,P), (b2 ,p), (B2,p), (c3,d), that is 5 rows. The two 'a1 p' records
    // merge into one.
    struct Caso {
        const char* detalle;
        const char* seleccion;
        bool sumaAntes;
        // Rows the statement returns: one per group, or per detail line. Without detail the
        // sums are by the keys' bytes and the report adds them up (and the name found twice
        // doubles a row).
        qint64 filas;
    } casos[] = {
        {"0", "", true, 5}, {"1", "", true, 3}, {"0", nullptr, false, 2}, {"1", nullptr, false, 3}};
    std::vector<std::vector<FilaExportable>> resultados;
    for (const auto& k : casos) {
        // An empty selection reads no source, so the sums can come first. A null selection picks
        // the conditions that read every source, which forces the joins first.
        SCOPED_TRACE(std::string(k.detalle) + (k.seleccion ? " suma antes" : " unidas"));
        PedidoReporte p;
        p.plantilla = CargarPlantilla(c.Ruta(), QStringLiteral("Cola"));
        for (const auto& [n, t] : p.plantilla.formulas)
            p.formulas.Definir(n, t);
        p.formulas.Definir(u"Detalle"_qs, QString::fromUtf8(k.detalle));
        // The empty selection of the first two cases is kept as it is, not replaced.
        p.seleccion = k.seleccion ? QString::fromUtf8(k.seleccion) : unidas;
        p.conexion = cn;
        DiagnosticoDatos d;
        auto filas = ArmarReporte(p, &d)->Filas();
        EXPECT_EQ(d.sumaAntesDeUnir, k.sumaAntes) << d.sql.toStdString();
        EXPECT_EQ(d.filasLeidas, k.filas) << d.sql.toStdString();
        // Group total lines (without detail the inner group prints as one line), label ->
        // quantity.
        std::map<QString, double> totales;
        // The labels are lowercased and "total " is removed, so the key's spelling and the total's
        // prefix do not change the comparison.
        for (const auto& f : filas)
            if (f.tipo == FilaExportable::Tipo::GrupoTotal)
                totales[f.celdas[0].valor.toString().toLower().remove(u"total "_qs)] =
                    f.celdas[1].valor.toDouble();
        EXPECT_EQ(totales, (std::map<QString, double>{{u"p pesos"_qs, 47},
                                                      {u"r1 uno"_qs, 47},
                                                      {u"d dólares"_qs, 32},
                                                      {u"r2 dos"_qs, 32}}));
        // With detail lines over sums the twins of the currency found twice are added up.
        if (k.seleccion && *k.detalle == '1') {
            EXPECT_TRUE(d.sql.mid(d.sql.lastIndexOf(u") AS "_qs)).contains(u"GROUP BY"_qs))
                << d.sql.toStdString();
        }
        resultados.push_back(std::move(filas));
    }
    // The same lines both ways, spelling of the keys aside.
    for (size_t i : {0u, 1u}) {
        ASSERT_EQ(resultados[i].size(), resultados[i + 2].size());
        for (size_t n = 0; n < resultados[i].size(); ++n)
            for (size_t k = 0; k < resultados[i][n].celdas.size(); ++k)
                EXPECT_EQ(resultados[i][n].celdas[k].valor.toString().toLower(),
                          resultados[i + 2][n].celdas[k].valor.toString().toLower())
                    << n << " " << k;
    }
    // Where every name is found once there is nothing to add up: the rows go as they come.
    cn->Execute(QStringLiteral("DELETE FROM M WHERE rowid = (SELECT MAX(rowid) FROM M)"));
    PedidoReporte p;
    p.plantilla = CargarPlantilla(c.Ruta(), QStringLiteral("Cola"));
    for (const auto& [n, t] : p.plantilla.formulas)
        p.formulas.Definir(n, t);
    p.formulas.Definir(u"Detalle"_qs, u"1"_qs);
    p.conexion = cn;
    DiagnosticoDatos d;
    const auto filas = ArmarReporte(p, &d)->Filas();
    // With every name found once, the sums still come first, but no outer GROUP BY is needed, and
    // the three detail rows are read as they come.
    EXPECT_TRUE(d.sumaAntesDeUnir);
    EXPECT_FALSE(d.sql.mid(d.sql.lastIndexOf(u") AS "_qs)).contains(u"GROUP BY"_qs))
        << d.sql.toStdString();
    EXPECT_EQ(d.filasLeidas, 3);
    ASSERT_EQ(filas.size(), resultados[1].size());
    // The grand total is 1+2+4+8+16+32 = 63. Each record is counted once now that 'd' is no longer
    // doubled.
    EXPECT_EQ(filas.back().celdas[1].valor.toDouble(), 63); // the grand total, counted once
}

TEST_F(Demo, RankingTopNEnAmbosOrdenes) {
    // Cost per article, rounded to cents as the report rounds its lines, and sorted in ascending
    // order.
    const auto sql = Sql(QStringLiteral(
        "SELECT r.IDARTICULO, SUM(r.VALORCOSTO) FROM VT_RankingConsumo r WHERE r.FECHA >= "
        "'2025-01-01' AND r.FECHA <= '2025-12-31' GROUP BY r.IDARTICULO"));
    std::vector<double> costos;
    for (const auto& [k, v] : sql)
        costos.push_back(std::round(v[0] * 100) / 100);
    std::sort(costos.begin(), costos.end());
    // The same ranking in both orders. The "Asc" suffix selects the smallest costs instead of the
    // largest.
    for (const char* nombre : {"RankingConsumoRealCostos", "RankingConsumoRealCostosAsc"}) {
        const bool asc = QByteArray(nombre).endsWith("Asc");
        auto m = Motor(QString::fromUtf8(nombre), {QStringLiteral("TOP=5")}, kSel2025);
        const auto filas = Filas(*m);
        std::vector<double> vistos;
        double suma = 0;
        for (const auto& f : filas) {
            if (f.tipo == FilaExportable::Tipo::GrupoTotal) {
                // Cell 2 holds the cost, and the grand total must equal the sum of only the five
                // lines shown.
                vistos.push_back(Num(f.celdas[2]));
                suma += Num(f.celdas[2]);
            }
            if (f.tipo == FilaExportable::Tipo::TotalGeneral) {
                EXPECT_NEAR(Num(f.celdas[2]), suma, 0.005);
            }
        }
        ASSERT_EQ(vistos.size(), 5u) << nombre;
        // The i-th line must match the i-th smallest cost (Asc) or the i-th largest.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(vistos[i], asc ? costos[i] : costos[costos.size() - 1 - i], 0.005)
                << nombre << " " << i;
    }
}

TEST_F(Demo, ColumnasDeMesesDesdeLaVistaMensual) {
    // Three month terms in the form's "month/year" text. This template reads the monthly view.
    const QString meses = QStringLiteral(
        "({VT_RankingConsumo.Fecha} = '1/2026' or {VT_RankingConsumo.Fecha} = '2/2026' or "
        "{VT_RankingConsumo.Fecha} = '3/2026' )");
    auto m = Motor(QStringLiteral("RankingConsumoGMes"), {}, meses);
    const auto filas = Filas(*m);
    ASSERT_FALSE(filas.empty());
    // Heading: label, three months, then the template's columns.
    ASSERT_GE(filas[0].celdas.size(), 5u);
    // The month headings print zero-padded and in the order of the terms.
    EXPECT_EQ(filas[0].celdas[1].valor.toString(), QStringLiteral("01/2026"));
    EXPECT_EQ(filas[0].celdas[3].valor.toString(), QStringLiteral("03/2026"));
    // The month view's totals. The keys are the unpadded month numbers, hence QString::number(mes)
    // below.
    const auto sql = Sql(QStringLiteral(
        "SELECT MES, SUM(CONSUMO) FROM VT_RankingConsumoMes WHERE ANIO = 2026 AND MES <= 3 GROUP "
        "BY MES"));
    const auto& total = filas.back();
    ASSERT_EQ(total.tipo, FilaExportable::Tipo::TotalGeneral);
    for (int mes = 1; mes <= 3; ++mes)
        EXPECT_NEAR(Num(total.celdas[size_t(mes)]), sql.at(QString::number(mes))[0], 0.005);
    // Cell 4, the first template column after the three months, must hold the sum of the three
    // months.
    EXPECT_NEAR(Num(total.celdas[4]),
                sql.at(QStringLiteral("1"))[0] + sql.at(QStringLiteral("2"))[0] +
                    sql.at(QStringLiteral("3"))[0],
                0.005);
}

// Two centuries of months, one "or" term each as the form writes them: the run reads the
// monthly statistics through one IN list on the month key's index.
TEST_F(Demo, MesesDeUnPeriodoLargoEnUnaLista) {
    QStringList terminos;
    // 201 years of twelve months give 2412 terms. m % 12 + 1 is the month and m / 12 the year.
    for (int m = 1900 * 12; m < 2101 * 12; ++m)
        terminos
            << QStringLiteral("{VT_RankingConsumo.Fecha} = '%1/%2'").arg(m % 12 + 1).arg(m / 12);
    PedidoReporte p;
    p.plantilla = CargarPlantilla(CarpetaPlantillasFuente(), QStringLiteral("RankingConsumoGMes"));
    for (const auto& [n, t] : p.plantilla.formulas)
        p.formulas.Definir(n, t);
    p.seleccion = u'(' + terminos.join(u" or "_qs) + u')';
    p.conexion = cn_;
    DiagnosticoDatos d;
    const auto filas = ArmarReporte(p, &d)->Filas();
    EXPECT_EQ(d.pendientes, 0);
    // All the terms become one IN list of bound values under the store's collation, with one
    // parameter per term.
    EXPECT_TRUE(d.sql.contains(QStringLiteral("COLLATE SQLSERVER IN (?, ?")));
    EXPECT_EQ(d.parametros, terminos.size());
    // Every month of the demo is inside the period: as many month columns as it has months.
    const auto meses =
        Sql(QStringLiteral("SELECT 'x', COUNT(DISTINCT FECHA) FROM VT_RankingConsumoMes"));
    ASSERT_FALSE(filas.empty());
    // The heading holds the label, one column for each month present in the demo, and the
    // template's three columns.
    EXPECT_EQ(filas[0].celdas.size(), size_t(meses.at(u"x"_qs)[0]) + 4); // label, months, 3 columns

    // The store's own plan of a year's statement: the months are looked up in the index (for
    // two centuries, more terms than rows of the small demo, it rightly reads the table).
    terminos = terminos.mid((2025 - 1900) * 12, 12);
    p.seleccion = u'(' + terminos.join(u" or "_qs) + u')';
    ArmarReporte(p, &d);
    EXPECT_EQ(d.parametros, 12);
    // Opens the demo file read-only, apart from the shared connection, to ask the store for its
    // plan.
    sqlite3* db = nullptr;
    const QByteArray ruta = QDir(carpeta_->Ruta()).filePath(u"datos/DEMO.sqlite"_qs).toUtf8();
    ASSERT_EQ(sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The engine's extensions are registered on this handle, so that statements using the
    // SQLSERVER collation prepare there as they do on the engine's connection.
    ado::RegistrarExtensionesSqlite(db);
    sqlite3_stmt* st = nullptr;
    // The "?" placeholders can stay unbound, because preparing the statement and stepping through
    // its plan does not need their values. Column 3 of each plan row is its detail text.
    const QByteArray explicar = (u"EXPLAIN QUERY PLAN "_qs + d.sql).toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(db, explicar.constData(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan +=
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + u'\n';
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX IX_QV_ESTADISTICASCPRA_MES_FECHA")))
        << plan.toStdString();
}

TEST_F(Demo, ClientesConAliasDeLaMismaVista) {
    auto m =
        Motor(QStringLiteral("RankingConsumoClientes"), {QStringLiteral("RESUMIDO=1")}, kSel2025);
    const auto filas = Filas(*m);
    // Rounds each sum per client and article to cents before adding them up, as the report rounds
    // each line. The tolerance of 0.05 allows for lines of several currencies.
    const auto sql = Sql(QStringLiteral(
        "SELECT 'x', SUM(ROUND(s, 2)) FROM (SELECT SUM(VALORCOSTO) AS s FROM "
        "VT_RankingConsumo_Cliente WHERE FECHA >= '2025-01-01' AND FECHA <= '2025-12-31' GROUP BY "
        "CUENTA, IDARTICULO)"));
    ASSERT_EQ(filas.back().tipo, FilaExportable::Tipo::TotalGeneral);
    // Each client-and-article line rounds once; the SQL rounds the same sums.
    EXPECT_NEAR(Num(filas.back().celdas[2]), sql.at(QStringLiteral("x"))[0], 0.05);
}

TEST_F(Demo, FamiliaTotalizadaAlNivelPedido) {
    for (int nivel : {1, 2}) {
        // One run per family level. The entry has no space after "=", and the level number follows
        // it.
        auto m = Motor(QStringLiteral("RankingConsumoFamiliaNIVELTotalizado"),
                       {QStringLiteral("QueNivel =%1").arg(nivel)}, kSel2025);
        const auto filas = Filas(*m);
        // Reaches the family of the requested level through the article, and labels each family as
        // "id-description", as the report does.
        const auto sql = Sql(
            QStringLiteral("SELECT trim(f.IDFAMILIA) || '-' || trim(f.DESCRIPCION), "
                           "SUM(r.CONSUMO) FROM VT_RankingConsumo r JOIN V_MA_ARTICULOS a ON "
                           "a.IDARTICULO = r.IDARTICULO JOIN VT_FAMILIAS_NIVELES f ON "
                           "f.IDFAMILIAARTICULO = a.IDFAMILIA AND f.NIVEL = %1 WHERE r.FECHA >= "
                           "'2025-01-01' AND r.FECHA <= '2025-12-31' GROUP BY f.IDFAMILIA, "
                           "f.DESCRIPCION")
                .arg(nivel));
        int lineas = 0;
        for (const auto& f : filas)
            if (f.tipo == FilaExportable::Tipo::GrupoTotal) {
                ++lineas;
                auto it = sql.find(f.celdas[0].valor.toString());
                ASSERT_NE(it, sql.end()) << f.celdas[0].valor.toString().toStdString();
                EXPECT_NEAR(Num(f.celdas[1]), it->second[0], 0.005);
            }
        // Each SQL family must appear exactly once as a group-total line.
        EXPECT_EQ(lineas, int(sql.size())) << nivel;
    }
}

TEST_F(Demo, DoceMesesConCabecerasYTotalesEnteros) {
    // A year of month columns beside the ranking's five: heads and amounts print whole (the
    // texts grow smaller together only when the columns cannot fit at the layout's size).
    for (const char* nombre : {"RankingConsumoRealMesPorcUtilidad", "RankingConsumoGMes"}) {
        QStringList meses;
        for (int m = 1; m <= 12; ++m)
            meses << QStringLiteral("{VT_RankingConsumo.Fecha} = '%1/2025'").arg(m);
        auto m = Motor(QString::fromLatin1(nombre), {QStringLiteral("RESUMIDO=1")},
                       meses.join(u" or "_qs));
        m->Ejecutar();
        auto doc = m->Documento();
        // Avanzar is called until it returns false, so that every page is laid out before the last
        // one is read.
        while (doc->Avanzar(10)) {
        }
        const PaginaDibujo& p = doc->Pagina(doc->PaginasListas() - 1);
        int cabezas = 0;
        for (int i = 0; i < p.CantidadTextos(); ++i) {
            // Column headings and right-aligned amounts, but not the title or the footer, must
            // show their whole text according to TextoEntero. At least 13 headings must be seen.
            const bool cabeza = p.Rol(i) == RolDibujo::Encabezado;
            const bool importe = p.Rol(i) != RolDibujo::Titulo && p.Rol(i) != RolDibujo::Pie &&
                                 (p.Estilo(i).alineacion & Qt::AlignRight);
            if (!cabeza && !importe) continue;
            cabezas += cabeza;
            EXPECT_TRUE(pruebas::TextoEntero(p, i))
                << nombre << ": \"" << p.Texto(i).toString().toStdString() << "\" is cut";
        }
        EXPECT_GE(cabezas, 13) << nombre;
    }
}

// The ranking's pages, portrait and with a year of month columns: every label of the label
// column, on every page, prints at one size (a long description is cut at it, never shrunk on
// its own), while the heads and amounts print whole.
TEST_F(Demo, EtiquetasDelRankingAUnSoloTamano) {
    QStringList meses;
    for (int m = 1; m <= 12; ++m)
        meses << QStringLiteral("{VT_RankingConsumo.Fecha} = '%1/2025'").arg(m);
    const struct {
        const char* plantilla;
        QString seleccion;
    } casos[] = {
        {"RankingConsumoRealPorcUtilidad", kSel2025},
        {"RankingConsumoRealMesPorcUtilidad", meses.join(u" or "_qs)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.plantilla);
        auto m = Motor(QString::fromLatin1(c.plantilla), {}, c.seleccion);
        m->Ejecutar();
        auto doc = m->Documento();
        while (doc->Avanzar(10)) {
        }
        // Collects the point size of every label of the label column across all pages. A single
        // size means no label was shrunk on its own.
        std::set<double> tamanos;
        int etiquetas = 0;
        for (int pg = 0; pg < doc->PaginasListas(); ++pg) {
            const PaginaDibujo& p = doc->Pagina(pg);
            for (int i = 0; i < p.CantidadTextos(); ++i) {
                const RolDibujo rol = p.Rol(i);
                if (rol == RolDibujo::Titulo || rol == RolDibujo::Pie) continue;
                // Headings and amounts are checked for whole text and then skipped. Every other
                // body text counts as a label and must be allowed to elide.
                if (rol == RolDibujo::Encabezado || (p.Estilo(i).alineacion & Qt::AlignRight)) {
                    EXPECT_TRUE(pruebas::TextoEntero(p, i))
                        << "\"" << p.Texto(i).toString().toStdString() << "\" is cut";
                    continue;
                }
                ++etiquetas;
                tamanos.insert(p.Estilo(i).puntos);
                EXPECT_TRUE(p.Estilo(i).elidir);
            }
        }
        EXPECT_GT(etiquetas, 10);
        // On failure, the message shows the smallest and largest label size found.
        EXPECT_EQ(tamanos.size(), 1u) << *tamanos.begin() << " to " << *tamanos.rbegin();
    }
}

TEST_F(Demo, CadaPlantillaDaUnaPaginaSinAdvertencias) {
    const QDir dir(CarpetaPlantillasFuente());
    // The monthly templates take a month term; the others take a range of days.
    const QString meses = QStringLiteral("{VT_RankingConsumo.Fecha} = '2/2026'");
    const QString dias = QStringLiteral(
        "{VT_RankingConsumo.FECHA} >= Date(2026,2,1) and {VT_RankingConsumo.FECHA} <= "
        "Date(2026,2,28)");
    int vistas = 0;
    for (const QString& archivo : dir.entryList({QStringLiteral("*.plantilla")})) {
        const QString nombre = QFileInfo(archivo).completeBaseName();
        // RankingConsumoBase is skipped, while every other .plantilla file in the folder is run.
        if (nombre == u"RankingConsumoBase") continue;
        const bool mensual = nombre.contains(QStringLiteral("Mes"));
        // The chart formulas are turned on, so that each template also runs with its charts. Each
        // template must give at least one page and no warnings.
        auto m = Motor(nombre,
                       {QStringLiteral("IncluyeGrafico= '-1'"), QStringLiteral("Graficos='TB'"),
                        QStringLiteral("RESUMIDO=1")},
                       mensual ? meses : dias);
        try {
            m->Ejecutar();
            EXPECT_GE(m->Documento()->PaginasListas(), 1) << nombre.toStdString();
            EXPECT_TRUE(m->Advertencias().isEmpty()) << nombre.toStdString();
        } catch (const ErrorVB& e) {
            ADD_FAILURE() << nombre.toStdString() << ": " << e.Description.toStdString();
        }
        ++vistas;
    }
    // Counts the 48 templates run apart from the base, so that a template added to or removed from
    // the folder is noticed.
    EXPECT_EQ(vistas, 48);
}

// ---- Page breaks --------------------------------------------------------------------------------

namespace {

// A table of purchase lines and a template that groups them by G, with one line per record.
struct Fijo {
    // The temporary folder holds both the database and the template; the connection stays open for
    // the whole object's lifetime.
    pruebas::CarpetaProgramaTemporal carpeta;
    ado::ConnectionPtr cn;
    // `grupos`: the number of lines of each group, in order.
    explicit Fijo(const std::vector<int>& grupos) {
        QStringList s{QStringLiteral("CREATE TABLE L (G TEXT, N INTEGER, IMPORTE REAL)")};
        int n = 0;
        for (size_t g = 0; g < grupos.size(); ++g)
            for (int i = 0; i < grupos[g]; ++i, ++n)
                s << QStringLiteral("INSERT INTO L VALUES ('G%1', %2, %3)")
                         .arg(g + 10)
                         .arg(n)
                         .arg(1000.10 + n * 0.37, 0, 'f', 2);
        pruebas::CrearBase(carpeta, QStringLiteral("FIJO"), s);
        cn = ado::Connection::Crear();
        cn->Open(pruebas::CadenaLocal(QStringLiteral("FIJO")));
        // One group level over G, one detail line per record ordered by N, and one amount column.
        // Its heading "Importe" lets each page's headings be checked.
        Escribir(carpeta.Archivo(QStringLiteral("Fijo.plantilla")), QStringLiteral(R"(
[pagina]
titulo = 'Prueba'
empresa = {@NombreEmpresa}
[formulas]
NombreEmpresa = 'Empresa'
[fuentes]
L = L
[grupos]
grupo = {L.G}
[detalle]
texto = 'Línea ' & ToText({L.N})
orden = {L.N}
etiqueta = 'Descripción'
[columnas]
importe = 'Importe' | {L.IMPORTE} | importe | 80
)"));
    }
    // Lays out the report up to its last page with the folder's template and the FIJO connection.
    std::shared_ptr<DocumentoReporte> Correr() {
        return pruebas::CorrerHastaLaUltimaPagina(carpeta.Ruta(), cn, QStringLiteral("FIJO"));
    }
};

// One printed body line of a page: the role's name, the label text and the amount text.
struct LineaLeida {
    QString rol;
    QString etiqueta;
    QString importe;
};

// Keeps only the body roles and merges the texts that share a top edge into one line.
// Right-aligned text is the amount and the rest is the label; the map orders the lines from top to
// bottom. Two texts with the same top and alignment keep only the later one.
std::vector<std::vector<LineaLeida>> LeerPaginas(const DocumentoReporte& d) {
    std::vector<std::vector<LineaLeida>> paginas;
    for (int i = 0; i < d.PaginasListas(); ++i) {
        std::map<double, LineaLeida> porY;
        const PaginaDibujo& pagina = d.Pagina(i);
        for (int t = 0; t < pagina.CantidadTextos(); ++t) {
            const RolDibujo rol = pagina.Rol(t);
            if (rol != RolDibujo::Detalle && rol != RolDibujo::TotalGrupo &&
                rol != RolDibujo::TotalGeneral && rol != RolDibujo::EncabezadoGrupo)
                continue;
            auto& l = porY[pagina.Caja(t).y()];
            l.rol = NombreRol(rol);
            if (pagina.Estilo(t).alineacion & Qt::AlignRight)
                l.importe = pagina.Texto(t).toString();
            else
                l.etiqueta = pagina.Texto(t).toString();
        }
        std::vector<LineaLeida> p;
        for (auto& [y, l] : porY)
            p.push_back(l);
        paginas.push_back(p);
    }
    return paginas;
}

// Reads the report's format back. For example, "1.234,50" becomes "1234,50" and then "1234.50",
// which is 1234.5.
double LeerImporte(QString t) {
    return t.remove(u'.').replace(u',', u'.').toDouble();
}

} // namespace

TEST(Paginado, CortesDeGrupoAlrededorDelFinDePagina) {
    // How many body lines a page holds with this heading.
    int porPagina = 0;
    {
        // A single group of 200 lines. Page 2 is a full middle page, and its line count,
        // continuation heading included, is the page's capacity.
        Fijo f({200});
        auto paginas = LeerPaginas(*f.Correr());
        ASSERT_GT(paginas.size(), 2u);
        porPagina = int(paginas[1].size());
    }
    // With a capacity of 50, the first group has 46 to 50 lines, so its last line and its total
    // fall just before or just after the end of the first page.
    for (int delta : {-2, -1, 0, 1, 2}) {
        // The first group ends near the last line of the first page.
        const int primero = porPagina - 2 + delta;
        Fijo f({primero, 7, 3});
        auto doc = f.Correr();
        const auto paginas = LeerPaginas(*doc);
        const int total = doc->PaginasListas();
        std::map<QString, double> sumas;
        QString abierto;
        for (int i = 0; i < total; ++i) {
            const auto& p = paginas[size_t(i)];
            ASSERT_FALSE(p.empty());
            const QStringList textos = doc->Pagina(i).Textos();
            // Every page shows its own number out of the final count, and the column heading.
            EXPECT_TRUE(textos.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(total)));
            EXPECT_TRUE(textos.contains(QStringLiteral("Importe"))) << "headings on page " << i;
            // No lone heading at the foot, no totals opening a page, no page of totals only.
            EXPECT_NE(p.back().rol, u"encabezado-grupo") << delta << " page " << i;
            EXPECT_NE(p.front().rol, u"total-grupo") << delta << " page " << i;
            bool soloTotales = true;
            for (const auto& l : p)
                soloTotales &= l.rol.startsWith(u"total");
            EXPECT_FALSE(soloTotales);
            // A group that goes on repeats its heading first.
            if (i > 0 && !abierto.isEmpty() && p.front().rol != u"encabezado-grupo")
                ADD_FAILURE() << "no heading at the top of page " << i;
            if (i > 0 && !abierto.isEmpty()) {
                EXPECT_EQ(p.front().etiqueta, abierto + QStringLiteral(" (continuación)"));
            }
            // A heading that does not end in ")" opens a group, which excludes continuation
            // headings. Detail amounts add up under the open group, and each group total must
            // equal that sum and close the group.
            for (const auto& l : p) {
                if (l.rol == u"encabezado-grupo" && !l.etiqueta.endsWith(u")"))
                    abierto = l.etiqueta;
                if (l.rol == u"detalle") sumas[abierto] += LeerImporte(l.importe);
                if (l.rol == u"total-grupo") {
                    EXPECT_NEAR(LeerImporte(l.importe), sumas[abierto], 0.001) << delta;
                    abierto.clear();
                }
            }
        }
    }
}

// ---- Outputs
// --------------------------------------------------------------------------------------

TEST(Salidas, PdfEImpresoraPdf) {
    Fijo f({60, 40, 30});
    const QString pdf = f.carpeta.Archivo(QStringLiteral("r.pdf"));
    const QString impreso = f.carpeta.Archivo(QStringLiteral("impreso.pdf"));
    // Destination 2 writes the PDF file named by FijarArchivoDestino. Destination 1 prints to a
    // printer whose output is itself a PDF file.
    for (int destino : {2, 1}) {
        MotorReporte m;
        m.FijarCarpetaPlantillas(f.carpeta.Ruta());
        m.FijarArchivoReporte(QStringLiteral("fijo"));
        m.FijarConexion(f.cn);
        m.FijarDestino(destino);
        m.FijarArchivoDestino(pdf);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(impreso);
        m.FijarImpresora(&impresora);
        m.FijarAccion(1);
        // The page count is read from the document after FijarAccion(1), and each output file must
        // have that many pages.
        const int paginas = m.Documento()->PaginasListas();
        const QString archivo = destino == 2 ? pdf : impreso;
        QProcess info;
        // Needs the pdfinfo and pdftotext tools on the PATH. waitForFinished returns false if the
        // process cannot start or does not end within 20 seconds.
        info.start(QStringLiteral("pdfinfo"), {archivo});
        ASSERT_TRUE(info.waitForFinished(20000));
        const QString salida = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(
            salida.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(paginas))))
            << salida.toStdString();
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {archivo, QStringLiteral("-")});
        ASSERT_TRUE(texto.waitForFinished(20000));
        const QString leido = QString::fromUtf8(texto.readAllStandardOutput());
        // The extracted text must contain the footer with the final page count and the grand
        // total.
        EXPECT_TRUE(leido.contains(QStringLiteral("Página 1 de %1").arg(paginas)));
        EXPECT_TRUE(leido.contains(QStringLiteral("Total general")));
    }
}

TEST(Salidas, DestinoVentanaUsaElGancho) {
    Fijo f({5});
    MotorReporte m;
    m.FijarCarpetaPlantillas(f.carpeta.Ruta());
    // A full path inside the template folder, in upper case and with .RPT, is accepted.
    m.FijarArchivoReporte(f.carpeta.Archivo(QStringLiteral("FIJO.RPT")));
    m.FijarConexion(f.cn);
    // Window state 2 reaches the hook as a maximized window. The title comes from the template's
    // titulo.
    m.FijarEstadoVentana(2);
    std::shared_ptr<DocumentoReporte> visto;
    OpcionesVentana opciones;
    // The hook receives the document and the window options; nothing is shown on screen.
    m.FijarMostrarEnVentana([&](std::shared_ptr<DocumentoReporte> d, const OpcionesVentana& o) {
        visto = d;
        opciones = o;
    });
    m.Ejecutar();
    ASSERT_TRUE(visto);
    EXPECT_TRUE(opciones.maximizada);
    EXPECT_EQ(opciones.titulo, QStringLiteral("Prueba"));
    // LiberarTrabajo drops the engine's document, while the shared pointer held by the hook keeps
    // it alive for the check below.
    m.LiberarTrabajo();
    EXPECT_FALSE(m.Documento());
    EXPECT_GE(visto->PaginasListas(), 1);
    // A path outside the template folder is refused.
    m.FijarArchivoReporte(QStringLiteral("/tmp/FIJO.RPT"));
    EXPECT_THROW(m.Ejecutar(), ErrorVB);
    EXPECT_EQ(m.UltimoError(), ErroresMotor::NombrePlantillaInvalido);
}

TEST(Formatos, NumerosArgentinos) {
    // Dots group thousands and a comma marks the two decimals, rounded to cents.
    EXPECT_EQ(FormatoImporte(1234567.891), QStringLiteral("1.234.567,89"));
    // A value that rounds to zero prints without a minus sign.
    EXPECT_EQ(FormatoImporte(-0.004), QStringLiteral("0,00"));
    EXPECT_EQ(FormatoImporte(-1500), QStringLiteral("-1.500,00"));
    // Quantities drop trailing decimal zeros but keep the same separators.
    EXPECT_EQ(FormatoCantidad(12), QStringLiteral("12"));
    EXPECT_EQ(FormatoCantidad(1234.5), QStringLiteral("1.234,5"));
}
