#pragma once
// The maker's utility library: value and string conversions, password encoding, path ending,
// forms and the error box. One program-wide instance, created on first use.
#include "platform/ui/ErrorVB.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace util {

class Utilidades {
public:
    // Text cut to `largo` characters.
    QString LimitarTexto(const QString& texto, long largo = 255) const;
    // The leading number of the text ("12abc" -> 12, "abc" -> 0, blank -> 0), with "." or ","
    // as decimal mark whatever the machine's locale.
    double ValorNumerico(const QString& texto) const;
    // ValorNumerico as a 16-bit integer (rounded; 6 overflow outside its range).
    qint16 ValorEntero(const QString& texto) const;
    // A date typed day first (d/m/yyyy, dd/mm/yyyy, d/m/yy, or ISO yyyy-mm-dd), read by the
    // one day-first reader (LeerFecha.h) whatever the locale, as the formula language's
    // literal Date(yyyy,mm,dd); anything else (a time too) throws ErrorVB 13 (type mismatch).
    QString FechaFormula(const QString& fecha) const;
    // The value; Null (or an invalid QVariant) gives "".
    QVariant ValorNoNulo(const QVariant& valor) const;
    int ContarPalabras(const QString& texto) const;
    // Texto without the given characters: `caracteres` is a text (each of its characters) or
    // a character code; the two optional values add more texts or codes.
    QString QuitarCaracteres(const QString& texto, const QVariant& caracteres,
                             const QVariant& mas1 = QVariant(),
                             const QVariant& mas2 = QVariant()) const;
    QString Reemplazar(const QString& texto, const QString& buscar,
                       const QString& reemplazarPor) const;
    QString ReemplazarTexto(const QString& texto, const QString& buscar,
                            const QString& reemplazarPor) const;
    // Trimmed, then right-aligned with blanks to `largo` ("1", 4 -> "   1"); a longer text is
    // kept whole; largo <= 0 (omitted) gives the trimmed text.
    QString FormatearCodigo(const QString& texto, int largo = 0) const;
    // Reversible encoding whose output never holds "," nor starts with a double quote.
    QString Encriptar(const QString& texto) const;
    QString Desencriptar(const QString& texto) const;
    // The path ending in one separator ("/" here).
    QString AgregarBarra(const QString& ruta) const;

    // Forms: made ready for showing; state saved and restored under a key: the window's
    // place and size, and the values of its named check boxes, option buttons and editable
    // text boxes (restored in that order, so that their change signals run as a user's
    // clicks would).
    void PrepararFormulario(QWidget* formulario, int opcion = 0) const;
    void GuardarFormulario(QWidget* formulario, const QString& clave = QString()) const;
    void RestaurarFormulario(QWidget* formulario, const QString& clave = QString()) const;
    // Shows the error to the operator (buttons default Abort/Retry/Ignore, critical) and
    // returns the button pressed.
    qint16 AtenderError(const plataforma::ErrorVB& error, int botones = -1,
                        const QString& rutina = QString()) const;
    // A modal calendar, open on `fecha` when it holds a date typed day first (today
    // otherwise); turning to another month or year carries the selection to the same day (the
    // month's last when shorter). The day shown selected as "DD/MM/YYYY", or "" when cancelled.
    QString ElegirFecha(const QString& fecha = QString()) const;
};

// The program-wide instance.
Utilidades& UtilidadesGlobal();

} // namespace util
