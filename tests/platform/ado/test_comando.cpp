// The ADO-shaped command: one statement, its parameters bound in order, never pasted into
// the text.
#include "platform/ado/Ado.h"
#include "tests/comun/BaseEmbebida.h"

#include <QDate>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(Comando, ParametrosEnlazadosEnOrden) {
    pruebas::CarpetaProgramaTemporal carpeta;
    pruebas::CrearBase(carpeta, QStringLiteral("CMD"),
                       {QStringLiteral("CREATE TABLE T (A TEXT, B REAL, F TEXT)"),
                        QStringLiteral("INSERT INTO T VALUES ('O''Higgins', 1.5, '2026-03-01')"),
                        QStringLiteral("INSERT INTO T VALUES ('Otro', 2.5, '2026-04-01')")});
    auto cn = ado::Connection::Crear();
    cn->Open(pruebas::CadenaLocal(QStringLiteral("CMD")));
    ado::Command c;
    c.SetActiveConnection(cn);
    c.SetCommandText(QStringLiteral("SELECT TOP 5 A, B FROM T WHERE A = ? AND B > ? AND F >= ?"));
    c.AgregarValor(QStringLiteral("O'Higgins"));
    c.AgregarValor(1.0);
    c.AgregarValor(QDate(2026, 1, 1));
    auto rs = c.Execute();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ((*rs)[QStringLiteral("A")].toString(), QStringLiteral("O'Higgins"));

    // A value that looks like SQL stays a value.
    c.Parameters()[0].Value = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(c.Execute()->RecordCount(), 0);

    // Statements without rows report what they changed.
    ado::Command u;
    u.SetActiveConnection(cn);
    u.SetCommandText(QStringLiteral("UPDATE T SET B = ? WHERE A = ?"));
    u.Append(
        ado::Command::CreateParameter(QStringLiteral("b"), ado::adDouble, ado::adParamInput, 9.0));
    u.Append(ado::Command::CreateParameter(QStringLiteral("a"), ado::adVarWChar, ado::adParamInput,
                                           QStringLiteral("Otro")));
    long afectados = 0;
    u.Execute(&afectados);
    EXPECT_EQ(afectados, 1);

    // One statement only; a closed connection is 3709.
    ado::Command dos;
    dos.SetActiveConnection(cn);
    dos.SetCommandText(QStringLiteral("SELECT 1; SELECT 2"));
    EXPECT_THROW(dos.Execute(), plataforma::ErrorVB);
    cn->Close();
    try {
        c.Execute();
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, ado::Errores::ConexionInvalida);
    }
}

// Rows handed one by one: the same rows and values as Execute gives, the parameters bound as
// there; a failure of the caller's own reaches it as thrown, not as an error of the database.
TEST(Comando, ExecuteFilasDaLasFilasDeExecuteUnaPorUna) {
    pruebas::CarpetaProgramaTemporal carpeta;
    pruebas::CrearBase(carpeta, QStringLiteral("CMD"),
                       {QStringLiteral("CREATE TABLE T (A TEXT, B REAL, N INTEGER)"),
                        QStringLiteral("INSERT INTO T VALUES ('uno', 1.5, 1)"),
                        QStringLiteral("INSERT INTO T VALUES (NULL, 2.5, 2)"),
                        QStringLiteral("INSERT INTO T VALUES ('tres', NULL, 3)")});
    auto cn = ado::Connection::Crear();
    cn->Open(pruebas::CadenaLocal(QStringLiteral("CMD")));
    ado::Command c;
    c.SetActiveConnection(cn);
    c.SetCommandText(
        QStringLiteral("SELECT A, B, N, SUM(B) OVER () FROM T WHERE N >= ? ORDER BY N"));
    c.AgregarValor(2);
    const auto todas = c.Execute()->GetRows();
    std::vector<QVector<QVariant>> filas;
    c.ExecuteFilas([&](const QVector<QVariant>& f) { filas.push_back(f); });
    ASSERT_EQ(filas.size(), 2u);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << r << ", column " << i);
            EXPECT_EQ(filas[size_t(r)][i], todas[i][r]);
            EXPECT_EQ(filas[size_t(r)][i].isNull(), todas[i][r].isNull());
        }

    struct Propio {};
    int vistas = 0;
    EXPECT_THROW(c.ExecuteFilas([&](const QVector<QVariant>&) {
        ++vistas;
        throw Propio{};
    }),
                 Propio);
    EXPECT_EQ(vistas, 1);
    const plataforma::ErrorVB delCaller(5, QStringLiteral("fórmula"));
    try {
        c.ExecuteFilas([&](const QVector<QVariant>&) { throw delCaller; });
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 5);
        EXPECT_EQ(cn->GetErrors().Count(), 0);
    }
    // The connection goes on.
    c.SetCommandText(QStringLiteral("SELECT COUNT(*) FROM T"));
    long n = 0;
    c.ExecuteFilas([&](const QVector<QVariant>& f) { n = f[0].toInt(); });
    EXPECT_EQ(n, 3);
}

// Rows handed one by one: the time the receiver spends on them is not the statement's, so a
// slow reader of a quick statement never meets the time limit. The receiver holds the first
// row past the limit; the statement still has thousands of rows to step through after it.
TEST(Comando, ElTiempoDelReceptorNoCuentaContraElLimite) {
    pruebas::CarpetaProgramaTemporal carpeta;
    pruebas::CrearBase(
        carpeta, QStringLiteral("LENTO"),
        {QStringLiteral("CREATE TABLE D (N INTEGER)"),
         QStringLiteral("INSERT INTO D VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"),
         QStringLiteral("CREATE TABLE T (N INTEGER)"),
         QStringLiteral("INSERT INTO T SELECT a.N * 1000 + b.N * 100 + c.N * 10 + d.N "
                        "FROM D a, D b, D c, D d")});
    auto cn = ado::Connection::Crear();
    cn->Open(pruebas::CadenaLocal(QStringLiteral("LENTO")));
    cn->SetCommandTimeout(1);
    ado::Command c;
    c.SetActiveConnection(cn);
    c.SetCommandText(QStringLiteral("SELECT N, N * 2 FROM T WHERE N >= ?"));
    c.AgregarValor(0);
    long filas = 0;
    double suma = 0;
    c.ExecuteFilas([&](const QVector<QVariant>& f) {
        if (filas++ == 0) QThread::msleep(1300);
        suma += f[1].toDouble();
    });
    EXPECT_EQ(filas, 10000);
    EXPECT_DOUBLE_EQ(suma, 9999.0 * 10000.0);
    EXPECT_EQ(cn->GetErrors().Count(), 0);
}

} // namespace
