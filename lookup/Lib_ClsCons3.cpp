#include "lookup/Lib_ClsCons3.h"

#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "data/DB_Dll.h"
#include "lookup/AjustesConsulta.h"
#include "lookup/MascaraConsultas.h"
#include "lookup/SentenciasConsulta.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ErrorVB.h"

#include <QFileInfo>
#include <memory>

namespace {

// Every step of the facade goes on with the next one when it fails: the data layer and the
// dialogs have already told the operator.
template <class F> void Paso(F&& f) {
    try {
        f();
    } catch (const plataforma::ErrorVB&) {
    } catch (const std::exception&) {
    }
}

// A dialog that hands back no value (or Null) chose nothing.
QVariant ValorElegido(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v : QVariant(QString());
}

std::unique_ptr<Lib_ClsCons3>& instancia() {
    static std::unique_ptr<Lib_ClsCons3> i;
    return i;
}

// The probe of the automatic route: the names of the table's fields, in table order.
QStringList CamposDeTabla(const QString& tabla) {
    QStringList campos;
    DB_Dll& db = gDBPrincipal();
    ado::RecordsetPtr rs;
    Paso([&] { db.AbrirRecordset(QStringLiteral("select top 1 * from ") + tabla, rs); });
    if (!rs || rs->State() == ado::adStateClosed) return campos;
    Paso([&] {
        const ado::Fields& f = rs->GetFields();
        for (int i = 0; i < f.Count(); ++i)
            campos << f[i].Name();
    });
    Paso([&] { db.CierraRecordset(rs); });
    return campos;
}

} // namespace

Lib_ClsCons3& LibConsultas() {
    auto& i = instancia();
    if (!i) i = std::make_unique<Lib_ClsCons3>();
    return *i;
}

void ReiniciarLibConsultas() {
    instancia().reset();
}

Lib_ClsCons3::Lib_ClsCons3() {
    Paso([&] { MuestraStock = AjusteConsulta(QStringLiteral("MostrarStockenConsultas")); });
    QVariant* niveles[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
    for (int n = 0; n < 4; ++n) {
        Paso([&] {
            const QString valor = AjusteConsulta(QStringLiteral("Stk_Nivel%1").arg(n + 1));
            *niveles[n] = valor.isEmpty() ? QVariant(0) : QVariant(valor);
        });
    }
    Paso([&] {
        usaConsultaLike_ = AjusteConsulta(QStringLiteral("UsaConsultaLike"))
                               .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    });
}

void Lib_ClsCons3::ConsultaSearch(const QString& sql, QStringList* CmpsDevueltos,
                                  const QString& Clave, QString* CampoBusqueda, QString* where,
                                  const QString& SentenciaOpcional, bool TreeView,
                                  const QString& ValoresDefault) {
    QString campo = CampoBusqueda ? *CampoBusqueda : QString();
    QString condicion = where ? *where : QString();
    QString sentencia;
    bool mostrar = true;

    Paso([&] { condicion = consultas::EnvolverCondicion(condicion); });
    int filas = 1000;
    Paso([&] { filas = consultas::LimiteFilas(AjusteConsulta(QStringLiteral("TopConsArt"))); });

    Paso([&] {
        if (consultas::EsSentencia(sql)) {
            sentencia = consultas::SentenciaDada(sql, condicion);
            return;
        }
        const QString tabla = RecortarBlancos(sql);
        if (!consultas::EsNombreTabla(tabla)) {
            mostrar = false; // a name that is not one cannot be written into a statement
            return;
        }
        if (gUsarMascarasConsultas) {
            if (const auto mascara = consultas::BuscarMascara(gRutaMascaraConsultas, tabla)) {
                const consultas::SentenciaConsulta s =
                    consultas::SentenciaMascara(*mascara, filas, campo, condicion);
                if (s.faltaConfigurar) {
                    plataforma::MsgBox(
                        QStringLiteral("Debe configurar la consulta para esta tabla"),
                        plataforma::vbOKOnly + plataforma::vbInformation,
                        QStringLiteral("Aviso al operador"));
                    mostrar = false;
                    return;
                }
                sentencia = s.texto;
                campo = s.campoBusqueda;
                return;
            }
        }
        if (!SentenciaOpcional.isEmpty()) {
            sentencia = SentenciaOpcional;
            return;
        }
        QString columnas;
        if (const auto fijas = consultas::ColumnasFijasDe(tabla)) {
            columnas = fijas->columnas;
            campo = fijas->campoBusqueda;
        } else {
            columnas = consultas::ColumnasSondeo(tabla, CamposDeTabla(tabla), campo);
        }
        const consultas::SentenciaConsulta s =
            consultas::SentenciaAutomatica(tabla, filas, columnas, campo, condicion);
        sentencia = s.texto;
        campo = s.campoBusqueda;
    });

    if (!mostrar) {
        ValorDevuelto = QString();
        Valores.clear();
    } else if (TreeView) {
        PedidoArbol pedido;
        pedido.sql = sentencia;
        pedido.CampoDevuelto = CampoDevuelto;
        pedido.CheckBoxes = Checks;
        Valores.clear();
        ValorDevuelto = QString();
        Paso([&] {
            const EleccionConsulta e = DialogoArbol ? DialogoArbol(pedido) : EleccionConsulta{};
            ValorDevuelto = ValorElegido(e.ValorDevuelto);
            Valores = e.Valores.value_or(QVariantList());
        });
    } else {
        if (gConnString.isEmpty()) Paso([&] { gConnString = gDBPrincipal().gConnString; });
        PedidoLista pedido;
        pedido.StkNivel1 = StkNivel1;
        pedido.StkNivel2 = StkNivel2;
        pedido.StkNivel3 = StkNivel3;
        pedido.StkNivel4 = StkNivel4;
        pedido.MuestraStock = MuestraStock;
        pedido.CfgUsaConsultaLIKE = usaConsultaLike_;
        pedido.OrdenarPorLwv = !sentencia.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive);
        pedido.FiltroInicial = Clave;
        pedido.CampoBusqueda = campo;
        pedido.sql = sentencia;
        pedido.gConnString = gConnString;
        pedido.CampoDevuelto = CampoDevuelto;
        pedido.CheckBoxes = Checks;
        pedido.UsaCantidades = UsaCantidades;
        pedido.ValoresDefault = ValoresDefault;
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
    if (where) *where = condicion;
    Checks = false;
    CampoDevuelto.clear();
    if (CmpsDevueltos) CmpsDevueltos->clear();
}
