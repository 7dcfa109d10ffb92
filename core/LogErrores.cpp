#include "core/LogErrores.h"

#include "core/TextoUtil.h"
#include "platform/ui/Avisos.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/ArchivosPrograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Another copy's line is waited for this long at most; a log never holds the program up.
constexpr int kEsperaLogMs = 1000;

// Appends the record whole or not at all. A disk that fills takes part of it: that part is
// taken back, so no cut record is left for the next one to run into.
bool AgregarRegistro(int fd, QByteArray datos) {
    // The copies of the program append one at a time, so the part taken back is this
    // record's only. A lock that cannot be had is gone on without.
    const bool bloqueado = util::BloquearConEspera(fd, kEsperaLogMs) == 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    // A record cut by a power failure ends where this one begins otherwise.
    char ultimo = '\n';
    if (st.st_size > 0 && ::pread(fd, &ultimo, 1, st.st_size - 1) == 1 && ultimo != '\n')
        datos.prepend("\r\n");
    const char* p = datos.constData();
    qsizetype resto = datos.size();
    off_t inicio = -1; // where the record's first byte went
    while (resto > 0) {
        const ssize_t n = ::write(fd, p, size_t(resto));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (inicio < 0) inicio = ::lseek(fd, 0, SEEK_CUR) - n;
        p += n;
        resto -= n;
    }
    if (resto == 0) return true;
    if (inicio >= 0) {
        // Unlocked, another program may have appended after the part: then it stays.
        const off_t fin = ::lseek(fd, 0, SEEK_CUR);
        if (bloqueado || (::fstat(fd, &st) == 0 && st.st_size == fin)) {
            [[maybe_unused]] const int r = ::ftruncate(fd, inicio);
        }
    }
    return false;
}

// A log in a folder others can write to: a link, a FIFO or a file of another user planted
// at the path is refused; a new file is readable by its owner only.
bool AgregarSinSeguirEnlaces(const QString& ruta, const QByteArray& datos) {
    // Read too, to see how the last record ends; a file this user may only write is
    // appended to all the same.
    const QByteArray nativa = QFile::encodeName(ruta);
    const int banderas = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(nativa.constData(), O_RDWR | banderas, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EACCES)
        fd = ::open(nativa.constData(), O_WRONLY | banderas, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    ok = ok && (datos.isEmpty() || AgregarRegistro(fd, datos));
    ok = (::close(fd) == 0) && ok;
    return ok;
}
#endif

// A text that cannot start a second line of the log: what could is written as an escape.
QString UnaLinea(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\r')
            r += QStringLiteral("\\r");
        else if (u == u'\n')
            r += QStringLiteral("\\n");
        else if (u < 0x20 || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029)
            r += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            r += c;
    }
    return r;
}
} // namespace

QString PalabraRespuesta(int boton) {
    switch (boton) {
    case plataforma::vbRetry:
        return QStringLiteral("Reintentar");
    case plataforma::vbIgnore:
        return QStringLiteral("Ignorar");
    case plataforma::vbAbort:
        return QStringLiteral("Abortar");
    case plataforma::vbCancel:
        return QStringLiteral("Cancelar");
    case plataforma::vbYes:
        return QStringLiteral("Sí");
    case plataforma::vbNo:
        return QStringLiteral("No");
    default:
        return QString();
    }
}

QString LineaLogErrores(const QDateTime& momento, const QString& rutina, const QString& mensaje,
                        int boton) {
    const QString parteRutina = rutina.isNull() ? QString() : QStringLiteral(" - ") + rutina;
    QString texto = RecortarBlancos(mensaje);
    if (texto.size() > LargoMaximoMensajeLog)
        texto = texto.left(LargoMaximoMensajeLog) + QStringLiteral(" […]");
    return momento.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ") +
           UnaLinea(RecortarBlancos(parteRutina.left(LargoMaximoMensajeLog))) +
           QStringLiteral(" Mensaje ") + UnaLinea(texto) + QStringLiteral(" Respondió : ") +
           PalabraRespuesta(boton) + QStringLiteral("\r\n");
}

QString RutaLogUsuario(const QString& ruta) {
    const QString nombre = QFileInfo(ruta).fileName();
    return QDir(util::CarpetaDatosUsuario())
        .filePath(nombre.isEmpty() ? QStringLiteral("QVERR.LOG") : nombre);
}

bool AgregarAlLog(const QString& ruta, const QString& linea) {
    try {
        const QByteArray datos = linea.toUtf8();
#ifdef Q_OS_UNIX
        if (AgregarSinSeguirEnlaces(ruta, datos)) return true;
        // A shared log this user may not write (another user's, a planted link or FIFO, a
        // folder gone): the line goes to the user's own log instead of being lost.
        const QString propia = RutaLogUsuario(ruta);
        if (QFileInfo(propia).absoluteFilePath() == QFileInfo(ruta).absoluteFilePath())
            return false;
        util::CrearCarpetaPrivada(QFileInfo(propia).path());
        return AgregarSinSeguirEnlaces(propia, datos);
#else
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        const bool ok = archivo.write(datos) == datos.size();
        archivo.close();
        return ok;
#endif
    } catch (...) {
        return false;
    }
}
