#include "platform/util/AjustesUsuario.h"

#include "platform/ui/Avisos.h"
#include "platform/util/ArchivoSeguro.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace util {

namespace {

constexpr qint64 kLimiteAjustes = 1024 * 1024;

// QSettings knows where setPath put the user's INI files but does not say; a settings object
// of a name nothing uses reports it, without reading any file that exists.
QString CarpetaAjustes() {
    const QSettings sonda(QSettings::IniFormat, QSettings::UserScope,
                          QStringLiteral(".rp_tolvexa-sonda"), QStringLiteral("sonda"));
    QDir carpeta = QFileInfo(sonda.fileName()).dir();
    carpeta.cdUp();
    return carpeta.path();
}

// Where the settings of a refused file live for the session.
const QTemporaryDir& CarpetaSesion() {
    static const QTemporaryDir carpeta;
    return carpeta;
}

} // namespace

QString RutaAjustesUsuario(const QString& nombre) {
    return QDir(CarpetaAjustes())
        .filePath(QStringLiteral("rp_tolvexa/") + nombre + QStringLiteral(".ini"));
}

QSettings AjustesUsuario(const QString& nombre) {
    QString ruta = RutaAjustesUsuario(nombre);
    const ClaseRuta clase = ClaseDeRuta(ruta);
    const bool aceptable =
        clase == ClaseRuta::Ninguna ||
        (clase == ClaseRuta::Regular && QFileInfo(ruta).size() <= kLimiteAjustes);
    if (!aceptable) {
        qWarning("Ajustes: se ignora %s (%s); valen los predeterminados", qUtf8Printable(ruta),
                 qUtf8Printable(LeerArchivoPropio(ruta, kLimiteAjustes).error));
        ruta = CarpetaSesion().filePath(nombre + QStringLiteral(".ini"));
    }
    return QSettings(ruta, QSettings::IniFormat);
}

bool GuardarAjustes(QSettings& ajustes) {
    ajustes.sync();
    if (ajustes.status() == QSettings::NoError) return true;
    plataforma::MsgBox(QStringLiteral("No se pudieron guardar los ajustes en %1; el archivo "
                                      "anterior queda como estaba")
                           .arg(QDir::toNativeSeparators(ajustes.fileName())),
                       plataforma::vbExclamation, QStringLiteral("Aviso al operador"));
    return false;
}

} // namespace util
