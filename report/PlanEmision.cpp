#include "report/PlanEmision.h"

#include "core/TextoUtil.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/OrdenTexto.h"
#include "platform/util/Utilidades.h"

#include <QRegularExpression>

namespace emision {

namespace {

constexpr const char* TituloAviso = "Aviso al Operador";
constexpr const char* VistaArticulos = "VT_RankingConsumo";
constexpr const char* VistaClientes = "VT_RankingConsumo_Cliente";

QString Numero(int n) {
    return QString::number(n);
}

bool EmpiezaConG(const QString& tag) {
    return tag.left(2).compare(QLatin1String("G:"), Qt::CaseInsensitive) == 0;
}

using util::Igual;

QString FechaTexto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QDate UltimoDelMes(const QDate& d) {
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// The value columns and their captions over VT_RankingConsumo.
void ColumnasDeValor(const EstadoFormulario& e, std::array<QString, 27>& f) {
    f[2] = QStringLiteral("TCol1=") + TextoFormula(e.TextoCol1);
    f[3] = QStringLiteral("TCol2=") + TextoFormula(e.TextoCol2);
    const QString c1 = Numero(e.CboCol1);
    const QString c2 = Numero(e.cboCol2);
    if (e.CboCol1 == 0)
        f[4] = QStringLiteral(
            "Col1=if {@MonedaOrigen} =1 then tonumber(({VT_RankingConsumo.ValorCosto}) / "
            "tonumber({VT_RankingConsumo.ArtCotizacion}))  Else  "
            "tonumber({VT_RankingConsumo.ValorCosto})");
    else
        f[4] = QStringLiteral("Col1=if {@MonedaOrigen} =1 then  "
                              "tonumber(abs({v_ma_articulos.PRECIO%1})) * "
                              "({VT_RankingConsumo.Consumo})  Else  "
                              "tonumber(abs({v_ma_articulos.PRECIO%1}) * "
                              "tonumber({VT_RankingConsumo.ArtCotizacion})) * "
                              "({VT_RankingConsumo.Consumo})")
                   .arg(c1);
    if (e.cboCol2 == 0)
        f[5] = QStringLiteral(
            "Col2=if {@MonedaOrigen} = 1 then tonumber(({VT_RankingConsumo.ValorVenta}*-1) / "
            "tonumber({VT_RankingConsumo.ArtCotizacion}))  Else  "
            "tonumber({VT_RankingConsumo.ValorVenta}*-1) ");
    else if (e.cboLista2 == 0)
        f[5] = QStringLiteral("Col2=if {@MonedaOrigen} = 1 then  "
                              "tonumber(abs({v_ma_articulos.PRECIO%1}))  *  "
                              "({VT_RankingConsumo.Consumo}*-1)  Else  "
                              "tonumber(abs({v_ma_articulos.PRECIO%1}) * "
                              "tonumber({VT_RankingConsumo.ArtCotizacion})) *  "
                              "({VT_RankingConsumo.Consumo}*-1) ")
                   .arg(c2);
    else
        f[5] = QStringLiteral("Col2=if {@MonedaOrigen} = 1 then  "
                              "tonumber(abs({v_ma_precios.PRECIO%1})) *  "
                              "({VT_RankingConsumo.Consumo}*-1)  Else  "
                              "tonumber(abs({v_ma_precios.PRECIO%1}) * "
                              "tonumber({VT_RankingConsumo.ArtCotizacion})) *  "
                              "({VT_RankingConsumo.Consumo}*-1) ")
                   .arg(c2);
}

enum class Agrupacion { Ninguna, Rubro, Marca, Vendedor, UNegocio, Proveedor };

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
    static const int orden[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11};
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
        case 1:
        case 10:
        case 11:
            a = Agrupacion::Rubro;
            break;
        case 3:
            a = Agrupacion::Proveedor;
            break;
        case 5:
            a = Agrupacion::Marca;
            break;
        case 6:
            a = Agrupacion::Vendedor;
            break;
        case 7:
        case 9:
            a = Agrupacion::UNegocio;
            break;
        default:
            break;
        }
        if (a != Agrupacion::Ninguna && e.chkDetalleMensual == 1 && e.FrmCantidadVisible &&
            e.ChkUnidadNegocio == 1)
            p.Formulas[15] = TextoAgrupacion(a);
        if (elegido == 9)
            p.Formulas[16] = QStringLiteral("QueNivel =") +
                             RecortarBlancos(e.Campo(QStringLiteral("NivelDeFamilia")));
        ColumnasDeValor(e, p.Formulas);
    }
    if (e.chkDetalleMensual == 0 && e.chkRMensual == 0)
        p.Formulas[19] = QStringLiteral("RESUMIDO=") + Numero(e.chkResumido);
    if (p.TipoReporte != 0) p.Formulas[21] = QStringLiteral("AgrFamilia=") + Numero(e.chkFamilias);
}

void EtapaTabDos(const EstadoFormulario& e, Plan& p) {
    if (!e.OptTipoRep[8]) return;
    if (e.chkRMensual == 0 && e.chkDetalleMensual == 0) {
        // Digits only: the count goes into the template as a number.
        const QString top = RecortarBlancos(e.Campo(QStringLiteral("TOP")));
        static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
        p.Formulas[20] = QStringLiteral("TOP=") + (digitos.match(top).hasMatch()
                                                       ? QString::number(top.toLongLong())
                                                       : QStringLiteral("0"));
    }
    ColumnasDeValor(e, p.Formulas);
    p.TipoReporte = 8;
}

void NombreYGrupos(const EstadoFormulario& e, Plan& p) {
    const QString tag = e.TagTipoRep[p.TipoReporte];
    p.NombreBase = tag;
    if (EmpiezaConG(tag)) {
        p.Formulas[25] = e.ChkUnidadNegocio != 0
                             ? QStringLiteral("GrupoPrincipal= {VT_RankingConsumo.Unegocio} ")
                             : QStringLiteral("GrupoPrincipal={VT_RankingConsumo.ArtMoneda} & ' "
                                              "' & {TA_MONEDAS.DESCRIPCION}");
        if (p.TipoReporte == 11) {
            p.Formulas[22] = QStringLiteral("SubTitulo=") + TextoFormula(e.txtotro);
            p.Formulas[23] = QStringLiteral("Grupo=") + e.FormulaOtros;
        } else {
            p.Formulas[22] =
                QStringLiteral("SubTitulo=") + TextoFormula(e.CaptionTipoRep[p.TipoReporte]);
            QString grupo = tag.mid(2);
            if (p.TipoReporte == 3 && (e.chkDetalleMensual != 0 || e.chkRMensual != 0))
                grupo.replace(QStringLiteral("ma_cuentas"), QStringLiteral("ma_cuentas_1"),
                              Qt::CaseInsensitive);
            p.Formulas[23] = QStringLiteral("Grupo=") + grupo;
        }
        p.NombreBase = QStringLiteral("RankingConsumoG");
        if (e.chkDetalleMensual != 0) {
            p.Formulas[26] = QStringLiteral("DetalleMensual=1");
            p.Formulas[19] = QStringLiteral("RESUMIDO=0");
            p.Formulas[21] = QStringLiteral("AgrFamilia=0");
        } else {
            p.Formulas[26] = QStringLiteral("DetalleMensual=0");
        }
        if (e.chkRMensual == 1) {
            p.Formulas[24] = QStringLiteral("ResumenMensual=1");
            p.Formulas[19] = QStringLiteral("RESUMIDO=1");
            p.Formulas[21] = QStringLiteral("AgrFamilia=0");
        } else {
            p.Formulas[24] = QStringLiteral("ResumenMensual=0");
        }
    } else if (Igual(tag, "RankingConsumoFamiliaNIVEL")) {
        p.Formulas[23] = QStringLiteral("Grupo=trim({VT_FAMILIAS_NIVELES.IdFAMILIA}) + '-' + "
                                        "trim({VT_FAMILIAS_NIVELES.DESCRIPCION})");
    }
    if (p.ReporteMensual && (Igual(p.NombreBase, "RankingConsumoG") ||
                             Igual(p.NombreBase, "RankingConsumoFamiliaNIVELTotalizado") ||
                             Igual(p.NombreBase, "RankingConsumoReal"))) {
        p.NombreBase += QStringLiteral("Mes");
        p.PeriodosMensuales = true;
    }
}

QString Plantilla(const EstadoFormulario& e, const Plan& p) {
    if (e.chkRMensual == 1) {
        if (Igual(p.NombreBase, "RankingConsumoG") ||
            Igual(p.NombreBase, "RankingConsumoFamiliaNIVEL"))
            return QStringLiteral("RankingConsumoGRD.RPT");
        return p.NombreBase + QStringLiteral("RM.RPT");
    }
    if (e.chkDetalleMensual == 1) return QStringLiteral("RankingConsumoGMesRM.RPT");
    if (e.tab == 2) {
        QString ranking;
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
    return plantilla.contains(QLatin1String("Mes"), Qt::CaseInsensitive);
}

void Rechazar(Plan& p, const QString& mensaje) {
    p.Rechazado = true;
    p.Mensaje = mensaje;
    p.TituloMensaje = QString::fromLatin1(TituloAviso);
}

// The range rows and the description of the filters.
void RangosYDescripcion(const EstadoFormulario& e, Plan& p) {
    const auto& u = util::UtilidadesGlobal();
    p.Rangos.assign(1, RangoFiltro{});
    const QString vista = p.VistaReporte;
    auto leer = [&](const char* nombre) {
        return RecortarBlancos(e.Campo(QString::fromLatin1(nombre)));
    };
    auto codigo = [&](const QString& texto, int largo) { return u.FormatearCodigo(texto, largo); };
    QString descripcion;
    auto agregar = [&](const QString& campo, const QString& desde, const QString& hasta,
                       qint16 tipo, const char* etiqueta) {
        RangoFiltro r;
        r.Campo = campo;
        r.Desde = desde;
        r.Hasta = hasta;
        r.Tipo = tipo;
        r.SinTrim = -1;
        p.Rangos.push_back(r);
        if (!RecortarBlancos(desde + hasta).isEmpty())
            descripcion += QString::fromLatin1(etiqueta) + desde + QStringLiteral("-") + hasta;
    };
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
        // A family to-code is a prefix: "05" reaches every family under 05 ("0501", ...), so
        // its comparison is added apart from the builder's plain "<=".
        const QString desde = leer("FLIA_DESDE"), hasta = leer("FLIA_HASTA");
        const bool prefijo = !hasta.isEmpty() && !hasta.contains(u'*');
        agregar(QStringLiteral("{v_ma_articulos.IDFAMILIA}"), desde, prefijo ? QString() : hasta,
                129, " Familia: ");
        if (prefijo) {
            p.FamiliaHasta = hasta;
            if (!desde.isEmpty() && !desde.contains(u'*') &&
                desde.compare(hasta, Qt::CaseInsensitive) > 0)
                p.FamiliaInvertida = true;
            if (RecortarBlancos(desde).isEmpty())
                descripcion += QStringLiteral(" Familia: -") + hasta;
            else
                descripcion += hasta;
        }
    }
    agregar(QStringLiteral("{%1.IDVENDEDOR}").arg(vista),
            codigo(e.Campo(QStringLiteral("VDOR_DESDE")), 4),
            codigo(e.Campo(QStringLiteral("VDOR_HASTA")), 4), 129, " Vendedor: ");
    if (e.chkRMensual == 1 || e.chkDetalleMensual == 1) {
        agregar(QStringLiteral("{ma_cuentasadic.PROVINCIA}"), leer("PCIA_DESDE"),
                leer("PCIA_HASTA"), 129, " PCIA: ");
        agregar(QStringLiteral("{ma_cuentasadic.ZONA}"), leer("ZONA_DESDE"), leer("ZONA_HASTA"),
                129, " ZONA: ");
    }
    p.DescripcionFiltros = descripcion;
}

// The dates are checked before anything runs: a refused run never rebuilds the statistics.
bool ValidarFechas(const EstadoFormulario& e, const Configuracion& c, Plan& p) {
    const QString desde = RecortarBlancos(e.Campo(QStringLiteral("FECHA_DESDE")));
    const QString hasta = RecortarBlancos(e.Campo(QStringLiteral("FECHA_HASTA")));
    const QDate d = LeerFecha(desde);
    const QDate h = hasta.isEmpty() ? c.Hoy : LeerFecha(hasta);
    if (p.PeriodosMensuales && !d.isValid()) {
        Rechazar(p, desde.isEmpty()
                        ? QStringLiteral("Un reporte mensual necesita la Fecha Desde.")
                        : QStringLiteral("La Fecha Desde no es una fecha válida (DD/MM/AAAA)."));
        return false;
    }
    if (!desde.isEmpty() && !d.isValid()) {
        Rechazar(p, QStringLiteral("La Fecha Desde no es una fecha válida (DD/MM/AAAA)."));
        return false;
    }
    if (!h.isValid()) {
        Rechazar(p, QStringLiteral("La Fecha Hasta no es una fecha válida (DD/MM/AAAA)."));
        return false;
    }
    if (d.isValid() && d > h) {
        Rechazar(p, QStringLiteral("La Fecha Desde es posterior a la Fecha Hasta."));
        return false;
    }
    return true;
}

// The level of "Por Familia, Nivel:" reaches the template as a number: anything else would
// fail inside the engine. An empty field keeps the template's own level.
bool ValidarNivel(const EstadoFormulario& e, const Configuracion& c, Plan& p) {
    if (e.tab != 0 || p.TipoReporte != 9) return true;
    const QString texto = RecortarBlancos(e.Campo(QStringLiteral("NivelDeFamilia")));
    if (texto.isEmpty()) return true;
    static const QRegularExpression entero(QStringLiteral("^[0-9]{1,4}$"));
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

void UnidadesDeNegocio(const EstadoFormulario& e, Plan& p, QString& descripcionUNegocio) {
    QString filtro;
    descripcionUNegocio.clear();
    for (const QString& entrada : e.UnidadesSeleccionadas) {
        const QString k = entrada.left(4);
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
    if (RecortarBlancos(filtro).isEmpty()) return;
    filtro += QStringLiteral(") ");
    if (RecortarBlancos(p.FormulaSeleccion).isEmpty()) filtro = filtro.mid(4);
    p.FormulaSeleccion += filtro;
}

} // namespace

QString EstadoFormulario::Campo(const QString& nombre) const {
    for (auto it = Campos.cbegin(); it != Campos.cend(); ++it)
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

void EstadoFormulario::FijarCampo(const QString& nombre, const QString& texto) {
    for (auto it = Campos.begin(); it != Campos.end(); ++it)
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) {
            it.value() = texto;
            return;
        }
    Campos.insert(nombre, texto);
}

QString TextoFormula(const QString& texto) {
    QString doblado = texto;
    doblado.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("'") + doblado + QStringLiteral("'");
}

QDate LeerFecha(const QString& texto) {
    static const QRegularExpression forma(
        QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})\\s*$"));
    const auto m = forma.match(texto);
    if (!m.hasMatch()) return {};
    int anio = m.captured(3).toInt();
    // Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
    if (m.captured(3).size() == 2) anio += anio < 30 ? 2000 : 1900;
    return QDate(anio, m.captured(2).toInt(), m.captured(1).toInt());
}

bool EsPeriodoMesCompleto(const QString& Desde, const QString& Hasta, const QDate& hoy) {
    const QDate d = LeerFecha(Desde);
    if (!d.isValid()) return false;
    QDate h = LeerFecha(Hasta);
    if (!h.isValid()) h = hoy;
    return d.day() == 1 && h.day() == h.daysInMonth();
}

QString RangosPeriodos(QString& Desde, QString& Hasta, const QString& vista, const QDate& hoy) {
    const QDate d = LeerFecha(Desde);
    QDate h = RecortarBlancos(Hasta).isEmpty() ? hoy : LeerFecha(Hasta);
    if (!d.isValid() || !h.isValid())
        throw plataforma::ErrorVB(plataforma::ErroresVB::TipoIncompatible,
                                  QStringLiteral("El período no tiene fechas válidas"));
    Desde = FechaTexto(d);
    Hasta = FechaTexto(h);
    // Every month from the from-date's to the to-date's, so a part-month at either end is
    // widened to the whole month instead of being dropped.
    QString r = QStringLiteral("(");
    QDate c(d.year(), d.month(), 1);
    const QDate fin(h.year(), h.month(), 1);
    do {
        r += QStringLiteral("{%1.Fecha} = '%2/%3' or ").arg(vista).arg(c.month()).arg(c.year());
        c = c.addMonths(1);
    } while (c <= fin);
    r = RecortarBlancos(r);
    r.chop(2);
    return r + QStringLiteral(")");
}

Plan PlanificarEmision(const EstadoFormulario& entrada, const Configuracion& config) {
    EstadoFormulario e = entrada;
    Plan p;

    // Dates written back in one form.
    for (const char* nombre : {"FECHA_DESDE", "FECHA_HASTA"}) {
        const QString texto = RecortarBlancos(e.Campo(QString::fromLatin1(nombre)));
        if (!texto.isEmpty()) {
            const QDate d = LeerFecha(texto);
            if (d.isValid()) e.FijarCampo(QString::fromLatin1(nombre), FechaTexto(d));
        }
    }
    p.FechaDesde = e.Campo(QStringLiteral("FECHA_DESDE"));
    p.FechaHasta = e.Campo(QStringLiteral("FECHA_HASTA"));

    const bool exclusion = e.OptTipoRep[10] || (e.OptTipoRep[11] && e.LstCamposFecha);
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
    if (e.tab == 0 && e.OptTipoRep[2]) p.VistaReporte = QString::fromLatin1(VistaClientes);

    QString letras;
    if (e.chkGTorta == 1) letras += u'T';
    if (e.chkGBarras == 1) letras += u'B';
    if (e.chkGLineas == 1) letras += u'L';
    p.Formulas[18] = QStringLiteral("Graficos='") + letras + QStringLiteral("'");

    if (e.tab == 0)
        EtapaTabCero(e, p);
    else if (e.tab == 2)
        EtapaTabDos(e, p);
    NombreYGrupos(e, p);

    p.Plantilla = Plantilla(e, p);
    p.RutaPlantilla = config.CarpetaInformes + p.Plantilla;
    // A client report laid out by a template over the article statistics reads the client
    // statistics under the article view's name, so its client selection applies to them.
    const bool plantillaDeClientes =
        p.Plantilla.contains(QLatin1String("Clientes"), Qt::CaseInsensitive);
    if (p.VistaReporte == QLatin1String(VistaClientes) && !plantillaDeClientes) {
        p.VistaReporte = QString::fromLatin1(VistaArticulos);
        p.VistaDatos = PlantillaMensual(p.Plantilla)
                           ? QStringLiteral("VT_RankingConsumo_ClienteMes")
                           : QString::fromLatin1(VistaClientes);
    }

    if (!ValidarFechas(e, config, p) || !ValidarNivel(e, config, p)) return p;

    RangosYDescripcion(e, p);
    QString mensaje;
    try {
        ArmarFormulaSeleccion(p.Rangos, p.FormulaSeleccion, mensaje);
    } catch (const plataforma::ErrorVB& error) {
        mensaje = error.Description;
    }
    if (RecortarBlancos(mensaje).isEmpty() && p.FamiliaInvertida)
        mensaje = QStringLiteral("Desde Mayor que Hasta, Campo : {v_ma_articulos.IDFAMILIA}");
    if (!RecortarBlancos(mensaje).isEmpty()) {
        Rechazar(p, mensaje);
        return p;
    }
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
    if (p.PeriodosMensuales) {
        QString desde = RecortarBlancos(p.FechaDesde), hasta = RecortarBlancos(p.FechaHasta);
        const QString meses = RangosPeriodos(desde, hasta, p.VistaReporte, config.Hoy);
        p.FormulaSeleccion =
            p.FormulaSeleccion.isEmpty()
                ? meses
                : p.FormulaSeleccion + QStringLiteral(" and (") + meses + QStringLiteral(")");
        const QDate d = LeerFecha(desde), h = LeerFecha(hasta);
        p.MesesAmpliados = d.day() != 1 || h != UltimoDelMes(h);
        p.DescripcionFiltros += QStringLiteral(" Meses: %1/%2-%3/%4")
                                    .arg(d.month())
                                    .arg(d.year())
                                    .arg(h.month())
                                    .arg(h.year());
        if (p.MesesAmpliados)
            p.DescripcionFiltros += QStringLiteral(" (ampliado a meses completos)");
    }

    p.TituloNombreEmpresa = QStringLiteral("NombreEmpresa = ") + TextoFormula(config.NombreEmpresa);
    p.TituloIncluyeGrafico =
        QStringLiteral("IncluyeGrafico= '") +
        (p.ChkIncluyeGrafico == 1 ? QStringLiteral("-1") : QStringLiteral("0")) +
        QStringLiteral("'");
    p.Formulas[1] = QStringLiteral("MonedaOrigen=") + Numero(e.ChkMonedaOrigen);
    if (e.FrmCantidadVisible && (e.chkRMensual == 1 || e.chkDetalleMensual == 1)) {
        p.Formulas[13] = QStringLiteral("MUESTRACANTIDADES=") + Numero(e.CHKMuestraCantidades);
        p.Formulas[14] = QStringLiteral("MUESTRAIMPORTES=") + Numero(e.ChkMuestraImportes);
        if (e.chkDetalleMensual != 1)
            p.Formulas[15] = QStringLiteral("MUESTRAUNEGOCIO=") + Numero(e.ChkUnidadNegocio);
    }
    p.Formulas[17] = QStringLiteral("NomRep=") + TextoFormula(e.Campo(QStringLiteral("TITULO")));
    // The chosen sale price list, which the templates join v_ma_precios on.
    p.Formulas[6] = QStringLiteral("ListaPrecios=") + TextoFormula(RecortarBlancos(e.TextoLista2));

    QString descripcionUNegocio;
    UnidadesDeNegocio(e, p, descripcionUNegocio);
    p.DescripcionFiltros =
        QStringLiteral("Parametros = ") +
        TextoFormula(p.DescripcionFiltros + QStringLiteral(" ") + descripcionUNegocio);

    p.Entradas[0] = p.TituloNombreEmpresa;
    p.Entradas[1] = p.TituloIncluyeGrafico;
    p.Entradas[4] = p.DescripcionFiltros;
    for (int i = 0; i < 27; ++i)
        p.Entradas[i + 5] = p.Formulas[i];

    // The rebuild fills exactly the statistics the template reads.
    if (RecortarBlancos(config.EstHorario).isEmpty())
        p.Reconstruccion = QString::fromLatin1(
            PlantillaMensual(p.Plantilla) ? ReconstruccionMensual : ReconstruccionDiaria);
    return p;
}

} // namespace emision
