#pragma once
// Start-up and login: IniciarAplicacion turns the bare process into a running program with an
// open main connection and a logged-in application user, or ends it with a message, a line in
// QVERR.LOG and a non-zero exit code.
//
// The parameter string `CadenaParametros` is a text of items "@Key=value" separated by ";":
// from the caller, else the command line, else the environment variable VariableParametros
// (which keeps the password out of process listings), else (on request) DU000ri.INI.
#include <QString>
#include <optional>

// The values of one parameter string; an absent key has no value.
struct ParametrosInicio {
    std::optional<QString> ParametroAdicional, Menu, Server, DbName, Usuario, UsuarioLogeado,
        Password, Caja;
};

// Reads the parameter string. A key is found without regard to case where it is followed by
// "=" (blanks allowed before it), so "@Usuario" never matches "@UsuarioLogeado"; its value
// runs to the next ";" or the end of the text, loses the "=" and is trimmed. An "=" inside a
// value is kept.
ParametrosInicio LeerCadenaParametros(const QString& cadena);

// Reads the parameter string into the start-up variables (ParametroAdicional, ParametroMenu,
// UsuarioActual: @UsuarioLogeado else @Usuario; ClaveActual: @Password when given, "* *" when
// it equals the database and the launcher vouches; CajaActual: "1" when absent or empty) and
// the connection values.
void AsignarParametros(const QString& cadena, QString& servidor, QString& base, QString& login,
                       QString& password);

// The parameter string of the INI fallback, from the station's "BaseDeDatos" section.
QString CadenaParametrosIni();

// True when DU000ri.INI's station section says the suite's launcher vouches for its users
// (key LanzadorValidaUsuarios = "SI"); off by default. Only then are a user named like the
// database and the marker "* *" (the password equal to the database name) honoured.
bool LanzadorValidaUsuarios();

// True when the user exists for this program (or the whole suite) and its stored password
// equals `Clave` (letter case ignored). `UsuarioActual` takes the name when a row exists.
bool ValidarUsuario(const QString& Usuario, const QString& Clave);

// Tests: the process command line the start-up reads (nullopt: the real one).
void EstablecerLineaComando(std::optional<QString> linea);

// The whole start-up; `ConnString` may receive the Oracle connection string. Ends the program
// (plataforma::Terminar) when it cannot go on.
void IniciarAplicacion(bool LeerIni, QString& CadenaParametros, QString& ConnString, long lCursor);
