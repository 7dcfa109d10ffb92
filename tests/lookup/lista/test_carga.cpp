// The list's rows without a database: the loader fills the model from a plain value, the
// model draws each stock level in its colour, and the dialog shows what its reader hands it.
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3_Carga.h"
#include "lookup/Lib_FrmCons3_Modelo.h"
#include "platform/ado/Ado.h"
#include "tests/comun/Arnes.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Rows given row by row, stored as the readers give them: [field][row].
FilasConsulta Filas(const QStringList& campos, const QList<QVariantList>& filas) {
    FilasConsulta d;
    for (const QString& c : campos)
        d.campos.push_back({c, ado::adVarWChar, 0});
    d.valores.resize(campos.size());
    for (const QVariantList& f : filas)
        for (qsizetype c = 0; c < campos.size(); ++c)
            d.valores[c].push_back(f.value(c));
    return d;
}

TEST(CargaLista, FilasRecortadasMarcadasYConNivelDeStock) {
    const FilasConsulta datos =
        Filas({QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO"),
               QStringLiteral("PUNTOPEDIDO"), QStringLiteral("Stock")},
              {{QStringLiteral(" Azúcar "), QStringLiteral("10"), 0, 5},
               {QStringLiteral("Yerba"), QStringLiteral("20"), 4, 9},
               {QStringLiteral("Sal"), QStringLiteral("30"), 4, 1},
               {QVariant(), QStringLiteral("40"), 0, 0},
               {QStringLiteral("Té"), QStringLiteral("50"), QStringLiteral("x"), 1}});
    ModeloConsulta modelo;
    modelo.PonerCasillas(true);
    modelo.PonerColumnas({QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO"),
                          QStringLiteral("P"), QStringLiteral("S")});
    ReglasCarga reglas;
    reglas.casillas = true;
    reglas.campoDevuelto = QStringLiteral("idarticulo");
    reglas.valoresDefault = QStringLiteral("20, 40,4");
    reglas.nivelesStock = true;
    const auto error = CargarFilas(modelo, datos, reglas);
    ASSERT_TRUE(error.has_value()); // "x" is no stock figure: one error, the row still loads
    EXPECT_EQ(error->Number, plataforma::ErroresVB::TipoIncompatible);
    ASSERT_EQ(modelo.rowCount(), 5);
    EXPECT_EQ(modelo.Texto(0, 0), QStringLiteral("Azúcar"));
    EXPECT_EQ(modelo.Texto(3, 0), QString());
    EXPECT_EQ(modelo.Texto(2, 3), QStringLiteral("1"));
    const bool marcadas[5] = {false, true, false, true, false};
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(modelo.Marcada(f), marcadas[f]) << f;

    // The display rule: a level with a colour is drawn in it, bold; the others as any row.
    QFont negrita;
    negrita.setBold(true);
    modelo.PonerFuenteColoreada(negrita);
    modelo.PonerColoresNivel({qRgb(0, 128, 0), std::nullopt, qRgb(255, 0, 0), qRgb(1, 2, 3)});
    const std::optional<QRgb> esperados[5] = {qRgb(0, 128, 0), std::nullopt, qRgb(255, 0, 0),
                                              qRgb(1, 2, 3), std::nullopt};
    for (int f = 0; f < 5; ++f) {
        const QVariant color = modelo.data(modelo.index(f, 1), Qt::ForegroundRole);
        const QVariant fuente = modelo.data(modelo.index(f, 1), Qt::FontRole);
        EXPECT_EQ(modelo.TieneColor(f), esperados[f].has_value()) << f;
        if (esperados[f]) {
            EXPECT_EQ(color.value<QBrush>().color().rgb(), *esperados[f]) << f;
            EXPECT_TRUE(fuente.value<QFont>().bold()) << f;
        } else {
            EXPECT_FALSE(color.isValid()) << f;
            EXPECT_FALSE(fuente.isValid()) << f;
        }
    }
}

TEST(CargaLista, ElDialogoMuestraLoQueSuLectorLeEntrega) {
    QStringList pedidas;
    Lib_FrmCons3 d;
    d.PonerLector([&](const QString& sql, bool) -> std::optional<FilasConsulta> {
        pedidas << sql;
        return Filas({QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")},
                     {{QStringLiteral("Uno"), QStringLiteral("1")},
                      {QStringLiteral("Dos"), QStringLiteral("2")}});
    });
    d.sql = QStringLiteral("SELECT NOMBRE, CODIGO FROM T");
    d.Form_Load();
    EXPECT_EQ(pedidas, QStringList{QStringLiteral("SELECT NOMBRE, CODIGO FROM T ")});
    EXPECT_EQ(d.TablaConsulta(), QStringLiteral("T"));
    ASSERT_EQ(d.Modelo().columnCount(), 2);
    EXPECT_EQ(d.Modelo().Encabezado(1), QStringLiteral("CODIGO"));
    EXPECT_EQ(d.Modelo().rowCount(), 2);
    EXPECT_EQ(d.CmbSearch[1]->property("Tag").toString(), QStringLiteral("CODIGO"));
    // Outside a load there is no open result: reading adds nothing.
    d.Leer();
    d.Encolumnar();
    EXPECT_EQ(d.Modelo().rowCount(), 2);

    // A reader that could not open the statement leaves an empty list.
    Lib_FrmCons3 vacio;
    vacio.PonerLector([](const QString&, bool) { return std::optional<FilasConsulta>(); });
    vacio.sql = QStringLiteral("SELECT X FROM Y");
    vacio.Form_Load();
    EXPECT_EQ(vacio.Modelo().columnCount(), 0);
}

// F12 on an article row hands the row's code and description to the recorder the dialog was
// given, and tells the operator what it answered.
TEST(CargaLista, ElFaltanteVaAlRegistroQueRecibe) {
    struct Caso {
        const char* respuesta; // the recorder's: empty when recorded
        const char* aviso;
    } casos[] = {
        {"", "El articulo 2 fue informado como faltante de stock."},
        {"sin permiso", "No se pudo informar el faltante: sin permiso"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta);
        std::vector<std::pair<QString, QString>> registrados;
        Lib_FrmCons3 d;
        d.PonerLector([](const QString&, bool) -> std::optional<FilasConsulta> {
            return Filas({QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO")},
                         {{QStringLiteral("Uno"), QStringLiteral("1")},
                          {QStringLiteral("Dos d'Uco"), QStringLiteral("2")}});
        });
        d.PonerRegistroFaltante([&](const QString& codigo, const QString& descripcion) {
            registrados.emplace_back(codigo, descripcion);
            return QString::fromLatin1(c.respuesta);
        });
        d.sql = QStringLiteral("SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS");
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        d.SeleccionarFila(1);
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Desea informar el articulo 2 Dos d'Uco"), plataforma::vbYes);
        avisos.Esperar(QString::fromUtf8(c.aviso), plataforma::vbOK);
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(foco, &f12);
        ASSERT_EQ(registrados.size(), 1u);
        EXPECT_EQ(registrados[0].first, QStringLiteral("2"));
        EXPECT_EQ(registrados[0].second, QStringLiteral("Dos d'Uco"));
    }
}

} // namespace
