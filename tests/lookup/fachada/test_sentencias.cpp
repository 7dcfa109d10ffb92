// The statement of each route as a table of cases, each also run on the demo company.
#include "ApoyoFachada.h"
#include "lookup/SentenciasConsulta.h"

#include <functional>

using namespace consultas;

namespace {

MascaraConsulta Mascara(const QString& tabla, const QString& columnas,
                        const QString& condicion = QString()) {
    return MascaraConsulta{QStringLiteral("T"), tabla, columnas, condicion};
}

TEST(SentenciasConsulta, SoloUnTextoQueEmpiezaConSelectEsUnaSentencia) {
    EXPECT_TRUE(EsSentencia(QStringLiteral("SELECT a FROM t")));
    EXPECT_TRUE(EsSentencia(QStringLiteral("  select\ta from t")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("V_TA_SELECCION")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("SELECTOS")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("SELECT")));
    EXPECT_FALSE(EsSentencia(QStringLiteral("EXEC x 'SELECT 1'")));
}

TEST(SentenciasConsulta, NombresDeTabla) {
    for (const char* bueno : {"VT_CLIENTES", "dbo.V_TA_RUBROS", "[MA_CAMIONES]", "@Admin_V_X"})
        EXPECT_TRUE(EsNombreTabla(QString::fromLatin1(bueno))) << bueno;
    for (const char* malo : {"", "VT_CLIENTES; DROP TABLE X", "A B", "T--", "T'"})
        EXPECT_FALSE(EsNombreTabla(QString::fromLatin1(malo))) << malo;
}

TEST(SentenciasConsulta, CondicionEnvuelta) {
    const std::pair<const char*, const char*> casos[] = {
        {"", ""},           {"x", "x"},       {" x ", " x "},       {"(a=1)", "(a=1)"},
        {"a=1", " (a=1) "}, {"ab", " (ab) "}, {" (a)", " ( (a)) "},
    };
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(EnvolverCondicion(QString::fromLatin1(entrada)), QString::fromLatin1(salida))
            << entrada;
}

TEST(SentenciasConsulta, LimiteDeFilas) {
    const std::pair<const char*, int> casos[] = {
        {"", 1000},   {" ", 1000}, {"0", 1000}, {"abc", 1000}, {"-5", 1000},  {"0.4", 1000},
        {"250", 250}, {" 75", 75}, {"2.5", 2},  {"3.5", 4},    {"12abc", 12}, {"1", 1},
    };
    for (const auto& [texto, filas] : casos)
        EXPECT_EQ(LimiteFilas(QString::fromLatin1(texto)), filas) << texto;
}

TEST(SentenciasConsulta, SondeoTomaLosCamposAlReves) {
    QString campo;
    EXPECT_EQ(ColumnasSondeo(QStringLiteral("V_X"),
                             {QStringLiteral("ID"), QStringLiteral("CODIGO"),
                              QStringLiteral("DESCRIPCION"), QStringLiteral("PRECIO")},
                             campo),
              QStringLiteral("PRECIO,DESCRIPCION,CODIGO,"));
    EXPECT_EQ(campo, QStringLiteral("DESCRIPCION"));

    campo = QStringLiteral("PROPIO");
    EXPECT_EQ(ColumnasSondeo(QStringLiteral("v_mv_mutuales"),
                             {QStringLiteral("CODIGO"), QStringLiteral("Id"),
                              QStringLiteral("FECHAHORA_GRABACION")},
                             campo),
              QStringLiteral("FECHAHORA_GRABACION,Id,CODIGO,"));
    EXPECT_EQ(campo, QStringLiteral("FECHAHORA_GRABACION"));

    campo = QStringLiteral("PROPIO");
    EXPECT_EQ(ColumnasSondeo(QStringLiteral("V_X"), {}, campo), QString());
    EXPECT_EQ(campo, QStringLiteral("PROPIO"));
}

TEST(SentenciasConsulta, MascaraDeUnaColumnaPideConfigurar) {
    const SentenciaConsulta s =
        SentenciaMascara(Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("|DESCRIPCION|")),
                         1000, QString(), QString());
    EXPECT_TRUE(s.faltaConfigurar);
    EXPECT_TRUE(s.texto.isEmpty());
    const SentenciaConsulta vacia = SentenciaMascara(
        Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("   ")), 1000, QString(), QString());
    EXPECT_TRUE(vacia.faltaConfigurar);
}

// One case: the statement a route builds, the search column it settles on and the rows the
// statement gives on the demo company (-1: the statement is not meant to run).
struct Caso {
    const char* nombre;
    std::function<SentenciaConsulta()> construir;
    QString sentencia;
    QString campo;
    std::function<long()> filas;
};

long Fijas(long n) {
    return n;
}

TEST(SentenciasConsulta, VectoresDeCadaRutaSobreLaDemo) {
    const QString sinCampo;
    const Caso casos[] = {
        {"mascara de clientes por defecto",
         [] {
             return SentenciaMascara(Mascara(QStringLiteral("VT_CLIENTES"),
                                             QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|")),
                                     1000, QString(), QString());
         },
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  "
                        "with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"),
         QStringLiteral("RAZON_SOCIAL"),
         [] {
             return apoyo::Leer(
                        QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 0"))
                 .toLongLong();
         }},
        {"mascara de clientes con el where del llamador",
         [] {
             return SentenciaMascara(Mascara(QStringLiteral("VT_CLIENTES"),
                                             QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|")),
                                     1000, QString(),
                                     EnvolverCondicion(QStringLiteral("Dada_De_Baja = 1")));
         },
         QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  "
                        "with(nolock)  WHERE  (Dada_De_Baja = 1)  ORDER BY RAZON_SOCIAL"),
         QStringLiteral("RAZON_SOCIAL"),
         [] {
             return apoyo::Leer(
                        QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 1"))
                 .toLongLong();
         }},
        {"mascara de articulos",
         [] {
             return SentenciaMascara(Mascara(QStringLiteral("v_ma_articulos"),
                                             QStringLiteral("|DESCRIPCION|IDARTICULO|")),
                                     50, QString(), QString());
         },
         QStringLiteral("SELECT TOP 50 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  "
                        "WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"), [] { return Fijas(50); }},
        {"mascara de articulos con condicion propia",
         [] {
             return SentenciaMascara(Mascara(QStringLiteral("V_MA_ARTICULOS"),
                                             QStringLiteral("|DESCRIPCION|IDARTICULO|"),
                                             QStringLiteral("IDRUBRO = '0001'")),
                                     1000, QString(), EnvolverCondicion(QStringLiteral("x=1")));
         },
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  "
                        "with(nolock)  WHERE IDRUBRO = '0001' ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"),
         [] {
             return apoyo::Leer(
                        QStringLiteral("SELECT COUNT(*) FROM MA_ARTICULOS WHERE IDRUBRO = '0001'"))
                 .toLongLong();
         }},
        {"mascara de una columna con campo de busqueda",
         [] {
             return SentenciaMascara(
                 Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("|DESCRIPCION|")), 1000,
                 QStringLiteral("DESCRIPCION"), QString());
         },
         QStringLiteral(
             "SELECT TOP 1000 DESCRIPCION FROM V_TA_RUBROS  with(nolock)  ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"), [] { return Fijas(10); }},
        {"mascara que empieza con dos barras",
         [] {
             return SentenciaMascara(
                 Mascara(QStringLiteral("V_TA_RUBROS"), QStringLiteral("||DESCRIPCION|IDRUBRO|")),
                 1000, QString(), QString());
         },
         QStringLiteral("SELECT TOP 1000 ,DESCRIPCION,IDRUBRO FROM V_TA_RUBROS with(nolock) "),
         sinCampo, [] { return Fijas(-1); }},
        {"automatica con columnas fijas",
         [] {
             return SentenciaAutomatica(QStringLiteral("V_TA_STATUS"), 1000,
                                        ColumnasFijasDe(QStringLiteral("v_ta_status"))->columnas,
                                        QStringLiteral("CodigoEstado"), QString());
         },
         QStringLiteral("SELECT TOP 1000 Descripcion,Tipo,CodigoEstado FROM V_TA_STATUS  ORDER BY "
                        "CodigoEstado"),
         QStringLiteral("CodigoEstado"),
         [] { return apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM TA_STATUS")).toLongLong(); }},
        {"automatica por sondeo de rubros",
         [] {
             QString campo;
             const QString columnas =
                 ColumnasSondeo(QStringLiteral("V_TA_RUBROS"),
                                {QStringLiteral("IDRUBRO"), QStringLiteral("DESCRIPCION")}, campo);
             return SentenciaAutomatica(QStringLiteral("V_TA_RUBROS"), 1000, columnas, campo,
                                        EnvolverCondicion(QStringLiteral("IDRUBRO < '0005'")));
         },
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRUBRO FROM V_TA_RUBROS WHERE   (IDRUBRO < "
                        "'0005')  ORDER BY DESCRIPCION"),
         QStringLiteral("DESCRIPCION"), [] { return Fijas(4); }},
        {"automatica sin campos ni campo de busqueda",
         [] {
             return SentenciaAutomatica(QStringLiteral("V_TA_RUBROS"), 1000, QString(), QString(),
                                        QString());
         },
         QStringLiteral("SELECT TOP 1000  *  FROM V_TA_RUBROS "), sinCampo,
         [] { return Fijas(10); }},
        {"sentencia dada con orden y where",
         [] {
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("select IDRUBRO, DESCRIPCION from V_TA_RUBROS "
                                              "order by IDRUBRO"),
                               EnvolverCondicion(QStringLiteral("IDRUBRO > '0007'"))),
                 QString(), false};
         },
         QStringLiteral("select IDRUBRO, DESCRIPCION from V_TA_RUBROS WHERE (IDRUBRO > '0007') "
                        "order by IDRUBRO"),
         sinCampo, [] { return Fijas(3); }},
        {"sentencia dada con su propio where y un OR",
         [] {
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE IDRUBRO = "
                                              "'0001' OR IDRUBRO = '0002' ORDER BY IDRUBRO"),
                               QStringLiteral("(IDRUBRO = '0002')")),
                 QString(), false};
         },
         QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE (IDRUBRO = '0001' OR IDRUBRO = "
                        "'0002') AND (IDRUBRO = '0002') ORDER BY IDRUBRO"),
         sinCampo, [] { return Fijas(1); }},
        {"sentencia dada de articulos con un where corto",
         [] {
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT IDARTICULO FROM v_ma_articulos"),
                               EnvolverCondicion(QStringLiteral("1"))),
                 QString(), false};
         },
         QStringLiteral("SELECT IDARTICULO FROM VT_MA_ARTICULOS WHERE 1"), sinCampo,
         [] {
             return apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM MA_ARTICULOS")).toLongLong();
         }},
        {"sentencia dada con subconsulta ordenada y agrupada",
         [] {
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT NIVEL, COUNT(*) FROM V_TA_FAMILIAS WHERE "
                                              "IDFAMILIA IN (SELECT IDFAMILIA FROM TA_FAMILIAS "
                                              "ORDER BY IDFAMILIA) GROUP BY NIVEL ORDER BY NIVEL"),
                               EnvolverCondicion(QStringLiteral("NIVEL < 3"))),
                 QString(), false};
         },
         QStringLiteral("SELECT NIVEL, COUNT(*) FROM V_TA_FAMILIAS WHERE (IDFAMILIA IN (SELECT "
                        "IDFAMILIA FROM TA_FAMILIAS ORDER BY IDFAMILIA)) AND (NIVEL < 3) GROUP BY "
                        "NIVEL ORDER BY NIVEL"),
         sinCampo, [] { return Fijas(2); }},
        {"sentencia dada con 'order by' dentro de un literal",
         [] {
             return SentenciaConsulta{
                 SentenciaDada(QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE DESCRIPCION "
                                              "<> 'x order by y'"),
                               QStringLiteral("WHERE IDRUBRO = '0001'")),
                 QString(), false};
         },
         QStringLiteral("SELECT IDRUBRO FROM V_TA_RUBROS WHERE (DESCRIPCION <> 'x order by y') "
                        "AND IDRUBRO = '0001'"),
         sinCampo, [] { return Fijas(1); }},
    };
    apoyo::AbrirDemo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const SentenciaConsulta s = c.construir();
        EXPECT_FALSE(s.faltaConfigurar);
        EXPECT_EQ(s.texto, c.sentencia);
        EXPECT_EQ(s.campoBusqueda, c.campo);
        const long esperadas = c.filas();
        if (esperadas >= 0) {
            EXPECT_GT(esperadas, 0);
            EXPECT_EQ(apoyo::ContarFilas(s.texto), esperadas);
        }
    }
}

} // namespace
