#include "platform/util/AjustesUsuario.h"

#include "platform/ui/Avisos.h"
#include "platform/util/ArchivoSeguro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>

namespace util {

namespace {

constexpr qint64 kLimiteAjustes = 1024 * 1024;

// Private copies and the settings of refused files, readable by this user only.
const QTemporaryDir& CarpetaSesion() {
    static const QTemporaryDir carpeta;
    return carpeta;
}

QString CopiaNueva(const QString& nombre, const QByteArray& datos) {
    static std::atomic<int> contador{0};
    const QString ruta = CarpetaSesion().filePath(QStringLiteral("%1-%2-%3.ini")
                                                      .arg(nombre)
                                                      .arg(QCoreApplication::applicationPid())
                                                      .arg(contador.fetch_add(1)));
    QFile archivo(ruta);
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) archivo.write(datos);
    return ruta;
}

QByteArray Bytes(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

} // namespace

QString CarpetaAjustesUsuario() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/rp_tolvexa"));
}

QString RutaAjustesUsuario(const QString& nombre) {
    return QDir(CarpetaAjustesUsuario()).filePath(nombre + QStringLiteral(".ini"));
}

Ajustes::Copia Ajustes::Preparar(const QString& nombre) {
    Copia c;
    c.ruta = RutaAjustesUsuario(nombre);
    const LecturaArchivo lectura = LeerArchivoPropio(c.ruta, kLimiteAjustes);
    if (lectura.Leido() || lectura.estado == LecturaArchivo::Estado::NoExiste) {
        c.privada = CopiaNueva(nombre, lectura.datos);
        return c;
    }
    qWarning("Ajustes: se ignora %s (%s); valen los predeterminados", qUtf8Printable(c.ruta),
             qUtf8Printable(lectura.error));
    c.soloSesion = true;
    c.privada = CarpetaSesion().filePath(nombre + QStringLiteral(".ini"));
    return c;
}

Ajustes::Ajustes(const QString& nombre) : Ajustes(Preparar(nombre)) {}

Ajustes::Ajustes(const Copia& copia)
    : QSettings(copia.privada, QSettings::IniFormat), ruta_(copia.ruta), privada_(copia.privada),
      soloSesion_(copia.soloSesion) {
    guardados_ = Valores();
}

Ajustes::~Ajustes() {
    QString error;
    if (!Escribir(&error)) qWarning("Ajustes: %s", qUtf8Printable(error));
    if (!soloSesion_) QFile::remove(privada_);
}

QMap<QString, QVariant> Ajustes::Valores() const {
    QMap<QString, QVariant> valores;
    for (const QString& clave : allKeys())
        valores.insert(clave, value(clave));
    return valores;
}

bool Ajustes::Escribir(QString* error, bool* callado) {
    if (callado) *callado = false;
    sync();
    if (soloSesion_) return true;
    const QMap<QString, QVariant> actuales = Valores();
    QMap<QString, QVariant> cambiados;
    QStringList quitados;
    for (auto it = actuales.cbegin(); it != actuales.cend(); ++it)
        if (guardados_.value(it.key()) != it.value()) cambiados.insert(it.key(), it.value());
    for (auto it = guardados_.cbegin(); it != guardados_.cend(); ++it)
        if (!actuales.contains(it.key())) quitados += it.key();
    if (cambiados.isEmpty() && quitados.isEmpty()) return true;

    QDir().mkpath(QFileInfo(ruta_).path());
    // What another copy of the program saved meanwhile stays; only this object's changes
    // are laid over it.
    const bool escrito = CambiarArchivoPropio(
        ruta_,
        [&](QByteArray& contenido, QString*) {
            const QString mezcla = CopiaNueva(QStringLiteral("mezcla"), contenido);
            {
                QSettings s(mezcla, QSettings::IniFormat);
                for (const QString& clave : quitados)
                    s.remove(clave);
                for (auto it = cambiados.cbegin(); it != cambiados.cend(); ++it)
                    s.setValue(it.key(), it.value());
                s.sync();
            }
            contenido = Bytes(mezcla);
            QFile::remove(mezcla);
            return true;
        },
        error, false, kLimiteAjustes);
    if (escrito) {
        guardados_ = actuales;
        return true;
    }
    if (callado) {
        const ClaseRuta clase = ClaseDeRuta(ruta_);
        *callado = clase == ClaseRuta::Enlace || clase == ClaseRuta::Otra;
    }
    return false;
}

Ajustes AjustesUsuario(const QString& nombre) {
    return Ajustes(nombre);
}

bool GuardarAjustes(Ajustes& ajustes) {
    QString error;
    bool callado = false;
    if (ajustes.Escribir(&error, &callado)) return true;
    if (callado) {
        qWarning("Ajustes: %s", qUtf8Printable(error));
        return false;
    }
    plataforma::MsgBox(QStringLiteral("No se pudieron guardar los ajustes en %1; el archivo "
                                      "anterior queda como estaba")
                           .arg(QDir::toNativeSeparators(ajustes.RutaUsuario())),
                       plataforma::vbExclamation, QStringLiteral("Aviso al operador"));
    return false;
}

} // namespace util
