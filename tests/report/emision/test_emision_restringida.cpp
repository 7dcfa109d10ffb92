// The report run as a user who is not an administrator: the engine's own statement reads the
// restricted views, as every other statement of the program does.
#include "platform/engine/MotorReporte.h"
#include "platform/ui/Sistema.h"
#include "tests/report/FormularioDemo.h"

#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>

namespace {

class EmisionRestringida : public pruebas::FormularioDemo {
protected:
    void SetUp() override {
        FormularioDemo::SetUp();
        pruebas::CopiarPlantillasAlDemo();
    }

    // "Por Proveedor" for last year to a PDF printer; every text of the report.
    QStringList PorProveedor() {
        auto f = Cargar();
        f->OptTipoRep[3]->setChecked(true);
        const int anio = plataforma::Hoy().year() - 1;
        f->Campo("FECHA_DESDE")->setText(QStringLiteral("1/1/%1").arg(anio));
        f->Campo("FECHA_HASTA")->setText(QStringLiteral("31/12/%1").arg(anio));
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(
            pruebas::CarpetaDemo().Archivo(QStringLiteral("proveedor.pdf")));
        f->CrystalReport1->FijarImpresora(&impresora);
        f->AtenderBoton(QStringLiteral("IMPRESORA"));
        f->CrystalReport1->FijarImpresora(nullptr);
        QStringList textos;
        if (!f->UltimoDocumento) return textos;
        for (const auto& fila : f->UltimoDocumento->Filas())
            for (const auto& c : fila.celdas)
                textos << c.valor.toString();
        return textos;
    }

    // Names of the confidential suppliers bought from last year.
    static QStringList Confidenciales() {
        const int anio = plataforma::Hoy().year() - 1;
        ado::RecordsetPtr rs;
        gDBPrincipal().AbrirRecordset(
            QStringLiteral("SELECT DISTINCT m.DESCRIPCION FROM MV_CPRA_CAB c JOIN "
                           "@Admin_MA_CUENTAS m ON m.CODIGO = c.CUENTA WHERE c.CIRCUITO = 'C' "
                           "AND m.CONFIDENCIAL = 1 AND c.FECHA >= '%1-01-01' AND c.FECHA < "
                           "'%2-01-01'")
                .arg(anio)
                .arg(anio + 1),
            rs);
        QStringList nombres;
        for (; rs && !rs->EOF_(); rs->MoveNext())
            nombres << (*rs)[0].toString().trimmed();
        return nombres;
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
    // The purchases themselves still count: the grand totals agree.
    EXPECT_EQ(operador.mid(operador.lastIndexOf(QStringLiteral("Total general"))),
              admin.mid(admin.lastIndexOf(QStringLiteral("Total general"))));
}
