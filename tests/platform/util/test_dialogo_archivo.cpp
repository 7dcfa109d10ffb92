/*
 * Checks the file dialog wrapper in two ways: how it turns a pipe-separated filter into Qt name
 * filters, and what a modal open dialog hands back when it is accepted or cancelled. A scripted
 * helper runs a callback on the shown QFileDialog. That callback inspects the dialog's title,
 * options and listed files, then accepts or rejects it before MostrarAbrir returns.
 */
#include "platform/util/DialogoArchivo.h"
#include "tests/comun/Arnes.h"
#include "tests/platform/util/Impresion.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using util::DialogoArchivo;

namespace {

// Opening with WriteOnly creates an empty file, and the QFile destructor closes it. ASSERT_TRUE
// inside this void helper leaves only the helper; the calling test goes on with the failure
// recorded.
void crear(const QString& ruta) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The names the dialog's file list shows once its folder has been read.
QStringList nombresListados(QFileDialog& d, int esperados) {
    // The list view of the non-native dialog is looked up by its object name. If it is not found,
    // the result is an empty list.
    auto* lista = d.findChild<QListView*>("listView");
    if (!lista) return {};
    QStringList nombres;
    // The folder is read asynchronously, so events are pumped in 50 ms slices until at least the
    // expected number of rows appears or five seconds pass. On timeout, whatever was listed so far
    // is returned.
    const QDeadlineTimer plazo(5000);
    while (!plazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        auto* modelo = lista->model();
        nombres.clear();
        for (int i = 0; i < modelo->rowCount(lista->rootIndex()); ++i)
            nombres << modelo->index(i, 0, lista->rootIndex()).data().toString();
        if (nombres.size() >= esperados) break;
    }
    // Sorting keeps the comparison independent of the order in which the model fills its rows.
    nombres.sort();
    return nombres;
}

} // namespace

// Each filter is a pipe-separated list of description and pattern pairs. A trailing space in a
// description is dropped, and semicolons between patterns become spaces. A description with no
// pattern gets "(*)", an empty description leaves only the pattern, and an empty filter gives no
// filters at all.
TEST(DialogoArchivo, ConvertirFiltro) {
    struct Caso {
        QString filtro;
        QStringList esperado;
    } casos[] = {
        {"Base de Datos de Microsoft Access |*.MDB", {"Base de Datos de Microsoft Access (*.MDB)"}},
        {"Textos|*.txt;*.TXT|Todos|*.*", {"Textos (*.txt *.TXT)", "Todos (*.*)"}},
        {"Sin patron", {"Sin patron (*)"}},
        {"|*.ini", {"*.ini"}},
        {"", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DialogoArchivo::ConvertirFiltro(c.filtro), c.esperado) << c.filtro.toStdString();
}

TEST(DialogoArchivo, MostrarAbrirDevuelveElArchivoElegido) {
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    crear(carpeta.filePath("empresa.mdb"));
    crear(carpeta.filePath("OTRA.MDB"));
    crear(carpeta.filePath("notas.txt"));

    DialogoArchivo dlg;
    dlg.TituloDialogo("Buscar Base de Datos");
    dlg.FiltroArchivos("Base de Datos de Microsoft Access |*.MDB");
    // The listing checked below matches only if the dialog opens in the temporary folder that
    // holds this starting file.
    dlg.NombreArchivo(carpeta.filePath("OTRA.MDB"));
    pruebas::ModalesGuionados modales;
    QStringList listados;
    modales.Esperar([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.windowTitle(), "Buscar Base de Datos");
        EXPECT_TRUE(fd.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(fd.nameFilters(), QStringList{"Base de Datos de Microsoft Access (*.MDB)"});
        EXPECT_EQ(fd.fileMode(), QFileDialog::ExistingFile);
        // Two rows are expected: notas.txt must be filtered out, while both .mdb files match the
        // upper-case pattern.
        listados = nombresListados(fd, 2);
        // The operator types the name in the file name box.
        auto* nombre = fd.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nombre, nullptr);
        nombre->setText("empresa.mdb");
        // Only a bare name is typed. The full path asserted after the call shows the wrapper
        // resolves that name against the dialog's folder.
        d.accept();
    });
    dlg.MostrarAbrir();
    EXPECT_TRUE(dlg.Aceptado());
    EXPECT_EQ(dlg.NombreArchivo(), carpeta.filePath("empresa.mdb"));
    // "*.MDB" shows the lower-case file too, and nothing else.
    EXPECT_EQ(listados, (QStringList{"OTRA.MDB", "empresa.mdb"}));
}

// A rejected dialog reports Aceptado as false and clears the earlier name instead of keeping it.
TEST(DialogoArchivo, CanceladoNoDejaArchivo) {
    DialogoArchivo dlg;
    dlg.NombreArchivo("/tmp/anterior.mdb");
    pruebas::ModalesGuionados modales;
    modales.Esperar([](QDialog& d) { d.reject(); });
    dlg.MostrarAbrir();
    EXPECT_FALSE(dlg.Aceptado());
    EXPECT_EQ(dlg.NombreArchivo(), "");
}
