/*
 * Checks the process-wide environment object and the report helper. Machine name, user and
 * environment variables are set through the plataforma setters, and a scope guard puts them back.
 * Receptor is registered as the QDesktopServices handler for file, https and mailto URLs, so each
 * EjecutarArchivo call can be checked for its result code and for the single URL, if any, it hands
 * on. The report helper test covers how the application path ends in exactly one slash.
 */
#include "platform/ui/Sistema.h"
#include "platform/util/AuxiliarReportes.h"
#include "platform/util/Entorno.h"
#include "tests/comun/Arnes.h"
#include "tests/platform/util/Impresion.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

using util::Entorno;
using util::EntornoGlobal;

namespace {

// Receives what QDesktopServices would hand to the desktop, so nothing is really opened.
class Receptor : public QObject {
    Q_OBJECT
public:
    // Every URL delivered, in order. The list is cleared before each case so that exactly one
    // entry can be asserted.
    QList<QUrl> abiertas;
public slots:
    // QDesktopServices calls this slot by the name passed to setUrlHandler, so the two must match.
    void abrir(const QUrl& url) { abiertas << url; }
};

// Restores the environment when the test ends, including when an assertion returns early.
struct EntornoRestablecido {
    ~EntornoRestablecido() { plataforma::RestablecerEntorno(); }
};

} // namespace

TEST(Entorno, NombresYCarpetaTemporalDelEquipo) {
    EntornoRestablecido restablecer;
    plataforma::FijarNombreEquipo("PUESTO1");
    plataforma::FijarNombreUsuario("ana");
    plataforma::FijarVariableEntorno("TEMP", "/tmp/rp_temp");
    EXPECT_EQ(EntornoGlobal().NombrePC(), "PUESTO1");
    EXPECT_EQ(EntornoGlobal().UsuarioSistema(), "ana");
    EXPECT_EQ(EntornoGlobal().CarpetaTemporal(), "/tmp/rp_temp");
    // EntornoGlobal gives back the same object on each call, so values set through the setters are
    // seen by every caller.
    EXPECT_EQ(&EntornoGlobal(), &EntornoGlobal());
}

TEST(Entorno, EjecutarArchivoAbreConElEscritorioSinShell) {
    pruebas::CarpetaProgramaTemporal carpeta;
    {
        QFile f(carpeta.Archivo("Manual de uso.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    Receptor receptor;
    // All three schemes are taken over before any case runs, so no case reaches a real desktop
    // program. The handlers are removed at the end because the registration outlives the test.
    for (const char* esquema : {"file", "https", "mailto"})
        QDesktopServices::setUrlHandler(esquema, &receptor, "abrir");
    const Entorno& e = EntornoGlobal();

    // A full path and a name joined to a folder must both become the same file URL. Web and mail
    // addresses pass through unchanged, including the query's "&". A missing file, a file URL to a
    // missing file, a drive-letter path and an empty name all give kArchivoNoEncontrado with
    // nothing opened. The print verb gives kSinAsociacion.
    struct Caso {
        QString operacion, archivo, carpeta;
        int resultado;
        QString abierta; // "" when nothing must be opened
    } casos[] = {
        {"", carpeta.Archivo("Manual de uso.pdf"), "", Entorno::kAbierto,
         QUrl::fromLocalFile(carpeta.Archivo("Manual de uso.pdf")).toString()},
        {"open", "Manual de uso.pdf", carpeta.Ruta(), Entorno::kAbierto,
         QUrl::fromLocalFile(carpeta.Archivo("Manual de uso.pdf")).toString()},
        {"", "https://example.com/ayuda?a=1&b=2", "", Entorno::kAbierto,
         "https://example.com/ayuda?a=1&b=2"},
        {"", "mailto:soporte@example.com", "", Entorno::kAbierto, "mailto:soporte@example.com"},
        {"", carpeta.Archivo("no existe.pdf"), "", Entorno::kArchivoNoEncontrado, ""},
        {"", "file://" + carpeta.Archivo("no existe.pdf"), "", Entorno::kArchivoNoEncontrado, ""},
        {"", "C:\\informes\\x.pdf", "", Entorno::kArchivoNoEncontrado, ""},
        {"", "", "", Entorno::kArchivoNoEncontrado, ""},
        {"print", carpeta.Archivo("Manual de uso.pdf"), "", Entorno::kSinAsociacion, ""},
    };
    for (const auto& c : casos) {
        receptor.abiertas.clear();
        // Only the operation, the file and the folder change between cases; the other arguments
        // stay fixed.
        const QVariant r = e.EjecutarArchivo(0, c.operacion, c.archivo, "", c.carpeta, 6);
        EXPECT_EQ(r.toInt(), c.resultado) << c.archivo.toStdString();
        if (c.abierta.isEmpty()) {
            EXPECT_TRUE(receptor.abiertas.isEmpty()) << c.archivo.toStdString();
        } else {
            ASSERT_EQ(receptor.abiertas.size(), 1) << c.archivo.toStdString();
            EXPECT_EQ(receptor.abiertas[0].toString(), c.abierta);
        }
    }
    for (const char* esquema : {"file", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(esquema);
}

// CarpetaProgramaTemporal supplies the default folder. However many trailing slashes are given,
// one remains, and FinalizarReporte leaves the path as it was.
TEST(AuxiliarReportes, RutaAplicacionTerminaEnBarra) {
    pruebas::CarpetaProgramaTemporal carpeta;
    util::AuxiliarReportes aux;
    EXPECT_EQ(aux.RutaAplicacion(), carpeta.Ruta() + "/"); // not set yet: the program folder
    aux.RutaAplicacion("/opt/rp");
    EXPECT_EQ(aux.RutaAplicacion(), "/opt/rp/");
    aux.RutaAplicacion("/opt/rp//");
    EXPECT_EQ(aux.RutaAplicacion(), "/opt/rp/");
    aux.FinalizarReporte(30);
    EXPECT_EQ(aux.RutaAplicacion(), "/opt/rp/");
    EXPECT_EQ(&util::AuxiliarReportesGlobal(), &util::AuxiliarReportesGlobal());
}

#include "test_entorno.moc"
