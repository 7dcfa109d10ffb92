// PROVISIONAL stand-ins; see InicioProvisional.h.
#include "core/InicioProvisional.h"

#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Entorno.h"
#include "platform/util/Utilidades.h"

#include <QCoreApplication>
#include <QFileInfo>

qint32 ColorFondoFoco = 0xFFFFFF;
qint32 ColorLetraFoco = 0;
qint16 TimeOutBD = 90;

void CargarConfiguracion(const QString&) {}

void ConectarEstadisticas() {
    TimeOutBD = 90;
    DB_Dll& e = gDBEstadisticas();
    try {
        if (e.gOpenFlag) e.gCnn->Close();
    } catch (const plataforma::ErrorVB&) {
    }
    e.gProveedor = e.pSQLOLEDB();
    e.gServidor = gDBPrincipal().gServidor;
    e.gDBName = e.gUsuario = e.gUserPassWord = QStringLiteral("ZR_MIRADORES_KX");
    e.OpenServerADODB(false, 3, QString(), true, false);
}

QString ExtraerServidor(const QString& Texto) {
    QString r = Texto;
    const qsizetype barra = r.indexOf(u'/');
    if (barra >= 0) r = r.mid(barra + 1);
    const qsizetype dosPuntos = r.indexOf(u':');
    if (dosPuntos >= 0) r = r.left(dosPuntos);
    return r;
}

void CrearMascaraConsultas(const QString&) {}

namespace {
QString nombrePrograma() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
QString valor(const QString& texto) {
    return gDBPrincipal().SQLValue(texto).toString();
}
} // namespace

void RegistrarAccionCpte(const QString& TC, const QString& IdComprobante, QString& IdComplemento,
                         bool EsAlta, bool EsModificacion, bool, const QString& Detalle,
                         const QString& Cuenta, bool EsError) {
    if (IdComplemento.isEmpty()) IdComplemento = QStringLiteral("0");
    const auto& u = util::UtilidadesGlobal();
    const QString tipo = EsError          ? QStringLiteral("ER")
                         : EsAlta         ? QStringLiteral("A")
                         : EsModificacion ? QStringLiteral("M")
                                          : QStringLiteral("B");
    const QString sql =
        QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,"
                       "Tipo_accion,FECHAHORA,Usuario,PC,SYSTEMUSER,Proceso,ProcesoLote,Cuenta)"
                       " VALUES (") +
        valor(u.FormatearCodigo(TC, 4)) + u',' + valor(IdComprobante) + u',' +
        QString::number(u.ValorNumerico(IdComplemento)) + u',' + valor(tipo) + u',' +
        valor(plataforma::Ahora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))) + u',' +
        valor(UsuarioActual) + u',' + valor(util::EntornoGlobal().NombrePC()) + u',' +
        valor(u.LimitarTexto(Detalle, 255).trimmed()) + u',' +
        valor(u.LimitarTexto(nombrePrograma() + u' ' + ParametroAdicional, 255)) +
        QStringLiteral(",''") + u',' + valor(u.LimitarTexto(Cuenta.trimmed(), 15).trimmed()) + u')';
    try {
        gDBPrincipal().gCnn->Execute(sql);
    } catch (const plataforma::ErrorVB&) {
    }
}

void RegistrarAccesoFormulario(const QString& Formulario) {
    const QString formulario = Formulario.isEmpty() ? nombrePrograma() : Formulario;
    if (UsuarioActual.isEmpty()) UsuarioActual = gDBPrincipal().gUsuario;
    const QString sql =
        QStringLiteral("INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, "
                       "Ingreso, NombreUsuario) VALUES (") +
        valor(util::EntornoGlobal().NombrePC().trimmed().toUpper()) + u',' +
        valor(UsuarioActual.trimmed().toUpper()) + u',' + valor(formulario.trimmed().toUpper()) +
        u',' + valor(nombrePrograma().toUpper()) + u',' +
        valor(plataforma::Ahora().toString(QStringLiteral("dd/MM/yy hh:mm"))) + u',' +
        valor(UsuarioActual) + u')';
    try {
        gDBPrincipal().gCnn->Execute(sql);
    } catch (const plataforma::ErrorVB&) {
    }
}

void PrepararLibConsultas(const QString&, const QString&) {}
