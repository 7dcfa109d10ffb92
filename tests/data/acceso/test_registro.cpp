// The registry of known connections: its file format, written and read back, and the test
// connection against the embedded store.
#include "data/frmAcceso.h"
#include "platform/util/Utilidades.h"
#include "tests/data/acceso/FixturaAcceso.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

using acceso::PruebaAcceso;
using plataforma::ErrorVB;

namespace {
QString Enc(const QString& t) {
    return util::UtilidadesGlobal().Encriptar(t);
}
} // namespace

// Keys are the trimmed, upper-cased base and server joined by " / ", with any ":port" suffix
// dropped. For example, " srv\\inst:1500 " gives "SRV\\INST", and ":1433" alone leaves an empty
// server, so that key ends in " / ".
TEST(RegistroBases, ClaveDeBaseYServidor) {
    struct Caso {
        const char *base, *servidor, *clave;
    };
    const Caso casos[] = {
        {"conta", "srv01", "CONTA / SRV01"},
        {" Conta ", " srv\\inst:1500 ", "CONTA / SRV\\INST"},
        {"demo", "(local)", "DEMO / (LOCAL)"},
        {"", "", " / "},
        {"x", ":1433", "X / "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ClaveRegistroBases(c.base, c.servidor), QString::fromUtf8(c.clave)) << c.clave;
}

TEST(RegistroBases, LineaLeidaCampoPorCampo) {
    struct Caso {
        const char* linea;
        QStringList campos;
    };
    // A line splits on commas into five trimmed fields. A field that opens with a quote runs to
    // the closing quote, and text between that quote and the next comma is dropped, so "\"cita\"
    // resto" gives "cita". Missing fields come back empty, fields past the fifth are ignored, and
    // an unclosed quote takes the rest of the line.
    const Caso casos[] = {
        {"A / B,A,A,xyz,B", {"A / B", "A", "A", "xyz", "B"}},
        {"  A / B ,  A,A ,xyz,  B:1500", {"A / B", "A", "A", "xyz", "B:1500"}},
        {"K,\"base, con coma\",U,P,S", {"K", "base, con coma", "U", "P", "S"}},
        {"K,\"cita\" resto,U,P,S", {"K", "cita", "U", "P", "S"}},
        {"K,B", {"K", "B", "", "", ""}},
        {",B,U,P,S", {"", "B", "U", "P", "S"}},
        {"K,B,U,P,S,extra", {"K", "B", "U", "P", "S"}},
        {"K,\"sin cierre", {"K", "sin cierre", "", "", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        const RegistroBases r = LeerLineaRegistro(QString::fromUtf8(c.linea));
        EXPECT_EQ((QStringList{r.Nombre, r.Base, r.Usuario, r.Password, r.Servidor}), c.campos);
    }
}

// CampoRegistro trims, wraps a value holding a comma in quotes, and leaves an inner quote alone. A
// value that opens with a quote, has a quote after a comma, or spans two lines would not read back
// as the same field, so ValorRegistrable rejects it and CampoRegistro throws.
TEST(RegistroBases, ValoresQueNoPuedenDesplazarCampos) {
    EXPECT_EQ(CampoRegistro(QStringLiteral("  simple ")), QStringLiteral("simple"));
    EXPECT_EQ(CampoRegistro(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
    EXPECT_EQ(CampoRegistro(QStringLiteral("di\"jo")), QStringLiteral("di\"jo"));
    for (const char* malo : {"\"empieza", "a,\"b", "dos\nlineas"}) {
        EXPECT_FALSE(ValorRegistrable(QString::fromUtf8(malo))) << malo;
        EXPECT_THROW(CampoRegistro(QString::fromUtf8(malo)), ErrorVB) << malo;
    }
}

TEST_F(PruebaAcceso, AgregarYLeerIdaYVuelta) {
    AgregarConexionBases("CONTA / SRV01", "conta", "conta", "conta", "srv01", "", false);
    AgregarConexionBases("a,b / S", "a,b", "a,b", "a,b", "S", "", false);
    // From here on the registry port is 1500, so only the entries appended after this carry
    // ":1500" on their server.
    gPuertoBasesRegistro = QStringLiteral("1500");
    AgregarConexionBases("ORCL / ORA", "orcl", "orcl", "orcl", "ora", "", true);
    AgregarConexionBases("X / H", "x", "x", "x", "h", "inst", false);
    // Blanks around key, base and server are trimmed on write, and the empty password stays an
    // empty field.
    AgregarConexionBases(" COMPAÑIA / S ", " compañia ", "u", "", " s ", "", false);

    EXPECT_EQ(gRutaBasesRegistro, RutaBases());
    const QStringList lineas = LineasBases();
    ASSERT_EQ(lineas.size(), 5);
    EXPECT_EQ(lineas[0], "CONTA / SRV01,conta,conta," + Enc("conta") + ",srv01");
    EXPECT_EQ(lineas[1], "\"a,b / S\",\"a,b\",\"a,b\"," + Enc("a,b") + ",S");
    // The true flag puts "#" before the server, and on the next entry the instance "inst" is
    // joined to the server as "h/inst", both ahead of the port.
    EXPECT_EQ(lineas[2], "ORCL / ORA,orcl,orcl," + Enc("orcl") + ",#ora:1500");
    EXPECT_EQ(lineas[3], "X / H,x,x," + Enc("x") + ",h/inst:1500");
    // Single-byte Windows text: "Ñ" is one byte.
    QFile f(RutaBases());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read as raw bytes because LineasBases decodes it. Entries end in CRLF.
    EXPECT_TRUE(f.readAll().contains("COMPA\xD1IA / S,compa\xF1ia,u,,s:1500\r\n"));
    // Servers and logins: the owner alone reads the file.
    EXPECT_EQ(QFileInfo(RutaBases()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                   QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Reading back undoes the quoting, so the comma-bearing key and base return whole and the
    // password decrypts to its plain text.
    const auto registros = LeerRegistroBases(RutaBases());
    ASSERT_EQ(registros.size(), 5u);
    EXPECT_EQ(registros[1].Nombre, "a,b / S");
    EXPECT_EQ(registros[1].Base, "a,b");
    EXPECT_EQ(util::UtilidadesGlobal().Desencriptar(registros[1].Password), "a,b");
    EXPECT_EQ(registros[1].Servidor, "S");
    EXPECT_EQ(registros[4].Nombre, QStringLiteral("COMPAÑIA / S"));
}

// A base that opens with a quote cannot be written. The append throws before any line reaches the
// file, so the registry stays empty.
TEST_F(PruebaAcceso, UnValorQueNoCabeNoEscribeNada) {
    EXPECT_THROW(AgregarConexionBases("K", "\"base", "u", "p", "s", "", false), ErrorVB);
    EXPECT_TRUE(LineasBases().isEmpty());
}

TEST_F(PruebaAcceso, DatosBaseTomaElPrimeroYAsignarSeparaElPuerto) {
    {
        QFile f(RutaBases());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The registry is written by hand with Latin-1 bytes, a keyless second line, a repeated
        // key and a final LF-only ending.
        f.write(("VENTAS / SRV01,ventas,ventas," + Enc("ventas") + ",srv01:1500\r\n" +
                 ",sin,clave," + Enc("x") + ",nada\r\n" + //
                 "VENTAS / SRV01,otra,otra," + Enc("otra") + ",otro\r\n" +
                 "DEMO / (LOCAL),DEMO,DEMO," + Enc("DEMO") + ",(local)\n")
                    .toLatin1());
    }
    // Building the dialog reads the registry, fills the list and proposes the first listed entry.
    frmAcceso f;
    // Lines with an empty key are read but not listed.
    ASSERT_EQ(f.lstBases->count(), 3);
    EXPECT_EQ(f.lstBases->item(0)->text(), "VENTAS / SRV01");
    EXPECT_EQ(f.lstBases->item(2)->text(), "DEMO / (LOCAL)");
    // The first entry is proposed at load: port split off, server upper-cased.
    EXPECT_EQ(f.TxtServidor->text(), "SRV01");
    EXPECT_EQ(f.TxtPuerto->text(), "1500");
    EXPECT_EQ(f.TxtDbName->text(), "ventas");
    // A server without a port is shown as stored; the port box keeps the last port.
    f.lstBases->setCurrentRow(2);
    EXPECT_EQ(f.TxtServidor->text(), "(local)");
    EXPECT_EQ(f.TxtDbName->text(), "DEMO");
    EXPECT_EQ(f.TxtPuerto->text(), "1500");
    // The user and password boxes stay empty for DEMO although its line carries both.
    EXPECT_EQ(f.TxtUserId->text(), "");
    EXPECT_EQ(f.TxtUserPassword->text(), "");
    // Two lines of one key: the first wins.
    f.lstBases->setCurrentRow(1);
    EXPECT_EQ(f.TxtDbName->text(), "ventas");
}

TEST_F(PruebaAcceso, ExisteBaseDeDatosEnUnaConexionPropia) {
    pruebas::CrearBase(carpeta, QStringLiteral("DEMO"), {QStringLiteral("CREATE TABLE T (A int)")});
    pruebas::CrearBase(carpeta, QStringLiteral("OTRA"), {});
    AbrirPrincipal(QStringLiteral("DEMO"));
    frmAcceso f;
    // The check runs on a connection of its own while the main instance stays open on DEMO.
    EXPECT_TRUE(f.ExisteBaseDeDatos("(local)", "OTRA", "OTRA", "OTRA", "SQLOLEDB"));
    EXPECT_FALSE(f.ExisteBaseDeDatos("(local)", "NOEXISTE", "NOEXISTE", "NOEXISTE", "SQLOLEDB"));
    // A typed value cannot add a key: the database named below is not "OTRA".
    EXPECT_FALSE(f.ExisteBaseDeDatos("(local)", "NOEXISTE;Database=OTRA", "u", "p", "SQLOLEDB"));
    // The main connection was never touched.
    EXPECT_TRUE(gDBPrincipal().gOpenFlag);
    EXPECT_EQ(gDBPrincipal().gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(gDBPrincipal().gDBName, "DEMO");
    EXPECT_NO_THROW(gDBPrincipal().gCnn->Execute(QStringLiteral("SELECT * FROM T")));
}

TEST_F(PruebaAcceso, CadenaPrincipalNoAceptaClavesTecleadas) {
    pruebas::CrearBase(carpeta, QStringLiteral("OTRA"), {});
    DB_Dll db;
    db.gServidor = QStringLiteral("(local)");
    // The typed name carries a second key inside it.
    db.gDBName = QStringLiteral("NOEXISTE;Database=OTRA");
    db.gUsuario = db.gUserPassWord = QStringLiteral("x");
    db.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_FALSE(db.gOpenFlag);
    // The connection string wraps the name in braces, so ";Database=OTRA" stays part of one value
    // and the open fails.
    EXPECT_TRUE(db.gConnString.contains(QStringLiteral("Database ={NOEXISTE;Database=OTRA};")));
}
