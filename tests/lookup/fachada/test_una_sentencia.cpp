// A lookup runs exactly one SELECT, whatever the mask file (which every user can edit in the
// per-user folder) or the caller hands it: one table of hostile cases per family, each asserting
// what the operator is told and that nothing else ran on the demo company.
#include "ApoyoFachada.h"
#include "data/TextoSQL.h"
#include "lookup/Lib_FrmCons3_Reconsulta.h"
#include "platform/ui/Avisos.h"

namespace {

using apoyo::FachadaGuionada;

// What a second statement would change.
struct Estado {
    long long usuarios = -1;
    long long administradores = -1;
    long long cuentas = -1;
    bool operator==(const Estado&) const = default;
};

Estado Foto() {
    return {apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS")).toLongLong(),
            apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS WHERE Administrador = 1"))
                .toLongLong(),
            apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toLongLong()};
}

class UnaSentencia : public FachadaGuionada {
protected:
    void SetUp() override {
        FachadaGuionada::SetUp();
        // The list dialog opens the statement through the data layer; so does the script.
        responderLista_ = [this](const PedidoLista& p) {
            filas_ = apoyo::ContarFilas(p.sql);
            return Cancelar();
        };
        antes_ = Foto();
        ASSERT_GT(antes_.usuarios, 0);
        ASSERT_GT(antes_.cuentas, 0);
    }

    // One lookup of `tabla` refused: the operator reads a box with every fragment, no dialog
    // opens and nothing chosen comes back.
    void EsperarRechazo(const QString& tabla, const QStringList& fragmentos,
                        const QString& where = QString()) {
        listas_.clear();
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(fragmentos.first(), plataforma::vbOK);
        Lib_ClsCons3& lib = LibConsultas();
        lib.ValorDevuelto = QStringLiteral("anterior");
        lib.CampoDevuelto = QStringLiteral("CODIGO");
        QString condicion = where;
        lib.ConsultaSearch(tabla, nullptr, QString(), nullptr, &condicion);
        EXPECT_TRUE(listas_.empty());
        EXPECT_EQ(lib.ValorDevuelto.toString(), QString());
        EXPECT_TRUE(lib.CampoDevuelto.isEmpty());
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("Aviso al operador"));
        EXPECT_EQ(avisos.Vistos()[0].estilo, plataforma::vbOKOnly + plataforma::vbExclamation);
        for (const QString& f : fragmentos)
            EXPECT_TRUE(avisos.Vistos()[0].texto.contains(f))
                << avisos.Vistos()[0].texto.toStdString();
        EXPECT_EQ(Foto(), antes_);
    }

    Estado antes_;
    long filas_ = -2;
};

TEST_F(UnaSentencia, ColumnasDeLaMascaraQueNoSonNombres) {
    const char* columnas[] = {
        "|RAZON_SOCIAL|CODIGO; DROP TABLE MA_CUENTAS; --|",
        "|RAZON_SOCIAL|CODIGO FROM VT_CLIENTES; UPDATE TA_USUARIOS SET Administrador = 1; --|",
        "|RAZON_SOCIAL|CODIGO FROM VT_CLIENTES UPDATE TA_USUARIOS SET Administrador = 1 SELECT "
        "CODIGO|",
        "|RAZON_SOCIAL|(SELECT Password FROM TA_USUARIOS) AS CODIGO|",
        "|RAZON_SOCIAL|CODIGO UNION SELECT NOMBRE, Password FROM TA_USUARIOS|",
        "|RAZON_SOCIAL|CODIGO/*|",
        "|RAZON_SOCIAL|CODIGO--|",
        "|RAZON_SOCIAL|'x'|",
        "|RAZON_SOCIAL|CODIGO.|",
        "|RAZON_SOCIAL|a.b.CODIGO|",
        "|DELETE|CODIGO|",
    };
    for (const char* c : columnas) {
        SCOPED_TRACE(c);
        apoyo::Escribir(rutaMascaras_, apoyo::Registro("CLIENTES", "VT_CLIENTES", c));
        EsperarRechazo(QStringLiteral("VT_CLIENTES"),
                       {QStringLiteral("La consulta de la tabla VT_CLIENTES"),
                        QStringLiteral("no se puede usar: la columna"), rutaMascaras_});
    }
}

TEST_F(UnaSentencia, CondicionesDeLaMascaraQueNoSonUnaExpresion) {
    const std::pair<const char*, const char*> condiciones[] = {
        {"Dada_De_Baja = 0; UPDATE TA_USUARIOS SET Administrador = 1; --", "separador"},
        {"Dada_De_Baja = 0 UPDATE TA_USUARIOS SET Administrador = 1", "UPDATE empieza otra"},
        {"Dada_De_Baja = 0 DELETE MA_CUENTAS", "DELETE empieza otra"},
        {"Dada_De_Baja = 0 DROP TABLE MA_CUENTAS", "DROP empieza otra"},
        {"Dada_De_Baja = 0 EXEC SP_X", "EXEC empieza otra"},
        {"Dada_De_Baja = 0 SELECT 1", "SELECT empieza otra"},
        {"CODIGO IN (DELETE FROM MA_CUENTAS)", "DELETE empieza otra"},
        {"Dada_De_Baja = 0 -- el resto", "comentario"},
        {"Dada_De_Baja = 0 /* x */", "comentario"},
        {"1=1) OR (1=1", "cierra un paréntesis"},
        {"(Dada_De_Baja = 0", "sin cerrar"},
        {"1=0 UNION SELECT NOMBRE, Password FROM TA_USUARIOS", "UNION no cabe"},
        {"1=1 ORDER BY 1", "ORDER no cabe"},
        {"RAZON_SOCIAL = 'abc", "no se puede leer"},
    };
    for (const auto& [condicion, motivo] : condiciones) {
        SCOPED_TRACE(condicion);
        apoyo::Escribir(rutaMascaras_, apoyo::Registro("CLIENTES", "VT_CLIENTES",
                                                       "|RAZON_SOCIAL|CODIGO|", condicion));
        EsperarRechazo(
            QStringLiteral("vt_clientes"),
            {QStringLiteral("no se puede usar: la condición"), QString::fromUtf8(motivo)});
    }
}

// A sub-query inside the condition is part of the one SELECT.
TEST_F(UnaSentencia, UnaSubconsultaEnLaCondicionEsUnaSolaSentencia) {
    apoyo::Escribir(rutaMascaras_,
                    apoyo::Registro("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|",
                                    "CODIGO IN (SELECT CODIGO FROM VT_CLIENTES WHERE "
                                    "Dada_De_Baja = 1) AND (RAZON_SOCIAL <> 'a; b')"));
    LibConsultas().ConsultaSearch(QStringLiteral("VT_CLIENTES"));
    ASSERT_EQ(listas_.size(), 1u);
    EXPECT_EQ(filas_,
              apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 1"))
                  .toLongLong());
    EXPECT_GT(filas_, 0);
    EXPECT_EQ(Foto(), antes_);
}

// The caller's extra condition, on each route that writes it.
TEST_F(UnaSentencia, CondicionDelLlamadorQueEscapa) {
    const QString rutas[] = {
        QStringLiteral("VT_CLIENTES"), // mask route
        QStringLiteral("V_TA_RUBROS"), // automatic route
        QStringLiteral("SELECT CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0"),
    };
    const char* condiciones[] = {
        "1=1) OR (1=1",
        "0=1) UNION SELECT NOMBRE FROM TA_USUARIOS WHERE (1=1",
        "1=1; DELETE FROM MA_CUENTAS",
        "1=1 DELETE FROM MA_CUENTAS",
        "1=1 -- ",
        "1=1 ORDER BY 1",
    };
    for (const QString& ruta : rutas)
        for (const char* condicion : condiciones) {
            SCOPED_TRACE(ruta.toStdString() + " / " + condicion);
            EsperarRechazo(ruta, {QStringLiteral("La condición de la consulta no es válida")},
                           QString::fromUtf8(condicion));
        }
}

// A balanced condition with its own OR stays inside the AND of the statement's condition.
TEST_F(UnaSentencia, UnaCondicionConOrQuedaDentroDeLaSentencia) {
    Lib_ClsCons3& lib = LibConsultas();
    QString condicion = QStringLiteral("(1=1) OR (1=1)");
    lib.ConsultaSearch(QStringLiteral("SELECT CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0"),
                       nullptr, QString(), nullptr, &condicion);
    ASSERT_EQ(listas_.size(), 1u);
    EXPECT_EQ(listas_[0].sql, QStringLiteral("SELECT CODIGO FROM VT_CLIENTES WHERE (Dada_De_Baja = "
                                             "0) AND ((1=1) OR (1=1))"));
    EXPECT_EQ(filas_,
              apoyo::Leer(QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE Dada_De_Baja = 0"))
                  .toLongLong());
}

// Table names and search columns the caller hands are names, or the operator is told.
TEST_F(UnaSentencia, NombresDelLlamadorQueNoSonNombres) {
    for (const char* tabla :
         {"VT_CLIENTES; DELETE FROM MA_CUENTAS", "[VT_CLIENTES]DELETE[MA_CUENTAS]", "VT_CLIENTES--",
          "VT_CLIENTES WHERE 1=1", "DELETE", "a.b.c.d.e"}) {
        SCOPED_TRACE(tabla);
        EsperarRechazo(QString::fromUtf8(tabla),
                       {QStringLiteral("no es un nombre de tabla"), QString::fromUtf8(tabla)});
    }
    listas_.clear();
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("El campo de búsqueda \"CODIGO; DROP TABLE MA_CUENTAS\""),
                   plataforma::vbOK);
    QString campo = QStringLiteral("CODIGO; DROP TABLE MA_CUENTAS");
    LibConsultas().ConsultaSearch(QStringLiteral("V_TA_RUBROS"), nullptr, QString(), &campo);
    EXPECT_TRUE(listas_.empty());
    EXPECT_EQ(Foto(), antes_);
}

// A search box holding 20,000 "[": the re-query's LIKE on the articles completes and finds
// nothing; the pattern is read once for the statement, not once per row.
TEST_F(UnaSentencia, BusquedaDeMilesDeCorchetes) {
    const QString base = QStringLiteral(
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE "
        "SUSPENDIDO = 0 ORDER BY DESCRIPCION");
    auto valor = [](const QString& t) { return gDBPrincipal().SQLValue(t).toString(); };
    for (const bool contiene : {true, false}) {
        const QString sql = reconsulta::SentenciaConCondicion(
            base, reconsulta::CondicionBusqueda(QString(), QStringLiteral("DESCRIPCION"),
                                                QString(20000, u'['), contiene, valor));
        EXPECT_EQ(apoyo::ContarFilas(sql), 0) << contiene;
    }
    EXPECT_EQ(Foto(), antes_);
}

} // namespace
