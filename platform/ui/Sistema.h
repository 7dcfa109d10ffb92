#pragma once
// Services of the machine the program runs on: the clock, the environment, the program
// folder, the one exit point and yielding to the event loop. Tests fix each of them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace plataforma {

// ---- Clock -----------------------------------------------------------------------------
QDateTime Ahora();
QDate Hoy();
void FijarReloj(const QDateTime& momento); // tests: time stands still at this moment
void LiberarReloj();                       // back to the real clock

// ---- Environment -------------------------------------------------------------------------
QString NombreEquipo();
QString NombreUsuario();
QString CarpetaTemporalSistema(); // TEMP, else TMP, else the system's temporary folder
QString VariableEntorno(const QString& nombre);
// Tests: an override wins over the real value; an unset (null) value removes the override.
void FijarNombreEquipo(const QString& nombre);
void FijarNombreUsuario(const QString& nombre);
void FijarVariableEntorno(const QString& nombre, const QString& valor);
void RestablecerEntorno();

// ---- Program folder ----------------------------------------------------------------------
// The environment variable that names the program folder (tests and installs).
inline constexpr const char* VariableCarpetaPrograma = "RP_TOLVEXA_CARPETA";
// The program folder without a trailing separator: the folder named by the variable above,
// else the executable's folder.
QString CarpetaPrograma();
// The path ending in exactly one "/".
QString AgregarBarra(const QString& ruta);

// ---- End ---------------------------------------------------------------------------------
// Exit codes of the program.
namespace CodigoSalida {
constexpr int Normal = 0;
constexpr int SinConexion = 2;     // the main connection could not be opened
constexpr int AccesoDenegado = 3;  // the user failed to log in
constexpr int ConexionPerdida = 4; // the operator gave up a lost connection
constexpr int ErrorInicio = 5;     // start-up failed otherwise
} // namespace CodigoSalida

// Raised in place of ending the process while an interceptor is installed (tests).
struct FinPrograma {
    int codigo;
};

using InterceptorFin = std::function<void(int)>;
void EstablecerInterceptorFin(InterceptorFin interceptor);
// Ends the program with the given code. With an interceptor installed it calls it and then
// throws FinPrograma, so that the caller never goes on as if the program had not ended.
[[noreturn]] void Terminar(int codigo);

// ---- Event loop --------------------------------------------------------------------------
void DoEvents();

} // namespace plataforma
