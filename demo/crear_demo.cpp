// crear_demo --carpeta DIR [--escala N] [--nombre DEMO] [--hasta YYYY-MM-DD] [--si-hace-falta]
// Writes the demo company database and the statistics database into DIR/datos/; with
// --si-hace-falta only when one is missing or was written by an older generator.
#include "demo/GeneradorDemo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

// Exits with 2 for bad arguments, 1 when generation fails and 0 otherwise, whether databases were
// written or found up to date.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("crear_demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crea la base de demostración (empresa y estadísticas) en CARPETA/datos/."));
    parser.addHelpOption();
    const QCommandLineOption carpeta(QStringLiteral("carpeta"),
                                     QStringLiteral("Carpeta del programa."),
                                     QStringLiteral("CARPETA"));
    // The default "1" makes value() give a number text even when the option is absent.
    const QCommandLineOption escala(
        QStringLiteral("escala"),
        QStringLiteral("Tamaño: 1 = 200 artículos y 10.000 renglones de compra; 100 = 20.000 "
                       "artículos y 1.000.000 de renglones."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption nombre(QStringLiteral("nombre"),
                                    QStringLiteral("Nombre de la base de la empresa."),
                                    QStringLiteral("NOMBRE"), QStringLiteral("DEMO"));
    const QCommandLineOption hasta(QStringLiteral("hasta"),
                                   QStringLiteral("Último día de las compras (por omisión, hoy)."),
                                   QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption siHaceFalta(
        QStringLiteral("si-hace-falta"),
        QStringLiteral("Solo si falta una de las bases o es de una versión anterior."));
    parser.addOptions({carpeta, escala, nombre, hasta, siHaceFalta});
    // QCommandLineParser::process prints help or an unknown-option error and ends the program
    // itself, so the checks below see only parsed options.
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    // Unlike the other options with values, --carpeta has no default, so its absence must be
    // caught here.
    if (!parser.isSet(carpeta)) {
        err << "Falta --carpeta\n";
        return 2;
    }
    demo::OpcionesDemo opciones;
    bool numero = false;
    // toInt rejects text such as "1.5" or "diez" by leaving numero false.
    opciones.escala = parser.value(escala).toInt(&numero);
    if (!numero) {
        err << "--escala debe ser un número entero\n";
        return 2;
    }
    opciones.nombreEmpresa = parser.value(nombre);
    // Without --hasta the date stays null, which the generator takes as today; a given but
    // impossible date, such as month 13, fails here instead.
    if (parser.isSet(hasta)) {
        opciones.hasta = QDate::fromString(parser.value(hasta), Qt::ISODate);
        if (!opciones.hasta.isValid()) {
            err << "--hasta debe ser una fecha AAAA-MM-DD\n";
            return 2;
        }
    }

    QElapsedTimer reloj;
    reloj.start();
    QString error;
    demo::ResumenDemo resumen;
    // Starts true because plain CrearDemo never sets it, so that path always reaches the full
    // summary.
    bool creada = true;
    const bool bien =
        parser.isSet(siHaceFalta)
            ? demo::CrearDemoSiHaceFalta(parser.value(carpeta), opciones, &error, &creada, &resumen)
            : demo::CrearDemo(parser.value(carpeta), opciones, &error, &resumen);
    if (!bien) {
        err << "crear_demo: " << error << "\n";
        return 1;
    }
    // Only CrearDemoSiHaceFalta can report nothing written; resumen is then not filled in, so the
    // version line is printed instead of counts.
    if (!creada) {
        out << "Bases " << opciones.nombreEmpresa << " y " << demo::BaseEstadisticas
            << " al día (versión " << demo::VersionDemo << ") en " << parser.value(carpeta)
            << "/datos\n";
        return 0;
    }
    // The elapsed milliseconds cover generation only, since the timer started after argument
    // parsing.
    out << "Base " << opciones.nombreEmpresa << " y " << demo::BaseEstadisticas << " creadas en "
        << parser.value(carpeta) << "/datos: " << resumen.articulos << " artículos, "
        << resumen.proveedores << " proveedores, " << resumen.clientes << " clientes, "
        << resumen.comprobantes << " comprobantes, " << resumen.renglones
        << " renglones de compra del " << resumen.desde.toString(Qt::ISODate) << " al "
        << resumen.hasta.toString(Qt::ISODate) << " (" << reloj.elapsed() << " ms)\n";
    return 0;
}
