#pragma once
// An empty sales form kept for its interface: nothing loads or shows it, and its operations
// do nothing.
#include <QWidget>

class QTableWidget;
class QToolBar;

class FrmMvVentas : public QWidget {
    Q_OBJECT
public:
    explicit FrmMvVentas(QWidget* parent = nullptr);

    void AgregoRegargo(double& cualquierimporte);
    void AnulacionCompleta(QString& TC, QString& Sucursal, QString& Numero, QString& letra);
    void ObtieneBorrador();

    QTableWidget* MSFlexGrid1 = nullptr;
    QTableWidget* MSFlexGrid3 = nullptr;
    QObject* MSComm1 = nullptr; // the serial port: nothing is ever read from it
    QToolBar* TbarImp = nullptr;
};
