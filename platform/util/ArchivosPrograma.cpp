#include "platform/util/ArchivosPrograma.h"

#include "platform/ui/Sistema.h"
#include "platform/util/AjustesUsuario.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/ArchivoSeguro.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Opened as the reader opens it: permission bits say nothing of root, nor of access lists.
bool Legible(const QString& ruta) {
    const int fd =
        ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != EACCES && errno != EPERM;
}

// Whatever stands at the name (a FIFO or a link too: its reader says what it is).
QString Presente(const QString& carpeta, const QString& nombre) {
    const QString ruta = ArchivoIni::UbicarArchivo(QDir(carpeta).filePath(nombre));
    return ClaseDeRuta(ruta) == ClaseRuta::Ninguna ? QString() : ruta;
}

} // namespace

QString CarpetaDatosUsuario() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/rp_tolvexa"));
}

bool CrearCarpetaPrivada(const QString& ruta) {
    const QString carpeta = QDir::cleanPath(ruta);
    if (QFileInfo(carpeta).isDir()) return true;
    QDir().mkpath(QFileInfo(carpeta).path());
    // Made with its mode at once: never a moment open to others.
    if (::mkdir(QFile::encodeName(carpeta).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(carpeta).isDir();
}

QString CarpetaEscrituraPrograma() {
    const QString programa = plataforma::CarpetaPrograma();
    if (SePuedeEscribir(programa)) return programa;
    const QString usuario = CarpetaDatosUsuario();
    CrearCarpetaPrivada(usuario);
    return usuario;
}

QString RutaEscrituraPrograma(const QString& nombre) {
    return QDir(CarpetaEscrituraPrograma()).filePath(nombre);
}

QString RutaLecturaPrograma(const QString& nombre) {
    const QString programa = Existente(plataforma::CarpetaPrograma(), nombre);
    if (!programa.isEmpty() && Legible(programa)) return programa;
    const QString usuario = Existente(CarpetaDatosUsuario(), nombre);
    if (!usuario.isEmpty()) return usuario;
    if (programa.isEmpty()) return RutaEscrituraPrograma(nombre);
    // Another user's file in a shared program folder: this user keeps a file of his own.
    CrearCarpetaPrivada(CarpetaDatosUsuario());
    return QDir(CarpetaDatosUsuario()).filePath(nombre);
}

QString RutaEscrituraCompartida(const QString& nombre) {
    const QString programa = Presente(plataforma::CarpetaPrograma(), nombre);
    const QString usuario = Existente(CarpetaDatosUsuario(), nombre);
    if (programa.isEmpty()) return usuario.isEmpty() ? RutaEscrituraPrograma(nombre) : usuario;
    struct stat st {};
    struct stat carpeta {};
    // Only the owner's own new file keeps both owner and mode, and only a folder that takes
    // new files lets it be placed. Its group is the one a new file there gets (the folder's
    // in a set-group-ID folder): a group of readers would lose the file.
    const bool propio =
        ::lstat(QFile::encodeName(programa).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() &&
        ::stat(QFile::encodeName(plataforma::CarpetaPrograma()).constData(), &carpeta) == 0 &&
        st.st_gid == ((carpeta.st_mode & S_ISGID) ? carpeta.st_gid : ::getegid());
    if (propio && Legible(programa) && SePuedeEscribir(plataforma::CarpetaPrograma()))
        return programa;
    if (!usuario.isEmpty()) return usuario;
    CrearCarpetaPrivada(CarpetaDatosUsuario());
    return QDir(CarpetaDatosUsuario()).filePath(nombre);
}

QStringList RutasLecturaCompartida(const QString& nombre) {
    QStringList rutas;
    const QString programa = Presente(plataforma::CarpetaPrograma(), nombre);
    const QString usuario = Existente(CarpetaDatosUsuario(), nombre);
    // A link or FIFO someone put there is never this user's registry: beside his own file it
    // is passed over (reading it could only fail and hide his own); alone, its reader says
    // what it is.
    const bool regular = ClaseDeRuta(programa) == ClaseRuta::Regular;
    if (!programa.isEmpty() && Legible(programa) && (regular || usuario.isEmpty()))
        rutas += programa;
    if (!usuario.isEmpty() && QFileInfo(usuario) != QFileInfo(programa)) rutas += usuario;
    return rutas;
}

QStringList ArchivosPropiosPrograma() {
    return {QStringLiteral("consultas.qvx"), QStringLiteral("BASES.TXT"),
            QStringLiteral("CONSULTASLEN.QVX")};
}

int LimpiarIntermediosPrograma() {
    int quitados = 0;
    for (const QString& carpeta : {plataforma::CarpetaPrograma(), CarpetaDatosUsuario()})
        for (const QString& nombre : ArchivosPropiosPrograma()) {
            // Intermediate files carry the name as the file has it, in its letter case.
            const QString ruta = Existente(carpeta, nombre);
            quitados += LimpiarIntermedios(ruta.isEmpty() ? QDir(carpeta).filePath(nombre) : ruta);
        }
    for (const char* nombre : {"formularios", "vista-previa"})
        quitados += LimpiarIntermedios(RutaAjustesUsuario(QString::fromLatin1(nombre)));
    return quitados;
}

} // namespace util
