// Totals and layout on small fixtures: a total is the exact sum of what it covers, rounded once
// when printed; columns are as wide as their contents, heads whole, texts at the template's
// font.
#include "platform/engine/MotorReporte.h"
#include "tests/comun/Arnes.h"
#include "tests/comun/BaseEmbebida.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace motor;

namespace {

// A table L (G, DESCRIPCION, IMPORTE, CANTIDAD) and a template over it, run to the last page.
struct Fixture {
    pruebas::CarpetaProgramaTemporal carpeta;
    ado::ConnectionPtr cn;

    Fixture(const QStringList& filas, const QString& plantilla) {
        QStringList s{QStringLiteral(
            "CREATE TABLE L (G TEXT, DESCRIPCION TEXT, IMPORTE REAL, CANTIDAD REAL)")};
        for (const QString& f : filas)
            s << QStringLiteral("INSERT INTO L VALUES (%1)").arg(f);
        pruebas::CrearBase(carpeta, QStringLiteral("FIJO"), s);
        cn = ado::Connection::Crear();
        cn->Open(pruebas::CadenaLocal(QStringLiteral("FIJO")));
        QFile f(carpeta.Archivo(QStringLiteral("Fijo.plantilla")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plantilla.toUtf8());
    }
    std::shared_ptr<DocumentoReporte> Correr() {
        MotorReporte m;
        m.FijarCarpetaPlantillas(carpeta.Ruta());
        m.FijarArchivoReporte(QStringLiteral("FIJO"));
        m.FijarConexion(cn);
        m.FijarEstricto(true);
        m.Ejecutar();
        auto d = m.Documento();
        while (d->Avanzar(10)) {
        }
        return d;
    }
};

const char* kPorGrupo = R"(
[fuentes]
L = L
[grupos]
grupo = {L.G}
[detalle]
mostrar = %1
texto = {L.DESCRIPCION}
etiqueta = 'Descripción'
[columnas]
importe = 'Importe' | {L.IMPORTE} | importe | 80
)";

// The amounts of a role's texts on the first page, in order.
QStringList Importes(const PaginaDibujo& p, RolDibujo rol) {
    QStringList r;
    for (int i = 0; i < p.CantidadTextos(); ++i)
        if (p.Rol(i) == rol && (p.Estilo(i).alineacion & Qt::AlignRight))
            r << p.Texto(i).toString();
    return r;
}

} // namespace

TEST(Totales, SumaExactaRedondeadaUnaVezAunqueLasLineasDiganOtraCosa) {
    // G10: 1.004 three times prints 1,00 a line and totals 3,01 (3,00 by the lines); G11: two
    // lines of 0.125 print 0,13 each and total 0,25; G12: 0.004 prints 0,00. The grand total
    // is 3,27 (3,26 by the printed group totals).
    const QStringList filas{"'G10', 'a', 1.004, 1", "'G10', 'b', 1.004, 1", "'G10', 'c', 1.004, 1",
                            "'G11', 'd', 0.125, 1", "'G11', 'e', 0.125, 1", "'G12', 'f', 0.004, 1"};
    struct Caso {
        const char* detalle;
        QStringList detalles, grupos;
    } casos[] = {
        {"true", {"1,00", "1,00", "1,00", "0,13", "0,13", "0,00"}, {"3,01", "0,25", "0,00"}},
        {"false", {}, {"3,01", "0,25", "0,00"}},
    };
    for (const auto& c : casos) {
        Fixture f(filas, QString::fromUtf8(kPorGrupo).arg(QLatin1String(c.detalle)));
        auto doc = f.Correr();
        const PaginaDibujo& p = doc->Pagina(0);
        EXPECT_EQ(Importes(p, RolDibujo::Detalle), c.detalles) << c.detalle;
        EXPECT_EQ(Importes(p, RolDibujo::TotalGrupo), c.grupos) << c.detalle;
        EXPECT_EQ(Importes(p, RolDibujo::TotalGeneral), QStringList{"3,27"}) << c.detalle;
        // The spreadsheet export carries the same figures.
        const auto exportadas = doc->Filas();
        EXPECT_DOUBLE_EQ(exportadas.back().celdas.back().valor.toDouble(), 3.27);
    }
}
