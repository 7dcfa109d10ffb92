#pragma once
// The start-up form of the program: the purchase-consumption ranking.
#include <QMainWindow>

class Rp_Tolvexa : public QMainWindow {
    Q_OBJECT
public:
    explicit Rp_Tolvexa(QWidget* parent = nullptr);
};
