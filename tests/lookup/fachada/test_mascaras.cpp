// The mask file read byte by byte: the default records, padding, damaged bytes, a trailing
// fragment and files that cannot be read.
#include "ApoyoFachada.h"
#include "lookup/LecturaMascaras.h"
#include "tests/comun/DiscoPequeno.h"

#include <QDir>
#include <QTemporaryDir>

using namespace consultas;

namespace {

class Mascaras : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString Ruta() const { return dir_.filePath(QStringLiteral("consultas.qvx")); }
};

TEST_F(Mascaras, LosRegistrosPorDefectoSeLeenDeVuelta) {
    const QByteArray bytes = apoyo::MascarasPorDefecto();
    ASSERT_EQ(bytes.size(), 13222);
    apoyo::Escribir(Ruta(), bytes);
    const auto mascaras = LeerMascaras(Ruta());
    ASSERT_EQ(mascaras.size(), 11u);
    EXPECT_EQ(mascaras[0].titulo, QStringLiteral("ARTICULOS"));
    EXPECT_EQ(mascaras[0].tabla, QStringLiteral("V_MA_ARTICULOS"));
    EXPECT_EQ(mascaras[1].columnas, QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"));
    EXPECT_EQ(mascaras[8].tabla, QStringLiteral("V_TA_Tareas"));
    for (const auto& m : mascaras)
        EXPECT_TRUE(m.condicion.isEmpty()) << m.tabla.toStdString();

    // Found by name, trimmed and without regard to case.
    const auto tareas = BuscarMascara(Ruta(), QStringLiteral(" v_ta_tareas "));
    ASSERT_TRUE(tareas.has_value());
    EXPECT_EQ(tareas->titulo, QStringLiteral("TAREAS"));
    EXPECT_FALSE(BuscarMascara(Ruta(), QStringLiteral("V_TA_RUBROS")).has_value());
}

TEST_F(Mascaras, ElPrimerRegistroDeUnaTablaGana) {
    apoyo::Escribir(Ruta(), apoyo::Registro("UNO", "VT_CLIENTES", "|A|B|") +
                                apoyo::Registro("DOS", "vt_clientes", "|C|D|"));
    EXPECT_EQ(BuscarMascara(Ruta(), QStringLiteral("VT_CLIENTES"))->titulo, QStringLiteral("UNO"));
}

TEST_F(Mascaras, BytesNulosY0xFFSeQuitanDeTablaYCondicion) {
    QByteArray r = apoyo::Registro("T", "VT_CLIENTES", "|A|B|", "Dada_De_Baja = 0");
    // A damaged record: NUL padding in the table, 0xFF bytes around the condition.
    for (int i = 111; i < 200; ++i)
        r[i] = '\0';
    r[716] = '\xFF';
    r[1199] = '\xFF';
    const MascaraConsulta m = DecodificarMascara(r);
    EXPECT_EQ(m.tabla, QStringLiteral("VT_CLIENTES"));
    EXPECT_EQ(m.condicion, QStringLiteral("Dada_De_Baja = 0"));

    // Single-byte Windows text.
    const MascaraConsulta acentos =
        DecodificarMascara(apoyo::Registro("A\xD1O", "V_TA_A\xD1OS", "|A\xD1O|"));
    EXPECT_EQ(acentos.titulo, QStringLiteral("AÑO"));
    EXPECT_EQ(acentos.tabla, QStringLiteral("V_TA_AÑOS"));
}

TEST_F(Mascaras, UnFragmentoFinalSeLeeComoRegistroIncompleto) {
    const QByteArray fragmento = apoyo::Registro("FRAG", "V_TA_FRAG", "|X|Y|").left(250);
    apoyo::Escribir(Ruta(), apoyo::Registro("A", "V_TA_A", "|A|B|") + fragmento);
    const auto mascaras = LeerMascaras(Ruta());
    ASSERT_EQ(mascaras.size(), 2u);
    EXPECT_EQ(mascaras[1].tabla, QStringLiteral("V_TA_FRAG"));
    EXPECT_EQ(mascaras[1].columnas, QStringLiteral("|X|Y|"));
    EXPECT_TRUE(mascaras[1].condicion.isEmpty());

    // A fragment that ends inside the title has no table.
    apoyo::Escribir(Ruta(), apoyo::Registro("A", "V_TA_A", "|A|B|") + QByteArray("TITULO"));
    ASSERT_EQ(LeerMascaras(Ruta()).size(), 2u);
    EXPECT_TRUE(LeerMascaras(Ruta())[1].tabla.isEmpty());
}

TEST_F(Mascaras, ArchivosQueNoSePuedenLeerNoTienenRegistros) {
    EXPECT_TRUE(LeerMascaras(Ruta()).empty()); // missing
    EXPECT_TRUE(LeerMascaras(QString()).empty());
    apoyo::Escribir(Ruta(), QByteArray());
    EXPECT_TRUE(LeerMascaras(Ruta()).empty()); // empty
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("carpeta.qvx")));
    EXPECT_TRUE(LeerMascaras(dir_.filePath(QStringLiteral("carpeta.qvx"))).empty());
    // A device that never ends is not a file: the read does not start.
    EXPECT_TRUE(LeerMascaras(QStringLiteral("/dev/zero")).empty());
    // A FIFO or a link planted where the file is: nothing waits on a writer, nothing is followed.
    const QString fifo = dir_.filePath(QStringLiteral("fifo.qvx"));
    ASSERT_TRUE(pruebas::CrearFifo(fifo));
    EXPECT_TRUE(LeerMascaras(fifo).empty());
    EXPECT_FALSE(BuscarMascara(fifo, QStringLiteral("V_TA_A")).has_value());
    apoyo::Escribir(Ruta(), apoyo::Registro("A", "V_TA_A", "|A|B|"));
    const QString enlace = dir_.filePath(QStringLiteral("enlace.qvx"));
    ASSERT_TRUE(pruebas::CrearEnlace(Ruta(), enlace));
    EXPECT_TRUE(LeerMascaras(enlace).empty());
}

} // namespace
