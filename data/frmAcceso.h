#pragma once
// The connection dialog "Control de Acceso": the user names the database connection (user,
// password, database, server, platform). The caller fills the boxes, shows it modally and
// reads `Aceptar` and the boxes back.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget* parent = nullptr);

    bool Aceptar = false; // True after "Conectar"; False after "Cancelar" or any other close

    QLineEdit* TxtUserId = nullptr;
    QLineEdit* TxtUserPassword = nullptr;
    QLineEdit* TxtDbName = nullptr;
    QLineEdit* TxtServidor = nullptr;
    QComboBox* CboPlataformaDB = nullptr; // index 0 SQL Server, above 0 Oracle
    QPushButton* bcAceptar = nullptr;
    QPushButton* bcCancelar = nullptr;

private:
    void bcAceptar_Click();
    void bcCancelar_Click();
};
