// The start-up parameter string read into the start-up values, as a table of cases.
#include "platform/util/Utilidades.h"
#include "tests/core/inicio/FixturaInicio.h"

using inicio::PruebaInicio;

namespace {

// Each case pairs a start-up string with the nine values AsignarParametros must leave. The first
// four are its output arguments and the other five are globals, in the same order the loop builds
// obtenido.
struct Caso {
    const char* nombre;
    const char* cadena;
    // Expected: server, database, login, password, UsuarioActual, ClaveActual, CajaActual,
    // ParametroAdicional, ParametroMenu.
    const char* esperado[9];
};

} // namespace

TEST_F(PruebaInicio, CadenaDeParametrosComoTabla) {
    // These cases cover several input forms: keys in any letter case, blanks around the equals
    // sign and values, a last item with no semicolon, empty values, and text with no key. The
    // table shows how values come out: CajaActual falls back to 1 when missing or empty, a value
    // keeps everything after its first '=' (x=1), and UsuarioActual comes from a non-empty
    // @UsuarioLogeado, otherwise from @usuario.
    const Caso casos[] = {
        {"vacia", "", {"", "", "", "", "", "previa", "1", "", ""}},
        {"del lanzador sin clave",
         "@server=SRV; @dbname= DB; @usuario= u; @ParametroAdicional=; @Caja=1;vexo@",
         {"SRV", "DB", "u", "", "u", "previa", "1", "", ""}},
        {"con clave",
         "@server=SRV; @dbname= DB; @usuario= u; @Password= secreta ; @Caja=2;",
         {"SRV", "DB", "u", "secreta", "u", "secreta", "2", "", ""}},
        {"clave igual a la base sin lanzador que responda",
         "@server=S; @dbname=Ventas; @usuario=u; @Password=VENTAS;",
         {"S", "Ventas", "u", "VENTAS", "u", "VENTAS", "1", "", ""}},
        {"claves en cualquier letra y blancos antes del igual",
         "@SERVER = S ;@DbName=X;@USUARIO=u;@menu=M1;",
         {"S", "X", "u", "", "u", "previa", "1", "", "M1"}},
        {"usuario logeado antes que usuario",
         "@UsuarioLogeado = ana; @Usuario=u; @server=S; @dbname=D;",
         {"S", "D", "u", "", "ana", "previa", "1", "", ""}},
        {"usuario logeado vacio toma el usuario",
         "@usuario= pepe ; @UsuarioLogeado = ;",
         {"", "", "pepe", "", "pepe", "previa", "1", "", ""}},
        {"el lanzador de la suite",
         " ; @server=SRV01; @dbname=VENTAS; @usuario=ana; @Password=x=1; @ParametroAdicional=ALTA; "
         "vexo@ ; @UsuarioLogeado = ana; @Caja=3;",
         {"SRV01", "VENTAS", "ana", "x=1", "ana", "x=1", "3", "ALTA", ""}},
        {"ultimo item sin punto y coma",
         "@dbname=D; @Caja=5",
         {"", "D", "", "", "", "previa", "5", "", ""}},
        {"parametro adicional al final entero",
         "@dbname=D; @ParametroAdicional=ProveedoresYClientesDelSur",
         {"", "D", "", "", "", "previa", "1", "ProveedoresYClientesDelSur", ""}},
        {"caja vacia", "@dbname=D; @Caja=;", {"", "D", "", "", "", "previa", "1", "", ""}},
        {"clave vacia", "@usuario=u; @Password=;", {"", "", "u", "", "u", "", "1", "", ""}},
        {"texto sin clave ignorado",
         "vexo@; @usuario=u; basura",
         {"", "", "u", "", "u", "previa", "1", "", ""}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // ClaveActual is reset before every case so the expected column shows whether the string
        // touched it. It changes only when @Password is present, even with an empty value.
        ClaveActual = QStringLiteral("previa");
        // The outputs start as "x", so an expected "" proves AsignarParametros cleared each one
        // instead of leaving it as it was.
        QString servidor = "x", base = "x", login = "x", password = "x";
        AsignarParametros(QString::fromUtf8(c.cadena), servidor, base, login, password);
        const QStringList obtenido = {servidor,      base,        login,      password,
                                      UsuarioActual, ClaveActual, CajaActual, ParametroAdicional,
                                      ParametroMenu};
        QStringList esperado;
        for (const char* e : c.esperado)
            esperado << QString::fromUtf8(e);
        EXPECT_EQ(obtenido, esperado);
    }
}

// The INI section named by SeccionEstacion sets LanzadorValidaUsuarios=si. In that case a password
// equal to the database name, ignoring case (Ventas against VENTAS), turns ClaveActual into the
// mark "* *" while the password argument keeps the typed text. The table case without such a
// section keeps VENTAS.
TEST_F(PruebaInicio, MarcaDeClaveSoloSiElLanzadorResponde) {
    EscribirIni("[PC1|ANA]\nLanzadorValidaUsuarios=si\n");
    SeccionEstacion = QStringLiteral("PC1|ANA");
    QString servidor, base, login, password;
    AsignarParametros(QStringLiteral("@dbname=Ventas; @usuario=u; @Password=VENTAS;"), servidor,
                      base, login, password);
    EXPECT_EQ(ClaveActual, "* *");
    EXPECT_EQ(password, "VENTAS");
    EXPECT_TRUE(LanzadorValidaUsuarios());
    // LanzadorValidaUsuarios reads the section named by SeccionEstacion, so pointing it at a
    // section absent from the INI gives false.
    SeccionEstacion = QStringLiteral("OTRA|ESTACION");
    EXPECT_FALSE(LanzadorValidaUsuarios());
}

TEST_F(PruebaInicio, CadenaDelIniConSusValoresPorDefecto) {
    // Utilidades is needed so the test can store user and password in the INI the same way
    // CadenaParametrosIni expects to decrypt them.
    const auto& u = util::UtilidadesGlobal();
    // No station section: the fallback login's defaults.
    EXPECT_EQ(CadenaParametrosIni(), "@server=; @dbname= ; @usuario= TesSora; @Password= pelusin; "
                                     "@ParametroAdicional=; @Caja=1;vexo@");
    // Each '|' is dropped from the values read back: SRV|01 returns as SRV01, VEN|TAS as VENTAS,
    // and the decrypted user loses its '|' as well.
    EscribirIni("[PC1|ANABaseDeDatos]\nServidor=SRV|01\nDbName=VEN|TAS\nUsuario=" +
                u.Encriptar("jo|se").toLatin1() + "\nUserPassWord=" + u.Encriptar("x").toLatin1() +
                "\n");
    EXPECT_EQ(CadenaParametrosIni(),
              "@server=SRV01; @dbname= VENTAS; @usuario= jose; @Password= x; "
              "@ParametroAdicional=; @Caja=1;vexo@");
}
