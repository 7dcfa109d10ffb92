#include "platform/util/ArchivoSeguro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

namespace {

QByteArray Nativa(const QString& ruta) {
    return QFile::encodeName(ruta);
}

QString Mostrada(const QString& ruta) {
    return QDir::toNativeSeparators(ruta);
}

QString CarpetaDe(const QString& ruta) {
    return QFileInfo(ruta).absolutePath();
}

// The operator reads Spanish; the system's own texts are English.
QString Motivo(int numero, const QString& ruta, bool escritura = true) {
    switch (numero) {
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco de la carpeta %1")
            .arg(Mostrada(CarpetaDe(ruta)));
    case EDQUOT:
        return QStringLiteral("se agotó la cuota de disco en la carpeta %1")
            .arg(Mostrada(CarpetaDe(ruta)));
    case EROFS:
        return QStringLiteral("la carpeta %1 es de solo lectura").arg(Mostrada(CarpetaDe(ruta)));
    case EACCES:
    case EPERM:
        if (!escritura) return QStringLiteral("no hay permiso para leerlo");
        return QStringLiteral("no hay permiso para escribir en la carpeta %1")
            .arg(Mostrada(CarpetaDe(ruta)));
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la carpeta %1 no existe").arg(Mostrada(CarpetaDe(ruta)));
    case EIO:
        return QStringLiteral("error de lectura o escritura del disco");
    case EFBIG:
        return QStringLiteral("el archivo supera el tamaño que admite el disco");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    default:
        return QString::fromLocal8Bit(std::strerror(numero));
    }
}

} // namespace

QString MotivoSistema(int numero, const QString& ruta) {
    return Motivo(numero, ruta);
}

namespace {

QString Clase(mode_t modo) {
    if (S_ISLNK(modo)) return QStringLiteral("un enlace simbólico");
    if (S_ISFIFO(modo)) return QStringLiteral("una FIFO");
    if (S_ISDIR(modo)) return QStringLiteral("una carpeta");
    if (S_ISSOCK(modo)) return QStringLiteral("un socket");
    if (S_ISCHR(modo) || S_ISBLK(modo)) return QStringLiteral("un dispositivo");
    return QStringLiteral("un archivo especial");
}

QString NoComun(const QString& verbo, const QString& ruta, mode_t modo) {
    return QStringLiteral("No se puede %1 %2: es %3; el programa solo usa archivos comunes")
        .arg(verbo, Mostrada(ruta), Clase(modo));
}

QString NoComunEscritura(const QString& ruta, mode_t modo) {
    return NoComun(QStringLiteral("escribir el archivo"), ruta, modo);
}

bool EscribirTodo(int fd, const char* p, qint64 resto, int& numero) {
    while (resto > 0) {
        const ssize_t n = ::write(fd, p, size_t(resto));
        if (n < 0) {
            if (errno == EINTR) continue;
            numero = errno;
            return false;
        }
        if (n == 0) {
            numero = EIO;
            return false;
        }
        p += n;
        resto -= n;
    }
    return true;
}

// The intermediate file's device: it writes through the descriptor and keeps the first
// failure, so a writer that never checks (the PDF writer) cannot hide one. Small writes are
// gathered, so a writer of many small pieces costs few system calls.
class DispositivoDescriptor : public QIODevice {
public:
    explicit DispositivoDescriptor(int fd) : fd_(fd) { open(QIODevice::WriteOnly); }
    // The first failure's system error number; 0 while every write went through.
    int Fallo() const { return fallo_; }
    bool isSequential() const override { return true; }
    // Writes what is gathered; false after any failure.
    bool Vaciar() {
        if (fallo_ == 0 && !pendiente_.isEmpty() &&
            !EscribirTodo(fd_, pendiente_.constData(), pendiente_.size(), fallo_))
            setErrorString(QString::fromLocal8Bit(std::strerror(fallo_)));
        pendiente_.clear();
        return fallo_ == 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* datos, qint64 largo) override {
        if (fallo_ != 0) return -1;
        pendiente_.append(datos, qsizetype(largo));
        if (pendiente_.size() >= kBloque && !Vaciar()) return -1;
        return largo;
    }

private:
    static constexpr qsizetype kBloque = 64 * 1024;
    int fd_;
    int fallo_ = 0;
    QByteArray pendiente_;
};

} // namespace

// ---- Reading ---------------------------------------------------------------------------------

LecturaArchivo LeerArchivoPropio(const QString& ruta, qint64 limite) {
    LecturaArchivo r;
    const int fd = ::open(Nativa(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int numero = errno;
        if (numero == ENOENT || numero == ENOTDIR) return r;
        struct stat st {};
        if (numero == ELOOP ||
            (::lstat(Nativa(ruta).constData(), &st) == 0 && !S_ISREG(st.st_mode))) {
            r.estado = LecturaArchivo::Estado::NoRegular;
            r.error = NoComun(QStringLiteral("leer"), ruta, numero == ELOOP ? S_IFLNK : st.st_mode);
            return r;
        }
        r.estado = LecturaArchivo::Estado::Fallo;
        r.error = QStringLiteral("No se puede leer %1: %2")
                      .arg(Mostrada(ruta), Motivo(numero, ruta, false));
        return r;
    }
    struct Cierre {
        int fd;
        ~Cierre() { ::close(fd); }
    } cierre{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int numero = errno;
        r.estado = LecturaArchivo::Estado::Fallo;
        r.error = QStringLiteral("No se puede leer %1: %2")
                      .arg(Mostrada(ruta), Motivo(numero, ruta, false));
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.estado = LecturaArchivo::Estado::NoRegular;
        r.error = NoComun(QStringLiteral("leer"), ruta, st.st_mode);
        return r;
    }
    const auto excesivo = [&] {
        r.estado = LecturaArchivo::Estado::Excesivo;
        r.datos.clear();
        r.error = QStringLiteral("No se puede leer %1: ocupa más de %2 KB, demasiado para un "
                                 "archivo del programa")
                      .arg(Mostrada(ruta))
                      .arg(limite / 1024);
        return r;
    };
    if (st.st_size > limite) return excesivo();
    // The file may grow while it is read: never more than the limit and one byte.
    r.datos.resize(qsizetype(st.st_size) + 1);
    qint64 leidos = 0;
    for (;;) {
        if (leidos == r.datos.size()) {
            if (leidos > limite) return excesivo();
            r.datos.resize(qsizetype(std::min<qint64>(limite + 1, leidos * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, r.datos.data() + leidos, size_t(r.datos.size() - leidos));
        if (n < 0) {
            const int numero = errno;
            if (numero == EINTR) continue;
            r.estado = LecturaArchivo::Estado::Fallo;
            r.datos.clear();
            r.error = QStringLiteral("No se puede leer %1: %2")
                          .arg(Mostrada(ruta), Motivo(numero, ruta, false));
            return r;
        }
        if (n == 0) break;
        leidos += n;
    }
    if (leidos > limite) return excesivo();
    r.datos.truncate(qsizetype(leidos));
    r.estado = LecturaArchivo::Estado::Leido;
    return r;
}

ClaseRuta ClaseDeRuta(const QString& ruta) {
    struct stat st {};
    if (::lstat(Nativa(ruta).constData(), &st) != 0) return ClaseRuta::Ninguna;
    if (S_ISLNK(st.st_mode)) return ClaseRuta::Enlace;
    return S_ISREG(st.st_mode) ? ClaseRuta::Regular : ClaseRuta::Otra;
}

QString NombreNumerado(const QString& ruta, int n) {
    if (n <= 1) return ruta;
    const QFileInfo info(ruta);
    const QString sufijo = info.suffix();
    const QString base = sufijo.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString nombre = QStringLiteral("%1 (%2)").arg(base).arg(n) +
                           (sufijo.isEmpty() ? QString() : QLatin1Char('.') + sufijo);
    return QDir(info.path()).filePath(nombre);
}

// ---- Writing ---------------------------------------------------------------------------------

struct EscrituraArchivo::Datos {
    QString destino;
    Opciones opciones;
    QString intermedio;
    QString escrita;
    QString error;
    int fd = -1;
    bool existia = false;
    struct stat anterior {};
    std::unique_ptr<DispositivoDescriptor> dispositivo;

    void Fallar(int numero, const QString& ruta) {
        error = QStringLiteral("No se puede escribir el archivo %1: %2")
                    .arg(Mostrada(destino), Motivo(numero, ruta));
        if (existia) error += QStringLiteral(". El archivo anterior queda como estaba");
    }
    void Descartar() {
        dispositivo.reset();
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!intermedio.isEmpty()) ::unlink(Nativa(intermedio).constData());
        intermedio.clear();
    }
};

EscrituraArchivo::EscrituraArchivo(const QString& destino)
    : EscrituraArchivo(destino, Opciones{}) {}

EscrituraArchivo::EscrituraArchivo(const QString& destino, const Opciones& opciones)
    : d_(std::make_unique<Datos>()) {
    d_->destino = QFileInfo(destino).absoluteFilePath();
    d_->opciones = opciones;
}

EscrituraArchivo::~EscrituraArchivo() {
    if (d_->escrita.isEmpty()) d_->Descartar();
}

bool EscrituraArchivo::Abrir() {
    Datos& d = *d_;
    if (d.fd >= 0) return true;
    d.error.clear();
    const QByteArray destino = Nativa(d.destino);
    if (::lstat(destino.constData(), &d.anterior) == 0) {
        // A name already taken is no concern of a write that keeps earlier files.
        if (d.opciones.destino == Destino::Reemplazar) {
            if (!S_ISREG(d.anterior.st_mode)) {
                d.error = NoComunEscritura(d.destino, d.anterior.st_mode);
                return false;
            }
            d.existia = true;
        }
    } else if (errno != ENOENT) {
        d.Fallar(errno, d.destino);
        return false;
    }

    const QString carpeta = CarpetaDe(d.destino);
    const mode_t modo = d.opciones.soloDueno ? 0600 : 0666;
    const int banderas = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (!d.opciones.nombreIntermedio.isEmpty()) {
        d.intermedio = QDir(carpeta).filePath(d.opciones.nombreIntermedio);
        const QByteArray nativo = Nativa(d.intermedio);
        struct stat st {};
        // A leftover, or a link planted to redirect the write: removed, never written through.
        if (::lstat(nativo.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                d.error = NoComunEscritura(d.intermedio, st.st_mode);
                d.intermedio.clear();
                return false;
            }
            ::unlink(nativo.constData());
        }
        d.fd = ::open(nativo.constData(), banderas, modo);
        if (d.fd < 0) {
            d.Fallar(errno, d.intermedio);
            d.intermedio.clear();
            return false;
        }
    } else {
        const QString prefijo =
            QStringLiteral(".%1.").arg(QFileInfo(d.destino).fileName().left(100));
        for (int intento = 0; intento < 100 && d.fd < 0; ++intento) {
            const QString candidato = QDir(carpeta).filePath(
                prefijo + QString::number(QRandomGenerator::global()->generate64(), 36));
            d.fd = ::open(Nativa(candidato).constData(), banderas, modo);
            if (d.fd >= 0) {
                d.intermedio = candidato;
            } else if (errno != EEXIST) {
                d.Fallar(errno, d.destino);
                return false;
            }
        }
        if (d.fd < 0) {
            d.Fallar(EEXIST, d.destino);
            return false;
        }
    }
    if (d.opciones.soloDueno) {
        ::fchmod(d.fd, 0600);
    } else if (d.existia) {
        // A replaced file keeps its mode and, where allowed, its owner.
        ::fchmod(d.fd, d.anterior.st_mode & 07777);
        if (d.anterior.st_uid != ::geteuid()) {
            [[maybe_unused]] const int r = ::fchown(d.fd, d.anterior.st_uid, d.anterior.st_gid);
        }
    }
    d.dispositivo = std::make_unique<DispositivoDescriptor>(d.fd);
    return true;
}

QIODevice& EscrituraArchivo::Dispositivo() {
    return *d_->dispositivo;
}

QString EscrituraArchivo::RutaIntermedia() const {
    return d_->intermedio;
}

bool EscrituraArchivo::Escribir(const QByteArray& datos) {
    Datos& d = *d_;
    if (d.fd < 0) return false;
    if (d.dispositivo->write(datos) != datos.size()) {
        d.Fallar(d.dispositivo->Fallo() ? d.dispositivo->Fallo() : EIO, d.destino);
        return false;
    }
    return true;
}

bool EscrituraArchivo::Terminar() {
    Datos& d = *d_;
    if (d.fd < 0) {
        if (d.error.isEmpty()) d.Fallar(EBADF, d.destino);
        return false;
    }
    const auto fallar = [&](int numero) {
        d.Fallar(numero, d.destino);
        d.Descartar();
        return false;
    };
    if (!d.dispositivo->Vaciar()) return fallar(d.dispositivo->Fallo());
    // A file system reports some failures (a full disk among them) only when the data
    // reaches it.
    if (::fsync(d.fd) != 0 && errno != EINVAL && errno != EROFS) return fallar(errno);
    d.dispositivo.reset();
    const int fd = d.fd;
    d.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return fallar(errno);

    const QByteArray intermedio = Nativa(d.intermedio);
    if (d.opciones.destino == Destino::Reemplazar) {
        if (::rename(intermedio.constData(), Nativa(d.destino).constData()) != 0)
            return fallar(errno);
        d.escrita = d.destino;
    } else {
        // The first free name: a hard link fails rather than replace what is there.
        for (int n = 1; n <= 10000 && d.escrita.isEmpty(); ++n) {
            const QString candidato = NombreNumerado(d.destino, n);
            const QByteArray nativo = Nativa(candidato);
            if (::link(intermedio.constData(), nativo.constData()) == 0) {
                ::unlink(intermedio.constData());
                d.escrita = candidato;
                break;
            }
            if (errno == EEXIST) continue;
            if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return fallar(errno);
            // A file system without hard links: look, then rename.
            struct stat st {};
            if (::lstat(nativo.constData(), &st) == 0) continue;
            if (::rename(intermedio.constData(), nativo.constData()) != 0) return fallar(errno);
            d.escrita = candidato;
        }
        if (d.escrita.isEmpty()) return fallar(EEXIST);
    }
    d.intermedio.clear();
    // The rename itself reaches the disk with the folder.
    const int carpeta =
        ::open(Nativa(CarpetaDe(d.escrita)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta >= 0) {
        ::fsync(carpeta);
        ::close(carpeta);
    }
    return true;
}

QString EscrituraArchivo::Fallar(int numero) {
    d_->Fallar(numero, d_->destino);
    d_->Descartar();
    return d_->error;
}

QString EscrituraArchivo::RutaEscrita() const {
    return d_->escrita;
}

QString EscrituraArchivo::Error() const {
    return d_->error;
}

bool EscribirArchivoPropio(const QString& ruta, const QByteArray& datos, QString* error,
                           bool soloDueno) {
    EscrituraArchivo::Opciones opciones;
    opciones.soloDueno = soloDueno;
    EscrituraArchivo archivo(ruta, opciones);
    if (archivo.Abrir() && archivo.Escribir(datos) && archivo.Terminar()) return true;
    if (error) *error = archivo.Error();
    return false;
}

bool AgregarArchivoPropio(const QString& ruta, const QByteArray& datos, QString* error,
                          bool soloDueno, qint64 limite) {
    const LecturaArchivo presente = LeerArchivoPropio(ruta, limite);
    if (!presente.Leido() && presente.estado != LecturaArchivo::Estado::NoExiste) {
        if (error) *error = presente.error;
        return false;
    }
    QByteArray contenido = presente.datos;
    if (!contenido.isEmpty() && !contenido.endsWith('\n')) contenido += "\r\n";
    contenido += datos;
    return EscribirArchivoPropio(ruta, contenido, error, soloDueno);
}

} // namespace util
