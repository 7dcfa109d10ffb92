// The built program on a virtual screen, driven by keyboard and mouse as a user drives it:
// the form, the preview, both lookup dialogs, the printer with no printer installed and the
// close button.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "demo/GeneradorDemo.h"
#include "platform/controls/TBarRep.h"
#include "report/Rp_Tolvexa.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/DiscoPequeno.h"
#include "tests/comun/Procesos.h"
#include "tests/report/programa/PantallaVirtual.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using pruebas::PantallaVirtual;
using pruebas::Veces;

const QString kFormulario = QStringLiteral("^Ranking de Compras$");
// The preview is titled with the report's title, the form's "Estadística de Compras".
const QString kVistaPrevia = QStringLiteral("^Estad.*stica de Compras$");
const QString kConsulta = QStringLiteral("^Consulta\\.\\.\\.$");
// A message box carries the program's name.
const QString kAviso = QStringLiteral("^rp_tolvexa$");
// The program under ASan starts and reports slowly, more so on a machine busy with other
// builds; this is only how long a window may take before the road is given up.
constexpr int kEspera = 90000;

QString Binarios() {
    return QString::fromUtf8(RP_DIR_BINARIOS);
}

bool CopiarCarpeta(const QString& origen, const QString& destino) {
    QDirIterator it(origen, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString archivo = it.next();
        const QString copia = destino + u'/' + QDir(origen).relativeFilePath(archivo);
        if (!QDir().mkpath(QFileInfo(copia).path()) || !QFile::copy(archivo, copia)) return false;
    }
    return true;
}

// Where the close button sits in the form: the report toolbar laid out here as the form lays
// it out, at the top of a main window.
QPoint CentroCerrar() {
    QMainWindow ventana;
    auto* barra = new controles::TBarRep(&ventana);
    ventana.addToolBar(Qt::TopToolBarArea, barra);
    ventana.resize(1180, 680);
    ventana.show();
    QWidget* boton = barra->widgetForAction(barra->Boton(QStringLiteral("CERRAR")));
    return boton ? boton->mapTo(&ventana, boton->rect().center()) : QPoint();
}

// One text of the tools' output, for the failure messages.
std::string Ejecutar(const QString& programa, const QStringList& argumentos, int* codigo) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(10000)) {
        pruebas::Terminar(p);
        *codigo = -1;
        return {};
    }
    *codigo = p.exitCode();
    return p.readAllStandardOutput().toStdString();
}

class ProgramaEnPantalla : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PantallaVirtual::Disponible())
            GTEST_SKIP() << "Xvfb o xdotool no están instalados (paquetes xvfb y xdotool: "
                            "scripts/instalar-dependencias)";
        QString error;
        ASSERT_TRUE(demo::CrearDemo(carpeta.Ruta(), 1, &error)) << error.toStdString();
        ASSERT_TRUE(CopiarCarpeta(Binarios() + QStringLiteral("/app/RPTS_RANKING_CONSUMO_CPRAS"),
                                  carpeta.Archivo(QStringLiteral("RPTS_RANKING_CONSUMO_CPRAS"))));
        ASSERT_TRUE(QDir().mkpath(Home()));
        ASSERT_TRUE(QDir().mkpath(carpeta.Archivo(QStringLiteral("run"))));
        QFile::setPermissions(carpeta.Archivo(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        pantalla.emplace();
        ASSERT_FALSE(pantalla->Display().isEmpty())
            << "Xvfb no arrancó: " << pantalla->ErrorServidor().toStdString();
    }

    void TearDown() override {
        pruebas::Terminar(programa);
        pantalla.reset();
    }

    QString Home() const { return carpeta.Archivo(QStringLiteral("home")); }

    // The program as `make demo` starts it, on the private screen, with its own program
    // folder, home, runtime folder and no printer.
    void Arrancar() {
        auto entorno = QProcessEnvironment::systemEnvironment();
        for (const QString& v : entorno.keys())
            if (v.startsWith(QLatin1String("XDG_"))) entorno.remove(v);
        entorno.remove(QStringLiteral("WAYLAND_DISPLAY"));
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        entorno.insert(QStringLiteral("DISPLAY"), pantalla->Display());
        entorno.insert(QStringLiteral("HOME"), Home());
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), carpeta.Archivo(QStringLiteral("run")));
        entorno.insert(QStringLiteral("CUPS_SERVER"), carpeta.Archivo(QStringLiteral("sin-cups")));
        entorno.insert(QString::fromLatin1(plataforma::VariableCarpetaPrograma), carpeta.Ruta());
        // Under the sanitizers, the X platform's own libraries leak a little at exit; the
        // program's leaks are still reported.
        const QString supresiones = carpeta.Archivo(QStringLiteral("lsan.supp"));
        QFile archivo(supresiones);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("leak:libdbus-1.so\nleak:libfontconfig.so\n");
        archivo.close();
        QString lsan = entorno.value(QStringLiteral("LSAN_OPTIONS"));
        if (!lsan.isEmpty()) lsan += u':';
        entorno.insert(QStringLiteral("LSAN_OPTIONS"),
                       lsan + QStringLiteral("suppressions=") + supresiones);
        entorno.insert(QStringLiteral("TEMP"), carpeta.Ruta());
        entorno.insert(QStringLiteral("TMP"), carpeta.Ruta());
        entorno.insert(
            QStringLiteral("RP_TOLVEXA_PARAMETROS"),
            QStringLiteral("@server=(local); @dbname=DEMO; @usuario=%1; @Password=%2; @Caja=1;")
                .arg(usuario, clave));
        programa.setProcessEnvironment(entorno);
        programa.setProcessChannelMode(QProcess::MergedChannels);
        programa.start(Binarios() + QStringLiteral("/app/rp_tolvexa"), {});
        ASSERT_TRUE(programa.waitForStarted(10000));
    }

    // The program started and its form on screen with the keyboard.
    void ArrancarHastaElFormulario() {
        ASSERT_NO_FATAL_FAILURE(Arrancar());
        formulario = pantalla->EsperarVentana(kFormulario, kEspera);
        ASSERT_FALSE(formulario.isEmpty()) << "no apareció el formulario\n" << Salida();
        ASSERT_TRUE(pantalla->Enfocar(formulario));
    }

    // The demo's company database opened in this process through the data layer, to read what
    // a report must show.
    static void AbrirDemo(DB_Dll& db) {
        db.gServidor = QStringLiteral("(local)");
        db.gDBName = QStringLiteral("DEMO");
        db.gUsuario = QStringLiteral("DEMO");
        db.gUserPassWord = QStringLiteral("DEMO");
        db.OpenServerADODB(false, 3, QString(), false, true);
        ASSERT_TRUE(db.gOpenFlag);
    }

    // The period typed as a user types it from the tab bar: "Por Artículo", the level field, the
    // five enabled options, the article range, then the lower date and Tab to the upper one.
    void EscribirPeriodo(const QString& desde, const QString& hasta) {
        ASSERT_TRUE(pantalla->Teclas(Veces(10, QStringLiteral("Tab"))));
        ASSERT_TRUE(pantalla->Escribir(desde));
        ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Tab")}));
        ASSERT_TRUE(pantalla->Escribir(hasta));
    }

    // IMPRESORA (F8) with no printer installed: the notice names the PDF written into Documents,
    // Enter closes it; `pdf` is that file.
    void ImprimirSinImpresora(QString& pdf) {
        ASSERT_TRUE(pantalla->Teclas({QStringLiteral("F8")}));
        const QString aviso = pantalla->EsperarVentana(kAviso, kEspera);
        ASSERT_FALSE(aviso.isEmpty()) << "no apareció el aviso del PDF\n" << Salida();
        ASSERT_TRUE(pantalla->Enfocar(aviso));
        ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Return")}));
        EXPECT_TRUE(pantalla->EsperarCierre(kAviso, kEspera)) << "Enter no cerró el aviso";
        pdf = Home() + QStringLiteral("/Documents/Ranking de Compras.pdf");
        ASSERT_TRUE(QFile::exists(pdf)) << Salida();
    }

    // F8 to the PDF, as above, and the PDF's text.
    void ImprimirYLeer(QString& texto) {
        QString pdf;
        ASSERT_NO_FATAL_FAILURE(ImprimirSinImpresora(pdf));
        int codigo = 0;
        texto = QString::fromStdString(
            Ejecutar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &codigo));
        EXPECT_EQ(codigo, 0);
    }

    // What the program said so far, for the failure messages.
    std::string Salida() {
        salida_ += QString::fromLocal8Bit(programa.readAll());
        return salida_.toStdString();
    }

    // The dialog with that title opens on `teclas` and Esc closes it; the form gets the
    // keyboard back. Its size, to tell dialogs apart.
    std::string AbrirYCerrar(const QString& titulo, const QStringList& teclas) {
        EXPECT_TRUE(pantalla->Teclas(teclas));
        const QString id = pantalla->EsperarVentana(titulo, kEspera);
        EXPECT_FALSE(id.isEmpty()) << "no apareció " << titulo.toStdString() << "\n" << Salida();
        if (id.isEmpty()) return {};
        const QSize tamano = pantalla->Tamano(id);
        EXPECT_TRUE(pantalla->Enfocar(id));
        EXPECT_TRUE(pantalla->Teclas({QStringLiteral("Escape")}));
        EXPECT_TRUE(pantalla->EsperarCierre(titulo, kEspera))
            << "Esc no cerró " << titulo.toStdString();
        EXPECT_TRUE(pantalla->Enfocar(formulario));
        return std::to_string(tamano.width()) + 'x' + std::to_string(tamano.height());
    }

    pruebas::CarpetaProgramaTemporal carpeta;
    QString usuario = QStringLiteral("ADMIN"), clave = QStringLiteral("admin123");
    std::optional<PantallaVirtual> pantalla;
    QProcess programa;
    QString formulario;
    QString salida_;
};

// A user's road through the program, each window in turn; the keyboard walks the form's tab
// order from the control the window focuses first (the tab bar).
TEST_F(ProgramaEnPantalla, DelFormularioAlPdfYCerrar) {
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());

    // The dates of last year.
    const int anio = QDate::currentDate().year() - 1;
    const QString desde = QStringLiteral("01/01/%1").arg(anio);
    const QString hasta = QStringLiteral("31/12/%1").arg(anio);
    ASSERT_NO_FATAL_FAILURE(EscribirPeriodo(desde, hasta));

    // F5 on the rubro field: the list; on the family field: the tree.
    const std::string lista =
        AbrirYCerrar(kConsulta, {QStringLiteral("Tab"), QStringLiteral("F5")});
    const std::string arbol =
        AbrirYCerrar(kConsulta, Veces(4, QStringLiteral("Tab")) << QStringLiteral("F5"));
    EXPECT_NE(lista, arbol) << "el campo familia no abrió el árbol";

    // Back from the family field over the rows above it, the options and the level field to
    // "Por Artículo"; Down chooses "Por Rubro de Artículo".
    ASSERT_TRUE(pantalla->Teclas(Veces(15, QStringLiteral("shift+Tab")) << QStringLiteral("Down")));

    // PANTALLA (F7): the preview, which Esc closes, once.
    AbrirYCerrar(kVistaPrevia, {QStringLiteral("F7")});
    QThread::msleep(500);
    EXPECT_TRUE(pantalla->Ventanas(kVistaPrevia).isEmpty()) << "la vista previa volvió a abrirse";
    EXPECT_EQ(pantalla->Ventanas(kFormulario), QStringList{formulario});

    // IMPRESORA (F8) with no printer: a PDF in the Documents folder, and a box that says so.
    QString pdf;
    ASSERT_NO_FATAL_FAILURE(ImprimirSinImpresora(pdf));
    int codigo = 0;
    const std::string info = Ejecutar(QStringLiteral("pdfinfo"), {pdf}, &codigo);
    EXPECT_EQ(codigo, 0) << info;
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    // The typed dates and the chosen report reached it: a column for each month of the year.
    const QString texto = QString::fromStdString(
        Ejecutar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &codigo));
    EXPECT_TRUE(texto.contains(QStringLiteral("Por Rubro de Artículo"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("01/%1").arg(anio))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("12/%1").arg(anio))) << texto.toStdString();

    // CERRAR ends the program normally.
    ASSERT_TRUE(pantalla->Enfocar(formulario));
    ASSERT_TRUE(pantalla->Clic(formulario, CentroCerrar()));
    ASSERT_TRUE(programa.waitForFinished(kEspera)) << "CERRAR no cerró el programa\n" << Salida();
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << Salida();
    EXPECT_EQ(programa.exitCode(), 0) << Salida();
}

// The restricted user: "Por Proveedor" of last year to the PDF leaves the confidential
// supplier out, name and figures; the grand total is that of the other suppliers.
TEST_F(ProgramaEnPantalla, OperadorNoVeAlProveedorConfidencial) {
    const int anio = QDate::currentDate().year() - 1;
    QStringList confidencial;       // code and name
    qint64 visibles = 0, todas = 0; // cost of last year's purchases, in cents
    {
        DB_Dll& db = gDBPrincipal();
        ASSERT_NO_FATAL_FAILURE(AbrirDemo(db));
        db.gEsAdmin = true;
        ado::RecordsetPtr rs;
        db.AbrirRecordset(
            QStringLiteral("SELECT m.CODIGO, m.DESCRIPCION, SUM(i.CANTIDAD * i.COSTO * "
                           "i.COTIZACION) FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON "
                           "i.IDCOMPROBANTE = c.IDCOMPROBANTE JOIN MA_CUENTAS m ON m.CODIGO = "
                           "c.CUENTA WHERE c.CIRCUITO = 'C' AND c.FECHA BETWEEN '%1-01-01' AND "
                           "'%1-12-31' GROUP BY m.CODIGO, m.DESCRIPCION, m.CONFIDENCIAL ORDER BY "
                           "m.CONFIDENCIAL DESC")
                .arg(anio),
            rs);
        ASSERT_FALSE(rs->Eof());
        confidencial << (*rs)[0].toString().trimmed() << (*rs)[1].toString().trimmed();
        // All of last year, and what the restricted statistics view leaves of it: no row of
        // that supplier, nor of a confidential client, article supplier or family.
        auto costo = [&](const char* vista) {
            db.AbrirRecordset(QStringLiteral("SELECT SUM(VALORCOSTO) FROM %1 WHERE FECHA BETWEEN "
                                             "'%2-01-01' AND '%2-12-31'")
                                  .arg(QLatin1String(vista))
                                  .arg(anio),
                              rs);
            return qRound64((*rs)[0].toDouble() * 100);
        };
        todas = costo("VT_RankingConsumo");
        visibles = costo("SS_VT_RankingConsumo");
        ReiniciarInstanciasDB();
    }
    ASSERT_LT(visibles, todas);
    // An amount as the report prints it: 1.234.567,89.
    auto importe = [](qint64 centavos) {
        QString entero = QString::number(centavos / 100);
        for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
            entero.insert(i, u'.');
        return entero + QStringLiteral(",%1").arg(centavos % 100, 2, 10, QChar(u'0'));
    };

    usuario = QStringLiteral("OPERADOR");
    clave = QStringLiteral("operador123");
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    // The dates of last year as in the road above; back over the article range, the five
    // options and the level field to "Por Artículo", and Down three times: "Por Proveedor".
    ASSERT_NO_FATAL_FAILURE(EscribirPeriodo(QStringLiteral("01/01/%1").arg(anio),
                                            QStringLiteral("31/12/%1").arg(anio)));
    ASSERT_TRUE(pantalla->Teclas(Veces(10, QStringLiteral("shift+Tab")) +
                                 Veces(3, QStringLiteral("Down"))));
    QString texto;
    ASSERT_NO_FATAL_FAILURE(ImprimirYLeer(texto));
    EXPECT_TRUE(texto.contains(QStringLiteral("Por Proveedor"))) << texto.toStdString();
    for (const QString& secreto : confidencial)
        EXPECT_FALSE(texto.contains(secreto)) << secreto.toStdString();
    EXPECT_TRUE(texto.contains(importe(visibles))) << importe(visibles).toStdString() << "\n"
                                                   << texto.toStdString();
    EXPECT_FALSE(texto.contains(importe(todas))) << importe(todas).toStdString();
}

// Where a row of the business-unit list sits in the form: its check box and its name, the
// form laid out here as the program lays it out.
std::pair<QPoint, QPoint> PuntosUnidad(int fila) {
    Rp_Tolvexa replica;
    replica.resize(1180, 680);
    for (int i = 0; i < 3; ++i) {
        auto* item =
            new QListWidgetItem(QStringLiteral("000%1     -   Unidad").arg(i + 1), replica.LstUNeg);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    replica.show();
    QListWidget* lista = replica.LstUNeg;
    QStyleOptionViewItem opcion;
    opcion.initFrom(lista->viewport());
    opcion.rect = lista->visualItemRect(lista->item(fila));
    opcion.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opcion.text = lista->item(fila)->text();
    const QPoint casilla =
        lista->style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcion, lista)
            .center();
    const QPoint nombre(opcion.rect.left() + 80, opcion.rect.center().y());
    return {lista->viewport()->mapTo(&replica, casilla),
            lista->viewport()->mapTo(&replica, nombre)};
}

// The articles bought in January of `anio`, by rubro and business unit, read from the demo
// database the program uses.
struct Compra {
    QString articulo, descripcion, rubro, unidad;
};
std::vector<Compra> ComprasDeEnero(const QString& base, int anio) {
    std::vector<Compra> compras;
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("enero"));
    db.setDatabaseName(base);
    if (!db.open()) return compras;
    {
        // Read whole and joined here: the key columns carry the store's own collation.
        std::map<QString, std::pair<QString, QString>> articulos;
        QSqlQuery a(QStringLiteral("SELECT IDARTICULO, DESCRIPCION, IDRUBRO FROM MA_ARTICULOS"),
                    db);
        while (a.next())
            articulos[a.value(0).toString().trimmed()] = {a.value(1).toString().trimmed(),
                                                          a.value(2).toString().trimmed()};
        std::map<QString, QString> cabeceras;
        QSqlQuery c(QStringLiteral("SELECT IDCOMPROBANTE, UNEGOCIO, FECHA, CIRCUITO FROM "
                                   "MV_CPRA_CAB"),
                    db);
        const QString enero = QStringLiteral("%1-01").arg(anio);
        while (c.next())
            if (c.value(2).toString().startsWith(enero) &&
                c.value(3).toString().trimmed() == QLatin1String("C"))
                cabeceras[c.value(0).toString()] = c.value(1).toString().trimmed();
        QSqlQuery i(QStringLiteral("SELECT IDCOMPROBANTE, IDARTICULO FROM MV_CPRA_ITEMS"), db);
        while (i.next()) {
            const auto cab = cabeceras.find(i.value(0).toString());
            const auto art = articulos.find(i.value(1).toString().trimmed());
            if (cab != cabeceras.end() && art != articulos.end())
                compras.push_back({art->first, art->second.first, art->second.second, cab->second});
        }
    }
    db.close();
    return compras;
}

// Codes typed into the rubro range over the code list, one business unit ticked by its box
// and another's name clicked, F8 with no printer: the PDF holds rubro 0004 of the ticked unit.
TEST_F(ProgramaEnPantalla, RubroTecleadoYUnaUnidadAlPdf) {
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());

    // January of last year.
    const int anio = QDate::currentDate().year() - 1;
    ASSERT_NO_FATAL_FAILURE(EscribirPeriodo(QStringLiteral("01/01/%1").arg(anio),
                                            QStringLiteral("31/01/%1").arg(anio)));
    // The rubro range, typed over the code list that opens with the first digit.
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Tab")}));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("0004")));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Tab")}));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("0004")));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Tab")}));

    ASSERT_TRUE(pantalla->Clic(formulario, PuntosUnidad(0).first));
    ASSERT_TRUE(pantalla->Clic(formulario, PuntosUnidad(1).second));

    QString texto;
    ASSERT_NO_FATAL_FAILURE(ImprimirYLeer(texto));
    EXPECT_TRUE(texto.contains(QStringLiteral("Rubro: 0004-0004"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("U.Neg.:0001"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("U.Neg.:0001-"))) << texto.toStdString();

    // Every article bought in rubro 0004 by unit 0001 is listed; no other article is.
    const auto compras = ComprasDeEnero(carpeta.Archivo(QStringLiteral("datos/DEMO.sqlite")), anio);
    ASSERT_FALSE(compras.empty());
    QSet<QString> esperados, otros;
    for (const Compra& c : compras)
        (c.rubro == QLatin1String("0004") && c.unidad == QLatin1String("0001") ? esperados : otros)
            .insert(c.articulo + u' ' + c.descripcion);
    ASSERT_FALSE(esperados.isEmpty());
    for (const QString& a : esperados)
        EXPECT_TRUE(texto.contains(a)) << a.toStdString() << "\n" << texto.toStdString();
    for (const QString& a : otros)
        if (!esperados.contains(a)) {
            EXPECT_FALSE(texto.contains(a)) << a.toStdString();
        }
}

// The article lookup under the keyboard alone: a word from the middle of one article's
// description, typed as the list opens, F5 on the server, Down to the list, Enter; then the
// printed report holds that article only.
TEST_F(ProgramaEnPantalla, ArticuloBuscadoPorUnaPalabraDeSuDescripcion) {
    const int anio = QDate::currentDate().year() - 1;
    // An article of the list (not suspended) bought that year, with a word, neither first nor
    // last in its description, that no other article of the list holds; and the codes of the
    // others bought that year.
    QString palabra;
    QString elegido;
    QStringList otros;
    {
        DB_Dll& db = gDBPrincipal();
        ASSERT_NO_FATAL_FAILURE(AbrirDemo(db));
        ado::RecordsetPtr rs;
        db.AbrirRecordset(
            QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0"), rs);
        QStringList todas;
        for (; !rs->Eof(); rs->MoveNext())
            todas << (*rs)[0].toString().trimmed();
        db.AbrirRecordset(
            QStringLiteral("SELECT DISTINCT a.IDARTICULO, a.DESCRIPCION, a.SUSPENDIDO "
                           "FROM V_MA_ARTICULOS a JOIN VT_RankingConsumo r ON "
                           "r.IDARTICULO = a.IDARTICULO WHERE r.FECHA BETWEEN "
                           "'%1-01-01' AND '%1-12-31' ORDER BY a.DESCRIPCION")
                .arg(anio),
            rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString codigo = (*rs)[0].toString().trimmed();
            const QStringList palabras =
                (*rs)[1].toString().trimmed().split(u' ', Qt::SkipEmptyParts);
            for (qsizetype k = 1;
                 elegido.isEmpty() && (*rs)[2].toInt() == 0 && k + 1 < palabras.size(); ++k) {
                const QString& p = palabras[k];
                const bool simple = p.size() >= 5 && std::all_of(p.begin(), p.end(), [](QChar c) {
                                        return c.unicode() < 128 && c.isLetter();
                                    });
                if (simple && std::count_if(todas.begin(), todas.end(), [&](const QString& d) {
                                  return d.contains(p, Qt::CaseInsensitive);
                              }) == 1) {
                    palabra = p;
                    elegido = codigo;
                }
            }
            if (codigo != elegido) otros << codigo;
        }
        ReiniciarInstanciasDB();
    }
    ASSERT_FALSE(palabra.isEmpty()) << "ningún artículo comprado tiene una palabra propia";

    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());

    // From the tab bar to "Articulo desde" (see the road above), F5: the list, typed into at
    // once.
    ASSERT_TRUE(pantalla->Teclas(Veces(8, QStringLiteral("Tab")) << QStringLiteral("F5")));
    const QString lista = pantalla->EsperarVentana(kConsulta, kEspera);
    ASSERT_FALSE(lista.isEmpty()) << "no apareció la lista\n" << Salida();
    ASSERT_TRUE(pantalla->Enfocar(lista));
    ASSERT_TRUE(pantalla->Escribir(palabra));
    ASSERT_TRUE(
        pantalla->Teclas({QStringLiteral("F5"), QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_TRUE(pantalla->EsperarCierre(kConsulta, kEspera)) << "Enter no eligió el artículo";

    // The dates of last year, two fields further on; then IMPRESORA (F8) with no printer.
    ASSERT_TRUE(pantalla->Enfocar(formulario));
    ASSERT_TRUE(pantalla->Teclas(Veces(2, QStringLiteral("Tab"))));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("01/01/%1").arg(anio)));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Tab")}));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("31/12/%1").arg(anio)));
    QString texto;
    ASSERT_NO_FATAL_FAILURE(ImprimirYLeer(texto));
    // Each article's line of the report begins with its code.
    auto tieneLinea = [&](const QString& codigo) { return texto.contains(u'\n' + codigo + u' '); };
    EXPECT_TRUE(tieneLinea(elegido)) << palabra.toStdString() << "\n" << texto.toStdString();
    for (const QString& otro : otros)
        EXPECT_FALSE(tieneLinea(otro)) << otro.toStdString() << "\n" << texto.toStdString();
}

// Where a range field's middle sits in the form, the form laid out here as the program lays
// it out.
QPoint CentroDelCampo(const QString& filtro) {
    Rp_Tolvexa replica;
    replica.resize(1180, 680);
    replica.show();
    QLineEdit* campo = replica.Campo(filtro);
    return campo ? campo->mapTo(&replica, campo->rect().center()) : QPoint();
}

// Dates typed, then changed with the mouse as a user changes them: a click into each filled
// date field selects it, so the new date replaces the old one (a caret at the click point
// would leave the full field to drop what is typed), and F8 prints the new period.
TEST_F(ProgramaEnPantalla, UnClicEnUnaFechaLlenaYLaNuevaLaReemplaza) {
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    const int anio = QDate::currentDate().year() - 1;
    ASSERT_NO_FATAL_FAILURE(EscribirPeriodo(QStringLiteral("01/01/%1").arg(anio),
                                            QStringLiteral("31/12/%1").arg(anio)));

    const QString desde = QStringLiteral("05/03/%1").arg(anio);
    const QString hasta = QStringLiteral("20/03/%1").arg(anio);
    ASSERT_TRUE(pantalla->Clic(formulario, CentroDelCampo(QStringLiteral("FECHA_DESDE"))));
    ASSERT_TRUE(pantalla->Escribir(desde));
    ASSERT_TRUE(pantalla->Clic(formulario, CentroDelCampo(QStringLiteral("FECHA_Hasta"))));
    ASSERT_TRUE(pantalla->Escribir(hasta));

    QString texto;
    ASSERT_NO_FATAL_FAILURE(ImprimirYLeer(texto));
    EXPECT_TRUE(texto.contains(QStringLiteral("Fecha: %1-%2").arg(desde, hasta)))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("01/01/%1").arg(anio))) << texto.toStdString();
}

// Qt's own dialogs speak Spanish: in the preview's "PDF..." file dialog, Alt+G is the mnemonic
// of "&Guardar" (the untranslated dialog has "&Save", so Alt+G would do nothing there) and
// writes the file typed into the name box.
TEST_F(ProgramaEnPantalla, ElDialogoDeArchivoDeQtEnCastellano) {
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("F7")}));
    const QString vista = pantalla->EsperarVentana(kVistaPrevia, kEspera);
    ASSERT_FALSE(vista.isEmpty()) << "no apareció la vista previa\n" << Salida();
    ASSERT_TRUE(pantalla->Enfocar(vista));

    const QString kExportar = QStringLiteral("^Exportar a PDF$");
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("alt+d")}));
    const QString dialogo = pantalla->EsperarVentana(kExportar, kEspera);
    ASSERT_FALSE(dialogo.isEmpty()) << "no apareció el diálogo de archivo\n" << Salida();
    ASSERT_TRUE(pantalla->Enfocar(dialogo));
    const QString pdf = carpeta.Archivo(QStringLiteral("exportado.pdf"));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("alt+n"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(pantalla->Escribir(pdf));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("alt+g")}));
    EXPECT_TRUE(pantalla->EsperarCierre(kExportar, kEspera)) << "Alt+G no guardó\n" << Salida();
    ASSERT_TRUE(pruebas::Esperar([&] { return QFile::exists(pdf); }, kEspera)) << Salida();
    int codigo = 0;
    const std::string info = Ejecutar(QStringLiteral("pdfinfo"), {pdf}, &codigo);
    EXPECT_EQ(codigo, 0) << info;

    ASSERT_TRUE(pantalla->Enfocar(vista));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Escape")}));
    EXPECT_TRUE(pantalla->EsperarCierre(kVistaPrevia, kEspera)) << "Esc no cerró la vista previa";
    EXPECT_EQ(Salida().find("qtbase_es.qm"), std::string::npos) << Salida();
}

// The temporary folder full from the start (a real full tmpfs as TMPDIR): Ctrl+Q closes the
// form, which saves its options into formularios.ini; the file keeps what it held and gains
// the form's keys, never replaced by an empty one.
TEST_F(ProgramaEnPantalla, CerrarConLaCarpetaTemporalLlenaConservaLosAjustes) {
    pruebas::DiscoPequeno disco;
    SALTAR_SIN_DISCO(disco);
    disco.Llenar();
    const pruebas::VariableTemporal tmpdir("TMPDIR", QFile::encodeName(disco.Ruta()));
    const QString ajustes = Home() + QStringLiteral("/.config/rp_tolvexa/formularios.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ajustes).path()));
    const QByteArray anterior = "[Otro]\nClave=queda\n";
    ASSERT_TRUE(pruebas::Escribir(ajustes, anterior));

    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(programa.waitForFinished(kEspera)) << "Ctrl+Q no cerró el programa\n" << Salida();
    EXPECT_EQ(programa.exitCode(), 0) << Salida();

    const QByteArray guardado = pruebas::Contenido(ajustes);
    EXPECT_TRUE(guardado.startsWith(anterior)) << guardado.toStdString();
    EXPECT_TRUE(guardado.contains("[Formularios]")) << guardado.toStdString();
    EXPECT_TRUE(guardado.contains("Rp_Tolvexa\\Geometria=")) << guardado.toStdString();
    EXPECT_EQ(disco.Nombres(), QStringList{}) << "algo quedó en la carpeta temporal llena";
}

} // namespace

namespace {

// Where the controls of "Ranking de Compras" sit in the form, the form laid out here as the
// program lays it out with that tab shown: the tab, the criterion "Utilidad", the TOP field and
// the lists of the sale column and of the price list.
struct PuntosRanking {
    QPoint pestana, utilidad, top, columnaVenta, listaPrecios;
};
PuntosRanking PuntosDelRanking() {
    Rp_Tolvexa replica;
    replica.resize(1180, 680);
    replica.show();
    PuntosRanking p;
    QTabBar* barra = replica.SSTab1->tabBar();
    p.pestana = barra->mapTo(&replica, barra->tabRect(2).center());
    replica.SSTab1->setCurrentIndex(2);
    QApplication::processEvents();
    auto centro = [&](QWidget* w) { return w->mapTo(&replica, w->rect().center()); };
    // An option takes a click on its mark or its caption, not on the blank beside them.
    QRadioButton* utilidad = replica.optTipoRanking[3];
    QStyleOptionButton opcion;
    opcion.initFrom(utilidad);
    p.utilidad = utilidad->mapTo(
        &replica, utilidad->style()
                      ->subElementRect(QStyle::SE_RadioButtonIndicator, &opcion, utilidad)
                      .center());
    p.top = centro(replica.Campo(QStringLiteral("TOP")));
    p.columnaVenta = centro(replica.cboCol2);
    p.listaPrecios = centro(replica.cboLista2);
    return p;
}

// A price class in the sale column, chosen with the mouse as a user does: "Ranking de Compras"
// by "Utilidad", TOP 3, Columna de Venta "Mayorista" from the list "MAYORISTAS", F8. The PDF
// holds the three articles of largest utility with their sale value and utility as the vouchers
// and the price list give them, positive for a purchase.
TEST_F(ProgramaEnPantalla, MayoristaEnLaColumnaDeVentaConLosMejoresPorUtilidad) {
    const int anio = QDate::currentDate().year() - 1;
    struct Articulo {
        QString codigo;
        qint64 venta, utilidad; // in cents
    };
    std::vector<Articulo> mejores;
    QStringList nombresListas{QStringLiteral("LISTA BASE")};
    {
        DB_Dll& db = gDBPrincipal();
        ASSERT_NO_FATAL_FAILURE(AbrirDemo(db));
        ado::RecordsetPtr rs;
        db.AbrirRecordset(
            QStringLiteral("SELECT i.IDARTICULO, SUM(i.CANTIDAD * ABS(p.PRECIO2) * i.COTIZACION), "
                           "SUM(i.CANTIDAD * (ABS(p.PRECIO2) - i.COSTO) * i.COTIZACION) AS U FROM "
                           "MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON i.IDCOMPROBANTE = "
                           "c.IDCOMPROBANTE JOIN MA_PRECIOS p ON p.IDARTICULO = i.IDARTICULO JOIN "
                           "MA_PRECIOSCAB l ON l.IDLISTA = p.IDLISTA AND l.NOMBRE = 'MAYORISTAS' "
                           "WHERE c.CIRCUITO = 'C' AND c.FECHA >= '%1-03-01' AND c.FECHA < "
                           "'%1-03-16' GROUP BY i.IDARTICULO ORDER BY U DESC LIMIT 3")
                .arg(anio),
            rs);
        for (; !rs->Eof(); rs->MoveNext())
            mejores.push_back({(*rs)[0].toString().trimmed(), qRound64((*rs)[1].toDouble() * 100),
                               qRound64((*rs)[2].toDouble() * 100)});
        // The form lists the sale price lists by name, after "LISTA BASE".
        db.AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM V_MA_PRECIOSCAB WHERE TIPOLISTA = "
                                         "'V' ORDER BY NOMBRE"),
                          rs);
        for (; !rs->Eof(); rs->MoveNext())
            nombresListas << (*rs)[0].toString().trimmed();
        ReiniciarInstanciasDB();
    }
    ASSERT_EQ(mejores.size(), 3u);
    ASSERT_GT(nombresListas.indexOf(QStringLiteral("MAYORISTAS")), 0);
    auto importe = [](qint64 centavos) {
        const bool negativo = centavos < 0;
        centavos = std::abs(centavos);
        QString entero = QString::number(centavos / 100);
        for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
            entero.insert(i, u'.');
        return (negativo ? QStringLiteral("-") : QString()) + entero +
               QStringLiteral(",%1").arg(centavos % 100, 2, 10, QChar(u'0'));
    };
    const PuntosRanking puntos = PuntosDelRanking();

    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    // A list opens as a window of its own under the click, its rows of equal height; the row
    // is clicked in it.
    auto visibles = [&] {
        return pantalla
            ->Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--class"), QStringLiteral(".")})
            .value_or(QString())
            .split(u'\n', Qt::SkipEmptyParts);
    };
    auto elegir = [&](QPoint lista, int fila, int filas) {
        const QStringList antes = visibles();
        ASSERT_TRUE(pantalla->Clic(formulario, lista));
        QString emergente;
        ASSERT_TRUE(pruebas::Esperar(
            [&] {
                for (const QString& id : visibles())
                    if (!antes.contains(id)) emergente = id;
                return !emergente.isEmpty();
            },
            kEspera))
            << "la lista no se abrió\n"
            << Salida();
        const QSize tamano = pantalla->Tamano(emergente);
        ASSERT_TRUE(pantalla->Clic(
            emergente, QPoint(tamano.width() / 2, tamano.height() * (2 * fila + 1) / (2 * filas))));
        EXPECT_TRUE(pruebas::Esperar([&] { return !visibles().contains(emergente); }, kEspera))
            << "la lista no se cerró";
    };
    ASSERT_TRUE(pantalla->Clic(formulario, puntos.pestana));
    ASSERT_TRUE(pantalla->Clic(formulario, puntos.utilidad));
    ASSERT_TRUE(pantalla->Clic(formulario, puntos.top));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("3")));
    // "Valor Venta" and the eight price classes; the second class is "Mayorista".
    ASSERT_NO_FATAL_FAILURE(elegir(puntos.columnaVenta, 2, 9));
    ASSERT_NO_FATAL_FAILURE(elegir(puntos.listaPrecios,
                                   int(nombresListas.indexOf(QStringLiteral("MAYORISTAS"))),
                                   int(nombresListas.size())));
    ASSERT_TRUE(pantalla->Clic(formulario, CentroDelCampo(QStringLiteral("FECHA_DESDE"))));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("01/03/%1").arg(anio)));
    ASSERT_TRUE(pantalla->Clic(formulario, CentroDelCampo(QStringLiteral("FECHA_Hasta"))));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("15/03/%1").arg(anio)));

    QString texto;
    ASSERT_NO_FATAL_FAILURE(ImprimirYLeer(texto));
    EXPECT_TRUE(texto.contains(QStringLiteral("Ranking por Utilidad"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Mayorista"))) << texto.toStdString();
    // The three articles in order, each line with its sale value and utility.
    qsizetype desde = 0;
    for (const Articulo& a : mejores) {
        const qsizetype linea = texto.indexOf(u'\n' + a.codigo + u' ', desde);
        EXPECT_GE(linea, desde) << a.codigo.toStdString() << "\n" << texto.toStdString();
        if (linea < 0) continue;
        desde = linea + 1;
        for (qint64 cifra : {a.venta, a.utilidad}) {
            EXPECT_GT(cifra, 0);
            EXPECT_TRUE(texto.contains(importe(cifra))) << importe(cifra).toStdString();
            EXPECT_FALSE(texto.contains(importe(-cifra))) << importe(-cifra).toStdString();
        }
    }
}

// The program speaks Spanish (Argentina) on a machine set to English: the calendar of a date
// field names its days and months in Spanish (its title names the day it shows selected, in
// its own words). F5 opens it on the field's date, Page Down turns to the next month with the
// same day, Enter writes that day into the field, and F8 prints the period.
TEST_F(ProgramaEnPantalla, ElCalendarioEnCastellanoEnUnaMaquinaEnIngles) {
    pruebas::VariableTemporal lang("LANG", "en_US.UTF-8");
    pruebas::VariableTemporal lcAll("LC_ALL", "en_US.UTF-8");
    pruebas::VariableTemporal language("LANGUAGE", "en_US:en");
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    const int anio = QDate::currentDate().year() - 1;
    const QLocale argentina(QLocale::Spanish, QLocale::Argentina);
    const auto enPalabras = [&](QDate dia) {
        return argentina.toString(dia, argentina.dateFormat(QLocale::LongFormat));
    };
    const QString kCalendario = QStringLiteral("^Elegir Fecha");
    const auto titulo = [&](const QString& id) {
        return pantalla->Xdotool({QStringLiteral("getwindowname"), id}).value_or(QString());
    };

    // From the tab bar to the lower date (see the first road), typed, then F5.
    ASSERT_TRUE(pantalla->Teclas(Veces(10, QStringLiteral("Tab"))));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("10/03/%1").arg(anio)));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("F5")}));
    const QString calendario = pantalla->EsperarVentana(kCalendario, kEspera);
    ASSERT_FALSE(calendario.isEmpty()) << "no apareció el calendario\n" << Salida();
    const QString abierto = titulo(calendario);
    EXPECT_TRUE(abierto.endsWith(enPalabras(QDate(anio, 3, 10)))) << abierto.toStdString();
    EXPECT_TRUE(abierto.contains(QStringLiteral(" de marzo de "))) << abierto.toStdString();
    EXPECT_FALSE(abierto.contains(QStringLiteral("March"))) << abierto.toStdString();

    ASSERT_TRUE(pantalla->Enfocar(calendario));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Next")}));
    EXPECT_TRUE(pruebas::Esperar(
        [&] { return titulo(calendario).endsWith(enPalabras(QDate(anio, 4, 10))); }, kEspera))
        << titulo(calendario).toStdString();
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Return")}));
    EXPECT_TRUE(pantalla->EsperarCierre(kCalendario, kEspera)) << "Enter no eligió el día";

    const QString hasta = QStringLiteral("20/04/%1").arg(anio);
    ASSERT_TRUE(pantalla->Enfocar(formulario));
    ASSERT_TRUE(pantalla->Clic(formulario, CentroDelCampo(QStringLiteral("FECHA_Hasta"))));
    ASSERT_TRUE(pantalla->Escribir(hasta));
    QString texto;
    ASSERT_NO_FATAL_FAILURE(ImprimirYLeer(texto));
    EXPECT_TRUE(texto.contains(QStringLiteral("Fecha: 10/04/%1-%2").arg(anio).arg(hasta)))
        << texto.toStdString();
}

// Ctrl+1 in a filled rubro field, on the X keyboard (which hands the "1" with it): no code
// list opens over the field, so F8, which an open list would keep for itself, prints the range
// as typed.
TEST_F(ProgramaEnPantalla, Ctrl1EnUnRubroNoAbreLaLista) {
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    const int anio = QDate::currentDate().year() - 1;
    ASSERT_NO_FATAL_FAILURE(EscribirPeriodo(QStringLiteral("01/01/%1").arg(anio),
                                            QStringLiteral("31/01/%1").arg(anio)));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Tab")}));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("0004")));
    ASSERT_TRUE(pantalla->Teclas({QStringLiteral("Tab")}));
    ASSERT_TRUE(pantalla->Escribir(QStringLiteral("0004")));
    ASSERT_TRUE(pantalla->Teclas(
        {QStringLiteral("Tab"), QStringLiteral("shift+Tab"), QStringLiteral("ctrl+1")}));

    QString texto;
    ASSERT_NO_FATAL_FAILURE(ImprimirYLeer(texto));
    EXPECT_TRUE(texto.contains(QStringLiteral("Rubro: 0004-0004"))) << texto.toStdString();
}

// Another copy of the program, or anyone who can read the program folder, holding the
// folder's lock and stopped there: the program starts to its form all the same (the default
// masks are left for a later start) and CERRAR ends it.
TEST_F(ProgramaEnPantalla, LaCarpetaBloqueadaPorOtroNoDetieneElArranque) {
    const QString mascaras = carpeta.Archivo(QStringLiteral("consultas.qvx"));
    QFile::remove(mascaras);
    pruebas::BloqueoEnOtroProceso otro(carpeta.Ruta());
    ASSERT_TRUE(otro.Tomado());
    ASSERT_TRUE(otro.Detener());
    ASSERT_NO_FATAL_FAILURE(ArrancarHastaElFormulario());
    EXPECT_FALSE(QFile::exists(mascaras));
    ASSERT_TRUE(pantalla->Clic(formulario, CentroCerrar()));
    ASSERT_TRUE(programa.waitForFinished(kEspera)) << "CERRAR no cerró el programa\n" << Salida();
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << Salida();
    EXPECT_EQ(programa.exitCode(), 0) << Salida();
}

} // namespace
