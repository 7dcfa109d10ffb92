#pragma once
// A small file system of its own for the tests of full disks and read-only folders: a tmpfs
// of a given size mounted on a fresh folder, unmounted and removed when the object ends.
// Mounting needs root (as in CI); elsewhere Montado() is false and the test skips itself with
// SALTAR_SIN_DISCO. Also the special files those tests plant, made with the system calls.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pruebas {

class DiscoPequeno {
public:
    explicit DiscoPequeno(qint64 bytes = 256 * 1024) {
        if (!base_.isValid()) return;
        const QByteArray opciones = "size=" + QByteArray::number(bytes) + ",mode=0755";
        montado_ = ::mount("tmpfs", Nativa(base_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           opciones.constData()) == 0;
        if (!montado_) motivo_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~DiscoPequeno() {
        if (montado_ && ::umount2(Nativa(base_.path()).constData(), 0) != 0)
            ::umount2(Nativa(base_.path()).constData(), MNT_DETACH);
    }
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool Montado() const { return montado_; }
    QString Motivo() const { return motivo_; }
    QString Ruta() const { return base_.path(); }
    QString Archivo(const QString& nombre) const { return QDir(base_.path()).filePath(nombre); }

    // Fills the file system, leaving `libres` bytes (whole pages) for whatever comes next.
    void Llenar(qint64 libres = 0) {
        const QByteArray ruta = Nativa(Archivo(QStringLiteral(".relleno")));
        const int fd = ::open(ruta.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray bloque(64 * 1024, 'x');
        qint64 escritos = 0;
        for (;;) {
            const ssize_t n = ::write(fd, bloque.constData(), size_t(bloque.size()));
            if (n <= 0) break;
            escritos += n;
        }
        // Pages one byte at a time: the remainder of a block that did not fit.
        while (::write(fd, "x", 1) == 1)
            ++escritos;
        if (libres > 0) {
            ASSERT_EQ(::ftruncate(fd, std::max<qint64>(0, escritos - libres)), 0);
        }
        ::close(fd);
    }

    // The file system becomes read-only (or writable again).
    bool SoloLectura(bool si = true) {
        return ::mount(nullptr, Nativa(base_.path()).constData(), nullptr,
                       MS_REMOUNT | MS_NOSUID | MS_NODEV | (si ? MS_RDONLY : 0), nullptr) == 0;
    }

    // Names in the folder besides the filler: what a failed write may have left behind.
    QStringList Nombres() const {
        QStringList nombres =
            QDir(base_.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        nombres.removeAll(QStringLiteral(".relleno"));
        return nombres;
    }

    static QByteArray Nativa(const QString& ruta) { return QFile::encodeName(ruta); }

private:
    QTemporaryDir base_;
    bool montado_ = false;
    QString motivo_;
};

// Special files, made the way anyone could plant them.
inline bool CrearFifo(const QString& ruta) {
    return ::mkfifo(QFile::encodeName(ruta).constData(), 0600) == 0;
}
inline bool CrearEnlace(const QString& destino, const QString& ruta) {
    return ::symlink(QFile::encodeName(destino).constData(), QFile::encodeName(ruta).constData()) ==
           0;
}
inline bool EsEnlace(const QString& ruta) {
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}
inline bool EsFifo(const QString& ruta) {
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The whole content of a file, or a null array when it cannot be read (never waits on a FIFO).
inline QByteArray Contenido(const QString& ruta) {
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return QByteArray();
    QByteArray datos("");
    char bloque[65536];
    ssize_t n;
    while ((n = ::read(fd, bloque, sizeof bloque)) > 0)
        datos.append(bloque, n);
    ::close(fd);
    return datos;
}

inline bool Escribir(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size();
}

} // namespace pruebas

// Skips the running test where this machine does not let it mount its small disk.
#define SALTAR_SIN_DISCO(disco)                                                                    \
    do {                                                                                           \
        if (!(disco).Montado())                                                                    \
            GTEST_SKIP() << "needs root to mount a small tmpfs for full-disk and read-only "       \
                            "conditions (mount: "                                                  \
                         << (disco).Motivo().toStdString() << ")";                                 \
    } while (0)
