/*
 * Builds the form's child widgets: two tables, a toolbar and a plain QObject as MSComm1. Each
 * child takes its member's name as its object name. The three operations ignore their arguments
 * and return at once.
 */
#include "core/FrmMvVentas.h"

#include <QTableWidget>
#include <QToolBar>

FrmMvVentas::FrmMvVentas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmMvVentas"));
    setWindowTitle(QStringLiteral("Form1"));
    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid3 = new QTableWidget(this);
    MSFlexGrid3->setObjectName(QStringLiteral("MSFlexGrid3"));
    MSComm1 = new QObject(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    TbarImp = new QToolBar(this);
    TbarImp->setObjectName(QStringLiteral("TbarImp"));
}

void FrmMvVentas::AgregoRegargo(double&) {}

void FrmMvVentas::AnulacionCompleta(QString&, QString&, QString&, QString&) {}

void FrmMvVentas::ObtieneBorrador() {}
