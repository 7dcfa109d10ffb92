// The report run end to end on the demo company: the form's options, the statistics rebuild,
// the template and the engine, to a PDF printer; the printed totals against SQL.
#include "platform/controls/TBarRep.h"
#include "platform/engine/MotorReporte.h"
#include "platform/ui/Sistema.h"
#include "tests/platform/engine/TextoEntero.h"
#include "tests/report/FormularioDemo.h"
#include "tests/report/emision/ApoyoEmision.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <map>
#include <set>

using pruebas::FormularioDemo;

namespace {

class EmisionDemo : public FormularioDemo {
protected:
    void SetUp() override {
        FormularioDemo::SetUp();
        pruebas::CopiarPlantillasAlDemo();
    }
};

// Rows of the last run's report of a kind.
std::vector<motor::FilaExportable> FilasDe(Rp_Tolvexa& f, motor::FilaExportable::Tipo tipo) {
    std::vector<motor::FilaExportable> r;
    for (const auto& fila : f.UltimoDocumento->Filas())
        if (fila.tipo == tipo) r.push_back(fila);
    return r;
}

double Numero(const motor::FilaExportable& fila, int desdeElFinal) {
    return fila.celdas[fila.celdas.size() - 1 - std::size_t(desdeElFinal)].valor.toDouble();
}

qint64 Centavos(double importe) {
    return qRound64(importe * 100);
}

// Runs the form's current options for a period to a PDF printer.
void Emitir(Rp_Tolvexa& f, const QString& desde, const QString& hasta, const QString& pdf) {
    f.Campo("FECHA_DESDE")->setText(desde);
    f.Campo("FECHA_HASTA")->setText(hasta);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    f.CrystalReport1->FijarImpresora(&impresora);
    f.CrystalReport1->FijarEstricto(true);
    f.AtenderBoton(QStringLiteral("IMPRESORA"));
    f.CrystalReport1->FijarImpresora(nullptr);
}

// Runs the form's current options for last year to a PDF printer.
void EmitirAnioAnterior(Rp_Tolvexa& f, const QString& pdf) {
    const int anio = plataforma::Hoy().year() - 1;
    Emitir(f, QStringLiteral("1/1/%1").arg(anio), QStringLiteral("31/12/%1").arg(anio), pdf);
}

// The purchase lines of last year, straight from the vouchers, grouped by `grupo`.
std::vector<std::vector<QVariant>> Compras(const QString& columnas, const QString& grupo,
                                           const QString& orden = QString()) {
    const int anio = plataforma::Hoy().year() - 1;
    const QString sql =
        QStringLiteral("SELECT %1 FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON i.IDCOMPROBANTE = "
                       "c.IDCOMPROBANTE JOIN MA_ARTICULOS a ON a.IDARTICULO = i.IDARTICULO "
                       "WHERE c.CIRCUITO = 'C' AND c.FECHA >= '%2-01-01' AND c.FECHA < "
                       "'%3-01-01' GROUP BY %4 %5")
            .arg(columnas)
            .arg(anio)
            .arg(anio + 1)
            .arg(grupo, orden);
    return pruebas::LeerFilasSql(sql);
}

} // namespace

TEST_F(EmisionDemo, PorRubroDelAnioAnteriorSumaLoComprado) {
    auto f = Cargar();
    f->OptTipoRep[1]->setChecked(true);
    EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("rubro.pdf")));
    ASSERT_TRUE(f->UltimoDocumento);
    EXPECT_TRUE(f->CrystalReport1->Advertencias().isEmpty());
    EXPECT_GT(f->UltimoDocumento->PaginasListas(), 0);
    EXPECT_TRUE(QFileInfo(pruebas::CarpetaDemo().Archivo(QStringLiteral("rubro.pdf"))).size() > 0);

    // Currency, then rubro: quantity and cost of each group as the vouchers add them up.
    std::map<QString, std::pair<qint64, qint64>> esperado;
    for (const auto& fila : Compras(QStringLiteral("i.MONEDA, a.IDRUBRO, SUM(i.CANTIDAD), "
                                                   "SUM(i.CANTIDAD * i.COSTO * i.COTIZACION)"),
                                    QStringLiteral("i.MONEDA, a.IDRUBRO")))
        esperado[fila[0].toString().trimmed() + u'|' + fila[1].toString().trimmed()] = {
            qRound64(fila[2].toDouble()), Centavos(fila[3].toDouble())};

    std::map<QString, std::pair<qint64, qint64>> impreso;
    QString moneda;
    qint64 costoTotal = 0;
    for (const auto& fila : f->UltimoDocumento->Filas()) {
        const QString etiqueta = fila.celdas.front().valor.toString();
        if (fila.tipo == motor::FilaExportable::Tipo::GrupoCabecera && fila.nivel == 0)
            moneda = etiqueta.section(u' ', 0, 0);
        if (fila.tipo == motor::FilaExportable::Tipo::GrupoTotal && fila.nivel == 1) {
            impreso[moneda + u'|' + etiqueta.section(u'-', 0, 0)] = {qRound64(Numero(fila, 2)),
                                                                     Centavos(Numero(fila, 1))};
            costoTotal += Centavos(Numero(fila, 1));
        }
    }
    EXPECT_EQ(impreso, esperado);
    // The grand total is the exact sum rounded once, within a cent a group of the rounded ones.
    const auto exacto = Compras(QStringLiteral("SUM(i.CANTIDAD * i.COSTO * i.COTIZACION)"),
                                QStringLiteral("c.CIRCUITO"));
    ASSERT_EQ(exacto.size(), 1u);
    costoTotal = Centavos(exacto[0][0].toDouble());
    const auto total = FilasDe(*f, motor::FilaExportable::Tipo::TotalGeneral);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(Centavos(Numero(total[0], 1)), costoTotal);

    // The grand total's amounts print whole, digits and all.
    const QString costo =
        QLocale(QLocale::Spanish, QLocale::Argentina).toString(double(costoTotal) / 100.0, 'f', 2);
    EXPECT_TRUE(f->UltimoDocumento->Pagina(0).Textos().contains(costo)) << costo.toStdString();
}

TEST_F(EmisionDemo, RankingPorUtilidadLosDiezPrimeros) {
    auto f = Cargar();
    f->SSTab1->setCurrentIndex(2);
    f->optTipoRanking[3]->setChecked(true);
    f->Campo("TOP")->setText(QStringLiteral("10"));
    EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("ranking.pdf")));
    ASSERT_TRUE(f->UltimoDocumento);

    const auto esperado = Compras(
        QStringLiteral("i.IDARTICULO, SUM(i.CANTIDAD * (i.PRECIO - i.COSTO) * i.COTIZACION) AS U"),
        QStringLiteral("i.IDARTICULO"), QStringLiteral("ORDER BY U DESC LIMIT 10"));
    // One line per article: each is the total of the article's purchases.
    const auto lineas = FilasDe(*f, motor::FilaExportable::Tipo::GrupoTotal);
    ASSERT_EQ(lineas.size(), 10u);
    double suma = 0; // the ten articles' exact utility
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(lineas[i].celdas.front().valor.toString().section(u' ', 0, 0),
                  esperado[i][0].toString().trimmed());
        EXPECT_EQ(Centavos(Numero(lineas[i], 1)), Centavos(esperado[i][1].toDouble()));
        suma += esperado[i][1].toDouble();
    }
    const auto total = FilasDe(*f, motor::FilaExportable::Tipo::TotalGeneral);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(Centavos(Numero(total[0], 1)), Centavos(suma));
}

TEST_F(EmisionDemo, UnaSeleccionRechazadaNoReconstruyeNiEmite) {
    auto f = Cargar();
    f->Campo("CLIENTE_DESDE")->setText(QStringLiteral("0005"));
    f->Campo("CLIENTE_Hasta")->setText(QStringLiteral("0001"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Desde Mayor que Hasta"), plataforma::vbOK);
    f->AtenderBoton(QStringLiteral("PANTALLA"));
    EXPECT_FALSE(f->UltimoDocumento);
    EXPECT_TRUE(f->TBarRep1->isEnabled());
}

TEST_F(EmisionDemo, NivelDeFamiliaMasProfundoQueLaBaseSeRechaza) {
    ado::RecordsetPtr rs;
    gDBPrincipal().AbrirRecordset(QStringLiteral("SELECT MAX(NIVEL) FROM TA_FAMILIAS"), rs);
    const int maximo = (*rs)[0].toInt();
    ASSERT_GT(maximo, 1);
    auto f = Cargar();
    f->OptTipoRep[9]->setChecked(true);
    f->Campo("NivelDeFamilia")->setText(QString::number(maximo + 1));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(
        QStringLiteral("El Nivel de Familia debe ser un número entero entre 1 y %1.").arg(maximo),
        plataforma::vbOK);
    f->AtenderBoton(QStringLiteral("PANTALLA"));
    EXPECT_FALSE(f->UltimoDocumento);
    EXPECT_TRUE(f->TBarRep1->isEnabled());
}

TEST_F(EmisionDemo, PantallaAbreLaVistaPrevia) {
    auto f = Cargar();
    f->OptTipoRep[1]->setChecked(true);
    f->Campo("FECHA_DESDE")->setText(QStringLiteral("01/03/2025"));
    f->Campo("FECHA_HASTA")->setText(QStringLiteral("15/03/2025"));
    pruebas::ModalesGuionados modales;
    QString titulo;
    modales.Esperar([&](QDialog& d) {
        titulo = d.windowTitle();
        d.reject();
    });
    f->AtenderBoton(QStringLiteral("PANTALLA"));
    EXPECT_EQ(modales.Mostrados(), 1);
    EXPECT_FALSE(titulo.isEmpty());
    ASSERT_TRUE(f->UltimoDocumento);
}

// A refused run leaves nothing of the run before it in the engine.
TEST_F(EmisionDemo, UnaCorridaRechazadaVaciaElMotor) {
    auto f = Cargar();
    f->OptTipoRep[1]->setChecked(true);
    EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("antes.pdf")));
    ASSERT_TRUE(f->UltimoDocumento);
    ASSERT_FALSE(f->CrystalReport1->ArchivoReporte().isEmpty());
    ASSERT_FALSE(f->CrystalReport1->FormulaSeleccion().isEmpty());

    f->Campo("FECHA_DESDE")->setText(QStringLiteral("01/01/0001"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Fecha Desde Incorrecta , Campo : {VT_RankingConsumo.FECHA}"),
                   plataforma::vbOK);
    f->AtenderBoton(QStringLiteral("PANTALLA"));
    EXPECT_FALSE(f->UltimoDocumento);
    const motor::MotorReporte& m = *f->CrystalReport1;
    EXPECT_TRUE(m.ArchivoReporte().isEmpty());
    EXPECT_TRUE(m.FormulaSeleccion().isEmpty());
    EXPECT_FALSE(m.Documento());
    EXPECT_FALSE(m.Conexion());
    for (int i = 0; i < motor::MotorReporte::CantidadFormulas; ++i)
        EXPECT_TRUE(m.Formula(i).isEmpty()) << i;
}

// A family range typed and run with F8 from the second field, which never lost the focus:
// the run reads a range, not the first family alone.
TEST_F(EmisionDemo, RangoDeFamiliasConF8SinSalirDelCampo) {
    auto f = Cargar();
    f->show();
    QApplication::setActiveWindow(f.get());
    const int anio = plataforma::Hoy().year() - 1;
    f->Campo("FECHA_DESDE")->setText(QStringLiteral("1/1/%1").arg(anio));
    f->Campo("FECHA_HASTA")->setText(QStringLiteral("31/1/%1").arg(anio));
    pruebas::ClicEn(f->Campo("FLIA_DESDE"));
    pruebas::EscribirAlFoco(QStringLiteral("01"));
    pruebas::TeclaAlFoco(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f->Campo("FLIA_HASTA"));
    pruebas::EscribirAlFoco(QStringLiteral("02"));
    pruebas::TeclaAlFoco(Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), f->Campo("FLIA_HASTA"));
    EXPECT_EQ(f->Campo("FLIA_DESDE")->text(), "01*");
    EXPECT_EQ(f->Campo("FLIA_HASTA")->text(), "02");

    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pruebas::CarpetaDemo().Archivo(QStringLiteral("familias.pdf")));
    f->CrystalReport1->FijarImpresora(&impresora);
    pruebas::TeclaAlFoco(Qt::Key_F8);
    f->CrystalReport1->FijarImpresora(nullptr);
    ASSERT_TRUE(f->UltimoDocumento);
    EXPECT_TRUE(f->CrystalReport1->FormulaSeleccion().contains(
        QStringLiteral("{v_ma_articulos.IDFAMILIA} >= '01'  AND ({v_ma_articulos.IDFAMILIA} <= "
                       "'02' OR {v_ma_articulos.IDFAMILIA} LIKE '02*')")))
        << f->CrystalReport1->FormulaSeleccion().toStdString();
    // Families of both first-level groups are in the report.
    const QString textos = f->UltimoDocumento->Pagina(0).Textos().join(u'\n');
    EXPECT_TRUE(textos.contains(QStringLiteral("Familia: 01-02"))) << textos.toStdString();
}

// "Por Cliente" with the monthly summary: one line per client, with month columns.
TEST_F(EmisionDemo, PorClienteResumenMensualAgrupaPorCliente) {
    auto f = Cargar();
    f->OptTipoRep[2]->setChecked(true);
    f->chkDetalleMensual->setChecked(true);
    EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("clientes.pdf")));
    ASSERT_TRUE(f->UltimoDocumento);
    EXPECT_TRUE(f->CrystalReport1->Advertencias().isEmpty());

    const int anio = plataforma::Hoy().year() - 1;
    ado::RecordsetPtr rs;
    gDBPrincipal().AbrirRecordset(
        QStringLiteral("SELECT DISTINCT CUENTA FROM VT_RankingConsumo_ClienteMes WHERE FECHA LIKE "
                       "'%/%1'")
            .arg(anio),
        rs);
    QStringList clientes;
    for (; rs && !rs->EOF_(); rs->MoveNext())
        clientes << (*rs)[0].toString().trimmed();
    clientes.sort();
    ASSERT_FALSE(clientes.isEmpty());

    QStringList impresos;
    for (const auto& fila : FilasDe(*f, motor::FilaExportable::Tipo::GrupoTotal))
        if (fila.nivel == 1) impresos << fila.celdas.front().valor.toString().section(u' ', 0, 0);
    impresos.removeDuplicates();
    impresos.sort();
    EXPECT_EQ(impresos, clientes);
    EXPECT_TRUE(FilasDe(*f, motor::FilaExportable::Tipo::Detalle).empty());
}

// The form's public run steps, one by one: month terms, formulas, and a template run.
TEST_F(EmisionDemo, PasosPublicosDeLaCorrida) {
    auto f = Cargar();
    QString desde = QStringLiteral("1/1/2026"), hasta = QStringLiteral("15/3/2026");
    EXPECT_EQ(f->RangosPeriodos(desde, hasta),
              "({VT_RankingConsumo.Fecha} = '1/2026' or {VT_RankingConsumo.Fecha} = '2/2026' or "
              "{VT_RankingConsumo.Fecha} = '3/2026' )");
    EXPECT_EQ(desde, "01/01/2026");
    EXPECT_EQ(hasta, "15/03/2026");

    f->PrnOtrasFormulas({QString(), QStringLiteral("MonedaOrigen=0")}, 5);
    EXPECT_EQ(f->CrystalReport1->Formula(6), "MonedaOrigen=0");

    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pruebas::CarpetaDemo().Archivo(QStringLiteral("reporte.pdf")));
    f->CrystalReport1->FijarImpresora(&impresora);
    f->DestinoReporte = motor::DestinoReporte::Impresora;
    f->Reporte(QStringLiteral("RankingConsumoG.RPT"), {QStringLiteral("{VT_RankingConsumo.FECHA}")},
               QStringLiteral("{VT_RankingConsumo.CUENTA} = '0001'"), QString(),
               QStringLiteral("NombreEmpresa = 'Empresa de Prueba'"));
    f->CrystalReport1->FijarImpresora(nullptr);
    ASSERT_TRUE(f->CrystalReport1->Documento());
    EXPECT_TRUE(f->CrystalReport1->Documento()->Pagina(0).Textos().contains("Empresa de Prueba"));
    EXPECT_EQ(f->CrystalReport1->CampoOrden(0), "{VT_RankingConsumo.FECHA}");
}

// IMPRESORA with no printer installed, twice: yesterday's "Ranking de Compras.pdf" stays and
// the operator is told the numbered file that was written.
TEST_F(EmisionDemo, SinImpresoraNoReemplazaElPdfAnterior) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
    QTemporaryDir casa;
    const QByteArray homeAnterior = qgetenv("HOME");
    const QByteArray xdgAnterior = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(casa.path()));
    qunsetenv("XDG_CONFIG_HOME");
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(documentos.startsWith(casa.path())) << documentos.toStdString();
    ASSERT_TRUE(QDir().mkpath(documentos));
    const QString ayer = QDir(documentos).filePath(QStringLiteral("Ranking de Compras.pdf"));
    {
        QFile f(ayer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("el PDF de ayer");
    }
    auto f = Cargar();
    f->OptTipoRep[1]->setChecked(true);
    f->Campo("FECHA_DESDE")->setText(QStringLiteral("01/03/2025"));
    f->Campo("FECHA_HASTA")->setText(QStringLiteral("15/03/2025"));
    for (const char* nombre : {"Ranking de Compras (2).pdf", "Ranking de Compras (3).pdf"}) {
        const QString nuevo = QDir(documentos).filePath(QString::fromUtf8(nombre));
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("No hay impresoras instaladas: el reporte se guardó en ") +
                           nuevo,
                       plataforma::vbOK);
        f->AtenderBoton(QStringLiteral("IMPRESORA"));
        EXPECT_GT(QFileInfo(nuevo).size(), 0) << nombre;
    }
    QFile anterior(ayer);
    ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
    EXPECT_EQ(anterior.readAll(), "el PDF de ayer");
    qputenv("HOME", homeAnterior);
    if (!xdgAnterior.isNull()) qputenv("XDG_CONFIG_HOME", xdgAnterior);
}

// ---- Cases a plausible slip would break silently ------------------------------------------

TEST_F(EmisionDemo, UnSoloDiaDesdeIgualHasta) {
    // The day of last year with the most purchase lines.
    const int anio = plataforma::Hoy().year() - 1;
    ado::RecordsetPtr rs;
    gDBPrincipal().AbrirRecordset(
        QStringLiteral("SELECT substr(c.FECHA, 1, 10) AS D, COUNT(*) AS N FROM MV_CPRA_CAB c JOIN "
                       "MV_CPRA_ITEMS i ON i.IDCOMPROBANTE = c.IDCOMPROBANTE WHERE c.CIRCUITO = "
                       "'C' AND c.FECHA >= '%1-01-01' AND c.FECHA < '%2-01-01' GROUP BY D "
                       "ORDER BY N DESC, D LIMIT 1")
            .arg(anio)
            .arg(anio + 1),
        rs);
    ASSERT_TRUE(rs && !rs->EOF_());
    const QDate dia = QDate::fromString((*rs)[0].toString(), Qt::ISODate);
    ASSERT_TRUE(dia.isValid());
    ASSERT_GT((*rs)[1].toInt(), 1);

    auto f = Cargar();
    f->OptTipoRep[0]->setChecked(true);
    const QString texto = dia.toString(QStringLiteral("dd/MM/yyyy"));
    Emitir(*f, texto, texto, pruebas::CarpetaDemo().Archivo(QStringLiteral("dia.pdf")));
    ASSERT_TRUE(f->UltimoDocumento);

    std::map<QString, qint64> esperado; // article -> quantity
    qint64 costo = 0;
    gDBPrincipal().AbrirRecordset(
        QStringLiteral("SELECT i.IDARTICULO, SUM(i.CANTIDAD), SUM(i.CANTIDAD * i.COSTO * "
                       "i.COTIZACION) FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON i.IDCOMPROBANTE "
                       "= c.IDCOMPROBANTE WHERE c.CIRCUITO = 'C' AND substr(c.FECHA, 1, 10) = "
                       "'%1' GROUP BY i.IDARTICULO")
            .arg(dia.toString(Qt::ISODate)),
        rs);
    double exacto = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        esperado[(*rs)[0].toString().trimmed()] += qRound64((*rs)[1].toDouble());
        exacto += (*rs)[2].toDouble();
    }
    costo = Centavos(exacto);
    std::map<QString, qint64> impreso;
    // Currency, then article: each article's total line ("Total 1001 Fideos ...").
    for (const auto& fila : FilasDe(*f, motor::FilaExportable::Tipo::GrupoTotal))
        if (fila.nivel == 1)
            impreso[fila.celdas.front().valor.toString().section(u' ', 1, 1)] +=
                qRound64(Numero(fila, 2));
    EXPECT_EQ(impreso, esperado);
    const auto total = FilasDe(*f, motor::FilaExportable::Tipo::TotalGeneral);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(Centavos(Numero(total[0], 1)), costo);
}

TEST_F(EmisionDemo, NivelDeFamiliaVacioConservaElNivelUnoDeLaPlantilla) {
    auto f = Cargar();
    f->OptTipoRep[9]->setChecked(true);
    f->Campo("NivelDeFamilia")->setText(QString());
    EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("familia.pdf")));
    ASSERT_TRUE(f->UltimoDocumento);
    EXPECT_TRUE(f->UltimoDocumento->Pagina(0).Textos().contains(u"Por Familia, Nivel 1"_qs));

    QSet<QString> nivelUno;
    ado::RecordsetPtr rs;
    gDBPrincipal().AbrirRecordset(
        QStringLiteral("SELECT IDFAMILIA FROM TA_FAMILIAS WHERE NIVEL = 1"), rs);
    for (; !rs->EOF_(); rs->MoveNext())
        nivelUno.insert((*rs)[0].toString().trimmed());
    ASSERT_FALSE(nivelUno.isEmpty());
    const auto lineas = FilasDe(*f, motor::FilaExportable::Tipo::GrupoTotal);
    ASSERT_FALSE(lineas.empty());
    for (const auto& l : lineas) {
        const QString codigo = l.celdas.front().valor.toString().section(u'-', 0, 0).trimmed();
        if (l.nivel > 0 || codigo.isEmpty()) continue;
        EXPECT_TRUE(nivelUno.contains(codigo)) << codigo.toStdString();
    }
}

TEST_F(EmisionDemo, ReconstruccionConUnErrorDelProveedorDetieneLaEmision) {
    // Both rebuild procedures fail on a table that is not there: one provider error each.
    DB_Dll& db = gDBPrincipal();
    db.EjecutaConsultaSQL(QStringLiteral("UPDATE RP_PROCEDIMIENTOS SET NOMBRE = NOMBRE || "
                                         "'_APARTE' WHERE NOMBRE LIKE 'QV_RECONS_%'"));
    for (const char* n :
         {"QV_RECONS_ESTADISTICASCPRA_PASO1", "QV_RECONS_ESTADISTICASCPRA_MES_PASO1"})
        db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO RP_PROCEDIMIENTOS (NOMBRE, CUERPO) "
                                             "VALUES ('%1', 'DELETE FROM NO_EXISTE_ESTA_TABLA')")
                                  .arg(QLatin1String(n)));
    auto restaurar = qScopeGuard([&] {
        db.EjecutaConsultaSQL(
            QStringLiteral("DELETE FROM RP_PROCEDIMIENTOS WHERE NOMBRE LIKE 'QV_RECONS_%' AND "
                           "NOMBRE NOT LIKE '%_APARTE'"));
        db.EjecutaConsultaSQL(QStringLiteral("UPDATE RP_PROCEDIMIENTOS SET NOMBRE = "
                                             "substr(NOMBRE, 1, length(NOMBRE) - 7) WHERE NOMBRE "
                                             "LIKE '%_APARTE'"));
    });
    db.gCnn->GetErrors().Clear();
    db.EjecutaConsultaSQL(QStringLiteral("EXEC QV_RECONS_ESTADISTICASCPRA_PASO1 'C'"));
    ASSERT_EQ(db.gCnn->GetErrors().Count(), 1) << "the case needs exactly one provider error";
    db.gCnn->GetErrors().Clear();

    for (int tipo : {0, 1}) { // daily ("Por Artículo", a part of a month) and monthly
        auto f = Cargar();
        f->OptTipoRep[tipo]->setChecked(true);
        const int anio = plataforma::Hoy().year() - 1;
        f->Campo("FECHA_DESDE")
            ->setText(QString::fromLatin1(tipo == 0 ? "3/1/%1" : "1/1/%1").arg(anio));
        f->Campo("FECHA_HASTA")->setText(QStringLiteral("31/1/%1").arg(anio));
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("No se pudieron actualizar las estadísticas de compras"),
                       plataforma::vbOK);
        f->AtenderBoton(QStringLiteral("PANTALLA"));
        EXPECT_FALSE(f->UltimoDocumento) << tipo;
        EXPECT_TRUE(f->TBarRep1->isEnabled()) << tipo;
    }
}

// ---- One grand total per period ------------------------------------------------------------

TEST_F(EmisionDemo, CadaTipoDeReporteDelAnioDaElTotalExactoDeLasCompras) {
    // The base tables' exact sums of last year, rounded once: per currency and in all.
    std::map<QString, std::pair<qint64, qint64>> porMoneda;
    for (const auto& fila : Compras(QStringLiteral("i.MONEDA, SUM(i.CANTIDAD * i.COSTO * "
                                                   "i.COTIZACION), SUM(i.CANTIDAD * i.PRECIO * "
                                                   "i.COTIZACION)"),
                                    QStringLiteral("i.MONEDA")))
        porMoneda[fila[0].toString().trimmed()] = {Centavos(fila[1].toDouble()),
                                                   Centavos(fila[2].toDouble())};
    const auto todo = Compras(QStringLiteral("SUM(i.CANTIDAD * i.COSTO * i.COTIZACION), "
                                             "SUM(i.CANTIDAD * i.PRECIO * i.COTIZACION)"),
                              QStringLiteral("c.CIRCUITO"));
    ASSERT_EQ(todo.size(), 1u);
    ASSERT_EQ(porMoneda.size(), 2u) << "the demo buys in pesos and in dollars";
    const std::pair<qint64, qint64> total{Centavos(todo[0][0].toDouble()),
                                          Centavos(todo[0][1].toDouble())};

    struct Caso {
        const char* nombre;
        int pestana;  // 0: "Estadística de Compras", 2: "Ranking de Compras"
        int opcion;   // the report type, or the ranking criterion
        bool monedas; // grouped by currency first
    } casos[] = {
        {"Por Artículo", 0, 0, true},         {"Por Rubro de Artículo", 0, 1, true},
        {"Por Proveedor", 0, 3, true},        {"Por Marca", 0, 5, true},
        {"Por Vendedor", 0, 6, true},         {"Por Familia", 0, 7, false},
        {"Por Familia, Nivel:", 0, 9, false}, {"Ranking, Cantidad", 2, 0, false},
        {"Ranking, Costos", 2, 1, false},     {"Ranking, Utilidad", 2, 3, false},
    };
    for (const auto& c : casos) {
        auto f = Cargar();
        f->SSTab1->setCurrentIndex(c.pestana);
        if (c.pestana == 0)
            f->OptTipoRep[c.opcion]->setChecked(true);
        else
            f->optTipoRanking[c.opcion]->setChecked(true);
        EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("total.pdf")));
        ASSERT_TRUE(f->UltimoDocumento) << c.nombre;
        const auto filas = f->UltimoDocumento->Filas();
        // The cost and sale columns by their heads.
        const int costo = pruebas::ColumnaDeCabeza(filas, u"Valor Costo");
        const int venta = pruebas::ColumnaDeCabeza(filas, u"Valor Venta");
        ASSERT_GT(costo, 0) << c.nombre;
        ASSERT_GT(venta, 0) << c.nombre;
        auto importes = [&](const motor::FilaExportable& fila) {
            return std::pair<qint64, qint64>{
                Centavos(fila.celdas[std::size_t(costo)].valor.toDouble()),
                Centavos(fila.celdas[std::size_t(venta)].valor.toDouble())};
        };
        int generales = 0;
        std::map<QString, std::pair<qint64, qint64>> monedas;
        for (const auto& fila : filas) {
            if (fila.tipo == motor::FilaExportable::Tipo::TotalGeneral) {
                ++generales;
                EXPECT_EQ(importes(fila), total) << c.nombre;
                if (std::string_view(c.nombre) == "Por Rubro de Artículo" ||
                    std::string_view(c.nombre) == "Por Artículo")
                    std::printf("%s: costo %s, venta %s\n", c.nombre,
                                qPrintable(fila.celdas[std::size_t(costo)].valor.toString()),
                                qPrintable(fila.celdas[std::size_t(venta)].valor.toString()));
            }
            if (c.monedas && fila.tipo == motor::FilaExportable::Tipo::GrupoTotal &&
                fila.nivel == 0)
                monedas[fila.celdas.front().valor.toString().section(u' ', 1, 1)] = importes(fila);
        }
        EXPECT_EQ(generales, 1) << c.nombre;
        if (c.monedas) {
            EXPECT_EQ(monedas, porMoneda) << c.nombre;
        }
    }
}

// "Por U.Negocio-Fecha" prints "unit dd/mm/yyyy" and lists the days of each unit in calendar
// order, in the detailed report and in the daily summary.
TEST_F(EmisionDemo, PorUNegocioFechaLosDiasEnOrdenDeCalendario) {
    const int anio = plataforma::Hoy().year() - 1;
    for (const bool resumenDiario : {false, true}) {
        auto f = Cargar();
        f->OptTipoRep[10]->setChecked(true);
        f->chkRMensual->setChecked(resumenDiario);
        // Two months whose days, read as text, interleave (01/03 before 02/02).
        Emitir(*f, QStringLiteral("1/2/%1").arg(anio), QStringLiteral("31/3/%1").arg(anio),
               pruebas::CarpetaDemo().Archivo(QStringLiteral("unegocio-fecha.pdf")));
        ASSERT_TRUE(f->UltimoDocumento) << resumenDiario;
        const int nivel = resumenDiario ? 0 : 1; // the daily summary has no currency level
        // Per outer group (the currency), the unit-day groups in the order they print.
        std::vector<std::vector<std::pair<QString, QDate>>> porGrupo(1);
        for (const auto& fila : FilasDe(*f, motor::FilaExportable::Tipo::GrupoCabecera)) {
            if (fila.nivel < nivel && !porGrupo.back().empty()) porGrupo.emplace_back();
            if (fila.nivel != nivel) continue;
            const QString texto = fila.celdas.front().valor.toString();
            const QDate dia = QDate::fromString(texto.section(u' ', 1, 1), u"dd/MM/yyyy"_qs);
            ASSERT_TRUE(dia.isValid()) << qPrintable(texto);
            porGrupo.back().emplace_back(texto.section(u' ', 0, 0), dia);
        }
        std::set<QString> unidades;
        std::size_t grupos = 0;
        for (const auto& lista : porGrupo) {
            grupos += lista.size();
            // Each unit once, its days following one another in calendar order.
            std::set<QString> vistas;
            for (std::size_t i = 0; i < lista.size(); ++i) {
                unidades.insert(lista[i].first);
                if (i > 0 && lista[i].first == lista[i - 1].first) {
                    EXPECT_LT(lista[i - 1].second, lista[i].second)
                        << resumenDiario << " " << qPrintable(lista[i].first) << ": "
                        << qPrintable(lista[i - 1].second.toString(u"dd/MM/yyyy"_qs)) << " then "
                        << qPrintable(lista[i].second.toString(u"dd/MM/yyyy"_qs));
                } else {
                    EXPECT_TRUE(vistas.insert(lista[i].first).second)
                        << resumenDiario << " " << qPrintable(lista[i].first);
                }
            }
        }
        EXPECT_GT(grupos, 40u) << resumenDiario;
        EXPECT_GT(unidades.size(), 1u);
    }
}

// In each currency's own money no figure adds or ranks two currencies: each currency has its
// total, as the vouchers add it up in that money, and no grand total; a ranking ranks within
// each currency, its top N per currency.
TEST_F(EmisionDemo, EnMonedaOrigenCadaMonedaConSuTotalYSuRanking) {
    // Per currency: cost and sale in its own money.
    std::map<QString, std::pair<qint64, qint64>> porMoneda;
    for (const auto& fila : Compras(QStringLiteral("i.MONEDA, SUM(i.CANTIDAD * i.COSTO), "
                                                   "SUM(i.CANTIDAD * i.PRECIO)"),
                                    QStringLiteral("i.MONEDA")))
        porMoneda[fila[0].toString().trimmed()] = {Centavos(fila[1].toDouble()),
                                                   Centavos(fila[2].toDouble())};
    ASSERT_EQ(porMoneda.size(), 2u) << "the demo buys in pesos and in dollars";
    // Per currency, its articles by cost, largest first.
    std::map<QString, std::vector<std::pair<QString, qint64>>> ranking;
    for (const auto& fila :
         Compras(QStringLiteral("i.MONEDA, i.IDARTICULO, SUM(i.CANTIDAD * i.COSTO) AS C"),
                 QStringLiteral("i.MONEDA, i.IDARTICULO"), QStringLiteral("ORDER BY 1, C DESC")))
        ranking[fila[0].toString().trimmed()].emplace_back(fila[1].toString().trimmed(),
                                                           Centavos(fila[2].toDouble()));

    struct Caso {
        const char* nombre;
        int pestana; // 0: "Estadística de Compras", 2: "Ranking de Compras" by cost
        bool unidad; // "Agrupar por U.Negocio"
        int top;     // the ranking's TOP; -1: no ranking
    } casos[] = {
        {"Por Artículo", 0, false, -1},
        {"Por Artículo, por U.Negocio", 0, true, -1},
        {"Ranking por Costos, TOP 0", 2, false, 0},
        {"Ranking por Costos, TOP 10", 2, false, 10},
    };
    for (const auto& c : casos) {
        auto f = Cargar();
        f->SSTab1->setCurrentIndex(c.pestana);
        if (c.pestana == 0) {
            f->OptTipoRep[0]->setChecked(true);
        } else {
            f->optTipoRanking[1]->setChecked(true);
            f->Campo("TOP")->setText(QString::number(c.top));
        }
        f->ChkUnidadNegocio->setChecked(c.unidad);
        f->ChkMonedaOrigen->setChecked(true);
        EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("origen.pdf")));
        ASSERT_TRUE(f->UltimoDocumento) << c.nombre;
        const auto filas = f->UltimoDocumento->Filas();
        const int costo = pruebas::ColumnaDeCabeza(filas, u"Valor Costo");
        const int venta = pruebas::ColumnaDeCabeza(filas, u"Valor Venta");
        ASSERT_GT(costo, 0) << c.nombre;
        ASSERT_GT(venta, 0) << c.nombre;
        auto centavos = [&](const motor::FilaExportable& fila, int columna) {
            return Centavos(fila.celdas[std::size_t(columna)].valor.toDouble());
        };
        std::map<QString, std::pair<qint64, qint64>> totales;
        std::map<QString, std::vector<std::pair<QString, qint64>>> impreso;
        QString moneda;
        for (const auto& fila : filas) {
            const QString etiqueta = fila.celdas.front().valor.toString();
            EXPECT_NE(fila.tipo, motor::FilaExportable::Tipo::TotalGeneral) << c.nombre;
            if (fila.tipo == motor::FilaExportable::Tipo::GrupoCabecera && fila.nivel == 0)
                moneda = etiqueta.section(u' ', 0, 0);
            if (fila.tipo != motor::FilaExportable::Tipo::GrupoTotal) continue;
            if (fila.nivel == 0)
                totales[etiqueta.section(u' ', 1, 1)] = {centavos(fila, costo),
                                                         centavos(fila, venta)};
            else if (c.top >= 0)
                impreso[moneda].emplace_back(etiqueta.section(u' ', 0, 0), centavos(fila, costo));
        }
        if (c.top < 0) {
            EXPECT_EQ(totales, porMoneda) << c.nombre;
            continue;
        }
        ASSERT_EQ(impreso.size(), 2u) << c.nombre;
        for (const auto& [m, articulos] : ranking) {
            auto esperado = articulos;
            if (c.top > 0) esperado.resize(std::min<std::size_t>(esperado.size(), c.top));
            EXPECT_EQ(impreso[m], esperado) << c.nombre << " " << qPrintable(m);
            qint64 suma = 0;
            for (const auto& a : esperado)
                suma += a.second;
            // Cut to its top N, a currency totals the articles it prints (to the cent of rounding).
            EXPECT_NEAR(double(totales[m].first), double(suma), double(esperado.size()))
                << c.nombre << " " << qPrintable(m);
            if (c.top == 0) {
                EXPECT_EQ(totales[m].first, porMoneda[m].first) << c.nombre;
            }
        }
    }
}

// Periods by months from ten years to the widest the date fields take: each report holds the
// purchases of its months, rubro by rubro and in all, as the vouchers add them up.
TEST_F(EmisionDemo, PeriodosLargosPorMesesDanSuReporte) {
    const int anio = plataforma::Hoy().year();
    struct Caso {
        QString desde, hasta;
        QDate primerDia, diaSiguiente; // the purchases the months hold
    } casos[] = {
        {"01/01/1753", "31/12/9998", QDate(1753, 1, 1), QDate(9999, 1, 1)},
        {"01/01/1990", QStringLiteral("30/06/%1").arg(anio - 1), QDate(1990, 1, 1),
         QDate(anio - 1, 7, 1)},
        {QStringLiteral("01/07/%1").arg(anio - 2), "31/12/2040", QDate(anio - 2, 7, 1),
         QDate(2041, 1, 1)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.desde.toStdString() + "-" + c.hasta.toStdString());
        auto f = Cargar();
        f->OptTipoRep[1]->setChecked(true); // "Por Rubro de Artículo"
        Emitir(*f, c.desde, c.hasta, pruebas::CarpetaDemo().Archivo(QStringLiteral("meses.pdf")));
        ASSERT_TRUE(f->UltimoDocumento);
        EXPECT_TRUE(f->CrystalReport1->Advertencias().isEmpty());
        EXPECT_TRUE(f->CrystalReport1->FormulaSeleccion().contains(QLatin1String(".Fecha} like")));

        ado::RecordsetPtr rs;
        gDBPrincipal().AbrirRecordset(
            QStringLiteral("SELECT i.MONEDA, a.IDRUBRO, SUM(i.CANTIDAD), SUM(i.CANTIDAD * "
                           "i.COSTO * i.COTIZACION) FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON "
                           "i.IDCOMPROBANTE = c.IDCOMPROBANTE JOIN MA_ARTICULOS a ON a.IDARTICULO "
                           "= i.IDARTICULO WHERE c.CIRCUITO = 'C' AND c.FECHA >= '%1' AND "
                           "c.FECHA < '%2' GROUP BY i.MONEDA, a.IDRUBRO")
                .arg(c.primerDia.toString(Qt::ISODate), c.diaSiguiente.toString(Qt::ISODate)),
            rs);
        std::map<QString, std::pair<qint64, qint64>> esperado;
        double exacto = 0;
        for (; rs && !rs->EOF_(); rs->MoveNext()) {
            esperado[(*rs)[0].toString().trimmed() + u'|' + (*rs)[1].toString().trimmed()] = {
                qRound64((*rs)[2].toDouble()), Centavos((*rs)[3].toDouble())};
            exacto += (*rs)[3].toDouble();
        }
        ASSERT_FALSE(esperado.empty());

        std::map<QString, std::pair<qint64, qint64>> impreso;
        QString moneda;
        for (const auto& fila : f->UltimoDocumento->Filas()) {
            const QString etiqueta = fila.celdas.front().valor.toString();
            if (fila.tipo == motor::FilaExportable::Tipo::GrupoCabecera && fila.nivel == 0)
                moneda = etiqueta.section(u' ', 0, 0);
            if (fila.tipo == motor::FilaExportable::Tipo::GrupoTotal && fila.nivel == 1)
                impreso[moneda + u'|' + etiqueta.section(u'-', 0, 0)] = {qRound64(Numero(fila, 2)),
                                                                         Centavos(Numero(fila, 1))};
        }
        // Each group's amount adds months already rounded by the statistics: within a cent.
        ASSERT_EQ(impreso.size(), esperado.size());
        for (const auto& [grupo, cifras] : esperado) {
            SCOPED_TRACE(grupo.toStdString());
            ASSERT_TRUE(impreso.count(grupo));
            EXPECT_EQ(impreso[grupo].first, cifras.first);
            EXPECT_NEAR(impreso[grupo].second, cifras.second, 1);
        }
        const auto total = FilasDe(*f, motor::FilaExportable::Tipo::TotalGeneral);
        ASSERT_EQ(total.size(), 1u);
        EXPECT_EQ(Centavos(Numero(total[0], 1)), Centavos(exacto));
    }
}

// Groups whose text holds a day ("dd/mm/yyyy") or a month ("M/YYYY") print that text and
// come in calendar order, not in text order, wherever the form lets a user group by them:
// "Por U.Negocio-Fecha" in the monthly summary, "Otros..." with "Fecha" or "Mensual" over
// the daily view, the daily summary and the monthly view.
TEST_F(EmisionDemo, GruposPorDiaOMesEnOrdenDeCalendario) {
    const int anio = plataforma::Hoy().year() - 1;
    enum Campo { Fecha = 0, Articulo = 1, Mensual = 16 };
    struct Caso {
        const char* nombre;
        int tipo;
        std::vector<int> campos; // "Otros...": the fields ticked, in order
        bool resumenDiario, resumenMensual;
        const char* desde; // day/month of last year
        const char* hasta;
        int nivel; // the level of the report type's groups
        bool porMes;
    } casos[] = {
        {"U.Negocio-Fecha, Resumen Mensual", 10, {}, false, true, "1/1", "31/12", 1, true},
        {"Otros: Articulo Fecha", 11, {Articulo, Fecha}, false, false, "1/2", "31/3", 1, false},
        {"Otros: Fecha, Resumen Diario", 11, {Fecha}, true, false, "1/2", "31/3", 0, false},
        {"Otros: Fecha, Resumen Mensual", 11, {Fecha}, false, true, "1/1", "31/12", 1, true},
        {"Otros: Mensual, meses enteros", 11, {Mensual}, false, false, "1/1", "31/12", 1, true},
        {"Otros: Articulo Mensual",
         11,
         {Articulo, Mensual},
         false,
         false,
         "15/1",
         "15/12",
         1,
         true},
    };
    const QRegularExpression dia(u"^(.*?) ?(\\d{2}/\\d{2}/\\d{4})$"_qs);
    const QRegularExpression mes(u"^(.*?) ?([1-9]\\d?/\\d{4})$"_qs);
    for (const auto& c : casos) {
        auto f = Cargar();
        f->OptTipoRep[c.tipo]->setChecked(true);
        for (int campo : c.campos)
            f->LstCampos->item(campo)->setCheckState(Qt::Checked);
        f->chkRMensual->setChecked(c.resumenDiario);
        f->chkDetalleMensual->setChecked(c.resumenMensual);
        Emitir(*f, QStringLiteral("%1/%2").arg(QString::fromLatin1(c.desde)).arg(anio),
               QStringLiteral("%1/%2").arg(QString::fromLatin1(c.hasta)).arg(anio),
               pruebas::CarpetaDemo().Archivo(QStringLiteral("dias-meses.pdf")));
        ASSERT_TRUE(f->UltimoDocumento) << c.nombre;
        EXPECT_TRUE(f->CrystalReport1->Advertencias().isEmpty()) << c.nombre;
        // A group with a head prints it first; the innermost one of a report without detail
        // prints as its total line.
        const auto tipo = FilasDe(*f, motor::FilaExportable::Tipo::Detalle).empty()
                              ? motor::FilaExportable::Tipo::GrupoTotal
                              : motor::FilaExportable::Tipo::GrupoCabecera;
        // Per outer group, per prefix (unit or article), the days or months as they print.
        struct Grupo {
            QString texto, prefijo;
            int momento; // the day's Julian day or the month's year * 12 + month
        };
        std::vector<std::vector<Grupo>> porFuera(1);
        std::size_t grupos = 0;
        for (const auto& fila : f->UltimoDocumento->Filas()) {
            if (fila.tipo != tipo || fila.nivel > c.nivel) continue;
            if (fila.nivel < c.nivel) {
                if (!porFuera.back().empty()) porFuera.emplace_back();
                continue;
            }
            const QString texto = fila.celdas.front().valor.toString();
            const auto m = (c.porMes ? mes : dia).match(texto);
            ASSERT_TRUE(m.hasMatch()) << c.nombre << ": " << qPrintable(texto);
            int momento = 0;
            if (c.porMes) {
                momento = m.captured(2).section(u'/', 1).toInt() * 12 +
                          m.captured(2).section(u'/', 0, 0).toInt();
            } else {
                const QDate d = QDate::fromString(m.captured(2), u"dd/MM/yyyy"_qs);
                ASSERT_TRUE(d.isValid()) << c.nombre << ": " << qPrintable(texto);
                momento = int(d.toJulianDay());
            }
            porFuera.back().push_back({texto, m.captured(1), momento});
            ++grupos;
        }
        EXPECT_GT(grupos, 10u) << c.nombre;
        bool textoDesordenado = false;
        for (const auto& lista : porFuera) {
            std::set<QString> vistos;
            for (std::size_t i = 0; i < lista.size(); ++i) {
                if (i == 0 || lista[i].prefijo != lista[i - 1].prefijo) {
                    EXPECT_TRUE(vistos.insert(lista[i].prefijo).second)
                        << c.nombre << ": " << qPrintable(lista[i].texto);
                    continue;
                }
                EXPECT_LT(lista[i - 1].momento, lista[i].momento)
                    << c.nombre << ": " << qPrintable(lista[i - 1].texto) << " then "
                    << qPrintable(lista[i].texto);
                textoDesordenado |= lista[i - 1].texto > lista[i].texto;
            }
        }
        // The period is one whose days or months, read as text, would go out of order.
        EXPECT_TRUE(textoDesordenado) << c.nombre;
    }
}

// Two years of month columns beside the quantity and the two amounts ("Por Rubro de Artículo"
// over the demo's 24 months): every head prints whole, on every page and in the PDF read
// back, so January of one year reads apart from January of the next.
TEST_F(EmisionDemo, DosAniosDeMesesConCadaCabeceraEntera) {
    const QDate hoy = plataforma::Hoy();
    const QDate primero = QDate(hoy.year(), hoy.month(), 1).addMonths(-23);
    const QDate ultimo = QDate(hoy.year(), hoy.month(), 1).addMonths(1).addDays(-1);
    QStringList meses;
    for (QDate m = primero; m <= ultimo; m = m.addMonths(1))
        meses << m.toString(u"MM/yyyy"_qs);
    ASSERT_EQ(meses.size(), 24);
    const QStringList propias{u"Cantidad"_qs, u"Valor Costo"_qs, u"Valor Venta"_qs};

    auto f = Cargar();
    f->OptTipoRep[1]->setChecked(true);
    const QString pdf = pruebas::CarpetaDemo().Archivo(QStringLiteral("dos-anios.pdf"));
    Emitir(*f, primero.toString(u"dd/MM/yyyy"_qs), ultimo.toString(u"dd/MM/yyyy"_qs), pdf);
    ASSERT_TRUE(f->UltimoDocumento);
    EXPECT_TRUE(f->CrystalReport1->Advertencias().isEmpty());
    const motor::DocumentoReporte& doc = *f->UltimoDocumento;
    for (int pg = 0; pg < doc.PaginasListas(); ++pg) {
        const motor::PaginaDibujo& p = doc.Pagina(pg);
        QStringList cabezas;
        for (int i = 0; i < p.CantidadTextos(); ++i) {
            if (p.Rol(i) != motor::RolDibujo::Encabezado) continue;
            cabezas << p.Texto(i).toString();
            EXPECT_TRUE(pruebas::TextoEntero(p, i))
                << "page " << pg + 1 << ": \"" << qPrintable(p.Texto(i).toString()) << "\" is cut";
        }
        // The label's head, the 24 months in order, then the template's columns.
        ASSERT_EQ(cabezas.size(), 1 + 24 + 3) << "page " << pg + 1;
        EXPECT_EQ(cabezas.mid(1, 24), meses) << "page " << pg + 1;
        EXPECT_EQ(cabezas.mid(25), propias) << "page " << pg + 1;
    }

    QProcess lector;
    lector.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(lector.waitForFinished(60000));
    const QString leido = QString::fromUtf8(lector.readAllStandardOutput());
    // Once a page at least (the period's dates in the heading hold two of them too).
    for (const QString& cabeza : meses + propias)
        EXPECT_GE(leido.count(cabeza), doc.PaginasListas()) << qPrintable(cabeza);
    EXPECT_FALSE(leido.contains(QRegularExpression(u"\\d/\\d{0,3}…"_qs)));
}

// A price class in the sale column ("Mayorista", from a sale price list or from the article's
// own prices) is price times quantity times rate (without the rate in the article's own money),
// with the cost column's sign: a purchase reads positive, "Utilidad" is sale minus cost, and
// the ranking by utility lists the best articles first. Both tabs, in pesos and in each
// currency's own money, against the vouchers and the price tables.
TEST_F(EmisionDemo, ClaseDePrecioEnLaColumnaDeVentaConElSignoDelCosto) {
    const int anio = plataforma::Hoy().year() - 1;
    // Half a month: the daily statistics, whose rows keep each voucher's rate.
    const QString desde = QStringLiteral("01/03/%1").arg(anio);
    const QString hasta = QStringLiteral("15/03/%1").arg(anio);
    struct Cifras {
        QString moneda, rubro;
        double costo = 0, venta = 0;             // in pesos
        double costoOrigen = 0, ventaOrigen = 0; // in the article's own money
    };
    // Per article bought in the period, with the "Mayorista" price (class 2) of `lista`.
    auto compras = [&](const QString& lista) {
        const QString precio =
            lista == QLatin1String("LISTA BASE")
                ? QStringLiteral("a.PRECIO2")
                : QStringLiteral("(SELECT p.PRECIO2 FROM MA_PRECIOS p JOIN MA_PRECIOSCAB l ON "
                                 "l.IDLISTA = p.IDLISTA WHERE l.NOMBRE = '%1' AND p.IDARTICULO = "
                                 "i.IDARTICULO)")
                      .arg(lista);
        const auto filas = pruebas::LeerFilasSql(
            QStringLiteral("SELECT i.IDARTICULO, i.MONEDA, a.IDRUBRO, SUM(i.CANTIDAD * i.COSTO * "
                           "i.COTIZACION), SUM(i.CANTIDAD * ABS(%1) * i.COTIZACION), "
                           "SUM(i.CANTIDAD * i.COSTO), SUM(i.CANTIDAD * ABS(%1)) FROM MV_CPRA_CAB "
                           "c JOIN MV_CPRA_ITEMS i ON i.IDCOMPROBANTE = c.IDCOMPROBANTE JOIN "
                           "MA_ARTICULOS a ON a.IDARTICULO = i.IDARTICULO WHERE c.CIRCUITO = 'C' "
                           "AND c.FECHA >= '%2-03-01' AND c.FECHA < '%2-03-16' GROUP BY "
                           "i.IDARTICULO, i.MONEDA, a.IDRUBRO")
                .arg(precio)
                .arg(anio));
        std::map<QString, Cifras> r;
        for (const auto& f : filas) {
            Cifras& c = r[f[0].toString().trimmed()];
            EXPECT_TRUE(c.moneda.isEmpty()) << "an article bought in two currencies";
            c = {f[1].toString().trimmed(), f[2].toString().trimmed(), f[3].toDouble(),
                 f[4].toDouble(),           f[5].toDouble(),           f[6].toDouble()};
        }
        return r;
    };

    struct Caso {
        const char* nombre;
        int pestana; // 0: "Estadística de Compras" by rubro; 2: "Ranking de Compras" by utility
        bool origen; // each currency in its own money
        const char* lista;
    } casos[] = {
        {"Ranking por Utilidad, MAYORISTAS", 2, false, "MAYORISTAS"},
        {"Ranking por Utilidad, MAYORISTAS, moneda de origen", 2, true, "MAYORISTAS"},
        {"Ranking por Utilidad, LISTA BASE, moneda de origen", 2, true, "LISTA BASE"},
        {"Por Rubro, MAYORISTAS", 0, false, "MAYORISTAS"},
        {"Por Rubro, LISTA BASE, moneda de origen", 0, true, "LISTA BASE"},
    };
    constexpr std::size_t kTop = 3;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto articulos = compras(QString::fromLatin1(c.lista));
        ASSERT_GT(articulos.size(), kTop);
        auto f = Cargar();
        f->SSTab1->setCurrentIndex(c.pestana);
        if (c.pestana == 0) {
            f->OptTipoRep[1]->setChecked(true);
        } else {
            f->optTipoRanking[3]->setChecked(true);
            f->Campo("TOP")->setText(QString::number(kTop));
        }
        f->ChkMonedaOrigen->setChecked(c.origen);
        f->cboCol2->setCurrentIndex(2);
        ASSERT_EQ(f->cboCol2->currentText(), "Mayorista");
        f->cboLista2->setCurrentIndex(f->cboLista2->findText(QString::fromLatin1(c.lista)));
        ASSERT_EQ(f->cboLista2->currentText(), QString::fromLatin1(c.lista));
        Emitir(*f, desde, hasta, pruebas::CarpetaDemo().Archivo(QStringLiteral("clase.pdf")));
        ASSERT_TRUE(f->UltimoDocumento);
        EXPECT_TRUE(f->CrystalReport1->Advertencias().isEmpty());
        const auto filas = f->UltimoDocumento->Filas();
        const int costo = pruebas::ColumnaDeCabeza(filas, u"Valor Costo");
        const int venta = pruebas::ColumnaDeCabeza(filas, u"Mayorista");
        ASSERT_GT(costo, 0);
        ASSERT_GT(venta, 0);
        auto centavos = [](const motor::FilaExportable& fila, int columna) {
            return Centavos(fila.celdas[std::size_t(columna)].valor.toDouble());
        };
        // What the base tables give per line of the report: cost, sale (and utility).
        using Linea = std::vector<qint64>;
        std::map<QString, std::vector<std::pair<QString, Linea>>> esperado, impreso;
        if (c.pestana == 0) {
            std::map<QString, std::pair<double, double>> rubros;
            for (const auto& [codigo, a] : articulos) {
                auto& r = rubros[a.moneda + u'|' + a.rubro];
                r.first += c.origen ? a.costoOrigen : a.costo;
                r.second += c.origen ? a.ventaOrigen : a.venta;
            }
            for (const auto& [clave, r] : rubros)
                esperado[clave.section(u'|', 0, 0)].emplace_back(
                    clave.section(u'|', 1), Linea{Centavos(r.first), Centavos(r.second)});
        } else {
            const int utilidad = pruebas::ColumnaDeCabeza(filas, u"Utilidad");
            ASSERT_GT(utilidad, 0);
            // Pesos rank all articles together; each currency's own money ranks apart.
            std::map<QString, std::vector<std::pair<double, QString>>> porUtilidad;
            for (const auto& [codigo, a] : articulos)
                porUtilidad[c.origen ? a.moneda : QString()].emplace_back(
                    c.origen ? a.ventaOrigen - a.costoOrigen : a.venta - a.costo, codigo);
            for (auto& [moneda, lista] : porUtilidad) {
                std::sort(lista.rbegin(), lista.rend());
                for (std::size_t i = 0; i < std::min(kTop, lista.size()); ++i) {
                    const Cifras& a = articulos.at(lista[i].second);
                    const double cs = c.origen ? a.costoOrigen : a.costo;
                    const double vt = c.origen ? a.ventaOrigen : a.venta;
                    esperado[moneda].emplace_back(
                        lista[i].second, Linea{Centavos(cs), Centavos(vt), Centavos(vt - cs)});
                }
            }
            // The ranking's article lines lie under the currency in its own money.
            const int nivel = c.origen ? 1 : 0;
            QString moneda;
            for (const auto& fila : filas) {
                const QString etiqueta = fila.celdas.front().valor.toString();
                if (c.origen && fila.tipo == motor::FilaExportable::Tipo::GrupoCabecera &&
                    fila.nivel == 0)
                    moneda = etiqueta.section(u' ', 0, 0);
                if (fila.tipo == motor::FilaExportable::Tipo::GrupoTotal && fila.nivel == nivel)
                    impreso[moneda].emplace_back(etiqueta.section(u' ', 0, 0),
                                                 Linea{centavos(fila, costo), centavos(fila, venta),
                                                       centavos(fila, utilidad)});
            }
        }
        if (c.pestana == 0) {
            QString moneda;
            for (const auto& fila : filas) {
                const QString etiqueta = fila.celdas.front().valor.toString();
                if (fila.tipo == motor::FilaExportable::Tipo::GrupoCabecera && fila.nivel == 0)
                    moneda = etiqueta.section(u' ', 0, 0);
                if (fila.tipo == motor::FilaExportable::Tipo::GrupoTotal && fila.nivel == 1)
                    impreso[moneda].emplace_back(
                        // "Total 0001-Almacén" when the rubro's lines are detailed.
                        etiqueta.section(u'-', 0, 0).remove(QStringLiteral("Total ")).trimmed(),
                        Linea{centavos(fila, costo), centavos(fila, venta)});
            }
        }
        EXPECT_EQ(impreso, esperado);
    }
}

// A family is confidential by its code: an article whose family code lies under a confidential
// family without a row of its own ("990199" under "99") reaches "Por Familia" for an
// administrator and stays out of it for a restricted user, name and figures.
TEST_F(EmisionDemo, PorFamiliaUnCodigoBajoUnaFamiliaConfidencialNoLlegaAlOperador) {
    const int anio = plataforma::Hoy().year() - 1;
    DB_Dll& db = gDBPrincipal();
    // The article a restricted user sees with the largest purchases of last year.
    const auto elegido = pruebas::LeerFilasSql(
        QStringLiteral("SELECT a.IDARTICULO, a.DESCRIPCION, a.IDFAMILIA, SUM(i.CANTIDAD * "
                       "i.COSTO * i.COTIZACION) AS C FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON "
                       "i.IDCOMPROBANTE = c.IDCOMPROBANTE JOIN MA_ARTICULOS a ON a.IDARTICULO = "
                       "i.IDARTICULO WHERE c.CIRCUITO = 'C' AND c.FECHA >= '%1-01-01' AND "
                       "c.FECHA < '%2-01-01' AND a.IDARTICULO IN (SELECT IDARTICULO FROM "
                       "SS_VT_RankingConsumo) GROUP BY a.IDARTICULO, a.DESCRIPCION, a.IDFAMILIA "
                       "ORDER BY C DESC LIMIT 1")
            .arg(anio)
            .arg(anio + 1));
    ASSERT_EQ(elegido.size(), 1u);
    const QString articulo = elegido[0][0].toString();
    const QString descripcion = elegido[0][1].toString().trimmed();
    const QString familia = elegido[0][2].toString();
    ASSERT_TRUE(pruebas::LeerFilasSql(
                    QStringLiteral("SELECT * FROM TA_FAMILIAS WHERE IDFAMILIA = '990199'"))
                    .empty());

    // "Por Familia" of last year: whether it names the article, the grand total of cost and
    // the article's own cost line.
    struct Impreso {
        bool nombra = false;
        qint64 total = -1, articulo = -1;
    };
    auto porFamilia = [&](bool administrador) {
        db.gEsAdmin = administrador;
        auto f = Cargar();
        f->OptTipoRep[7]->setChecked(true);
        EmitirAnioAnterior(*f, pruebas::CarpetaDemo().Archivo(QStringLiteral("familia.pdf")));
        db.gEsAdmin = true;
        Impreso r;
        EXPECT_TRUE(f->UltimoDocumento);
        if (!f->UltimoDocumento) return r;
        const auto filas = f->UltimoDocumento->Filas();
        const int costo = pruebas::ColumnaDeCabeza(filas, u"Valor Costo");
        EXPECT_GT(costo, 0);
        if (costo <= 0) return r;
        for (const auto& fila : filas) {
            for (const auto& celda : fila.celdas)
                r.nombra |= celda.valor.toString().contains(descripcion);
            if (fila.celdas.size() <= std::size_t(costo)) continue;
            const qint64 importe = Centavos(fila.celdas[std::size_t(costo)].valor.toDouble());
            if (fila.tipo == motor::FilaExportable::Tipo::TotalGeneral) r.total = importe;
            if (fila.tipo == motor::FilaExportable::Tipo::GrupoTotal &&
                fila.celdas.front().valor.toString().contains(descripcion))
                r.articulo = importe;
        }
        return r;
    };
    const Impreso antes = porFamilia(false);
    ASSERT_TRUE(antes.nombra) << "the restricted user sees the article in its own family";
    ASSERT_GT(antes.articulo, 0);

    db.EjecutaConsultaSQL(
        QStringLiteral("UPDATE MA_ARTICULOS SET IDFAMILIA = '990199' WHERE IDARTICULO = '%1'")
            .arg(articulo));
    auto restaurar = qScopeGuard([&] {
        db.EjecutaConsultaSQL(
            QStringLiteral("UPDATE MA_ARTICULOS SET IDFAMILIA = '%1' WHERE IDARTICULO = '%2'")
                .arg(familia, articulo));
    });
    EXPECT_TRUE(porFamilia(true).nombra) << "an administrator sees it under the missing code";
    // Its purchases go with its name: the total is the one before without its line.
    const Impreso despues = porFamilia(false);
    EXPECT_FALSE(despues.nombra) << descripcion.toStdString();
    EXPECT_NEAR(double(despues.total), double(antes.total - antes.articulo), 1.0);
}
