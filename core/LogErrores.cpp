#include "core/LogErrores.h"

#include "core/TextoUtil.h"
#include "platform/ui/Avisos.h"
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
bool EscribirTodo(int fd, const QByteArray& datos) {
    const char* p = datos.constData();
    qsizetype resto = datos.size();
    while (resto > 0) {
        const ssize_t n = ::write(fd, p, size_t(resto));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        resto -= n;
    }
    return true;
}

// A log in a folder others can write to: a link, a FIFO or a file of another user planted
// at the path is refused; a new file is readable by its owner only.
bool AgregarSinSeguirEnlaces(const QString& ruta, const QByteArray& datos) {
    const int fd = ::open(QFile::encodeName(ruta).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    ok = ok && EscribirTodo(fd, datos);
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
        QDir().mkpath(QFileInfo(propia).path());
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
