#pragma once
// The user's settings files of the program (the forms' options, the preview's habits): INI
// files "rp_tolvexa/<nombre>.ini" under the user's configuration folder, Qt's standard one
// ($XDG_CONFIG_HOME, else ~/.config), made when missing.
//
// QSettings reopens its file by name whenever it likes, so it never works on the user's file:
// the file is read once through the program's safe reader (ArchivoSeguro.h) into a private
// copy, QSettings works on the copy, and a save merges what this object changed into the
// user's present file and writes that through the safe writer, under the folder's lock (two
// copies of the program saving at once both keep their changes).
//
// A link, FIFO or other non-regular file at the path, or one far larger than settings ever
// are, is neither read nor written: the settings then start from their defaults and what the
// user changes is kept for the session only. Settings are cosmetic: nobody is asked about a
// bad file.
#include <QMap>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace util {

// The folder of the program's settings files: "rp_tolvexa" in the user's configuration folder.
QString CarpetaAjustesUsuario();

// The settings file's path for `nombre` ("formularios" -> ".../rp_tolvexa/formularios.ini").
QString RutaAjustesUsuario(const QString& nombre);

class Ajustes : public QSettings {
public:
    explicit Ajustes(const QString& nombre);
    // Writes what changed and was not saved yet; a failure is only logged.
    ~Ajustes() override;
    Ajustes(const Ajustes&) = delete;
    Ajustes& operator=(const Ajustes&) = delete;

    // The user's settings file these settings belong to.
    QString RutaUsuario() const { return ruta_; }
    // Writes the changes now; false with the operator's message. `callado` is set when the
    // failure is a special file put at the path, which nobody is told about.
    bool Escribir(QString* error, bool* callado = nullptr);

private:
    struct Copia {
        QString ruta;
        QString privada;
        bool soloSesion = false;
    };
    static Copia Preparar(const QString& nombre);
    explicit Ajustes(const Copia& copia);
    QMap<QString, QVariant> Valores() const;

    QString ruta_;
    QString privada_;
    bool soloSesion_ = false;
    QMap<QString, QVariant> guardados_; // the values as the user's file had them
};

// The settings of `nombre`, as above.
Ajustes AjustesUsuario(const QString& nombre);

// Writes the settings out now. When they cannot be written the operator is told which file
// (the earlier file stays as it was); false then.
bool GuardarAjustes(Ajustes& ajustes);

} // namespace util
