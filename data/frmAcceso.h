#pragma once
// The connection dialog "Control de Acceso": the user names the database connection (user,
// password, database, server, platform), picks one of the registered connections of
// BASES.TXT, registers the entered one or puts a shortcut to the program on the desktop.
//
// Protocol with a caller: construct it (its load runs then: the list is filled and the first
// registered connection proposed), set the four boxes and the platform, show it modally,
// read `Aceptar` and the boxes back. "Conectar" has also stored the user and password boxes
// in UsuarioActual / ClaveActual. The dialog never touches the main connection: its test
// connections are connections of its own.
//
// The hints of the boxes are placeholder texts: an empty box hands back the empty text.
#include "data/RegistroBases.h"

#include <QDialog>
#include <QVariant>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget* parent = nullptr);

    bool Aceptar = false; // True after "Conectar"; False after "Cancelar" or any other close

    // Registers the entered connection when BASES.TXT does not exist yet.
    void RegistrarBases();
    // Runs the program `Archivo` (a path, no shell) and waits for it, keeping the window
    // alive; False with "Error al ejecutar el comando" in `ErrDevuelto` when it cannot start.
    bool EjecutarCmdRegDB(const QString& Archivo, QString* ErrDevuelto = nullptr);
    // Refills the list from BASES.TXT and proposes its first entry.
    void llenarlist();
    // Remembers the registered connection whose key is `Nombre` (the first of that key).
    void DatosBase(const QString& Nombre);
    // True when a connection with these values opens (on a connection of its own).
    bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                           const QString& Password, const QString& Proveedor = QString());
    // Puts the connection selected in the list into the boxes (user and password emptied).
    void AsignarDatosBase();
    // Shows the box's hint while it is empty; a text equal to the hint is taken as empty.
    void MensajeInicial(QLineEdit* ObjTxt);

    // The hint of a box, by its control name.
    static QString Sugerencia(const QString& nombreControl);
    // The shortcut "Crear Acceso Directo" writes: <desktop>/<program>.desktop.
    static QString RutaAccesoDirecto();
    // The desktop entry's text for the program at `ejecutable`.
    static QString TextoAccesoDirecto(const QString& ejecutable, const QString& icono);

    // Controls, named as the designer named them.
    std::vector<QLabel*> Label1; // 0 "AUTENTICACION", 1 "Conexiones registradas", 2 title
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr; // the product family
    QLabel* Label8 = nullptr; // the maker's address; a click opens it
    QGroupBox* framAcceso = nullptr;
    QLineEdit* TxtUserId = nullptr;
    QLineEdit* TxtUserPassword = nullptr;
    QLineEdit* TxtDbName = nullptr;
    QLineEdit* TxtServidor = nullptr;
    QComboBox* CboPlataformaDB = nullptr; // index 0 SQL Server, above 0 Oracle
    QLineEdit* TxtPuerto = nullptr;
    QListWidget* lstBases = nullptr;
    QPushButton* CmdRegistrar = nullptr;
    QPushButton* CmdLineaComando = nullptr;
    QPushButton* bcAceptar = nullptr;
    QPushButton* bcCancelar = nullptr;
    QFrame* Line1 = nullptr;

    // The maker's web address shown in Label8.
    static constexpr const char* DireccionFabricante = "https://www.tessora.com.ar";

private:
    void bcAceptar_Click();
    void bcCancelar_Click();
    void CmdRegistrar_Click();
    void CmdLineaComando_Click();
    void lstBases_DblClick();
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    // What the registry operations remember between calls.
    QString rutaRegistro_;
    RegistroBases ultimoLeido_;
    QString servidorRecordado_, baseRecordada_, usuarioRecordado_, claveRecordada_;
    QVariant puertoRecordado_;
};
