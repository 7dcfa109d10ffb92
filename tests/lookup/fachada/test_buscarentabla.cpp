// The lookup by table name: the suite's column conventions, and the lookup it opens on the
// demo company through the facade.
#include "ApoyoFachada.h"
#include "core/BuscarEnTabla.h"

namespace {

using apoyo::FachadaGuionada;

// Each case seeds the three columns with "d", "c" and "e", so a table with no convention shows up
// as left untouched, as with "[MA_OTRA]", "MV_OTRA" and "XX_NINGUNA". An expected empty extra
// means the convention clears that column. Lower-case names get the same columns as upper-case
// ones. "[ma_ca" and "mv_pro" expect the same columns as "[MA_CAMIONES]" and "MV_PROYECTOS", so a
// partial name is enough for a match.
TEST(ColumnasDeTabla, ConvencionesDeLaSuite) {
    struct {
        const char* tabla;
        const char* desc;
        const char* codigo;
        // The expected third output column; an empty string means the convention blanks it rather
        // than keeping the seeded "e".
        const char* extra;
    } casos[] = {
        {"vt_clientes", "Razon_Social", "Codigo", ""},
        {"v_ta_rubros", "DESCRIPCION", "IDRubro", ""},
        {"V_TA_Bancos", "DESCRIPCION", "IDBanco", ""},
        {"V_TA_Unidad", "DESCRIPCION", "IDUnidad", ""},
        {"V_TA_MotivoVta", "DESCRIPCION", "IDMotivoVta", ""},
        {"V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
        {"V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"P_TA_IDIOMAS", "Descripcion", "IDIDIOMA", ""},
        {"P_TA_TITULOs", "Descripcion", "IDTITULO", ""},
        {"P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
        {"P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"v_ma_articulos", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"MA_CHOFERES", "APELLIDO", "CODIGO", "NOMBRES"},
        {"p_ta_grupos", "Descripcion", "IDGrupo", ""},
        {"V_TA_VENDEDORES", "NOMBRE", "idvendedor", "NOMBRE"},
        {"MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO", "PATENTE", "MODELO"},
        {"TA_USUARIOS", "NOMBRE", "NOMBRE", ""},
        {"TA_OTRA", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"ta_codigospostales", "LOCALIDAD", "cp", "LOCALIDAD"},
        {"MA_PROVEEDORES", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_CLIENTES", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"MA_OTRA", "Descripcion", "Codigo", "Descripcion"},
        {"[MA_CAMIONES]", "nombre", "Codigo", "nombre"},
        {"[ma_ca", "nombre", "Codigo", "nombre"},
        {"[MA_OTRA]", "d", "c", "e"},
        {"MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
        {"mv_pro", "ASUNTO", "ID", "ASUNTO"},
        {"MV_OTRA", "d", "c", "e"},
        {"XX_NINGUNA", "d", "c", "e"},
    };
    // The name is an in-out parameter, so each case also checks that these tables keep the name
    // they were given.
    for (const auto& c : casos) {
        QString tabla = QString::fromLatin1(c.tabla);
        QString d = QStringLiteral("d"), cod = QStringLiteral("c"), e = QStringLiteral("e");
        ColumnasDeTabla(tabla, d, cod, e);
        EXPECT_EQ(tabla, QString::fromLatin1(c.tabla));
        EXPECT_EQ(d, QString::fromLatin1(c.desc)) << c.tabla;
        EXPECT_EQ(cod, QString::fromLatin1(c.codigo)) << c.tabla;
        EXPECT_EQ(e, QString::fromLatin1(c.extra)) << c.tabla;
    }
    // These two names are rewritten in place to one table. Their columns start empty here, so the
    // description and code are set by the rewrite and not kept from a seed.
    for (const char* renombrada : {"ta_comprobantes", "V_TA_CPTE"}) {
        QString tabla = QString::fromLatin1(renombrada), d, cod, e;
        ColumnasDeTabla(tabla, d, cod, e);
        EXPECT_EQ(tabla, QStringLiteral("VT_TA_Cpte"));
        EXPECT_EQ(d, QStringLiteral("Descripcion"));
        EXPECT_EQ(cod, QStringLiteral("Codigo"));
    }
}

// Every list dialog in these tests is answered with the first row of the statement it receives,
// unless a test replaces the answer.
class BuscarEnTablaDemo : public FachadaGuionada {
protected:
    void SetUp() override {
        FachadaGuionada::SetUp();
        responderLista_ = PrimeraFila;
    }
};

// V_TA_TipoArticulo gets the plain statement without TOP, hint or ORDER BY, trailing blank
// included. The code has to match the first row of exactly that statement.
TEST_F(BuscarEnTablaDemo, MarcaPorSuSentenciaOpcional) {
    QString tabla = QStringLiteral("V_TA_TipoArticulo"), d, cod, e;
    BuscarEnTabla(tabla, d, cod, e);
    ASSERT_EQ(listas_.size(), 1u);
    EXPECT_EQ(listas_[0].sql, QStringLiteral("select DESCRIPCION,IDTIPO from V_TA_TipoArticulo "));
    EXPECT_EQ(listas_[0].CampoDevuelto, QStringLiteral("IDTIPO"));
    // The demo company has 16 article types, so a wrong statement shows up as a wrong count even
    // if it still opens.
    EXPECT_EQ(apoyo::ContarFilas(listas_[0].sql), 16);
    // Wrapping the dialog's statement in a derived table reads the same first row that PrimeraFila
    // handed back, so both sides use the same order.
    EXPECT_EQ(cod, apoyo::Leer(QStringLiteral("SELECT IDTIPO FROM (") + listas_[0].sql +
                               QStringLiteral(") x"))
                       .toString());
    EXPECT_FALSE(cod.isEmpty());
    // The convention for this table leaves the extra column empty, and no extra column was asked
    // of the dialog.
    EXPECT_TRUE(e.isEmpty());
    EXPECT_TRUE(LibConsultas().CampoDevuelto.isEmpty());
}

// The default mask record for VENDEDORES gives the TOP, nolock and ORDER BY form. The convention's
// extra column NOMBRE is requested as a returned column, so e receives the chosen row's name.
TEST_F(BuscarEnTablaDemo, VendedorConSuValorExtra) {
    QString tabla = QStringLiteral("V_TA_VENDEDORES"), d, cod, e;
    BuscarEnTabla(tabla, d, cod, e);
    ASSERT_EQ(listas_.size(), 1u);
    EXPECT_EQ(listas_[0].sql, QStringLiteral("SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM "
                                             "V_TA_VENDEDORES  with(nolock)  ORDER BY NOMBRE"));
    EXPECT_EQ(listas_[0].CmpsDevueltos, QStringList{QStringLiteral("NOMBRE")});
    // The dialog statement sorts by NOMBRE, so its first row holds the first name in that order.
    const QString nombre = apoyo::Leer(QStringLiteral("SELECT NOMBRE FROM V_TA_VENDEDORES "
                                                      "ORDER BY NOMBRE"))
                               .toString();
    EXPECT_EQ(e, nombre);
    EXPECT_EQ(cod, apoyo::Leer(QStringLiteral("SELECT idvendedor FROM V_TA_VENDEDORES WHERE "
                                              "NOMBRE = '") +
                               nombre + QStringLiteral("'"))
                       .toString());
    EXPECT_TRUE(LibConsultas().CmpsDevueltos.isEmpty()); // nothing accumulates
}

// The mask file now holds only an unrelated record, so VT_CLIENTES falls back to the plain select.
// Its code column comes out as CODIGO, not the convention's "Codigo".
TEST_F(BuscarEnTablaDemo, ClientesSinRegistroDeMascaraUsanLaSentenciaDeRespaldo) {
    apoyo::Escribir(rutaMascaras_, apoyo::Registro("OTRA", "V_TA_OTRA", "|A|B|"));
    QString tabla = QStringLiteral("VT_CLIENTES"), d, cod, e;
    BuscarEnTabla(tabla, d, cod, e);
    ASSERT_EQ(listas_.size(), 1u);
    EXPECT_EQ(listas_[0].sql, QStringLiteral("select Razon_Social,CODIGO from VT_CLIENTES "));
    EXPECT_FALSE(cod.isEmpty());
}

// With no answer set, the fixture's hook answers Cancelar. The dialog is still shown once, and
// both outputs come back empty.
TEST_F(BuscarEnTablaDemo, CancelarDevuelveVacio) {
    responderLista_ = nullptr;
    QString tabla = QStringLiteral("V_TA_VENDEDORES"), d, cod, e;
    BuscarEnTabla(tabla, d, cod, e);
    EXPECT_EQ(listas_.size(), 1u);
    EXPECT_TRUE(cod.isEmpty());
    EXPECT_TRUE(e.isEmpty());
}

TEST_F(BuscarEnTablaDemo, SinArchivoDeMascaras) {
    QFile::remove(rutaMascaras_);
    // Nothing looked up: no code (not the code column's name).
    QString tabla = QStringLiteral("v_ta_rubros"), d, cod, e;
    // With the last argument false and no mask file, no dialog opens. The description column is
    // still filled by the convention.
    BuscarEnTabla(tabla, d, cod, e, false);
    EXPECT_TRUE(listas_.empty());
    EXPECT_EQ(d, QStringLiteral("DESCRIPCION"));
    EXPECT_TRUE(cod.isEmpty());
    EXPECT_TRUE(e.isEmpty());

    // Direct: the plain statement as a given statement.
    BuscarEnTabla(tabla, d, cod, e, true);
    ASSERT_EQ(listas_.size(), 1u);
    EXPECT_EQ(listas_[0].sql, QStringLiteral("select DESCRIPCION,IDRubro from v_ta_rubros "));
    // The demo company has 10 rubros; the same count is checked again at the end of the next test.
    EXPECT_EQ(apoyo::ContarFilas(listas_[0].sql), 10);
    EXPECT_FALSE(cod.isEmpty());
}

// Nothing reaches the database, and the operator reads why.
TEST_F(BuscarEnTablaDemo, NombresQueNoSonNombresNoSeConsultan) {
    // One name appends a second statement and the other a comment marker. Each must be refused
    // with a warning quoting the name, and each clears the code seeded with "X".
    for (const char* mala : {"V_TA_RUBROS; DELETE FROM TA_RUBROS", "V_TA_RUBROS --"}) {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("no es un nombre de tabla"), plataforma::vbOK);
        QString tabla = QString::fromLatin1(mala), d, cod = QStringLiteral("X"), e;
        BuscarEnTabla(tabla, d, cod, e, true);
        EXPECT_TRUE(cod.isEmpty());
        EXPECT_TRUE(avisos.Vistos()[0].texto.contains(QString::fromLatin1(mala)));
    }
    // XX_NINGUNA has no convention, so the given "A B" and "C" pass through as columns. They are
    // refused, and the warning shows them joined by a comma.
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("\"A B,C\" de la tabla XX_NINGUNA no son nombres de columna"),
                   plataforma::vbOK);
    QString tabla = QStringLiteral("XX_NINGUNA"), d = QStringLiteral("A B"),
            cod = QStringLiteral("C"), e;
    BuscarEnTabla(tabla, d, cod, e, true);
    // listas_ covers all three calls above, so no refused name or column reached a dialog.
    EXPECT_TRUE(listas_.empty());
    EXPECT_TRUE(cod.isEmpty());
    // TA_RUBROS still holds its 10 rows, so the appended DELETE never ran.
    EXPECT_EQ(apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM TA_RUBROS")).toLongLong(), 10);
}

} // namespace
