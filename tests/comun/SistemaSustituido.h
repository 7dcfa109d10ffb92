#pragma once
// System calls of the program's file writing failing as this machine cannot make them fail on
// demand: a file system whose locks fail (a network mount whose lock service does not
// answer), a sandbox refusing a call, a disk that reports its error only at the flush. While
// the object lives, the calls it was told fail; the system's own come back when it ends.
#include "platform/util/ArchivoSeguro.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <functional>
#include <memory>
#include <unistd.h>

namespace pruebas {

class SistemaSustituido {
public:
    SistemaSustituido() : anteriores_(util::detalle::Sistema()) {}
    ~SistemaSustituido() { util::detalle::Sistema() = anteriores_; }
    SistemaSustituido(const SistemaSustituido&) = delete;
    SistemaSustituido& operator=(const SistemaSustituido&) = delete;

    // flock fails with `numero`: always, or the first `veces` times and then works.
    void FallarFlock(int numero, int veces = -1) {
        auto real = anteriores_.flock;
        auto restantes = std::make_shared<int>(veces);
        auto fallidos = fallidos_;
        util::detalle::Sistema().flock = [real, restantes, fallidos, numero](int fd,
                                                                             int operacion) {
            if (*restantes == 0) return real(fd, operacion);
            if (*restantes > 0) --*restantes;
            ++*fallidos;
            errno = numero;
            return -1;
        };
    }
    // The rename that refuses a taken name fails with `numero`.
    void FallarRenombrar(int numero) {
        util::detalle::Sistema().renameat2 = [numero](int, const char*, int, const char*,
                                                      unsigned) {
            errno = numero;
            return -1;
        };
    }
    // Hard links fail with `numero`.
    void FallarEnlazar(int numero) {
        util::detalle::Sistema().link = [numero](const char*, const char*) {
            errno = numero;
            return -1;
        };
    }
    // fsync fails with `numero` for files whose name `cual` picks (the name the descriptor has
    // in its folder).
    void FallarVaciar(int numero, std::function<bool(const QByteArray& nombre)> cual) {
        auto real = anteriores_.fsync;
        util::detalle::Sistema().fsync = [real, numero, cual](int fd) {
            if (cual(NombreDe(fd))) {
                errno = numero;
                return -1;
            }
            return real(fd);
        };
    }

    // The file name of an open descriptor, as the system knows it.
    static QByteArray NombreDe(int fd) {
        char ruta[PATH_MAX + 1];
        const ssize_t n =
            ::readlink(("/proc/self/fd/" + QByteArray::number(fd)).constData(), ruta, PATH_MAX);
        if (n <= 0) return QByteArray();
        const QByteArray completa(ruta, n);
        return completa.mid(completa.lastIndexOf('/') + 1);
    }

    // How many flock calls failed as told.
    int FlocksFallidos() const { return *fallidos_; }

private:
    util::detalle::LlamadasSistema anteriores_;
    std::shared_ptr<int> fallidos_ = std::make_shared<int>(0);
};

} // namespace pruebas
