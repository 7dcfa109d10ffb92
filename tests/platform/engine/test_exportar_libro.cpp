// Workbooks Excel opens without offering a repair, read back part by part: every XML part
// parses, sheet names are ones Excel accepts and each its own, text XML cannot hold shows as
// U+FFFD, quantities carry the decimals they have, and a failure names its real cause.
#include "platform/engine/Exportar.h"
#include "platform/ui/ErrorVB.h"
#include "tests/comun/BaseEmbebida.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/platform/engine/CorridaFija.h"
#include "tests/platform/engine/DocumentoPrueba.h"
#include "tests/platform/engine/LectorPlanilla.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using pruebas::DiscoPequeno;

namespace {

// Texts as GoogleTest shows them when they differ.
std::string Legible(const QString& texto) {
    return texto.toStdString();
}
std::string Legible(const QStringList& textos) {
    return textos.join(QStringLiteral(" | ")).toStdString();
}

using Libro = pruebas::DocumentoFilas;

// A heading (when asked) and `detalles` rows numbered 1 on.
std::vector<motor::FilaExportable> Numeradas(int detalles, bool encabezado = true) {
    std::vector<motor::FilaExportable> filas;
    if (encabezado) {
        filas.emplace_back();
        filas.back().tipo = motor::FilaExportable::Tipo::Encabezado;
        filas.back().celdas = {{QStringLiteral("Artículo"), QString()}};
    }
    for (int i = 1; i <= detalles; ++i) {
        filas.emplace_back();
        filas.back().celdas = {{double(i), QString()}};
    }
    return filas;
}

QStringList Partes(const QString& ruta) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), ruta});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every part of the workbook read as XML: the parts that do not parse, with the reader's error.
QStringList PartesQueNoLeen(const QString& ruta) {
    QStringList malas;
    const QStringList partes = Partes(ruta);
    if (partes.isEmpty()) return {QStringLiteral("(ninguna parte)")};
    for (const QString& parte : partes) {
        // unzip reads "[...]" in a name as a set of characters.
        QString patron = parte;
        patron.replace(u'[', QStringLiteral("[[]"));
        const QByteArray datos = pruebas::Descomprimir(ruta, patron);
        QXmlStreamReader xml(datos);
        while (!xml.atEnd())
            xml.readNext();
        if (datos.isEmpty() || xml.hasError())
            malas << parte + QStringLiteral(": ") + xml.errorString();
    }
    return malas;
}

QStringList NombresHojas(const QString& ruta) {
    QStringList nombres;
    QXmlStreamReader xml(pruebas::Descomprimir(ruta, QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            nombres << xml.attributes().value(QLatin1String("name")).toString();
    return nombres;
}

// What keeps Excel from taking the names: empty when nothing.
QString FaltaEnNombres(const QStringList& nombres) {
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        const QString& n = nombres[i];
        if (n.isEmpty() || n.size() > 31) return n + QStringLiteral(": largo");
        for (const QChar c : n)
            if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control ||
                c.category() == QChar::Other_NotAssigned || c == QChar::ReplacementCharacter)
                return n + QStringLiteral(": carácter");
        for (qsizetype k = 0; k < n.size(); ++k)
            if (n[k].isHighSurrogate() != (k + 1 < n.size() && n[k + 1].isLowSurrogate()) ||
                (n[k].isLowSurrogate() && (k == 0 || !n[k - 1].isHighSurrogate())))
                return n + QStringLiteral(": medio carácter");
        if (n.startsWith(u'\'') || n.endsWith(u'\'')) return n + QStringLiteral(": apóstrofo");
        if (n.trimmed().compare(u"history", Qt::CaseInsensitive) == 0)
            return n + QStringLiteral(": reservado");
        for (qsizetype j = 0; j < i; ++j)
            if (nombres[j].compare(n, Qt::CaseInsensitive) == 0)
                return n + QStringLiteral(": repetido");
    }
    return QString();
}

// Per cell style index, its number format, from xl/styles.xml (Excel's built-in ones by number).
std::vector<QString> FormatosDeEstilo(const QString& ruta) {
    std::map<int, QString> codigos = {{0, QStringLiteral("General")},
                                      {1, QStringLiteral("0")},
                                      {2, QStringLiteral("0.00")},
                                      {3, QStringLiteral("#,##0")},
                                      {4, QStringLiteral("#,##0.00")}};
    std::vector<QString> estilos;
    bool enCeldas = false;
    QXmlStreamReader xml(pruebas::Descomprimir(ruta, QStringLiteral("xl/styles.xml")));
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") enCeldas = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt")
            codigos[a.value(QLatin1String("numFmtId")).toInt()] =
                a.value(QLatin1String("formatCode")).toString();
        else if (xml.name() == u"cellXfs")
            enCeldas = true;
        else if (enCeldas && xml.name() == u"xf")
            estilos.push_back(codigos[a.value(QLatin1String("numFmtId")).toInt()]);
    }
    return estilos;
}

// The failure's message, or "" when the export went through.
QString Mensaje(const std::function<void()>& accion) {
    try {
        accion();
    } catch (const plataforma::ErrorVB& e) {
        return e.Description.isEmpty() ? QStringLiteral("(sin texto)") : e.Description;
    }
    return QString();
}

// The temporary folder the program sees, for as long as the object lives.
class CarpetaTemporal {
public:
    explicit CarpetaTemporal(const QString& ruta)
        : habia_(qEnvironmentVariableIsSet("TMPDIR")), antes_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(ruta));
    }
    ~CarpetaTemporal() {
        if (habia_)
            qputenv("TMPDIR", antes_);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool habia_;
    QByteArray antes_;
};

} // namespace

// Whatever the report's title, every sheet gets a name Excel accepts and no other sheet has,
// and the workbook reads as XML. Three rows a sheet: the heading and two of the seven, so
// four sheets.
TEST(ExportarXlsx, NombresDeHojaValidosYUnicos) {
    const QString t31 = QStringLiteral("Ranking de Compras x Rubros (2)");
    ASSERT_EQ(t31.size(), 31);
    const QString a30 = QString(30, u'a');
    const QString x26 = QString(26, u'x');
    const struct {
        QString titulo;
        QStringList nombres;
    } casos[] = {
        {QStringLiteral("History"), {"History (1)", "History (2)", "History (3)", "History (4)"}},
        {QStringLiteral("  hIsToRy \t"),
         {"hIsToRy (1)", "hIsToRy (2)", "hIsToRy (3)", "hIsToRy (4)"}},
        {QStringLiteral("Historia"), {"Historia", "Historia (2)", "Historia (3)", "Historia (4)"}},
        // The second sheet's cut name plus its number is the first sheet's name.
        {t31,
         {t31, "Ranking de Compras x Rubros (3)", "Ranking de Compras x Rubros (4)",
          "Ranking de Compras x Rubros (5)"}},
        {QString(), {"Reporte", "Reporte (2)", "Reporte (3)", "Reporte (4)"}},
        {QStringLiteral(" ' 'Compras'' "),
         {"Compras", "Compras (2)", "Compras (3)", "Compras (4)"}},
        {QStringLiteral("'''"), {"Reporte", "Reporte (2)", "Reporte (3)", "Reporte (4)"}},
        {QStringLiteral("[Ventas]: 1/2 * ?\\"),
         {"Ventas 12", "Ventas 12 (2)", "Ventas 12 (3)", "Ventas 12 (4)"}},
        {QStringLiteral("Com\uFFFEpras\x01\x1F\uFFFF") + QChar(0xD800) + QStringLiteral("!") +
             QChar(0xDC00),
         {"Compras!", "Compras! (2)", "Compras! (3)", "Compras! (4)"}},
        // A character of two UTF-16 units is kept whole or left out whole.
        {QStringLiteral("Ventas \U0001F600"),
         {"Ventas \U0001F600", "Ventas \U0001F600 (2)", "Ventas \U0001F600 (3)",
          "Ventas \U0001F600 (4)"}},
        {a30 + QStringLiteral("\U0001F600b"),
         {a30, QString(27, u'a') + " (2)", QString(27, u'a') + " (3)", QString(27, u'a') + " (4)"}},
        // A cut that leaves a quote at the end drops it.
        {x26 + QStringLiteral("'yyyyyyy"),
         {x26 + "'yyyy", x26 + " (2)", x26 + " (3)", x26 + " (4)"}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo.toStdString());
        Libro documento(Numeradas(7), c.titulo);
        const QString ruta = dir.filePath(QStringLiteral("libro%1.xlsx").arg(++n));
        const QString mensaje = Mensaje([&] { motor::ExportarXlsx(documento, ruta, {}, 3); });
        ASSERT_EQ(Legible(mensaje), "");
        EXPECT_EQ(Legible(PartesQueNoLeen(ruta)), "");
        const QStringList nombres = NombresHojas(ruta);
        EXPECT_EQ(Legible(nombres), Legible(c.nombres));
        EXPECT_EQ(Legible(FaltaEnNombres(nombres)), "");
    }
}

// Characters XML 1.0 does not allow (controls other than tab, line feed and carriage return,
// U+FFFE, U+FFFF, half a UTF-16 pair) show as U+FFFD, in cells and in the title; what it
// allows stays as it is.
TEST(ExportarXlsx, TextoQueXmlNoAdmiteComoCaracterDeReemplazo) {
    const QChar alto(0xD83D), bajo(0xDE00); // the two halves of U+1F600
    const QString largo = QString(32766, u'x') + alto + bajo + QStringLiteral("fin");
    const struct {
        QString texto;
        QString leido;
    } casos[] = {
        {QStringLiteral("a\uFFFEb\uFFFFc"), QStringLiteral("a\uFFFDb\uFFFDc")},
        {QStringLiteral("\x01x\x08y\x0B\x0C\x1F"),
         QStringLiteral("\uFFFDx\uFFFDy\uFFFD\uFFFD\uFFFD")},
        // The writer keeps a carriage return as Excel's escape, which Excel reads back.
        {QStringLiteral("uno\tdos\nres\r"), QStringLiteral("uno\tdos\nres_x000D_")},
        {QStringLiteral("medio ") + alto + QStringLiteral(" par"),
         QStringLiteral("medio \uFFFD par")},
        {QStringLiteral("al final ") + alto, QStringLiteral("al final \uFFFD")},
        {bajo + QStringLiteral(" suelto"), QStringLiteral("\uFFFD suelto")},
        {QStringLiteral("par ") + alto + bajo + bajo, QStringLiteral("par \U0001F600\uFFFD")},
        {QStringLiteral("\uD7FF\uE000\uFFFD\U00010000"),
         QStringLiteral("\uD7FF\uE000\uFFFD\U00010000")},
        // Excel's 32,767 characters, cut before a pair that would not fit whole.
        {largo, QString(32766, u'x')},
    };
    std::vector<motor::FilaExportable> filas;
    for (const auto& c : casos) {
        filas.emplace_back();
        filas.back().celdas = {{c.texto, QString()}};
    }
    const QString titulo = QStringLiteral("Compras\uFFFE\x02 \uFFFF") + alto;
    Libro documento(filas, titulo);
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("texto.xlsx"));
    ASSERT_TRUE(motor::ExportarXlsx(documento, ruta));
    EXPECT_EQ(Legible(PartesQueNoLeen(ruta)), "");
    const auto hoja = pruebas::LeerHojaXlsx(ruta);
    ASSERT_EQ(hoja.size(), std::size(casos));
    int r = 0;
    for (const auto& c : casos) {
        ++r;
        EXPECT_EQ(Legible(hoja.at(r).at(0).texto), Legible(c.leido)) << r;
    }
    EXPECT_EQ(Legible(NombresHojas(ruta)), "Compras");
    QXmlStreamReader propiedades(pruebas::Descomprimir(ruta, QStringLiteral("docProps/core.xml")));
    QString leido;
    while (!propiedades.atEnd())
        if (propiedades.readNext() == QXmlStreamReader::StartElement &&
            propiedades.name() == u"title")
            leido = propiedades.readElementText();
    EXPECT_EQ(Legible(leido), Legible(QStringLiteral("Compras\uFFFD\uFFFD \uFFFD\uFFFD")));
}

// Past the rows a sheet holds the report goes on in the next sheet, under the heading when it
// has one: every row once, in order. The limit is Excel's unless a smaller one is given, and
// never less than a heading and a row.
TEST(ExportarXlsx, FilasPorHojaYLaSiguienteBajoElMismoEncabezado) {
    const struct {
        int limite;
        bool encabezado;
        std::vector<int> detalles; // detail rows per sheet
    } casos[] = {
        {3, true, {2, 2, 2, 1}},
        {4, true, {3, 3, 1}},
        {8, true, {7}},
        {1, true, {1, 1, 1, 1, 1, 1, 1}},
        {0, true, {1, 1, 1, 1, 1, 1, 1}},
        {3, false, {3, 3, 1}},
        {1, false, {2, 2, 2, 1}},
        {INT_MAX, true, {7}},
        {7, false, {7}},
    };
    QTemporaryDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.limite) + (c.encabezado ? " con encabezado" : ""));
        Libro documento(Numeradas(7, c.encabezado), QStringLiteral("Compras"));
        const QString ruta = dir.filePath(QStringLiteral("filas.xlsx"));
        ASSERT_TRUE(motor::ExportarXlsx(documento, ruta, {}, c.limite));
        EXPECT_EQ(Legible(PartesQueNoLeen(ruta)), "");
        ASSERT_EQ(NombresHojas(ruta).size(), qsizetype(c.detalles.size()));
        int siguiente = 1;
        for (std::size_t h = 0; h < c.detalles.size(); ++h) {
            const QString parte = QStringLiteral("xl/worksheets/sheet%1.xml").arg(h + 1);
            const auto hoja = pruebas::LeerHojaXlsx(ruta, parte);
            ASSERT_EQ(hoja.size(), std::size_t(c.detalles[h] + (c.encabezado ? 1 : 0))) << h;
            int r = 1;
            if (c.encabezado) {
                EXPECT_EQ(Legible(hoja.at(r++).at(0).texto), "Artículo") << h;
                EXPECT_TRUE(pruebas::Descomprimir(ruta, parte).contains("<pane ")) << h;
            }
            for (; r <= int(hoja.size()); ++r)
                EXPECT_EQ(hoja.at(r).at(0).valor, siguiente++) << h;
        }
        EXPECT_EQ(siguiente, 8);
    }
}

// A failure says what failed: the temporary folder the writer uses (full, or too small for
// the report: the writer itself does not notice), or what the workbook cannot hold; never the
// target's disk, which is fine. The earlier file stays and nothing is left beside it.
TEST(ExportarXlsx, UnaFallaDiceSuCausa) {
    std::vector<motor::FilaExportable> anchas(1);
    anchas[0].celdas.assign(16385, {1.0, QString()});
    std::vector<motor::FilaExportable> muchas;
    for (int i = 0; i < 4000; ++i) {
        muchas.emplace_back();
        muchas.back().celdas = {{QStringLiteral("Artículo %1").arg(i), QString()},
                                {double(i), QString()}};
    }
    const struct {
        const char* nombre;
        std::vector<motor::FilaExportable> filas;
        std::function<void(DiscoPequeno&)> preparar; // the temporary folder
        QString mensaje;
    } casos[] = {
        {"temporal lleno", Numeradas(3), [](DiscoPequeno& d) { d.Llenar(); },
         QStringLiteral("no se pudo armar el libro en la carpeta temporal %1: no queda espacio en "
                        "el disco de la carpeta %1")},
        {"temporal chico", muchas, [](DiscoPequeno&) {},
         QStringLiteral("no se pudo armar el libro en la carpeta temporal %1")},
        {"más columnas que una hoja", anchas, [](DiscoPequeno&) {},
         QStringLiteral("el reporte tiene más columnas (16.384) que una hoja")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        DiscoPequeno temporal(64 * 1024);
        SALTAR_SIN_DISCO(temporal);
        c.preparar(temporal);
        QTemporaryDir dir; // made before the temporary folder moves
        const QString ruta = dir.filePath(QStringLiteral("Ranking.xlsx"));
        ASSERT_TRUE(pruebas::Escribir(ruta, "de ayer"));
        Libro documento(c.filas, QStringLiteral("Ranking"));
        QString mensaje;
        {
            CarpetaTemporal cambio(temporal.Ruta());
            mensaje = Mensaje([&] { motor::ExportarXlsx(documento, ruta); });
        }
        EXPECT_EQ(Legible(mensaje),
                  QStringLiteral("No se puede escribir el archivo %1: %2. El archivo "
                                 "anterior queda como estaba")
                      .arg(ruta, QString(c.mensaje).replace(QStringLiteral("%1"), temporal.Ruta()))
                      .toStdString());
        EXPECT_EQ(pruebas::Contenido(ruta), "de ayer");
        EXPECT_EQ(Legible(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)), "Ranking.xlsx");
    }
}

// The temporary folder full for a while, then with room again before the workbook closes (a
// file someone else had there goes): the writer drops what it could not write without a word
// and closes over a sheet with a hole in it, whole at its ends. Where the hole opens and
// closes is the writer's business: mostly it cuts through the XML; at times (the second case,
// with this machine's C library) it joins at the bounds of rows, so the sheet still parses,
// with thousands of rows missing. Either way the export fails naming the temporary folder and
// the earlier file stays.
TEST(ExportarXlsx, TemporalLlenoUnRatoNoPasaPorBueno) {
    const struct {
        int filas;
        qint64 disco, libre;
        int liberarEn; // rows written when the room comes back
    } casos[] = {
        {4000, 1024 * 1024, 16 * 1024, 1024},
        {3000, 2 * 1024 * 1024, 44 * 1024, 2560},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.libre);
        std::vector<motor::FilaExportable> filas = Numeradas(0);
        for (int i = 1; i <= c.filas; ++i) {
            filas.emplace_back();
            filas.back().celdas = {{QStringLiteral("Artículo %1").arg(i), QString()},
                                   {double(i), QString()}};
        }
        DiscoPequeno temporal(c.disco);
        SALTAR_SIN_DISCO(temporal);
        temporal.Llenar(c.libre);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("Ranking.xlsx"));
        ASSERT_TRUE(pruebas::Escribir(ruta, "de ayer"));
        Libro documento(filas, QStringLiteral("Ranking"));
        bool liberado = false;
        QString mensaje;
        {
            CarpetaTemporal cambio(temporal.Ruta());
            mensaje = Mensaje([&] {
                motor::ExportarXlsx(documento, ruta, [&](int hechas, int) {
                    if (hechas >= c.liberarEn && !liberado)
                        liberado = QFile::remove(temporal.Archivo(QStringLiteral(".relleno")));
                    return true;
                });
            });
        }
        ASSERT_TRUE(liberado);
        EXPECT_TRUE(mensaje.startsWith(
            QStringLiteral("No se puede escribir el archivo %1: no se pudo armar el libro en la "
                           "carpeta temporal %2")
                .arg(ruta, temporal.Ruta())))
            << Legible(mensaje);
        EXPECT_EQ(pruebas::Contenido(ruta), "de ayer");
        EXPECT_EQ(Legible(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)), "Ranking.xlsx");
    }
}

// A quantity's cell shows the decimals the page prints for it: none for a whole number (not
// "1.373," with a bare decimal mark), one or two for a fraction; totals alike. Amounts keep
// two.
TEST(ExportarXlsx, CantidadesConLosDecimalesQueTienen) {
    pruebas::CarpetaProgramaTemporal carpeta;
    pruebas::CrearBase(carpeta, QStringLiteral("FIJO"),
                       {QStringLiteral("CREATE TABLE L (G TEXT, DESCRIPCION TEXT, CANTIDAD REAL, "
                                       "IMPORTE REAL)"),
                        QStringLiteral("INSERT INTO L VALUES ('A', 'entera', 1373, 10), "
                                       "('A', 'media', 2.5, 10), ('B', 'cuarto', 0.25, 10), "
                                       "('B', 'casi dos', 1.999, 10), ('C', 'negativa', -3, 10), "
                                       "('C', 'décima', 0.1, 10), ('C', 'dos décimas', 0.2, 10)")});
    auto cn = ado::Connection::Crear();
    cn->Open(pruebas::CadenaLocal(QStringLiteral("FIJO")));
    {
        QFile f(carpeta.Archivo(QStringLiteral("Fijo.plantilla")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(
[fuentes]
L = L
[grupos]
grupo = {L.G}
[detalle]
mostrar = true
texto = {L.DESCRIPCION}
etiqueta = 'Descripción'
[columnas]
cantidad = 'Cantidad' | {L.CANTIDAD} | cantidad | 60
importe = 'Importe' | {L.IMPORTE} | importe | 80
)");
    }
    auto doc = pruebas::CorrerHastaLaUltimaPagina(carpeta.Ruta(), cn, QStringLiteral("FIJO"));
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("cantidades.xlsx"));
    ASSERT_TRUE(motor::ExportarXlsx(*doc, ruta));
    EXPECT_EQ(Legible(PartesQueNoLeen(ruta)), "");

    const std::vector<QString> formatos = FormatosDeEstilo(ruta);
    std::map<QString, std::pair<double, QString>> leidas; // label -> quantity and its format
    for (const auto& [numero, fila] : pruebas::LeerHojaXlsx(ruta)) {
        if (numero == 1 || !fila.count(1)) continue;
        ASSERT_LT(std::size_t(fila.at(1).estilo), formatos.size());
        ASSERT_LT(std::size_t(fila.at(2).estilo), formatos.size());
        EXPECT_EQ(Legible(formatos[std::size_t(fila.at(2).estilo)]), "#,##0.00");
        leidas[fila.at(0).texto] = {fila.at(1).valor, formatos[std::size_t(fila.at(1).estilo)]};
    }
    const std::map<QString, std::pair<double, QString>> esperadas = {
        {QStringLiteral("entera"), {1373, QStringLiteral("#,##0")}},
        {QStringLiteral("media"), {2.5, QStringLiteral("#,##0.0")}},
        {QStringLiteral("cuarto"), {0.25, QStringLiteral("#,##0.00")}},
        {QStringLiteral("casi dos"), {2, QStringLiteral("#,##0")}},
        {QStringLiteral("negativa"), {-3, QStringLiteral("#,##0")}},
        {QStringLiteral("décima"), {0.1, QStringLiteral("#,##0.0")}},
        {QStringLiteral("dos décimas"), {0.2, QStringLiteral("#,##0.0")}},
    };
    for (const auto& [etiqueta, esperada] : esperadas) {
        ASSERT_TRUE(leidas.count(etiqueta)) << etiqueta.toStdString();
        EXPECT_EQ(leidas[etiqueta], esperada) << etiqueta.toStdString();
    }
    // The totals: 1375,5, 2,25, -2,7 and 1375,05.
    std::map<QString, QString> totales;
    for (const auto& [etiqueta, leida] : leidas)
        if (!esperadas.count(etiqueta)) totales[QString::number(leida.first)] = leida.second;
    EXPECT_EQ(totales, (std::map<QString, QString>{{"1375.5", "#,##0.0"},
                                                   {"2.25", "#,##0.00"},
                                                   {"-2.7", "#,##0.0"},
                                                   {"1375.05", "#,##0.00"}}));
}
