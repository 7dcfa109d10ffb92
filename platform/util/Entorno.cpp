/*
 * Passes the machine, user and temporary-folder questions to the platform layer, centres a form's
 * top-level window on its own screen, and opens a file or address through the desktop's
 * associations. EjecutarArchivo answers with the class's Windows-style codes.
 */
#include "platform/util/Entorno.h"

#include "platform/ui/Sistema.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace util {

QString Entorno::NombrePC() const {
    return plataforma::NombreEquipo();
}

QString Entorno::UsuarioSistema() const {
    return plataforma::NombreUsuario();
}

QString Entorno::CarpetaTemporal() const {
    return plataforma::CarpetaTemporalSistema();
}

void Entorno::UbicarFormulario(QWidget* formulario) const {
    if (!formulario) return;
    QWidget* ventana = formulario->window();
    QScreen* pantalla = ventana->screen();
    if (!pantalla) pantalla = QGuiApplication::primaryScreen();
    if (!pantalla) return;
    const QRect area = pantalla->availableGeometry();
    // frameGeometry includes the window decorations, so the whole frame is centred and not only
    // its contents.
    const QSize tamano = ventana->frameGeometry().size();
    // A window larger than the screen keeps its top-left corner on it.
    const int x = area.x() + std::max(0, (area.width() - tamano.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - tamano.height()) / 2);
    ventana->move(x, y);
}

QVariant Entorno::EjecutarArchivo(qintptr /*hWnd*/, const QString& operacion,
                                  const QString& archivo, const QString& /*parametros*/,
                                  const QString& carpeta, int /*mostrar*/) const {
    const QString op = operacion.trimmed();
    if (!op.isEmpty() && op.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return kSinAsociacion;
    const QString nombre = archivo.trimmed();
    if (nombre.isEmpty()) return kArchivoNoEncontrado;

    QFileInfo local(nombre);
    // A relative name is resolved against the given folder; without one, against the process's
    // current folder.
    if (local.isRelative() && !carpeta.trimmed().isEmpty())
        local = QFileInfo(QDir(carpeta.trimmed()), nombre);
    QUrl destino;
    // An existing local path is tried before the text is read as an address, so a real file always
    // opens as a file.
    if (local.exists()) {
        destino = QUrl::fromLocalFile(local.absoluteFilePath());
    } else {
        // An address names its scheme; one letter before ":" would be a Windows drive.
        const QUrl direccion(nombre, QUrl::StrictMode);
        // Example: a missing "C:/x.txt" parses with a one-letter scheme, so it answers
        // file-not-found instead of going to the desktop.
        if (!direccion.isValid() || direccion.scheme().size() < 2) return kArchivoNoEncontrado;
        // A file: address to a missing file gets the same answer as a missing local path.
        if (direccion.isLocalFile() && !QFileInfo::exists(direccion.toLocalFile()))
            return kArchivoNoEncontrado;
        destino = direccion;
    }
    // A refused open is reported as no association, the code an unknown operation also gets.
    return QDesktopServices::openUrl(destino) ? kAbierto : kSinAsociacion;
}

Entorno& EntornoGlobal() {
    static Entorno instancia;
    return instancia;
}

} // namespace util
