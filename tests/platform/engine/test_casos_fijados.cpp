// Behaviours a plausible slip would break silently: amounts of every length of digits, a
// template that extends another with columns of its own.
#include "platform/engine/MotorReporte.h"
#include "platform/engine/Reporte.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"
#include "tests/platform/util/Impresion.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace motor;

namespace {

// Writes the text as UTF-8 and truncates any earlier content, so each case's template replaces the
// one before it. A failed open returns only from this helper, so the test keeps running and then
// fails for its own reasons.
void Escribir(const QString& ruta, const QString& texto) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}

} // namespace

// Each case gives one value and its two expected texts. The importe form always shows two
// decimals. The cantidad form drops trailing zeros, so 1.5 gives "1,50" and "1,5". The value
// 999999.996 rounds up into a new thousands group: "1.000.000,00".
TEST(CasosFijados, ImportesConSeparadorDeMilesEnCadaLargo) {
    struct Caso {
        double valor;
        const char* importe;
        const char* cantidad;
    } casos[] = {
        {0, "0,00", "0"},
        {1.5, "1,50", "1,5"},
        {123.45, "123,45", "123,45"},
        {1234.5, "1.234,50", "1.234,5"},
        {123456, "123.456,00", "123.456"},
        {-123456, "-123.456,00", "-123.456"},
        {999999.996, "1.000.000,00", "1.000.000"},
        {123456789, "123.456.789,00", "123.456.789"},
        {-123456789.12, "-123.456.789,12", "-123.456.789,12"},
        {123456789012.34, "123.456.789.012,34", "123.456.789.012,34"},
    };
    // Streaming the value names the failing case, because the array has no labels.
    for (const auto& c : casos) {
        EXPECT_EQ(FormatoImporte(c.valor), QString::fromUtf8(c.importe)) << c.valor;
        EXPECT_EQ(FormatoCantidad(c.valor), QString::fromUtf8(c.cantidad)) << c.valor;
    }
}

// The child template adds one column to a parent that groups by L.G and hides the detail lines.
TEST(CasosFijados, PlantillaQueExtiendeConColumnasPropiasImprimeSoloLasSuyas) {
    pruebas::CarpetaProgramaTemporal c;
    pruebas::CrearBase(c, QStringLiteral("FIJO"),
                       {QStringLiteral("CREATE TABLE L (G TEXT, IMPORTE REAL, CANT REAL)"),
                        QStringLiteral("INSERT INTO L VALUES ('A', 10.5, 2), ('B', 4, 1)")});
    auto cn = ado::Connection::Crear();
    cn->Open(pruebas::CadenaLocal(QStringLiteral("FIJO")));
    // The base file name without its extension is what "extiende = Base" and FijarArchivoReporte
    // refer to.
    Escribir(c.Archivo(QStringLiteral("Base.plantilla")), QStringLiteral(R"(
[fuentes]
L = L
[grupos]
grupo = {L.G}
[detalle]
mostrar = false
etiqueta = 'Grupo'
[columnas]
Importe = 'Importe base' | {L.IMPORTE} | importe | 80
Cantidad = 'Cantidad base' | {L.CANT} | cantidad | 60
)"));
    Escribir(c.Archivo(QStringLiteral("Hija.plantilla")), QStringLiteral(R"(
extiende = Base
[columnas]
Doble = 'Doble propio' | {L.IMPORTE} * 2 | importe | 80
)"));
    MotorReporte m;
    m.FijarCarpetaPlantillas(c.Ruta());
    m.FijarArchivoReporte(QStringLiteral("Hija"));
    m.FijarConexion(cn);
    m.FijarEstricto(true);
    m.Ejecutar();
    // Only page 0 is inspected; the two rows fit on it.
    const QStringList textos = m.Documento()->Pagina(0).Textos();
    EXPECT_TRUE(textos.contains(u"Doble propio"_qs)) << textos.join(u" | "_qs).toStdString();
    EXPECT_FALSE(textos.contains(u"Importe base"_qs));
    EXPECT_FALSE(textos.contains(u"Cantidad base"_qs));
    // The column's total is (10.5 + 4) × 2 = 29, written with the comma as the decimal mark.
    EXPECT_TRUE(textos.contains(u"29,00"_qs)) << "the grand total of its own column";
    const auto filas = m.Documento()->Filas();
    ASSERT_FALSE(filas.empty());
    // Every row must have exactly two cells; one inherited column would make three.
    ASSERT_EQ(filas.front().celdas.size(), 2u);
    EXPECT_EQ(filas.front().celdas[1].valor.toString(), u"Doble propio"_qs);
    for (const auto& f : filas)
        EXPECT_EQ(f.celdas.size(), 2u);
}

// A value formula that gives no number fails while the rows arrive one by one from the
// database; the user still reads the formula's error naming the column, never a database read
// error, on a report with detail lines and on one the database sums; the entry the program
// sends is the formula at fault as much as the template's own.
TEST(CasosFijados, FormulaQueNoDaUnNumeroNombraLaColumnaNoLaBase) {
    // G holds text, so a formula built from it yields text where the column needs a number.
    pruebas::CarpetaProgramaTemporal c;
    pruebas::CrearBase(c, QStringLiteral("TEXTO"),
                       {QStringLiteral("CREATE TABLE L (G TEXT, IMPORTE REAL)"),
                        QStringLiteral("INSERT INTO L VALUES ('A', 10.5), ('B', 4)")});
    auto cn = ado::Connection::Crear();
    cn->Open(pruebas::CadenaLocal(QStringLiteral("TEXTO")));
    struct Caso {
        const char* que;
        const char* detalle;
        const char* valor;
        const char* entrada; // sent by the program as formula 0
        const char* mensaje;
    } casos[] = {
        {"detalle", "true", "ToText({L.IMPORTE})", "",
         "Plantilla Texto, columna Raro: la columna Raro no da un número"},
        {"sumada", "false", "{L.G} & ''", "",
         "Plantilla Texto, columna Raro: la columna Raro no da un número"},
        {"entrada del programa", "true", "{@Valor}", "Valor = {L.G} & ' $'",
         "Plantilla Texto, columna Raro: la columna Raro no da un número"},
        // A formula that fails on its own names the column too.
        {"error de la fórmula", "true", "{L.IMPORTE} + {L.G}", "",
         "Plantilla Texto, columna Raro: Tipo incompatible en la fórmula {@columna Raro}, "
         "posición 1: se esperaba un texto y se encontró un número"},
    };
    // Every case rewrites the same file and builds a fresh engine on the shared connection. A
    // database error left by any case would still show in the count checked at the end of the
    // later cases.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.que);
        // The template defines Valor = 0. In the third case the program sends its own Valor as
        // formula 0, and the column reads that through {@Valor}.
        Escribir(c.Archivo(QStringLiteral("Texto.plantilla")),
                 QStringLiteral("[fuentes]\nL = L\n[formulas]\nValor = 0\n[grupos]\ngrupo = {L.G}\n"
                                "[detalle]\nmostrar = %1\n[columnas]\n"
                                "Importe = 'Importe' | {L.IMPORTE} | importe | 80\n"
                                "Raro = 'Raro' | %2 | importe | 80\n")
                     .arg(QString::fromUtf8(k.detalle), QString::fromUtf8(k.valor)));
        MotorReporte m;
        m.FijarCarpetaPlantillas(c.Ruta());
        m.FijarArchivoReporte(QStringLiteral("Texto"));
        m.FijarConexion(cn);
        m.FijarEstricto(true);
        m.FijarFormula(0, QString::fromUtf8(k.entrada));
        // The engine throws. The message and the error code are read from it afterwards, and all
        // four cases expect the same code.
        EXPECT_THROW(m.Ejecutar(), plataforma::ErrorVB);
        EXPECT_EQ(m.UltimoMensaje(), QString::fromUtf8(k.mensaje));
        EXPECT_EQ(m.UltimoError(), plataforma::ErroresVB::TipoIncompatible);
        EXPECT_EQ(cn->GetErrors().Count(), 0) << "no error of the database";
    }
}
