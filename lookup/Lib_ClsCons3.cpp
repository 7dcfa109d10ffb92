/*
 * Implements the lookup facade. ConsultaSearch checks the caller's condition and search column,
 * reads the row limit and builds the statement through armarSentencia. It then fills a PedidoArbol
 * or PedidoLista request for the matching dialog factory and copies the choice back into
 * ValorDevuelto, Valores and Cantidades. armarSentencia tries its routes in a fixed order: a given
 * SELECT, a query mask (only when gUsarMascarasConsultas is set), the caller's optional statement,
 * fixed columns for the table, and last a probe of the table's fields. Each step runs inside Paso,
 * so a step that throws leaves earlier values in place and the lookup continues. The instance sits
 * in a function-local static pointer that LibConsultas fills on first use and
 * ReiniciarLibConsultas empties.
 */
#include "lookup/Lib_ClsCons3.h"

#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "data/DB_Dll.h"
#include "lookup/AjustesConsulta.h"
#include "lookup/LecturaMascaras.h"
#include "lookup/SentenciasConsulta.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ErrorVB.h"

#include <QFileInfo>
#include <memory>
#include <optional>

namespace {

// Every step of the facade goes on with the next one when it fails: the data layer and the
// dialogs have already told the operator.
template <class F> void Paso(F&& f) {
    // Only ErrorVB and std::exception are swallowed here; an exception of any other type still
    // leaves the facade.
    try {
        f();
    } catch (const plataforma::ErrorVB&) {
    } catch (const std::exception&) {
    }
}

// A dialog that hands back no value (or Null) chose nothing.
QVariant ValorElegido(const QVariant& v) {
    // An invalid or null variant becomes an empty string, so ValorDevuelto reads "" after a cancel
    // rather than holding an invalid QVariant.
    return v.isValid() && !v.isNull() ? v : QVariant(QString());
}

// The pointer starts empty and lives until the program ends; LibConsultas creates the object in it
// and ReiniciarLibConsultas destroys it.
std::unique_ptr<Lib_ClsCons3>& instancia() {
    static std::unique_ptr<Lib_ClsCons3> i;
    return i;
}

// The probe of the automatic route: the names of the table's fields, in table order.
QStringList CamposDeTabla(const QString& tabla) {
    QStringList campos;
    DB_Dll& db = gDBPrincipal();
    ado::RecordsetPtr rs;
    // "top 1" fetches at most one row, because only the field list is read. The name reaches this
    // point only from armarSentencia, after consultas::EsNombreTabla has accepted it.
    Paso([&] { db.AbrirRecordset(QStringLiteral("select top 1 * from ") + tabla, rs); });
    // When the open failed (no recordset, or a closed one), the result is an empty list of names.
    if (!rs || rs->State() == ado::adStateClosed) return campos;
    Paso([&] {
        const ado::Fields& f = rs->GetFields();
        for (int i = 0; i < f.Count(); ++i)
            campos << f[i].Name();
    });
    // The close runs in its own Paso, so it still runs when reading the fields threw partway; the
    // names read before the failure are kept.
    Paso([&] { db.CierraRecordset(rs); });
    return campos;
}

// What the caller hands is checked before anything is built: its condition must stay one
// expression inside the statement's WHERE, its search column must be a column. False (the
// operator told why) when the lookup cannot be opened.
bool PedidoAdmisible(const QString& condicion, const QString& campo) {
    // A blank condition is not checked. A non-blank one is refused when FallaCondicion returns a
    // non-empty text, and that text is shown as the reason.
    if (!RecortarBlancos(condicion).isEmpty()) {
        const QString falla = consultas::FallaCondicion(condicion);
        if (!falla.isEmpty()) {
            AvisarConsultaRechazada(QStringLiteral("La condición de la consulta no es válida: ") +
                                    falla + QStringLiteral(". La consulta no se abre."));
            return false;
        }
    }
    // A blank search column is allowed. Otherwise the trimmed name must pass EsNombreColumna,
    // while the message shows the name as the caller gave it.
    if (!RecortarBlancos(campo).isEmpty() && !consultas::EsNombreColumna(RecortarBlancos(campo))) {
        AvisarConsultaRechazada(
            QStringLiteral("El campo de búsqueda \"") + campo +
            QStringLiteral("\" no es un nombre de columna. La consulta no se abre."));
        return false;
    }
    return true;
}

} // namespace

Lib_ClsCons3& LibConsultas() {
    auto& i = instancia();
    // Created lazily on the first call; later calls return the same object.
    if (!i) i = std::make_unique<Lib_ClsCons3>();
    return *i;
}

void ReiniciarLibConsultas() {
    instancia().reset();
}

void AvisarConsultaRechazada(const QString& motivo) {
    // vbOKOnly + vbExclamation gives a single OK button with the warning icon.
    plataforma::MsgBox(motivo, plataforma::vbOKOnly + plataforma::vbExclamation,
                       QStringLiteral("Aviso al operador"));
}

Lib_ClsCons3::Lib_ClsCons3() {
    // Each setting is read in its own Paso, so a read that fails leaves only that member at its
    // default: MuestraStock stays empty, a level stays an invalid QVariant, and usaConsultaLike_
    // stays false.
    Paso([&] { MuestraStock = AjusteConsulta(QStringLiteral("MostrarStockenConsultas")); });
    QVariant* niveles[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
    for (int n = 0; n < 4; ++n) {
        Paso([&] {
            // n + 1 gives the names Stk_Nivel1 to Stk_Nivel4. An empty setting stores the number 0
            // rather than "", so an unset Stk_Nivel2 gives StkNivel2 = 0.
            const QString valor = AjusteConsulta(QStringLiteral("Stk_Nivel%1").arg(n + 1));
            *niveles[n] = valor.isEmpty() ? QVariant(0) : QVariant(valor);
        });
    }
    Paso([&] {
        // Only "SI", in any letter case ("si", "Si"), turns LIKE searches on; blank or any other
        // text leaves them off.
        usaConsultaLike_ = AjusteConsulta(QStringLiteral("UsaConsultaLike"))
                               .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    });
}

std::optional<QString> Lib_ClsCons3::armarSentencia(const QString& sql, int filas, QString& campo,
                                                    const QString& condicion,
                                                    const QString& SentenciaOpcional) {
    // A statement the caller wrote goes through SentenciaDada with the condition and skips masks
    // and probes; campo stays as the caller gave it.
    if (consultas::EsSentencia(sql)) return consultas::SentenciaDada(sql, condicion);
    const QString tabla = RecortarBlancos(sql);
    if (!consultas::EsNombreTabla(tabla)) {
        // A name that is not one cannot be written into a statement.
        AvisarConsultaRechazada(consultas::AvisoNombreTabla(tabla));
        return std::nullopt;
    }
    // The mask route applies only when the flag is set and BuscarMascara finds a record for this
    // table. A missing file or a missing record falls through to the later routes.
    if (gUsarMascarasConsultas) {
        if (const auto mascara = consultas::BuscarMascara(gRutaMascaraConsultas, tabla)) {
            const consultas::SentenciaConsulta s =
                consultas::SentenciaMascara(*mascara, filas, campo, condicion);
            // A mask record that is found but rejected ends the lookup with no dialog; the route
            // does not fall back to the automatic statement.
            if (!s.rechazo.isEmpty()) {
                AvisarConsultaRechazada(QStringLiteral("La consulta de la tabla ") + tabla +
                                        QStringLiteral(" en el archivo ") + gRutaMascaraConsultas +
                                        QStringLiteral(" no se puede usar: ") + s.rechazo +
                                        QStringLiteral(". Corrija el archivo de consultas."));
                return std::nullopt;
            }
            // A record marked as not configured also ends the lookup, with an information box
            // instead of a warning.
            if (s.faltaConfigurar) {
                plataforma::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"),
                                   plataforma::vbOKOnly + plataforma::vbInformation,
                                   QStringLiteral("Aviso al operador"));
                return std::nullopt;
            }
            // The mask decides the search column, overriding whatever the caller passed.
            campo = s.campoBusqueda;
            return s.texto;
        }
    }
    // The optional statement is returned unchanged: the condition and the row limit are not added
    // to it, and campo keeps the caller's value.
    if (!SentenciaOpcional.isEmpty()) return SentenciaOpcional;
    QString columnas;
    // Columns known for the table take precedence; the probe of the table's fields runs only when
    // there are none.
    if (const auto fijas = consultas::ColumnasFijasDe(tabla)) {
        columnas = fijas->columnas;
        campo = fijas->campoBusqueda;
    } else {
        columnas = consultas::ColumnasSondeo(tabla, CamposDeTabla(tabla), campo);
    }
    const consultas::SentenciaConsulta s =
        consultas::SentenciaAutomatica(tabla, filas, columnas, campo, condicion);
    // Whatever search column the automatic statement settles on is the one written back to the
    // caller.
    campo = s.campoBusqueda;
    return s.texto;
}

void Lib_ClsCons3::ConsultaSearch(const QString& sql, QStringList* CmpsDevueltos,
                                  const QString& Clave, QString* CampoBusqueda, QString* where,
                                  const QString& SentenciaOpcional, bool TreeView,
                                  const QString& ValoresDefault) {
    // Local copies: the caller's values are written back only at the end, once the route has
    // settled them.
    QString campo = CampoBusqueda ? *CampoBusqueda : QString();
    QString condicion = where ? *where : QString();
    QString sentencia;
    // When the request is refused, no statement is built and no dialog opens, but the condition is
    // still wrapped and written back.
    bool mostrar = PedidoAdmisible(condicion, campo);
    // The wrapped condition is the one armarSentencia receives, and the one the caller's `where`
    // gets back.
    Paso([&] { condicion = consultas::EnvolverCondicion(condicion); });
    // 1000 stays the limit when reading or parsing TopConsArt throws.
    int filas = 1000;
    Paso([&] { filas = consultas::LimiteFilas(AjusteConsulta(QStringLiteral("TopConsArt"))); });
    if (mostrar) {
        Paso([&] {
            const std::optional<QString> armada =
                armarSentencia(sql, filas, campo, condicion, SentenciaOpcional);
            mostrar = armada.has_value();
            if (armada) sentencia = *armada;
        });
    }

    if (!mostrar) {
        ValorDevuelto = QString();
        Valores.clear();
    } else if (TreeView) {
        // The tree request carries only the statement, the returned column and the check flag;
        // stock colours, the LIKE setting and the initial filter go only to the list.
        PedidoArbol pedido;
        pedido.sql = sentencia;
        pedido.CampoDevuelto = CampoDevuelto;
        pedido.CheckBoxes = Checks;
        // Cleared before the dialog runs, so a missing factory or one that throws leaves the state
        // of a lookup where nothing was chosen.
        Valores.clear();
        ValorDevuelto = QString();
        Paso([&] {
            // Without a tree factory the default EleccionConsulta is used, which gives an empty
            // choice.
            const EleccionConsulta e = DialogoArbol ? DialogoArbol(pedido) : EleccionConsulta{};
            ValorDevuelto = ValorElegido(e.ValorDevuelto);
            Valores = e.Valores.value_or(QVariantList());
        });
    } else {
        // The connection string is copied from the main database only while empty, so later
        // lookups reuse the first value.
        if (gConnString.isEmpty()) Paso([&] { gConnString = gDBPrincipal().gConnString; });
        PedidoLista pedido;
        pedido.StkNivel1 = StkNivel1;
        pedido.StkNivel2 = StkNivel2;
        pedido.StkNivel3 = StkNivel3;
        pedido.StkNivel4 = StkNivel4;
        pedido.MuestraStock = MuestraStock;
        pedido.CfgUsaConsultaLIKE = usaConsultaLike_;
        // The dialog sorts only when the statement has no ORDER BY of its own in any letter case:
        // "select * from t order by nombre" gives false.
        pedido.OrdenarPorLwv = !sentencia.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive);
        pedido.FiltroInicial = Clave;
        pedido.CampoBusqueda = campo;
        pedido.sql = sentencia;
        pedido.gConnString = gConnString;
        pedido.CampoDevuelto = CampoDevuelto;
        pedido.CheckBoxes = Checks;
        pedido.UsaCantidades = UsaCantidades;
        pedido.ValoresDefault = ValoresDefault;
        // A null pointer leaves the request's own default column list.
        if (CmpsDevueltos) pedido.CmpsDevueltos = *CmpsDevueltos;
        Valores.clear();
        Cantidades.clear();
        ValorDevuelto = QString();
        Paso([&] {
            const EleccionConsulta e = DialogoLista ? DialogoLista(pedido) : EleccionConsulta{};
            Valores = e.Valores.value_or(QVariantList());
            Cantidades = e.Cantidades.value_or(QVariantList());
            ValorDevuelto = ValorElegido(e.ValorDevuelto);
        });
    }

    // The end of every lookup, whichever way it went.
    if (CampoBusqueda) *CampoBusqueda = campo;
    // The caller receives the condition in its wrapped form.
    if (where) *where = condicion;
    // Checks and CampoDevuelto apply to one lookup only, so a caller must set them again before
    // each lookup.
    Checks = false;
    CampoDevuelto.clear();
    // The caller's list is emptied on every path, including a refused lookup.
    if (CmpsDevueltos) CmpsDevueltos->clear();
}
