// What a template may expand to: files, chains of templates, counts of columns and formulas,
// and formulas that double through each other are refused quickly with an error naming the
// template; a long chain that is no circle is not called one.
#include "platform/engine/FormulaEvaluador.h"
#include "platform/engine/MotorReporte.h"
#include "platform/engine/Plantilla.h"
#include "tests/comun/Arnes.h"

#include <QFile>
#include <gtest/gtest.h>

using plataforma::ErrorVB;
using namespace motor;

namespace {

void Escribir(const QString& ruta, const QString& texto) {
    QFile f(ruta);
    // A failed ASSERT here returns only from this helper, so the calling test goes on and fails
    // later at load.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}

// Smallest template that loads: one source and one column. It is appended to the last template of
// a chain and to the other cases' texts.
const QString kMinima = QStringLiteral("[fuentes]\nV = VT_RankingConsumo\n"
                                       "[columnas]\nCantidad = 'Cantidad' | {V.CANTIDAD} | "
                                       "cantidad | 60\n");

// A chain T0 -> T1 -> ... -> Tn, each extending the next; the last extends `final` (or none).
void Cadena(const pruebas::CarpetaProgramaTemporal& c, int n, const QString& final = {}) {
    // Writes n+1 files, T0 to Tn. For n = 2 and final "t0": T0 extends T1, T1 extends T2, and T2
    // extends t0 and carries kMinima. With n = 16 and no final, T0 reaches T16 through exactly 16
    // extensions.
    for (int i = 0; i <= n; ++i) {
        const QString base = i < n ? QStringLiteral("T%1").arg(i + 1) : final;
        Escribir(c.Archivo(QStringLiteral("T%1.plantilla").arg(i)),
                 (base.isEmpty() ? QString() : u"extiende = "_qs + base + u'\n') +
                     (i == n ? kMinima : QString()));
    }
}

// Returns the Description of an ErrorVB from CargarPlantilla, or an empty string when the template
// loads. Other exception types propagate to the test.
QString ErrorAlCargar(const QString& carpeta, const QString& nombre) {
    try {
        CargarPlantilla(carpeta, nombre);
    } catch (const ErrorVB& e) {
        return e.Description;
    }
    return {};
}

} // namespace

TEST(LimitesPlantilla, CadenasDeExtensiones) {
    struct Caso {
        const char* que;
        int eslabones;      // templates extended, in a chain
        const char* vuelta; // the last extends this one again (a circle), or none
        const char* error;  // a part of the error, or empty: loads
    } casos[] = {
        {"sixteen extensions load", 16, "", ""},
        {"seventeen are too many, and no circle", 17, "", "extiende más de 16 plantillas"},
        {"thirty are too many, and no circle", 30, "", "extiende más de 16 plantillas"},
        {"a template extending itself", 0, "T0", "las extensiones forman un círculo (T0 → T0)"},
        {"a circle of three", 2, "t0", "las extensiones forman un círculo (T0 → T1 → T2 → T0)"},
    };
    for (const auto& caso : casos) {
        pruebas::CarpetaProgramaTemporal c;
        Cadena(c, caso.eslabones, QString::fromUtf8(caso.vuelta));
        const QString error = ErrorAlCargar(c.Ruta(), QStringLiteral("T0"));
        // An empty expected error means the case must load cleanly.
        if (!*caso.error) {
            EXPECT_TRUE(error.isEmpty()) << caso.que << ": " << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.startsWith(u"Plantilla T0")) << caso.que << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(caso.error)))
            << caso.que << ": " << error.toStdString();
        // For the too-long chains, the message must not call the chain a circle.
        if (!QByteArray(caso.error).contains("círculo")) {
            EXPECT_FALSE(error.contains(u"círculo")) << caso.que;
        }
    }
}

TEST(LimitesPlantilla, CantidadesYTamano) {
    auto columnas = [](int n) {
        QString t = u"[fuentes]\nV = VT_RankingConsumo\n[columnas]\n"_qs;
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("C%1 = 'C' | {V.CANTIDAD} | cantidad | 20\n").arg(i);
        return t;
    };
    auto formulas = [](int n) {
        QString t = kMinima + u"[formulas]\n"_qs;
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("F%1 = %1\n").arg(i);
        return t;
    };
    // The same group line repeated n times; 17 of them exceed the 16-group cap.
    auto grupos = [](int n) {
        QString t = kMinima + u"[grupos]\n"_qs;
        for (int i = 0; i < n; ++i)
            t += u"grupo = {V.CODIGO}\n"_qs;
        return t;
    };
    struct Caso {
        const char* que;
        QString texto;
        const char* error; // empty: loads
    } casos[] = {
        {"256 columns", columnas(256), ""},
        {"257 columns", columnas(257), "Plantilla X, línea 260: más de 256 columnas"},
        {"20,000 columns", columnas(20000), "más de 256 columnas"},
        {"4,096 formulas", formulas(4096), ""},
        {"4,097 formulas", formulas(4097), "más de 4096 fórmulas"},
        {"17 groups", grupos(17), "más de 16 grupos"},
        {"a file over 1 MB", kMinima + u"# "_qs + QString(1 << 20, u'x') + u'\n',
         "Plantilla X: el archivo pasa de 1024 KB"},
    };
    for (const auto& caso : casos) {
        pruebas::CarpetaProgramaTemporal c;
        Escribir(c.Archivo(QStringLiteral("X.plantilla")), caso.texto);
        // The name is given as lower-case "x" against the file X.plantilla. The error is still
        // expected to name "Plantilla X".
        const QString error = ErrorAlCargar(c.Ruta(), QStringLiteral("x"));
        if (!*caso.error)
            EXPECT_TRUE(error.isEmpty()) << caso.que << ": " << error.toStdString();
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(caso.error)))
                << caso.que << ": " << error.toStdString();
    }
    // A base's formulas count towards the cap of the template that extends it.
    pruebas::CarpetaProgramaTemporal c;
    // The child's 100 formulas plus the base's 4000 make 4100, over the 4096 cap, though neither
    // file exceeds it alone.
    Escribir(c.Archivo(QStringLiteral("Base.plantilla")), formulas(4000));
    QString hija = u"extiende = Base\n[formulas]\n"_qs;
    for (int i = 0; i < 100; ++i)
        hija += QStringLiteral("Propia%1 = 1\n").arg(i);
    Escribir(c.Archivo(QStringLiteral("Hija.plantilla")), hija);
    EXPECT_TRUE(ErrorAlCargar(c.Ruta(), QStringLiteral("Hija")).contains(u"más de 4096 fórmulas"));
}

TEST(LimitesPlantilla, FormulasQueSeDuplicanSeRechazanNombrandoPlantillaYFormula) {
    // N_i = {@N_i-1} + {@N_i-1}: 2^40 terms written out. Each case puts N40 where the
    // engine reads a formula; the run stops before it reads any data (there is no connection).
    QString cadena = u"[formulas]\nN0 = 1\n"_qs;
    // N_i refers to N_{i-1} twice, so writing N40 out in full would take 2^40 leaves. Only a size
    // check during expansion can stop it in time.
    for (int i = 1; i <= 40; ++i)
        cadena += QStringLiteral("N%1 = {@N%2} + {@N%2}\n").arg(i).arg(i - 1);
    struct Caso {
        const char* que;
        QString texto;
        const char* donde;
    } casos[] = {
        {"a column", kMinima + u"D = 'D' | {@N40} | importe | 60\n"_qs + cadena, "columna D"},
        {"a group", kMinima + u"[grupos]\ngrupo = {@N40}\n"_qs + cadena, "grupo 1"},
        {"the title", kMinima + u"[pagina]\ntitulo = ToText({@N40})\n"_qs + cadena, "encabezado"},
        {"only defined", kMinima + cadena, "Error en la fórmula {@N"},
    };
    for (const auto& caso : casos) {
        pruebas::CarpetaProgramaTemporal c;
        Escribir(c.Archivo(QStringLiteral("Doble.plantilla")), caso.texto);
        MotorReporte m;
        m.FijarCarpetaPlantillas(c.Ruta());
        m.FijarArchivoReporte(QStringLiteral("Doble"));
        try {
            // Ejecutar must throw; returning normally counts as a failure for this case.
            m.Ejecutar();
            ADD_FAILURE() << caso.que;
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Number, ErrorEnFormula) << caso.que;
            EXPECT_TRUE(e.Description.startsWith(u"Plantilla Doble"))
                << e.Description.toStdString();
            // Each case checks that the message says where N40 was used: the column name, the
            // group's 1-based position, the page header, or just the formula.
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(caso.donde)))
                << caso.que << ": " << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(u"demasiado grande")) << e.Description.toStdString();
        }
    }
}

TEST(LimitesPlantilla, TextoQueSeDuplicaTieneUnTope) {
    // Few terms written out, but each doubles a long text: the value is what is capped.
    ConjuntoFormulas f;
    // T0 is a quoted literal of 100,000 characters. Each T_i joins T_{i-1} to itself, so T_i holds
    // 100,000 × 2^i characters.
    f.Definir(QStringLiteral("T0"), u'\'' + QString(100000, u'x') + u'\'');
    for (int i = 1; i <= 8; ++i)
        f.Definir(QStringLiteral("T%1").arg(i), QStringLiteral("{@T%1} & {@T%1}").arg(i - 1));
    // A record over an empty schema, since these formulas read no fields.
    Registro r(std::make_shared<Esquema>());
    // T3 is 100,000 × 8 = 800,000 characters, still under the cap.
    EXPECT_EQ(EvaluarFormula(QStringLiteral("{@T3}"), r, &f).texto().size(), 800000);
    try {
        EvaluarFormula(QStringLiteral("{@T8}"), r, &f);
        FAIL();
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Number, plataforma::ErroresVB::Desbordamiento);
        // T4 would be 1,600,000 characters. The error is expected to name {@T4}, the first formula
        // past the cap, rather than the T8 that was asked for.
        EXPECT_TRUE(e.Description.contains(u"{@T4}")) << e.Description.toStdString();
        EXPECT_TRUE(e.Description.contains(u"caracteres")) << e.Description.toStdString();
    }
    // S only reaches T4 inside a larger expression, and it must still throw.
    f.Definir(QStringLiteral("S"), QStringLiteral("{@T4} + 'y'"));
    EXPECT_THROW(EvaluarFormula(QStringLiteral("{@S}"), r, &f), ErrorVB);
}
