/*
 * Builds SQL INSERT and UPDATE statements from field/value pairs and runs a script of them as one
 * transaction on gDBPrincipal. AgregarCampoValor formats each value into a list
 * (ListaCamposValores by default), and ArmarSentencia turns a list into a statement appended to a
 * script. GActualizarDatoScript joins the script, runs it, and then either commits or rolls back,
 * logs and reports. Its five steps run under protocolo::EjecutarPasos and share the collected
 * errors, so each later step checks them before acting.
 */
#include "core/Sentencias.h"

#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "core/Trazas.h"
#include "data/DB_Dll.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/ProtocoloRespuesta.h"

using plataforma::ErrorVB;

QVector<CampoValor> ListaCamposValores;
QVector<QString> ScriptSentencias;

namespace {
const QString CR = QStringLiteral("\r");

bool EsNulo(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString Campos(const QVector<CampoValor>& lista) {
    QStringList c;
    for (const CampoValor& p : lista)
        c << p.Campo;
    return c.join(u',');
}

QString Valores(const QVector<CampoValor>& lista) {
    QStringList v;
    for (const CampoValor& p : lista)
        v << p.Valor;
    return v.join(u',');
}
} // namespace

void AgregarCampoValor(QVector<CampoValor>& Lista, const QString& Campo, const QVariant& Valor,
                       const QString& Tipo, bool Nueva) {
    CampoValor par;
    par.Campo = Campo;
    // An invalid or null QVariant becomes the bare word Null. Anything else is written by SQLValue
    // according to Tipo, so the list holds ready SQL text.
    par.Valor =
        EsNulo(Valor) ? QStringLiteral("Null") : gDBPrincipal().SQLValue(Valor, Tipo).toString();
    if (Nueva) Lista.clear();
    Lista.push_back(par);
}

void AgregarCampoValor(const QString& Campo, const QVariant& Valor, const QString& Tipo,
                       bool Nueva) {
    AgregarCampoValor(ListaCamposValores, Campo, Valor, Tipo, Nueva);
}

void ArmarSentencia(QVector<CampoValor>& Lista, QVector<QString>& Script, const QString& Tabla,
                    bool EsUpdate, QString& Condicion, bool ConservarLista) {
    QString sentencia;
    if (!EsUpdate) {
        sentencia = QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" ") +
                    QStringLiteral("(") + Campos(Lista) + QStringLiteral(")") +
                    QStringLiteral(" VALUES (") + Valores(Lista) + QStringLiteral(")");
    } else {
        // "ID=5" becomes " WHERE ID=5", in the caller's variable too, giving "UPDATE T SET A = 1,B
        // = 2  WHERE ID=5". A condition that already contains WHERE, in any case, is used as
        // given.
        if (!Condicion.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
            Condicion = QStringLiteral(" WHERE ") + Condicion;
        QStringList asignaciones;
        for (const CampoValor& p : Lista)
            asignaciones << p.Campo + QStringLiteral(" = ") + p.Valor;
        sentencia = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") +
                    asignaciones.join(u',') + QStringLiteral(" ") + Condicion;
    }
    Script.push_back(sentencia);
    // Each statement is followed by an empty entry, which GActualizarDatoScript skips as blank.
    Script.push_back(QString());
    // The list is reset to one default entry rather than emptied, unless the caller keeps it.
    if (!ConservarLista) Lista = QVector<CampoValor>(1);
}

void ArmarListaValores(QString& Texto, QVector<CampoValor>& Lista, bool Borrar) {
    Texto += QStringLiteral("(") + Campos(Lista) + QStringLiteral(")") +
             QStringLiteral(" VALUES (") + Valores(Lista) + QStringLiteral(")");
    if (Borrar) Lista.clear();
}

void GActualizarDatoScript(const QVector<QString>& Sentencias, bool& HuboError, long& NumeroError,
                           bool UsarMensajeDuplicado, bool UsarMensajeReferencia,
                           QString& SentenciaEjecutada, QString& DescripcionError,
                           bool MostrarAviso) {
    HuboError = false;
    QString lote;
    for (const QString& s : Sentencias)
        if (!RecortarBlancos(s).isEmpty()) lote += CR + s;
    // An empty or all-blank script returns here with HuboError false, leaving NumeroError,
    // SentenciaEjecutada and DescripcionError untouched.
    if (lote.isEmpty()) return;
    lote = QStringLiteral("BEGIN TRANSACTION ") + CR + CR + lote + CR;

    DB_Dll& db = gDBPrincipal();
    ado::Errors fallos;
    long numero = 0;
    QString descripcion;
    std::vector<protocolo::Paso> pasos;
    pasos.push_back([&] {
        SentenciaEjecutada = lote;
        long afectados = 0;
        try {
            db.EjecutaConsultaSQL(lote, &afectados);
        } catch (const ErrorVB&) {
        }
        // Whether to commit is the statements' answer: only an error entry (not a warning,
        // SQL state class 01) means one of them failed.
        const ado::Errors& errores = db.gCnn->GetErrors();
        for (int i = 0; i < errores.Count(); ++i)
            if (!errores.Item(i).SQLState.startsWith(QLatin1String("01"))) {
                // The whole collection is copied, warnings included, as soon as one entry outside
                // class 01 is found; the later steps test only its count.
                fallos = errores;
                break;
            }
    });
    pasos.push_back([&] {
        if (fallos.Count() > 0) return;
        db.EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
        NumeroError = 0;
    });
    pasos.push_back([&] {
        if (fallos.Count() == 0) return;
        numero = fallos.Item(0).NativeError;
        HuboError = true;
        // With one entry, that entry's text is used; with more, all but the last are used, so
        // three entries give the first two lines.
        const int hasta = fallos.Count() == 1 ? 1 : fallos.Count() - 1;
        for (int i = 0; i < hasta; ++i)
            descripcion += QString::number(fallos.Item(i).NativeError) + QStringLiteral(" : ") +
                           fallos.Item(i).Description + QStringLiteral("\r\n");
        DescripcionError = descripcion;
        // When the caller asks for it, a duplicate key or reference error puts only the first
        // entry's text in DescripcionError and empties descripcion. Step five then shows no box,
        // and GrabarErrorAux records an empty description.
        if ((UsarMensajeDuplicado && numero == ado::Nativos::ClaveDuplicada) ||
            (UsarMensajeReferencia && numero == ado::Nativos::Restriccion)) {
            DescripcionError = fallos.Item(0).Description;
            descripcion.clear();
        }
        // The collection is cleared before ROLLBACK, and a failing rollback is ignored.
        db.gCnn->GetErrors().Clear();
        try {
            db.EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (const ErrorVB&) {
        }
    });
    pasos.push_back([&] {
        if (fallos.Count() == 0) return;
        QString sentencia = lote;
        QString proceso = NombreProceso();
        GrabarErrorAux(sentencia, proceso, numero, descripcion);
    });
    pasos.push_back([&] {
        if (fallos.Count() == 0) return;
        if (!RecortarBlancos(descripcion).isEmpty() && MostrarAviso)
            plataforma::MsgBox(descripcion, plataforma::vbCritical + plataforma::vbOKOnly,
                               QStringLiteral("Aviso al Operador!"));
        // NumeroError is set only here. If the log or box step fails and the operator leaves,
        // NumeroError keeps the caller's previous value.
        NumeroError = numero;
    });
    protocolo::EjecutarPasos(pasos, [](const ErrorVB& e, std::size_t) {
        return ManejoError(e, QVariant(), QStringLiteral("GActualizarDatoScript"));
    });
}
