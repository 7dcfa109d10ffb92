#include "report/EmisionRanking.h"

#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/util/AuxiliarReportes.h"

#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace emision {

namespace {

constexpr const char* TituloAvisoOperador = "Aviso al operador";
// The window state that opens the preview maximised.
constexpr int VentanaMaximizada = 2;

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

// Nothing of an earlier run is left for a later one to pick up, refused or not.
void VaciarMotor(motor::MotorReporte& motor) {
    motor.LiberarTrabajo();
    motor.FijarArchivoReporte(QString());
    motor.FijarFormulaSeleccion(QString());
    for (int i = 0; i < motor::MotorReporte::CantidadFormulas; ++i)
        motor.FijarFormula(i, QString());
    for (int i = 0; i < motor::MotorReporte::CantidadOrden; ++i)
        motor.FijarCampoOrden(i, QString());
    motor.FijarSubreporteACambiar(QString());
    motor.FijarConexion(nullptr);
    motor.FijarArchivoImpresora(QString());
}

} // namespace

QString CarpetaInformes() {
    return util::AuxiliarReportesGlobal().RutaAplicacion() +
           QStringLiteral("RPTS_RANKING_CONSUMO_CPRAS/");
}

std::shared_ptr<motor::DocumentoReporte> EjecutarPlan(const Plan& plan, DB_Dll& db,
                                                      motor::MotorReporte& motor,
                                                      motor::DestinoReporte destino) {
    VaciarMotor(motor);
    if (plan.Rechazado) {
        plataforma::MsgBox(plan.Mensaje, plataforma::vbOKOnly | plataforma::vbCritical,
                           plan.TituloMensaje);
        return nullptr;
    }
    if (!Reconstruir(plan, db)) return nullptr;

    // Every role is set on every run, so nothing of the previous run is left behind.
    motor.FijarEstadoVentana(VentanaMaximizada);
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
    // The file actually written: an earlier report keeps its name, the new one is numbered.
    if (corrio && motor.Documento() && !motor.ArchivoImpresoEnPdf().isEmpty())
        plataforma::MsgBox(
            QStringLiteral("No hay impresoras instaladas: el reporte se guardó en %1")
                .arg(QDir::toNativeSeparators(motor.ArchivoImpresoEnPdf())),
            plataforma::vbOKOnly | plataforma::vbInformation);
    std::shared_ptr<motor::DocumentoReporte> documento = corrio ? motor.Documento() : nullptr;
    motor.LiberarTrabajo();
    motor.FijarReescritura({});
    util::AuxiliarReportesGlobal().FinalizarReporte(30);
    return documento;
}

} // namespace emision
