#include "report/Rp_Tolvexa.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rp_tolvexa"));
    Rp_Tolvexa formulario;
    formulario.Form_Load();
    formulario.show();
    return app.exec();
}
