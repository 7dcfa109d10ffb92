/*
 * Reads and writes key/value settings rows and loads the program-wide settings at start. Cfg and
 * GrabaDfg work on the main database's configuration table, CfgQV and GrabaCfgQV on the statistics
 * database's TA_CONFIGURACION; both pairs go through LeerClave and GrabarClave, which run their
 * work as protocolo::EjecutarPasos steps with an error handler. CargarConfiguracion fills the
 * globals step by step, ignoring each step's error so one bad setting does not stop the rest, and
 * ObtenerDatosEmpresa resolves company data per business unit with company-wide Cfg fallbacks.
 */
#include "core/Configuracion.h"

#include "core/FallosRegistrados.h"
#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/util/Utilidades.h"

#include <QTime>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using plataforma::ErrorVB;

namespace {

// The statistics database always uses this name; the main database's name lives in
// TablaConfiguracion and falls back to this one when blank.
const QString kTablaFija = QStringLiteral("TA_CONFIGURACION");

util::Utilidades& Util() {
    return util::UtilidadesGlobal();
}

QString TextoNoNulo(const QVariant& v) {
    return Util().ValorNoNulo(v).toString();
}

// A missing row reads as a single blank, not empty, and clears ValorAux; a THEME key whose value
// trims to empty reads as "1". When the steps do not complete, the recordset is closed with any
// error swallowed and "" is returned, distinct from the " " of a missing row.
QString LeerClave(DB_Dll& db, const QString& tabla, const QString& Clave, QString& ValorAux,
                  const QString& rutina) {
    QString resultado;
    ado::RecordsetPtr rs;
    const auto leer = [&] {
        db.AbrirRecordset(SentenciaCfg(tabla, Clave), rs, nullptr, 0, 1, -1, true);
        if (rs->BOF()) {
            resultado = QStringLiteral(" ");
            ValorAux.clear();
        } else {
            resultado = TextoNoNulo((*rs)[QStringLiteral("Valor")]);
            ValorAux = TextoNoNulo((*rs)[QStringLiteral("ValorAux")]);
        }
    };
    const auto cerrar = [&] {
        db.CierraRecordset(rs);
        rs.reset();
    };
    const auto tema = [&] {
        if (Clave.compare(QLatin1String("THEME"), Qt::CaseInsensitive) == 0 &&
            RecortarBlancos(resultado).isEmpty())
            resultado = QStringLiteral("1");
    };
    // Retry repeats the whole read: the open is the step that feeds every other.
    const bool completo =
        protocolo::EjecutarPasos({leer, cerrar, tema}, [&](const ErrorVB& e, std::size_t) {
            return ManejoError(e, QVariant(), rutina);
        });
    if (completo) return resultado;
    try {
        db.CierraRecordset(rs);
    } catch (const ErrorVB&) {
    }
    return QString();
}

// Each step failure is logged silently and answered with vbIgnore, so a write does not stop at a
// failing step and no error is handed back to the caller.
void GrabarClave(DB_Dll& db, const QString& tabla, const QString& Clave, const QString& Valor,
                 const QString& ValorAux, bool PoliticaNegocio, const QString& Grupo, bool Recortar,
                 bool Borrar, bool recortarAux, const QString& rutina) {
    // The row is looked up by the key as it is stored, so a caller's case or blanks never
    // add a second row for the same key.
    const QString clave = RecortarBlancos(Clave).toUpper();
    ado::RecordsetPtr rs;
    // Set once the row is deleted; it turns every later field assignment and the Update into
    // no-ops.
    bool borrada = false;
    const auto asignar = [&](const char* campo, const QVariant& valor) {
        // Each field write is its own step, so with errors ignored one failing column does not
        // block the others; the value is captured by copy, while rs and borrada are shared by
        // reference.
        return [&rs, &borrada, campo, valor] {
            if (!borrada)
                rs->SetValue(QString::fromLatin1(campo),
                             util::UtilidadesGlobal().ValorNoNulo(valor));
        };
    };
    std::vector<protocolo::Paso> pasos;
    pasos.push_back([&] {
        const QString sql = QStringLiteral("SELECT * FROM ") + tabla +
                            QStringLiteral(" with(nolock)  WHERE CLAVE = ") +
                            db.SQLValue(clave).toString();
        db.AbrirRecordset(sql, rs, db.gCnn, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
    });
    pasos.push_back([&] {
        // BOF on the freshly opened set means no row holds this key, so a new row is added and
        // filled by the steps that follow.
        if (rs->BOF()) {
            rs->AddNew();
        } else if (Borrar) {
            rs->Delete();
            borrada = true;
        } else {
            rs->MoveFirst();
        }
    });
    pasos.push_back(asignar("Grupo", Grupo));
    pasos.push_back(asignar("Clave", clave));
    pasos.push_back(asignar("Valor", Recortar ? RecortarBlancos(Valor) : Valor));
    pasos.push_back(asignar("PoliticaNegocio", PoliticaNegocio));
    // An empty ValorAux adds no step, so the stored column keeps its value instead of being
    // blanked.
    if (!ValorAux.isEmpty())
        pasos.push_back(asignar("ValorAux", recortarAux ? RecortarBlancos(ValorAux) : ValorAux));
    pasos.push_back([&] {
        if (!borrada) rs->Update();
    });
    pasos.push_back([&] { db.CierraRecordset(rs); });
    protocolo::EjecutarPasos(pasos, [&](const ErrorVB& e, std::size_t) {
        RegistrarFalloSilencioso(rutina, e);
        return plataforma::vbIgnore;
    });
}

} // namespace

// The key is trimmed and quoted through SQLValue; only the two date-range keys get the whole
// statement upper-cased, table name and quoted value included.
QString SentenciaCfg(const QString& Tabla, const QString& Clave) {
    const QString clave = RecortarBlancos(Clave);
    QString sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + Tabla +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = ") +
                  gDBPrincipal().SQLValue(clave).toString();
    if (clave.compare(QLatin1String("[FECHA HASTA]"), Qt::CaseInsensitive) == 0 ||
        clave.compare(QLatin1String("[FECHA DESDE]"), Qt::CaseInsensitive) == 0)
        sql = sql.toUpper();
    return sql;
}

// With no open main connection this returns "" without touching the database. A blank
// TablaConfiguracion is replaced by TA_CONFIGURACION before reading, and that replacement stays
// for later calls.
QString Cfg(const QString& Clave, QString& ValorAux) {
    DB_Dll& db = gDBPrincipal();
    if (!db.gOpenFlag) return QString();
    if (RecortarBlancos(TablaConfiguracion).isEmpty()) TablaConfiguracion = kTablaFija;
    return LeerClave(db, TablaConfiguracion, Clave, ValorAux, QStringLiteral("Cfg"));
}

QString Cfg(const QString& Clave) {
    QString aux;
    return Cfg(Clave, aux);
}

QString CfgQV(const QString& Clave, QString& ValorAux) {
    return LeerClave(gDBEstadisticas(), kTablaFija, Clave, ValorAux, QStringLiteral("CfgQV"));
}

QString CfgQV(const QString& Clave) {
    QString aux;
    return CfgQV(Clave, aux);
}

void GrabaDfg(const QString& Clave, const QString& Valor, const QString& ValorAux,
              bool PoliticaNegocio, const QString& Grupo, bool Recortar, bool Borrar) {
    // Recortar governs both Valor and ValorAux here, whereas GrabaCfgQV always trims ValorAux and
    // never deletes.
    GrabarClave(gDBPrincipal(), TablaConfiguracion, Clave, Valor, ValorAux, PoliticaNegocio, Grupo,
                Recortar, Borrar, Recortar, QStringLiteral("GrabaDfg"));
}

void GrabaCfgQV(const QString& Clave, const QString& Valor, const QString& ValorAux,
                bool PoliticaNegocio, const QString& Grupo, bool Recortar) {
    GrabarClave(gDBEstadisticas(), kTablaFija, Clave, Valor, ValorAux, PoliticaNegocio, Grupo,
                Recortar, false, true, QStringLiteral("GrabaCfgQV"));
}

// ---- Settings load ---------------------------------------------------------------------

namespace {

// The yes/no tests differ on blanks: EsSi compares the untrimmed text, so " SI" is false there but
// true for SiRecortado; NoEsNo is true for an empty value; PuestoNoNo is false for an empty value
// and compares the untrimmed text with NO, so " NO " counts as set.
bool EsSi(const QString& v) {
    return v.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}
bool SiRecortado(const QString& v) {
    return EsSi(RecortarBlancos(v));
}
bool NoEsNo(const QString& v) {
    return RecortarBlancos(v).compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}
bool PuestoNoNo(const QString& v) {
    return !RecortarBlancos(v).isEmpty() &&
           v.compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}
qint16 Entero(const QString& v) {
    return Util().ValorEntero(v);
}
// A colour: the library's number (a Currency) as a 32-bit Long, halves to even.
qint32 Color(const QString& v) {
    // Rounded half to even under the default rounding mode, so 2.5 gives 2 and 3.5 gives 4; a
    // value outside the 32-bit range raises the overflow error instead of wrapping.
    const double n = std::nearbyint(Util().ValorNumerico(v));
    if (n < -2147483648.0 || n > 2147483647.0)
        throw ErrorVB(plataforma::ErroresVB::Desbordamiento, QStringLiteral("Overflow"));
    return qint32(n);
}

} // namespace

// Steps run in list order, and several read globals set by earlier ones: the user row reads
// gUsaFacturaProforma, the company step reads gUnidadNegocio and gCondIvaEmpresa. Every step error
// is ignored, so a step that raises leaves its global as it was and loading goes on.
void CargarConfiguracion(const QString& Carpeta) {
    using Paso = std::function<void()>;
    const auto c = [](const char* clave) { return Cfg(QString::fromLatin1(clave)); };
    std::vector<Paso> pasos = {
        [] { std::srand(unsigned(QTime::currentTime().msecsSinceStartOfDay() / 1000)); },
        [] { TablaConfiguracion = QStringLiteral("ta_configuracion"); },
        [&] { gMostrarStockConsultas = EsSi(c("MostrarStockenConsultas")); },
        [&] { gTituloClientes = RecortarBlancos(c("TituloClientes")); },
        [&] { gTituloProveedores = RecortarBlancos(c("TituloProveedores")); },
        [&] { gRutaDocTareas = Carpeta + QStringLiteral("QVDOCTareas.qvx"); },
        [&] { gExigeClaveConsultaLike = EsSi(c("EXIGECLAVECONSULTALIKEARTICULOS")); },
        [&] { gUsaConsultaLike = EsSi(c("UsaConsultaLike")); },
        [&] { gCantidadDecimales = c("CantidadDecimales"); },
        [&] { SSConfidencialidad = EsSi(c("SS_CONFIDENCIALIDAD")); },
        [&] { gUsaMultiplesMonedas = EsSi(c("UsaMultilesMonedas")); },
        [&] { gUsaFacturaProforma = EsSi(c("UsaFacturaProforma")); },
        [&] { gUsaCCosto = EsSi(c("USACCOSTO")); },
        [&] { gUsaStockUdKg = EsSi(c("USA_STK_STOCK_UDKG")); },
        [&] {
            DB_Dll& db = gDBPrincipal();
            ado::RecordsetPtr rs;
            db.AbrirRecordset(QStringLiteral("Select * from ta_usuarios  with(nolock)  where "
                                             "Nombre = ") +
                                  db.SQLValue(UsuarioActual).toString(),
                              rs, nullptr, 0, 1, -1, true);
            // No row for the user leaves the unit empty for the default in the next step;
            // verproforma is read only while proforma is on, so it can only switch it off.
            if (!rs->BOF()) {
                gUnidadNegocio = TextoNoNulo((*rs)[QStringLiteral("UNegocio")]);
                const QVariant v = (*rs)[QStringLiteral("verproforma")];
                if (gUsaFacturaProforma && !v.isNull()) gUsaFacturaProforma = v.toBool();
            }
            db.CierraRecordset(rs);
        },
        [] {
            // Default business-unit code when the user row gave none.
            if (gUnidadNegocio.isEmpty()) gUnidadNegocio = QStringLiteral("   1");
        },
        [&] { gUnidadMedidaM3 = RecortarBlancos(c("UNIDADDEMEDIDA_M3")); },
        [&] { gUnidadMedidaBL = RecortarBlancos(c("UNIDADDEMEDIDA_BL")); },
        [&] { gUnidadMedidaKG = RecortarBlancos(c("UNIDADDEMEDIDA_KG")); },
        [&] { gPeriodo = Entero(c("PERIODO")); },
        [&] { gRazonSocialPorUneg = SiRecortado(c("RazonSocialPorUneg")); },
        [&] { gValidaCodigoBarra = SiRecortado(c("VALIDACODIGOBARRA")); },
        [&] { ColorFondoFoco = Color(c("CFondo")); },
        [&] { ColorLetraFoco = Color(c("CLetra")); },
        [] {
            // Zero means the setting was blank or unreadable; the focus background then takes a
            // fixed default value.
            if (ColorFondoFoco == 0) ColorFondoFoco = 0xFFFF00;
        },
        [&] { gModuloOrdenDeTrabajo = NoEsNo(c("ModuloOrdenDeTrabajo")); },
        [&] { gVModificaCPrecio = PuestoNoNo(c("V_ModificaCPrecio")); },
        [&] { gCModificaCPrecio = PuestoNoNo(c("C_ModificaCPrecio")); },
        [&] { gMaderera = PuestoNoNo(c("MADERERA")); },
        [&] { gMadTiras = RecortarBlancos(c("MAD_TIRAS")); },
        [&] { gMadP2 = RecortarBlancos(c("MAD_P2")); },
        [&] { gMadML = RecortarBlancos(c("MAD_ML")); },
        [&] { gMadM2 = RecortarBlancos(c("MAD_M2")); },
        [&] { gMadHojas = RecortarBlancos(c("MAD_HOJAS")); },
        [&] { gMadMLP2 = RecortarBlancos(c("MAD_ML_P2")); },
        [&] { gMadM2P2 = RecortarBlancos(c("MAD_M2_P2")); },
        [&] { gMadMLM2 = RecortarBlancos(c("MAD_ML_M2")); },
        [&] { gCuentaCtroDist = RecortarBlancos(c("CuentaCtroDist")); },
        [&] { gMaxDto = Util().ValorNumerico(RecortarBlancos(c("MaxDto"))); },
        [&] { gMaxDtoProforma = Util().ValorNumerico(RecortarBlancos(c("MaxDtoProforma"))); },
        [&] { gPideClaveStockNeg = PuestoNoNo(c("PideClave_StockNeg")); },
        [&] { gPideClaveMarkUpBase = PuestoNoNo(c("PideClave_MarkUpBase")); },
        [&] { gPideClaveLimiteCredito = PuestoNoNo(c("PideClave_LimiteCredito")); },
        [&] { gBloqueoActivo = EsSi(c("SS_BloqueoActivo")); },
        [&] { gUtilizarFechaDia = EsSi(c("UTILIZARFECHADIA")); },
        [&] { gAsignaLoteING = EsSi(c("AsignacionAutomaticaDeLoteING")); },
        [&] { gAsignaLoteINGOP = EsSi(c("AsignacionAutomaticaDeLoteINGOP")); },
        [&] { gCondIvaEmpresa = Entero(c("CONDIVAEMPRESA")); },
        [] {
            // The company lookup runs only when the setting gave no IVA condition; it sets both
            // IVA globals itself, and the next two steps fall back to the stored text and then to
            // 1.
            if (gCondIvaEmpresa != 0) return;
            QString n, cuit, inicio, brutos, iva, pdv;
            ObtenerDatosEmpresa(gUnidadNegocio, n, cuit, inicio, brutos, iva, pdv);
        },
        [] {
            if (gCondIvaEmpresa == 0) gCondIvaEmpresa = EnteroDeTexto(gCondicionIvaEmpresa);
        },
        [] {
            if (gCondIvaEmpresa == 0) gCondIvaEmpresa = 1;
        },
        [&] {
            gTopDefault = c("Top_Default");
            // A blank Top_Default becomes "1000"; otherwise the text is kept as read, untrimmed.
            if (RecortarBlancos(gTopDefault).isEmpty()) gTopDefault = QStringLiteral("1000");
        },
    };
    protocolo::EjecutarPasos(pasos,
                             [](const ErrorVB&, std::size_t) { return plataforma::vbIgnore; });
}

void ObtenerDatosEmpresa(const QString& Unidad, QString& Nombre, QString& Cuit,
                         QString& InicioActividades, QString& IngresosBrutos, QString& CondicionIva,
                         QString& PuntoDeVenta) {
    // With a unit, its row in v_ta_unidadNegocio supplies name, CUIT and point of sale, and
    // per-unit Cfg keys supply the rest; a row without CUIT blanks the name and the per-unit
    // values so the general keys below fill them. Every field but PuntoDeVenta that is still empty
    // falls back to a company-wide Cfg key, and both IVA globals are overwritten from the final
    // condition.
    DB_Dll& db = gDBPrincipal();
    if (!Unidad.isEmpty()) {
        // The unit is formatted to width 4 for the lookup, while the Cfg key suffixes use the
        // trimmed unit as given.
        const QString codigo = Util().FormatearCodigo(Unidad, 4);
        ado::RecordsetPtr rs;
        const bool hallada = db.ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), codigo,
                                              QStringLiteral("codigo"), &rs, 8, QString(), true);
        if (hallada && rs) {
            Nombre = TextoNoNulo((*rs)[QStringLiteral("razon_social")]);
            Cuit = TextoNoNulo((*rs)[QStringLiteral("CUIT")]);
            const QString sufijo = RecortarBlancos(Unidad);
            if (!Cuit.isEmpty()) {
                InicioActividades =
                    RecortarBlancos(Cfg(QStringLiteral("INICIO_ACTIVIDADES_UN_") + sufijo));
                IngresosBrutos =
                    RecortarBlancos(Cfg(QStringLiteral("INGRESOS_BRUTOS_UN_") + sufijo));
                CondicionIva = RecortarBlancos(Cfg(QStringLiteral("CONDICIONIVA_UN_") + sufijo));
            } else {
                Nombre.clear();
                InicioActividades.clear();
                IngresosBrutos.clear();
                CondicionIva.clear();
            }
            PuntoDeVenta = RecortarBlancos(TextoNoNulo((*rs)[QStringLiteral("PDV")]));
        }
        // Closed whenever the lookup handed back a recordset, whether the unit was found or not.
        if (rs) db.CierraRecordset(rs);
    }
    if (Nombre.isEmpty()) Nombre = Cfg(QStringLiteral("NOMBRE"));
    if (Cuit.isEmpty()) Cuit = Cfg(QStringLiteral("cuit"));
    if (CondicionIva.isEmpty()) CondicionIva = Cfg(QStringLiteral("CONDIVAEMPRESA"));
    if (InicioActividades.isEmpty())
        InicioActividades = RecortarBlancos(Cfg(QStringLiteral("INICIOACTIVIDADES")));
    if (IngresosBrutos.isEmpty())
        IngresosBrutos = RecortarBlancos(Cfg(QStringLiteral("NROINGRESOSBRUTOS")));
    gCondicionIvaEmpresa = CondicionIva;
    gCondIvaEmpresa = EnteroDeTexto(CondicionIva);
}
