#pragma once
// The program's second connection, to the statistics database on the main connection's
// server, and the command time-out kept there; and the bare server name of @Server.
#include <QString>

// Name, login and password of the statistics database: section "Estadisticas" of
// DU000ri.INI, keys DbName, Usuario and UserPassWord (the last two written with the suite's
// Encriptar, as in the database sections), each "ZR_MIRADORES_KX" when absent.
struct CredencialesEstadisticas {
    QString base;
    QString usuario;
    QString clave;
};
CredencialesEstadisticas LeerCredencialesEstadisticas();

// Opens gDBEstadisticas (closing it first when open) with no dialog and no box, and sets
// TimeOutBD from the setting TimeOut there: 90 when the database cannot be opened, when the
// value is 0 or missing (a 0 row is then written, group "BaseDeDatos"), or outside 0..32767.
// Every failing step is passed over silently.
void ConectarEstadisticas();

// The server part of `Texto`: what follows the first "/", up to the first ":".
QString ExtraerServidor(const QString& Texto);
