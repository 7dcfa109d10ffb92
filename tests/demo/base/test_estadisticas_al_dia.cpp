// The statistics are never stale: whatever another program writes into the tables the rebuild
// reads, through a connection of its own, the next rebuild the report asks for gives what the
// vouchers say. The rebuild does nothing while the statistics are current, so every such
// write must mark them stale.
#include "demo/GeneradorDemo.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Dialecto.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <tuple>

namespace {

using plataforma::ErrorVB;

// Article, supplier of the voucher, supplier of the article -> quantity and cost in cents.
using Totales = std::map<std::tuple<QString, QString, QString>, std::pair<qint64, qint64>>;

// A marker step: the program asks for the rebuild, as a report run does.
const char* const kReconstruir = "EXEC QV_RECONS_ESTADISTICASCPRA_PASO1 'C'";

class EstadisticasAlDia : public ::testing::Test {
protected:
    void SetUp() override {
        demo::OpcionesDemo op;
        op.hasta = QDate(2026, 3, 15);
        QString error;
        ASSERT_TRUE(demo::CrearDemo(carpeta_.Ruta(), op, &error)) << error.toStdString();
        programa_ = ado::Connection::Crear();
        programa_->Open(
            QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database =DEMO;UId=DEMO;Pwd=DEMO;"));
        // The other program: a connection of its own to the same file, with the store's
        // collation and functions, as any SQLite tool that loads them.
        const QByteArray ruta =
            QFile::encodeName(QDir(carpeta_.Ruta()).filePath(QStringLiteral("datos/DEMO.sqlite")));
        ASSERT_EQ(sqlite3_open_v2(ruta.constData(), &otro_, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(ado::RegistrarExtensionesSqlite(otro_), SQLITE_OK);
        sqlite3_busy_timeout(otro_, 10000);
    }

    void TearDown() override {
        sqlite3_close_v2(otro_);
        programa_.reset();
    }

    void Paso(const char* sql) {
        if (std::string_view(sql) == kReconstruir) {
            try {
                programa_->Execute(QString::fromLatin1(sql));
            } catch (const ErrorVB& e) {
                ADD_FAILURE() << e.Description.toStdString();
            }
            return;
        }
        char* mensaje = nullptr;
        EXPECT_EQ(sqlite3_exec(otro_, sql, nullptr, nullptr, &mensaje), SQLITE_OK)
            << sql << "\n  -> " << (mensaje ? mensaje : "");
        sqlite3_free(mensaje);
    }

    Totales Leer(const QString& sql) {
        Totales t;
        ado::RecordsetPtr rs;
        try {
            rs = programa_->Execute(sql);
        } catch (const ErrorVB& e) {
            ADD_FAILURE() << e.Description.toStdString();
            return t;
        }
        for (; !rs->EOF_(); rs->MoveNext()) {
            auto& v = t[{(*rs)[0].toString().trimmed(), (*rs)[1].toString().trimmed(),
                         (*rs)[2].toString().trimmed()}];
            v.first += qRound64((*rs)[3].toDouble());
            v.second += qRound64((*rs)[4].toDouble() * 100);
        }
        return t;
    }

    // What the vouchers and the articles say today.
    Totales Movimientos() {
        return Leer(QStringLiteral(
            "SELECT i.IDARTICULO, c.CUENTA, IFNULL(a.CUENTAPROVEEDOR, ''), SUM(i.CANTIDAD), "
            "SUM(i.CANTIDAD * i.COSTO * i.COTIZACION) FROM MV_CPRA_CAB c JOIN MV_CPRA_ITEMS i "
            "ON i.IDCOMPROBANTE = c.IDCOMPROBANTE LEFT JOIN MA_ARTICULOS a ON a.IDARTICULO = "
            "i.IDARTICULO WHERE c.CIRCUITO = 'C' GROUP BY i.IDARTICULO, c.CUENTA, "
            "IFNULL(a.CUENTAPROVEEDOR, '')"));
    }

    Totales Estadisticas(const char* tabla) {
        return Leer(QStringLiteral("SELECT IDARTICULO, CUENTA, IFNULL(CUENTAPROVEEDOR, ''), "
                                   "SUM(CONSUMO), SUM(VALORCOSTO) FROM %1 WHERE CIRCUITO = 'C' "
                                   "GROUP BY IDARTICULO, CUENTA, IFNULL(CUENTAPROVEEDOR, '')")
                        .arg(QLatin1String(tabla)));
    }

    pruebas::CarpetaProgramaTemporal carpeta_;
    ado::ConnectionPtr programa_;
    sqlite3* otro_ = nullptr;
};

// The keys on which two sets of totals differ, the first few of them.
std::string Diferencias(const Totales& a, const Totales& b) {
    std::string r;
    int n = 0;
    auto nombrar = [&](const Totales::key_type& k, const char* que) {
        if (++n > 5) return;
        r += QStringLiteral("%1 %2/%3/%4; ")
                 .arg(QLatin1String(que), std::get<0>(k), std::get<1>(k), std::get<2>(k))
                 .toStdString();
    };
    for (const auto& [k, v] : a)
        if (auto it = b.find(k); it == b.end() || it->second != v) nombrar(k, "distinto");
    for (const auto& [k, v] : b)
        if (!a.count(k)) nombrar(k, "de más");
    return r;
}

} // namespace

TEST_F(EstadisticasAlDia, CadaEscrituraDeOtroProgramaLlegaALaSiguienteReconstruccion) {
    struct Caso {
        const char* nombre;
        std::vector<const char*> pasos; // run after a rebuild, and followed by one
    };
    // Article 1001 is bought; 9001 does not exist yet. Voucher 1 exists; 90001 does not.
    const Caso casos[] = {
        {"cabecera escrita después de sus renglones y de una reconstrucción",
         {"INSERT INTO MV_CPRA_ITEMS (IDCOMPROBANTE, RENGLON, IDARTICULO, CANTIDAD, COSTO, "
          "PRECIO, MONEDA, COTIZACION) VALUES (90001, 1, printf('%25d', 1001), 5000, 10, 12, '1', "
          "1)",
          kReconstruir,
          "INSERT INTO MV_CPRA_CAB (IDCOMPROBANTE, CIRCUITO, TC, FECHA, CUENTA, UNEGOCIO, "
          "IDDEPOSITO, IDVENDEDOR) VALUES (90001, 'C', 'FCC', '2026-03-10', '200001', '0001', "
          "'0001', '0001')"}},
        {"artículo creado después de sus renglones",
         {"INSERT INTO MV_CPRA_CAB (IDCOMPROBANTE, CIRCUITO, TC, FECHA, CUENTA, UNEGOCIO, "
          "IDDEPOSITO, IDVENDEDOR) VALUES (90002, 'C', 'FCC', '2026-03-11', '200002', '0001', "
          "'0001', '0001')",
          "INSERT INTO MV_CPRA_ITEMS (IDCOMPROBANTE, RENGLON, IDARTICULO, CANTIDAD, COSTO, "
          "PRECIO, MONEDA, COTIZACION) VALUES (90002, 1, '9001', 7, 100, 130, '1', 1)",
          kReconstruir,
          "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, MONEDA, CUENTAPROVEEDOR) VALUES "
          "('9001', 'Artículo nuevo', '1', '200002')"}},
        {"proveedor del artículo cambiado",
         {"UPDATE MA_ARTICULOS SET CUENTAPROVEEDOR = '200004' WHERE IDARTICULO = printf('%25d', "
          "1001)"}},
        {"código del artículo cambiado",
         {"UPDATE MA_ARTICULOS SET IDARTICULO = '9002' WHERE IDARTICULO = printf('%25d', 1002)"}},
        {"artículo borrado", {"DELETE FROM MA_ARTICULOS WHERE IDARTICULO = printf('%25d', 1003)"}},
        {"cabecera cambiada", {"UPDATE MV_CPRA_CAB SET CUENTA = '200005' WHERE IDCOMPROBANTE = 1"}},
        {"cabecera borrada", {"DELETE FROM MV_CPRA_CAB WHERE IDCOMPROBANTE = 2"}},
        {"renglón agregado",
         {"INSERT INTO MV_CPRA_ITEMS (IDCOMPROBANTE, RENGLON, IDARTICULO, CANTIDAD, COSTO, "
          "PRECIO, MONEDA, COTIZACION) VALUES (3, 99, printf('%25d', 1001), 11, 10, 12, '1', 1)"}},
        {"renglón cambiado",
         {"UPDATE MV_CPRA_ITEMS SET CANTIDAD = CANTIDAD + 1000, COSTO = COSTO + 1 WHERE "
          "IDCOMPROBANTE = 4"}},
        {"renglón borrado", {"DELETE FROM MV_CPRA_ITEMS WHERE IDCOMPROBANTE = 5"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Paso(kReconstruir); // current before the other program writes
        const Totales antes = Movimientos();
        for (const char* sql : c.pasos)
            Paso(sql);
        Paso(kReconstruir);
        const Totales ahora = Movimientos();
        ASSERT_NE(ahora, antes) << "the case changes nothing the statistics show";
        EXPECT_EQ(Diferencias(ahora, Estadisticas("QV_ESTADISTICASCPRA")), "");
        EXPECT_EQ(Diferencias(ahora, Estadisticas("QV_ESTADISTICASCPRA_MES")), "");
    }
}
