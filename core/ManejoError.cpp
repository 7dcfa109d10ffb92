#include "core/ManejoError.h"

#include "core/TextoUtil.h"

#include "core/LogErrores.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Entorno.h"
#include "platform/util/Utilidades.h"

QString RutaLogManejoError() {
    // TMP is taken only when TEMP is set too; otherwise the outside library's folder.
    QString carpeta;
    if (!RecortarBlancos(plataforma::VariableEntorno(QStringLiteral("TEMP"))).isEmpty())
        carpeta = RecortarBlancos(plataforma::VariableEntorno(QStringLiteral("TMP")));
    if (carpeta.isEmpty()) carpeta = util::EntornoGlobal().CarpetaTemporal();
    carpeta = util::UtilidadesGlobal().AgregarBarra(carpeta);
    if (!carpeta.endsWith(u'/')) carpeta += u'/';
    return carpeta + QStringLiteral("QVERR.LOG");
}

int CajaErrorOperador(const plataforma::ErrorVB& CodErr, const QVariant& Botones,
                      const QVariant& Rutina, int caja, const QString& rutaLog) {
    if (CodErr.Number == 0) return 0;
    // A routine given empty still counts as given; only an absent one leaves the part out.
    const QString rutina = Rutina.isValid() ? Rutina.toString() + QStringLiteral("") : QString();
    const QString parteRutina = Rutina.isValid() ? QStringLiteral(" - ") + rutina : QString();
    // Passwords never reach the box or the log.
    const QString mensaje = OcultarContrasenas(
        QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(CodErr.Number) +
        QStringLiteral(") ") + RecortarBlancos(CodErr.Description));
    const QString titulo = OcultarContrasenas(
        CodErr.Source + parteRutina + QStringLiteral(" Aviso al operador!!! - %1 ").arg(caja));
    const int botones = Botones.isValid() ? Botones.toInt()
                                          : plataforma::vbAbortRetryIgnore + plataforma::vbCritical;
    const int boton = plataforma::MsgBox(mensaje, botones, titulo);
    if (!rutaLog.isEmpty()) {
        try {
            AgregarAlLog(rutaLog, LineaLogErrores(plataforma::Ahora(), rutina, mensaje, boton));
        } catch (...) {
        }
    }
    return boton;
}

int ManejoError(const plataforma::ErrorVB& CodErr, const QVariant& Botones,
                const QVariant& Rutina) {
    QString ruta;
    try {
        ruta = RutaLogManejoError();
        // Opened (created when missing) before anything else, whatever the error.
        AgregarAlLog(ruta, QString());
    } catch (...) {
        ruta.clear();
    }
    return CajaErrorOperador(CodErr, Botones, Rutina, 2, ruta);
}
