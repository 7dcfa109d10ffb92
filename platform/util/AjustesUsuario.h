#pragma once
// The user's settings files of the program (the forms' options, the preview's habits): INI
// files "rp_tolvexa/<nombre>.ini" under the user's configuration folder, Qt's standard one
// ($XDG_CONFIG_HOME, else ~/.config), made when missing, in QSettings' INI format.
//
// The file is read once through the program's safe reader (ArchivoSeguro.h); the values live
// in memory. A save lays what this object did (the keys it set, the keys and groups it
// removed since its last save) over the file's present text and writes that through the safe
// writer, under the folder's lock: what another copy of the program saved meanwhile stays,
// and every line this object did not touch stays as it was. Nothing goes through a temporary
// folder, so a full or missing one cannot cost the settings.
//
// A save either writes the merged file or leaves the user's file exactly as it was and says
// so: a message to the user (GuardarAjustes) and a line in the operator's log.
//
// A link, FIFO or other non-regular file at the path, or one far larger than settings ever
// are, is neither read nor written: the settings then start from their defaults and what the
// user changes is kept for the session only. Settings are cosmetic: nobody is asked about a
// bad file.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace util {

// The folder of the program's settings files: "rp_tolvexa" in the user's configuration folder.
QString CarpetaAjustesUsuario();

// The settings file's path for `nombre` ("formularios" -> ".../rp_tolvexa/formularios.ini").
QString RutaAjustesUsuario(const QString& nombre);

// Where the failures of settings saves go besides the user's message: the operator's log
// (the application core installs it); an empty one restores the default, a warning line on
// the standard error. Gets the message, which names the file.
using RegistroAjustes = std::function<void(const QString& mensaje)>;
void EstablecerRegistroAjustes(RegistroAjustes registro);

// QSettings' INI text (IniFormat), read and changed in memory.
namespace ini {
// A key as QSettings keeps it: "\" taken as "/", no empty parts.
QString NormalizarClave(const QString& clave);
// True when `clave` is `grupo` or a key of that group; every key is in the group "".
bool Dentro(const QString& clave, const QString& grupo);
// Every key of the text with its value, as QSettings reads them.
QMap<QString, QVariant> Leer(const QByteArray& texto);
// The text with the keys and groups of `quitados` removed, then the keys of `puestos` set
// (each written where it stood, or at the end of its section); every other line as it was.
// An empty name in `quitados` removes every key. A hand-edited text that would swallow what
// is put after it (a quote never closed) is written anew from its keys, comments dropped.
QByteArray Mezclar(const QByteArray& texto, const QStringList& quitados,
                   const QMap<QString, QVariant>& puestos);
} // namespace ini

class Ajustes {
public:
    explicit Ajustes(const QString& nombre);
    // Writes what changed and was not saved yet; a failure goes to the operator's log.
    ~Ajustes();
    Ajustes(const Ajustes&) = delete;
    Ajustes& operator=(const Ajustes&) = delete;

    // The QSettings calls the program makes, with their meaning.
    QVariant value(const QString& clave, const QVariant& porDefecto = QVariant()) const;
    void setValue(const QString& clave, const QVariant& valor);
    // Removes the key and every key of the group it names.
    void remove(const QString& clave);
    bool contains(const QString& clave) const;
    QStringList allKeys() const;
    // Nothing to do: the values live in memory until a save.
    void sync() {}

    // The user's settings file these settings belong to.
    QString RutaUsuario() const { return ruta_; }
    // Writes the changes now; false with the operator's message (the file then as it was).
    // `callado` is set when the failure is a special file put at the path, which nobody is
    // told about.
    bool Escribir(QString* error, bool* callado = nullptr);

private:
    QString ruta_;
    bool soloSesion_ = false;
    QMap<QString, QVariant> valores_; // what this object reads
    QStringList quitados_;            // keys and groups removed since the last save
    QMap<QString, QVariant> puestos_; // keys set since the last save, after those removals
};

// The settings of `nombre`, as above.
Ajustes AjustesUsuario(const QString& nombre);

// Writes the settings out now. When they cannot be written the user is told which file and
// why (the earlier file stays as it was) and the operator's log gets a line; false then.
bool GuardarAjustes(Ajustes& ajustes);

} // namespace util
