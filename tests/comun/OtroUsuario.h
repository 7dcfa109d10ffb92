#pragma once
// Files of another user on a shared machine, for a test that may run as root (as in CI) or
// as an ordinary user. As root, the file is given to another user id and the test's thread
// gives up root's way past file permissions while a ComoUsuarioComun lives; as an ordinary
// user, the file is the user's own with no permission for anyone, which refuses the same way.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pruebas {

inline constexpr uid_t kOtroUsuario = 54321;

// The file becomes another user's, readable and writable by that user only.
inline bool DeOtroUsuario(const QString& ruta) {
    const QByteArray nativa = QFile::encodeName(ruta);
    if (::geteuid() == 0)
        return ::chown(nativa.constData(), kOtroUsuario, kOtroUsuario) == 0 &&
               ::chmod(nativa.constData(), 0600) == 0;
    return ::chmod(nativa.constData(), 0) == 0;
}

// While it lives, this thread meets file permissions as an ordinary user does.
class ComoUsuarioComun {
public:
    ComoUsuarioComun() {
        if (::geteuid() != 0) return;
        cabecera_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &cabecera_, anteriores_) != 0) return;
        __user_cap_data_struct nuevos[2] = {anteriores_[0], anteriores_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            nuevos[cap / 32].effective &= ~(1u << (cap % 32));
        cambiado_ = ::syscall(SYS_capset, &cabecera_, nuevos) == 0;
    }
    ~ComoUsuarioComun() {
        if (cambiado_) ::syscall(SYS_capset, &cabecera_, anteriores_);
    }
    ComoUsuarioComun(const ComoUsuarioComun&) = delete;
    ComoUsuarioComun& operator=(const ComoUsuarioComun&) = delete;

private:
    __user_cap_header_struct cabecera_{};
    __user_cap_data_struct anteriores_[2]{};
    bool cambiado_ = false;
};

} // namespace pruebas
