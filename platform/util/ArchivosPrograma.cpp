#include "platform/util/ArchivosPrograma.h"

#include "platform/ui/Sistema.h"
#include "platform/util/ArchivoIni.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace util {

namespace {

// Permission bits say nothing of a read-only mount or of root; creating a file does.
bool SePuedeEscribir(const QString& carpeta) {
    if (!QFileInfo(carpeta).isDir()) return false;
    QTemporaryFile prueba(QDir(carpeta).filePath(QStringLiteral(".rp_escritura_XXXXXX")));
    return prueba.open();
}

QString Existente(const QString& carpeta, const QString& nombre) {
    const QString ruta = ArchivoIni::UbicarArchivo(QDir(carpeta).filePath(nombre));
    return QFileInfo(ruta).isFile() ? ruta : QString();
}

} // namespace

QString CarpetaDatosUsuario() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/rp_tolvexa"));
}

QString CarpetaEscrituraPrograma() {
    const QString programa = plataforma::CarpetaPrograma();
    if (SePuedeEscribir(programa)) return programa;
    const QString usuario = CarpetaDatosUsuario();
    QDir().mkpath(usuario);
    return usuario;
}

QString RutaEscrituraPrograma(const QString& nombre) {
    return QDir(CarpetaEscrituraPrograma()).filePath(nombre);
}

QString RutaLecturaPrograma(const QString& nombre) {
    QString ruta = Existente(plataforma::CarpetaPrograma(), nombre);
    if (ruta.isEmpty()) ruta = Existente(CarpetaDatosUsuario(), nombre);
    return ruta.isEmpty() ? RutaEscrituraPrograma(nombre) : ruta;
}

} // namespace util
