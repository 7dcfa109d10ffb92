#pragma once
// The maker's environment services: machine and user names, a temporary folder, placing a
// form on the screen and opening a file or address with the program the desktop associates
// with it. One program-wide instance, created on first use.
#include <QString>
#include <QVariant>

class QWidget;

namespace util {

class Entorno {
public:
    // Answers of EjecutarArchivo, as the Windows call it replaces gave them: above 32 is
    // success.
    static constexpr int kAbierto = 42;
    static constexpr int kArchivoNoEncontrado = 2;
    static constexpr int kSinAsociacion = 31;

    QString NombrePC() const;
    QString UsuarioSistema() const;
    QString CarpetaTemporal() const;
    // Centres the form's window on the screen it belongs to.
    void UbicarFormulario(QWidget* formulario) const;
    // Opens `archivo` (a local file, relative to `carpeta` when given, or an address such as
    // https: or mailto:) with its associated program, never through a shell. The window
    // handle, the parameters and the show value have no counterpart here and are ignored;
    // the only operation is the default one ("" or "open"), any other answers kSinAsociacion.
    QVariant EjecutarArchivo(qintptr hWnd, const QString& operacion, const QString& archivo,
                             const QString& parametros = QString(),
                             const QString& carpeta = QString(), int mostrar = 0) const;
};

// The program-wide instance.
Entorno& EntornoGlobal();

} // namespace util
