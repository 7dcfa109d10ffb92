// The report form's range fields: focus colours, the current field, Enter completion, the
// family "*", the code-search drop-down, F5 and the field lookups.
#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "platform/controls/BusquedaCodigo.h"
#include "platform/controls/ControlesForm.h"
#include "platform/controls/TBarRep.h"
#include "platform/controls/TextoLimpio.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Entorno.h"
#include "platform/util/LeerFecha.h"
#include "platform/util/Utilidades.h"
#include "report/CamposFiltro.h"
#include "report/PlanEmision.h"
#include "report/Rp_Tolvexa.h"
#include "report/Rt_BusquedaCodigo.h"
#include "report/ServiciosFormulario.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// VB key code of a Qt key; 0 for keys VB has no code for here.
int codigoVB(const QKeyEvent& e) {
    const int k = e.key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

int estadoVB(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

QColor colorVB(long c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void pintar(QLineEdit* campo, const QColor& fondo, const QColor& letra) {
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, fondo);
    p.setColor(QPalette::Text, letra);
    campo->setPalette(p);
}

bool esFamilia(const QString& filtro) {
    return filtro.compare(QStringLiteral("FLIA_DESDE"), Qt::CaseInsensitive) == 0 ||
           filtro.compare(QStringLiteral("FLIA_HASTA"), Qt::CaseInsensitive) == 0;
}

QString filtroDe(const QLineEdit* campo) {
    return campo->property(controles::PropiedadNombreFiltro).toString();
}

bool tieneConsulta(const QLineEdit* campo) {
    return !campo->property("Tag").toString().trimmed().isEmpty();
}

// A key that writes into a field: a character typed with or without Shift, or the keys that
// erase. Keys with Ctrl, Alt or Meta keep their usual meaning (select all, copy, paste, undo,
// the accelerators) and never open the code list.
bool escribe(const QKeyEvent& e) {
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (e.key() == Qt::Key_Backspace || e.key() == Qt::Key_Delete) return true;
    return !e.text().isEmpty() && e.text()[0].isPrint();
}

// `relativa` under `carpeta`, each name matched without regard to case as the suite's files
// are; empty when there is no such file.
QString archivoSinMayusculas(const QString& carpeta, const QString& relativa) {
    QString ruta = carpeta;
    for (const QString& parte : relativa.split(u'/', Qt::SkipEmptyParts)) {
        const QDir dir(ruta);
        QString hallada;
        for (const QString& nombre : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (nombre.compare(parte, Qt::CaseInsensitive) == 0) {
                hallada = nombre;
                if (nombre == parte) break;
            }
        if (hallada.isEmpty()) return QString();
        ruta = dir.filePath(hallada);
    }
    return QFileInfo(ruta).isFile() ? ruta : QString();
}

} // namespace

void Rp_Tolvexa::PrepararCampos() {
    for (std::size_t i = 0; i < TXTFIELDS.size(); ++i) {
        TXTFIELDS[i]->setProperty("Tag", QString::fromLatin1(reporte::kCamposFiltro[i].tag));
        TXTFIELDS[i]->installEventFilter(this);
        controles::AceptarSoloTextoLimpio(TXTFIELDS[i]);
    }
    // F1 anywhere in the window, the fields and the code list included.
    auto* ayuda = new QAction(this);
    ayuda->setObjectName(QStringLiteral("Ayuda"));
    ayuda->setShortcut(QKeySequence(Qt::Key_F1));
    ayuda->setShortcutContext(Qt::WindowShortcut);
    addAction(ayuda);
    connect(ayuda, &QAction::triggered, this, [this] { MostrarAyuda(); });
    BusquedaCodigo1 = new controles::BusquedaCodigo(this);
    BusquedaCodigo1->setConsulta(&reporte::BuscarCodigos);
    connect(BusquedaCodigo1, &controles::BusquedaCodigo::FocoPerdido, this,
            [this] { BusquedaCodigo1_LostFocus(); });
    connect(BusquedaCodigo1, &controles::BusquedaCodigo::CodigoSeleccionado, this,
            [this] { BusquedaCodigo1_CodigoSeleccionado(); });
    // What the user types over a field is the field's text.
    connect(BusquedaCodigo1, &controles::BusquedaCodigo::TextoEditado, this, [this] {
        if (campoBusqueda_ >= 0)
            TXTFIELDS[std::size_t(campoBusqueda_)]->setText(BusquedaCodigo1->CodigoAnt());
    });
    // The form sees every key first.
    for (QWidget* w : findChildren<QWidget*>())
        if (!TXTFIELDS.empty() &&
            std::find(TXTFIELDS.begin(), TXTFIELDS.end(), w) == TXTFIELDS.end())
            w->installEventFilter(this);
}

void Rp_Tolvexa::OcultarBusquedaCodigo() {
    // The focus goes back to the field the list covers, never on to the next control.
    if (campoBusqueda_ >= 0 && BusquedaCodigo1->isAncestorOf(QApplication::focusWidget()))
        TXTFIELDS[std::size_t(campoBusqueda_)]->setFocus();
    BusquedaCodigo1->hide();
    campoBusqueda_ = -1;
}

bool Rp_Tolvexa::eventFilter(QObject* objeto, QEvent* evento) {
    const auto tipo = evento->type();
    switch (tipo) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
        break;
    default:
        return QMainWindow::eventFilter(objeto, evento);
    }
    if (tipo == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        QWidget* foco = QApplication::focusWidget();
        if (!foco || objeto == foco) Form_KeyDown(codigoVB(*e), estadoVB(e->modifiers()));
    }
    // The code list stands where its field stands: the right button there is the field's.
    auto* control = qobject_cast<QWidget*>(objeto);
    if (control && BusquedaCodigo1->isAncestorOf(control)) {
        if (tipo == QEvent::ContextMenu) return true;
        if (tipo == QEvent::MouseButtonPress && campoBusqueda_ >= 0 &&
            static_cast<QMouseEvent*>(evento)->button() == Qt::RightButton) {
            ConsultarCampo();
            return true;
        }
        return QMainWindow::eventFilter(objeto, evento);
    }
    const auto donde = std::find(TXTFIELDS.begin(), TXTFIELDS.end(), objeto);
    if (donde == TXTFIELDS.end()) return QMainWindow::eventFilter(objeto, evento);
    const int i = int(donde - TXTFIELDS.begin());
    QLineEdit* campo = *donde;
    switch (tipo) {
    case QEvent::FocusIn: {
        const bool deSuLista = i == campoBusqueda_ && BusquedaCodigo1->isVisible();
        const bool porClic = static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason;
        TXTFIELDS_GotFocus(i);
        if (deSuLista) {
            // Back from its own code list (Esc, Enter on no match): the user goes on writing
            // where the typing stopped.
            campo->deselect();
            campo->end(false);
        } else if (porClic) {
            // The click that gave the focus would move the caret to its point, and a
            // selection made now would turn it into the start of a drag: the text is
            // selected when the button is released.
            campo->deselect();
            seleccionAlSoltar_ = i;
        }
        return false;
    }
    case QEvent::FocusOut:
        seleccionAlSoltar_ = -1;
        teclasEscritas_.clear();
        TXTFIELDS_LostFocus(i);
        return false;
    case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(evento);
        TXTFIELDS_MouseDown(i, m->button() == Qt::RightButton ? 2 : 1);
        return m->button() == Qt::RightButton;
    }
    case QEvent::MouseButtonRelease: {
        if (seleccionAlSoltar_ != i) return false;
        seleccionAlSoltar_ = -1;
        // Only a plain click selects: the middle button pastes the selection where it
        // points, and the caret stays after what it brought.
        if (static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton) return false;
        // After Qt's own handling of this release; a part the user dragged over stays chosen.
        QMetaObject::invokeMethod(
            campo,
            [campo] {
                if (campo->hasFocus() && !campo->hasSelectedText()) campo->selectAll();
            },
            Qt::QueuedConnection);
        return false;
    }
    case QEvent::ContextMenu:
        // The right button opens the field's lookup or calendar, and nothing else.
        return tieneConsulta(campo);
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(evento);
        if (escribe(*e))
            teclasEscritas_.insert(e->key());
        else
            teclasEscritas_.erase(e->key());
        int codigo = codigoVB(*e);
        TXTFIELDS_KeyDown(i, codigo, estadoVB(e->modifiers()));
        int caracter = 0;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            caracter = 13;
        else if (!e->text().isEmpty() && e->text()[0].isPrint())
            caracter = e->text()[0].unicode();
        if (caracter == 0) return false;
        TXTFIELDS_KeyPress(i, caracter);
        return caracter == 0;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(evento);
        if (e->isAutoRepeat()) return false;
        // Only the release of a key that wrote here can open the code list (a key pressed
        // elsewhere, or with Ctrl or Alt, counts as none).
        int codigo = teclasEscritas_.erase(e->key()) ? codigoVB(*e) : 0;
        TXTFIELDS_KeyUp(i, codigo, estadoVB(e->modifiers()));
        return false;
    }
    default:
        return false;
    }
}

void Rp_Tolvexa::TXTFIELDS_GotFocus(int Index) {
    CampoActual = Index;
    QLineEdit* campo = TXTFIELDS[std::size_t(Index)];
    TBarRep1->setConsultaHabilitada(!campo->property("Tag").toString().trimmed().isEmpty());
    pintar(campo, colorVB(ColorFondoFoco), colorVB(ColorLetraFoco));
    campo->selectAll();
}

void Rp_Tolvexa::TXTFIELDS_LostFocus(int Index) {
    // The code list over the field stands in for it: the field is left only when the focus
    // leaves the list as well, with the whole typed code.
    if (BusquedaCodigo1->isAncestorOf(QApplication::focusWidget())) return;
    QLineEdit* campo = TXTFIELDS[std::size_t(Index)];
    pintar(campo, Qt::white, Qt::black);
    if (!esFamilia(filtroDe(campo))) return;
    // The fields show what a run will read: a family alone is a prefix ("0102*"), two
    // different families a range.
    QLineEdit* desde = Campo(QStringLiteral("FLIA_DESDE"));
    QLineEdit* hasta = Campo(QStringLiteral("FLIA_HASTA"));
    QString d = desde->text(), h = hasta->text();
    emision::NormalizarFamilias(d, h);
    if (desde->text().trimmed() != d) desde->setText(d);
    if (hasta->text().trimmed() != h) hasta->setText(h);
}

void Rp_Tolvexa::TXTFIELDS_KeyDown(int Index, int& KeyCode, int /*Shift*/) {
    BusquedaCodigo1->TextoActual = TXTFIELDS[std::size_t(Index)]->text();
    controles::ControlesFormGlobal().TeclaAbajo(KeyCode);
    TBarRep1->ProcesarTecla(KeyCode);
}

void Rp_Tolvexa::TXTFIELDS_KeyPress(int Index, int& KeyAscii) {
    QLineEdit* campo = TXTFIELDS[std::size_t(Index)];
    controles::ControlesFormGlobal().TeclaPresionada(campo, KeyAscii);
    if (KeyAscii != 13) return;
    const QString filtro = filtroDe(campo);
    const bool esFecha = filtro.compare(QStringLiteral("FECHA_DESDE"), Qt::CaseInsensitive) == 0;
    QLineEdit* siguiente =
        std::size_t(Index + 1) < TXTFIELDS.size() ? TXTFIELDS[std::size_t(Index + 1)] : nullptr;
    const bool siguienteVacio = siguiente && siguiente->text().trimmed().isEmpty();
    // A new from-date moves a given to-date to the end of its month; an empty to-date stays
    // empty. Other lower bounds fill only an empty upper bound.
    if (esFecha && siguiente && !siguienteVacio)
        CompletarFechaHasta(Index);
    else if (!esFecha && siguienteVacio &&
             filtro.contains(QStringLiteral("_desde"), Qt::CaseInsensitive))
        siguiente->setText(campo->text());
    KeyAscii = 0;
}

// The last day of the lower date's month into the upper date; a text that is no date leaves
// it alone.
void Rp_Tolvexa::CompletarFechaHasta(int Index) {
    const QDate desde = util::FechaTecleada(TXTFIELDS[std::size_t(Index)]->text());
    if (!desde.isValid()) return;
    const int dias = DiasDelMes(QString::number(desde.month()), QString::number(desde.year()));
    TXTFIELDS[std::size_t(Index + 1)]->setText(
        QDate(desde.year(), desde.month(), dias).toString(QStringLiteral("dd/MM/yyyy")));
}

void Rp_Tolvexa::TXTFIELDS_KeyUp(int Index, int& KeyCode, int /*Shift*/) {
    QLineEdit* campo = TXTFIELDS[std::size_t(Index)];
    BusquedaCodigo1->TextoBusqueda = campo->text();
    const bool abierta = BusquedaCodigo1->isVisible();
    MostrarBusquedaCodigo(*BusquedaCodigo1, *campo, KeyCode, QStringLiteral("0"));
    if (!abierta && BusquedaCodigo1->isVisible()) campoBusqueda_ = Index;
}

void Rp_Tolvexa::TXTFIELDS_MouseDown(int Index, int Button) {
    CampoActual = Index;
    if (Button == 2) ConsultarCampo();
}

void Rp_Tolvexa::BusquedaCodigo1_LostFocus() {
    const int indice = campoBusqueda_;
    BusquedaCodigo1->hide();
    campoBusqueda_ = -1;
    if (indice < 0) return;
    QLineEdit* campo = TXTFIELDS[std::size_t(indice)];
    QWidget* foco = QApplication::focusWidget();
    if (foco == campo) return;
    // Another window took the keyboard: the field gets it back with the form.
    if (!foco || !isAncestorOf(foco) || foco == this) {
        campo->setFocus();
        return;
    }
    // A click elsewhere in the form: the field is left now, holding what was typed.
    TXTFIELDS_LostFocus(indice);
}

void Rp_Tolvexa::BusquedaCodigo1_CodigoSeleccionado() {
    QLineEdit* campo = TXTFIELDS[std::size_t(CampoActual)];
    campo->setText(BusquedaCodigo1->CodigoElegido().trimmed());
    campo->setFocus();
    int enter = 13;
    TXTFIELDS_KeyDown(CampoActual, enter, 0);
    OcultarBusquedaCodigo();
}

bool Rp_Tolvexa::Form_KeyDown(int KeyCode, int /*Shift*/) {
    if (!BusquedaCodigo1->isVisible()) {
        TBarRep1->ProcesarTecla(KeyCode);
        return false;
    }
    if (KeyCode != controles::Teclas::vbKeyF5) return false;
    // F5 over the list: its marked code into the field (with none marked, the typed text
    // stays), then the toolbar's CONSULTAR, which closes the list and opens the lookup.
    const QString marcado = BusquedaCodigo1->CodigoMarcado();
    if (!marcado.isEmpty()) TXTFIELDS[std::size_t(CampoActual)]->setText(marcado);
    TBarRep1->ProcesarTecla(KeyCode);
    return false;
}

QString Rp_Tolvexa::ArchivoAyuda() {
    return archivoSinMayusculas(plataforma::CarpetaPrograma(),
                                QStringLiteral("htmlhelp/dedudevadur.chm"));
}

void Rp_Tolvexa::MostrarAyuda() {
    // A missing help file goes unnoticed.
    const QString archivo = ArchivoAyuda();
    if (!archivo.isEmpty()) util::EntornoGlobal().EjecutarArchivo(0, QString(), archivo);
}

void Rp_Tolvexa::ConsultarCampo() {
    QLineEdit* campo = TXTFIELDS[std::size_t(CampoActual)];
    if (BusquedaCodigo1->isVisible()) {
        const QString marcado = BusquedaCodigo1->CodigoMarcado();
        if (!marcado.isEmpty()) campo->setText(marcado);
        OcultarBusquedaCodigo();
    }
    const QString tag = campo->property("Tag").toString().trimmed();
    if (tag.isEmpty()) return;
    const auto& s = reporte::Servicios();
    struct Consulta {
        const char* tag;
        const char* sql;
        const char* campo;
        bool recortar;
        bool arbol;
    };
    static constexpr Consulta kConsultas[] = {
        {"VT_CLIENTES", "VT_CLIENTES", "CODIGO", false, false},
        {"VT_PROVEEDORES", "VT_PROVEEDORES", "CODIGO", false, false},
        {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "IDARTICULO", true, false},
        {"V_TA_RUBROS", "V_TA_RUBROS", "IDRUBRO", true, false},
        {"V_TA_FAMILIAS", "SELECT IDFAMILIA,DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA",
         "IDFAMILIA", true, true},
        {"V_TA_VENDEDORES", "V_TA_VENDEDORES", "IDVENDEDOR", true, false},
        {"V_ta_cpra_vta",
         "select IDCond_Cpra_Vta, descripcion, CantidadDias, porcrecargo from V_ta_cpra_vta "
         "order by porcrecargo desc",
         "IDCond_Cpra_Vta", false, false},
        {"TA_ESTADOS",
         "select CODIGO, descripcion from TA_ESTADOS WHERE CODIGO <>'CODI' order by CODIGO ",
         "CODIGO", false, false},
    };
    if (tag.compare(QStringLiteral("FECHA"), Qt::CaseInsensitive) == 0) {
        const QString fecha = util::UtilidadesGlobal().ElegirFecha(campo->text());
        // A cancelled calendar changes nothing, not even the upper date.
        if (fecha.isEmpty()) return;
        campo->setText(fecha);
    } else {
        const Consulta* elegida = nullptr;
        for (const Consulta& c : kConsultas)
            if (tag.compare(QLatin1String(c.tag), Qt::CaseInsensitive) == 0) elegida = &c;
        QString valor;
        if (elegida) {
            if (s.ConsultaSearch)
                valor = s.ConsultaSearch(QString::fromLatin1(elegida->sql),
                                         QString::fromLatin1(elegida->campo), elegida->arbol);
            if (elegida->recortar) valor = valor.trimmed();
        } else if (s.BuscarEnTabla) {
            valor = s.BuscarEnTabla(tag).trimmed();
        }
        // Nothing chosen: the field keeps its text.
        if (!valor.isEmpty()) campo->setText(valor);
    }
    int enter = 13;
    TXTFIELDS_KeyPress(CampoActual, enter);
}
