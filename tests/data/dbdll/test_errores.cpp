// The error box of the data layer and its log line, and the answer protocol.
#include "Fixtura.h"

#include "platform/ui/ProtocoloRespuesta.h"

#include <QFile>

using fixtura::PruebaDB;
using plataforma::ErrorVB;

namespace {
// Reads the whole file as raw bytes, so the log lines can be compared with their CRLF endings and
// UTF-8 accents exactly as written. A file that cannot be opened yields an empty array, so a
// missing log fails the comparison instead of throwing.
QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// RelojFijo pins the clock to this instant, so every log line starts with the same stamp. The
// cases below expect it printed month first, as "03-05-2024 14:07:09".
const QDateTime kMomento(QDate(2024, 3, 5), QTime(14, 7, 9));
} // namespace

// Each case checks the same error in four views: the returned answer, the box text, the box title
// and style, and the exact log line. The description "  D  " is trimmed to "D" in both the box and
// the log. A routine adds " - R" to the title and "Rutina: - R" to the log. Without one, the log
// reads "Rutina:  Mensaje", with two spaces. vbOK leaves the answer text after "Respondió :"
// empty.
TEST_F(PruebaDB, LineaDelLogByteAByte) {
    struct Caso {
        const char* nombre;
        // An empty botones asks for the default buttons, which the cases expect as style 18. An
        // empty rutina means no routine name appears in the title or the log.
        QVariant botones, rutina;
        int respuesta;
        QString titulo;
        int estilo;
        QString linea;
    };
    const Caso casos[] = {
        {"con rutina, reintentar", QVariant(), QStringLiteral("AbrirRecordset"),
         plataforma::vbRetry,
         QStringLiteral("Proveedor - AbrirRecordset Aviso al operador!!! - 5 "), 18,
         QStringLiteral("03-05-2024 14:07:09 Rutina: - AbrirRecordset Mensaje Ha ocurrido el "
                        "Siguiente Error (3709) D Respondió : Reintentar\r\n")},
        {"sin rutina, ignorar", QVariant(), QVariant(), plataforma::vbIgnore,
         QStringLiteral("Proveedor Aviso al operador!!! - 5 "), 18,
         QStringLiteral("03-05-2024 14:07:09 Rutina:  Mensaje Ha ocurrido el Siguiente Error "
                        "(3709) D Respondió : Ignorar\r\n")},
        {"solo aceptar", 16, QStringLiteral("X"), plataforma::vbOK,
         QStringLiteral("Proveedor - X Aviso al operador!!! - 5 "), 16,
         QStringLiteral("03-05-2024 14:07:09 Rutina: - X Mensaje Ha ocurrido el Siguiente Error "
                        "(3709) D Respondió : \r\n")},
        {"abortar", QVariant(), QStringLiteral("R"), plataforma::vbAbort,
         QStringLiteral("Proveedor - R Aviso al operador!!! - 5 "), 18,
         QStringLiteral("03-05-2024 14:07:09 Rutina: - R Mensaje Ha ocurrido el Siguiente Error "
                        "(3709) D Respondió : Abortar\r\n")},
    };
    pruebas::RelojFijo reloj(kMomento);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The log is removed before each case so that it holds only that case's line. The default
        // log is QVERR.LOG in the fixture folder, which each new DB_Dll uses while gLogErr is not
        // set.
        const QString log = carpeta.Archivo(QStringLiteral("QVERR.LOG"));
        QFile::remove(log);
        // A new instance per case keeps a log path or answer set by one case from leaking into the
        // next.
        DB_Dll db;
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error (3709) D"), c.respuesta);
        // TratamientoErrores returns the scripted answer unchanged, so the caller can act on
        // Retry, Ignore or Abort.
        const int r = db.TratamientoErrores(
            ErrorVB(3709, QStringLiteral("  D  "), QStringLiteral("Proveedor")), c.botones,
            c.rutina);
        EXPECT_EQ(r, c.respuesta);
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_EQ(avisos.Vistos()[0].texto,
                  QStringLiteral("Ha ocurrido el Siguiente Error (3709) D"));
        EXPECT_EQ(avisos.Vistos()[0].titulo, c.titulo);
        EXPECT_EQ(avisos.Vistos()[0].estilo, c.estilo);
        EXPECT_EQ(Leer(log), c.linea.toUtf8());
    }
}

// Two calls must add two lines to the same file rather than replace it. Splitting on '\n' gives
// three pieces, because the trailing CRLF leaves an empty last piece and each line keeps its '\r'.
TEST_F(PruebaDB, LasLineasSeAgreganAlFinal) {
    pruebas::RelojFijo reloj(kMomento);
    DB_Dll db;
    pruebas::AvisosGuionados avisos;
    // The scripted answers are used in order, so the first error gets Retry and the second gets
    // Ignore, and the log records each one.
    avisos.Esperar(QString(), plataforma::vbRetry).Esperar(QString(), plataforma::vbIgnore);
    db.TratamientoErrores(ErrorVB(1, QStringLiteral("a")));
    db.TratamientoErrores(ErrorVB(2, QStringLiteral("b")));
    const QList<QByteArray> lineas = Leer(carpeta.Archivo(QStringLiteral("QVERR.LOG"))).split('\n');
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_TRUE(lineas[0].endsWith("(1) a Respondió : Reintentar\r"));
    EXPECT_TRUE(lineas[1].endsWith("(2) b Respondió : Ignorar\r"));
}

// Error number 0 counts as no error: the call returns 0 without asking anything, and no log file
// is created.
TEST_F(PruebaDB, ErrorCeroNoMuestraNiEscribe) {
    DB_Dll db;
    EXPECT_EQ(db.TratamientoErrores(ErrorVB(0, QStringLiteral("nada"))), 0);
    EXPECT_FALSE(QFile::exists(carpeta.Archivo(QStringLiteral("QVERR.LOG"))));
}

// ArchivoErrores works both as a getter and a setter backed by gLogErr. Once a path is set, lines
// go only there, and the default QVERR.LOG in the fixture folder is never created.
TEST_F(PruebaDB, ArchivoErroresDesviaElLog) {
    pruebas::RelojFijo reloj(kMomento);
    QTemporaryDir otra;
    const QString ruta = otra.filePath(QStringLiteral("mi.log"));
    DB_Dll db;
    EXPECT_EQ(db.ArchivoErrores().toString(), QString());
    db.ArchivoErrores(ruta);
    EXPECT_EQ(db.gLogErr, ruta);
    EXPECT_EQ(db.ArchivoErrores().toString(), ruta);
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QString(), plataforma::vbNo);
    // An explicit buttons value of 20 is passed, and the answer vbNo is logged as "No".
    EXPECT_EQ(db.TratamientoErrores(ErrorVB(5, QStringLiteral("x")), 20), plataforma::vbNo);
    EXPECT_TRUE(Leer(ruta).endsWith("Respondió : No\r\n"));
    EXPECT_FALSE(QFile::exists(carpeta.Archivo(QStringLiteral("QVERR.LOG"))));
}

TEST_F(PruebaDB, LogQueNoSePuedeEscribirNoAfectaLaRespuesta) {
    DB_Dll db;
    // The parent folders of this path do not exist, so the line cannot be written. The operator's
    // answer must still come back.
    db.gLogErr = carpeta.Archivo(QStringLiteral("no/existe/carpeta/QVERR.LOG"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QString(), plataforma::vbIgnore);
    EXPECT_EQ(db.TratamientoErrores(ErrorVB(7, QStringLiteral("x"))), plataforma::vbIgnore);
}

// Masking applies before the text reaches both the box and the log. Only the value up to the next
// ';' is replaced, and the rest of the text ("x=1") stays.
TEST_F(PruebaDB, ClavesOcultasEnCajaYLog) {
    pruebas::RelojFijo reloj(kMomento);
    DB_Dll db;
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QString(), plataforma::vbAbort);
    db.TratamientoErrores(ErrorVB(9, QStringLiteral("fallo con Server=s;UId=u;Pwd=secreto;x=1")),
                          QVariant(), QStringLiteral("R"));
    EXPECT_FALSE(avisos.Vistos()[0].texto.contains(QStringLiteral("secreto")));
    EXPECT_TRUE(avisos.Vistos()[0].texto.contains(QStringLiteral("Pwd=****;x=1")));
    const QByteArray log = Leer(carpeta.Archivo(QStringLiteral("QVERR.LOG")));
    EXPECT_FALSE(log.contains("secreto"));
    EXPECT_TRUE(log.contains("Pwd=****;x=1"));
}

// Key names match in any case, and spaces around '=' are kept. A braced value like {a;b} is masked
// whole, braces and inner ';' included. Otherwise a value runs until ';' or a line break. Even an
// empty value becomes ****, and text without any key is returned as it is.
TEST(OcultarContrasenas, Casos) {
    const std::pair<QString, QString> casos[] = {
        {"PROVIDER=SQLOLEDB;Server=S;Database =D;UId=U;Pwd=P;",
         "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=U;Pwd=****;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=D;User Id=U;Password=clave secreta;",
         "Provider=OraOLEDB.Oracle.1;Data Source=D;User Id=U;Password=****;"},
        {"pwd = abc", "pwd = ****"},
        {"PASSWORD={a;b};X=1", "PASSWORD=****;X=1"},
        {" Jet OLEDB:Database Password=xyz;", " Jet OLEDB:Database Password=****;"},
        {"sin claves", "sin claves"},
        {"Pwd=\r\nsiguiente", "Pwd=****\r\nsiguiente"},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(OcultarContrasenas(entrada), esperado);
}

// EjecutarPasos runs the steps in order. When a step throws, it passes the error and the
// zero-based step index to the handler. Retry reruns that step, Ignore moves on to the next, and
// any other answer stops the run and returns false. Trace of the first case: a, b fails (answer
// Retry), b fails (Retry), b succeeds, c, giving "a b! b! b c " and true.
TEST(ProtocoloRespuesta, ReintentarIgnorarYSalir) {
    struct Caso {
        std::vector<int> respuestas; // one per failure, in order
        QString recorrido;
        bool completo;
    };
    // Step b fails while it has failures left; a and c always work.
    const Caso casos[] = {
        {{plataforma::vbRetry, plataforma::vbRetry}, "a b! b! b c ", true},
        {{plataforma::vbIgnore}, "a b! c ", true},
        {{plataforma::vbAbort}, "a b! ", false},
        {{plataforma::vbRetry, plataforma::vbCancel}, "a b! b! ", false},
        {{plataforma::vbOK}, "a b! ", false},
    };
    for (const auto& c : casos) {
        QString recorrido;
        // fallos counts the failures thrown so far. It is raised before the throw, so the handler
        // reads the answer for the latest failure at fallos - 1.
        std::size_t fallos = 0;
        // Every failure comes from the second step, so each recorded index must be 1.
        std::vector<std::size_t> indices;
        const bool completo =
            protocolo::EjecutarPasos({[&] { recorrido += "a "; },
                                      [&] {
                                          // Step b throws once for each scripted answer. A run
                                          // that stops early, like Retry followed by Cancel, never
                                          // reaches the successful b.
                                          if (fallos < c.respuestas.size()) {
                                              ++fallos;
                                              recorrido += "b! ";
                                              throw ErrorVB(5, QStringLiteral("falla"));
                                          }
                                          recorrido += "b ";
                                      },
                                      [&] { recorrido += "c "; }},
                                     [&](const ErrorVB& e, std::size_t indice) {
                                         EXPECT_EQ(e.Number, 5);
                                         indices.push_back(indice);
                                         return c.respuestas[fallos - 1];
                                     });
        EXPECT_EQ(recorrido, c.recorrido);
        EXPECT_EQ(completo, c.completo);
        for (auto i : indices)
            EXPECT_EQ(i, 1u);
    }
}
