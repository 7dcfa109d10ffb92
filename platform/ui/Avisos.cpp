/*
 * Shows VB-style message and input boxes, either as Qt dialogs or through a replaceable handler.
 * MsgBox and InputBox fill an Aviso, use the program title when none is given, and pass it to
 * mostrar. mostrar calls the handler set with EstablecerManejadorAvisos when there is one,
 * otherwise it opens a real dialog over the active window. The style word chooses the icon (bits
 * 0x70), the button set (low four bits) and the default button (bits 8–9), and answers come back
 * as VB answer codes.
 */
#include "platform/ui/Avisos.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace plataforma {

namespace {

ManejadorAvisos& manejadorActual() {
    // One handler shared by every call; it stays empty until set, and an empty handler makes
    // mostrar open real dialogs.
    static ManejadorAvisos manejador;
    return manejador;
}

QMessageBox::Icon iconoDe(int estilo) {
    // Only the icon bits are looked at, so any other value gives no icon.
    switch (estilo & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct BotonVB {
    QMessageBox::StandardButton qt;
    int respuesta;
};

// The order of each list is the order the default-button number indexes, so it must match the
// left-to-right order of the buttons.
std::vector<BotonVB> botonesDe(int estilo) {
    switch (ConjuntoBotones(estilo)) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort},
                {QMessageBox::Retry, vbRetry},
                {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {
            {QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}

// The buttons speak Spanish whether or not Qt's translations are installed, with the words
// the error log writes for the answer.
QString textoBoton(int respuesta) {
    switch (respuesta) {
    case vbCancel:
        return QStringLiteral("Cancelar");
    case vbAbort:
        return QStringLiteral("&Abortar");
    case vbRetry:
        return QStringLiteral("&Reintentar");
    case vbIgnore:
        return QStringLiteral("&Ignorar");
    case vbYes:
        return QStringLiteral("&Sí");
    case vbNo:
        return QStringLiteral("&No");
    default:
        return QStringLiteral("Aceptar");
    }
}

RespuestaAviso mostrarReal(const Aviso& aviso) {
    RespuestaAviso r;
    if (aviso.clase == Aviso::Clase::Entrada) {
        QInputDialog caja(QApplication::activeWindow());
        caja.setWindowTitle(aviso.titulo);
        caja.setLabelText(aviso.texto);
        caja.setTextEchoMode(aviso.clave ? QLineEdit::Password : QLineEdit::Normal);
        caja.setTextValue(aviso.porDefecto);
        caja.setOkButtonText(textoBoton(vbOK));
        caja.setCancelButtonText(textoBoton(vbCancel));
        const bool ok = caja.exec() == QDialog::Accepted;
        // The text is read only on acceptance, so a cancelled box leaves r.texto empty.
        r.boton = ok ? vbOK : vbCancel;
        if (ok) r.texto = caja.textValue();
        return r;
    }
    QMessageBox caja(iconoDe(aviso.estilo), aviso.titulo, aviso.texto, QMessageBox::NoButton,
                     QApplication::activeWindow());
    const auto botones = botonesDe(aviso.estilo);
    QMessageBox::StandardButtons conjunto;
    for (const auto& b : botones)
        conjunto |= b.qt;
    caja.setStandardButtons(conjunto);
    for (const auto& b : botones)
        caja.button(b.qt)->setText(textoBoton(b.respuesta));
    // For example, estilo 0x100 with Yes/No gives index 1, making No the default; an index past
    // the list, such as 2 with two buttons, leaves Qt's own default.
    const int porDefecto = (aviso.estilo >> 8) & 3;
    if (porDefecto < static_cast<int>(botones.size()))
        caja.setDefaultButton(botones[porDefecto].qt);
    const int pulsado = caja.exec();
    for (const auto& b : botones)
        if (b.qt == pulsado) {
            r.boton = b.respuesta;
            return r;
        }
    // Closed with Escape or the window button: VB answers Cancel where it is offered.
    r.boton = RespuestaPosible(aviso.estilo, vbCancel) ? vbCancel : botones.back().respuesta;
    return r;
}

RespuestaAviso mostrar(const Aviso& aviso) {
    auto& m = manejadorActual();
    return m ? m(aviso) : mostrarReal(aviso);
}

} // namespace

void EstablecerManejadorAvisos(ManejadorAvisos manejador) {
    manejadorActual() = std::move(manejador);
}

QString TituloPrograma() {
    const QString nombre = QCoreApplication::applicationName();
    return nombre.isEmpty() ? QStringLiteral("rp_tolvexa") : nombre;
}

int ConjuntoBotones(int estilo) {
    const int c = estilo & 0x0F;
    // Button codes above vbRetryCancel fall back to a lone OK, and RespuestaPosible agrees with
    // this choice.
    return c <= vbRetryCancel ? c : vbOKOnly;
}

bool RespuestaPosible(int estilo, int respuesta) {
    for (const auto& b : botonesDe(estilo))
        if (b.respuesta == respuesta) return true;
    return false;
}

int MsgBox(const QString& texto, int estilo, const QString& titulo) {
    Aviso a;
    a.clase = Aviso::Clase::Mensaje;
    a.texto = texto;
    a.estilo = estilo;
    a.titulo = titulo.isEmpty() ? TituloPrograma() : titulo;
    return mostrar(a).boton;
}

QString InputBox(const QString& texto, const QString& titulo, const QString& porDefecto,
                 bool clave) {
    Aviso a;
    a.clase = Aviso::Clase::Entrada;
    a.texto = texto;
    a.titulo = titulo.isEmpty() ? TituloPrograma() : titulo;
    a.porDefecto = porDefecto;
    a.clave = clave;
    const auto r = mostrar(a);
    // Any answer other than OK, including one from a handler, returns an empty string, which
    // cannot be told apart from empty input.
    return r.boton == vbOK ? r.texto : QString();
}

} // namespace plataforma
