/*
 * Exercises the operator's error box (ManejoError, CajaErrorOperador) and the log writer
 * (LineaLogErrores, AgregarAlLog, RutaLogUsuario). Each test builds an EntornoManejo, which points
 * TEMP and TMP at a fresh folder and holds the clock still, so the log path and each line's time
 * stamp are known in advance. AvisosGuionados answers the box with the answers scripted through
 * Esperar and records what was shown in Vistos. The checks compare the box's title, style and text
 * with the bytes appended to QVERR.LOG. Later tests plant links, FIFOs, a file owned by another
 * user and a small disk that fills, then check where the whole line ends up: the given log or the
 * user's own log under XDG_DATA_HOME.
 */
#include "core/LogErrores.h"
#include "core/ManejoError.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Entorno.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/OtroUsuario.h"
#include "tests/comun/SistemaSustituido.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace plataforma;

namespace {

// A temporary folder named by TEMP and TMP, and the clock fixed, for one test.
class EntornoManejo {
public:
    // dir_ is declared before reloj_, so the folder already exists when the constructor body runs.
    // Both TEMP and TMP point at it, so whichever one the path code reads leads to the same
    // QVERR.LOG. The clock stays at one moment for the object's lifetime, and that moment is the
    // time stamp on every expected line.
    EntornoManejo() : reloj_(QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30))) {
        FijarVariableEntorno(QStringLiteral("TEMP"), dir_.path());
        FijarVariableEntorno(QStringLiteral("TMP"), dir_.path());
    }
    // The destructor body runs before the members are destroyed, so the variables are restored
    // while the folder still exists, before QTemporaryDir removes it.
    ~EntornoManejo() { RestablecerEntorno(); }
    QString Log() const { return dir_.filePath(QStringLiteral("QVERR.LOG")); }
    QString Carpeta() const { return dir_.path(); }
    QByteArray LeerLog() const {
        QFile f(Log());
        // A missing or unreadable log reads as an empty array, so checks that must tell those two
        // apart use QFileInfo instead.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    pruebas::RelojFijo reloj_;
};

} // namespace

TEST(ManejoError, SinRutinaAbortar) {
    EntornoManejo entorno;
    pruebas::AvisosGuionados guion;
    // The expected text has the description's outer spaces removed, while the double space inside
    // it stays.
    guion.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error (1234) Falla  de prueba"),
                  vbAbort);
    const int r = ManejoError(
        ErrorVB(1234, QStringLiteral("  Falla  de prueba  "), QStringLiteral("Rp_Tolvexa")));
    EXPECT_EQ(r, vbAbort);
    ASSERT_EQ(guion.Vistos().size(), 1u);
    // With no routine, the title is the error's source followed directly by the fixed text; where
    // a routine is given, " - Cfg" sits between them.
    EXPECT_EQ(guion.Vistos()[0].titulo, QStringLiteral("Rp_Tolvexa Aviso al operador!!! - 2 "));
    // Giving no style means abort, retry and ignore buttons with the critical icon.
    EXPECT_EQ(guion.Vistos()[0].estilo, vbAbortRetryIgnore + vbCritical);
    EXPECT_EQ(guion.Vistos()[0].texto,
              QStringLiteral("Ha ocurrido el Siguiente Error (1234) Falla  de prueba"));
    // The line holds the fixed clock as month-day-year and time, then "Rutina:" with an empty
    // routine (hence two spaces), the prompt text, and the word for the answer, ended by CRLF.
    EXPECT_EQ(QString::fromUtf8(entorno.LeerLog()),
              QStringLiteral("03-15-2026 10:20:30 Rutina:  Mensaje Ha ocurrido el Siguiente "
                             "Error (1234) Falla  de prueba Respondió : Abortar\r\n"));
}

TEST(ManejoError, ConRutinaReintentarYLineasQueSeAgregan) {
    EntornoManejo entorno;
    pruebas::AvisosGuionados guion;
    // An empty expected text accepts any prompt, and the two answers are handed out in the order
    // scripted, one per call.
    guion.Esperar(QString(), vbRetry).Esperar(QString(), vbIgnore);
    EXPECT_EQ(ManejoError(ErrorVB(3709, QStringLiteral("D"), QStringLiteral("Origen")), QVariant(),
                          QStringLiteral("Cfg")),
              vbRetry);
    EXPECT_EQ(guion.Vistos()[0].titulo, QStringLiteral("Origen - Cfg Aviso al operador!!! - 2 "));
    // This error has no source, yet the routine is still written after "Rutina:" with its dash.
    EXPECT_EQ(ManejoError(ErrorVB(5, QStringLiteral("E")), QVariant(), QStringLiteral("MenuExes")),
              vbIgnore);
    // The second call appends below the first line rather than replacing the file.
    EXPECT_EQ(QString::fromUtf8(entorno.LeerLog()),
              QStringLiteral("03-15-2026 10:20:30 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente "
                             "Error (3709) D Respondió : Reintentar\r\n"
                             "03-15-2026 10:20:30 Rutina: - MenuExes Mensaje Ha ocurrido el "
                             "Siguiente Error (5) E Respondió : Ignorar\r\n"));
}

TEST(ManejoError, ErrorCeroSinAvisoPeroConArchivo) {
    EntornoManejo entorno;
    pruebas::AvisosGuionados guion; // any prompt fails the test
    // Error number 0 returns 0 without showing any prompt.
    EXPECT_EQ(ManejoError(ErrorVB(0, QStringLiteral("nada")), QVariant(), QStringLiteral("X")), 0);
    EXPECT_TRUE(QFileInfo::exists(entorno.Log()));
    EXPECT_EQ(QFileInfo(entorno.Log()).size(), 0);
    // The file is still created, empty, and with no read or write bit for group or others.
    EXPECT_EQ(QFileInfo(entorno.Log()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST(ManejoError, BotonesDadosYPalabraVacia) {
    EntornoManejo entorno;
    pruebas::AvisosGuionados guion;
    guion.Esperar(QString(), vbOK);
    // vbOKOnly is 0, so the style sent equals vbCritical alone; a given style replaces the
    // default.
    EXPECT_EQ(ManejoError(ErrorVB(7, QStringLiteral("x")), vbOKOnly + vbCritical), vbOK);
    EXPECT_EQ(guion.Vistos()[0].estilo, vbCritical);
    // vbOK has no word of its own (PalabraRespuesta gives an empty text for 1), so the line ends
    // with the label and CRLF.
    EXPECT_TRUE(QString::fromUtf8(entorno.LeerLog()).endsWith(QStringLiteral("Respondió : \r\n")));
}

TEST(ManejoError, CarpetaTemporalConYSinBarra) {
    EntornoManejo entorno;
    struct Caso {
        QString temp, tmp, ruta;
    } casos[] = {
        {entorno.Carpeta(), entorno.Carpeta(), entorno.Carpeta() + QStringLiteral("/QVERR.LOG")},
        {entorno.Carpeta(), entorno.Carpeta() + QStringLiteral("/"),
         entorno.Carpeta() + QStringLiteral("/QVERR.LOG")},
        {QStringLiteral("x"), QStringLiteral("  ") + entorno.Carpeta() + QStringLiteral("  "),
         entorno.Carpeta() + QStringLiteral("/QVERR.LOG")},
        // TMP counts only when TEMP is set; otherwise the environment object's folder.
        {QStringLiteral("   "), entorno.Carpeta(),
         QDir::cleanPath(util::EntornoGlobal().CarpetaTemporal()) + QStringLiteral("/QVERR.LOG")},
        {QStringLiteral("x"), QString(),
         QDir::cleanPath(util::EntornoGlobal().CarpetaTemporal()) + QStringLiteral("/QVERR.LOG")},
    };
    // A trailing slash on the folder is not doubled, and spaces around TMP are dropped. In the
    // third case the path follows TMP even though TEMP holds "x".
    for (const auto& c : casos) {
        FijarVariableEntorno(QStringLiteral("TEMP"), c.temp);
        FijarVariableEntorno(QStringLiteral("TMP"), c.tmp);
        if (c.temp.trimmed().isEmpty() || c.tmp.isEmpty())
            continue; // the expected path was computed with these variables unset
        EXPECT_EQ(RutaLogManejoError(), c.ruta)
            << c.temp.toStdString() << "|" << c.tmp.toStdString();
    }
    // The fall-back cases, with their variables in place while the path is computed.
    FijarVariableEntorno(QStringLiteral("TEMP"), QStringLiteral("   "));
    FijarVariableEntorno(QStringLiteral("TMP"), entorno.Carpeta());
    // The expected path is computed only now, with TEMP blank. A slash is added only when
    // CarpetaTemporal lacks one, so the check holds either way.
    QString esperada = util::EntornoGlobal().CarpetaTemporal();
    if (!esperada.endsWith(u'/')) esperada += u'/';
    EXPECT_EQ(RutaLogManejoError(), esperada + QStringLiteral("QVERR.LOG"));
}

TEST(ManejoError, UnEnlacePlantadoNoSeSigue) {
    EntornoManejo entorno;
    QTemporaryDir otro;
    const QString victima = otro.filePath(QStringLiteral("victima.txt"));
    {
        QFile v(victima);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("intacto");
    }
    // The log's name is made a symbolic link to a file in another folder before the box runs.
    ASSERT_TRUE(QFile::link(victima, entorno.Log()));
    pruebas::AvisosGuionados guion;
    guion.Esperar(QString(), vbIgnore);
    // The prompt and its answer are not disturbed by the refused log.
    EXPECT_EQ(ManejoError(ErrorVB(9, QStringLiteral("x")), QVariant(), QStringLiteral("R")),
              vbIgnore);
    QFile v(victima);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    // The target keeps its bytes, so nothing was written through the link.
    EXPECT_EQ(v.readAll(), QByteArray("intacto"));
}

TEST(ManejoError, LogQueNoSePuedeEscribir) {
    EntornoManejo entorno;
    const QString inexistente = entorno.Carpeta() + QStringLiteral("/no/existe");
    // TEMP still holds the test folder, so this TMP value is the folder the log path uses; it sits
    // two levels below and was never created.
    FijarVariableEntorno(QStringLiteral("TMP"), inexistente);
    pruebas::AvisosGuionados guion;
    // Only a prompt containing "(42)" is accepted, which shows the box still runs when the log
    // cannot be opened.
    guion.Esperar(QStringLiteral("(42)"), vbRetry);
    EXPECT_EQ(ManejoError(ErrorVB(42, QStringLiteral("x"))), vbRetry);
    // Writing the log does not create the missing folders.
    EXPECT_FALSE(QFileInfo::exists(inexistente));
}

TEST(ManejoError, LasContrasenasNoSeMuestranNiSeGuardan) {
    EntornoManejo entorno;
    pruebas::AvisosGuionados guion;
    guion.Esperar(QString(), vbAbort);
    // Both the description and the source carry a password value in connection-string form.
    ManejoError(ErrorVB(-2147217843, QStringLiteral("Login failed; Server=x;UID=ana;PWD=secreto1"),
                        QStringLiteral("Provider=SQLOLEDB;Password=secreto2")),
                QVariant(), QStringLiteral("DatosBase"));
    EXPECT_FALSE(guion.Vistos()[0].texto.contains(QStringLiteral("secreto")));
    EXPECT_FALSE(guion.Vistos()[0].titulo.contains(QStringLiteral("secreto")));
    EXPECT_FALSE(entorno.LeerLog().contains("secreto"));
    // Only the password values are hidden; the user id in the same text still reaches the log.
    EXPECT_TRUE(entorno.LeerLog().contains("UID=ana"));
}

TEST(LogErrores, LineaYPalabras) {
    const QDateTime m(QDate(2026, 1, 2), QTime(3, 4, 5));
    // The message is trimmed, and an empty routine leaves two spaces after "Rutina:". A named
    // routine gets "- " before it.
    EXPECT_EQ(
        LineaLogErrores(m, QString(), QStringLiteral(" msg "), 4),
        QStringLiteral("01-02-2026 03:04:05 Rutina:  Mensaje msg Respondió : Reintentar\r\n"));
    EXPECT_EQ(LineaLogErrores(m, QStringLiteral("AbrirRecordset"), QStringLiteral("m"), 6),
              QStringLiteral("01-02-2026 03:04:05 Rutina: - AbrirRecordset Mensaje m Respondió : "
                             "Sí\r\n"));
    // These are the box answers as Visual Basic numbers them: 4 retry, 5 ignore, 3 abort, 2
    // cancel, 6 yes, 7 no. Both 1 (OK) and 0 have no word.
    const std::pair<int, const char*> palabras[] = {
        {4, "Reintentar"}, {5, "Ignorar"}, {3, "Abortar"}, {2, "Cancelar"},
        {6, "Sí"},         {7, "No"},      {1, ""},        {0, ""}};
    for (const auto& [b, p] : palabras)
        EXPECT_EQ(PalabraRespuesta(b), QString::fromUtf8(p)) << b;
}

TEST(LogErrores, AgregarCreaYAgrega) {
    QTemporaryDir dir;
    QTemporaryDir datos;
    // XDG_DATA_HOME points at a fresh folder, so the user's own log is created inside it.
    const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
    const QString ruta = dir.filePath(QStringLiteral("QVERR.LOG"));
    EXPECT_TRUE(AgregarAlLog(ruta, QStringLiteral("uno\r\n")));
    // The second call appends to the file the first call created, and the text is written as
    // UTF-8.
    EXPECT_TRUE(AgregarAlLog(ruta, QStringLiteral("dós\r\n")));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("uno\r\ndós\r\n"));
    // A path that refuses the line (a missing folder, a link, a FIFO) sends it to the user's
    // own log, never through the link and without waiting for a reader.
    const QString enlace = dir.filePath(QStringLiteral("enlace.log"));
    ASSERT_TRUE(QFile::link(ruta, enlace));
    const QString fifo = dir.filePath(QStringLiteral("fifo.log"));
    // Opening a FIFO for writing normally blocks until a reader opens it, so this case shows
    // AgregarAlLog does not wait for one.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString ruta;
        const char* linea;
    } rechazos[] = {{dir.filePath(QStringLiteral("no/existe.log")), "dos\r\n"},
                    {enlace, "tres\r\n"},
                    {fifo, "cuatro\r\n"}};
    for (const auto& r : rechazos) {
        // AgregarAlLog still reports success when the line went to the user's log instead.
        EXPECT_TRUE(AgregarAlLog(r.ruta, QString::fromUtf8(r.linea)));
        QFile propio(RutaLogUsuario(r.ruta));
        ASSERT_TRUE(propio.open(QIODevice::ReadOnly)) << propio.fileName().toStdString();
        // All three refused lines go to the same user log, so each check looks only at its end.
        EXPECT_TRUE(propio.readAll().endsWith(r.linea)) << r.linea;
    }
    // For this path, the user's log is QVERR.LOG in a program folder under XDG_DATA_HOME.
    EXPECT_EQ(RutaLogUsuario(ruta), datos.path() + QStringLiteral("/rp_tolvexa/QVERR.LOG"));
    ASSERT_TRUE(f.seek(0));
    // The link pointed at ruta, yet ruta still holds only its two lines.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("uno\r\ndós\r\n"));
}

// A shared log another user owns: the operator's log in the shared temporary folder (the
// start-up's failure line among its lines) and the data layer's beside the program. Every
// line reaches this user's own log; the other user's file is left as it was.
TEST(LogErrores, UnLogCompartidoDeOtroUsuarioNoPierdeLineas) {
    EntornoManejo entorno;
    QTemporaryDir datos;
    const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
    ASSERT_TRUE(pruebas::Escribir(entorno.Log(), "del otro usuario\r\n"));
    ASSERT_TRUE(pruebas::DeOtroUsuario(entorno.Log()));
    const pruebas::ComoUsuarioComun comun;
    pruebas::AvisosGuionados guion;
    guion.Esperar(QString(), vbIgnore);
    EXPECT_EQ(ManejoError(ErrorVB(9, QStringLiteral("operador"))), vbIgnore);
    guion.Esperar(QString(), vbRetry);
    // The data layer's box is given box number 5 and the same shared log path.
    EXPECT_EQ(CajaErrorOperador(ErrorVB(7, QStringLiteral("datos")), QVariant(), QVariant(), 5,
                                entorno.Log()),
              vbRetry);
    // The start-up line is sent straight to the operator's log path.
    EXPECT_TRUE(AgregarAlLog(RutaLogManejoError(), QStringLiteral("arranque\r\n")));
    QFile propio(datos.filePath(QStringLiteral("rp_tolvexa/QVERR.LOG")));
    ASSERT_TRUE(propio.open(QIODevice::ReadOnly));
    const QList<QByteArray> lineas = propio.readAll().split('\n');
    ASSERT_EQ(lineas.size(), 4); // three lines and what follows the last line end
    EXPECT_TRUE(lineas[0].contains("(9) operador"));
    EXPECT_TRUE(lineas[1].contains("(7) datos"));
    EXPECT_EQ(lineas[2], "arranque\r");
    // 18 bytes is "del otro usuario" (16 characters) plus CRLF, so nothing was appended to the
    // other user's file.
    EXPECT_EQ(QFileInfo(entorno.Log()).size(), 18);
}

// A message cannot forge a second line, nor fill the disk with one.
TEST(LogErrores, LineaUnicaYAcotada) {
    const QDateTime m(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QString falsa = QStringLiteral("x\r\n01-02-2026 03:04:05 Rutina:  Mensaje y Respondió : "
                                         "Ignorar");
    // Both the routine and the message carry line breaks, and the message imitates a whole second
    // record.
    const QString linea = LineaLogErrores(m, QStringLiteral("R\nS"), falsa, 3);
    EXPECT_EQ(linea.count(u'\n'), 1);
    EXPECT_EQ(linea.count(u'\r'), 1);
    EXPECT_TRUE(linea.endsWith(QStringLiteral("Respondió : Abortar\r\n")));
    // CR and LF are written as the two-character escapes \r and \n, so the imitated record stays
    // inside this line's message.
    EXPECT_TRUE(linea.contains(QStringLiteral("Mensaje x\\r\\n01-02-2026")));
    EXPECT_TRUE(linea.contains(QStringLiteral("- R\\nS Mensaje")));
    EXPECT_TRUE(LineaLogErrores(m, QString(), QStringLiteral("a\tb\x01"), 5)
                    .contains(QStringLiteral("a\\x09b\\x01")));
    const QString largo(50'000'000, u'z');
    const QString acotada = LineaLogErrores(m, QString(), largo, 5);
    // A 50-million-character message is cut to about LargoMaximoMensajeLog characters; the extra
    // 200 leaves room for the time stamp, labels and answer word.
    EXPECT_LT(acotada.size(), LargoMaximoMensajeLog + 200);
    // The cut is marked with " […]" right before the answer label.
    EXPECT_TRUE(acotada.contains(QStringLiteral("z […] Respondió")));
}

// A log on a disk that fills while a line is written keeps none of it: the line goes whole to
// the user's own log, and once there is room again the next line starts its own line. A
// record cut before (a power failure) never has the next one glued onto it. Both writers: the
// operator's log in the temporary folder and the data layer's.
TEST(LogErrores, UnaLineaEnteraONinguna) {
    QTemporaryDir datos;
    const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
    QByteArray anteriores;
    for (int i = 0; i < 40; ++i)
        anteriores += QByteArray::number(100 + i) + ' ' + QByteArray(94, 'r') + "\r\n";
    // Each record is 3 digits, a space, 94 letters and CRLF, 100 bytes in all. Forty of them make
    // 4000, and 4096 minus 4000 leaves 96.
    ASSERT_EQ(anteriores.size(), 4000); // the page has 96 bytes left
    struct Caso {
        const char* nombre;
        int caja;
        QByteArray antes;
        bool lleno;
        QByteArray despues;       // before the line
        bool sinBloqueos = false; // the log's file system keeps no locks
    } casos[] = {
        {"del operador, disco lleno", 2, anteriores, true, anteriores},
        {"de datos, disco lleno", 5, anteriores, true, anteriores},
        {"de datos, disco lleno y sin bloqueos", 5, anteriores, true, anteriores, true},
        {"del operador, con lugar", 2, anteriores, false, anteriores},
        {"de datos, registro cortado", 5, "01-02-2026 03:04:05 Rutina:  Mens", false,
         "01-02-2026 03:04:05 Rutina:  Mens\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoManejo entorno;
        // A 64 KiB disk is small enough for Llenar to fill.
        pruebas::DiscoPequeno disco(64 * 1024);
        SALTAR_SIN_DISCO(disco);
        FijarVariableEntorno(QStringLiteral("TEMP"), disco.Ruta());
        FijarVariableEntorno(QStringLiteral("TMP"), disco.Ruta());
        const QString log = disco.Archivo(QStringLiteral("QVERR.LOG"));
        const QString propio = RutaLogUsuario(log);
        // The user's log lives under XDG_DATA_HOME, outside the small disk and shared by every
        // case, so it is removed to start each case empty.
        QFile::remove(propio);
        ASSERT_TRUE(pruebas::Escribir(log, c.antes));
        if (c.lleno) disco.Llenar();
        pruebas::SistemaSustituido sistema;
        // With flock failing with ENOLCK, the line must still be written whole or not at all.
        if (c.sinBloqueos) sistema.FallarFlock(ENOLCK);
        const auto error = [&](int numero) {
            pruebas::AvisosGuionados guion;
            guion.Esperar(QString(), vbIgnore);
            // The 200 extra characters make the line several hundred bytes, longer than the 96
            // left on the page.
            const ErrorVB e(numero, QStringLiteral("la tabla de compras no responde ") +
                                        QString(200, u'x'));
            // Box 2 goes through ManejoError, which finds the log from TEMP and TMP. Any other box
            // goes through CajaErrorOperador with the log path given.
            return c.caja == 2
                       ? ManejoError(e, QVariant(), QStringLiteral("Emitir"))
                       : CajaErrorOperador(e, QVariant(), QStringLiteral("Emitir"), c.caja, log);
        };
        EXPECT_EQ(error(3709), vbIgnore);
        // If the user's log stayed empty, the line went into the given log, after what the case
        // expects to be there already.
        const QByteArray linea = pruebas::Contenido(propio).isEmpty()
                                     ? pruebas::Contenido(log).mid(c.despues.size())
                                     : pruebas::Contenido(propio);
        EXPECT_TRUE(linea.startsWith("03-15-2026 10:20:30 Rutina: - Emitir Mensaje Ha ocurrido"))
            << linea.toStdString();
        EXPECT_TRUE(linea.endsWith("Respondió : Ignorar\r\n")) << linea.toStdString();
        EXPECT_EQ(linea.count('\n'), 1);
        if (c.lleno) {
            // The full disk leaves the log exactly as it was, with no partial line.
            EXPECT_EQ(pruebas::Contenido(log), c.antes);
            // Removing the filler file frees room for the next error.
            ASSERT_TRUE(QFile::remove(disco.Archivo(QStringLiteral(".relleno"))));
            EXPECT_EQ(error(3710), vbIgnore);
            // The second line starts right after the old records, so no part of the first line was
            // left in the log.
            const QByteArray segunda = pruebas::Contenido(log).mid(c.despues.size());
            EXPECT_TRUE(segunda.startsWith("03-15-2026 10:20:30 Rutina: - Emitir Mensaje"))
                << segunda.toStdString();
            EXPECT_TRUE(segunda.contains("(3710)")) << segunda.toStdString();
            EXPECT_EQ(segunda.count('\n'), 1);
        } else {
            // With room on the disk, the line follows the expected prefix. A cut record gets a
            // CRLF first, so the next record starts its own line.
            EXPECT_EQ(pruebas::Contenido(log), c.despues + linea);
            EXPECT_TRUE(pruebas::Contenido(propio).isEmpty());
        }
    }
}

// A log this user may write but not read (mode 0200) still takes the line.
TEST(LogErrores, UnLogSoloDeEscrituraRecibeLaLinea) {
    QTemporaryDir dir;
    QTemporaryDir datos;
    const pruebas::VariableTemporal xdg("XDG_DATA_HOME", QFile::encodeName(datos.path()));
    const QString ruta = dir.filePath(QStringLiteral("QVERR.LOG"));
    ASSERT_TRUE(pruebas::Escribir(ruta, "uno\r\n"));
    // Mode 0200 lets the owner write the file but not read it.
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0200), 0);
    {
        const pruebas::ComoUsuarioComun comun;
        EXPECT_TRUE(AgregarAlLog(ruta, QStringLiteral("dos\r\n")));
    }
    EXPECT_EQ(pruebas::Contenido(ruta), "uno\r\ndos\r\n");
    // The line went into the given log, so no user log was made.
    EXPECT_FALSE(QFile::exists(RutaLogUsuario(ruta)));
}
