// What another process, a file system without locks, a sandbox refusing a call and a long
// name do to the program's writes: a folder lock another holds (running or stopped) is waited
// for a few seconds at most, a file system whose locks fail is written without them, a
// refused rename-without-replace falls back to the other ways, and any name the file system
// takes can be written. Only the program's own intermediate files are ever removed.
#include "platform/util/AjustesUsuario.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/ArchivosPrograma.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/Procesos.h"
#include "tests/comun/SistemaSustituido.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using pruebas::Contenido;
using pruebas::Escribir;
using pruebas::SistemaSustituido;
using util::ResultadoCambio;

namespace {

QStringList Ocultos(const QString& carpeta) {
    return QDir(carpeta).entryList({QStringLiteral(".*")},
                                   QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Every name in the folder, as the bytes they are (Qt's listing passes by names that are no
// valid text).
QList<QByteArray> NombresNativos(const QString& carpeta) {
    QList<QByteArray> nombres;
    DIR* dir = ::opendir(QFile::encodeName(carpeta).constData());
    if (!dir) return nombres;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray nombre(e->d_name);
        if (nombre != "." && nombre != "..") nombres += nombre;
    }
    ::closedir(dir);
    return nombres;
}

util::CambioArchivo Agregar(const QByteArray& linea) {
    return [linea](QByteArray& contenido, QString*) {
        contenido += linea;
        return true;
    };
}

// A writer stopped after its first bytes, in a process killed outright.
bool EscritorMatado(const QString& ruta) {
    return pruebas::EnProcesoMatado([&] {
        util::EscrituraArchivo e(ruta);
        if (e.Abrir() && e.Escribir(QByteArray(1000, 'x'))) pruebas::MorirAhora();
    });
}

bool EscribirConservando(const QString& ruta, const QByteArray& datos, QString* error,
                         QString* escrita = nullptr) {
    util::EscrituraArchivo::Opciones o;
    o.destino = util::EscrituraArchivo::Destino::ConservarAnterior;
    util::EscrituraArchivo e(ruta, o);
    const bool ok = e.Abrir() && e.Escribir(datos) && e.Terminar();
    if (error) *error = e.Error();
    if (escrita) *escrita = e.RutaEscrita();
    return ok;
}

} // namespace

// Another process holds the folder's lock, running or stopped: a change waits a little, then
// is refused with a message naming the file, and writes nothing; a start-up's write does not
// wait at all. Once the other lets go, the change goes through.
TEST(Bloqueos, OtroProcesoConLaCarpetaNoDetieneNada) {
    for (const bool detenido : {false, true}) {
        SCOPED_TRACE(detenido ? "detenido" : "en marcha");
        QTemporaryDir dir;
        const QString ruta = dir.filePath("CONSULTASLEN.QVX");
        const QByteArray anterior = "\"VT_CLIENTES\",\"1440|\"\r\n";
        ASSERT_TRUE(Escribir(ruta, anterior));
        pruebas::BloqueoEnOtroProceso otro(dir.path());
        ASSERT_TRUE(otro.Tomado());
        if (detenido) {
            ASSERT_TRUE(otro.Detener());
        }
        for (const int espera : {0, 50}) {
            SCOPED_TRACE(espera);
            QString error;
            bool llamado = false;
            EXPECT_EQ(util::CambiarArchivoPropioConEspera(
                          ruta,
                          [&](QByteArray&, QString*) {
                              llamado = true;
                              return true;
                          },
                          espera, &error),
                      ResultadoCambio::Ocupado);
            EXPECT_FALSE(llamado);
            EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("bloqueada la carpeta ") + dir.path()))
                << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("No se cambió nada"))) << error.toStdString();
        }
        // The writers of the registry and the width file wait the usual few seconds.
        if (detenido) {
            QString error;
            EXPECT_FALSE(util::AgregarArchivoPropio(ruta, "\"X\",\"1|\"\r\n", &error));
            EXPECT_TRUE(error.contains(QStringLiteral("se esperó 3 segundos")))
                << error.toStdString();
            util::BloqueoCarpeta bloqueo(ruta, 0);
            EXPECT_TRUE(bloqueo.Ocupado());
            EXPECT_FALSE(bloqueo.Tomado());
        }
        EXPECT_EQ(Contenido(ruta), anterior);
        EXPECT_TRUE(Ocultos(dir.path()).isEmpty()) << Ocultos(dir.path()).join(' ').toStdString();

        // The waits given up end as the other lets go, each holding the lock for a moment:
        // what follows waits as usual.
        otro.Terminar();
        QString error;
        EXPECT_EQ(util::CambiarArchivoPropioConEspera(ruta, Agregar("nuevo\r\n"),
                                                      util::kEsperaBloqueoMs, &error),
                  ResultadoCambio::Escrito)
            << error.toStdString();
        EXPECT_EQ(Contenido(ruta), anterior + "nuevo\r\n");
        util::BloqueoCarpeta bloqueo(ruta);
        EXPECT_TRUE(bloqueo.Tomado());
        EXPECT_FALSE(bloqueo.Ocupado());
    }
}

// Refusal after refusal while the other keeps the lock (a stopped copy may keep it for
// ever): the waits given up do not pile up, one waits for that lock however many were
// refused, and a wait of the same lock meanwhile still gets it once the other lets go.
TEST(Bloqueos, LasEsperasAbandonadasNoSeAcumulan) {
    const auto cuantos = [](const char* carpeta) {
        return QDir(QString::fromLatin1(carpeta))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    QTemporaryDir dir;
    const QString ruta = dir.filePath("CONSULTASLEN.QVX");
    pruebas::BloqueoEnOtroProceso otro(dir.path());
    ASSERT_TRUE(otro.Tomado());
    ASSERT_TRUE(otro.Detener());
    const auto hilos = cuantos("/proc/self/task");
    const auto descriptores = cuantos("/proc/self/fd");
    for (int i = 0; i < 10; ++i) {
        util::BloqueoCarpeta bloqueo(ruta, 1);
        EXPECT_TRUE(bloqueo.Ocupado());
    }
    EXPECT_LE(cuantos("/proc/self/task"), hilos + 1);
    EXPECT_LE(cuantos("/proc/self/fd"), descriptores + 1);

    bool tomado = false;
    std::thread espera([&] { tomado = util::BloqueoCarpeta(ruta, 600000).Tomado(); });
    otro.Terminar();
    espera.join();
    EXPECT_TRUE(tomado);
}

// A file system whose locks fail (ENOLCK: a network mount's lock service does not answer;
// EOPNOTSUPP: none at all): every write goes through without them, leaving no hidden file.
// A signal that breaks into a lock is no failure: the lock is taken again. An intermediate
// file that cannot be used never stays behind.
TEST(Bloqueos, SinBloqueosSeEscribeIgual) {
    struct Escritura {
        const char* nombre;
        std::function<bool(const QString& carpeta, QString* error)> escribir;
        std::function<bool(const QString& carpeta)> quedo;
    };
    const Escritura escrituras[] = {
        {"reemplazo",
         [](const QString& c, QString* e) {
             return util::EscribirArchivoPropio(c + "/reporte.csv", "a;b\r\n", e);
         },
         [](const QString& c) { return Contenido(c + "/reporte.csv") == "a;b\r\n"; }},
        {"agregado",
         [](const QString& c, QString* e) {
             return util::AgregarArchivoPropio(c + "/BASES.TXT", "K / S,k,k,x,s\r\n", e, true);
         },
         [](const QString& c) { return Contenido(c + "/BASES.TXT") == "K / S,k,k,x,s\r\n"; }},
        {"nombre nuevo",
         [](const QString& c, QString* e) {
             return EscribirConservando(c + "/Ranking de Compras.pdf", "pdf", e);
         },
         [](const QString& c) { return Contenido(c + "/Ranking de Compras.pdf") == "pdf"; }},
        {"ajustes",
         [](const QString& c, QString* e) {
             const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME", QFile::encodeName(c));
             util::Ajustes s = util::AjustesUsuario("formularios");
             s.setValue("Comun/Zoom", "pagina");
             return s.Escribir(e);
         },
         [](const QString& c) {
             const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME", QFile::encodeName(c));
             return util::AjustesUsuario("formularios").value("Comun/Zoom") == "pagina";
         }},
    };
    for (const int numero : {ENOLCK, EOPNOTSUPP})
        for (const Escritura& w : escrituras) {
            SCOPED_TRACE(std::string(w.nombre) + " " + std::strerror(numero));
            QTemporaryDir dir;
            QString error;
            {
                SistemaSustituido sistema;
                sistema.FallarFlock(numero);
                EXPECT_TRUE(w.escribir(dir.path(), &error)) << error.toStdString();
                EXPECT_GT(sistema.FlocksFallidos(), 0);
                EXPECT_FALSE(util::BloqueoCarpeta(dir.path() + "/x").Tomado());
                EXPECT_FALSE(util::BloqueoCarpeta(dir.path() + "/x").Ocupado());
            }
            EXPECT_TRUE(w.quedo(dir.path()));
            const QString ajustes = dir.filePath("rp_tolvexa");
            EXPECT_TRUE(Ocultos(dir.path()).isEmpty())
                << Ocultos(dir.path()).join(' ').toStdString();
            EXPECT_TRUE(Ocultos(ajustes).isEmpty()) << Ocultos(ajustes).join(' ').toStdString();
        }

    // Without locks a live writer's file cannot be told from a dead one's: another write of
    // the same file leaves it, and the live writer finishes.
    QTemporaryDir dir;
    const QString ruta = dir.filePath("x.pdf");
    SistemaSustituido sistema;
    sistema.FallarFlock(ENOLCK);
    util::EscrituraArchivo vivo(ruta);
    ASSERT_TRUE(vivo.Abrir() && vivo.Escribir("del vivo"));
    ASSERT_TRUE(util::EscribirArchivoPropio(ruta, "otro"));
    EXPECT_EQ(util::LimpiarIntermedios(ruta), 0);
    ASSERT_TRUE(vivo.Terminar()) << vivo.Error().toStdString();
    EXPECT_EQ(Contenido(ruta), "del vivo");
    EXPECT_TRUE(Ocultos(dir.path()).isEmpty());

    // Interrupted locks are taken again.
    const int antes = sistema.FlocksFallidos();
    sistema.FallarFlock(EINTR, 3);
    util::BloqueoCarpeta bloqueo(ruta, 0);
    EXPECT_TRUE(bloqueo.Tomado());
    EXPECT_EQ(sistema.FlocksFallidos(), antes + 3);

    // A new intermediate file someone else holds locked the moment it is made (a cleaner
    // taking it) is not used: it goes, and another name is taken.
    sistema.FallarFlock(EWOULDBLOCK, 1);
    QString error;
    EXPECT_TRUE(util::EscribirArchivoPropio(ruta, "tercero", &error)) << error.toStdString();
    EXPECT_EQ(sistema.FlocksFallidos(), antes + 4);
    EXPECT_EQ(Contenido(ruta), "tercero");
    EXPECT_TRUE(Ocultos(dir.path()).isEmpty()) << Ocultos(dir.path()).join(' ').toStdString();
}

// The rename that never replaces refused by a sandbox's filter or a security module (EPERM,
// EACCES) or missing (ENOSYS, EINVAL): the file is placed by a hard link, or where those are
// refused too (EPERM, EACCES, ENOSYS), by a copy; a name taken meanwhile is still never replaced.
// Where the last way fails too, the message tells its cause, not the refusal.
TEST(Colocar, RenombrarRechazadoSigueConOtraForma) {
    for (const int rechazo : {EPERM, EACCES, ENOSYS, EINVAL})
        // Hard links refused as well, by the same filter or module, or by the file system.
        for (const int enlace : {0, EPERM, EACCES, ENOSYS}) {
            SCOPED_TRACE(std::string(std::strerror(rechazo)) +
                         ", enlace: " + (enlace ? std::strerror(enlace) : "sí"));
            QTemporaryDir dir;
            const QString ruta = dir.filePath("Ranking de Compras.pdf");
            ASSERT_TRUE(Escribir(ruta, "de ayer"));
            SistemaSustituido sistema;
            sistema.FallarRenombrar(rechazo);
            if (enlace) sistema.FallarEnlazar(enlace);
            QString error, escrita;
            EXPECT_TRUE(EscribirConservando(ruta, "pdf nuevo", &error, &escrita))
                << error.toStdString();
            EXPECT_EQ(escrita, dir.filePath("Ranking de Compras (2).pdf"));
            EXPECT_EQ(Contenido(escrita), "pdf nuevo");
            EXPECT_EQ(Contenido(ruta), "de ayer");
            EXPECT_TRUE(Ocultos(dir.path()).isEmpty());
        }

    // A copy with no room: the disk's fault is told.
    pruebas::DiscoPequeno disco(256 * 1024);
    SALTAR_SIN_DISCO(disco);
    const QString ruta = disco.Archivo("Ranking de Compras.pdf");
    disco.Llenar(100 * 1024);
    SistemaSustituido sistema;
    sistema.FallarRenombrar(EPERM);
    sistema.FallarEnlazar(EPERM);
    QString error;
    EXPECT_FALSE(EscribirConservando(ruta, QByteArray(64 * 1024, 'p'), &error));
    EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
    EXPECT_TRUE(error.contains("no queda espacio en el disco")) << error.toStdString();
    EXPECT_FALSE(error.contains("permiso")) << error.toStdString();
    EXPECT_TRUE(disco.Nombres().isEmpty()) << disco.Nombres().join(' ').toStdString();
}

// The copy path (no rename without replace, no hard links) on a disk that reports its error
// only when the copy is flushed: no file is left under the new name, the earlier file is as
// it was, and the failure is told.
TEST(Colocar, UnaCopiaQueFallaAlVaciarNoDejaNada) {
    const struct {
        int numero;
        const char* motivo;
    } fallos[] = {{EIO, "error de lectura o escritura del disco"},
                  {ENOSPC, "no queda espacio en el disco"},
                  {EDQUOT, "se agotó la cuota de disco"}};
    for (const auto& f : fallos)
        for (const bool habiaUno : {false, true}) {
            SCOPED_TRACE(std::string(f.motivo) + (habiaUno ? ", había uno" : ""));
            QTemporaryDir dir;
            const QString ruta = dir.filePath("Ranking de Compras.pdf");
            if (habiaUno) {
                ASSERT_TRUE(Escribir(ruta, "de ayer"));
            }
            SistemaSustituido sistema;
            sistema.FallarRenombrar(ENOSYS);
            sistema.FallarEnlazar(EPERM);
            // Only the copy fails: the intermediate file is flushed as usual.
            sistema.FallarVaciar(f.numero, [](const QByteArray& n) { return !n.startsWith('.'); });
            QString error;
            EXPECT_FALSE(EscribirConservando(ruta, "pdf nuevo", &error));
            EXPECT_TRUE(error.contains(QFileInfo(ruta).fileName())) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(f.motivo))) << error.toStdString();
            const QStringList quedan =
                QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            EXPECT_EQ(quedan, habiaUno ? QStringList{"Ranking de Compras.pdf"} : QStringList{})
                << quedan.join(' ').toStdString();
            if (habiaUno) {
                EXPECT_EQ(Contenido(ruta), "de ayer");
            }
        }
}

// The rules of intermediate names: they fit the file system's limit, however long the
// target's name, and only what this program makes is taken for one.
TEST(Intermedios, NombresQueCabenYSeReconocen) {
    using util::detalle::EsNombreIntermedio;
    using util::detalle::NombreIntermedio;
    const QByteArray marca = "0123456789abz";
    const QByteArray euros = QString(80, QChar(0x20AC)).toUtf8() + ".csv"; // 244 bytes
    ASSERT_EQ(euros.size(), 244);
    const QByteArray bases = "BASES.TXT";

    // Made names: whole where they fit, cut between characters where not.
    EXPECT_EQ(NombreIntermedio(bases, marca, 255), ".BASES.TXT.guardando-0123456789abz");
    const QByteArray largo = NombreIntermedio(euros, marca, 255);
    EXPECT_LE(largo.size(), 255);
    EXPECT_GE(largo.size(), 252);
    EXPECT_TRUE(QString::fromUtf8(largo).toUtf8() == largo) << "cut inside a character";
    EXPECT_TRUE(largo.endsWith(".guardando-0123456789abz"));
    const QByteArray ascii(255, 'a');
    EXPECT_EQ(NombreIntermedio(ascii, marca, 255).size(), 255);
    EXPECT_EQ(NombreIntermedio(ascii, marca, 143).size(), 143);
    EXPECT_TRUE(EsNombreIntermedio(NombreIntermedio(ascii, marca, 143), ascii, 143));

    const QByteArray cortadoEnUnCaracter = '.' + euros.left(230) + ".guardando-" + marca;
    ASSERT_EQ(cortadoEnUnCaracter.size(), 255);
    ASSERT_NE(QString::fromUtf8(cortadoEnUnCaracter).toUtf8(), cortadoEnUnCaracter);
    struct Caso {
        const char* nombre;
        QByteArray archivo;
        QByteArray destino;
        int limite;
        bool intermedio;
    } casos[] = {
        {"hecho aquí", ".BASES.TXT.guardando-0123456789abz", bases, 255, true},
        {"largo, hecho aquí", largo, euros, 255, true},
        {"cortado dentro de un carácter", cortadoEnUnCaracter, euros, 255, true},
        {"copia del usuario", ".BASES.TXT.copia20240101", bases, 255, false},
        {"otra copia del usuario", ".BASES.TXT.old", bases, 255, false},
        {"la forma de antes", ".BASES.TXT.0123456789abz", bases, 255, false},
        {"marca corta", ".BASES.TXT.guardando-0123456789ab", bases, 255, false},
        {"marca larga", ".BASES.TXT.guardando-0123456789abzz", bases, 255, false},
        {"marca con mayúsculas", ".BASES.TXT.guardando-0123456789ABZ", bases, 255, false},
        {"sin punto al principio", "BASES.TXT.guardando-0123456789abz", bases, 255, false},
        {"otra señal", ".BASES.TXT.guardado--0123456789abz", bases, 255, false},
        {"de otro archivo", ".BASES.TXT.bak.guardando-0123456789abz", bases, 255, false},
        {"parte corta sin límite", ".BASES.TX.guardando-0123456789abz", bases, 255, false},
        {"sin nombre", "..guardando-0123456789abz", bases, 255, false},
        {"parte que no es del nombre", '.' + QByteArray(230, 'b') + ".guardando-" + marca,
         QByteArray(240, 'a'), 255, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(EsNombreIntermedio(c.archivo, c.destino, c.limite), c.intermedio);
    }
}

// A CSV export to a 244-byte name (80 "€" and ".csv") and to the longest name the file system
// takes: written, and what a killed writer of such a file left goes with the next write, a
// file whose name another writer cut inside a character too.
TEST(Intermedios, CualquierNombreQueElDiscoAceptaSeEscribe) {
    QTemporaryDir dir;
    const QString euros = QString(80, QChar(0x20AC)) + ".csv";
    const QString maximo = QString(251, u'x') + ".csv";
    for (const QString& nombre : {euros, maximo}) {
        SCOPED_TRACE(QFile::encodeName(nombre).size());
        const QString ruta = dir.filePath(nombre);
        QString error;
        EXPECT_TRUE(util::EscribirArchivoPropio(ruta, "a;b\r\n", &error)) << error.toStdString();
        EXPECT_EQ(Contenido(ruta), "a;b\r\n");
        util::EscrituraArchivo e(ruta);
        ASSERT_TRUE(e.Abrir()) << e.Error().toStdString();
        EXPECT_LE(QFile::encodeName(QFileInfo(e.RutaIntermedia()).fileName()).size(), 255);
        e.Fallar(EIO);
        ASSERT_TRUE(EscritorMatado(ruta));
        ASSERT_EQ(Ocultos(dir.path()).size(), 1);
        EXPECT_TRUE(util::EscribirArchivoPropio(ruta, "c;d\r\n", &error)) << error.toStdString();
        EXPECT_TRUE(Ocultos(dir.path()).isEmpty());
    }
    const QByteArray nativo = QFile::encodeName(dir.filePath(euros));
    const QByteArray cortado = QFile::encodeName(dir.path()) + "/." +
                               QFile::encodeName(euros).left(230) + ".guardando-0000000000001";
    // Made by its bytes: the name is no valid text.
    const int fd = ::open(cortado.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    ASSERT_EQ(NombresNativos(dir.path()).size(), 3);
    EXPECT_EQ(util::LimpiarIntermedios(QFile::decodeName(nativo)), 1);
    EXPECT_EQ(NombresNativos(dir.path()).size(), 2);
}

// A user's own hidden files beside the program's (a copy of the registry kept by hand) are
// never taken for intermediate files: a save and the start's sweep leave them; what a killed
// writer left goes.
TEST(Intermedios, SoloLosPropiosSeQuitan) {
    pruebas::CarpetaProgramaTemporal programa;
    QTemporaryDir usuario;
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME",
                                                  QFile::encodeName(usuario.filePath("config")));
    const pruebas::VariableTemporal datos("XDG_DATA_HOME",
                                          QFile::encodeName(usuario.filePath("datos")));
    const QString ruta = programa.Archivo("BASES.TXT");
    const QByteArray registro = "K / S,k,k,x,s\r\n";
    ASSERT_TRUE(Escribir(ruta, registro));
    const QStringList propios = {".BASES.TXT.old", ".BASES.TXT.copia20240101",
                                 ".BASES.TXT.guardando", ".BASES.TXT.guardando-viejo"};
    for (const QString& n : propios)
        ASSERT_TRUE(Escribir(programa.Archivo(n), "del usuario " + n.toUtf8()));

    ASSERT_TRUE(EscritorMatado(ruta));
    ASSERT_EQ(Ocultos(programa.Ruta()).size(), propios.size() + 1);
    EXPECT_EQ(util::LimpiarIntermediosPrograma(), 1);
    ASSERT_TRUE(EscritorMatado(ruta));
    EXPECT_TRUE(util::AgregarArchivoPropio(ruta, registro, nullptr, true));
    EXPECT_EQ(util::LimpiarIntermediosPrograma(), 0);

    QStringList esperados = propios;
    esperados.sort();
    EXPECT_EQ(Ocultos(programa.Ruta()), esperados);
    for (const QString& n : propios)
        EXPECT_EQ(Contenido(programa.Archivo(n)), "del usuario " + n.toUtf8());
    EXPECT_EQ(Contenido(ruta), registro + registro);
}
