// Totals and layout on small fixtures: a total is the exact sum of what it covers, rounded once
// when printed; columns are as wide as their contents, heads whole, texts at the template's
// font.
#include "platform/engine/DocumentoArmado.h"
#include "platform/engine/Exportar.h"
#include "platform/engine/GanchoGraficos.h"
#include "platform/engine/Graficos.h"
#include "platform/engine/MotorReporte.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"
#include "tests/platform/engine/CorridaFija.h"
#include "tests/platform/engine/LectorPlanilla.h"
#include "tests/platform/engine/TextoEntero.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace motor;

namespace {

// A table L (G, DESCRIPCION, IMPORTE, CANTIDAD) and a template over it, run to the last page.
struct Fixture {
    pruebas::CarpetaProgramaTemporal carpeta;
    ado::ConnectionPtr cn;

    Fixture(const QStringList& filas, const QString& plantilla) {
        QStringList s{QStringLiteral(
            "CREATE TABLE L (G TEXT, DESCRIPCION TEXT, IMPORTE REAL, CANTIDAD REAL)")};
        for (const QString& f : filas)
            s << QStringLiteral("INSERT INTO L VALUES (%1)").arg(f);
        pruebas::CrearBase(carpeta, QStringLiteral("FIJO"), s);
        cn = ado::Connection::Crear();
        cn->Open(pruebas::CadenaLocal(QStringLiteral("FIJO")));
        QFile f(carpeta.Archivo(QStringLiteral("Fijo.plantilla")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plantilla.toUtf8());
    }
    std::shared_ptr<DocumentoReporte> Correr() {
        return pruebas::CorrerHastaLaUltimaPagina(carpeta.Ruta(), cn, QStringLiteral("FIJO"));
    }
};

const char* kPorGrupo = R"(
[fuentes]
L = L
[grupos]
grupo = {L.G}
[detalle]
mostrar = %1
texto = {L.DESCRIPCION}
etiqueta = 'Descripción'
[columnas]
importe = 'Importe' | {L.IMPORTE} | importe | 80
)";

// The amounts of a role's texts on the first page, in order.
QStringList Importes(const PaginaDibujo& p, RolDibujo rol) {
    QStringList r;
    for (int i = 0; i < p.CantidadTextos(); ++i)
        if (p.Rol(i) == rol && (p.Estilo(i).alineacion & Qt::AlignRight))
            r << p.Texto(i).toString();
    return r;
}

// The report's rows as the spreadsheet gets them, past the column heads: the label, then the
// first amount when the row has one.
QStringList Renglones(DocumentoReporte& doc) {
    QStringList r;
    for (const auto& f : doc.Filas()) {
        if (f.tipo == FilaExportable::Tipo::Encabezado) continue;
        QString t = f.celdas.front().valor.toString();
        if (f.celdas.size() > 1 && !f.celdas[1].valor.isNull())
            t += u' ' + QString::number(f.celdas[1].valor.toDouble());
        r << t;
    }
    return r;
}

} // namespace

TEST(Totales, SumaExactaRedondeadaUnaVezAunqueLasLineasDiganOtraCosa) {
    // G10: 1.004 three times prints 1,00 a line and totals 3,01 (3,00 by the lines); G11: two
    // lines of 0.125 print 0,13 each and total 0,25; G12: 0.004 prints 0,00. The grand total
    // is 3,27 (3,26 by the printed group totals).
    const QStringList filas{"'G10', 'a', 1.004, 1", "'G10', 'b', 1.004, 1", "'G10', 'c', 1.004, 1",
                            "'G11', 'd', 0.125, 1", "'G11', 'e', 0.125, 1", "'G12', 'f', 0.004, 1"};
    struct Caso {
        const char* detalle;
        QStringList detalles, grupos;
    } casos[] = {
        {"true", {"1,00", "1,00", "1,00", "0,13", "0,13", "0,00"}, {"3,01", "0,25", "0,00"}},
        {"false", {}, {"3,01", "0,25", "0,00"}},
    };
    for (const auto& c : casos) {
        Fixture f(filas, QString::fromUtf8(kPorGrupo).arg(QLatin1String(c.detalle)));
        auto doc = f.Correr();
        const PaginaDibujo& p = doc->Pagina(0);
        EXPECT_EQ(Importes(p, RolDibujo::Detalle), c.detalles) << c.detalle;
        EXPECT_EQ(Importes(p, RolDibujo::TotalGrupo), c.grupos) << c.detalle;
        EXPECT_EQ(Importes(p, RolDibujo::TotalGeneral), QStringList{"3,27"}) << c.detalle;
        // The spreadsheet export carries the same figures.
        const auto exportadas = doc->Filas();
        EXPECT_DOUBLE_EQ(exportadas.back().celdas.back().valor.toDouble(), 3.27);
    }
}

namespace {

const char* kRanking = R"(
[fuentes]
L = L
[grupos]
grupo = {L.DESCRIPCION} | orden = col1 desc
[detalle]
mostrar = false
etiqueta = 'Descripción'
[columnas]
cantidad = 'Cantidad' | {L.CANTIDAD} | cantidad | 60
col1 = 'Valor Costo' | {L.IMPORTE} | importe | 80
col2 = 'Valor Venta' | {L.IMPORTE} * 1.134 | importe | 80
utilidad = 'Utilidad' | {L.IMPORTE} * 0.134 | importe | 80
porc = '% Utilidad' | =if {Suma.col1} = 0 then 0 else ({Suma.col2} - {Suma.col1}) * 100 / abs({Suma.col1}) | porcentaje | 55
)";

const char* kArticulos = R"(
[fuentes]
L = L
[grupos]
grupo = {L.G}
[detalle]
texto = {L.DESCRIPCION}
etiqueta = 'Descripción'
[columnas]
cantidad = 'Cantidad' | {L.CANTIDAD} | cantidad | 60
col1 = 'Valor Costo' | {L.IMPORTE} | importe | 85
col2 = 'Valor Venta' | {L.IMPORTE} * 1.134 | importe | 85
)";

} // namespace

TEST(Disposicion, ColumnasAnchasComoSuContenidoYTextosEnteros) {
    const QString sesenta = QStringLiteral("Tornillo autoperforante cabeza hexagonal zincado 8x1 "
                                           "pulgada");
    ASSERT_EQ(sesenta.size(), 60);
    const QString treinta = QStringLiteral("Cable tipo taller Ñandú 2x1,5");
    // Two purchases of 617.283.945,06 make the twelve-digit total 1.234.567.890,12.
    // Lines after the first two are other articles of nothing.
    auto filas = [](const QString& grupo, const QString& descripcion, int veces) {
        QStringList r;
        for (int i = 0; i < veces; ++i)
            r << QStringLiteral("'%1', '%2', %3, 1")
                     .arg(grupo, i < 2 ? descripcion : QStringLiteral("Artículo %1").arg(i),
                          i < 2 ? u"617283945.06"_qs : u"0"_qs);
        return r;
    };
    struct Caso {
        const char* que;
        QStringList filas;
        const char* plantilla;
        QString cortada; // a label too long for its column even at 7 points: cut; empty: none
    } casos[] = {
        // Enough lines for the group to go on to a second page with its heading repeated.
        {"articles: a 60-character description and a 12-digit total",
         filas(u"0008-Materiales eléctricos"_qs, sesenta, 90),
         kArticulos,
         {}},
        {"ranking: its heads and 12-digit totals", filas(treinta, treinta, 2), kRanking, {}},
        // Five amount columns of twelve digits leave less than 60 characters' room even at 7
        // points: the labels print at 7 together, the description cut.
        {"ranking: a 60-character description", filas(sesenta, sesenta, 2), kRanking, sesenta},
    };
    for (const auto& c : casos) {
        Fixture f(c.filas, QString::fromUtf8(c.plantilla));
        auto doc = f.Correr();
        QStringList vistos;
        for (int pg = 0; pg < doc->PaginasListas(); ++pg) {
            const PaginaDibujo& p = doc->Pagina(pg);
            for (int i = 0; i < p.CantidadTextos(); ++i) {
                const RolDibujo rol = p.Rol(i);
                if (rol == RolDibujo::Titulo || rol == RolDibujo::Pie) continue;
                const QString texto = p.Texto(i).toString();
                vistos << texto;
                EXPECT_EQ(pruebas::TextoEntero(p, i), texto != c.cortada)
                    << c.que << ": \"" << texto.toStdString() << "\"";
                const bool etiqueta =
                    rol != RolDibujo::Encabezado && !(p.Estilo(i).alineacion & Qt::AlignRight);
                if (etiqueta && !c.cortada.isEmpty()) {
                    EXPECT_EQ(p.Estilo(i).puntos, 7.0)
                        << c.que << ": \"" << texto.toStdString() << "\"";
                } else {
                    EXPECT_EQ(p.Estilo(i).puntos, 8.5)
                        << c.que << ": \"" << texto.toStdString() << "\"";
                }
            }
        }
        EXPECT_TRUE(vistos.contains(u"1.234.567.890,12"_qs)) << c.que;
        if (c.plantilla == kRanking) {
            EXPECT_TRUE(vistos.contains(u"% Utilidad"_qs)) << c.que;
        } else {
            EXPECT_GT(doc->PaginasListas(), 1) << c.que;
            EXPECT_TRUE(vistos.contains(u"0008-Materiales eléctricos (continuación)"_qs)) << c.que;
            EXPECT_TRUE(vistos.contains(sesenta)) << c.que;
        }
    }
}

TEST(Graficos, UnoPorMonedaYSinCabecerasEnLasPaginasSoloDeGraficos) {
    // Rubro R1 bought in pesos and in dollars.
    Fixture f({"'1 Pesos', 'R1', 100, 1", "'1 Pesos', 'R2', 50, 2", "'2 Dólares', 'R1', 30, 1"},
              QStringLiteral(R"(
[pagina]
titulo = 'Compras'
[fuentes]
L = L
[grupos]
grupo = {L.G}
grupo = {L.DESCRIPCION}
[detalle]
mostrar = false
[columnas]
col1 = 'Importe' | {L.IMPORTE} | importe | 80
[graficos]
tipos = 'TB'
)"));
    FijarDibujanteGraficos(DibujarPedidoGrafico);
    auto doc = f.Correr();
    FijarDibujanteGraficos({});
    QStringList titulos;
    bool paginaSoloGraficos = false;
    for (int pg = 0; pg < doc->PaginasListas(); ++pg) {
        const PaginaDibujo& p = doc->Pagina(pg);
        bool lineas = false, cabezas = false;
        for (int i = 0; i < p.CantidadTextos(); ++i) {
            lineas |= p.Rol(i) == RolDibujo::TotalGrupo || p.Rol(i) == RolDibujo::TotalGeneral;
            cabezas |= p.Rol(i) == RolDibujo::Encabezado;
            if (p.Rol(i) == RolDibujo::Grafico && p.Texto(i).startsWith(u"Compras - "))
                titulos << p.Texto(i).toString();
        }
        EXPECT_EQ(cabezas, lineas) << "page " << pg << ": column heads only above lines";
        paginaSoloGraficos |= !lineas;
    }
    EXPECT_TRUE(paginaSoloGraficos);
    EXPECT_EQ(
        titulos,
        QStringList({u"Compras - Importe - 1 Pesos"_qs, u"Compras - Importe - 1 Pesos"_qs,
                     u"Compras - Importe - 2 Dólares"_qs, u"Compras - Importe - 2 Dólares"_qs}));
}

// A group's order key orders the groups before their text, which still names them: days
// written day first go in calendar order. A key that reads no field orders nothing.
TEST(Grupos, ClaveDeOrdenAntesQueElTextoDelGrupo) {
    // The day as text (the label) and as yyyymmdd (CANTIDAD); 02/04 is bought twice.
    const QStringList filas{"'x', '01/05/2025', 1, 20250501", "'x', '02/04/2025', 2, 20250402",
                            "'x', '03/04/2025', 4, 20250403", "'x', '02/04/2025', 8, 20250402"};
    struct Caso {
        const char* opcion;
        QStringList esperado;
    } casos[] = {
        {"| clave = {L.CANTIDAD}",
         {"02/04/2025 10", "03/04/2025 4", "01/05/2025 1", "Total general 15"}},
        {"| clave = 'igual'",
         {"01/05/2025 1", "02/04/2025 10", "03/04/2025 4", "Total general 15"}},
        {"", {"01/05/2025 1", "02/04/2025 10", "03/04/2025 4", "Total general 15"}},
    };
    for (const auto& c : casos) {
        Fixture f(filas, QStringLiteral(R"(
[fuentes]
L = L
[grupos]
grupo = {L.DESCRIPCION} %1
[detalle]
mostrar = false
[columnas]
importe = 'Importe' | {L.IMPORTE} | importe | 80
)")
                             .arg(QLatin1String(c.opcion)));
        auto doc = f.Correr();
        EXPECT_EQ(Renglones(*doc), c.esperado) << c.opcion;
    }
}

// Amounts each in their currency's own money: the currency is the outermost level (once, when
// the template's outermost level already is it), a top N ranks within each currency and no
// grand total adds currencies. Otherwise one ranking over all and a grand total.
TEST(Monedas, CadaMonedaAparteConSuTopYSinTotalGeneral) {
    const QStringList filas{"'1 Pesos', 'a', 100, 1", "'1 Pesos', 'b', 300, 1",
                            "'1 Pesos', 'c', 200, 1", "'2 Dólares', 'd', 5, 1",
                            "'2 Dólares', 'e', 7, 1", "'2 Dólares', 'f', 1, 1"};
    const QStringList aparte{"1 Pesos",   "b 300", "c 200", "Total 1 Pesos 500",
                             "2 Dólares", "e 7",   "d 5",   "Total 2 Dólares 12"};
    struct Caso {
        const char* externo; // a level above the articles
        const char* separar;
        QStringList esperado;
    } casos[] = {
        {"", "{@MonedaOrigen} = 1", aparte},
        {"grupo = {@Moneda}", "{@MonedaOrigen} = 1", aparte},
        {"", "{@MonedaOrigen} = 0", {"b 300", "c 200", "Total general 500"}},
    };
    for (const auto& c : casos) {
        Fixture f(filas, QStringLiteral(R"(
[fuentes]
L = L
[formulas]
MonedaOrigen = 1
Moneda = {L.G}
[grupos]
%1
grupo = {L.DESCRIPCION} | orden = importe desc | top = 2
[detalle]
mostrar = false
[columnas]
importe = 'Importe' | {L.IMPORTE} | importe | 80
[monedas]
campo = {L.G}
separar = %2
)")
                             .arg(QLatin1String(c.externo), QLatin1String(c.separar)));
        auto doc = f.Correr();
        EXPECT_EQ(Renglones(*doc), c.esperado) << c.externo << " " << c.separar;
    }
}

// The spreadsheet reads like the page: a cell is bold exactly where the page draws its row's
// label bold (heads and totals), not the lines of the list, whether those are detail lines
// or groups printed as one line each.
TEST(ExportarXlsx, NegritaSoloDondeLaPaginaLaPone) {
    for (const char* detalle : {"true", "false"}) {
        Fixture f({"'R1', 'a', 10, 1", "'R1', 'b', 20, 2", "'R2', 'c', 5, 1"},
                  QString::fromUtf8(kPorGrupo).arg(QLatin1String(detalle)));
        auto doc = f.Correr();
        ASSERT_EQ(doc->PaginasListas(), 1);
        std::map<QString, bool> enPagina; // label -> drawn bold
        const PaginaDibujo& p = doc->Pagina(0);
        for (int i = 0; i < p.CantidadTextos(); ++i)
            if (p.Rol(i) != RolDibujo::Titulo && p.Rol(i) != RolDibujo::Pie)
                enPagina.emplace(p.Texto(i).toString(), p.Estilo(i).negrita);
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("r.xlsx"));
        ASSERT_TRUE(ExportarXlsx(*doc, ruta));
        const std::vector<bool> negrita = pruebas::EstilosEnNegrita(ruta);
        int enNegrita = 0, sinNegrita = 0;
        for (const auto& [numero, fila] : pruebas::LeerHojaXlsx(ruta)) {
            const QString etiqueta = fila.at(0).texto;
            ASSERT_TRUE(enPagina.count(etiqueta)) << detalle << " " << qPrintable(etiqueta);
            const bool esperada = enPagina[etiqueta];
            (esperada ? enNegrita : sinNegrita)++;
            for (const auto& [columna, celda] : fila) {
                ASSERT_LT(std::size_t(celda.estilo), negrita.size());
                EXPECT_EQ(negrita[std::size_t(celda.estilo)], esperada)
                    << detalle << " row " << numero << " \"" << qPrintable(etiqueta) << "\" column "
                    << columna;
            }
        }
        EXPECT_GT(enNegrita, 0) << detalle;
        EXPECT_GT(sinNegrita, 0) << detalle;
    }
}

// Two rules of the layout: amounts that need more room than the template gives still end
// inside the right margin, whole; a label too long for its column keeps a size that reads
// (5 points at the least) and is cut, not shrunk until it cannot be read.
TEST(Disposicion, ColumnasDentroDelMargenYEtiquetaLargaCortadaLegible) {
    const QString larga = QStringLiteral("Artículo de descripción interminable ").repeated(10);
    // Six amount columns of 30 points for amounts of fifteen digits.
    const QString plantilla = QStringLiteral(R"(
[fuentes]
L = L
[grupos]
grupo = {L.DESCRIPCION}
[detalle]
mostrar = false
[columnas]
c1 = 'Costo' | {L.IMPORTE} | importe | 30
c2 = 'Venta' | {L.IMPORTE} * 2 | importe | 30
c3 = 'Lista 1' | {L.IMPORTE} * 3 | importe | 30
c4 = 'Lista 2' | {L.IMPORTE} * 4 | importe | 30
c5 = 'Lista 3' | {L.IMPORTE} * 5 | importe | 30
c6 = 'Lista 4' | {L.IMPORTE} * 6 | importe | 30
)");
    Fixture f({QStringLiteral("'g', '%1', 123456789012.34, 1").arg(larga),
               QStringLiteral("'g', 'Corta', 1, 1")},
              plantilla);
    auto doc = f.Correr();
    ASSERT_GE(doc->PaginasListas(), 1);
    const PaginaDibujo& p = doc->Pagina(0);
    const double derecho = p.tamano.width() - 30 + 0.01; // the page's right margin
    double primerImporte = p.tamano.width();
    bool ensanchada = false, vista = false;
    for (int i = 0; i < p.CantidadTextos(); ++i) {
        const QString texto = p.Texto(i).toString();
        EXPECT_LE(p.Caja(i).right(), derecho) << qPrintable(texto);
        if (p.Rol(i) == RolDibujo::TotalGrupo && (p.Estilo(i).alineacion & Qt::AlignRight)) {
            primerImporte = std::min(primerImporte, p.Caja(i).left());
            ensanchada |= p.Caja(i).width() > 30;
            EXPECT_TRUE(pruebas::TextoEntero(p, i)) << qPrintable(texto);
        }
    }
    for (const auto& forma : p.formas)
        EXPECT_LE(forma.rect.right(), derecho);
    EXPECT_TRUE(ensanchada) << "the amounts needed more than the template's 30 points";
    for (int i = 0; i < p.CantidadTextos(); ++i)
        if (p.Texto(i) == larga) {
            vista = true;
            EXPECT_GE(p.Estilo(i).puntos, 5.0);
            EXPECT_LE(p.Caja(i).right(), primerImporte) << "the label stays in its column";
            EXPECT_FALSE(pruebas::TextoEntero(p, i)) << "too long even at 5 points: cut";
        }
    EXPECT_TRUE(vista);
}

// The labels of the label column print at one size, regular and bold alike: smaller together
// when the widest does not fit (never below 7 points), and a label that still does not fit is
// cut with "…" at that size, not shrunk on its own.
TEST(Disposicion, EtiquetasDeUnaColumnaAUnSoloTamano) {
    const QString corta = QStringLiteral("Arandela");
    // Whole at 5 points, not at 7, in the room five amount columns leave on a portrait page.
    const QString mediana = QStringLiteral(
        "Caño de cobre recocido para gas natural, rollo de 15 m, con accesorios y soldadura");
    const QString larga = QStringLiteral("Tornillo autoperforante cabeza hexagonal ").repeated(4);
    Fixture f({QStringLiteral("'g', '%1', 30, 1").arg(corta),
               QStringLiteral("'g', '%1', 20, 1").arg(mediana),
               QStringLiteral("'g', '%1', 10, 1").arg(larga)},
              QString::fromUtf8(kRanking));
    auto doc = f.Correr();
    ASSERT_EQ(doc->PaginasListas(), 1);
    const PaginaDibujo& p = doc->Pagina(0);
    std::map<QString, int> etiquetas; // label -> its text
    for (int i = 0; i < p.CantidadTextos(); ++i)
        if (p.Rol(i) != RolDibujo::Titulo && p.Rol(i) != RolDibujo::Pie &&
            p.Rol(i) != RolDibujo::Encabezado && !(p.Estilo(i).alineacion & Qt::AlignRight))
            etiquetas[p.Texto(i).toString()] = i;
    ASSERT_EQ(etiquetas.size(), 4u); // three articles and the bold grand total
    ASSERT_TRUE(etiquetas.count(mediana) && etiquetas.count(larga) && etiquetas.count(corta));
    ASSERT_TRUE(etiquetas.count(u"Total general"_qs));
    const double puntos = p.Estilo(etiquetas[corta]).puntos;
    EXPECT_GE(puntos, 7.0);
    EXPECT_LT(puntos, 8.5);
    for (const auto& [texto, i] : etiquetas) {
        EXPECT_EQ(p.Estilo(i).puntos, puntos) << qPrintable(texto);
        EXPECT_TRUE(p.Estilo(i).elidir) << qPrintable(texto);
    }
    EXPECT_TRUE(p.Estilo(etiquetas[u"Total general"_qs]).negrita);
    EXPECT_TRUE(pruebas::TextoEntero(p, etiquetas[corta]));
    // The fixture: the middle label would fit on its own at a smaller size.
    motor::EstiloTexto cinco = p.Estilo(etiquetas[mediana]);
    cinco.puntos = 5;
    ASSERT_LE(pruebas::AnchoDibujado(mediana, cinco), p.Caja(etiquetas[mediana]).width());
    EXPECT_FALSE(pruebas::TextoEntero(p, etiquetas[mediana]));
    EXPECT_FALSE(pruebas::TextoEntero(p, etiquetas[larga]));
}

// With room on the page, a column whose amounts need more than the template's width widens
// (its amounts at the layout's size, whole) and the row still ends within the right margin;
// the boxes of a row never overlap, so no amount reaches into the next column.
TEST(Disposicion, ColumnaAnchaPorSusImportesDentroDelMargenDerecho) {
    for (const char* orientacion : {"vertical", "apaisada"}) {
        SCOPED_TRACE(orientacion);
        Fixture f({QStringLiteral("'g', 'Clavos', 123456789012.34, 1"),
                   QStringLiteral("'g', 'Tacos', -98765432109.87, 1")},
                  QStringLiteral(R"(
[pagina]
orientacion = %1
[fuentes]
L = L
[grupos]
grupo = {L.DESCRIPCION}
[detalle]
mostrar = false
[columnas]
c1 = 'Costo' | {L.IMPORTE} | importe | 30
c2 = 'Venta' | {L.IMPORTE} * 2 | importe | 30
c3 = 'Cant.' | {L.CANTIDAD} | cantidad | 30
)")
                      .arg(QLatin1String(orientacion)));
        auto doc = f.Correr();
        ASSERT_EQ(doc->PaginasListas(), 1);
        const PaginaDibujo& p = doc->Pagina(0);
        const double derecho = p.tamano.width() - 30 + 0.01; // the page's right margin
        std::map<double, std::vector<QRectF>> filas;         // per row: its boxes
        int importes = 0;
        for (int i = 0; i < p.CantidadTextos(); ++i) {
            const QString texto = p.Texto(i).toString();
            EXPECT_LE(p.Caja(i).right(), derecho) << qPrintable(texto);
            if (p.Rol(i) == RolDibujo::Titulo || p.Rol(i) == RolDibujo::Pie) continue;
            filas[p.Caja(i).top()].push_back(p.Caja(i));
            if (!(p.Estilo(i).alineacion & Qt::AlignRight) || !texto.contains(u',')) continue;
            ++importes;
            EXPECT_GT(p.Caja(i).width(), 30) << qPrintable(texto);
            EXPECT_EQ(p.Estilo(i).puntos, 8.5) << qPrintable(texto);
            EXPECT_TRUE(pruebas::TextoEntero(p, i)) << qPrintable(texto);
        }
        EXPECT_EQ(importes, 6); // two articles and the total, two amounts each
        for (const auto& forma : p.formas)
            EXPECT_LE(forma.rect.right(), derecho);
        for (const auto& [y, cajas] : filas)
            for (size_t a = 0; a < cajas.size(); ++a)
                for (size_t b = a + 1; b < cajas.size(); ++b)
                    EXPECT_FALSE(cajas[a].intersects(cajas[b])) << "row at " << y;
    }
}

// The size a head or an amount shrinks to: its own when it fits, else a size the pages draw
// (whole eighths of a point) at which it measures within the box, never below the floor.
TEST(Disposicion, PuntosQueCabenEnOctavosDePunto) {
    const QString t = QStringLiteral("1.234.567.890,12");
    const double entero = ReporteArmado::AnchoTexto(t, 8.5, true);
    struct Caso {
        const char* que;
        double ancho, minimo;
        double esperado; // 0: smaller, fitting, on the grid
    } casos[] = {
        {"room to spare", entero * 2, 4, 8.5},    {"exactly its width", entero, 4, 8.5},
        {"half its width", entero / 2, 0.125, 0}, {"a hair short", entero - 0.01, 0.125, 0},
        {"below the floor", entero / 10, 4, 4},   {"no room at all", 0, 0.125, 0.125},
        {"negative room", -5, 0.125, 0.125},
    };
    for (const auto& c : casos) {
        const double r = ReporteArmado::PuntosQueCaben(t, 8.5, true, c.ancho, c.minimo);
        if (c.esperado > 0) {
            EXPECT_EQ(r, c.esperado) << c.que;
            continue;
        }
        EXPECT_EQ(r * 8, std::floor(r * 8)) << c.que;
        EXPECT_LT(r, 8.5) << c.que;
        EXPECT_LE(ReporteArmado::AnchoTexto(t, r, true), c.ancho) << c.que;
        // Not much smaller than the proportion asks.
        EXPECT_GE(r, 8.5 * c.ancho / entero * 0.98 - 0.25) << c.que;
    }
}
