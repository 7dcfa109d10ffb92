#pragma once
// Real processes for the tests of files that several programs share: each child runs one
// part of the work and ends; all start together (they wait on one pipe the parent closes),
// so their reads and writes really overlap, with no sleeps.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pruebas {

// Runs `trabajo(i)` for i in [0, n) in n child processes at once; true when every child
// returned true. A child never returns into the test: it ends with _exit.
inline bool EnProcesos(int n, const std::function<bool(int)>& trabajo) {
    int salida[2];
    if (::pipe(salida) != 0) return false;
    std::vector<pid_t> hijos;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = ::fork();
        if (pid < 0) break;
        if (pid == 0) {
            ::close(salida[1]);
            char c;
            while (::read(salida[0], &c, 1) > 0) {
            }
            bool ok = false;
            try {
                ok = trabajo(i);
            } catch (...) {
            }
            ::_exit(ok ? 0 : 1);
        }
        hijos.push_back(pid);
    }
    ::close(salida[0]);
    ::close(salida[1]); // the start signal: every child's read ends
    bool todos = int(hijos.size()) == n;
    for (const pid_t pid : hijos) {
        int estado = 0;
        todos = ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado) &&
                WEXITSTATUS(estado) == 0 && todos;
    }
    return todos;
}

// Ends the calling process outright, as a power cut or kill -9 would: nothing of it runs
// after this, no destructor, no handler.
[[noreturn]] inline void MorirAhora() {
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
}

// Runs `trabajo` in a child process, which calls MorirAhora() where it is to be killed (or
// is killed when it returns). True when the child died that way.
inline bool EnProcesoMatado(const std::function<void()>& trabajo) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        trabajo();
        MorirAhora();
    }
    int estado = 0;
    return ::waitpid(pid, &estado, 0) == pid && WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
}

// Another process holding the advisory lock of a folder, as another copy of the program or
// anyone who can read the folder may: it takes the lock when made and keeps it until the
// object ends, when it is killed. Detener() stops it (SIGSTOP) with the lock held, as a
// debugger or a suspended terminal does.
class BloqueoEnOtroProceso {
public:
    explicit BloqueoEnOtroProceso(const QString& carpeta) {
        const QByteArray nativa = QFile::encodeName(carpeta);
        int aviso[2];
        if (::pipe(aviso) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls a child of a threaded process may make.
            ::close(aviso[0]);
            const int fd = ::open(nativa.constData(), O_RDONLY | O_DIRECTORY);
            const char tomado = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            if (::write(aviso[1], &tomado, 1) != 1) ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(aviso[1]);
        char tomado = 0;
        tomado_ = pid_ > 0 && ::read(aviso[0], &tomado, 1) == 1 && tomado == 1;
        ::close(aviso[0]);
    }
    ~BloqueoEnOtroProceso() { Terminar(); }
    BloqueoEnOtroProceso(const BloqueoEnOtroProceso&) = delete;
    BloqueoEnOtroProceso& operator=(const BloqueoEnOtroProceso&) = delete;

    // Whether the child holds the lock.
    bool Tomado() const { return tomado_; }
    // Stops the child; true once it is stopped.
    bool Detener() {
        int estado = 0;
        return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0 &&
               ::waitpid(pid_, &estado, WUNTRACED) == pid_ && WIFSTOPPED(estado);
    }
    // Ends the child, and with it the lock.
    void Terminar() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool tomado_ = false;
};

} // namespace pruebas
