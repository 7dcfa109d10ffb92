// The pick lists: fixed options and the lines of a text file in the list dialog.
#include "ApoyoFachada.h"
#include "platform/ui/Avisos.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Fixture that swaps the list dialog for a lambda, which records each request in pedidos_ and
// answers with respuesta_. The library is reset before the hook is installed, so every test starts
// from fresh library state. It is reset again in TearDown, so the hook, which captures this, does
// not outlive the fixture.
class ListasFijas : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciarLibConsultas();
        LibConsultas().DialogoLista = [this](const PedidoLista& p) {
            pedidos_.push_back(p);
            return respuesta_;
        };
    }
    void TearDown() override { ReiniciarLibConsultas(); }

    // Converts the primary screen's width from pixels to twips at 15 twips per pixel. This is the
    // upper bound the dialog width is expected to be clamped to.
    static int PantallaTwips() { return QGuiApplication::primaryScreen()->geometry().width() * 15; }

    std::vector<PedidoLista> pedidos_;
    EleccionConsulta respuesta_;
    QTemporaryDir dir_;
};

// The first character of each option is a flag: '1' marks the row and '0' leaves it unmarked; the
// rest is the row text. The call itself returns an empty string, and the checked values come back
// through lib.Valores.
TEST_F(ListasFijas, CheckOpcionesMarcaPorLaBandera) {
    respuesta_.Valores = QVariantList{QStringLiteral("Uno"), QStringLiteral("Tres")};
    Lib_ClsCons3& lib = LibConsultas();
    EXPECT_EQ(lib.CheckOpciones(
                  QStringLiteral("Opciones"), nullptr,
                  {QStringLiteral("1Uno"), QStringLiteral("0Dos"), QStringLiteral("1Tres")}),
              QString());
    ASSERT_EQ(pedidos_.size(), 1u);
    const PedidoLista& p = pedidos_[0];
    EXPECT_TRUE(p.ListaFija);
    EXPECT_TRUE(p.CheckBoxes);
    EXPECT_FALSE(p.MostrarNuevaBusqueda);
    EXPECT_TRUE(p.sql.isEmpty());
    EXPECT_EQ(p.Titulo, QStringLiteral("Opciones"));
    EXPECT_EQ(p.CampoDevuelto, QStringLiteral("Opciones"));
    ASSERT_EQ(p.Filas.size(), 3);
    EXPECT_EQ(p.Filas[0].texto, QStringLiteral("Uno"));
    EXPECT_TRUE(p.Filas[0].marcada);
    EXPECT_EQ(p.Filas[1].texto, QStringLiteral("Dos"));
    EXPECT_FALSE(p.Filas[1].marcada);
    EXPECT_TRUE(p.Filas[2].marcada);
    // "Opciones" has 8 characters, more than any row text once its flag is removed, so the width
    // is 8 × 120 = 960.
    EXPECT_EQ(p.AnchoVentana, 8 * 120); // the title is the longest text
    EXPECT_EQ(lib.Valores, (QVariantList{QStringLiteral("Uno"), QStringLiteral("Tres")}));

    // No options: a list without rows.
    lib.CheckOpciones(QStringLiteral("Nada"), nullptr, {});
    EXPECT_TRUE(pedidos_.back().Filas.isEmpty());
}

// MenuOpciones passes the dialog's ValorDevuelto straight through as its result and shows plain
// rows without check boxes.
TEST_F(ListasFijas, MenuOpcionesDevuelveElTextoElegido) {
    respuesta_.ValorDevuelto = QStringLiteral("Segunda opción");
    const QString larga(200, u'x');
    EXPECT_EQ(LibConsultas().MenuOpciones(
                  QStringLiteral("Menú"),
                  {QStringLiteral("Primera"), QStringLiteral("Segunda opción"), larga}),
              QStringLiteral("Segunda opción"));
    const PedidoLista& p = pedidos_.at(0);
    EXPECT_FALSE(p.CheckBoxes);
    ASSERT_EQ(p.Filas.size(), 3);
    EXPECT_EQ(p.Filas[1].texto, QStringLiteral("Segunda opción"));
    // The 200-character option would ask for 200 × 120 = 24000, so the width is the smaller of
    // that and the screen width.
    EXPECT_EQ(p.AnchoVentana, std::min(200 * 120, PantallaTwips()));

    // An empty answer from the dialog gives an empty result.
    respuesta_ = EleccionConsulta{};
    EXPECT_EQ(LibConsultas().MenuOpciones(QStringLiteral("Menú"), {QStringLiteral("A")}),
              QString());
}

// Covers CRLF, LF and lone CR endings, an empty file, a blank line in the middle, UTF-8 text and
// single-byte text. A trailing newline adds no empty row, as the LF case shows.
TEST_F(ListasFijas, ConsultaDesdeArchivoLeeCadaLinea) {
    const struct {
        const char* nombre;
        QByteArray bytes;
        QStringList lineas;
    } casos[] = {
        {"crlf.txt", "uno\r\ndos\r\ntres", {"uno", "dos", "tres"}},
        {"lf.txt", "uno\ndos\n", {"uno", "dos"}},
        {"cr.txt", "uno\rdos", {"uno", "dos"}},
        {"vacio.txt", "", {}},
        {"linea_vacia.txt", "a\n\nb", {"a", "", "b"}},
        {"utf8.txt", "A\xC3\xB1o\nPeque\xC3\xB1o", {"Año", "Pequeño"}},
        {"ansi.txt", "A\xF1o\r\nPeque\xF1o", {"Año", "Pequeño"}},
    };
    // Every case gets the same answer, so the return check only proves the dialog's value is
    // passed through; the rows are what tell the cases apart.
    respuesta_.ValorDevuelto = QStringLiteral("dos");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Cleared per case so that pedidos_[0] is this file's request.
        pedidos_.clear();
        const QString ruta = dir_.filePath(QString::fromLatin1(c.nombre));
        apoyo::Escribir(ruta, c.bytes);
        EXPECT_EQ(LibConsultas().ConsultaDesdeArchivo(QStringLiteral("Archivo"), ruta),
                  QStringLiteral("dos"));
        ASSERT_EQ(pedidos_.size(), 1u);
        QStringList filas;
        for (const FilaFija& f : pedidos_[0].Filas)
            filas << f.texto;
        EXPECT_EQ(filas, c.lineas);
        EXPECT_FALSE(pedidos_[0].CheckBoxes);
    }
}

// A missing file must raise exactly one notice with this exact text, answered with OK. It must
// open no dialog and return an empty string.
TEST_F(ListasFijas, ArchivoQueFaltaAvisaUnaVez) {
    const QString ruta = dir_.filePath(QStringLiteral("no.txt"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("No existe el archivo ") + ruta +
                       QStringLiteral(" que desea consultar consulta "),
                   plataforma::vbOK);
    EXPECT_EQ(LibConsultas().ConsultaDesdeArchivo(QStringLiteral("Archivo"), ruta), QString());
    EXPECT_TRUE(pedidos_.empty());
    EXPECT_EQ(avisos.Vistos().size(), 1u);
}

} // namespace
