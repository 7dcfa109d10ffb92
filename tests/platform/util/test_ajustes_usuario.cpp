// The user's settings files: the INI text read and merged in memory as QSettings reads and
// writes it, saves that keep what another copy of the program saved meanwhile, and saves
// with a full, read-only or missing temporary folder.
#include "platform/util/AjustesUsuario.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/OtroUsuario.h"
#include "tests/comun/Procesos.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using pruebas::Contenido;
using pruebas::Escribir;

namespace {

// Values of every kind a settings file holds, under keys QSettings has to escape.
QMap<QString, QVariant> ValoresDePrueba() {
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos += char(b);
    return {
        {"Zoom", "ancho"},
        {"Vacio", ""},
        {"Formularios/Rp_Tolvexa/Geometria", todos},
        {"Formularios/Rp_Tolvexa/Valores/TxtDesde", " 0001, 0002 ; x=y "},
        {"Formularios/Rp_Tolvexa/Valores/Chk", true},
        {"Formularios/Rp_Tolvexa/Valores/Comillas", "dijo \"hola\"\\ ya"},
        {"Formularios/Rp_Tolvexa/Valores/Control", QString("a\tb\nc\rd") + QChar(0x1F) + "5"},
        {"Formularios/Rp_Tolvexa/Valores/Nulo", QString("a") + QChar(0) + "1f"},
        {"Formularios/Rp_Tolvexa/Valores/Arroba", "@ByteArray(no)"},
        {"Formularios/Rp_Tolvexa/Valores/Acentos", "Año ñandú € 😀"},
        {"Formularios/Rp_Tolvexa/Valores/Blancos", "  "},
        {"Formularios/Con espacio y ñ/%20/€", "clave escapada"},
        {"General/Clave", "grupo llamado General"},
        {"Numeros/Entero", 42},
        {"Numeros/Real", 1.5},
        {"Lista/Tres", QStringList{"a", "b,c", " d "}},
        {"Lista/Vacia", QStringList{}},
        {"Lista/Arroba", QStringList{"@x", "y"}},
        {"Lista/Mixta", QVariantList{1, QByteArray("x\x01"), "t"}},
        {"Formas/Rect", QRect(1, 2, 3, 4)},
        {"Formas/Size", QSize(5, 6)},
        {"Formas/Point", QPoint(-7, 8)},
        {"Formas/Fecha", QDate(2024, 2, 29)},
    };
}

// Read by QSettings from a copy of its own: QSettings keeps the values a file had in this
// process, typed, and would answer from them instead of the text.
QMap<QString, QVariant> LeidoPorQSettings(const QString& ruta) {
    static int copias = 0;
    const QString copia = ruta + QStringLiteral(".copia%1.ini").arg(++copias);
    EXPECT_TRUE(QFile::copy(ruta, copia));
    QSettings s(copia, QSettings::IniFormat);
    QMap<QString, QVariant> valores;
    for (const QString& clave : s.allKeys())
        valores.insert(clave, s.value(clave));
    return valores;
}

QString Describir(const QMap<QString, QVariant>& valores) {
    QString texto;
    QDebug d(&texto);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        d << it.key() << "=" << it.value() << "\n";
    return texto;
}

} // namespace

// What QSettings wrote, the reader reads as QSettings does; what the merge writes, QSettings
// reads as the values that were set.
TEST(AjustesIni, LeeYEscribeComoQSettings) {
    QTemporaryDir dir;
    const QString deQt = dir.filePath("qt.ini");
    {
        QSettings s(deQt, QSettings::IniFormat);
        const auto valores = ValoresDePrueba();
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            s.setValue(it.key(), it.value());
    }
    const QMap<QString, QVariant> esperado = LeidoPorQSettings(deQt);
    ASSERT_EQ(esperado.size(), ValoresDePrueba().size());
    EXPECT_EQ(Describir(util::ini::Leer(Contenido(deQt))).toStdString(),
              Describir(esperado).toStdString());
    EXPECT_TRUE(util::ini::Leer(Contenido(deQt)) == esperado);

    const QByteArray nuestro = util::ini::Mezclar(QByteArray(), {}, ValoresDePrueba());
    const QString propio = dir.filePath("propio.ini");
    ASSERT_TRUE(Escribir(propio, nuestro));
    EXPECT_EQ(Describir(LeidoPorQSettings(propio)).toStdString(),
              Describir(esperado).toStdString());
    EXPECT_TRUE(util::ini::Leer(nuestro) == esperado);
    // Written as QSettings writes it, line for line, whatever the order.
    QList<QByteArray> lineasQt = Contenido(deQt).split('\n');
    QList<QByteArray> lineas = nuestro.split('\n');
    std::sort(lineasQt.begin(), lineasQt.end());
    std::sort(lineas.begin(), lineas.end());
    EXPECT_EQ(lineas, lineasQt);
}

// Lines QSettings reads in its own way: comments, blanks around "=", quoted values over
// several lines, continuations, keys before any section, a section given twice.
TEST(AjustesIni, LeeLoQueQSettingsLee) {
    const QByteArray texto = "\xef\xbb\xbf"
                             "Suelta=1\n"
                             "; comentario = no\n"
                             "[Grupo]\n"
                             "  A  =  uno  ; cola\n"
                             "B=\"dos\nlineas\"\n"
                             "C=tres\\\ncontinua\n"
                             "D=\"x\" , y\n"
                             "E=\\x41\\101\\q!\n"
                             "Grupo\\F=seis\n"
                             "sin igual\n"
                             "[general]\n"
                             "G=siete\n"
                             "[Grupo]\n"
                             "A=otra vez\n";
    QTemporaryDir dir;
    ASSERT_TRUE(Escribir(dir.filePath("x.ini"), texto));
    const QMap<QString, QVariant> esperado = LeidoPorQSettings(dir.filePath("x.ini"));
    EXPECT_EQ(Describir(util::ini::Leer(texto)).toStdString(), Describir(esperado).toStdString());
    EXPECT_EQ(esperado.value("Grupo/A").toString(), "otra vez");
}

// A merge rewrites only the lines of the keys it sets or removes; every other byte stays.
TEST(AjustesIni, MezclarTocaSoloSusClaves) {
    const QByteArray base = "[General]\r\n"
                            "Zoom=ancho\r\n"
                            "; del usuario\r\n"
                            "Carpeta = /home/u  ; su carpeta\r\n"
                            "\r\n"
                            "[Formularios]\r\n"
                            "F\\Valores\\A=1\r\n"
                            "F\\Valores\\B=2\r\n"
                            "F\\Geometria=@ByteArray(xy)\r\n"
                            "G\\Valores\\A=3\r\n"
                            "F\\Valores\\B=duplicada\r\n"
                            "[Otro]\r\n"
                            "X=rara  ,lista";
    struct Caso {
        const char* nombre;
        QStringList quitados;
        QMap<QString, QVariant> puestos;
        QByteArray esperado;
    };
    const std::vector<Caso> casos = {
        {"nada", {}, {}, base},
        {"una clave en su lugar",
         {},
         {{"Zoom", "pagina"}},
         QByteArray(base).replace("Zoom=ancho", "Zoom=pagina")},
        {"una clave que se quita",
         {"Carpeta"},
         {},
         QByteArray(base).replace("Carpeta = /home/u  ; su carpeta\r\n", "")},
        {"un grupo que se quita con sus duplicadas",
         {"Formularios/F/Valores"},
         {},
         QByteArray(base)
             .replace("F\\Valores\\A=1\r\nF\\Valores\\B=2\r\n", "")
             .replace("F\\Valores\\B=duplicada\r\n", "")},
        {"un grupo que se quita y vuelve a ponerse",
         {"Formularios/F/Valores"},
         {{"Formularios/F/Valores/B", "nueva"}, {"Formularios/F/Valores/C", true}},
         QByteArray(base)
             .replace("F\\Valores\\A=1\r\nF\\Valores\\B=2\r\n", "")
             .replace("F\\Valores\\B=duplicada\r\n", "F\\Valores\\B=nueva\r\n"
                                                     "F\\Valores\\C=true\r\n")},
        {"claves y secciones nuevas",
         {},
         {{"Nueva", "n"}, {"Seccion/Clave", "s"}, {"Otro/Y", "y"}},
         QByteArray(base)
             .replace("Carpeta = /home/u  ; su carpeta\r\n",
                      "Carpeta = /home/u  ; su carpeta\r\nNueva=n\r\n")
             .append("\r\nY=y\r\n\r\n[Seccion]\r\nClave=s\r\n")},
        {"todo fuera", {""}, {}, "[General]\r\n; del usuario\r\n\r\n[Formularios]\r\n[Otro]\r\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QByteArray mezcla = util::ini::Mezclar(base, caso.quitados, caso.puestos);
        EXPECT_EQ(mezcla.toStdString(), caso.esperado.toStdString());
        QMap<QString, QVariant> esperados = util::ini::Leer(base);
        for (const QString& grupo : caso.quitados)
            for (const QString& clave : esperados.keys())
                if (grupo.isEmpty() || clave == grupo || clave.startsWith(grupo + '/'))
                    esperados.remove(clave);
        for (auto it = caso.puestos.cbegin(); it != caso.puestos.cend(); ++it)
            esperados[it.key()] = it.value().toString();
        EXPECT_EQ(Describir(util::ini::Leer(mezcla)).toStdString(),
                  Describir(esperados).toStdString());
    }
    // An empty file gets its sections as QSettings would write them.
    EXPECT_EQ(util::ini::Mezclar("", {}, {{"Zoom", "ancho"}, {"F/A", 1}}),
              "[General]\nZoom=ancho\n\n[F]\nA=1\n");
}

TEST(AjustesIni, ClavesNormalizadasComoQSettings) {
    const std::vector<std::pair<QString, QString>> casos = {
        {"a/b", "a/b"}, {"/a//b/", "a/b"}, {"a\\b", "a/b"}, {"", ""}, {"//", ""}};
    for (const auto& [clave, normal] : casos)
        EXPECT_EQ(util::ini::NormalizarClave(clave), normal) << clave.toStdString();
}

// ---- The settings object ---------------------------------------------------------------------

namespace {

class AjustesEnCarpeta : public ::testing::Test {
protected:
    QTemporaryDir dir;
    pruebas::VariableTemporal configuracion{"XDG_CONFIG_HOME", QFile::encodeName(dir.path())};
    QString Ruta() const { return util::RutaAjustesUsuario("vista-previa"); }

    // Another copy of the program saves `clave` while this one works: a real process.
    static bool OtraCopiaGuarda(const QString& clave, const QString& valor) {
        return pruebas::EnProcesos(1, [&](int) {
            util::Ajustes otra = util::AjustesUsuario("vista-previa");
            otra.setValue(clave, valor);
            QString error;
            return otra.Escribir(&error);
        });
    }
};

} // namespace

// A key the program removes stays removed: neither the save nor a later one of the same
// object brings it back, and a group removed goes with the keys another copy added to it.
TEST_F(AjustesEnCarpeta, UnaClaveQuitadaQuedaQuitada) {
    ASSERT_TRUE(QDir().mkpath(util::CarpetaAjustesUsuario()));
    ASSERT_TRUE(Escribir(Ruta(), "[F]\nValores\\Viejo=1\nValores\\Sigue=2\nOtra=3\n"));
    {
        util::Ajustes s = util::AjustesUsuario("vista-previa");
        ASSERT_TRUE(s.contains("F/Valores/Viejo"));
        ASSERT_TRUE(OtraCopiaGuarda("F/Valores/DeOtra", "4"));
        s.remove("F/Valores");
        s.setValue("F/Valores/Sigue", "2b");
        EXPECT_FALSE(s.contains("F/Valores/Viejo"));
        EXPECT_TRUE(util::GuardarAjustes(s));
        EXPECT_TRUE(util::GuardarAjustes(s));
    }
    util::Ajustes s = util::AjustesUsuario("vista-previa");
    EXPECT_EQ(s.allKeys(), (QStringList{"F/Otra", "F/Valores/Sigue"}));
    EXPECT_EQ(s.value("F/Valores/Sigue").toString(), "2b");
}

// An export sets only the folder: the zoom another copy saved while the export dialog was
// open survives the export's save.
TEST_F(AjustesEnCarpeta, UnGuardadoEscribeSoloLoQueEstaCopiaCambio) {
    {
        util::Ajustes s = util::AjustesUsuario("vista-previa");
        s.setValue("Zoom", "ancho");
        s.setValue("Carpeta", "/antes");
    }
    {
        util::Ajustes exportar = util::AjustesUsuario("vista-previa");
        ASSERT_TRUE(OtraCopiaGuarda("Zoom", "pagina"));
        exportar.setValue("Carpeta", "/informes");
    }
    util::Ajustes s = util::AjustesUsuario("vista-previa");
    EXPECT_EQ(s.value("Zoom").toString(), "pagina");
    EXPECT_EQ(s.value("Carpeta").toString(), "/informes");
}

// A second save of the same settings (the explicit save, then the object's end) does not
// undo what another copy saved in between.
TEST_F(AjustesEnCarpeta, UnSegundoGuardadoNoDeshaceElDeOtraCopia) {
    {
        util::Ajustes s = util::AjustesUsuario("vista-previa");
        s.setValue("Zoom", "ancho");
        s.remove("Carpeta");
        ASSERT_TRUE(util::GuardarAjustes(s));
        ASSERT_TRUE(OtraCopiaGuarda("Zoom", "75"));
        ASSERT_TRUE(OtraCopiaGuarda("Carpeta", "/de/otra"));
        EXPECT_TRUE(util::GuardarAjustes(s));
    }
    util::Ajustes s = util::AjustesUsuario("vista-previa");
    EXPECT_EQ(s.value("Zoom").toString(), "75");
    EXPECT_EQ(s.value("Carpeta").toString(), "/de/otra");
}

// A save that cannot be written tells the user why and names the file, leaves a line in
// the operator's log, and leaves the file exactly as it was; so does the object's end.
TEST(AjustesGuardado, UnFalloSeDiceYSeRegistra) {
    pruebas::DiscoPequeno disco;
    SALTAR_SIN_DISCO(disco);
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME",
                                                  QFile::encodeName(disco.Ruta()));
    const QString ruta = util::RutaAjustesUsuario("formularios");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
    const QByteArray anterior = "[General]\nZoom=ancho\n" + QByteArray(3000, ';') + "\n";
    ASSERT_TRUE(Escribir(ruta, anterior));
    QStringList registro;
    util::EstablecerRegistroAjustes([&](const QString& m) { registro += m; });
    disco.Llenar();
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar("No se pudieron guardar los ajustes en " + ruta, plataforma::vbOK);
        util::Ajustes s = util::AjustesUsuario("formularios");
        EXPECT_EQ(s.value("Zoom").toString(), "ancho");
        s.setValue("Zoom", "pagina");
        EXPECT_FALSE(util::GuardarAjustes(s));
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_TRUE(avisos.Vistos()[0].texto.contains("no queda espacio"))
            << avisos.Vistos()[0].texto.toStdString();
        ASSERT_EQ(registro.size(), 1);
        EXPECT_TRUE(registro[0].contains(ruta)) << registro[0].toStdString();
    }
    // The end of the object tried once more: one more line, no box.
    EXPECT_EQ(registro.size(), 2);
    util::EstablecerRegistroAjustes({});
    EXPECT_EQ(Contenido(ruta), anterior);
    EXPECT_EQ(disco.Nombres(), QStringList{"rp_tolvexa"});
}

// A settings file this user cannot read (another user's) is not a planted special file: the
// settings start from their defaults, and a save says why it cannot merge into it and leaves
// it as it was, never replacing it with this session's values alone.
TEST(AjustesGuardado, UnArchivoIlegibleNoSeReemplaza) {
    QTemporaryDir dir;
    const pruebas::VariableTemporal configuracion("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString ruta = util::RutaAjustesUsuario("formularios");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
    const QByteArray anterior = "[General]\nZoom=ancho\nOtra=queda\n";
    ASSERT_TRUE(Escribir(ruta, anterior));
    ASSERT_TRUE(pruebas::DeOtroUsuario(ruta));
    QStringList registro;
    util::EstablecerRegistroAjustes([&](const QString& m) { registro += m; });
    {
        const pruebas::ComoUsuarioComun comun;
        pruebas::AvisosGuionados avisos;
        avisos.Esperar("No se pudieron guardar los ajustes en " + ruta, plataforma::vbOK);
        util::Ajustes s = util::AjustesUsuario("formularios");
        EXPECT_FALSE(s.contains("Zoom"));
        s.setValue("Zoom", "pagina");
        EXPECT_FALSE(util::GuardarAjustes(s));
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_TRUE(avisos.Vistos()[0].texto.contains("no hay permiso para leerlo"))
            << avisos.Vistos()[0].texto.toStdString();
    }
    util::EstablecerRegistroAjustes({});
    EXPECT_EQ(registro.size(), 2); // the save and the object's end
    EXPECT_EQ(Contenido(ruta), anterior);
}

// ---- A temporary folder that fails ---------------------------------------------------------
//
// Each case runs the program's part in a fresh process (this test again, told so by its
// environment) started with TMPDIR set, so nothing the test program made before in another
// temporary folder can stand in for it.

namespace {

constexpr const char* kVariableConfiguracion = "RP_PRUEBA_AJUSTES_CONFIG";
constexpr const char* kVariableLlenar = "RP_PRUEBA_AJUSTES_LLENAR";

// The child's part: read the settings, (fill the temporary folder), change them, close.
void CerrarElFormularioEnElHijo(const QByteArray& configuracion) {
    qputenv("XDG_CONFIG_HOME", configuracion);
    util::Ajustes s = util::AjustesUsuario("formularios");
    ASSERT_EQ(s.value("Formularios/F/Geometria").toByteArray(), QByteArray("\x01\x02geo", 5));
    const QByteArray llenar = qgetenv(kVariableLlenar);
    if (!llenar.isEmpty()) {
        QFile relleno(QString::fromLocal8Bit(llenar) + "/.relleno-hijo");
        ASSERT_TRUE(relleno.open(QIODevice::WriteOnly));
        const QByteArray bloque(4096, 'x');
        while (relleno.write(bloque) == bloque.size() && relleno.flush()) {
        }
    }
    s.remove("Formularios/F/Valores");
    s.setValue("Formularios/F/Valores/Txt", "nuevo");
    EXPECT_TRUE(util::GuardarAjustes(s));
}

} // namespace

TEST(AjustesTemporal, UnaCarpetaTemporalQueFallaNoCuestaLosAjustes) {
    if (const QByteArray config = qgetenv(kVariableConfiguracion); !config.isEmpty())
        return CerrarElFormularioEnElHijo(config);
    pruebas::DiscoPequeno disco;
    SALTAR_SIN_DISCO(disco);
    QTemporaryDir config;
    const QString ruta = config.filePath("rp_tolvexa/formularios.ini");
    const QByteArray anterior = "[Formularios]\n"
                                "F\\Geometria=@ByteArray(\\x1\\x2geo)\n"
                                "F\\Valores\\Txt=viejo\n"
                                "F\\Valores\\Quitado=x\n";
    const QByteArray esperado = "[Formularios]\n"
                                "F\\Geometria=@ByteArray(\\x1\\x2geo)\n"
                                "F\\Valores\\Txt=nuevo\n";
    struct Caso {
        const char* nombre;
        std::function<QString()> preparar; // the TMPDIR
        bool llenarDespues = false;
    };
    const std::vector<Caso> casos = {
        {"llena",
         [&] {
             disco.Llenar();
             return disco.Ruta();
         }},
        {"se llena durante la sesion", [&] { return disco.Ruta(); }, true},
        {"de solo lectura",
         [&] {
             EXPECT_TRUE(disco.SoloLectura());
             return disco.Ruta();
         }},
        {"inexistente", [&] { return disco.Ruta() + "/no/existe"; }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
        ASSERT_TRUE(Escribir(ruta, anterior));
        const QString tmp = caso.preparar();
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("TMPDIR", tmp);
        entorno.insert(kVariableConfiguracion, config.path());
        if (caso.llenarDespues) entorno.insert(kVariableLlenar, tmp);
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=AjustesTemporal.UnaCarpetaTemporalQueFallaNoCuestaLosAjustes"});
        ASSERT_TRUE(hijo.waitForFinished(-1));
        const QByteArray salida = hijo.readAll();
        EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
        EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.toStdString();
        EXPECT_EQ(Contenido(ruta).toStdString(), esperado.toStdString());
        EXPECT_TRUE(disco.SoloLectura(false));
        QFile::remove(disco.Archivo(".relleno"));
        QFile::remove(disco.Archivo(".relleno-hijo"));
    }
}

// ---- Many random files against QSettings itself ----------------------------------------------

namespace {

QString TextoAlAzar(QRandomGenerator& azar, const QStringList& piezas, int maximo) {
    QString texto;
    const int largo = int(azar.bounded(maximo + 1));
    for (int i = 0; i < largo; ++i)
        texto += piezas[int(azar.bounded(qsizetype(piezas.size())))];
    return texto;
}

QVariant ValorAlAzar(QRandomGenerator& azar) {
    static const QStringList piezas = {"a",
                                       "Z",
                                       "0",
                                       "f",
                                       " ",
                                       "\t",
                                       ";",
                                       ",",
                                       "=",
                                       "\"",
                                       "\\",
                                       "@",
                                       "(",
                                       ")",
                                       "\n",
                                       "\r",
                                       QString(QChar(0)),
                                       "x",
                                       QString(QChar(0x1F)),
                                       "ñ",
                                       "€",
                                       "😀",
                                       "%",
                                       "[",
                                       "]",
                                       "#",
                                       "@@",
                                       "@Invalid()",
                                       "@Rect(1 2 3 4)",
                                       "\x7f",
                                       "\u00ff"};
    switch (azar.bounded(11)) {
    case 0: {
        QByteArray bytes;
        const int largo = int(azar.bounded(12));
        for (int i = 0; i < largo; ++i)
            bytes += char(azar.bounded(256));
        return bytes;
    }
    case 1:
        return azar.bounded(2) == 1;
    case 2:
        return int(azar.bounded(2000)) - 1000;
    case 3:
        return azar.bounded(100.0) - 50;
    case 4: {
        QStringList lista;
        const int largo = int(azar.bounded(4));
        for (int i = 0; i < largo; ++i)
            lista += TextoAlAzar(azar, piezas, 5);
        return lista;
    }
    case 5: {
        QVariantList lista;
        const int largo = int(azar.bounded(4));
        for (int i = 0; i < largo; ++i)
            lista += azar.bounded(2) ? QVariant(TextoAlAzar(azar, piezas, 4))
                                     : QVariant(QByteArray("\x01y", 2));
        return lista;
    }
    case 6:
        return QRect(int(azar.bounded(9)) - 4, 2, 3, int(azar.bounded(9)));
    case 7:
        return QSize(int(azar.bounded(9)), 6);
    case 8:
        return QPoint(-7, int(azar.bounded(9)));
    default:
        return TextoAlAzar(azar, piezas, 8);
    }
}

QString ClaveAlAzar(QRandomGenerator& azar) {
    static const QStringList piezas = {"a", "B", "1", " ", "/", "%", "ñ", "€",  "General",
                                       "_", ".", "-", "=", ";", "[", "]", "\"", "U"};
    QString clave = util::ini::NormalizarClave(TextoAlAzar(azar, piezas, 6));
    return clave.isEmpty() ? QStringLiteral("k") : clave;
}

QMap<QString, QVariant> LeidoPorQSettingsDe(const QByteArray& texto) {
    static QTemporaryDir dir;
    static int archivos = 0;
    const QString ruta = dir.filePath(QStringLiteral("azar%1.ini").arg(++archivos));
    EXPECT_TRUE(Escribir(ruta, texto));
    QSettings s(ruta, QSettings::IniFormat);
    QMap<QString, QVariant> valores;
    for (const QString& clave : s.allKeys())
        if (!clave.isEmpty() && util::ini::NormalizarClave(clave) == clave)
            valores.insert(clave, s.value(clave));
    return valores;
}

} // namespace

// Random values under random keys: what QSettings writes the reader reads as QSettings does,
// and what the merge writes over it QSettings reads as the values set, every other key kept.
TEST(AjustesIni, ValoresAlAzarComoQSettings) {
    QRandomGenerator azar(20240229);
    for (int ronda = 0; ronda < 300; ++ronda) {
        SCOPED_TRACE(ronda);
        QMap<QString, QVariant> valores;
        const int cuantos = int(azar.bounded(1, 6));
        for (int i = 0; i < cuantos; ++i)
            valores[ClaveAlAzar(azar)] = ValorAlAzar(azar);
        QTemporaryDir dir;
        const QString ruta = dir.filePath("qt.ini");
        {
            QSettings s(ruta, QSettings::IniFormat);
            for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                s.setValue(it.key(), it.value());
        }
        const QByteArray deQt = Contenido(ruta);
        const QMap<QString, QVariant> esperado = LeidoPorQSettingsDe(deQt);
        ASSERT_EQ(Describir(util::ini::Leer(deQt)).toStdString(), Describir(esperado).toStdString())
            << deQt.toStdString();

        QMap<QString, QVariant> puestos;
        QStringList quitados;
        for (int i = int(azar.bounded(4)); i > 0; --i)
            puestos[ClaveAlAzar(azar)] = ValorAlAzar(azar);
        if (azar.bounded(3) == 0) quitados += ClaveAlAzar(azar);
        QMap<QString, QVariant> despues = esperado;
        for (const QString& grupo : quitados)
            for (const QString& clave : despues.keys())
                if (util::ini::Dentro(clave, grupo)) despues.remove(clave);
        const QByteArray mezcla = util::ini::Mezclar(deQt, quitados, puestos);
        // QSettings' own: set the same values on its own file.
        {
            QSettings s(ruta, QSettings::IniFormat);
            for (const QString& grupo : quitados)
                s.remove(grupo);
            for (auto it = puestos.cbegin(); it != puestos.cend(); ++it)
                s.setValue(it.key(), it.value());
        }
        ASSERT_EQ(Describir(LeidoPorQSettingsDe(mezcla)).toStdString(),
                  Describir(LeidoPorQSettingsDe(Contenido(ruta))).toStdString())
            << deQt.toStdString() << "\n----\n"
            << mezcla.toStdString();
        ASSERT_EQ(Describir(util::ini::Leer(mezcla)).toStdString(),
                  Describir(LeidoPorQSettingsDe(mezcla)).toStdString());
    }
}

// A stopped copy of the program holds the settings folder's lock: the save is refused after
// the bounded wait with a message naming the file, the file stays as it was, and nothing the
// user changed is lost: the next save, once the lock is free, writes it.
TEST_F(AjustesEnCarpeta, UnGuardadoRechazadoPorElBloqueoSeHaceDespues) {
    ASSERT_TRUE(QDir().mkpath(util::CarpetaAjustesUsuario()));
    const QByteArray anterior = "[General]\nZoom=ancho\nCarpeta=/antes\n";
    ASSERT_TRUE(Escribir(Ruta(), anterior));
    QStringList registro;
    util::EstablecerRegistroAjustes([&](const QString& m) { registro += m; });
    {
        util::Ajustes s = util::AjustesUsuario("vista-previa");
        s.setValue("Zoom", "pagina");
        s.remove("Carpeta");
        {
            pruebas::BloqueoEnOtroProceso otro(util::CarpetaAjustesUsuario());
            ASSERT_TRUE(otro.Tomado());
            ASSERT_TRUE(otro.Detener());
            pruebas::AvisosGuionados avisos;
            avisos.Esperar("No se pudieron guardar los ajustes en " + Ruta(), plataforma::vbOK);
            EXPECT_FALSE(util::GuardarAjustes(s));
            ASSERT_EQ(avisos.Vistos().size(), 1u);
            EXPECT_TRUE(avisos.Vistos()[0].texto.contains("bloqueada la carpeta"))
                << avisos.Vistos()[0].texto.toStdString();
            EXPECT_EQ(Contenido(Ruta()), anterior);
            EXPECT_EQ(s.value("Zoom").toString(), "pagina");
        }
        EXPECT_TRUE(util::GuardarAjustes(s));
    }
    util::EstablecerRegistroAjustes({});
    EXPECT_EQ(registro.size(), 1);
    EXPECT_EQ(Contenido(Ruta()), "[General]\nZoom=pagina\n");
}

// A hand-edited file whose last line swallows what follows it (a quote never closed, a
// backslash at the very end): the merge neither loses the value it sets nor changes another
// key; QSettings reads every key as it was, and the one set.
TEST(AjustesIni, MezclarSobreUnTextoQueSeTragaLoQueSigue) {
    const std::pair<const char*, QByteArray> casos[] = {
        {"comillas sin cerrar", "[Otro]\nA=\"sin cerrar\nB=dentro\n"},
        {"barra al final", "[General]\nCarpeta=/home/u\\"},
        {"barra al final de una seccion", "[Otro]\nA=uno\\"},
    };
    for (const auto& [nombre, texto] : casos) {
        SCOPED_TRACE(nombre);
        const QMap<QString, QVariant> puestos = {{"Zoom", "pagina"}, {"Otro/Nueva", "n"}};
        QMap<QString, QVariant> esperado = LeidoPorQSettingsDe(texto);
        ASSERT_FALSE(esperado.isEmpty());
        esperado.insert(puestos);
        EXPECT_EQ(
            Describir(LeidoPorQSettingsDe(util::ini::Mezclar(texto, {}, puestos))).toStdString(),
            Describir(esperado).toStdString());
    }
}

// Random text of the INI's own characters, as a hand edit may leave it: a merge keeps every
// key QSettings read there that it was not told to set, and QSettings reads the ones set.
TEST(AjustesIni, MezclarSobreTextosAlAzar) {
    static const QStringList piezas = {
        "[",         "]",      "=",           ";",     "\"",      "\\",      ",",
        " ",         "\t",     "\n",          "\r",    "\r\n",    "a",       "B",
        "%",         "%U00e9", "%41",         "\\x41", "@",       "General", "é",
        "1",         "/",      "@ByteArray(", ")",     "\n[G]\n", "\nk=v\n", "\n[General]\n",
        "\nG\\a=1\n"};
    QRandomGenerator azar(31);
    for (int ronda = 0; ronda < 1500; ++ronda) {
        SCOPED_TRACE(ronda);
        const QByteArray texto = TextoAlAzar(azar, piezas, 30).toUtf8();
        QMap<QString, QVariant> puestos;
        puestos[ClaveAlAzar(azar)] = ValorAlAzar(azar);
        const QMap<QString, QVariant> antes = LeidoPorQSettingsDe(texto);
        if (!antes.isEmpty() && azar.bounded(2))
            puestos[antes.keys()[int(azar.bounded(qsizetype(antes.size())))]] = ValorAlAzar(azar);
        QMap<QString, QVariant> esperado = antes;
        esperado.insert(LeidoPorQSettingsDe(util::ini::Mezclar("", {}, puestos)));
        const QByteArray mezcla = util::ini::Mezclar(texto, {}, puestos);
        ASSERT_EQ(Describir(LeidoPorQSettingsDe(mezcla)).toStdString(),
                  Describir(esperado).toStdString())
            << texto.toStdString() << "\n----\n"
            << mezcla.toStdString();
    }
}

// Values as a hand edit may leave them, each read as QSettings reads it.
TEST(AjustesIni, LeeComoQSettingsValoresEditadosAMano) {
    const QByteArray casos[] = {
        "A=x  \\",           "A=\"x\" y  \\", "R=@Rect(1  2 3 4)",
        "R=@Rect(1 2 3 4 )", "S=@Size( 5 6)", "P=@Point(1 2 )",
        "R=@Rect(1 2 3 4)",  "S=@Size(5 6)",  "P=@Point(-1 2)",
    };
    for (const QByteArray& texto : casos) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_EQ(Describir(util::ini::Leer(texto)).toStdString(),
                  Describir(LeidoPorQSettingsDe(texto)).toStdString());
    }
}

// The first save makes the settings folder, its user's alone: nobody else can open it to read
// the settings or to hold the lock a save waits for.
TEST_F(AjustesEnCarpeta, LaCarpetaDeAjustesSeHaceSoloParaSuUsuario) {
    ASSERT_FALSE(QFileInfo::exists(util::CarpetaAjustesUsuario()));
    util::Ajustes s = util::AjustesUsuario("vista-previa");
    s.setValue("Zoom", 150);
    ASSERT_TRUE(util::GuardarAjustes(s));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(util::CarpetaAjustesUsuario()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(util::AjustesUsuario("vista-previa").value("Zoom").toInt(), 150);
}
