#pragma once
// The one way the program opens its own files (settings, the connection registry, the mask
// and width files) and writes every file it produces (those, and the reports it saves).
//
// Reading takes a regular file only. A symbolic link, FIFO, device or folder at the path is
// refused without waiting: the open never follows a link and never blocks, and what it opened
// is checked before a byte is read. A file above a size limit is refused too, so a planted or
// damaged file cannot stall a dialog.
//
// Writing never touches the file in place. The new content goes to a new file in the target's
// folder; every write, the flush, the sync and the close are checked; only then is the new
// file renamed over the target, in one step. A failure at any point removes the new file and
// leaves the earlier one as it was, and the message names the file (and, where it is the
// folder's fault, the folder). A target that is not a regular file is refused, never replaced
// or written through.
//
// Intermediate files are named ".<name>.guardando-<13 letters or digits>", unique per write,
// and held under an advisory lock (flock) by their writer until it is done; one whose lock
// nobody holds was left by a writer that died, and the next write of the same file removes
// it. Where the name would pass the file system's limit, <name> is cut to fit. Nothing else
// is ever removed: a user's own ".<name>.old" or ".<name>.copia20240101" stays.
//
// A read-change-write cycle of a file others may change at the same time (another process,
// another user) holds an advisory lock on the file's folder from the read to the rename, so
// no writer's change is lost. The cycles of one folder take turns; they never nest. A lock
// another holds is waited for a few seconds at most (anyone who can read the folder can take
// it, and a stopped program keeps it): then the change is refused, nothing written, with a
// message naming the file. On a file system without locks (a network mount whose lock service
// does not answer) writes go on without them.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace util {

// The program's own text files are small; what is larger was not written by the program.
inline constexpr qint64 kLimiteArchivoPropio = 4 * 1024 * 1024;

struct LecturaArchivo {
    enum class Estado {
        Leido,     // `datos` holds the whole file
        NoExiste,  // nothing at the path (or its folder is missing)
        NoRegular, // a link, FIFO, device or folder: refused
        Excesivo,  // larger than the limit: refused
        Fallo,     // it could not be read
    };
    Estado estado = Estado::NoExiste;
    QByteArray datos;
    QString error; // the operator's message, naming the file; empty when read or missing

    bool Leido() const { return estado == Estado::Leido; }
};

LecturaArchivo LeerArchivoPropio(const QString& ruta, qint64 limite = kLimiteArchivoPropio);

// The operator's words for a system error number met writing `ruta` ("no queda espacio en el
// disco de la carpeta ..."); the system's text for numbers without words of their own.
QString MotivoSistema(int numero, const QString& ruta);

// What stands at a path, the path itself (a link is not followed).
enum class ClaseRuta { Ninguna, Regular, Enlace, Otra };
ClaseRuta ClaseDeRuta(const QString& ruta);

// "<carpeta>/<base> (n).<ext>" for n >= 2; the path itself for n <= 1.
QString NombreNumerado(const QString& ruta, int n);

class EscrituraArchivo {
public:
    enum class Destino {
        Reemplazar,        // the new file takes the target's place
        ConservarAnterior, // a taken name is kept: the next free "<base> (n).<ext>" is used
    };
    struct Opciones {
        Destino destino = Destino::Reemplazar;
        // Readable by its owner only (files that name servers and logins). Otherwise a new
        // file gets the usual mode for the user's umask and a replaced one keeps its mode.
        bool soloDueno = false;
    };

    explicit EscrituraArchivo(const QString& destino);
    EscrituraArchivo(const QString& destino, const Opciones& opciones);
    ~EscrituraArchivo(); // an unfinished write removes its intermediate file
    EscrituraArchivo(const EscrituraArchivo&) = delete;
    EscrituraArchivo& operator=(const EscrituraArchivo&) = delete;

    // Checks the target and creates the intermediate file. False with Error() set.
    bool Abrir();
    // The intermediate file as a device, for writers that take one. Its errors are found by
    // Terminar().
    QIODevice& Dispositivo();
    // The intermediate file's path, for writers that open a file by name themselves.
    QString RutaIntermedia() const;
    // Appends bytes; false (and Error() set) when they could not all be written.
    bool Escribir(const QByteArray& datos);
    // Flushes, syncs and closes the intermediate file, checking each step, then renames it
    // to the target (or the first free numbered name). False with Error() set; the earlier
    // file is then untouched.
    bool Terminar();

    // Gives the write up after a failure of the writer that filled the intermediate file by
    // name (system error number `numero`): the intermediate file is removed and the message,
    // also kept as Error(), returned.
    QString Fallar(int numero);

    // The path written, once Terminar() succeeded.
    QString RutaEscrita() const;
    // The operator's message of the failure, naming the file.
    QString Error() const;

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};

// The whole of `datos` as the file's new content, written as above.
bool EscribirArchivoPropio(const QString& ruta, const QByteArray& datos, QString* error = nullptr,
                           bool soloDueno = false);

// How long a read-change-write waits for a folder lock another holds before refusing.
inline constexpr int kEsperaBloqueoMs = 3000;

// A change of a file's whole content: gets the present bytes (empty for a missing file) and
// changes them in place; false, with the operator's message, refuses the change.
using CambioArchivo = std::function<bool(QByteArray& contenido, QString* error)>;

// Reads the file, lets `cambio` change its content and writes it as above, all under the
// folder's lock, so concurrent changes of the file all reach it. Refused like
// LeerArchivoPropio when the present file cannot be read, and refused with a message when the
// new content would exceed `limite`: a writer never leaves a file its reader refuses.
// Refused as well, writing nothing, when another holds the folder's lock after
// kEsperaBloqueoMs.
bool CambiarArchivoPropio(const QString& ruta, const CambioArchivo& cambio,
                          QString* error = nullptr, bool soloDueno = false,
                          qint64 limite = kLimiteArchivoPropio);

// CambiarArchivoPropio waiting for the folder's lock `esperaMs` at most (0: it is tried once,
// for writes a program may well leave for later, as at start-up), and telling a lock held by
// another from the other refusals.
enum class ResultadoCambio { Escrito, Ocupado, Fallo };
ResultadoCambio CambiarArchivoPropioConEspera(const QString& ruta, const CambioArchivo& cambio,
                                              int esperaMs, QString* error = nullptr,
                                              bool soloDueno = false,
                                              qint64 limite = kLimiteArchivoPropio);

// Adds `datos` at the end of the file (created when missing), as CambiarArchivoPropio does.
// When the file's last line lacks its line end, "\r\n" goes first, so a cut record never
// runs into the new one.
bool AgregarArchivoPropio(const QString& ruta, const QByteArray& datos, QString* error = nullptr,
                          bool soloDueno = false, qint64 limite = kLimiteArchivoPropio);

// The advisory lock of a read-change-write cycle of the files in `ruta`'s folder, held until
// the object ends. Another holder is waited for `esperaMs` at most; after that Ocupado() is
// true and the cycle must not go on. Where the folder cannot be locked (it cannot be opened,
// or its file system has no locks) the cycle goes on without it: Tomado() tells.
class BloqueoCarpeta {
public:
    explicit BloqueoCarpeta(const QString& ruta, int esperaMs = kEsperaBloqueoMs);
    ~BloqueoCarpeta();
    BloqueoCarpeta(const BloqueoCarpeta&) = delete;
    BloqueoCarpeta& operator=(const BloqueoCarpeta&) = delete;
    bool Tomado() const { return fd_ >= 0; }
    bool Ocupado() const { return ocupado_; }
    // The operator's message of a lock still held by another, naming the file `ruta`.
    QString MensajeOcupado(const QString& ruta) const;

private:
    int fd_ = -1;
    bool ocupado_ = false;
    int esperaMs_ = 0;
};

// An exclusive advisory lock on the open file `fd`, waiting `esperaMs` at most for another
// holder: 0 when held, EWOULDBLOCK when another still holds it, or the error number of a file
// system that keeps no locks (ENOLCK, EOPNOTSUPP...), where the caller goes on without. A
// wait given up leaves a thread blocked until the holder lets go; it then takes the lock for
// a moment and drops it. One such thread per file at most: a later wait of the same lock
// waits for that thread's end, then tries again.
int BloquearConEspera(int fd, int esperaMs);

// Removes the intermediate files of `ruta` that no live writer holds; the number removed.
int LimpiarIntermedios(const QString& ruta);

namespace detalle {
// The system calls whose failures this machine cannot bring about on demand (a file system
// without locks, a sandbox refusing a call, a disk failing only at the flush). Every call of
// them here goes through these; a test may stand in for one and put the system's back.
struct LlamadasSistema {
    std::function<int(int fd, int operacion)> flock;
    std::function<int(int, const char*, int, const char*, unsigned)> renameat2;
    std::function<int(const char*, const char*)> link;
    std::function<int(int fd)> fsync;
};
LlamadasSistema& Sistema();
// The system's own calls.
LlamadasSistema SistemaReal();

// The name of an intermediate file of `destino` with `marca` (13 letters or digits), cut to
// the file system's name limit `limite` (bytes) where it must be.
QByteArray NombreIntermedio(const QByteArray& destino, const QByteArray& marca, int limite);
// Whether the name is one of an intermediate file of `destino` in a folder whose name limit
// is `limite`, cut by any writer anywhere, a multi-byte character included.
bool EsNombreIntermedio(const QByteArray& nombre, const QByteArray& destino, int limite);

// How a finished file takes a name that must not be taken already, in the order tried: one
// rename that refuses a taken name, a hard link, a new file made with that name (the content
// copied). A file system lacking one, or a sandbox or security module refusing it (EPERM,
// EACCES), goes on with the next; the failure told is that of the last way tried. Exposed so each
// way can be tried on any file system. False with `numero` = EEXIST when the name is taken; the
// intermediate file is then where it was.
enum class Colocacion { Renombrar, Enlazar, Copiar };
bool ColocarSinReemplazar(const QString& intermedio, const QString& destino, Colocacion desde,
                          int* numero);
} // namespace detalle

} // namespace util
