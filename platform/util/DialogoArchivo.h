#pragma once
// The maker's file dialog: caption and filter set beforehand, a modal file-open dialog, and
// the chosen file read back. One program-wide instance, created on first use.
#include <QString>
#include <QStringList>

namespace util {

class DialogoArchivo {
public:
    QString TituloDialogo() const { return titulo_; }
    void TituloDialogo(const QString& titulo) { titulo_ = titulo; }
    // The filter in the Windows form: description and pattern pairs joined by "|", patterns
    // of one pair joined by ";" ("Base de Datos de Microsoft Access |*.MDB").
    QString FiltroArchivos() const { return filtro_; }
    void FiltroArchivos(const QString& filtro) { filtro_ = filtro; }
    // Before MostrarAbrir: the file proposed (its folder is where the dialog opens).
    void NombreArchivo(const QString& nombre) { nombre_ = nombre; }

    // Shows the modal file-open dialog; patterns match names without regard to case.
    void MostrarAbrir();
    // The chosen file, or "" when the dialog was cancelled.
    QString NombreArchivo() const { return nombre_; }
    // False when the last dialog was cancelled.
    bool Aceptado() const { return aceptado_; }

    // A Windows filter as Qt's name filters: "Desc |*.a;*.b" -> {"Desc (*.a *.b)"}.
    static QStringList ConvertirFiltro(const QString& filtro);

private:
    QString titulo_;
    QString filtro_;
    QString nombre_;
    bool aceptado_ = false;
};

// The program-wide instance.
DialogoArchivo& DialogoArchivoGlobal();

} // namespace util
