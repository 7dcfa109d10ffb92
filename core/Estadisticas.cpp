/*
 * Builds and opens the statistics connection and sets the shared command time-out. The database
 * name and login come from the INI file. The provider and server are copied from the main
 * connection. The steps of ConectarEstadisticas run in order through protocolo::EjecutarPasos. Its
 * handler answers Ignore for every error, so a failing step is skipped and the next one runs. Each
 * step that uses the connection first checks gOpenFlag. A failure therefore leaves TimeOutBD at
 * the 90 set by the first step.
 */
#include "core/Estadisticas.h"

#include "core/Configuracion.h"
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/Utilidades.h"

#include <cmath>

using plataforma::ErrorVB;

namespace {
const QString kPredeterminado = QStringLiteral("ZR_MIRADORES_KX");
} // namespace

CredencialesEstadisticas LeerCredencialesEstadisticas() {
    const util::ArchivoIni& ini = util::ArchivoIniGlobal();
    const util::Utilidades& u = util::UtilidadesGlobal();
    const QString archivo = QStringLiteral("DU000ri.INI");
    const QString seccion = QStringLiteral("Estadisticas");
    CredencialesEstadisticas c;
    c.base =
        ini.LeerValorIni(archivo, seccion, QStringLiteral("DbName"), kPredeterminado).trimmed();
    // The fallback is passed through Encriptar, so a missing key goes through the same
    // Desencriptar call as a stored one.
    c.usuario = u.Desencriptar(ini.LeerValorIni(archivo, seccion, QStringLiteral("Usuario"),
                                                u.Encriptar(kPredeterminado)));
    c.clave = u.Desencriptar(ini.LeerValorIni(archivo, seccion, QStringLiteral("UserPassWord"),
                                              u.Encriptar(kPredeterminado)));
    // A DbName that is present but blank, or blank after trimming, also falls back to the default
    // name.
    if (c.base.isEmpty()) c.base = kPredeterminado;
    return c;
}

void ConectarEstadisticas() {
    DB_Dll& est = gDBEstadisticas();
    CredencialesEstadisticas c;
    protocolo::EjecutarPasos(
        {
            [] { TimeOutBD = 90; },
            [&] {
                // Closed before reconnecting, so reconnecting does not leave an earlier session
                // open.
                if (est.gOpenFlag) est.gCnn->Close();
            },
            [&] {
                est.gProveedor = gDBPrincipal().pSQLOLEDB();
                est.gServidor = gDBPrincipal().gServidor;
            },
            [&] {
                c = LeerCredencialesEstadisticas();
                est.gDBName = c.base;
                est.gUsuario = c.usuario;
                est.gUserPassWord = c.clave;
            },
            [&] { est.OpenServerADODB(false, 3, QString(), true, false); },
            [&] {
                if (!est.gOpenFlag) return;
                est.gCnn->SetDefaultDatabase(c.base);
            },
            [&] {
                if (!est.gOpenFlag) return;
                // With the default rounding mode, halves go to the even neighbour: 2.5 becomes 2
                // and 3.5 becomes 4.
                const double n = std::nearbyint(
                    util::UtilidadesGlobal().ValorNumerico(CfgQV(QStringLiteral("TimeOut"))));
                // A time-out the command cannot take is no setting at all.
                if (n < 0 || n > 32767) return;
                TimeOutBD = qint16(n);
                // A stored 0 is written back as "0" in group BaseDeDatos; the last step then turns
                // it into 90.
                if (TimeOutBD == 0)
                    GrabaCfgQV(QStringLiteral("TimeOut"), QStringLiteral("0"), QString(), false,
                               QStringLiteral("BaseDeDatos"), true);
            },
            [] {
                if (TimeOutBD == 0) TimeOutBD = 90;
            },
        },
        [](const ErrorVB&, std::size_t) { return plataforma::vbIgnore; });
}

QString ExtraerServidor(const QString& Texto) {
    QString r = Texto;
    // The colon is searched only after the part before the slash is cut away. "tcp/srv:1433" gives
    // "srv", and "srv" with neither sign comes back unchanged.
    const qsizetype barra = r.indexOf(u'/');
    if (barra >= 0) r = r.mid(barra + 1);
    const qsizetype dos = r.indexOf(u':');
    if (dos >= 0) r = r.left(dos);
    return r;
}
