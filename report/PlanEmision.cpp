/*
 * Turns a copy of the report form's state into a Plan: the template file, the formula texts the
 * template receives, the range rows, the selection formula, the filter description and the
 * statistics rebuild to run. PlanificarEmision first normalises the typed dates and decides
 * whether the run works by whole months. It then runs the tab stage and NombreYGrupos to fill the
 * formulas and the template's base name, and picks the template. The dates and family level are
 * checked next, and the range rows are passed to ArmarFormulaSeleccion, with family and month
 * terms added after. A refusal sets Rechazado, the message and its title, and returns the plan at
 * once, before the Entradas are filled. TextoFormula, NormalizarFamilias, RangosPeriodos and
 * OrdenDeGrupo are exposed for use outside this file.
 */
#include "report/PlanEmision.h"

#include "core/TextoUtil.h"
#include "platform/engine/MesesReporte.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/LeerFecha.h"
#include "platform/util/Nombres.h"
#include "platform/util/Utilidades.h"

#include <QRegularExpression>
#include <algorithm>

namespace emision {

namespace {

// The one title given to every refusal through Rechazar.
constexpr const char* TituloAviso = "Aviso al Operador";
// The statistics view for articles, used by every run except the by-client type on tab 0.
constexpr const char* VistaArticulos = "VT_RankingConsumo";
constexpr const char* VistaClientes = "VT_RankingConsumo_Cliente";

QString Numero(int n) {
    return QString::number(n);
}

// Compares the first two characters without letter case, so "g:{x}" counts; a tag shorter than two
// characters never matches.
bool EmpiezaConG(const QString& tag) {
    return tag.left(2).compare(QLatin1String("G:"), Qt::CaseInsensitive) == 0;
}

// Day and month get leading zeros: day 5 of month 3 becomes "05/03/" followed by the four-digit
// year.
QString FechaTexto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Keeps the year and month and takes the month's last day; used to tell whether a to-date closes
// its month.
QDate UltimoDelMes(const QDate& d) {
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// The value columns and their captions over VT_RankingConsumo.
void ColumnasDeValor(const EstadoFormulario& e, std::array<QString, formula::Cantidad>& f) {
    // The captions are quoted through TextoFormula, so a quote inside a caption stays literal
    // text.
    f[formula::TCol1] = QStringLiteral("TCol1=") + TextoFormula(e.TextoCol1);
    f[formula::TCol2] = QStringLiteral("TCol2=") + TextoFormula(e.TextoCol2);
    // The chosen price class is put into "PRECIO%1": class 3 reads v_ma_articulos.PRECIO3. Class 0
    // means the cost column instead.
    const QString c1 = Numero(e.CboCol1);
    const QString c2 = Numero(e.cboCol2);
    // With MonedaOrigen=1 the cost is divided by the article's quote; otherwise it is taken as
    // stored.
    if (e.CboCol1 == 0)
        f[formula::Col1] = QStringLiteral(
            "Col1=if {@MonedaOrigen} =1 then tonumber(({VT_RankingConsumo.ValorCosto}) / "
            "tonumber({VT_RankingConsumo.ArtCotizacion}))  Else  "
            "tonumber({VT_RankingConsumo.ValorCosto})");
    else
        f[formula::Col1] = QStringLiteral("Col1=if {@MonedaOrigen} =1 then  "
                                          "tonumber(abs({v_ma_articulos.PRECIO%1})) * "
                                          "({VT_RankingConsumo.Consumo})  Else  "
                                          "tonumber(abs({v_ma_articulos.PRECIO%1}) * "
                                          "tonumber({VT_RankingConsumo.ArtCotizacion})) * "
                                          "({VT_RankingConsumo.Consumo})")
                               .arg(c1);
    // The sale value is stored with the sign turned (a purchase reads negative), so it is turned
    // back; a price class is price times quantity, the cost column's sign (negative only for a
    // return).
    if (e.cboCol2 == 0)
        f[formula::Col2] = QStringLiteral(
            "Col2=if {@MonedaOrigen} = 1 then tonumber(({VT_RankingConsumo.ValorVenta}*-1) / "
            "tonumber({VT_RankingConsumo.ArtCotizacion}))  Else  "
            "tonumber({VT_RankingConsumo.ValorVenta}*-1) ");
    else if (e.cboLista2 == 0)
        f[formula::Col2] = QStringLiteral("Col2=if {@MonedaOrigen} = 1 then  "
                                          "tonumber(abs({v_ma_articulos.PRECIO%1}))  *  "
                                          "({VT_RankingConsumo.Consumo})  Else  "
                                          "tonumber(abs({v_ma_articulos.PRECIO%1}) * "
                                          "tonumber({VT_RankingConsumo.ArtCotizacion})) *  "
                                          "({VT_RankingConsumo.Consumo}) ")
                               .arg(c2);
    else
        f[formula::Col2] = QStringLiteral("Col2=if {@MonedaOrigen} = 1 then  "
                                          "tonumber(abs({v_ma_precios.PRECIO%1})) *  "
                                          "({VT_RankingConsumo.Consumo})  Else  "
                                          "tonumber(abs({v_ma_precios.PRECIO%1}) * "
                                          "tonumber({VT_RankingConsumo.ArtCotizacion})) *  "
                                          "({VT_RankingConsumo.Consumo}) ")
                               .arg(c2);
}

// The kind of grouping formula a report type gets; Ninguna produces no formula.
enum class Agrupacion { Ninguna, Rubro, Marca, Vendedor, UNegocio, Proveedor };

// Every kind shows the business unit in parentheses first; Proveedor names its formula PROVEEDOR
// instead of RUBRO and falls back to a fixed text when the article has no provider.
QString TextoAgrupacion(Agrupacion a) {
    switch (a) {
    case Agrupacion::Rubro:
        return QStringLiteral(
            "RUBRO= \"(\" & {VT_RankingConsumo.UNEGOCIO} & \") -\" & {V_MA_ARTICULOS.IDRUBRO} "
            "& \" - \" & {V_TA_Rubros.Descripcion}");
    case Agrupacion::Marca:
        return QStringLiteral(
            "RUBRO= \"(\" & {VT_RankingConsumo.UNEGOCIO} & \") -\" & {V_MA_ARTICULOS.IDTIPO} "
            "& \" - \" & {V_TA_tipoarticulo.Descripcion}");
    case Agrupacion::Vendedor:
        return QStringLiteral("RUBRO= \"(\" & {VT_RankingConsumo.UNEGOCIO} & \") -\" & "
                              "{V_MA_ARTICULOS.idvendedor} & \" - \" & {V_TA_vendedores.nombre}");
    case Agrupacion::UNegocio:
        return QStringLiteral("RUBRO= \"(\" & {VT_RankingConsumo.UNEGOCIO} & \") -\" &  "
                              "{V_TA_UNIDADNEGOCIO.DESCRIPCION}");
    case Agrupacion::Proveedor:
        return QStringLiteral(
            "PROVEEDOR= \"(\" & {VT_RankingConsumo.UNEGOCIO} & \") -\" &  if "
            "isnull({V_MA_ARTICULOS.CUENTAPROVEEDOR}) then \"Sin Proveedor Asociado\" Else  "
            "{V_MA_ARTICULOS.CUENTAPROVEEDOR} & \"   \" & {Vt_Proveedores.RAZON_SOCIAL} ");
    case Agrupacion::Ninguna:
        break;
    }
    return {};
}

// Tab 0: the first chosen report type decides the columns and the business-unit grouping.
void EtapaTabCero(const EstadoFormulario& e, Plan& p) {
    // The priority order of the report-type options: the first checked one wins. Ranking is not in
    // the list, so it is handled by tab 2 only.
    static const int orden[] = {tipo::PorArticulo,  tipo::PorRubro,        tipo::PorCliente,
                                tipo::PorProveedor, tipo::PorMarca,        tipo::PorVendedor,
                                tipo::PorFamilia,   tipo::PorFamiliaNivel, tipo::PorUNegocioFecha,
                                tipo::Otros};
    // -1 means no option was checked; TipoReporte then keeps the plan's own value and no value
    // columns are written here.
    int elegido = -1;
    for (int i : orden)
        if (e.OptTipoRep[i]) {
            elegido = i;
            break;
        }
    if (elegido >= 0) {
        p.TipoReporte = elegido;
        Agrupacion a = Agrupacion::Ninguna;
        switch (elegido) {
        case tipo::PorRubro:
        case tipo::PorUNegocioFecha:
        case tipo::Otros:
            a = Agrupacion::Rubro;
            break;
        case tipo::PorProveedor:
            a = Agrupacion::Proveedor;
            break;
        case tipo::PorMarca:
            a = Agrupacion::Marca;
            break;
        case tipo::PorVendedor:
            a = Agrupacion::Vendedor;
            break;
        case tipo::PorFamilia:
        case tipo::PorFamiliaNivel:
            a = Agrupacion::UNegocio;
            break;
        default:
            break;
        }
        // The grouping formula is set only with monthly detail on, the quantity frame visible and
        // the business-unit box checked. Its slot can later receive MUESTRAUNEGOCIO, but only when
        // monthly detail is not 1, so the two never meet.
        if (a != Agrupacion::Ninguna && e.chkDetalleMensual == 1 && e.FrmCantidadVisible &&
            e.ChkUnidadNegocio == 1)
            p.Formulas[formula::Agrupacion] = TextoAgrupacion(a);
        // The typed level is copied as text here; ValidarNivel checks it later, and a refused plan
        // returns before the formulas reach the Entradas.
        if (elegido == tipo::PorFamiliaNivel)
            p.Formulas[formula::QueNivel] =
                QStringLiteral("QueNivel =") +
                RecortarBlancos(e.Campo(QStringLiteral("NivelDeFamilia")));
        ColumnasDeValor(e, p.Formulas);
    }
    // RESUMIDO is written only without either monthly option; NombreYGrupos overwrites it for "G:"
    // tags with a monthly option.
    if (e.chkDetalleMensual == 0 && e.chkRMensual == 0)
        p.Formulas[formula::Resumido] = QStringLiteral("RESUMIDO=") + Numero(e.chkResumido);
    // Tested against TipoReporte, which still holds the plan's own value when no option was
    // checked.
    if (p.TipoReporte != tipo::PorArticulo)
        p.Formulas[formula::AgrFamilia] = QStringLiteral("AgrFamilia=") + Numero(e.chkFamilias);
}

// Tab 2 does nothing unless the Ranking option is checked, leaving TipoReporte as it was.
void EtapaTabDos(const EstadoFormulario& e, Plan& p) {
    if (!e.OptTipoRep[tipo::Ranking]) return;
    if (e.chkRMensual == 0 && e.chkDetalleMensual == 0) {
        // Digits only: the count goes into the template as a number.
        const QString top = RecortarBlancos(e.Campo(QStringLiteral("TOP")));
        // One to nine digits, so toLongLong cannot overflow: " 25 " gives TOP=25, "007" gives
        // TOP=7 and "2a" or an empty field gives TOP=0.
        static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
        p.Formulas[formula::Top] = QStringLiteral("TOP=") + (digitos.match(top).hasMatch()
                                                                 ? QString::number(top.toLongLong())
                                                                 : QStringLiteral("0"));
    }
    ColumnasDeValor(e, p.Formulas);
    p.TipoReporte = tipo::Ranking;
}

// Sets the template's base name and the group formulas from the tag of the chosen type. A tag
// beginning "G:" carries its group formula after the prefix and sends the run to the generic
// RankingConsumoG template.
void NombreYGrupos(const EstadoFormulario& e, Plan& p) {
    // The tag is read by TipoReporte, so the stages must have set it first.
    const QString tag = e.TagTipoRep[p.TipoReporte];
    p.NombreBase = tag;
    if (EmpiezaConG(tag)) {
        // The main group is the business unit when that box is checked, otherwise the article's
        // currency and its description.
        p.Formulas[formula::GrupoPrincipal] =
            e.ChkUnidadNegocio != 0
                ? QStringLiteral("GrupoPrincipal= {VT_RankingConsumo.Unegocio} ")
                : QStringLiteral("GrupoPrincipal={VT_RankingConsumo.ArtMoneda} & ' "
                                 "' & {TA_MONEDAS.DESCRIPCION}");
        // Otros takes its caption from txtotro and its group formula from FormulaOtros as it
        // stands, without quoting.
        if (p.TipoReporte == tipo::Otros) {
            p.Formulas[formula::SubTitulo] = QStringLiteral("SubTitulo=") + TextoFormula(e.txtotro);
            p.Formulas[formula::Grupo] = QStringLiteral("Grupo=") + e.FormulaOtros;
        } else {
            p.Formulas[formula::SubTitulo] =
                QStringLiteral("SubTitulo=") + TextoFormula(e.CaptionTipoRep[p.TipoReporte]);
            // Everything past "G:" is the group formula: "G:{x.y}" gives "{x.y}".
            QString grupo = tag.mid(2);
            // For providers in either monthly view the table name ma_cuentas is replaced by
            // ma_cuentas_1, ignoring letter case.
            if (p.TipoReporte == tipo::PorProveedor &&
                (e.chkDetalleMensual != 0 || e.chkRMensual != 0))
                grupo.replace(QStringLiteral("ma_cuentas"), QStringLiteral("ma_cuentas_1"),
                              Qt::CaseInsensitive);
            p.Formulas[formula::Grupo] = QStringLiteral("Grupo=") + grupo;
        }
        // The base name is overwritten only after the tag has been used.
        p.NombreBase = QStringLiteral("RankingConsumoG");
        // Monthly detail forces RESUMIDO=0 and AgrFamilia=0 over what EtapaTabCero wrote. With
        // both monthly options set, the summary block runs second, so RESUMIDO ends as 1.
        if (e.chkDetalleMensual != 0) {
            p.Formulas[formula::DetalleMensual] = QStringLiteral("DetalleMensual=1");
            p.Formulas[formula::Resumido] = QStringLiteral("RESUMIDO=0");
            p.Formulas[formula::AgrFamilia] = QStringLiteral("AgrFamilia=0");
        } else {
            p.Formulas[formula::DetalleMensual] = QStringLiteral("DetalleMensual=0");
        }
        if (e.chkRMensual == 1) {
            p.Formulas[formula::ResumenMensual] = QStringLiteral("ResumenMensual=1");
            p.Formulas[formula::Resumido] = QStringLiteral("RESUMIDO=1");
            p.Formulas[formula::AgrFamilia] = QStringLiteral("AgrFamilia=0");
        } else {
            p.Formulas[formula::ResumenMensual] = QStringLiteral("ResumenMensual=0");
        }
    } else if (util::IgualNombre(tag, "RankingConsumoFamiliaNIVEL")) {
        p.Formulas[formula::Grupo] =
            QStringLiteral("Grupo=trim({VT_FAMILIAS_NIVELES.IdFAMILIA}) + '-' + "
                           "trim({VT_FAMILIAS_NIVELES.DESCRIPCION})");
    }
    // Only these three base names take the "Mes" suffix on a month run, which also switches the
    // selection to month terms. With chkRMensual set, ReporteMensual is already false, so no
    // suffix is added.
    if (p.ReporteMensual &&
        (util::IgualNombre(p.NombreBase, "RankingConsumoG") ||
         util::IgualNombre(p.NombreBase, "RankingConsumoFamiliaNIVELTotalizado") ||
         util::IgualNombre(p.NombreBase, "RankingConsumoReal"))) {
        p.NombreBase += QStringLiteral("Mes");
        p.PeriodosMensuales = true;
    }
}

// Precedence: monthly summary, then monthly detail, then the tab-2 ranking name, then the plain
// name. For example, base "RankingConsumoG" with the monthly summary gives
// "RankingConsumoGRD.RPT"; any other base gets "RM.RPT" appended.
QString Plantilla(const EstadoFormulario& e, const Plan& p) {
    if (e.chkRMensual == 1) {
        if (util::IgualNombre(p.NombreBase, "RankingConsumoG") ||
            util::IgualNombre(p.NombreBase, "RankingConsumoFamiliaNIVEL"))
            return QStringLiteral("RankingConsumoGRD.RPT");
        return p.NombreBase + QStringLiteral("RM.RPT");
    }
    if (e.chkDetalleMensual == 1) {
        // The shared monthly summary groups articles; clients have a summary of their own.
        if (util::IgualNombre(p.NombreBase, "RankingConsumoClientes"))
            return QStringLiteral("RankingConsumoClientesMesRM.RPT");
        return QStringLiteral("RankingConsumoGMesRM.RPT");
    }
    if (e.tab == 2) {
        QString ranking;
        // Only the first of the five ranking options counts; with none checked the ranking part is
        // empty.
        for (int i = 0; i < 5; ++i)
            if (e.optTipoRanking[i]) {
                ranking = e.TagTipoRanking[i];
                break;
            }
        return p.NombreBase + ranking + e.TagDescendente + QStringLiteral(".RPT");
    }
    return p.NombreBase + e.TagDescendente + QStringLiteral(".RPT");
}

// A template reads the monthly statistics when its name carries "Mes".
bool PlantillaMensual(const QString& plantilla) {
    // The test ignores case and position: "RankingConsumoGMesRM.RPT" counts as monthly.
    return plantilla.contains(QLatin1String("Mes"), Qt::CaseInsensitive);
}

// Callers return the plan right after this; it does not stop anything by itself.
void Rechazar(Plan& p, const QString& mensaje) {
    p.Rechazado = true;
    p.Mensaje = mensaje;
    p.TituloMensaje = QString::fromLatin1(TituloAviso);
}

// The range rows and the description of the filters.
void RangosYDescripcion(const EstadoFormulario& e, Plan& p) {
    const auto& u = util::UtilidadesGlobal();
    // The list is reset to one default row, so every row added below follows it.
    p.Rangos.assign(1, RangoFiltro{});
    const QString vista = p.VistaReporte;
    auto leer = [&](const char* nombre) {
        return RecortarBlancos(e.Campo(QString::fromLatin1(nombre)));
    };
    // Codes are padded to the field's width: 4 for rubro, marca and vendor, 25 for articles.
    auto codigo = [&](const QString& texto, int largo) { return u.FormatearCodigo(texto, largo); };
    QString descripcion;
    // Appends one range row; the filter description gets the label and "from-to" only when the two
    // bounds together are not blank.
    auto agregar = [&](const QString& campo, const QString& desde, const QString& hasta,
                       qint16 tipo, const char* etiqueta) {
        RangoFiltro r;
        r.Campo = campo;
        r.Desde = desde;
        r.Hasta = hasta;
        r.Tipo = tipo;
        // Every row added here carries SinTrim -1.
        r.SinTrim = -1;
        p.Rangos.push_back(r);
        if (!RecortarBlancos(desde + hasta).isEmpty())
            descripcion += QString::fromLatin1(etiqueta) + desde + QStringLiteral("-") + hasta;
    };
    // The account row is added and described whatever its bounds, so an empty range still reads
    // "Cuenta: -".
    const QString cliDesde = leer("CLIENTE_DESDE"), cliHasta = leer("CLIENTE_HASTA");
    {
        RangoFiltro r;
        r.Campo = QStringLiteral("{%1.CUENTA}").arg(vista);
        r.Desde = cliDesde;
        r.Hasta = cliHasta;
        r.Tipo = 129;
        r.SinTrim = -1;
        p.Rangos.push_back(r);
        descripcion = QStringLiteral("Cuenta: ") + cliDesde + QStringLiteral("-") + cliHasta;
    }
    // A month run still adds a date row, but with empty bounds and the other type code; its dates
    // reach the selection through RangosPeriodos instead.
    if (p.PeriodosMensuales)
        agregar(QStringLiteral("{%1.FECHA}").arg(vista), {}, {}, 129, " Fecha: ");
    else
        agregar(QStringLiteral("{%1.FECHA}").arg(vista), leer("FECHA_DESDE"), leer("FECHA_HASTA"),
                7, " Fecha: ");
    agregar(QStringLiteral("{V_MA_ARTICULOS.IdRUBRO}"), codigo(leer("RUBRO_DESDE"), 4),
            codigo(leer("RUBRO_HASTA"), 4), 129, " Rubro: ");
    agregar(QStringLiteral("{V_MA_ARTICULOS.IdTIPO}"), codigo(leer("MARCA_DESDE"), 4),
            codigo(leer("MARCA_DESDE"), 4), 129, " Marca: ");
    agregar(QStringLiteral("{%1.CUENTA}").arg(vista), leer("PROVEEDOR_DESDE"),
            leer("PROVEEDOR_HASTA"), 129, " Proveedor: ");
    agregar(QStringLiteral("{%1.IDARTICULO}").arg(vista), codigo(leer("ARTICULO_DESDE"), 25),
            codigo(leer("ARTICULO_HASTA"), 25), 129, " Articulo: ");
    {
        // Two different families make a range whose to-code is a prefix: "05" reaches every
        // family under 05 ("0501", ...), so its comparison is added apart from the builder's
        // plain "<=". The stars are settled here, whatever the fields' focus handling did.
        QString desde = leer("FLIA_DESDE"), hasta = leer("FLIA_HASTA");
        // After normalising, two different codes stay bare, while a single or repeated code ends
        // in one "*".
        NormalizarFamilias(desde, hasta);
        // True only for two different codes: "03" and "05" make a range, while "05" and "05"
        // become "05*" twice and are matched by pattern.
        const bool rango = !hasta.isEmpty() && !hasta.endsWith(u'*');
        // In a range the row's to-bound is left empty; the upper bound is added to the selection
        // apart, in PlanificarEmision.
        agregar(QStringLiteral("{v_ma_articulos.IDFAMILIA}"), desde, rango ? QString() : hasta, 129,
                " Familia: ");
        if (rango) {
            p.FamiliaHasta = hasta;
            // An inverted range is only recorded here; PlanificarEmision refuses it when the
            // builder itself raised nothing.
            if (desde.compare(hasta, Qt::CaseInsensitive) > 0) p.FamiliaInvertida = true;
            // agregar already wrote " Familia: 03-", so appending the to-code completes "03-05".
            descripcion += hasta;
        }
    }
    agregar(QStringLiteral("{%1.IDVENDEDOR}").arg(vista),
            codigo(e.Campo(QStringLiteral("VDOR_DESDE")), 4),
            codigo(e.Campo(QStringLiteral("VDOR_HASTA")), 4), 129, " Vendedor: ");
    // Province and zone rows exist only in the two monthly views.
    if (e.chkRMensual == 1 || e.chkDetalleMensual == 1) {
        agregar(QStringLiteral("{ma_cuentasadic.PROVINCIA}"), leer("PCIA_DESDE"),
                leer("PCIA_HASTA"), 129, " PCIA: ");
        agregar(QStringLiteral("{ma_cuentasadic.ZONA}"), leer("ZONA_DESDE"), leer("ZONA_HASTA"),
                129, " ZONA: ");
    }
    p.DescripcionFiltros = descripcion;
}

// A date outside the store's years: SQL Server's datetime begins in 1753, and the last year
// is kept one short of its 9999 so that a month run can always step past its to-date.
bool FueraDeLosAnios(const QDate& d) {
    // An invalid date is not counted as outside the years; callers judge invalid dates themselves.
    return d.isValid() && (d.year() < PrimerAnio || d.year() > UltimoAnio);
}

// The dates are checked before anything runs: a refused run never rebuilds the statistics.
// The messages are the selection builder's, which names the date row's field.
bool ValidarFechas(const EstadoFormulario& e, const Configuracion& c, Plan& p) {
    const QString desde = RecortarBlancos(e.Campo(QStringLiteral("FECHA_DESDE")));
    const QString hasta = RecortarBlancos(e.Campo(QStringLiteral("FECHA_HASTA")));
    const QDate d = util::FechaTecleada(desde);
    // An empty to-date stands for the configured today.
    const QDate h = hasta.isEmpty() ? c.Hoy : util::FechaTecleada(hasta);
    const QString campo = QStringLiteral("{%1.FECHA}").arg(p.VistaReporte);
    // A month run steps from the from-date, so it needs one. The from-date is judged first.
    const bool desdeMal =
        ((!desde.isEmpty() || p.PeriodosMensuales) && !d.isValid()) || FueraDeLosAnios(d);
    if (desdeMal) {
        Rechazar(p, QStringLiteral("Fecha Desde Incorrecta , Campo : ") + campo);
        return false;
    }
    if (!h.isValid() || FueraDeLosAnios(h)) {
        Rechazar(p, QStringLiteral("Fecha Hasta Incorrecta , Campo : ") + campo);
        return false;
    }
    // With no from-date there is nothing to compare, so an empty from-date never fails this step.
    if (d.isValid() && d > h) {
        Rechazar(p, QStringLiteral("Fecha Desde Mayor que Hasta , Campo : ") + campo);
        return false;
    }
    return true;
}

// The level of "Por Familia, Nivel:" reaches the template as a number: anything else would
// fail inside the engine. An empty field keeps the template's own level.
bool ValidarNivel(const EstadoFormulario& e, const Configuracion& c, Plan& p) {
    // Only the family-level type on tab 0 is checked; every other run passes.
    if (e.tab != 0 || p.TipoReporte != tipo::PorFamiliaNivel) return true;
    const QString texto = RecortarBlancos(e.Campo(QStringLiteral("NivelDeFamilia")));
    if (texto.isEmpty()) return true;
    static const QRegularExpression entero(QStringLiteral("^[0-9]{1,4}$"));
    // Up to four digits are read; anything else becomes 0 and is refused. With a maximum of 5, "3"
    // passes while "0" and "12" are refused; a maximum of 0 or less sets no upper limit.
    const int nivel = entero.match(texto).hasMatch() ? texto.toInt() : 0;
    const int maximo = c.NivelMaximoFamilia;
    if (nivel >= 1 && (maximo <= 0 || nivel <= maximo)) return true;
    Rechazar(p, maximo > 0 ? QStringLiteral("El Nivel de Familia debe ser un número entero "
                                            "entre 1 y %1.")
                                 .arg(maximo)
                           : QStringLiteral("El Nivel de Familia debe ser un número entero "
                                            "mayor que 0."));
    return false;
}

// Builds an OR list over the selected business units and their description. The first four
// characters of each entry are the code: entries "0001 A" and "0002 B" add " AND ({view.UNEGOCIO}
// = '0001'  OR {view.UNEGOCIO} = '0002' ) " and " U.Neg.:0001-0002".
void UnidadesDeNegocio(const EstadoFormulario& e, Plan& p, QString& descripcionUNegocio) {
    QString filtro;
    descripcionUNegocio.clear();
    for (const QString& entrada : e.UnidadesSeleccionadas) {
        const QString k = entrada.left(4);
        // The first entry is recognised by the filter still being blank.
        if (RecortarBlancos(filtro).isEmpty()) {
            descripcionUNegocio = QStringLiteral(" U.Neg.:") + k;
            filtro =
                QStringLiteral(" AND ({%1.UNEGOCIO} = %2 ").arg(p.VistaReporte, TextoFormula(k));
        } else {
            filtro +=
                QStringLiteral(" OR {%1.UNEGOCIO} = %2 ").arg(p.VistaReporte, TextoFormula(k));
            descripcionUNegocio += QStringLiteral("-") + k;
        }
    }
    // With no units selected the selection is left as it was.
    if (RecortarBlancos(filtro).isEmpty()) return;
    filtro += QStringLiteral(") ");
    // With no selection before it, the leading " AND" (four characters) is dropped.
    if (RecortarBlancos(p.FormulaSeleccion).isEmpty()) filtro = filtro.mid(4);
    p.FormulaSeleccion += filtro;
}

} // namespace

// A case-insensitive linear search over Campos; a missing field reads as an empty string.
QString EstadoFormulario::Campo(const QString& nombre) const {
    for (auto it = Campos.cbegin(); it != Campos.cend(); ++it)
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

// A case-insensitive match keeps the stored key's spelling and replaces only its text; otherwise
// the field is added under the given spelling.
void EstadoFormulario::FijarCampo(const QString& nombre, const QString& texto) {
    for (auto it = Campos.begin(); it != Campos.end(); ++it)
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) {
            it.value() = texto;
            return;
        }
    Campos.insert(nombre, texto);
}

// Trailing stars are stripped first. Two different non-empty codes are left bare; otherwise each
// non-empty code gets one star. "05**" and "" give "05*" and "", "05" twice gives "05*" twice, and
// "03" and "05" stay as they are. "ab" and "AB" count as the same code.
void NormalizarFamilias(QString& desde, QString& hasta) {
    const auto sinAsteriscos = [](QString t) {
        t = RecortarBlancos(t);
        while (t.endsWith(u'*'))
            t.chop(1);
        return t;
    };
    desde = sinAsteriscos(desde);
    hasta = sinAsteriscos(hasta);
    if (!desde.isEmpty() && !hasta.isEmpty() && desde.compare(hasta, Qt::CaseInsensitive) != 0)
        return;
    for (QString* t : {&desde, &hasta})
        if (!t->isEmpty()) *t += u'*';
}

// Wraps the text in single quotes and doubles any inside: it's becomes 'it''s', and an empty text
// becomes ''.
QString TextoFormula(const QString& texto) {
    QString doblado = texto;
    doblado.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("'") + doblado + QStringLiteral("'");
}

// A whole-month period starts on day 1 and ends on its month's last day. An unreadable from-date
// is never whole, while an unreadable or empty to-date is read as today.
bool EsPeriodoMesCompleto(const QString& Desde, const QString& Hasta, const QDate& hoy) {
    const QDate d = util::FechaTecleada(Desde);
    if (!d.isValid()) return false;
    QDate h = util::FechaTecleada(Hasta);
    if (!h.isValid()) h = hoy;
    return d.day() == 1 && h.day() == h.daysInMonth();
}

// Splits a formula at each "&" outside quotes, braces and parentheses, and trims each piece.
// "{A.B} & '/' & year({C.D})" gives three operands. A formula without "&" gives one, and unmatched
// closing marks never push a depth below zero.
QStringList OperandosDeConcatenacion(const QString& formula) {
    QStringList operandos;
    QChar comilla;
    int llaves = 0, parentesis = 0;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < formula.size(); ++i) {
        const QChar c = formula[i];
        if (!comilla.isNull()) {
            // A doubled quote stays inside the text.
            if (c == comilla) {
                // Two quotes in a row are skipped as one literal quote, so the text stays open.
                if (i + 1 < formula.size() && formula[i + 1] == comilla)
                    ++i;
                else
                    comilla = QChar();
            }
        } else if (c == u'\'' || c == u'"') {
            comilla = c;
        } else if (c == u'{') {
            ++llaves;
        } else if (c == u'}') {
            llaves = std::max(0, llaves - 1);
        } else if (c == u'(') {
            ++parentesis;
        } else if (c == u')') {
            parentesis = std::max(0, parentesis - 1);
        } else if (c == u'&' && llaves == 0 && parentesis == 0) {
            operandos << formula.mid(inicio, i - inicio).trimmed();
            inicio = i + 1;
        }
    }
    operandos << formula.mid(inicio).trimmed();
    return operandos;
}

// Rewrites the date parts of a group formula into sortable text for OrdenGrupo. It returns empty
// when nothing was rewritten, and the caller then writes no OrdenGrupo.
QString OrdenDeGrupo(const QString& grupo, bool vistaMensual) {
    // Compared without blanks and letter case, as the formula language reads them.
    const auto igual = [](QString a, const char* b) {
        a.remove(u' ');
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    const char* fecha = "{VT_RankingConsumo.FECHA}";
    // year*100+month, so a month sorts as yyyymm.
    const QString mes = QStringLiteral(
        "ToText(year({VT_RankingConsumo.FECHA}) * 100 + month({VT_RankingConsumo.FECHA}), 0)");
    // Adds the day through its offset from the month's first day plus 1: day 7 of month 3 gives
    // year*10000 + 300 + 6 + 1, read as yyyy0307.
    const QString dia = QStringLiteral(
        "ToText(year({VT_RankingConsumo.FECHA}) * 10000 + month({VT_RankingConsumo.FECHA}) * 100 "
        "+ ({VT_RankingConsumo.FECHA} - Date(year({VT_RankingConsumo.FECHA}), "
        "month({VT_RankingConsumo.FECHA}), 1)) + 1, 0)");
    const QStringList operandos = OperandosDeConcatenacion(grupo);
    QStringList orden;
    bool cambiado = false;
    for (qsizetype i = 0; i < operandos.size(); ++i) {
        // A bare date sorts by month in a monthly template and by day otherwise.
        if (igual(operandos[i], fecha)) {
            orden << (vistaMensual ? mes : dia);
            cambiado = true;
        } else if (i + 2 < operandos.size() &&
                   igual(operandos[i], "month({VT_RankingConsumo.FECHA})") &&
                   igual(operandos[i + 1], "'/'") &&
                   igual(operandos[i + 2], "year({VT_RankingConsumo.FECHA})")) {
            // The three operands month, '/' and year become one yyyymm operand, and the loop skips
            // the two it consumed.
            orden << mes;
            cambiado = true;
            i += 2;
        } else {
            orden << operandos[i];
        }
    }
    return cambiado ? orden.join(QStringLiteral(" & ")) : QString();
}

// Rewrites Desde and Hasta as dd/MM/yyyy, with an empty to-date taken as today, and throws ErrorVB
// when either date is unreadable. It returns a parenthesised OR of month terms whose month is
// written without a leading zero, as "3/yyyy".
QString RangosPeriodos(QString& Desde, QString& Hasta, const QString& vista, const QDate& hoy) {
    const QDate d = util::FechaTecleada(Desde);
    QDate h = RecortarBlancos(Hasta).isEmpty() ? hoy : util::FechaTecleada(Hasta);
    if (!d.isValid() || !h.isValid())
        throw plataforma::ErrorVB(plataforma::ErroresVB::TipoIncompatible,
                                  QStringLiteral("El período no tiene fechas válidas"));
    Desde = FechaTexto(d);
    Hasta = FechaTexto(h);
    // Every month from the from-date's to the to-date's, so a part-month at either end is
    // widened to the whole month instead of being dropped.
    QString r = QStringLiteral("(");
    const auto mes = [&](int m, int anio) {
        r += QStringLiteral("{%1.Fecha} = '%2/%3' or ").arg(vista).arg(m).arg(anio);
    };
    // Inclusive month count: from month 11 of one year to month 1 of the next gives 12 + 1 - 11 +
    // 1 = 3 months, listed as 11, 12 and 1.
    const int meses = (h.year() - d.year()) * 12 + h.month() - d.month() + 1;
    if (meses <= MesesEnLista) {
        // Starts from the first of the from-month, so the comparison against the first of the
        // to-month includes that last month.
        QDate c(d.year(), d.month(), 1);
        const QDate fin(h.year(), h.month(), 1);
        do {
            mes(c.month(), c.year());
            c = c.addMonths(1);
        } while (c <= fin);
    } else {
        // A long period lists the months of its first and last part-years and takes the whole
        // years between by their patterns: a few terms however many years it spans. The final
        // "*" lets a month text padded with blanks (a fixed-width column) match as well.
        int primerAnio = d.year(), ultimoAnio = h.year();
        // A from-date in January leaves its year whole for the patterns; any other month lists the
        // rest of that year.
        if (d.month() != 1) {
            for (int m = d.month(); m <= 12; ++m)
                mes(m, d.year());
            ++primerAnio;
        }
        // A to-date in December counts its year as whole; otherwise that year's months up to the
        // to-month are listed after the patterns.
        if (h.month() != 12) --ultimoAnio;
        for (const QString& patron : motor::PatronesDeAnios(primerAnio, ultimoAnio))
            r += QStringLiteral("{%1.Fecha} like '*/%2*' or ").arg(vista, patron);
        if (h.month() != 12)
            for (int m = 1; m <= h.month(); ++m)
                mes(m, h.year());
    }
    // Trimming drops the final blank and chopping removes the trailing "or" before the closing
    // parenthesis.
    r = RecortarBlancos(r);
    r.chop(2);
    return r + QStringLiteral(")");
}

Plan PlanificarEmision(const EstadoFormulario& entrada, const Configuracion& config) {
    // The plan works on a copy, so the caller's form is never rewritten.
    EstadoFormulario e = entrada;
    Plan p;

    // Dates written back in one form.
    for (const char* nombre : {"FECHA_DESDE", "FECHA_HASTA"}) {
        const QString texto = RecortarBlancos(e.Campo(QString::fromLatin1(nombre)));
        if (!texto.isEmpty()) {
            const QDate d = util::FechaTecleada(texto);
            if (d.isValid()) e.FijarCampo(QString::fromLatin1(nombre), FechaTexto(d));
        }
    }
    p.FechaDesde = e.Campo(QStringLiteral("FECHA_DESDE"));
    p.FechaHasta = e.Campo(QStringLiteral("FECHA_HASTA"));

    // Business unit by date, and Otros with a date field list, are never switched to months by
    // their dates alone.
    const bool exclusion =
        e.OptTipoRep[tipo::PorUNegocioFecha] || (e.OptTipoRep[tipo::Otros] && e.LstCamposFecha);
    // Order matters: whole-month dates switch months on, monthly detail forces them on, and the
    // monthly summary turns both off whatever came before.
    p.ReporteMensual = !exclusion && EsPeriodoMesCompleto(p.FechaDesde, p.FechaHasta, config.Hoy);
    if (e.chkDetalleMensual != 0) {
        p.ReporteMensual = true;
        p.PeriodosMensuales = true;
    }
    if (e.chkRMensual != 0) {
        p.ReporteMensual = false;
        p.PeriodosMensuales = false;
    }
    p.ChkIncluyeGrafico = (e.chkGTorta == 1 || e.chkGBarras == 1 || e.chkGLineas == 1) ? 1 : 0;

    p.VistaReporte = QString::fromLatin1(VistaArticulos);
    if (e.tab == 0 && e.OptTipoRep[tipo::PorCliente])
        p.VistaReporte = QString::fromLatin1(VistaClientes);

    // One letter per checked chart: pie and lines give Graficos='TL', and none gives Graficos=''.
    QString letras;
    if (e.chkGTorta == 1) letras += u'T';
    if (e.chkGBarras == 1) letras += u'B';
    if (e.chkGLineas == 1) letras += u'L';
    p.Formulas[formula::Graficos] = QStringLiteral("Graficos='") + letras + QStringLiteral("'");

    // Any other tab runs no stage, and NombreYGrupos runs for every tab.
    if (e.tab == 0)
        EtapaTabCero(e, p);
    else if (e.tab == 2)
        EtapaTabDos(e, p);
    NombreYGrupos(e, p);

    // The template is named before validation, so a refused plan still carries its name and path.
    p.Plantilla = Plantilla(e, p);
    p.RutaPlantilla = config.CarpetaInformes + p.Plantilla;
    if (!p.Formulas[formula::Grupo].isEmpty()) {
        // section takes everything after the first "=", so "Grupo=a=b" passes "a=b".
        const QString orden = OrdenDeGrupo(p.Formulas[formula::Grupo].section(u'=', 1),
                                           PlantillaMensual(p.Plantilla));
        if (!orden.isEmpty())
            p.Formulas[formula::OrdenGrupo] = QStringLiteral("OrdenGrupo=") + orden;
    }

    // The dates are judged before the level, and both before any range row is built.
    if (!ValidarFechas(e, config, p) || !ValidarNivel(e, config, p)) return p;

    RangosYDescripcion(e, p);
    QString mensaje;
    try {
        ArmarFormulaSeleccion(p.Rangos, p.FormulaSeleccion, mensaje);
    } catch (const plataforma::ErrorVB& error) {
        // A builder error becomes the refusal message like any message it returns.
        mensaje = error.Description;
    }
    // An inverted family range is reported only when the builder found nothing else.
    if (RecortarBlancos(mensaje).isEmpty() && p.FamiliaInvertida)
        mensaje = QStringLiteral("Desde Mayor que Hasta, Campo : {v_ma_articulos.IDFAMILIA}");
    if (!RecortarBlancos(mensaje).isEmpty()) {
        Rechazar(p, mensaje);
        return p;
    }
    // The family upper bound is "<=" the to-code or a LIKE on its prefix, so "05" also reaches
    // "0501": "({...} <= '05' OR {...} LIKE '05*')".
    if (!p.FamiliaHasta.isEmpty()) {
        const QString termino =
            QStringLiteral(
                "({v_ma_articulos.IDFAMILIA} <= %1 OR {v_ma_articulos.IDFAMILIA} LIKE %2)")
                .arg(TextoFormula(p.FamiliaHasta),
                     TextoFormula(p.FamiliaHasta + QStringLiteral("*")));
        p.FormulaSeleccion = p.FormulaSeleccion.isEmpty()
                                 ? termino
                                 : p.FormulaSeleccion + QStringLiteral(" AND ") + termino;
    }
    // The month terms are joined with " and (...)", so the rest of the selection still applies;
    // RangosPeriodos throws ErrorVB on unreadable dates.
    if (p.PeriodosMensuales) {
        QString desde = RecortarBlancos(p.FechaDesde), hasta = RecortarBlancos(p.FechaHasta);
        const QString meses = RangosPeriodos(desde, hasta, p.VistaReporte, config.Hoy);
        p.FormulaSeleccion =
            p.FormulaSeleccion.isEmpty()
                ? meses
                : p.FormulaSeleccion + QStringLiteral(" and (") + meses + QStringLiteral(")");
        // desde and hasta come back from RangosPeriodos in dd/MM/yyyy, with today filled in for an
        // empty to-date.
        const QDate d = util::FechaTecleada(desde), h = util::FechaTecleada(hasta);
        // Widened when the from-date is not day 1 or the to-date is not its month's last day.
        p.MesesAmpliados = d.day() != 1 || h != UltimoDelMes(h);
        // The operator learns that the report covers more days than were typed.
        if (p.MesesAmpliados)
            p.DescripcionFiltros +=
                QStringLiteral(" Meses: %1/%2-%3/%4 (ampliado a meses completos)")
                    .arg(d.month())
                    .arg(d.year())
                    .arg(h.month())
                    .arg(h.year());
    }

    p.TituloNombreEmpresa = QStringLiteral("NombreEmpresa = ") + TextoFormula(config.NombreEmpresa);
    // The chart flag reaches the template as the text '-1' or '0'.
    p.TituloIncluyeGrafico =
        QStringLiteral("IncluyeGrafico= '") +
        (p.ChkIncluyeGrafico == 1 ? QStringLiteral("-1") : QStringLiteral("0")) +
        QStringLiteral("'");
    p.Formulas[formula::MonedaOrigen] = QStringLiteral("MonedaOrigen=") + Numero(e.ChkMonedaOrigen);
    // The quantity and amount flags go only to the monthly views with the quantity frame visible.
    // MUESTRAUNEGOCIO takes the Agrupacion slot only without monthly detail.
    if (e.FrmCantidadVisible && (e.chkRMensual == 1 || e.chkDetalleMensual == 1)) {
        p.Formulas[formula::MuestraCantidades] =
            QStringLiteral("MUESTRACANTIDADES=") + Numero(e.CHKMuestraCantidades);
        p.Formulas[formula::MuestraImportes] =
            QStringLiteral("MUESTRAIMPORTES=") + Numero(e.ChkMuestraImportes);
        if (e.chkDetalleMensual != 1)
            p.Formulas[formula::Agrupacion] =
                QStringLiteral("MUESTRAUNEGOCIO=") + Numero(e.ChkUnidadNegocio);
    }
    p.Formulas[formula::NomRep] =
        QStringLiteral("NomRep=") + TextoFormula(e.Campo(QStringLiteral("TITULO")));
    // The chosen sale price list, which the templates join v_ma_precios on.
    p.Formulas[formula::ListaPrecios] =
        QStringLiteral("ListaPrecios=") + TextoFormula(RecortarBlancos(e.TextoLista2));

    QString descripcionUNegocio;
    UnidadesDeNegocio(e, p, descripcionUNegocio);
    // The finished description, business units included, is quoted whole as the Parametros
    // formula.
    p.DescripcionFiltros =
        QStringLiteral("Parametros = ") +
        TextoFormula(p.DescripcionFiltros + QStringLiteral(" ") + descripcionUNegocio);

    // Three fixed entries come first, then every formula slot in order from PrimeraFormula; empty
    // slots are copied as empty.
    p.Entradas[entrada::NombreEmpresa] = p.TituloNombreEmpresa;
    p.Entradas[entrada::IncluyeGrafico] = p.TituloIncluyeGrafico;
    p.Entradas[entrada::Parametros] = p.DescripcionFiltros;
    for (int i = 0; i < formula::Cantidad; ++i)
        p.Entradas[std::size_t(entrada::PrimeraFormula + i)] = p.Formulas[std::size_t(i)];

    // The rebuild fills exactly the statistics the template reads.
    if (RecortarBlancos(config.EstHorario).isEmpty())
        p.Reconstruccion = QString::fromLatin1(
            PlantillaMensual(p.Plantilla) ? ReconstruccionMensual : ReconstruccionDiaria);
    return p;
}

} // namespace emision
