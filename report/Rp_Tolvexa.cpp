#include "report/Rp_Tolvexa.h"

Rp_Tolvexa::Rp_Tolvexa(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Rp_Tolvexa"));
    setWindowTitle(QStringLiteral("Ranking de Compras"));
    resize(900, 600);
}
