#include "platform/util/ArchivoSeguro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace util {

namespace detalle {

LlamadasSistema SistemaReal() {
    LlamadasSistema s;
    s.flock = [](int fd, int operacion) { return ::flock(fd, operacion); };
    s.renameat2 = [](int desde, const char* origen, int hacia, const char* destino,
                     unsigned banderas) {
        return ::renameat2(desde, origen, hacia, destino, banderas);
    };
    s.link = [](const char* origen, const char* destino) { return ::link(origen, destino); };
    s.fsync = [](int fd) { return ::fsync(fd); };
    return s;
}

LlamadasSistema& Sistema() {
    static LlamadasSistema sistema = SistemaReal();
    return sistema;
}

} // namespace detalle

namespace {

using Flock = std::function<int(int, int)>;

// flock, again when a signal broke in; 0 or the error number.
int FlockSinInterrupcion(const Flock& flock, int fd, int operacion) {
    for (;;) {
        if (flock(fd, operacion) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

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

// ---- Intermediate files ----------------------------------------------------------------------

namespace {

constexpr int kLargoMarca = 13; // a 64-bit number in base 36
// Between the target's name and the mark: no name a user gives a copy of a file ends so.
constexpr char kSenalIntermedio[] = ".guardando-";
constexpr qsizetype kLargoSenal = sizeof kSenalIntermedio - 1;
// The most bytes a UTF-8 character has after its first.
constexpr qsizetype kColaCaracter = 3;

QByteArray MarcaNueva() {
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36)
        .rightJustified(kLargoMarca, '0');
}

// The longest file name the folder's file system takes, in bytes.
int LimiteNombre(const QString& carpeta) {
    const long limite = ::pathconf(Nativa(carpeta).constData(), _PC_NAME_MAX);
    return limite > 0 && limite <= 65535 ? int(limite) : NAME_MAX;
}

QByteArray NombreNativo(const QString& ruta) {
    return Nativa(QFileInfo(ruta).fileName());
}

bool MismoArchivo(int fd, const QByteArray& ruta) {
    struct stat abierto {
    }, nombrado{};
    return ::fstat(fd, &abierto) == 0 && ::lstat(ruta.constData(), &nombrado) == 0 &&
           abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

} // namespace

namespace detalle {

QByteArray NombreIntermedio(const QByteArray& destino, const QByteArray& marca, int limite) {
    const qsizetype fijo = 1 + kLargoSenal + marca.size();
    qsizetype largo = destino.size();
    if (fijo + largo > limite) {
        largo = std::max<qsizetype>(0, limite - fijo);
        // Cut between characters, so the name stays text a file manager shows.
        while (largo > 0 && (uchar(destino[largo]) & 0xC0) == 0x80)
            --largo;
    }
    return '.' + destino.left(largo) + kSenalIntermedio + marca;
}

bool EsNombreIntermedio(const QByteArray& nombre, const QByteArray& destino, int limite) {
    const qsizetype fijo = 1 + kLargoSenal + kLargoMarca;
    if (nombre.size() <= fijo || !nombre.startsWith('.')) return false;
    const qsizetype largo = nombre.size() - fijo;
    if (nombre.mid(1 + largo, kLargoSenal) != kSenalIntermedio) return false;
    for (qsizetype i = nombre.size() - kLargoMarca; i < nombre.size(); ++i) {
        const char c = nombre[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    }
    const QByteArray parte = nombre.mid(1, largo);
    if (parte == destino) return true;
    // The target's name cut to fit the folder's limit, between characters or inside one.
    return largo < destino.size() && destino.startsWith(parte) &&
           nombre.size() + kColaCaracter >= limite;
}

} // namespace detalle

int LimpiarIntermedios(const QString& ruta) {
    const QString carpeta = CarpetaDe(QFileInfo(ruta).absoluteFilePath());
    const QByteArray destino = NombreNativo(ruta);
    const int limite = LimiteNombre(carpeta);
    // Names are taken as the bytes they are: one cut inside a character is no valid text.
    const QByteArray carpetaNativa = Nativa(carpeta) + '/';
    DIR* dir = ::opendir(carpetaNativa.constData());
    if (!dir) return 0;
    QList<QByteArray> candidatos;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray nombre(e->d_name);
        if (detalle::EsNombreIntermedio(nombre, destino, limite)) candidatos += nombre;
    }
    ::closedir(dir);
    int quitados = 0;
    for (const QByteArray& nombre : candidatos) {
        const QByteArray nativo = carpetaNativa + nombre;
        const int fd = ::open(nativo.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // A link or FIFO at such a name is no writer's: it goes, never followed.
            struct stat st {};
            if (::lstat(nativo.constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
                !S_ISDIR(st.st_mode) && ::unlink(nativo.constData()) == 0)
                ++quitados;
            continue;
        }
        struct stat st {};
        // A live writer holds its file locked; the name still naming the same file means no
        // writer renamed it in the meantime.
        // Where the file system keeps no locks, a live writer's file cannot be told from a
        // dead one's: it stays.
        if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) &&
            FlockSinInterrupcion(detalle::Sistema().flock, fd, LOCK_EX | LOCK_NB) == 0 &&
            MismoArchivo(fd, nativo) && ::unlink(nativo.constData()) == 0)
            ++quitados;
        ::close(fd);
    }
    return quitados;
}

// ---- Folder lock ---------------------------------------------------------------------------

namespace {

// The kernel's waits for locks under way in threads of their own: one per locked file at
// most, however many waits were given up while its holder keeps it.
struct Esperas {
    struct Espera {
        bool terminada = false;
        int numero = 0;
    };
    std::mutex mutex;
    std::condition_variable fin;
    std::map<std::pair<dev_t, ino_t>, std::shared_ptr<Espera>> pendientes;
    pid_t proceso = ::getpid();
};

// Never destroyed: a wait given up may end after the program's own objects are gone.
Esperas& EsperasEnCurso() {
    static Esperas* const esperas = new Esperas;
    return *esperas;
}

} // namespace

int BloquearConEspera(int fd, int esperaMs) {
    const Flock flock = detalle::Sistema().flock;
    int numero = FlockSinInterrupcion(flock, fd, LOCK_EX | LOCK_NB);
    if (numero != EWOULDBLOCK || esperaMs <= 0) return numero;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return EWOULDBLOCK;
    const auto clave = std::make_pair(st.st_dev, st.st_ino);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    Esperas& esperas = EsperasEnCurso();
    std::unique_lock<std::mutex> cerrojo(esperas.mutex);
    // A child made by fork has none of its parent's threads.
    if (esperas.proceso != ::getpid()) {
        esperas.pendientes.clear();
        esperas.proceso = ::getpid();
    }
    for (;;) {
        const auto pendiente = esperas.pendientes.find(clave);
        if (pendiente != esperas.pendientes.end()) {
            // A wait for this lock is under way (one given up, most likely): its end is
            // waited for, and the lock tried again, rather than a thread more left waiting.
            const std::shared_ptr<Esperas::Espera> otra = pendiente->second;
            if (!esperas.fin.wait_until(cerrojo, limite, [&] { return otra->terminada; }))
                return EWOULDBLOCK;
            cerrojo.unlock();
            numero = FlockSinInterrupcion(flock, fd, LOCK_EX | LOCK_NB);
            cerrojo.lock();
            if (numero != EWOULDBLOCK) return numero;
            continue;
        }
        // The kernel's own wait lets the waiters of a busy folder take turns, where polling
        // would starve them; it runs in a thread of its own so that it can be given up. The
        // thread's descriptor shares `fd`'s open file, so the lock it gets is `fd`'s; a
        // thread given up ends when the holder lets go, and closing its descriptor then
        // leaves nothing held.
        const int copia = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copia < 0) return EWOULDBLOCK;
        const auto espera = std::make_shared<Esperas::Espera>();
        esperas.pendientes[clave] = espera;
        try {
            std::thread([espera, copia, flock, clave] {
                const int n = FlockSinInterrupcion(flock, copia, LOCK_EX);
                Esperas& todas = EsperasEnCurso();
                const std::lock_guard<std::mutex> cerrojo(todas.mutex);
                // Closed before anyone is told: a wait given up holds nothing by then.
                ::close(copia);
                espera->terminada = true;
                espera->numero = n;
                const auto propia = todas.pendientes.find(clave);
                if (propia != todas.pendientes.end() && propia->second == espera)
                    todas.pendientes.erase(propia);
                todas.fin.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            esperas.pendientes.erase(clave);
            ::close(copia);
            return EWOULDBLOCK;
        }
        if (esperas.fin.wait_until(cerrojo, limite, [&] { return espera->terminada; }))
            return espera->numero;
        return EWOULDBLOCK;
    }
}

BloqueoCarpeta::BloqueoCarpeta(const QString& ruta, int esperaMs) : esperaMs_(esperaMs) {
    const QString carpeta = CarpetaDe(QFileInfo(ruta).absoluteFilePath());
    fd_ = ::open(Nativa(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    const int numero = BloquearConEspera(fd_, esperaMs);
    if (numero != 0) {
        ::close(fd_);
        fd_ = -1;
        ocupado_ = numero == EWOULDBLOCK;
    }
}

QString BloqueoCarpeta::MensajeOcupado(const QString& ruta) const {
    const QString espera =
        esperaMs_ > 0
            ? QStringLiteral(" (se esperó %1 segundos)")
                  .arg(QLocale(QLocale::Spanish, QLocale::Argentina).toString(esperaMs_ / 1000.0))
            : QString();
    return QStringLiteral("No se puede escribir el archivo %1: otro programa u otro usuario tiene "
                          "bloqueada la carpeta %2%3. No se cambió nada; vuelva a intentarlo más "
                          "tarde")
        .arg(Mostrada(QFileInfo(ruta).absoluteFilePath()),
             Mostrada(CarpetaDe(QFileInfo(ruta).absoluteFilePath())), espera);
}

BloqueoCarpeta::~BloqueoCarpeta() {
    if (fd_ >= 0) ::close(fd_);
}

// ---- Placing a finished file under a name never taken --------------------------------------

namespace detalle {

namespace {

bool Copiar(const QByteArray& intermedio, const QByteArray& destino, int* numero) {
    const int origen = ::open(intermedio.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (origen < 0) {
        *numero = errno;
        return false;
    }
    struct stat st {};
    ::fstat(origen, &st);
    const int fd = ::open(destino.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          st.st_mode & 07777);
    if (fd < 0) {
        *numero = errno;
        ::close(origen);
        return false;
    }
    int fallo = 0;
    char bloque[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(origen, bloque, sizeof bloque);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fallo = errno;
        if (n <= 0) break;
        if (!EscribirTodo(fd, bloque, n, fallo)) break;
    }
    if (fallo == 0 && detalle::Sistema().fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        fallo = errno;
    if (::close(fd) != 0 && fallo == 0 && errno != EINTR) fallo = errno;
    ::close(origen);
    if (fallo != 0) {
        // The name was made by this write: nobody else's file goes.
        ::unlink(destino.constData());
        *numero = fallo;
        return false;
    }
    ::unlink(intermedio.constData());
    return true;
}

} // namespace

bool ColocarSinReemplazar(const QString& intermedio, const QString& destino, Colocacion desde,
                          int* numero) {
    const QByteArray origen = Nativa(intermedio);
    const QByteArray final = Nativa(destino);
    if (desde == Colocacion::Renombrar) {
        if (Sistema().renameat2(AT_FDCWD, origen.constData(), AT_FDCWD, final.constData(),
                                RENAME_NOREPLACE) == 0)
            return true;
        // A taken name is EEXIST whatever else holds; the other refusals come from a file
        // system or kernel without the call, or from a sandbox's or security module's filter,
        // and the next way is tried. What it meets is the failure told.
        const int rechazo = errno;
        if (rechazo != EINVAL && rechazo != ENOSYS && rechazo != EOPNOTSUPP && rechazo != EPERM &&
            rechazo != EACCES) {
            *numero = rechazo;
            return false;
        }
        desde = Colocacion::Enlazar;
    }
    if (desde == Colocacion::Enlazar) {
        if (Sistema().link(origen.constData(), final.constData()) == 0) {
            ::unlink(origen.constData());
            return true;
        }
        // Refused by the file system, or by the same filter or module as the rename: the
        // copy comes next, and tells the folder's own fault if there is one.
        const int rechazo = errno;
        if (rechazo != EPERM && rechazo != EOPNOTSUPP && rechazo != EMLINK && rechazo != EACCES &&
            rechazo != ENOSYS) {
            *numero = rechazo;
            return false;
        }
    }
    return Copiar(origen, final, numero);
}

} // namespace detalle

// ---- Writing ---------------------------------------------------------------------------------

struct EscrituraArchivo::Datos {
    QString destino;
    Opciones opciones;
    QString intermedio;
    QString escrita;
    QString error;
    int fd = -1;
    int guarda = -1; // keeps the intermediate file's lock from the close to the rename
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
        if (!intermedio.isEmpty()) ::unlink(Nativa(intermedio).constData());
        intermedio.clear();
        if (fd >= 0) ::close(fd);
        fd = -1;
        Soltar();
    }
    void Soltar() {
        if (guarda >= 0) ::close(guarda);
        guarda = -1;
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
    LimpiarIntermedios(d.destino);

    const QString carpeta = CarpetaDe(d.destino);
    const mode_t modo = d.opciones.soloDueno ? 0600 : 0666;
    const int banderas = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const QByteArray carpetaNativa = Nativa(carpeta) + '/';
    const QByteArray nombre = NombreNativo(d.destino);
    const int limite = LimiteNombre(carpeta);
    for (int intento = 0; intento < 100 && d.fd < 0; ++intento) {
        const QByteArray nativo =
            carpetaNativa + detalle::NombreIntermedio(nombre, MarcaNueva(), limite);
        const int fd = ::open(nativo.constData(), banderas, modo);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            d.Fallar(errno, d.destino);
            return false;
        }
        // Locked while this write lives, never waiting: a cleaner that took the file between
        // its creation and the lock removes it (or removed it), and another name is tried;
        // what this write made goes either way. Where the file system keeps no locks, the
        // file is used unlocked: no cleaner can remove it then.
        const int bloqueo = FlockSinInterrupcion(detalle::Sistema().flock, fd, LOCK_EX | LOCK_NB);
        const bool mismo = MismoArchivo(fd, nativo);
        if (bloqueo == EWOULDBLOCK || !mismo) {
            if (mismo) ::unlink(nativo.constData());
            ::close(fd);
            continue;
        }
        d.fd = fd;
        d.intermedio = QFile::decodeName(nativo);
    }
    if (d.fd < 0) {
        d.Fallar(EEXIST, d.destino);
        return false;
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
    if (detalle::Sistema().fsync(d.fd) != 0 && errno != EINVAL && errno != EROFS)
        return fallar(errno);
    d.dispositivo.reset();
    d.guarda = ::dup(d.fd);
    const int fd = d.fd;
    d.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return fallar(errno);

    if (d.opciones.destino == Destino::Reemplazar) {
        if (::rename(Nativa(d.intermedio).constData(), Nativa(d.destino).constData()) != 0)
            return fallar(errno);
        d.escrita = d.destino;
    } else {
        // The first free name; a name another program takes meanwhile is never replaced.
        for (int n = 1; n <= 10000 && d.escrita.isEmpty(); ++n) {
            const QString candidato = NombreNumerado(d.destino, n);
            int numero = 0;
            if (detalle::ColocarSinReemplazar(d.intermedio, candidato,
                                              detalle::Colocacion::Renombrar, &numero)) {
                d.escrita = candidato;
            } else if (numero != EEXIST) {
                return fallar(numero);
            }
        }
        if (d.escrita.isEmpty()) return fallar(EEXIST);
    }
    d.Soltar();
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

bool CambiarArchivoPropio(const QString& ruta, const CambioArchivo& cambio, QString* error,
                          bool soloDueno, qint64 limite) {
    return CambiarArchivoPropioConEspera(ruta, cambio, kEsperaBloqueoMs, error, soloDueno,
                                         limite) == ResultadoCambio::Escrito;
}

ResultadoCambio CambiarArchivoPropioConEspera(const QString& ruta, const CambioArchivo& cambio,
                                              int esperaMs, QString* error, bool soloDueno,
                                              qint64 limite) {
    const BloqueoCarpeta bloqueo(ruta, esperaMs);
    if (bloqueo.Ocupado()) {
        if (error) *error = bloqueo.MensajeOcupado(ruta);
        return ResultadoCambio::Ocupado;
    }
    const LecturaArchivo presente = LeerArchivoPropio(ruta, limite);
    if (!presente.Leido() && presente.estado != LecturaArchivo::Estado::NoExiste) {
        if (error) *error = presente.error;
        return ResultadoCambio::Fallo;
    }
    QByteArray contenido = presente.datos;
    if (!cambio(contenido, error)) return ResultadoCambio::Fallo;
    if (contenido.size() > limite) {
        if (error)
            *error = QStringLiteral("No se puede escribir el archivo %1: con este cambio pasaría "
                                    "de %2 KB, más de lo que el programa acepta leer en él. El "
                                    "archivo anterior queda como estaba")
                         .arg(Mostrada(ruta))
                         .arg(limite / 1024);
        return ResultadoCambio::Fallo;
    }
    return EscribirArchivoPropio(ruta, contenido, error, soloDueno) ? ResultadoCambio::Escrito
                                                                    : ResultadoCambio::Fallo;
}

bool AgregarArchivoPropio(const QString& ruta, const QByteArray& datos, QString* error,
                          bool soloDueno, qint64 limite) {
    return CambiarArchivoPropio(
        ruta,
        [&](QByteArray& contenido, QString*) {
            if (!contenido.isEmpty() && !contenido.endsWith('\n')) contenido += "\r\n";
            contenido += datos;
            return true;
        },
        error, soloDueno, limite);
}

} // namespace util
