#pragma once
// Handing work to other programs: `MenuExes` starts another program of the suite with the
// current connection and login, `AbrirDocumento` opens a file or address with the program the
// desktop associates with it.
//
// Programs are started with an argument list, never through a shell, and only from the
// program folder: a program is named by a plain file name. The parameter string travels in
// the environment variable `VariableParametros`, so the password it carries never shows in a
// process listing.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// The environment variable that carries the start-up parameter string.
inline constexpr const char* VariableParametros = "RP_TOLVEXA_PARAMETROS";

// One program to start: the resolved path, its arguments and what is added to the environment.
struct ProgramaIniciado {
    QString programa;
    QStringList argumentos;
    QProcessEnvironment entorno; // only the variables set for this start
};

// Starts the program without waiting; returns its process id, 0 when it did not start.
using IniciadorProgramas = std::function<qint64(const ProgramaIniciado&)>;
// Opens a document or address; returns the outside library's answer (above 32 is success).
using AbridorDocumentos = std::function<int(const QString& ruta, int mostrar)>;

// Tests: replace how programs start and documents open; an empty function restores the real
// one (QProcess::startDetached and util::Entorno::EjecutarArchivo).
void EstablecerIniciadorProgramas(IniciadorProgramas iniciador);
void EstablecerAbridorDocumentos(AbridorDocumentos abridor);

// Starts a program through the current starter.
qint64 IniciarPrograma(const ProgramaIniciado& programa);

// A plain program name: letters, digits, "_", "-" and "." (no folder, no "..", no blank).
bool NombreProgramaValido(const QString& nombre);
// The program `nombre` in the program folder, its name matched without regard to case;
// ErrorVB 5 for a name that is not plain, 53 when no such file exists.
QString ResolverPrograma(const QString& nombre);

// The parameter string handed to a program of the suite: the connection of gDBPrincipal, the
// current user and password, `Parametro`, the user again and the till.
QString ColaParametros(const QString& Parametro);

// Starts the suite's program `Programa` ("SHELL:NAME" or a plain name). `Parametro` is cut to
// what follows its first blank (the caller's variable gets the cut value); `IdProceso`
// receives the process id. A failure goes to the shared error handler ("MenuExes"); a program
// that did not start tells the operator "Opcion no Implementada!".
void MenuExes(const QString& Programa, QString& Parametro, qint64& IdProceso);

// Opens `Ruta` with its associated program. `Mostrar` True asks for a shown window (6).
void AbrirDocumento(const QString& Ruta, bool Mostrar);
