// Memory of a laid-out report of about 2,000 pages: a purchase table of 110,000 lines with
// descriptions as long as the demo's, grouped by rubro with one detail line per purchase and
// the columns of the ranking, laid out to the last page. Prints the pages, the texts, what the
// display list holds and the process's resident memory before and after.
// Target: ≤ 120 MB for the engine at 2,000 pages. Run by hand (no display needed):
// ./bench/bench_memoria
#include "platform/ado/Ado.h"
#include "platform/engine/MotorReporte.h"
#include "platform/ui/Sistema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kLineas = 110000;

double ResidenteMB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> campos = f.readAll().split(' ');
    return campos.size() > 1 ? campos[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576 : 0;
}

void Escribir(const QString& ruta, const QString& texto) {
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(texto.toUtf8());
}

} // namespace

int main(int argc, char** argv) {
    // No display needed: the report is laid out, never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir carpeta;
    // The embedded store opens databases in the program folder's "datos".
    plataforma::FijarVariableEntorno(QString::fromLatin1(plataforma::VariableCarpetaPrograma),
                                     carpeta.path());
    QDir().mkpath(carpeta.filePath(QStringLiteral("datos")));
    Escribir(carpeta.filePath(QStringLiteral("datos/MEM.sqlite")), QString());
    const QString cadena = QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =MEM;UId=MEM;"
                                          "Pwd=MEM;");
    {
        auto cn = ado::Connection::Crear();
        cn->Open(cadena);
        cn->Execute(QStringLiteral(
            "CREATE TABLE L (RUBRO TEXT, N INTEGER, DESCRIPCION TEXT, CANTIDAD REAL, COSTO REAL, "
            "VENTA REAL)"));
        // Rows made one by one: the store's dialect pass reads statements as SQL Server's.
        cn->Execute(QStringLiteral("BEGIN TRANSACTION"));
        for (int i = 0; i < kLineas; ++i)
            cn->Execute(QStringLiteral("INSERT INTO L VALUES ('%1-Rubro %2', %3, '%4 Artículo de "
                                       "ferretería modelo %5 x %6 unidades', %7, %8, %9)")
                            .arg(i % 12, 4, 10, QChar(u'0'))
                            .arg(i % 12)
                            .arg(i)
                            .arg(i, 6, 10, QChar(u'0'))
                            .arg(i % 97)
                            .arg(i % 13 + 1)
                            .arg(i % 50 + 1)
                            .arg((i % 1000) * 13.37 + 0.01, 0, 'f', 2)
                            .arg((i % 1000) * 17.11 + 0.02, 0, 'f', 2));
        cn->Execute(QStringLiteral("COMMIT TRANSACTION"));
    }
    Escribir(carpeta.filePath(QStringLiteral("Mem.plantilla")), QStringLiteral(R"(
[pagina]
titulo = 'Estadística de Compras'
subtitulo = 'Por Rubro de Artículo'
empresa = 'Distribuidora La Pampeana S.A.'
[fuentes]
L = L
[grupos]
grupo = {L.RUBRO}
[detalle]
texto = {L.DESCRIPCION}
orden = {L.N}
etiqueta = 'Descripción'
[columnas]
Cantidad = 'Cantidad' | {L.CANTIDAD} | cantidad | 50
Col1 = 'Valor Costo' | {L.COSTO} | importe | 80
Col2 = 'Valor Venta' | {L.VENTA} | importe | 80
)"));
    auto cn = ado::Connection::Crear();
    cn->Open(cadena);
    const double antes = ResidenteMB();
    QElapsedTimer reloj;
    reloj.start();
    motor::MotorReporte m;
    m.FijarCarpetaPlantillas(carpeta.path());
    m.FijarArchivoReporte(QStringLiteral("Mem"));
    m.FijarConexion(cn);
    m.Ejecutar();
    auto doc = m.Documento();
    while (doc->Avanzar(100)) {
    }
    const double segundos = double(reloj.nsecsElapsed()) / 1e9;
    const double despues = ResidenteMB();
    std::size_t bytes = 0;
    qint64 textos = 0;
    for (int i = 0; i < doc->PaginasListas(); ++i) {
        bytes += doc->Pagina(i).Memoria();
        textos += doc->Pagina(i).CantidadTextos();
    }
    std::printf("%d pages, %lld texts laid out in %.2f s\n", doc->PaginasListas(), textos,
                segundos);
    std::printf("display list %.1f MB (%.1f KB a page, %.1f bytes a text with its characters)\n",
                double(bytes) / 1048576, double(bytes) / 1024 / doc->PaginasListas(),
                double(bytes) / double(textos));
    std::printf("resident memory %.1f MB before the run, %.1f MB with the report laid out "
                "(+%.1f MB)\n",
                antes, despues, despues - antes);
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("peak resident memory %.1f MB\n", double(uso.ru_maxrss) / 1024);
    return 0;
}
