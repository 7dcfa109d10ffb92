// The report run as a user who is not an administrator: the engine's own statement reads the
// restricted views, as every other statement of the program does, so no report shows a
// confidential supplier, client or family, by name or in its figures.
#include "platform/engine/MotorReporte.h"
#include "platform/ui/Sistema.h"
#include "tests/report/FormularioDemo.h"
#include "tests/report/emision/ApoyoEmision.h"

#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>
#include <map>

namespace {

using Filas = std::vector<motor::FilaExportable>;
using Importes = std::pair<qint64, qint64>; // cost and sale, in cents

qint64 Centavos(double importe) {
    return qRound64(importe * 100);
}

class EmisionRestringida : public pruebas::FormularioDemo {
protected:
    void SetUp() override {
        FormularioDemo::SetUp();
        pruebas::CopiarPlantillasAlDemo();
    }

    // The form as `elegir` leaves it, run for a period to a PDF printer; every row it printed.
    Filas Emitir(const std::function<void(Rp_Tolvexa&)>& elegir, const QString& desde,
                 const QString& hasta) {
        auto f = Cargar();
        elegir(*f);
        f->Campo("FECHA_DESDE")->setText(desde);
        f->Campo("FECHA_HASTA")->setText(hasta);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(
            pruebas::CarpetaDemo().Archivo(QStringLiteral("restringido.pdf")));
        f->CrystalReport1->FijarImpresora(&impresora);
        f->CrystalReport1->FijarEstricto(true);
        f->AtenderBoton(QStringLiteral("IMPRESORA"));
        f->CrystalReport1->FijarImpresora(nullptr);
        return f->UltimoDocumento ? f->UltimoDocumento->Filas() : Filas{};
    }

    // "Por Proveedor" for last year; every text of the report.
    QStringList PorProveedor() {
        const int anio = plataforma::Hoy().year() - 1;
        QStringList textos;
        for (const auto& fila :
             Emitir([](Rp_Tolvexa& f) { f.OptTipoRep[3]->setChecked(true); },
                    QStringLiteral("1/1/%1").arg(anio), QStringLiteral("31/12/%1").arg(anio)))
            for (const auto& c : fila.celdas)
                textos << c.valor.toString();
        return textos;
    }

    // Names of the confidential suppliers bought from last year.
    static QStringList Confidenciales() {
        const int anio = plataforma::Hoy().year() - 1;
        QStringList nombres;
        for (const auto& fila : pruebas::LeerFilasSql(
                 QStringLiteral("SELECT DISTINCT m.DESCRIPCION FROM MV_CPRA_CAB c JOIN "
                                "@Admin_MA_CUENTAS m ON m.CODIGO = c.CUENTA WHERE c.CIRCUITO = "
                                "'C' AND m.CONFIDENCIAL = 1 AND c.FECHA >= '%1-01-01' AND "
                                "c.FECHA < '%2-01-01'")
                     .arg(anio)
                     .arg(anio + 1)))
            nombres << fila[0].toString().trimmed();
        return nombres;
    }

    // The period's purchase lines summed straight from the vouchers, as an administrator:
    // all of them, or only those that name no confidential account (supplier of the voucher,
    // client, supplier of the article), deposit or family (the article's or one enclosing it).
    static Importes Compras(const QString& desde, const QString& hasta, bool visibles,
                            bool soloClientes) {
        QString sql =
            QStringLiteral("SELECT SUM(i.CANTIDAD * i.COSTO * i.COTIZACION), SUM(i.CANTIDAD * "
                           "i.PRECIO * i.COTIZACION) FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i ON "
                           "i.IDCOMPROBANTE = c.IDCOMPROBANTE JOIN MA_ARTICULOS a ON a.IDARTICULO "
                           "= i.IDARTICULO WHERE c.CIRCUITO = 'C' AND c.FECHA >= '%1' AND c.FECHA "
                           "<= '%2'")
                .arg(desde, hasta);
        if (soloClientes) sql += QStringLiteral(" AND i.CLIENTE <> ''");
        if (visibles)
            sql += QStringLiteral(
                " AND NOT EXISTS (SELECT 1 FROM MA_CUENTAS m WHERE m.CONFIDENCIAL <> 0 AND "
                "m.CODIGO IN (c.CUENTA, i.CLIENTE, a.CUENTAPROVEEDOR)) AND NOT EXISTS (SELECT 1 "
                "FROM TA_DEPOSITO d WHERE d.CONFIDENCIAL <> 0 AND d.IdDeposito = c.IDDEPOSITO) "
                "AND NOT EXISTS (SELECT 1 FROM TA_FAMILIAS g WHERE g.CONFIDENCIAL <> 0 AND "
                "LEFT(a.IDFAMILIA, LEN(g.IDFAMILIA)) = g.IDFAMILIA)");
        const auto filas = pruebas::LeerFilasSql(sql);
        if (filas.empty()) return {};
        return {Centavos(filas[0][0].toDouble()), Centavos(filas[0][1].toDouble())};
    }

    // Codes and names of what a restricted user must never see, each with purchases in the
    // period: the confidential supplier, client and family of the demo.
    static QStringList Secretos(const QString& desde, const QString& hasta) {
        const QString periodo = QStringLiteral("c.CIRCUITO = 'C' AND c.FECHA >= '%1' AND "
                                               "c.FECHA <= '%2'")
                                    .arg(desde, hasta);
        QStringList secretos;
        auto agregar = [&](const QString& sql, const char* que) {
            const auto filas = pruebas::LeerFilasSql(sql);
            EXPECT_FALSE(filas.empty()) << "the demo has no purchases of a confidential " << que;
            for (const auto& fila : filas)
                for (const QVariant& v : fila)
                    secretos << v.toString().trimmed();
        };
        agregar(QStringLiteral("SELECT DISTINCT m.CODIGO, m.DESCRIPCION FROM MV_CPRA_CAB c JOIN "
                               "MA_CUENTAS m ON m.CODIGO = c.CUENTA WHERE m.CONFIDENCIAL <> 0 "
                               "AND ") +
                    periodo,
                "supplier");
        agregar(QStringLiteral("SELECT DISTINCT m.CODIGO, m.DESCRIPCION FROM MV_CPRA_CAB c JOIN "
                               "MV_CPRA_ITEMS i ON i.IDCOMPROBANTE = c.IDCOMPROBANTE JOIN "
                               "MA_CUENTAS m ON m.CODIGO = i.CLIENTE WHERE m.CONFIDENCIAL <> 0 "
                               "AND ") +
                    periodo,
                "client");
        agregar(QStringLiteral("SELECT DISTINCT g.DESCRIPCION, a.DESCRIPCION FROM MV_CPRA_CAB c "
                               "JOIN MV_CPRA_ITEMS i ON i.IDCOMPROBANTE = c.IDCOMPROBANTE JOIN "
                               "MA_ARTICULOS a ON a.IDARTICULO = i.IDARTICULO JOIN TA_FAMILIAS g "
                               "ON g.CONFIDENCIAL <> 0 AND LEFT(a.IDFAMILIA, LEN(g.IDFAMILIA)) = "
                               "g.IDFAMILIA WHERE ") +
                    periodo,
                "family");
        return secretos;
    }

    static bool Nombra(const QStringList& textos, const QString& nombre) {
        for (const QString& t : textos)
            if (t.contains(nombre, Qt::CaseInsensitive)) return true;
        return false;
    }
};

} // namespace

TEST_F(EmisionRestringida, PorProveedorNoMuestraLosProveedoresConfidenciales) {
    const QStringList confidenciales = Confidenciales();
    ASSERT_FALSE(confidenciales.isEmpty()) << "the demo buys from no confidential supplier";

    // An administrator sees them: the check below is not an empty report passing.
    const QStringList admin = PorProveedor();
    ASSERT_FALSE(admin.isEmpty());
    for (const QString& nombre : confidenciales)
        EXPECT_TRUE(Nombra(admin, nombre)) << nombre.toStdString();

    gDBPrincipal().gEsAdmin = false;
    const QStringList operador = PorProveedor();
    ASSERT_FALSE(operador.isEmpty());
    for (const QString& nombre : confidenciales)
        EXPECT_FALSE(Nombra(operador, nombre)) << nombre.toStdString();
    // Their purchases are left out, not gathered in a row without a name.
    EXPECT_NE(operador.mid(operador.lastIndexOf(QStringLiteral("Total general"))),
              admin.mid(admin.lastIndexOf(QStringLiteral("Total general"))));
}

// Every report type, over whole months (the monthly statistics) and over days (the daily
// ones): the grand total is exactly what the vouchers give without the confidential rows, no
// group is left without a name, and no confidential code or name is printed.
TEST_F(EmisionRestringida, CadaTipoDeReporteSinFilasConfidenciales) {
    const int anio = plataforma::Hoy().year() - 1;
    struct Periodo {
        QString desde, hasta; // as typed
        QString desdeIso, hastaIso;
    };
    const Periodo periodos[] = {
        {QStringLiteral("1/1/%1").arg(anio), QStringLiteral("31/12/%1").arg(anio),
         QStringLiteral("%1-01-01").arg(anio), QStringLiteral("%1-12-31").arg(anio)},
        {QStringLiteral("2/1/%1").arg(anio), QStringLiteral("30/12/%1").arg(anio),
         QStringLiteral("%1-01-02").arg(anio), QStringLiteral("%1-12-30").arg(anio)},
    };
    struct Caso {
        const char* nombre;
        int pestana;   // 0: "Estadística de Compras", 2: "Ranking de Compras"
        int opcion;    // the report type, or the ranking criterion
        bool clientes; // the purchases made for a client only
    };
    const Caso casos[] = {
        {"Por Artículo", 0, 0, false},
        {"Por Rubro de Artículo", 0, 1, false},
        {"Por Cliente", 0, 2, true},
        {"Por Proveedor", 0, 3, false},
        {"Por Marca", 0, 5, false},
        {"Por Vendedor", 0, 6, false},
        {"Por Familia", 0, 7, false},
        {"Por Familia, Nivel:", 0, 9, false},
        {"Por U.Negocio-Fecha", 0, 10, false},
        {"Ranking, Cantidad", 2, 0, false},
        {"Ranking, Costos", 2, 1, false},
        {"Ranking, Utilidad", 2, 3, false},
    };
    for (const Periodo& p : periodos) {
        // Read as an administrator, before the session becomes restricted.
        gDBPrincipal().gEsAdmin = true;
        const QStringList secretos = Secretos(p.desdeIso, p.hastaIso);
        std::map<bool, Importes> visibles, todas;
        for (bool clientes : {false, true}) {
            visibles[clientes] = Compras(p.desdeIso, p.hastaIso, true, clientes);
            todas[clientes] = Compras(p.desdeIso, p.hastaIso, false, clientes);
            ASSERT_LT(visibles[clientes].first, todas[clientes].first)
                << "the period has no confidential purchases to leave out";
        }
        gDBPrincipal().gEsAdmin = false;

        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + " " + p.desde.toStdString());
            const Filas filas = Emitir(
                [&](Rp_Tolvexa& f) {
                    f.SSTab1->setCurrentIndex(c.pestana);
                    if (c.pestana == 0) {
                        f.OptTipoRep[c.opcion]->setChecked(true);
                    } else {
                        f.optTipoRanking[c.opcion]->setChecked(true);
                    }
                },
                p.desde, p.hasta);
            ASSERT_FALSE(filas.empty());
            const int costo = pruebas::ColumnaDeCabeza(filas, u"Valor Costo");
            const int venta = pruebas::ColumnaDeCabeza(filas, u"Valor Venta");
            ASSERT_GT(costo, 0);
            ASSERT_GT(venta, 0);
            int generales = 0, sinNombre = 0;
            QStringList vistos; // confidential texts printed
            for (const auto& fila : filas) {
                if (fila.tipo == motor::FilaExportable::Tipo::TotalGeneral) {
                    ++generales;
                    EXPECT_EQ(Importes(Centavos(fila.celdas[std::size_t(costo)].valor.toDouble()),
                                       Centavos(fila.celdas[std::size_t(venta)].valor.toDouble())),
                              visibles[c.clientes]);
                }
                if ((fila.tipo == motor::FilaExportable::Tipo::GrupoCabecera ||
                     fila.tipo == motor::FilaExportable::Tipo::GrupoTotal) &&
                    fila.celdas.front().valor.toString().trimmed().isEmpty())
                    ++sinNombre;
                for (const auto& celda : fila.celdas)
                    for (const QString& secreto : secretos)
                        if (celda.valor.toString().contains(secreto, Qt::CaseInsensitive) &&
                            !vistos.contains(secreto))
                            vistos << secreto;
            }
            EXPECT_EQ(sinNombre, 0) << "groups without a name";
            EXPECT_TRUE(vistos.isEmpty()) << vistos.join(u" | "_qs).toStdString();
            EXPECT_EQ(generales, 1);
        }
    }
}
