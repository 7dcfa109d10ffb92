/*
 * Starts the suite's other programs and opens documents, each through a replaceable function kept
 * in one function-local static pair. MenuExes cuts the name and the parameter, has
 * ResolverPrograma check the name with NombreProgramaValido and find the file, puts the
 * ColaParametros text into the child's environment and starts it through IniciarPrograma. All of
 * this runs inside protocolo::EjecutarPasos, so a thrown ErrorVB reaches ManejoError and the
 * operator's answer decides whether a step is retried or skipped. AbrirDocumento strips wrapping
 * quotes and hands the path to the opener, and an empty replacement function falls back to
 * QProcess or util::Entorno.
 */
#include "core/Lanzador.h"

#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/ui/Sistema.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/Entorno.h"

#include <QFileInfo>
#include <QProcess>

using plataforma::ErrorVB;

namespace {

struct Lanzadores {
    IniciadorProgramas iniciador;
    AbridorDocumentos abridor;
};

Lanzadores& lanzadores() {
    static Lanzadores l;
    return l;
}

// The child gets the whole current environment with p.entorno laid over it, so a variable of the
// same name, such as VariableParametros, replaces the inherited one; it runs in the program
// folder. startDetached writes the process id into id, and a failed start returns 0, the value
// callers read as not started.
qint64 iniciarConProceso(const ProgramaIniciado& p) {
    QProcess proceso;
    proceso.setProgram(p.programa);
    proceso.setArguments(p.argumentos);
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(p.entorno);
    proceso.setProcessEnvironment(entorno);
    proceso.setWorkingDirectory(plataforma::CarpetaPrograma());
    qint64 id = 0;
    if (!proceso.startDetached(&id)) return 0;
    return id;
}

int abrirConEntorno(const QString& ruta, int mostrar) {
    return util::EntornoGlobal()
        .EjecutarArchivo(0, QString(), ruta, QString(), QString(), mostrar)
        .toInt();
}

} // namespace

void EstablecerIniciadorProgramas(IniciadorProgramas iniciador) {
    lanzadores().iniciador = std::move(iniciador);
}

void EstablecerAbridorDocumentos(AbridorDocumentos abridor) {
    lanzadores().abridor = std::move(abridor);
}

qint64 IniciarPrograma(const ProgramaIniciado& programa) {
    const auto& iniciador = lanzadores().iniciador;
    return iniciador ? iniciador(programa) : iniciarConProceso(programa);
}

// Only ASCII letters and digits pass, since isLetterOrNumber alone would accept other scripts,
// plus '_', '-' and '.'. Any ".." is refused, even inside a name: "ventas.exe" passes, while
// "a..b", "sub/x" and "a b" do not, so the name cannot carry a folder part.
bool NombreProgramaValido(const QString& nombre) {
    if (nombre.isEmpty() || nombre == QStringLiteral(".") || nombre.contains(QStringLiteral("..")))
        return false;
    for (QChar c : nombre) {
        const bool valido =
            (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'-' || c == u'.';
        if (!valido) return false;
    }
    return true;
}

QString ResolverPrograma(const QString& nombre) {
    if (!NombreProgramaValido(nombre))
        throw ErrorVB(plataforma::ErroresVB::LlamadaInvalida,
                      QStringLiteral("Nombre de programa no válido: ") + nombre);
    const QString ruta = util::ArchivoIni::UbicarArchivo(
        plataforma::AgregarBarra(plataforma::CarpetaPrograma()) + nombre);
    const QFileInfo info(ruta);
    if (!info.isFile() || !info.isExecutable())
        throw ErrorVB(plataforma::ErroresVB::ArchivoNoEncontrado,
                      QStringLiteral("No se encontró el programa ") + nombre);
    return info.absoluteFilePath();
}

QString ColaParametros(const QString& Parametro) {
    const DB_Dll& principal = gDBPrincipal();
    return QStringLiteral(" ; @server=") + principal.gServidor + QStringLiteral("; @dbname=") +
           principal.gDBName + QStringLiteral("; @usuario=") + UsuarioActual +
           QStringLiteral("; @Password=") + ClaveActual + QStringLiteral("; @ParametroAdicional=") +
           Parametro + QStringLiteral("; vexo@ ; @UsuarioLogeado = ") + UsuarioActual +
           QStringLiteral("; @Caja=") + CajaActual + QStringLiteral(";");
}

// "SHELL:VENTAS" becomes "VENTAS" by dropping its first six characters; a name with neither a
// backslash nor SHELL is used whole.
void MenuExes(const QString& Programa, QString& Parametro, qint64& IdProceso) {
    const QString nombre =
        Programa.contains(u'\\') || Programa.contains(QStringLiteral("SHELL"), Qt::CaseInsensitive)
            ? Programa.mid(6)
            : Programa;
    protocolo::EjecutarPasos(
        {[&] {
             // "MENU 12 A" leaves "12 A" in the caller's variable; a text without a blank stays as
             // it is.
             const qsizetype blanco = Parametro.indexOf(u' ');
             if (blanco >= 0) Parametro = Parametro.mid(blanco + 1);
         },
         [&] {
             ProgramaIniciado p;
             p.programa = ResolverPrograma(nombre);
             p.entorno.insert(QString::fromLatin1(VariableParametros), ColaParametros(Parametro));
             IdProceso = IniciarPrograma(p);
             // Thrown so that ManejoError shows the box. Answering Ignore moves on to the next
             // step, which finds IdProceso 0 and tells the operator the option is not implemented.
             if (IdProceso == 0)
                 throw ErrorVB(75, QStringLiteral("No se pudo iniciar el programa ") + nombre);
         },
         [&] {
             if (IdProceso == 0)
                 plataforma::MsgBox(QStringLiteral("Opcion no Implementada!") + u'\r' +
                                        QStringLiteral("Comuniquese con su proveedor de sistemas"),
                                    plataforma::vbCritical, QStringLiteral("Atención"));
         }},
        [](const ErrorVB& e, std::size_t) {
            return ManejoError(e, QVariant(), QStringLiteral("MenuExes"));
        });
}

void AbrirDocumento(const QString& Ruta, bool Mostrar) {
    // No command line is built, so the path goes as it is; quotes meant for one are dropped.
    QString ruta = Ruta;
    // Only a path that both starts and ends with a quote is unwrapped, so a lone quote character
    // of length one stays as it is.
    if (ruta.size() >= 2 && ruta.startsWith(u'"') && ruta.endsWith(u'"'))
        ruta = ruta.mid(1, ruta.size() - 2);
    const int mostrar = Mostrar ? 6 : 0;
    const auto& abridor = lanzadores().abridor;
    if (abridor)
        abridor(ruta, mostrar);
    else
        abrirConEntorno(ruta, mostrar);
}
