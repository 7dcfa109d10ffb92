#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rp_tolvexa"));
    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Ranking de Compras"));
    ventana.resize(900, 600);
    ventana.show();
    return app.exec();
}
