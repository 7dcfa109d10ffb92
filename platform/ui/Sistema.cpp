/*
 * Implements the machine services on top of one process-wide Estado. Each query first looks for a
 * test override (a fixed clock, machine name, user name or environment variable) and otherwise
 * asks Qt or the real environment. NombreUsuario, CarpetaTemporalSistema and CarpetaPrograma all
 * read through VariableEntorno, so an overridden variable steers them too. Terminar either ends
 * the process or, with an interceptor installed, reports the code and throws FinPrograma.
 */
#include "platform/ui/Sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSysInfo>
#include <cstdlib>
#include <optional>

namespace plataforma {

namespace {
struct Estado {
    std::optional<QDateTime> relojFijo;
    std::optional<QString> equipo;
    std::optional<QString> usuario;
    QHash<QString, QString> variables;
    InterceptorFin interceptor;
};
// A function-local static built on first use and shared by every function in this file; untouched,
// it means the real clock and environment.
Estado& estado() {
    static Estado e;
    return e;
}
} // namespace

QDateTime Ahora() {
    const auto& e = estado();
    return e.relojFijo ? *e.relojFijo : QDateTime::currentDateTime();
}
QDate Hoy() {
    return Ahora().date();
}
void FijarReloj(const QDateTime& momento) {
    estado().relojFijo = momento;
}
void LiberarReloj() {
    estado().relojFijo.reset();
}

QString VariableEntorno(const QString& nombre) {
    const auto& vars = estado().variables;
    auto it = vars.constFind(nombre);
    if (it != vars.constEnd()) return *it;
    // The real variable is read only when no override exists for the name, so an override holding
    // an empty string still wins and yields empty.
    return qEnvironmentVariable(nombre.toLocal8Bit().constData());
}

QString NombreEquipo() {
    const auto& e = estado();
    if (e.equipo) return *e.equipo;
    return QSysInfo::machineHostName();
}

QString NombreUsuario() {
    const auto& e = estado();
    if (e.usuario) return *e.usuario;
    QString u = VariableEntorno(QStringLiteral("USER"));
    if (u.isEmpty()) u = VariableEntorno(QStringLiteral("LOGNAME"));
    if (u.isEmpty()) u = VariableEntorno(QStringLiteral("USERNAME"));
    return u;
}

QString CarpetaTemporalSistema() {
    // The first non-empty one wins: with TEMP set to empty and TMP to /x, the result is /x.
    for (const char* v : {"TEMP", "TMP", "TMPDIR"}) {
        const QString valor = VariableEntorno(QString::fromLatin1(v));
        if (!valor.isEmpty()) return valor;
    }
    return QDir::tempPath();
}

void FijarNombreEquipo(const QString& nombre) {
    if (nombre.isNull())
        estado().equipo.reset();
    else
        estado().equipo = nombre;
}
void FijarNombreUsuario(const QString& nombre) {
    if (nombre.isNull())
        estado().usuario.reset();
    else
        estado().usuario = nombre;
}
void FijarVariableEntorno(const QString& nombre, const QString& valor) {
    if (valor.isNull())
        estado().variables.remove(nombre);
    else
        estado().variables.insert(nombre, valor);
}
void RestablecerEntorno() {
    auto& e = estado();
    e.equipo.reset();
    e.usuario.reset();
    e.variables.clear();
}

QString CarpetaPrograma() {
    QString carpeta = VariableEntorno(QString::fromLatin1(VariableCarpetaPrograma));
    if (carpeta.isEmpty()) carpeta = QCoreApplication::applicationDirPath();
    // Stops at one character, so a root folder stays "/" rather than becoming empty.
    while (carpeta.size() > 1 && carpeta.endsWith(QLatin1Char('/')))
        carpeta.chop(1);
    return carpeta;
}

QString AgregarBarra(const QString& ruta) {
    QString r = ruta;
    // Strips every trailing separator of either kind before adding one, so "a\//" becomes "a/" and
    // an empty path becomes "/".
    while (r.endsWith(QLatin1Char('/')) || r.endsWith(QLatin1Char('\\')))
        r.chop(1);
    return r + QLatin1Char('/');
}

void EstablecerInterceptorFin(InterceptorFin interceptor) {
    estado().interceptor = std::move(interceptor);
}

void Terminar(int codigo) {
    if (auto& i = estado().interceptor) {
        i(codigo);
        // Thrown even when the interceptor returns, so the function never returns, as [[noreturn]]
        // requires.
        throw FinPrograma{codigo};
    }
    // std::exit runs static destructors and flushes C streams; our logs are closed after
    // every line, so nothing is lost.
    std::exit(codigo);
}

void DoEvents() {
    // Without an application object there is no event loop to run, so it does nothing.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

} // namespace plataforma
