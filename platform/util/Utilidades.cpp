#include "platform/util/Utilidades.h"

#include "platform/ui/Avisos.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Sistema.h"
#include "platform/util/AjustesUsuario.h"
#include "platform/util/Ansi.h"
#include "platform/util/Entorno.h"
#include "platform/util/LeerFecha.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace util {

namespace {

using plataforma::ErrorVB;
namespace ErroresVB = plataforma::ErroresVB;

[[noreturn]] void lanzar(long numero, const char* rutina) {
    QString descripcion;
    switch (numero) {
    case ErroresVB::Desbordamiento:
        descripcion = QStringLiteral("Desbordamiento");
        break;
    case ErroresVB::TipoIncompatible:
        descripcion = QStringLiteral("No coinciden los tipos");
        break;
    default:
        descripcion = QStringLiteral("Llamada a procedimiento o argumento no válidos");
        break;
    }
    throw ErrorVB(numero, descripcion, QStringLiteral("Utilidades.") + QLatin1String(rutina));
}

bool esDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The largest Currency value: callers store ValorNumerico in Currency variables.
constexpr double kMaximoMoneda = 922337203685477.5807;

// ---- Encriptar ---------------------------------------------------------------------------
// UTF-8 bytes mixed with a position-dependent key, written in the URL-safe base-64 alphabet
// without padding: no ",", no double quote, no "=" and no "|" can appear.
constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

unsigned char clave(qsizetype posicion) {
    return static_cast<unsigned char>((0x5A + 37 * posicion + (posicion >> 8)) & 0xFF);
}

int valorSimbolo(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return u - 'A';
    if (u >= 'a' && u <= 'z') return u - 'a' + 26;
    if (u >= '0' && u <= '9') return u - '0' + 52;
    if (u == '-') return 62;
    if (u == '_') return 63;
    return -1;
}

// ---- Forms ------------------------------------------------------------------------------
// Where a form's state lives: an INI file in the user's settings folder.
Ajustes ajustes() {
    return AjustesUsuario(QStringLiteral("formularios"));
}

QString grupoFormulario(const QWidget* formulario, const QString& clave) {
    QString nombre = formulario->objectName();
    if (nombre.isEmpty()) nombre = QString::fromLatin1(formulario->metaObject()->className());
    if (!clave.isEmpty()) nombre += QLatin1Char('_') + clave;
    // "/" and "\" would open sub-groups in QSettings.
    nombre.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("Formularios/") + nombre;
}

// Values of a form's controls: every check box, option button and text box that has a name
// of its own. Option buttons are put back only when they were selected (selecting one clears
// the others of its group); read-only boxes are left out, their text is the program's.
QString claveValor(const QWidget* control) {
    return QStringLiteral("/Valores/") + control->objectName();
}

bool guardaValor(const QWidget* control) {
    if (control->objectName().isEmpty()) return false;
    if (auto* boton = qobject_cast<const QAbstractButton*>(control)) return boton->isCheckable();
    if (auto* texto = qobject_cast<const QLineEdit*>(control)) return !texto->isReadOnly();
    return false;
}

void guardarValores(Ajustes& s, const QString& grupo, const QWidget* ventana) {
    s.remove(grupo + QStringLiteral("/Valores"));
    for (const QWidget* control : ventana->findChildren<QWidget*>()) {
        if (!guardaValor(control)) continue;
        if (auto* boton = qobject_cast<const QAbstractButton*>(control))
            s.setValue(grupo + claveValor(control), boton->isChecked());
        else if (auto* texto = qobject_cast<const QLineEdit*>(control))
            s.setValue(grupo + claveValor(control), texto->text());
    }
}

// Check boxes and option buttons first, in the order the form holds them: their click rules
// may clear or switch other controls, as they do when the user clicks. A control switched
// off keeps the value the program gave it.
void restaurarValores(Ajustes& s, const QString& grupo, QWidget* ventana) {
    const QList<QWidget*> controles = ventana->findChildren<QWidget*>();
    for (QWidget* control : controles) {
        auto* boton = qobject_cast<QAbstractButton*>(control);
        if (!boton || !guardaValor(control) || !boton->isEnabled()) continue;
        const QVariant valor = s.value(grupo + claveValor(control));
        if (!valor.isValid()) continue;
        const bool marcado = valor.toBool();
        if (boton->autoExclusive() && !marcado) continue;
        boton->setChecked(marcado);
    }
    for (QWidget* control : controles) {
        auto* texto = qobject_cast<QLineEdit*>(control);
        if (!texto || !guardaValor(control) || !texto->isEnabled()) continue;
        const QVariant valor = s.value(grupo + claveValor(control));
        if (valor.isValid()) texto->setText(valor.toString());
    }
}

// Page Up and Page Down among the days turn the calendar's page as its arrows do, so that
// they too land on the day the user chose (Qt's own keys count from the day they reach).
class PaginaComoFlechas : public QObject {
public:
    explicit PaginaComoFlechas(QCalendarWidget* calendario)
        : QObject(calendario), calendario_(calendario) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress) return QObject::eventFilter(objeto, evento);
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_PageUp)
            calendario_->showPreviousMonth();
        else if (tecla == Qt::Key_PageDown)
            calendario_->showNextMonth();
        else
            return QObject::eventFilter(objeto, evento);
        return true;
    }

private:
    QCalendarWidget* calendario_;
};

} // namespace

QString Utilidades::LimitarTexto(const QString& texto, long largo) const {
    if (largo < 0) lanzar(ErroresVB::LlamadaInvalida, "LimitarTexto");
    return texto.left(static_cast<qsizetype>(largo));
}

double Utilidades::ValorNumerico(const QString& texto) const {
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && (texto[i] == QLatin1Char(' ') || texto[i] == QLatin1Char('\t')))
        ++i;
    QString numero;
    if (i < n && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+')))
        numero += texto[i++];
    bool hayDigitos = false;
    while (i < n && esDigito(texto[i])) {
        numero += texto[i++];
        hayDigitos = true;
    }
    if (i < n && (texto[i] == QLatin1Char('.') || texto[i] == QLatin1Char(','))) {
        numero += QLatin1Char('.');
        ++i;
        while (i < n && esDigito(texto[i])) {
            numero += texto[i++];
            hayDigitos = true;
        }
    }
    if (!hayDigitos) return 0.0;
    // QString::toDouble reads the C locale, whatever the machine's.
    const double valor = numero.toDouble();
    if (!(std::fabs(valor) <= kMaximoMoneda)) lanzar(ErroresVB::Desbordamiento, "ValorNumerico");
    // Currency keeps four decimals; "+ 0.0" turns -0 into 0.
    return std::round(valor * 10000.0) / 10000.0 + 0.0;
}

qint16 Utilidades::ValorEntero(const QString& texto) const {
    // Halves to even, as VB's CInt.
    const double valor = std::nearbyint(ValorNumerico(texto));
    if (valor < -32768.0 || valor > 32767.0) lanzar(ErroresVB::Desbordamiento, "ValorEntero");
    return static_cast<qint16>(valor);
}

QString Utilidades::FechaFormula(const QString& fecha) const {
    // Day first, as every typed date; two-digit years follow Windows' default window (00-29
    // are 2000-2029, 30-99 are 1930-1999). A time has no place in the formula's literal.
    FormasFecha formas;
    formas.anioCorto = true;
    const std::optional<FechaLeida> leida = LeerFechaDiaPrimero(fecha, formas);
    // VB dates start at year 100.
    if (!leida || leida->conHora || leida->fecha.year() < 100)
        lanzar(ErroresVB::TipoIncompatible, "FechaFormula");
    const QDate d = leida->fecha;
    return QStringLiteral("Date(%1,%2,%3)")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QVariant Utilidades::ValorNoNulo(const QVariant& valor) const {
    if (!valor.isValid() || valor.isNull()) return QVariant(QStringLiteral(""));
    return valor;
}

int Utilidades::ContarPalabras(const QString& texto) const {
    int palabras = 0;
    bool dentro = false;
    for (QChar c : texto) {
        const bool separador = c == QLatin1Char(' ') || c == QLatin1Char('\t');
        if (!separador && !dentro) ++palabras;
        dentro = !separador;
    }
    return palabras;
}

QString Utilidades::QuitarCaracteres(const QString& texto, const QVariant& caracteres,
                                     const QVariant& mas1, const QVariant& mas2) const {
    QString quitar;
    for (const QVariant* v : {&caracteres, &mas1, &mas2}) {
        if (!v->isValid() || v->isNull()) continue; // omitted
        const int tipo = v->typeId();
        if (tipo == QMetaType::QString || tipo == QMetaType::QChar) {
            quitar += v->toString();
        } else if (tipo == QMetaType::QByteArray) {
            quitar += DecodificarAnsi(v->toByteArray());
        } else {
            bool ok = false;
            const double codigo = v->toDouble(&ok);
            if (!ok) {
                quitar += v->toString();
                continue;
            }
            const double redondeado = std::nearbyint(codigo);
            // The range of VB's ChrW.
            if (!(redondeado >= 0.0 && redondeado <= 65535.0))
                lanzar(ErroresVB::LlamadaInvalida, "QuitarCaracteres");
            quitar += CaracterAnsi(static_cast<int>(redondeado));
        }
    }
    if (quitar.isEmpty()) return texto;
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto)
        if (!quitar.contains(c)) resultado += c;
    return resultado;
}

QString Utilidades::Reemplazar(const QString& texto, const QString& buscar,
                               const QString& reemplazarPor) const {
    if (buscar.isEmpty()) return texto;
    return QString(texto).replace(buscar, reemplazarPor, Qt::CaseSensitive);
}

QString Utilidades::ReemplazarTexto(const QString& texto, const QString& buscar,
                                    const QString& reemplazarPor) const {
    // Compared as text (VB's vbTextCompare): "v_ma_articulos" is found as "V_MA_ARTICULOS".
    if (buscar.isEmpty()) return texto;
    return QString(texto).replace(buscar, reemplazarPor, Qt::CaseInsensitive);
}

QString Utilidades::FormatearCodigo(const QString& texto, int largo) const {
    const QString t = texto.trimmed();
    if (largo <= 0 || t.size() >= largo) return t;
    return t.rightJustified(largo, QLatin1Char(' '));
}

QString Utilidades::Encriptar(const QString& texto) const {
    const QByteArray bytes = texto.toUtf8();
    QByteArray mezclados(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        mezclados[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ clave(i));
    QString salida;
    salida.reserve((mezclados.size() * 4 + 2) / 3);
    unsigned acumulado = 0;
    int bits = 0;
    for (char b : mezclados) {
        acumulado = (acumulado << 8) | static_cast<unsigned char>(b);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            salida += QLatin1Char(kAlfabeto[(acumulado >> bits) & 0x3F]);
        }
    }
    if (bits > 0) salida += QLatin1Char(kAlfabeto[(acumulado << (6 - bits)) & 0x3F]);
    return salida;
}

QString Utilidades::Desencriptar(const QString& texto) const {
    // Only what Encriptar writes is accepted: a text it cannot have produced is an error,
    // never a made-up clear text that could pass for a password.
    QByteArray mezclados;
    mezclados.reserve(texto.size() * 3 / 4);
    unsigned acumulado = 0;
    int bits = 0;
    for (QChar c : texto) {
        const int v = valorSimbolo(c);
        if (v < 0) lanzar(ErroresVB::LlamadaInvalida, "Desencriptar");
        acumulado = ((acumulado << 6) | static_cast<unsigned>(v)) & 0xFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            mezclados += static_cast<char>((acumulado >> bits) & 0xFF);
        }
    }
    // A leftover of 6 bits, or spare bits that are not zero, is not a text Encriptar wrote.
    if (bits >= 6 || (acumulado & ((1u << bits) - 1)) != 0)
        lanzar(ErroresVB::LlamadaInvalida, "Desencriptar");
    for (qsizetype i = 0; i < mezclados.size(); ++i)
        mezclados[i] = static_cast<char>(static_cast<unsigned char>(mezclados[i]) ^ clave(i));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString claro = utf8.decode(mezclados);
    if (utf8.hasError()) lanzar(ErroresVB::LlamadaInvalida, "Desencriptar");
    return claro;
}

QString Utilidades::AgregarBarra(const QString& ruta) const {
    return plataforma::AgregarBarra(ruta);
}

void Utilidades::PrepararFormulario(QWidget* formulario, int /*opcion*/) const {
    // The option only chose among looks of the original; a window is prepared one way here.
    if (!formulario) return;
    QWidget* ventana = formulario->window();
    ventana->resize(ventana->size().expandedTo(ventana->minimumSizeHint()));
    EntornoGlobal().UbicarFormulario(ventana);
}

void Utilidades::GuardarFormulario(QWidget* formulario, const QString& clave) const {
    if (!formulario) return;
    QWidget* ventana = formulario->window();
    Ajustes s = ajustes();
    const QString grupo = grupoFormulario(ventana, clave);
    s.setValue(grupo + QStringLiteral("/Geometria"), ventana->saveGeometry());
    if (auto* principal = qobject_cast<QMainWindow*>(ventana))
        s.setValue(grupo + QStringLiteral("/Estado"), principal->saveState());
    guardarValores(s, grupo, ventana);
    GuardarAjustes(s);
}

void Utilidades::RestaurarFormulario(QWidget* formulario, const QString& clave) const {
    if (!formulario) return;
    QWidget* ventana = formulario->window();
    Ajustes s = ajustes();
    const QString grupo = grupoFormulario(ventana, clave);
    restaurarValores(s, grupo, ventana);
    const QByteArray geometria = s.value(grupo + QStringLiteral("/Geometria")).toByteArray();
    // Nothing saved yet (first start) or a damaged entry: the window keeps its place.
    if (geometria.isEmpty() || !ventana->restoreGeometry(geometria)) return;
    if (auto* principal = qobject_cast<QMainWindow*>(ventana))
        principal->restoreState(s.value(grupo + QStringLiteral("/Estado")).toByteArray());
}

qint16 Utilidades::AtenderError(const plataforma::ErrorVB& error, int botones,
                                const QString& rutina) const {
    if (botones < 0) botones = plataforma::vbAbortRetryIgnore + plataforma::vbCritical;
    QString texto = QStringLiteral("Error %1: %2").arg(error.Number).arg(error.Description);
    if (!error.Source.isEmpty()) texto += QStringLiteral("\nOrigen: ") + error.Source;
    const QString titulo = rutina.isEmpty() ? QString() : QStringLiteral("Error en ") + rutina;
    return static_cast<qint16>(plataforma::MsgBox(texto, botones, titulo));
}

QString Utilidades::ElegirFecha(const QString& fecha) const {
    // The day of the month the user last chose, and whether the selection is being carried
    // to another page (below); they outlive the dialog and its connections.
    int dia = 0;
    bool siguiendo = false;
    QDialog dialogo(QApplication::activeWindow());
    auto* calendario = new QCalendarWidget(&dialogo);
    calendario->setObjectName(QStringLiteral("Calendario"));
    calendario->setFirstDayOfWeek(Qt::Monday);
    calendario->setGridVisible(true);
    const QDate dada = FechaTecleada(fecha);
    calendario->setSelectedDate(dada.isValid() ? dada : plataforma::Hoy());
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    auto* disposicion = new QVBoxLayout(&dialogo);
    disposicion->addWidget(calendario);
    disposicion->addWidget(botones);
    QObject::connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // Double-click or Enter on a day chooses it.
    QObject::connect(calendario, &QCalendarWidget::activated, &dialogo,
                     [calendario, &dialogo](QDate dia) {
                         calendario->setSelectedDate(dia);
                         dialogo.accept();
                     });
    // Another month or year shown carries the selection to the same day, or to the month's
    // last day when it is shorter, as the Windows month control does: Enter and the button
    // answer the day shown selected. The day is the one the user last chose, so passing
    // through a shorter month does not wear it down (31 January, two months on, is 31 March).
    dia = calendario->selectedDate().day();
    if (auto* dias = calendario->findChild<QAbstractItemView*>())
        dias->installEventFilter(new PaginaComoFlechas(calendario));
    QObject::connect(calendario, &QCalendarWidget::currentPageChanged, &dialogo,
                     [calendario, &dia, &siguiendo](int anio, int mes) {
                         const QDate elegida = calendario->selectedDate();
                         if (elegida.year() == anio && elegida.month() == mes) return;
                         siguiendo = true;
                         calendario->setSelectedDate(
                             QDate(anio, mes, std::min(dia, QDate(anio, mes, 1).daysInMonth())));
                         siguiendo = false;
                         // Qt's page turn puts the day cursor on a day of its own after this
                         // returns; it goes back to the day carried, so that the day keys move
                         // from the day shown selected.
                         QMetaObject::invokeMethod(
                             calendario,
                             [calendario, &siguiendo] {
                                 siguiendo = true;
                                 calendario->setSelectedDate(calendario->selectedDate());
                                 siguiendo = false;
                             },
                             Qt::QueuedConnection);
                     });
    // The title names the selected day in words, in the calendar's own language.
    auto titular = [calendario, &dialogo] {
        const QLocale idioma = calendario->locale();
        dialogo.setWindowTitle(
            QStringLiteral("Elegir Fecha - ") +
            idioma.toString(calendario->selectedDate(), idioma.dateFormat(QLocale::LongFormat)));
    };
    titular();
    QObject::connect(calendario, &QCalendarWidget::selectionChanged, &dialogo,
                     [calendario, &dia, &siguiendo, titular] {
                         if (!siguiendo) dia = calendario->selectedDate().day();
                         titular();
                     });
    if (plataforma::EjecutarModal(dialogo) != QDialog::Accepted) return QString();
    return calendario->selectedDate().toString(QStringLiteral("dd/MM/yyyy"));
}

Utilidades& UtilidadesGlobal() {
    static Utilidades instancia;
    return instancia;
}

} // namespace util
