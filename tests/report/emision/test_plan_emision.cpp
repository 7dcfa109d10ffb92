// The report run as a plan: formulas, selection, template and rebuild from the form's state.
#include "report/PlanEmision.h"

#include "platform/engine/FormulaEvaluador.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace emision;

namespace {

// Estado builds the baseline form state that every test copies and then alters. It sets twelve
// report-type tags with their captions, the ranking tags, ticked option slots 0, 4 and 8, the
// first ranking option, the column and price-list texts, and the text fields. As PorArticuloDiario
// shows, a tag beginning "G:" yields a Grupo entry with the text after the prefix, while type 0
// still gets the base name "RankingConsumoG".
EstadoFormulario Estado() {
    EstadoFormulario e;
    // The array is indexed by report type, so tags[i] and captions[i] describe the same option.
    // Index 11, "Otros...", is a bare "G:". In GruposConFechasOMesesEnOrdenDeCalendario its group
    // text comes from FormulaOtros instead.
    const char* tags[12] = {
        "G:trim({VT_RankingConsumo.IdArticulo}) & \" \" & trim({V_MA_ARTICULOS.DESCRIPCION})",
        "G:{V_MA_ARTICULOS.IDRUBRO} + \"-\" + {V_TA_Rubros.Descripcion}",
        "RankingConsumoClientes",
        "G:{VT_RANKINGCONSUMO.CUENTA} + \"  \" + {ma_cuentas.descripcion}",
        "RankingConsumoAnalisisRentabilidad",
        "G:{V_MA_ARTICULOS.IDTIPO} + \"-\" + {V_TA_TIPOARTICULO.Descripcion}",
        "G:trim({VT_RankingConsumo.IdVendedor}) + \" - \" & {V_TA_VENDEDORES.Nombre}",
        "RankingConsumoFamiliaNIVEL",
        "RankingConsumoReal",
        "RankingConsumoFamiliaNIVELTotalizado",
        "G:{VT_RankingConsumo.UNegocio} & \" \" & {VT_RankingConsumo.Fecha}",
        "G:"};
    const char* captions[12] = {
        "Por Artículo",        "Por Rubro de Artículo", "Por Cliente (no)",
        "Por Proveedor",       "A. Rentabilidad",       "Por Marca",
        "Por Vendedor",        "Por Familia",           "Ranking de Compras",
        "Por Familia, Nivel:", "Por U.Negocio-Fecha",   "Otros..."};
    for (int i = 0; i < 12; ++i) {
        e.TagTipoRep[i] = QString::fromUtf8(tags[i]);
        e.CaptionTipoRep[i] = QString::fromUtf8(captions[i]);
    }
    // Slot 0 is empty, so the default ranking option adds nothing to the template name. In
    // PlantillaPorCasilleros, ranking 0 gives "RankingConsumoReal.RPT", ranking 1 gives
    // "...RealCostosAsc.RPT" and ranking 3 gives "...RealMesUtilidad.RPT".
    e.TagTipoRanking = {QString(), "Costos", "Ventas", "Utilidad", "PorcUtilidad"};
    // Elegir never touches slots 4 and 8, so they stay true in every state derived from Estado.
    e.OptTipoRep[0] = e.OptTipoRep[4] = e.OptTipoRep[8] = true;
    e.optTipoRanking[0] = true;
    e.TextoCol1 = "Valor Costo";
    e.TextoCol2 = "Valor Venta";
    e.TextoLista2 = "LISTA BASE";
    // Empty bounds mean no filter on that row: an empty state still describes "Cuenta: - ". Both
    // level keys start at "3".
    e.Campos = {{"FECHA_DESDE", ""}, {"FECHA_Hasta", ""},     {"Titulo", ""},
                {"TOP", ""},         {"NivelDeFamilia", "3"}, {"NivelFamilia", "3"}};
    return e;
}

// The default day, 15 June 2026, matters to the period helpers. RangosPeriodos fills an empty
// to-date with it, and a mid-month day makes an open-ended range not a whole month.
Configuracion Config(QDate hoy = QDate(2026, 6, 15)) {
    Configuracion c;
    c.Hoy = hoy;
    c.NombreEmpresa = "Distribuidora La Pampeana S.A.";
    c.CarpetaInformes = "/prog/RPTS_RANKING_CONSUMO_CPRAS/";
    return c;
}

// Elegir ticks exactly one of the ten type slots it walks and clears the rest. For example,
// Elegir(e, 3) leaves slot 3 true and slot 0 false, while slots 4 and 8 keep their earlier values.
void Elegir(EstadoFormulario& e, int tipo) {
    for (int i : {0, 1, 2, 3, 5, 6, 7, 9, 10, 11})
        e.OptTipoRep[i] = i == tipo;
}

} // namespace

// Type 0 with a part-month range stays on the daily template and the daily rebuild. The typed
// day-first dates come back zero-padded, and the template path is the report folder plus the base
// name plus ".RPT".
TEST(PlanEmision, PorArticuloDiario) {
    auto e = Estado();
    e.Campos["FECHA_DESDE"] = "1/3/2026";
    e.Campos["FECHA_Hasta"] = "15/3/2026";
    const Plan p = PlanificarEmision(e, Config());
    // Streaming the message makes a rejection show its reason instead of a bare false.
    ASSERT_FALSE(p.Rechazado) << p.Mensaje.toStdString();
    EXPECT_EQ(p.FechaDesde, "01/03/2026");
    EXPECT_EQ(p.FechaHasta, "15/03/2026");
    EXPECT_EQ(p.TipoReporte, 0);
    EXPECT_EQ(p.NombreBase, "RankingConsumoG");
    EXPECT_EQ(p.Plantilla, "RankingConsumoG.RPT");
    EXPECT_EQ(p.RutaPlantilla, "/prog/RPTS_RANKING_CONSUMO_CPRAS/RankingConsumoG.RPT");
    EXPECT_EQ(p.Reconstruccion, "EXEC QV_RECONS_ESTADISTICASCPRA_PASO1 'C'");
    EXPECT_EQ(p.VistaReporte, "VT_RankingConsumo");
    EXPECT_EQ(p.Entradas[0], "NombreEmpresa = 'Distribuidora La Pampeana S.A.'");
    EXPECT_EQ(p.Entradas[1], "IncluyeGrafico= '0'");
    EXPECT_EQ(p.Entradas[2], "");
    EXPECT_EQ(p.Entradas[3], "");
    EXPECT_EQ(p.Entradas[4], "Parametros = 'Cuenta: - Fecha: 01/03/2026-15/03/2026 '");
    EXPECT_EQ(p.Entradas[5], "");
    EXPECT_EQ(p.Entradas[6], "MonedaOrigen=0");
    EXPECT_EQ(p.Entradas[7], "TCol1='Valor Costo'");
    EXPECT_EQ(p.Entradas[8], "TCol2='Valor Venta'");
    // Only the start of the column formulas is checked here;
    // ClaseDePrecioEnLaColumnaDeVentaConElSignoDeLaCantidad pins the full Col2 text.
    EXPECT_TRUE(p.Entradas[9].startsWith("Col1=if {@MonedaOrigen} =1 then tonumber(("));
    EXPECT_TRUE(p.Entradas[10].startsWith("Col2=if {@MonedaOrigen} = 1 then tonumber(("));
    EXPECT_EQ(p.Entradas[11], "ListaPrecios='LISTA BASE'");
    // Slots 12 to 17 are blank for type 0; slot 12 holds OrdenGrupo only for date-bearing groups,
    // as PorUNegocioFechaOrdenaPorUnidadYDia shows.
    for (int i = 12; i <= 17; ++i)
        EXPECT_EQ(p.Entradas[i], "") << i;
    EXPECT_EQ(p.Entradas[22], "NomRep=''");
    EXPECT_EQ(p.Entradas[23], "Graficos=''");
    EXPECT_EQ(p.Entradas[24], "RESUMIDO=0");
    EXPECT_EQ(p.Entradas[25], "");
    EXPECT_EQ(p.Entradas[26], "");
    EXPECT_EQ(p.Entradas[27], "SubTitulo='Por Artículo'");
    EXPECT_EQ(p.Entradas[28], "Grupo=trim({VT_RankingConsumo.IdArticulo}) & \" \" & "
                              "trim({V_MA_ARTICULOS.DESCRIPCION})");
    EXPECT_EQ(p.Entradas[29], "ResumenMensual=0");
    EXPECT_EQ(p.Entradas[30],
              "GrupoPrincipal={VT_RankingConsumo.ArtMoneda} & ' ' & {TA_MONEDAS.DESCRIPCION}");
    EXPECT_EQ(p.Entradas[31], "DetalleMensual=0");
    // The selection compares FECHA with Date(yyyy,mm,dd) literals, joined by AND with doubled
    // spaces and a trailing blank that the expectation must match exactly.
    EXPECT_EQ(p.FormulaSeleccion, "{VT_RankingConsumo.FECHA} >= Date(2026,03,01)  AND "
                                  "{VT_RankingConsumo.FECHA} <= Date(2026,03,15) ");
}

// A range of whole calendar months switches to the monthly plan. The template gains "Mes", the
// rebuild uses MES_PASO1, and the selection is a parenthesised OR of each "M/YYYY" month.
// MesesAmpliados stays false because no end was widened.
TEST(PlanEmision, PorRubroUnAnioEsMensualConMesesCompletos) {
    auto e = Estado();
    Elegir(e, 1);
    e.Campos["FECHA_DESDE"] = "01/01/2025";
    e.Campos["FECHA_Hasta"] = "31/12/2025";
    const Plan p = PlanificarEmision(e, Config());
    ASSERT_FALSE(p.Rechazado);
    EXPECT_EQ(p.NombreBase, "RankingConsumoGMes");
    EXPECT_EQ(p.Plantilla, "RankingConsumoGMes.RPT");
    EXPECT_TRUE(p.PeriodosMensuales);
    EXPECT_EQ(p.Reconstruccion, "EXEC QV_RECONS_ESTADISTICASCPRA_MES_PASO1 'C'");
    EXPECT_TRUE(p.FormulaSeleccion.startsWith("({VT_RankingConsumo.Fecha} = '1/2025' or "));
    EXPECT_TRUE(p.FormulaSeleccion.endsWith("{VT_RankingConsumo.Fecha} = '12/2025' )"));
    // Here slot 26 is "AgrFamilia=0", while for type 0 the same slot is empty.
    EXPECT_EQ(p.Entradas[26], "AgrFamilia=0");
    EXPECT_FALSE(p.MesesAmpliados);
}

// Each row sets the tab, the type (tab 0 only), the daily box chkRMensual, the monthly box
// chkDetalleMensual, the ranking option, the descending tag and the dates, then checks the
// template name and the rebuild kind. Some rows show the rules: type 1 with the daily box gives
// "GRD"; ticking both boxes still gives "GRD" with a daily rebuild; and 1–28 Feb 2024 is not a
// whole month because 2024 is a leap year, so "_desc_" goes on the daily "G" name.
TEST(PlanEmision, PlantillaPorCasilleros) {
    struct Caso {
        int tab, tipo, diario, mensual, ranking;
        const char* descendente;
        const char* desde;
        const char* hasta;
        const char* plantilla;
        // Only the first character is read, choosing between ReconstruccionMensual and
        // ReconstruccionDiaria.
        const char* reconstruccion; // "D" or "M"
    };
    const Caso casos[] = {
        {0, 1, 1, 0, 0, "", "", "", "RankingConsumoGRD.RPT", "D"},
        {0, 2, 1, 0, 0, "", "", "", "RankingConsumoClientesRM.RPT", "D"},
        {0, 9, 1, 0, 0, "", "", "", "RankingConsumoFamiliaNIVELTotalizadoRM.RPT", "D"},
        {0, 1, 1, 1, 0, "", "", "", "RankingConsumoGRD.RPT", "D"},
        {0, 3, 0, 1, 0, "", "01/01/2026", "15/03/2026", "RankingConsumoGMesRM.RPT", "M"},
        {2, 8, 0, 0, 1, "Asc", "", "", "RankingConsumoRealCostosAsc.RPT", "D"},
        {2, 8, 0, 0, 0, "", "", "", "RankingConsumoReal.RPT", "D"},
        {2, 8, 0, 0, 3, "", "01/01/2026", "31/03/2026", "RankingConsumoRealMesUtilidad.RPT", "M"},
        {0, 0, 0, 0, 0, "", "01/01/2026", "28/02/2026", "RankingConsumoGMes.RPT", "M"},
        {0, 0, 0, 0, 0, "_desc_", "01/02/2024", "28/02/2024", "RankingConsumoG_desc_.RPT", "D"},
        {0, 7, 0, 0, 0, "", "01/01/2026", "31/03/2026", "RankingConsumoFamiliaNIVEL.RPT", "D"},
        {0, 2, 0, 0, 0, "", "01/01/2026", "31/03/2026", "RankingConsumoClientes.RPT", "D"},
        {0, 10, 0, 0, 0, "", "01/01/2026", "31/03/2026", "RankingConsumoG.RPT", "D"},
    };
    for (const auto& c : casos) {
        auto e = Estado();
        e.tab = c.tab;
        // On tab 2 the type slots keep Estado's values; Elegir runs only for tab 0.
        if (c.tab == 0) Elegir(e, c.tipo);
        e.chkRMensual = c.diario;
        e.chkDetalleMensual = c.mensual;
        // All ranking options are cleared first so that only the row's ranking is ticked, not
        // Estado's slot 0 as well.
        e.optTipoRanking = {};
        e.optTipoRanking[c.ranking] = true;
        e.TagDescendente = c.descendente;
        e.Campos["FECHA_DESDE"] = c.desde;
        e.Campos["FECHA_Hasta"] = c.hasta;
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado) << c.plantilla << ": " << p.Mensaje.toStdString();
        EXPECT_EQ(p.Plantilla, c.plantilla);
        EXPECT_EQ(p.Reconstruccion,
                  c.reconstruccion[0] == 'M' ? ReconstruccionMensual : ReconstruccionDiaria)
            << c.plantilla;
    }
}

// These checks read Formulas, whose slots sit five below the matching Entradas in these tests. For
// example, ListaPrecios is Entradas[11] and Formulas[6], and Grupo is Entradas[28] and
// Formulas[23].
TEST(PlanEmision, FormulasDeTiposYOpciones) {
    { // Supplier with the daily box reads ma_cuentas_1.
        auto e = Estado();
        Elegir(e, 3);
        e.chkRMensual = 1;
        const Plan p = PlanificarEmision(e, Config());
        EXPECT_EQ(p.Formulas[23],
                  "Grupo={VT_RANKINGCONSUMO.CUENTA} + \"  \" + {ma_cuentas_1.descripcion}");
        EXPECT_EQ(p.Formulas[19], "RESUMIDO=1");
        EXPECT_EQ(p.Formulas[24], "ResumenMensual=1");
    }
    { // Rubro with the monthly box, the quantity frame and units: the rubro grouping.
        // With the quantity frame visible and the business-unit box ticked, the rubro entry begins
        // with the unit, and the main group becomes the unit instead of the article's currency.
        auto e = Estado();
        Elegir(e, 1);
        e.chkDetalleMensual = 1;
        e.FrmCantidadVisible = true;
        e.ChkUnidadNegocio = 1;
        e.CHKMuestraCantidades = 1;
        e.Campos["FECHA_DESDE"] = "01/01/2026";
        e.Campos["FECHA_Hasta"] = "31/03/2026";
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado);
        EXPECT_TRUE(p.Formulas[15].startsWith("RUBRO= \"(\" & {VT_RankingConsumo.UNEGOCIO}"));
        EXPECT_EQ(p.Formulas[13], "MUESTRACANTIDADES=1");
        EXPECT_EQ(p.Formulas[14], "MUESTRAIMPORTES=0");
        EXPECT_EQ(p.Formulas[25], "GrupoPrincipal= {VT_RankingConsumo.Unegocio} ");
        EXPECT_EQ(p.Formulas[26], "DetalleMensual=1");
    }
    { // Family level with blanks; daily summary shows the unit switch.
        // The level text is trimmed before it forms "QueNivel =2", and the daily-summary slot
        // reads AgrFamilia=0.
        auto e = Estado();
        Elegir(e, 9);
        e.Campos["NivelDeFamilia"] = " 2 ";
        const Plan p = PlanificarEmision(e, Config());
        EXPECT_EQ(p.Formulas[16], "QueNivel =2");
        EXPECT_EQ(p.Formulas[21], "AgrFamilia=0");
    }
    // TOP takes only a whole number on tab 2. An empty field, words, or a number followed by other
    // text all yield "TOP=0", so none of that text reaches the formula.
    for (auto [texto, esperado] :
         {std::pair{"10", "TOP=10"}, {"", "TOP=0"}, {"abc", "TOP=0"}, {"1 OR 1", "TOP=0"}}) {
        auto e = Estado();
        e.tab = 2;
        e.Campos["TOP"] = texto;
        EXPECT_EQ(PlanificarEmision(e, Config()).Formulas[20], esperado) << texto;
    }
    { // Price class 3 and a sale price list.
        // CboCol1 3 reads PRECIO3 from the article view. cboCol2 2 with cboLista2 1 reads PRECIO2
        // from the price-list view, and the list caption goes into ListaPrecios.
        auto e = Estado();
        e.CboCol1 = 3;
        e.cboCol2 = 2;
        e.cboLista2 = 1;
        e.TextoLista2 = "MAYORISTA";
        const Plan p = PlanificarEmision(e, Config());
        EXPECT_TRUE(p.Formulas[4].contains("{v_ma_articulos.PRECIO3}"));
        EXPECT_TRUE(p.Formulas[5].contains("{v_ma_precios.PRECIO2}"));
        EXPECT_EQ(p.Formulas[6], "ListaPrecios='MAYORISTA'");
    }
    { // Charts and the missing company name.
        // Ticking the pie and line boxes gives "TL". The graph entry then holds '-1' while
        // ChkIncluyeGrafico reports 1. A blank company name is passed through as one space.
        auto e = Estado();
        e.chkGTorta = e.chkGLineas = 1;
        auto c = Config();
        c.NombreEmpresa = " ";
        const Plan p = PlanificarEmision(e, c);
        EXPECT_EQ(p.Formulas[18], "Graficos='TL'");
        EXPECT_EQ(p.Entradas[1], "IncluyeGrafico= '-1'");
        EXPECT_EQ(p.Entradas[0], "NombreEmpresa = ' '");
        EXPECT_EQ(p.ChkIncluyeGrafico, 1);
    }
}

// Each value put between single quotes has its apostrophes doubled, in the company entry, the
// title, the filter description and the selection formula alike, so none of them ends its literal
// early.
TEST(PlanEmision, ApostrofesQuedanDentroDelTexto) {
    auto e = Estado();
    e.Campos["Titulo"] = "Compras D'Angelo";
    e.Campos["CLIENTE_DESDE"] = "O'Higgins";
    auto c = Config();
    c.NombreEmpresa = "Ferretería O'Higgins S.A.";
    const Plan p = PlanificarEmision(e, c);
    ASSERT_FALSE(p.Rechazado);
    EXPECT_EQ(p.Entradas[0], "NombreEmpresa = 'Ferretería O''Higgins S.A.'");
    EXPECT_EQ(p.Formulas[17], "NomRep='Compras D''Angelo'");
    EXPECT_EQ(p.DescripcionFiltros, "Parametros = 'Cuenta: O''Higgins- '");
    EXPECT_EQ(p.FormulaSeleccion, "{VT_RankingConsumo.CUENTA} >= 'O''Higgins' ");
}

TEST(PlanEmision, SeleccionYDescripcion) {
    {
        // With the daily box the description lists the rows in a fixed order: Cuenta, Fecha,
        // Proveedor, then PCIA. A province with no to-value prints "B- ".
        auto e = Estado();
        e.Campos["CLIENTE_DESDE"] = "0001";
        e.Campos["CLIENTE_Hasta"] = "0005";
        e.Campos["FECHA_DESDE"] = "01/01/2026";
        e.Campos["FECHA_Hasta"] = "31/03/2026";
        e.Campos["PROVEEDOR_DESDE"] = "0100";
        e.Campos["PROVEEDOR_HASTA"] = "0200";
        e.Campos["PCIA_DESDE"] = "B";
        e.chkRMensual = 1; // a daily run that keeps the date row
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado);
        EXPECT_EQ(p.DescripcionFiltros, "Parametros = 'Cuenta: 0001-0005 Fecha: "
                                        "01/01/2026-31/03/2026 Proveedor: 0100-0200 PCIA: B- '");
    }
    { // Province ignored without a summary box; business units joined with OR.
        // Each unit entry contributes only its first token, the code before the space, to both the
        // OR chain and the "U.Neg.:first-last" note. The province is left out because no summary
        // box is ticked.
        auto e = Estado();
        e.Campos["PCIA_DESDE"] = "B";
        e.UnidadesSeleccionadas = {"0001 Casa Central", "0003 Sucursal"};
        const Plan p = PlanificarEmision(e, Config());
        EXPECT_EQ(p.FormulaSeleccion, " ({VT_RankingConsumo.UNEGOCIO} = '0001'  OR "
                                      "{VT_RankingConsumo.UNEGOCIO} = '0003' ) ");
        EXPECT_TRUE(p.DescripcionFiltros.endsWith("  U.Neg.:0001-0003'"));
    }
    { // Reversed client range refused with the builder's message.
        // A reversed range stops the plan. Rechazado is set, the message names the compared field,
        // and Reconstruccion stays empty, so nothing is rebuilt.
        auto e = Estado();
        e.Campos["CLIENTE_DESDE"] = "0005";
        e.Campos["CLIENTE_Hasta"] = "0001";
        const Plan p = PlanificarEmision(e, Config());
        EXPECT_TRUE(p.Rechazado);
        EXPECT_EQ(p.Mensaje, "Desde Mayor que Hasta, Campo : {VT_RankingConsumo.CUENTA}");
        EXPECT_EQ(p.TituloMensaje, "Aviso al Operador");
        EXPECT_TRUE(p.Reconstruccion.isEmpty());
    }
}

// Dates are refused with the selection builder's texts, naming the date row's field, before
// anything is rebuilt; dates outside the store's years as well.
TEST(PlanEmision, FechasRechazadasAntesDeReconstruir) {
    // The three texts differ only in the bound named, and each names the date field of the view
    // the run reads.
    const QString incorrecta = "Fecha Desde Incorrecta , Campo : {VT_RankingConsumo.FECHA}";
    const QString hastaIncorrecta = "Fecha Hasta Incorrecta , Campo : {VT_RankingConsumo.FECHA}";
    const QString mayor = "Fecha Desde Mayor que Hasta , Campo : {VT_RankingConsumo.FECHA}";
    struct Caso {
        const char* desde;
        const char* hasta;
        int mensual;
        // The message is held by reference to the locals above, which outlive the case array and
        // the loop.
        const QString& mensaje;
    };
    // With the monthly box an empty from-date is refused (first row), while a daily run accepts an
    // empty from-date and names the bad to-date (seventh row). Years 0001, 9999 and 1752 fall
    // outside the accepted 1753 to 9998.
    const Caso casos[] = {
        {"", "31/03/2026", 1, incorrecta},
        {"xx", "", 1, incorrecta},
        {"xx", "", 0, incorrecta},
        {"31/02/2026", "", 0, incorrecta},
        {"01/01/2026", "abc", 0, hastaIncorrecta},
        {"01/01/2026", "abc", 1, hastaIncorrecta},
        {"", "abc", 0, hastaIncorrecta},
        {"01/01/2026", "31/02/2026", 0, hastaIncorrecta},
        // Both wrong: the from-date is named first.
        {"xx", "abc", 0, incorrecta},
        {"01/01/0001", "31/03/2026", 0, incorrecta},
        {"01/01/0001", "31/03/2026", 1, incorrecta},
        {"01/01/2026", "31/12/9999", 0, hastaIncorrecta},
        {"01/01/2026", "31/12/9999", 1, hastaIncorrecta},
        {"31/12/1752", "", 0, incorrecta},
        {"01/04/2026", "01/03/2026", 0, mayor},
        {"01/04/2026", "01/03/2026", 1, mayor},
    };
    for (const auto& c : casos) {
        auto e = Estado();
        e.chkDetalleMensual = c.mensual;
        e.Campos["FECHA_DESDE"] = c.desde;
        e.Campos["FECHA_Hasta"] = c.hasta;
        const Plan p = PlanificarEmision(e, Config());
        EXPECT_TRUE(p.Rechazado) << c.desde << " " << c.hasta;
        EXPECT_EQ(p.Mensaje, c.mensaje) << c.desde << " " << c.hasta;
        EXPECT_EQ(p.TituloMensaje, "Aviso al Operador");
        EXPECT_TRUE(p.Reconstruccion.isEmpty());
    }
    // The client view names the field of a client report.
    auto e = Estado();
    Elegir(e, 2);
    e.Campos["FECHA_DESDE"] = "xx";
    EXPECT_EQ(PlanificarEmision(e, Config()).Mensaje,
              "Fecha Desde Incorrecta , Campo : {VT_RankingConsumo_Cliente.FECHA}");
    // The first and last years of the store are taken; the typed forms are read day first.
    for (const auto& [desde, hasta] :
         {std::pair{"1/1/1753", "31/12/9998"}, std::pair{"1-3-26", "31-3-26"}}) {
        // Each pair starts from a fresh state so that the client type chosen above does not carry
        // over.
        e = Estado();
        e.Campos["FECHA_DESDE"] = desde;
        e.Campos["FECHA_Hasta"] = hasta;
        const Plan p = PlanificarEmision(e, Config());
        EXPECT_FALSE(p.Rechazado) << desde << " " << p.Mensaje.toStdString();
    }
    // Here e still holds the last pair's fields; only the from-date is rewritten. "1-3-26" is read
    // day first with a two-digit year and comes back as 01/03/2026.
    e.Campos["FECHA_DESDE"] = "1-3-26";
    EXPECT_EQ(PlanificarEmision(e, Config()).FechaDesde, "01/03/2026");
}

// The filter description, as the report heading prints it.
TEST(PlanEmision, TextoDeParametros) {
    // Each row adds a "Label: from-to " piece, and "Cuenta: " is always there even when empty. The
    // unit note follows after two blanks with no closing space.
    struct Caso {
        std::vector<std::pair<const char*, const char*>> campos;
        int resumen; // 0 none, 1 monthly, 2 daily
        QStringList unidades;
        const char* parametros;
    };
    const std::vector<Caso> casos = {
        {{}, 0, {}, "Parametros = 'Cuenta: - '"},
        {{{"CLIENTE_DESDE", "0001"}, {"CLIENTE_Hasta", "0005"}},
         0,
         {},
         "Parametros = 'Cuenta: 0001-0005 '"},
        {{{"CLIENTE_DESDE", "0001"},
          {"CLIENTE_Hasta", "0005"},
          {"FECHA_DESDE", "01/01/2026"},
          {"FECHA_Hasta", "31/03/2026"},
          {"PROVEEDOR_DESDE", "0100"},
          {"PROVEEDOR_HASTA", "0200"}},
         2,
         {},
         "Parametros = 'Cuenta: 0001-0005 Fecha: 01/01/2026-31/03/2026 Proveedor: 0100-0200 '"},
        // By months: the date row has no bounds, so no date in the description.
        {{{"CLIENTE_DESDE", "0001"},
          {"CLIENTE_Hasta", "0005"},
          {"FECHA_DESDE", "01/01/2026"},
          {"FECHA_Hasta", "31/03/2026"},
          {"PROVEEDOR_DESDE", "0100"},
          {"PROVEEDOR_HASTA", "0200"}},
         1,
         {},
         "Parametros = 'Cuenta: 0001-0005 Proveedor: 0100-0200 '"},
        {{{"PROVEEDOR_DESDE", "0100"}, {"PROVEEDOR_HASTA", "0200"}},
         0,
         {},
         "Parametros = 'Cuenta: - Proveedor: 0100-0200 '"},
        {{}, 0, {"0001", "0003"}, "Parametros = 'Cuenta: -  U.Neg.:0001-0003'"},
        // Part-months widened to whole months are told.
        {{{"FECHA_DESDE", "15/01/2026"}, {"FECHA_Hasta", "10/03/2026"}},
         1,
         {},
         "Parametros = 'Cuenta: - Meses: 1/2026-3/2026 (ampliado a meses completos) '"},
    };
    // resumen 1 ticks the monthly box and 2 the daily box. The checks also require the description
    // to be exactly Entradas[4].
    for (const Caso& c : casos) {
        auto e = Estado();
        for (const auto& [nombre, valor] : c.campos)
            e.Campos[nombre] = valor;
        e.chkDetalleMensual = c.resumen == 1 ? 1 : 0;
        e.chkRMensual = c.resumen == 2 ? 1 : 0;
        e.UnidadesSeleccionadas = c.unidades;
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado) << p.Mensaje.toStdString();
        EXPECT_EQ(p.DescripcionFiltros, QString::fromUtf8(c.parametros))
            << p.DescripcionFiltros.toStdString();
        EXPECT_EQ(p.Entradas[4], p.DescripcionFiltros);
    }
}

// "Por Familia, Nivel:" takes a whole level from 1 to the deepest one; anything else is refused
// before the statistics are rebuilt, instead of failing inside the engine.
TEST(PlanEmision, NivelDeFamiliaEnteroHastaElMasProfundo) {
    // The level must be a whole number from 1 to NivelMaximoFamilia after trimming. With a maximum
    // of 0 only "greater than 0" is asked, so "7" passes and "x" gets the other message. An empty
    // level passes and leaves "QueNivel =" with no number.
    struct Caso {
        const char* nivel;
        int maximo; // 0: unknown
        const char* formula;
        const char* mensaje; // nullptr: accepted
    };
    const Caso casos[] = {
        {" 3 ", 3, "QueNivel =3", nullptr},
        {"1", 3, "QueNivel =1", nullptr},
        {"", 3, "QueNivel =", nullptr}, // the template's own level
        {"7", 0, "QueNivel =7", nullptr},
        {"4", 3, nullptr, "El Nivel de Familia debe ser un número entero entre 1 y 3."},
        {"0", 3, nullptr, "El Nivel de Familia debe ser un número entero entre 1 y 3."},
        {"-1", 3, nullptr, "El Nivel de Familia debe ser un número entero entre 1 y 3."},
        {"2.5", 3, nullptr, "El Nivel de Familia debe ser un número entero entre 1 y 3."},
        {"dos", 3, nullptr, "El Nivel de Familia debe ser un número entero entre 1 y 3."},
        {"1 OR 1", 3, nullptr, "El Nivel de Familia debe ser un número entero entre 1 y 3."},
        {"x", 0, nullptr, "El Nivel de Familia debe ser un número entero mayor que 0."},
    };
    for (const auto& c : casos) {
        auto e = Estado();
        Elegir(e, 9);
        e.Campos["NivelDeFamilia"] = c.nivel;
        auto config = Config();
        config.NivelMaximoFamilia = c.maximo;
        const Plan p = PlanificarEmision(e, config);
        EXPECT_EQ(p.Rechazado, c.mensaje != nullptr) << c.nivel;
        if (c.mensaje) {
            EXPECT_EQ(p.Mensaje, QString::fromUtf8(c.mensaje)) << c.nivel;
            EXPECT_EQ(p.TituloMensaje, "Aviso al Operador");
            EXPECT_TRUE(p.Reconstruccion.isEmpty());
        } else {
            EXPECT_EQ(p.Formulas[16], c.formula) << c.nivel;
        }
    }
    // The level field means nothing to the other report types.
    auto e = Estado();
    e.Campos["NivelDeFamilia"] = "dos";
    auto config = Config();
    config.NivelMaximoFamilia = 3;
    EXPECT_FALSE(PlanificarEmision(e, config).Rechazado);
}

TEST(PlanEmision, MesCompletoYPeriodos) {
    const QDate hoy(2026, 6, 15);
    // Jan–Feb 2026 is whole months. Feb 2024 up to the 28th is not, because that February has 29
    // days. 1 May to 30 April still counts, though the ends are reversed. An empty to-date is read
    // as the given day: 15 June is not a month end and 30 June is. An empty from-date is never
    // whole.
    EXPECT_TRUE(EsPeriodoMesCompleto("01/01/2026", "28/02/2026", hoy));
    EXPECT_FALSE(EsPeriodoMesCompleto("01/02/2024", "28/02/2024", hoy));
    EXPECT_TRUE(EsPeriodoMesCompleto("01/05/2026", "30/04/2026", hoy));
    EXPECT_FALSE(EsPeriodoMesCompleto("01/03/2026", "", hoy));
    EXPECT_TRUE(EsPeriodoMesCompleto("01/03/2026", "", QDate(2026, 6, 30)));
    EXPECT_FALSE(EsPeriodoMesCompleto("", "31/03/2026", hoy));

    struct Caso {
        const char* desde;
        const char* hasta;
        const char* meses;
    };
    const Caso casos[] = {
        {"01/01/2026", "15/03/2026", "1/2026 2/2026 3/2026"},
        {"01/01/2026", "01/03/2026", "1/2026 2/2026 3/2026"},
        {"15/01/2026", "10/03/2026", "1/2026 2/2026 3/2026"},
        {"31/01/2026", "28/02/2026", "1/2026 2/2026"},
        {"1/11/2025", "31/1/2026", "11/2025 12/2025 1/2026"},
        {"01/03/2026", "01/03/2026", "3/2026"},
    };
    // The expected text is "(" then one "{V.Fecha} = 'm/yyyy' or " per month; chop(4) drops the
    // last " or " before the closing " )". For example, 15/01–10/03 widens to the three months 1,
    // 2 and 3/2026.
    for (const auto& c : casos) {
        QString d = c.desde, h = c.hasta;
        QString esperado = "(";
        for (const QString& m : QString(c.meses).split(' '))
            esperado += "{V.Fecha} = '" + m + "' or ";
        esperado.chop(4);
        esperado += " )";
        EXPECT_EQ(RangosPeriodos(d, h, "V", hoy), esperado) << c.desde;
    }
    // RangosPeriodos rewrites its date arguments in place: "1/2/2026" becomes "01/02/2026", and
    // the empty to-date becomes the given day, 15/06/2026.
    QString d = "1/2/2026", h;
    RangosPeriodos(d, h, "V", hoy);
    EXPECT_EQ(d, "01/02/2026");
    EXPECT_EQ(h, "15/06/2026");
}

// Past ten years the months between the first and the last part-years go by whole years, so
// the widest period a date field takes gives a short formula.
TEST(PlanEmision, PeriodosLargosPorAniosEnteros) {
    const QDate hoy(2026, 6, 15);
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* terminos; // "m/yyyy" an equal month, "~p" a pattern of years
    } casos[] = {
        {"01/01/2016", "31/12/2025", nullptr}, // 120 months: listed
        {"01/01/2016", "31/01/2026",
         "~2016 ~2017 ~2018 ~2019 ~2020 ~2021 ~2022 ~2023 ~2024 ~2025 1/2026"},
        {"15/11/1989", "10/02/2026",
         "11/1989 12/1989 ~199? ~200? ~201? ~2020 ~2021 ~2022 ~2023 ~2024 ~2025 1/2026 2/2026"},
        {"01/01/1990", "31/12/2009", "~199? ~200?"},
    };
    for (const auto& c : casos) {
        QString d = c.desde, h = c.hasta;
        const QString r = RangosPeriodos(d, h, "V", hoy);
        if (!c.terminos) {
            // The number of terms is one more than the number of " or " joins.
            EXPECT_EQ(r.count(" or ") + 1, 120);
            EXPECT_FALSE(r.contains("like"));
            continue;
        }
        QString esperado = "(";
        for (const QString& t : QString(c.terminos).split(' '))
            esperado += t.startsWith('~') ? "{V.Fecha} like '*/" + t.mid(1) + "*' or "
                                          : "{V.Fecha} = '" + t + "' or ";
        esperado.chop(4);
        esperado += " )";
        EXPECT_EQ(r, esperado) << c.desde;
    }

    // The whole range of the date fields by months: a plan, not a refusal, and a few terms.
    auto e = Estado();
    // The widest accepted range with the monthly box still plans. It gives under 60 joins, and the
    // first and last years appear as like patterns.
    e.chkDetalleMensual = 1;
    e.FijarCampo("FECHA_DESDE", "01/01/1753");
    e.FijarCampo("FECHA_HASTA", "31/12/9998");
    const Plan p = PlanificarEmision(e, Config());
    ASSERT_FALSE(p.Rechazado) << p.Mensaje.toStdString();
    EXPECT_TRUE(p.PeriodosMensuales);
    EXPECT_LT(p.FormulaSeleccion.count(" or "), 60);
    EXPECT_TRUE(p.FormulaSeleccion.contains("{VT_RankingConsumo.Fecha} like '*/1753*' or "));
    EXPECT_TRUE(p.FormulaSeleccion.contains("{VT_RankingConsumo.Fecha} like '*/9998*' )"));
}

TEST(PlanEmision, SinReconstruccionConEstHorario) {
    auto e = Estado();
    auto c = Config();
    // EstHorario "NO" leaves Reconstruccion empty, so the plan carries no rebuild statement.
    c.EstHorario = "NO";
    EXPECT_TRUE(PlanificarEmision(e, c).Reconstruccion.isEmpty());
}

// The family stars are settled by the run, whatever the fields' focus handling left: two
// different families are a range up to every family under the second; one family is a prefix.
TEST(PlanEmision, FamiliasNormalizadasPorLaCorrida) {
    // Two different families make a range whose top also takes every code starting with the
    // to-family, via the LIKE '05*' term. A lone family becomes a single LIKE prefix.
    const QString rango = "{v_ma_articulos.IDFAMILIA} >= '01'  AND "
                          "({v_ma_articulos.IDFAMILIA} <= '05' OR "
                          "{v_ma_articulos.IDFAMILIA} LIKE '05*')";
    const QString solo01 = " ({v_ma_articulos.IDFAMILIA} LIKE '01*' )";
    struct Caso {
        const char* desde;
        const char* hasta;
        QString formula;
        const char* descripcion;
    };
    // Trailing stars and blanks are stripped before comparing, so "01*" with "05**" still gives
    // 01-05. When both ends are the same family, it gives two identical LIKE terms. A lone
    // to-family gives only LIKE '05*', and the description shows the star on the lone end.
    const Caso casos[] = {
        {"01", "05", rango, "Parametros = 'Cuenta: - Familia: 01-05 '"},
        {"01*", "05", rango, "Parametros = 'Cuenta: - Familia: 01-05 '"},
        {"01*", "05*", rango, "Parametros = 'Cuenta: - Familia: 01-05 '"},
        {" 01 ", "05**", rango, "Parametros = 'Cuenta: - Familia: 01-05 '"},
        {"01", "", solo01, "Parametros = 'Cuenta: - Familia: 01*- '"},
        {"01*", "01",
         " ({v_ma_articulos.IDFAMILIA} LIKE '01*'  OR "
         "{v_ma_articulos.IDFAMILIA} LIKE '01*' )",
         "Parametros = 'Cuenta: - Familia: 01*-01* '"},
        {"", "05", "{v_ma_articulos.IDFAMILIA} LIKE '05*' ",
         "Parametros = 'Cuenta: - Familia: -05* '"},
    };
    for (const Caso& c : casos) {
        auto e = Estado();
        e.Campos["FLIA_DESDE"] = c.desde;
        e.Campos["FLIA_HASTA"] = c.hasta;
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado) << c.desde << " " << c.hasta;
        EXPECT_EQ(p.FormulaSeleccion, c.formula)
            << c.desde << " " << c.hasta << ": " << p.FormulaSeleccion.toStdString();
        EXPECT_EQ(p.DescripcionFiltros, c.descripcion) << c.desde << " " << c.hasta;
    }

    // After the star is stripped, "07" is above "05", so the range is refused with the family
    // field named.
    auto e = Estado();
    e.Campos["FLIA_DESDE"] = "07*";
    e.Campos["FLIA_HASTA"] = "05";
    const Plan p = PlanificarEmision(e, Config());
    EXPECT_TRUE(p.Rechazado);
    EXPECT_EQ(p.Mensaje, "Desde Mayor que Hasta, Campo : {v_ma_articulos.IDFAMILIA}");
}

// "Por Cliente" with the monthly summary: the client statistics by month, a line per client.
TEST(PlanEmision, ClienteConResumenMensual) {
    // A client report with the monthly box uses the client monthly "RM" template and the client
    // view, and rebuilds monthly. Its month list names the client view's Fecha.
    auto e = Estado();
    Elegir(e, 2);
    e.chkDetalleMensual = 1;
    e.Campos["FECHA_DESDE"] = "01/01/2026";
    e.Campos["FECHA_Hasta"] = "31/03/2026";
    Plan p = PlanificarEmision(e, Config());
    ASSERT_FALSE(p.Rechazado);
    EXPECT_EQ(p.Plantilla, "RankingConsumoClientesMesRM.RPT");
    EXPECT_EQ(p.VistaReporte, "VT_RankingConsumo_Cliente");
    EXPECT_EQ(p.Reconstruccion, "EXEC QV_RECONS_ESTADISTICASCPRA_MES_PASO1 'C'");
    EXPECT_TRUE(p.FormulaSeleccion.startsWith("({VT_RankingConsumo_Cliente.Fecha} = '1/2026' or"))
        << p.FormulaSeleccion.toStdString();
    // A client range compares the client view's account.
    e.Campos["CLIENTE_DESDE"] = "0001";
    p = PlanificarEmision(e, Config());
    EXPECT_TRUE(p.FormulaSeleccion.startsWith("{VT_RankingConsumo_Cliente.CUENTA} >= '0001' "));
}

TEST(PlanEmision, NotaDeMesesAmpliadosConUnSoloExtremoParcial) {
    // Either end falling mid-month sets MesesAmpliados. For example, 1–27 Feb 2026 is widened and
    // 1–28 Feb is not.
    struct Caso {
        const char* desde;
        const char* hasta;
        bool ampliado;
        const char* meses;
    } casos[] = {
        {"01/01/2026", "31/03/2026", false, "Meses: 1/2026-3/2026"},
        {"15/01/2026", "31/03/2026", true, "Meses: 1/2026-3/2026"},
        {"01/01/2026", "15/03/2026", true, "Meses: 1/2026-3/2026"},
        {"15/01/2026", "15/03/2026", true, "Meses: 1/2026-3/2026"},
        {"01/02/2026", "27/02/2026", true, "Meses: 2/2026-2/2026"},
        {"01/02/2026", "28/02/2026", false, "Meses: 2/2026-2/2026"},
    };
    for (const auto& c : casos) {
        auto e = Estado();
        e.chkDetalleMensual = 1;
        e.Campos["FECHA_DESDE"] = c.desde;
        e.Campos["FECHA_Hasta"] = c.hasta;
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado) << c.desde << " " << p.Mensaje.toStdString();
        EXPECT_EQ(p.MesesAmpliados, c.ampliado) << c.desde << "-" << c.hasta;
        // The months are named only beside the note: whole months need no explanation.
        EXPECT_EQ(p.DescripcionFiltros.contains(QString::fromUtf8(c.meses)), c.ampliado)
            << p.DescripcionFiltros.toStdString();
        EXPECT_EQ(p.DescripcionFiltros.contains("(ampliado a meses completos)"), c.ampliado)
            << c.desde << "-" << c.hasta << ": " << p.DescripcionFiltros.toStdString();
    }
}

// "Por U.Negocio-Fecha" prints "unit dd/mm/yyyy" (the monthly summary "unit M/YYYY") and
// orders its groups by unit and day, or unit and month, whichever view it reads.
TEST(PlanEmision, PorUNegocioFechaOrdenaPorUnidadYDia) {
    // Each combination of the daily and monthly boxes must yield an OrdenGrupo entry, while the
    // Grupo entry stays the same unit-and-date text.
    struct Caso {
        int resumenDiario, resumenMensual;
        bool conOrden;
    } casos[] = {{0, 0, true}, {1, 0, true}, {1, 1, true}, {0, 1, true}};
    for (const auto& c : casos) {
        auto e = Estado();
        Elegir(e, 10);
        e.chkRMensual = c.resumenDiario;
        e.chkDetalleMensual = c.resumenMensual;
        e.Campos["FECHA_DESDE"] = "1/3/2026";
        e.Campos["FECHA_Hasta"] = "31/3/2026";
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado) << p.Mensaje.toStdString();
        EXPECT_EQ(p.Entradas[28], "Grupo={VT_RankingConsumo.UNegocio} & \" \" & "
                                  "{VT_RankingConsumo.Fecha}");
        EXPECT_EQ(p.Entradas[12].startsWith(
                      "OrdenGrupo={VT_RankingConsumo.UNegocio} & \" \" & ToText(year("),
                  c.conOrden)
            << c.resumenDiario << c.resumenMensual << " " << p.Entradas[12].toStdString();
    }
    // A rubro group has no date in it, so slot 12 stays empty.
    auto e = Estado();
    Elegir(e, 1);
    EXPECT_EQ(PlanificarEmision(e, Config()).Entradas[12], "");
}

// The order key of the groups, evaluated as the engine does on records of the view the run
// reads: whatever the report type and the fields of "Otros...", the groups sorted by their
// key, then their text, come in calendar order, and their texts are the group formula's.
TEST(PlanEmision, GruposConFechasOMesesEnOrdenDeCalendario) {
    // fecha and articulo are the exact field texts used both in FormulaOtros and in the prefix
    // checks below; mensual is a month-slash-year group built from the date.
    const char* fecha = "{VT_RankingConsumo.FECHA}";
    const char* articulo = "{VT_RankingConsumo.IDARTICULO}";
    const char* mensual =
        "month({VT_RankingConsumo.FECHA}) & '/' & year({VT_RankingConsumo.FECHA})";
    struct Caso {
        const char* nombre;
        int tipo;
        std::vector<const char*> campos; // "Otros...": the ticked fields, in order
        int resumenDiario, resumenMensual;
        const char* hasta;       // from 1/1/2025; "31/12/2025" is whole months
        bool vistaMensual;       // the run reads 'M/YYYY' months
        const char* textoPrimer; // the group text of the first record below
    } casos[] = {
        {"U.Negocio-Fecha", 10, {}, 0, 0, "31/12/2025", false, "0002 02/03/2025"},
        {"U.Negocio-Fecha, diario", 10, {}, 1, 0, "31/12/2025", false, "0002 02/03/2025"},
        {"U.Negocio-Fecha, mensual", 10, {}, 0, 1, "31/12/2025", true, "0002 3/2025"},
        {"Fecha", 11, {fecha}, 0, 0, "31/12/2025", false, "02/03/2025"},
        {"Articulo Fecha", 11, {articulo, fecha}, 0, 0, "31/12/2025", false, "A1 02/03/2025"},
        {"Fecha Articulo", 11, {fecha, articulo}, 0, 0, "31/12/2025", false, "02/03/2025 A1"},
        {"Fecha, diario", 11, {fecha}, 1, 0, "31/12/2025", false, "02/03/2025"},
        {"Fecha, mensual", 11, {fecha}, 0, 1, "31/12/2025", true, "3/2025"},
        {"Articulo Fecha, mensual", 11, {articulo, fecha}, 0, 1, "31/12/2025", true, "A1 3/2025"},
        {"Mensual, meses enteros", 11, {mensual}, 0, 0, "31/12/2025", true, "3/2025"},
        {"Mensual, por dias", 11, {mensual}, 0, 0, "15/12/2025", false, "3/2025"},
        {"Articulo Mensual", 11, {articulo, mensual}, 0, 0, "15/12/2025", false, "A1 3/2025"},
        {"Mensual Fecha", 11, {mensual, fecha}, 0, 0, "15/12/2025", false, "3/2025 02/03/2025"},
        {"Mensual, mensual", 11, {mensual}, 0, 1, "15/12/2025", true, "3/2025"},
    };
    // Days whose texts interleave across months and years ("02/03" before "10/02", "1/2026"
    // before "10/2025"), for two units and two articles.
    const QDate dias[] = {QDate(2025, 3, 2),  QDate(2025, 2, 10), QDate(2025, 10, 1),
                          QDate(2025, 1, 31), QDate(2026, 1, 5),  QDate(2025, 12, 20),
                          QDate(2025, 2, 1),  QDate(2024, 11, 30)};
    for (const auto& c : casos) {
        auto e = Estado();
        Elegir(e, c.tipo);
        QStringList campos;
        for (const char* campo : c.campos)
            campos << QString::fromUtf8(campo);
        // value() gives an empty string when no field is ticked (type 10), so primero and ultimo
        // compare unequal to every field.
        const QString primero = campos.value(0), ultimo = campos.value(campos.size() - 1);
        // The ticked fields are joined the way "Otros..." joins them, and LstCamposFecha flags
        // that the date field is among them.
        e.FormulaOtros = campos.join(" & ' ' & ");
        e.LstCamposFecha = campos.contains(QString::fromUtf8(fecha));
        e.chkRMensual = c.resumenDiario;
        e.chkDetalleMensual = c.resumenMensual;
        e.Campos["FECHA_DESDE"] = "1/1/2025";
        e.Campos["FECHA_Hasta"] = QString::fromUtf8(c.hasta);
        const Plan p = PlanificarEmision(e, Config());
        ASSERT_FALSE(p.Rechazado) << c.nombre << ": " << p.Mensaje.toStdString();
        // The template name holds "Mes" exactly when the run reads the monthly view, which decides
        // below whether FECHA holds a date or "M/YYYY" text.
        EXPECT_EQ(p.Plantilla.contains("Mes"), c.vistaMensual) << c.nombre;
        ASSERT_TRUE(p.Entradas[12].startsWith("OrdenGrupo=")) << c.nombre;

        // The schema holds only the three fields the group formulas use. Slots 12 and 28 are added
        // as named formulas so that {@OrdenGrupo} and {@Grupo} compile against this plan's texts.
        auto esquema = std::make_shared<motor::Esquema>();
        for (const char* nombre : {"VT_RankingConsumo.UNegocio", "VT_RankingConsumo.FECHA",
                                   "VT_RankingConsumo.IDARTICULO"})
            esquema->Agregar(QString::fromLatin1(nombre));
        motor::ConjuntoFormulas formulas;
        formulas.Agregar(p.Entradas[12]);
        formulas.Agregar(p.Entradas[28]);
        const auto grupo = motor::FormulaCompilada::Compilar("{@Grupo}", *esquema, &formulas);
        const auto orden = motor::FormulaCompilada::Compilar("{@OrdenGrupo}", *esquema, &formulas);
        struct Grupo {
            QString orden, texto;
            QString prefijo; // the unit or the article, where the group text has one first
            QDate dia;
        };
        std::vector<Grupo> grupos;
        // The loops build 2 units × 2 articles × 8 days, 32 records. The first record (unit 0002,
        // article A1, 2 March 2025) is the one whose text textoPrimer gives.
        for (const QString unidad : {"0002", "0010"})
            for (const QString art : {"A1", "B2"})
                for (const QDate& d : dias) {
                    motor::Registro r(esquema);
                    r.Fijar("VT_RankingConsumo.UNegocio", unidad);
                    r.Fijar("VT_RankingConsumo.IDARTICULO", art);
                    r.Fijar("VT_RankingConsumo.FECHA",
                            c.vistaMensual
                                ? QVariant(QStringLiteral("%1/%2").arg(d.month()).arg(d.year()))
                                : QVariant(d));
                    // The prefix is the unit for type 10, the article when the article is the
                    // first field, and otherwise empty. An empty prefix means every group must
                    // ascend as one run.
                    const QString prefijo = c.tipo == 10          ? unidad
                                            : primero == articulo ? art
                                                                  : QString();
                    grupos.push_back({motor::TextoDeValor(orden.Evaluar(r)),
                                      motor::TextoDeValor(grupo.Evaluar(r)), prefijo, d});
                }
        EXPECT_EQ(grupos.front().texto, QString::fromUtf8(c.textoPrimer)) << c.nombre;
        // The sort mimics the engine: by the order key, and on equal keys by the group text
        // compared case-insensitively. stable_sort keeps equal groups in their record order.
        std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) {
            if (a.orden != b.orden) return a.orden < b.orden;
            return a.texto.compare(b.texto, Qt::CaseInsensitive) < 0;
        });
        // Each prefix in one run; within it the days (the months of a monthly text) ascend.
        const bool porMes = c.vistaMensual || primero == mensual || ultimo == mensual;
        const auto mes = [](QDate d) { return d.year() * 12 + d.month(); };
        QStringList vistos;
        for (std::size_t i = 0; i < grupos.size(); ++i) {
            const auto& g = grupos[i];
            // A prefix that starts a new run must not have been seen before; otherwise its groups
            // were split apart by the sort.
            if (i == 0 || g.prefijo != grupos[i - 1].prefijo) {
                EXPECT_FALSE(vistos.contains(g.prefijo))
                    << c.nombre << ": " << g.texto.toStdString();
                vistos << g.prefijo;
                continue;
            }
            const QDate a = grupos[i - 1].dia;
            EXPECT_LE(porMes ? mes(a) : a.toJulianDay(), porMes ? mes(g.dia) : g.dia.toJulianDay())
                << c.nombre << ": " << grupos[i - 1].texto.toStdString() << " then "
                << g.texto.toStdString();
        }
    }
}

// Group formulas with no date or month in them keep their text order; the outermost "&"
// operands are found past texts, fields and parentheses that hold one.
TEST(PlanEmision, OrdenSoloParaGruposConFechasOMeses) {
    // No order key is made when the group has no date at the top level of the concatenation: the
    // date inside trim(), the date inside a quoted text, or month and year joined by '-' rather
    // than '/'. This holds whether or not the run is monthly.
    for (const char* grupo :
         {"", "{V_MA_ARTICULOS.IDRUBRO} + \"-\" + {V_TA_Rubros.Descripcion}",
          "{VT_RankingConsumo.IDARTICULO} & ' ' & {V_MA_ARTICULOS.DESCRIPCION}",
          "trim({VT_RankingConsumo.FECHA} & '')", "'{VT_RankingConsumo.FECHA}'",
          "month({VT_RankingConsumo.FECHA}) & '-' & year({VT_RankingConsumo.FECHA})"})
        for (bool mensual : {false, true})
            EXPECT_EQ(OrdenDeGrupo(QString::fromUtf8(grupo), mensual), "") << grupo;
    // The split happens only at top-level "&". Ampersands inside single- or double-quoted texts
    // (doubled quotes included), inside braces and inside parentheses are kept. A formula with no
    // "&" returns itself as the only operand.
    struct Caso {
        const char* formula;
        QStringList operandos;
    } casos[] = {
        {"{A.B} & ' ' & {A.C}", {"{A.B}", "' '", "{A.C}"}},
        {"'a & b' & \"c \"\"&\"\" d\" & 'it''s & x'",
         {"'a & b'", "\"c \"\"&\"\" d\"", "'it''s & x'"}},
        {"trim({A.B} & 'x') & {A&B.C}", {"trim({A.B} & 'x')", "{A&B.C}"}},
        {"{A.B}", {"{A.B}"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(OperandosDeConcatenacion(QString::fromUtf8(c.formula)), c.operandos) << c.formula;
}

// A price class in the sale column keeps the quantity's sign, as the cost column does; the rest
// of the text is the catalogue's, character for character.
TEST(PlanEmision, ClaseDePrecioEnLaColumnaDeVentaConElSignoDeLaCantidad) {
    // List 0 prices the sale column from the article view and list 1 from the price-list view.
    // Both wrap the price in abs() and multiply by the signed Consumo, on tab 0 and tab 2 alike.
    struct Caso {
        int lista;
        const char* texto;
    } casos[] = {
        {0, "Col2=if {@MonedaOrigen} = 1 then  tonumber(abs({v_ma_articulos.PRECIO2}))  *  "
            "({VT_RankingConsumo.Consumo})  Else  tonumber(abs({v_ma_articulos.PRECIO2}) * "
            "tonumber({VT_RankingConsumo.ArtCotizacion})) *  ({VT_RankingConsumo.Consumo}) "},
        {1, "Col2=if {@MonedaOrigen} = 1 then  tonumber(abs({v_ma_precios.PRECIO2})) *  "
            "({VT_RankingConsumo.Consumo})  Else  tonumber(abs({v_ma_precios.PRECIO2}) * "
            "tonumber({VT_RankingConsumo.ArtCotizacion})) *  ({VT_RankingConsumo.Consumo}) "},
    };
    for (const Caso& c : casos) {
        for (int tab : {0, 2}) {
            auto e = Estado();
            e.tab = tab;
            e.cboCol2 = 2;
            e.cboLista2 = c.lista;
            EXPECT_EQ(PlanificarEmision(e, Config()).Formulas[5], c.texto) << c.lista << " " << tab;
        }
    }
}
