#pragma once
// The row-writing toolkit of the application core: a list of field/value pairs filled one
// pair at a time (each value already an SQL literal through DB_Dll::SQLValue), turned into an
// INSERT or UPDATE queued in a statement script, or into a "(fields) VALUES (values)" tail; and
// the script sent to the main connection as one batch inside a transaction.
#include <QString>
#include <QVariant>
#include <QVector>

struct CampoValor {
    QString Campo; // column name, written verbatim
    QString Valor; // an SQL literal, or the word Null
};

// The shared list and script; touched only on the user-interface thread.
extern QVector<CampoValor> ListaCamposValores;
extern QVector<QString> ScriptSentencias;

// Adds one pair (`Nueva`: the list starts again with this pair). The value is written by
// SQLValue with `Tipo` as its quoting code ("'" text with quotes doubled, "@" number,
// anything else bare); a Null value (not the text "NULL") writes Null.
void AgregarCampoValor(const QString& Campo, const QVariant& Valor, const QString& Tipo,
                       bool Nueva);
void AgregarCampoValor(QVector<CampoValor>& Lista, const QString& Campo, const QVariant& Valor,
                       const QString& Tipo, bool Nueva);

// Queues "INSERT INTO t (f1,f2) VALUES (v1,v2)" or "UPDATE t SET f1 = v1,f2 = v2 WHERE …"
// in `Script`, followed by one empty slot. `Condicion` without the word WHERE receives
// " WHERE " before it. Without `ConservarLista` the list is left with one empty pair.
void ArmarSentencia(QVector<CampoValor>& Lista, QVector<QString>& Script, const QString& Tabla,
                    bool EsUpdate, QString& Condicion, bool ConservarLista);

// Appends "(f1,f2) VALUES (v1,v2)" to `Texto`; `Borrar` leaves the list with no pairs.
void ArmarListaValores(QString& Texto, QVector<CampoValor>& Lista, bool Borrar);

// Sends the non-blank slots as "BEGIN TRANSACTION " CR CR, each slot after a CR, and a final
// CR; then COMMIT TRANSACTION when every statement succeeded, else ROLLBACK TRANSACTION, one
// AUX_ERR row, and a box with the provider's errors (unless the duplicate-key or constraint
// message is asked for, or `MostrarAviso` is False). A script of blank slots sends nothing.
void GActualizarDatoScript(const QVector<QString>& Sentencias, bool& HuboError, long& NumeroError,
                           bool UsarMensajeDuplicado, bool UsarMensajeReferencia,
                           QString& SentenciaEjecutada, QString& DescripcionError,
                           bool MostrarAviso);
