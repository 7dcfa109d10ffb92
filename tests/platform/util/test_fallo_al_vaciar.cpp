// A disk that reports its error only when the data is flushed to it (a network file system,
// a file system that allocates late): the save neither replaces the earlier file nor says it
// succeeded. The system's fsync is stood in for here, failing while a case asks it to.
#include "platform/util/ArchivoSeguro.h"
#include "tests/comun/DiscoPequeno.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
std::atomic<int> gFalloAlVaciar{0};
}

// Regular files fail with the chosen number; folders and everything else reach the system.
extern "C" int fsync(int fd) {
    struct stat st {};
    const int numero = gFalloAlVaciar.load();
    if (numero != 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        errno = numero;
        return -1;
    }
    using Sistema = int (*)(int);
    static const Sistema sistema = reinterpret_cast<Sistema>(::dlsym(RTLD_NEXT, "fsync"));
    return sistema(fd);
}

namespace {

class FalloAlVaciar {
public:
    explicit FalloAlVaciar(int numero) { gFalloAlVaciar = numero; }
    ~FalloAlVaciar() { gFalloAlVaciar = 0; }
};

bool EscribirConservando(const QString& ruta, const QByteArray& datos, QString* error) {
    util::EscrituraArchivo::Opciones o;
    o.destino = util::EscrituraArchivo::Destino::ConservarAnterior;
    util::EscrituraArchivo e(ruta, o);
    const bool ok = e.Abrir() && e.Escribir(datos) && e.Terminar();
    *error = e.Error();
    return ok;
}

} // namespace

TEST(FalloAlVaciar, NiReemplazaNiDiceQueGuardo) {
    const QByteArray anterior = "contenido de ayer\r\n";
    const struct {
        const char* nombre;
        std::function<bool(const QString&, QString*)> guardar;
        QString mensaje;
    } escrituras[] = {
        {"reemplazo",
         [](const QString& r, QString* e) {
             return util::EscribirArchivoPropio(r, "nuevo\r\n", e);
         },
         "El archivo anterior queda como estaba"},
        {"agregado",
         [](const QString& r, QString* e) { return util::AgregarArchivoPropio(r, "mas\r\n", e); },
         "El archivo anterior queda como estaba"},
        {"nombre nuevo",
         [](const QString& r, QString* e) { return EscribirConservando(r, "pdf nuevo", e); }, ""},
    };
    const struct {
        int numero;
        const char* motivo;
    } fallos[] = {{EIO, "error de lectura o escritura del disco"},
                  {ENOSPC, "no queda espacio en el disco"},
                  {EDQUOT, "se agotó la cuota de disco"}};
    for (const auto& w : escrituras)
        for (const auto& f : fallos) {
            SCOPED_TRACE(std::string(w.nombre) + " " + f.motivo);
            QTemporaryDir dir;
            const QString ruta = dir.filePath("Ranking de Compras.pdf");
            ASSERT_TRUE(pruebas::Escribir(ruta, anterior));
            QString error;
            {
                const FalloAlVaciar fallo(f.numero);
                EXPECT_FALSE(w.guardar(ruta, &error));
            }
            EXPECT_EQ(pruebas::Contenido(ruta), anterior);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{"Ranking de Compras.pdf"});
            EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(f.motivo))) << error.toStdString();
            EXPECT_TRUE(error.contains(w.mensaje)) << error.toStdString();
        }
}
