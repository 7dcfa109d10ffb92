#include "report/EmisionRanking.h"

#include "core/ProtocoloRespuesta.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/util/AuxiliarReportes.h"

#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace emision {

namespace {

constexpr const char* TituloAvisoOperador = "Aviso al operador";

// The engine's error box: Retry runs the failing step again, Ignore goes on, Abort ends.
int CajaErrorReporte(const plataforma::ErrorVB& error) {
    return plataforma::MsgBox(QStringLiteral("Ha ocurrido el siguiente error: %1 %2 ContErr% = 0")
                                  .arg(error.Number)
                                  .arg(error.Description),
                              plataforma::vbAbortRetryIgnore | plataforma::vbCritical,
                              QString::fromLatin1(TituloAvisoOperador));
}

// The rebuild must succeed: a report on stale statistics would look right and be wrong.
bool Reconstruir(const Plan& plan, DB_Dll& db) {
    if (plan.Reconstruccion.isEmpty()) return true;
    QString mensaje;
    try {
        if (db.gCnn) db.gCnn->GetErrors().Clear();
        long afectados = 0;
        db.EjecutaConsultaSQL(plan.Reconstruccion, &afectados);
        if (db.gCnn && db.gCnn->GetErrors().Count() > 0)
            mensaje = db.gCnn->GetErrors()[0].Description;
    } catch (const plataforma::ErrorVB& error) {
        mensaje = error.Description;
    }
    if (db.gCnn) db.gCnn->GetErrors().Clear();
    if (mensaje.isEmpty()) return true;
    plataforma::MsgBox(QStringLiteral("No se pudieron actualizar las estadísticas de compras: ") +
                           mensaje,
                       plataforma::vbOKOnly | plataforma::vbCritical);
    return false;
}

} // namespace

QString CarpetaInformes() {
    return util::AuxiliarReportesGlobal().RutaAplicacion() +
           QStringLiteral("RPTS_RANKING_CONSUMO_CPRAS/");
}

std::shared_ptr<motor::DocumentoReporte> EjecutarPlan(const Plan& plan, DB_Dll& db,
                                                      motor::MotorReporte& motor,
                                                      motor::DestinoReporte destino) {
    motor.LiberarTrabajo();
    if (plan.Rechazado) {
        plataforma::MsgBox(plan.Mensaje, plataforma::vbOKOnly | plataforma::vbCritical,
                           plan.TituloMensaje);
        return nullptr;
    }
    if (!Reconstruir(plan, db)) return nullptr;

    // Every role is set on every run, so nothing of the previous run is left behind.
    motor.FijarEstadoVentana(2);
    motor.FijarDescartarDatosGuardados(true);
    motor.FijarBotonesVentana(true);
    motor.FijarDestino(destino);
    motor.FijarSubreporteACambiar(QString());
    motor.FijarConexion(db.gCnn);
    // The engine's statement is rewritten for the user as every other statement is.
    motor.FijarReescritura([&db](const QString& sql) { return db.SS_TSinonimos(sql); });
    motor.FijarCarpetaPlantillas(CarpetaInformes());
    motor.FijarArchivoReporte(plan.RutaPlantilla);
    motor.FijarFormulaSeleccion(plan.FormulaSeleccion);
    for (int i = 0; i < motor::MotorReporte::CantidadFormulas; ++i)
        motor.FijarFormula(i, plan.Entradas[i]);
    for (int i = 0; i < motor::MotorReporte::CantidadOrden; ++i)
        motor.FijarCampoOrden(i, QString());
    motor.FijarTablaSustituta(QStringLiteral("VT_RankingConsumo"), plan.VistaDatos);

    // With no printer installed the printer destination writes a PDF: the operator is told
    // where it went.
    QString archivoImpresora;
    if (destino == motor::DestinoReporte::Impresora && !motor.Impresora() &&
        QPrinterInfo::availablePrinters().isEmpty()) {
        const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(carpeta);
        archivoImpresora = QDir(carpeta).filePath(QStringLiteral("Ranking de Compras.pdf"));
    }
    motor.FijarArchivoImpresora(archivoImpresora);

    const bool corrio = protocolo::EjecutarPaso([&] { motor.Ejecutar(); }, CajaErrorReporte);
    if (corrio && motor.Documento() && !archivoImpresora.isEmpty())
        plataforma::MsgBox(
            QStringLiteral("No hay impresoras instaladas: el reporte se guardó en %1")
                .arg(archivoImpresora),
            plataforma::vbOKOnly | plataforma::vbInformation);
    std::shared_ptr<motor::DocumentoReporte> documento = corrio ? motor.Documento() : nullptr;
    motor.LiberarTrabajo();
    motor.FijarReescritura({});
    util::AuxiliarReportesGlobal().FinalizarReporte(30);
    return documento;
}

} // namespace emision
