// The ADO-shaped command: one statement, its parameters bound in order, never pasted into
// the text.
#include "platform/ado/Ado.h"
#include "tests/comun/BaseEmbebida.h"

#include <QDate>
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

} // namespace
