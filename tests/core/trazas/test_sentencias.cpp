// The statement builders and the script run in one transaction on the demo company.
#include "ConDemo.h"
#include "core/Sentencias.h"

namespace {

using pruebas::kMomento;
class Guion : public pruebas::ConDemo {};

// A "'" delimiter wraps the value and doubles any quote inside it, without altering the caller's
// string. The text null is quoted like any other text, while an empty QVariant becomes the keyword
// Null. "@" marks a number, with the comma turned into a dot. A QDateTime becomes year-month-day
// and time in quotes, and an empty delimiter passes the value raw.
TEST_F(Guion, ParesDeCampoYValor) {
    QVector<CampoValor> lista;
    const QString nombre = QStringLiteral("D'Angelo");
    AgregarCampoValor(lista, "Nombre", nombre, "'", true);
    AgregarCampoValor(lista, "Texto", "null", "'", false);
    AgregarCampoValor(lista, "Nulo", QVariant(), "'", false);
    AgregarCampoValor(lista, "Importe", "12,5", "@", false);
    AgregarCampoValor(lista, "Fecha", QDateTime(QDate(2024, 1, 2), QTime(3, 4)), "'", false);
    AgregarCampoValor(lista, "Crudo", "getdate()", "", false);
    ASSERT_EQ(lista.size(), 6);
    EXPECT_EQ(nombre, "D'Angelo");
    EXPECT_EQ(lista[0].Valor, "'D''Angelo'");
    EXPECT_EQ(lista[1].Valor, "'null'");
    EXPECT_EQ(lista[2].Valor, "Null");
    EXPECT_EQ(lista[3].Valor, "12.5");
    EXPECT_EQ(lista[4].Valor, "'2024-01-02 03:04:00'");
    EXPECT_EQ(lista[5].Valor, "getdate()");
    // A true last argument empties the list before adding, leaving one pair.
    AgregarCampoValor(lista, "Otro", "1", "@", true);
    EXPECT_EQ(lista.size(), 1);
}

TEST_F(Guion, InsertUpdateYListaDeValores) {
    QVector<CampoValor> lista;
    QVector<QString> guion(1);
    AgregarCampoValor(lista, "A", "x", "'", true);
    AgregarCampoValor(lista, "B", "1", "@", false);
    QString condicion;
    // Each call adds two slots to the script, the statement and an empty one, so statements sit at
    // indexes 1, 3 and 5.
    ArmarSentencia(lista, guion, "T", false, condicion, true);
    EXPECT_EQ(guion, (QVector<QString>{"", "INSERT INTO T (A,B) VALUES ('x',1)", ""}));
    // With true as the last argument, the pairs stay in the list for reuse.
    EXPECT_EQ(lista.size(), 2);

    condicion = QStringLiteral("ID = 5");
    ArmarSentencia(lista, guion, "T", true, condicion, false);
    // A condition without WHERE gets " WHERE " put before it in place, which is why two spaces
    // precede WHERE in the UPDATE.
    EXPECT_EQ(condicion, " WHERE ID = 5");
    EXPECT_EQ(guion[3], "UPDATE T SET A = 'x',B = 1  WHERE ID = 5");
    EXPECT_EQ(guion.size(), 5);
    ASSERT_EQ(lista.size(), 1);
    // With false, the list is left holding one empty pair.
    EXPECT_TRUE(lista[0].Campo.isEmpty() && lista[0].Valor.isEmpty());

    AgregarCampoValor(lista, "A", "x", "'", true);
    condicion = QStringLiteral("where ID = 5");
    ArmarSentencia(lista, guion, "T", true, condicion, true);
    // A condition that already starts with where, in any case, is kept and joined with a single
    // space.
    EXPECT_EQ(guion[5], "UPDATE T SET A = 'x' where ID = 5");

    QString texto = QStringLiteral(" INSERT INTO T ");
    AgregarCampoValor(lista, "B", "2", "@", false);
    // ArmarListaValores appends the column and value lists to the given text and, with true,
    // empties the list.
    ArmarListaValores(texto, lista, true);
    EXPECT_EQ(texto, " INSERT INTO T (A,B) VALUES ('x',2)");
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(Guion, GuionVacioNoEnviaNada) {
    bool hubo = true;
    long numero = 77;
    QString ejecutada = QStringLiteral("previa"), descripcion;
    // Only blank statements: nothing is sent, the flag is cleared, and numero and ejecutada keep
    // their earlier values.
    GActualizarDatoScript({"", "   ", ""}, hubo, numero, false, false, ejecutada, descripcion,
                          true);
    EXPECT_FALSE(hubo);
    EXPECT_EQ(numero, 77);
    EXPECT_EQ(ejecutada, "previa");
}

TEST_F(Guion, ConfirmaTodasLasFilas) {
    const QString s1 = "INSERT INTO TA_MENU (Clave, Nombre) VALUES ('ZZ-1', 'uno')";
    const QString s2 = "INSERT INTO TA_MENU (Clave, Nombre) VALUES ('ZZ-2', 'dos')";
    bool hubo = true;
    long numero = 77;
    QString ejecutada, descripcion;
    GActualizarDatoScript({"", s1, "", s2, ""}, hubo, numero, false, false, ejecutada, descripcion,
                          true);
    // ejecutada holds the whole text sent, starting with BEGIN TRANSACTION, with statements
    // separated by CR.
    EXPECT_EQ(ejecutada, "BEGIN TRANSACTION \r\r\r" + s1 + "\r" + s2 + "\r");
    EXPECT_FALSE(hubo);
    // A successful run sets the error number back to 0 and writes no row to AUX_ERR.
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TA_MENU WHERE Clave LIKE 'ZZ-%'").toInt(), 2);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 0);
}

TEST_F(Guion, ClaveDuplicadaDeshaceTodo) {
    const QString s1 = "INSERT INTO TA_MENU (Clave, Nombre) VALUES ('ZZ-1', 'uno')";
    // This key already exists in the demo data, so the second insert fails.
    const QString s2 = "INSERT INTO TA_MENU (Clave, Nombre) VALUES ('CPR-0100', 'repetida')";
    bool hubo = false;
    long numero = 0;
    QString ejecutada, descripcion;
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar("2627 : Violation of PRIMARY KEY", plataforma::vbOK);
        GActualizarDatoScript({"", s1, "", s2, ""}, hubo, numero, false, false, ejecutada,
                              descripcion, true);
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        // The failure shows one box, answered OK.
        EXPECT_EQ(avisos.Vistos()[0].titulo, "Aviso al Operador!");
    }
    EXPECT_TRUE(hubo);
    // numero takes the server's error number, and descripcion starts with that number followed by
    // " : ".
    EXPECT_EQ(numero, 2627);
    EXPECT_TRUE(descripcion.startsWith("2627 : ")) << descripcion.toStdString();
    // The first insert was undone together with the second.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'ZZ-1'").toInt(), 0);
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 1);
    // The error row records the process name, the error number, the whole text sent, the
    // description, the time cut to minutes, the computer and the user set by the fixture.
    EXPECT_EQ(Valor("SELECT Proceso FROM AUX_ERR").toString(), "rp_tolvexa");
    EXPECT_EQ(Valor("SELECT Error FROM AUX_ERR").toInt(), 2627);
    EXPECT_EQ(Valor("SELECT sql FROM AUX_ERR").toString(), ejecutada);
    EXPECT_EQ(Valor("SELECT Descripcion FROM AUX_ERR").toString(), descripcion);
    EXPECT_EQ(Valor("SELECT fecha FROM AUX_ERR").toDateTime(),
              QDateTime(kMomento.date(), QTime(9, 41)));
    EXPECT_EQ(Valor("SELECT PC FROM AUX_ERR").toString(), "puesto-7");
    EXPECT_EQ(Valor("SELECT Usuario FROM AUX_ERR").toString(), "PEPE");
    // The connection is usable again: the transaction was closed.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TA_MENU").toInt(), 6);
}

TEST_F(Guion, MensajeDeDuplicadoSinAviso) {
    bool hubo = false;
    long numero = 0;
    QString ejecutada, descripcion;
    GActualizarDatoScript({"", "INSERT INTO TA_MENU (Clave) VALUES ('CPR-0100')", ""}, hubo, numero,
                          true, false, ejecutada, descripcion, true);
    EXPECT_TRUE(hubo);
    EXPECT_EQ(numero, 2627);
    EXPECT_TRUE(descripcion.startsWith("Violation of PRIMARY KEY")) << descripcion.toStdString();
    EXPECT_EQ(Valor("SELECT Descripcion FROM AUX_ERR").toString(), "");
}

} // namespace
