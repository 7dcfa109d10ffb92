/*
 * Shows a code and description query as a modal tree in which each code hangs under the node with
 * its longest existing prefix. On first show, Form_Load clears the tree and its indexes, then
 * picks a builder. The families builder runs when the statement names v_ta_familias; otherwise the
 * automatic builder runs. Both builders plant a root keyed "A", read columns through lector_, and
 * add nodes with AgregarNodo, which keeps nodos_ (insertion order) and porClave_ (upper-cased key)
 * in step with the tree. Typing selects a matching node, F5 narrows and reloads, and accept fills
 * Valores or ValorDevuelto after checking codes through buscador_. Failing steps go to
 * ManejoError, whose answer decides whether to retry, go on or leave.
 */
#include "lookup/Lib_FrmCons3Tree.h"

#include "core/ManejoError.h"
#include "core/ModGlobal.h"
#include "core/TextoUtil.h"
#include "data/TextoSQL.h"
#include "lookup/SentenciasConsulta.h"
#include "platform/controls/TextoLimpio.h"
#include "platform/ui/Avisos.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ProtocoloRespuesta.h"
#include "platform/util/Utilidades.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each node keeps its key ("A" plus its code) in column 0 under this role; the shown text is only
// for display.
constexpr int RolClave = Qt::UserRole;
// The tree control's "key is not unique" and VB's "invalid use of Null".
constexpr long ClaveRepetida = 35602;
constexpr long UsoInvalidoDeNull = 94;

// One step under the shared handler: Reintentar repeats it, Ignorar goes on, anything else
// leaves (false).
bool Paso(const std::function<void()>& paso, const QString& rutina) {
    return protocolo::EjecutarPaso(
        paso, [&](const plataforma::ErrorVB& e) { return ManejoError(e, QVariant(), rutina); });
}

// A step whose failure is passed over silently.
void PasoSilencioso(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const plataforma::ErrorVB&) {
    }
}

// Example: "01" and "Bebidas" give "01 - Bebidas". CmbSearch_Change and Requery split on the first
// "-" to get the code and description back.
QString TextoNodo(const QString& codigo, const QVariant& descripcion) {
    return codigo + QStringLiteral(" - ") +
           util::UtilidadesGlobal().ValorNoNulo(descripcion).toString();
}

// A busy cursor while the tree fills.
struct CursorOcupado {
    // The override cursor is restored in the destructor, so it also goes back when a builder
    // returns early or an exception leaves it.
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
};

} // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta..."));
    resize(560, 480);

    CmbSearch = new QComboBox(this);
    CmbSearch->setObjectName(QStringLiteral("CmbSearch"));
    CmbSearch->setEditable(true);
    // Typed text is only a search, so it is never added as an item of the combo.
    CmbSearch->setInsertPolicy(QComboBox::NoInsert);
    CmbSearch->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    controles::AceptarSoloTextoLimpio(CmbSearch->lineEdit());
    // The filter sits on both the combo and its line edit, so F5 and the arrow keys are caught
    // whichever of them has the key focus.
    CmbSearch->lineEdit()->installEventFilter(this);
    CmbSearch->installEventFilter(this);

    TreeV = new QTreeWidget(this);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setHeaderHidden(true);
    TreeV->setRootIsDecorated(true);
    // A double click accepts the node instead of expanding it.
    TreeV->setExpandsOnDoubleClick(false);

    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setDefault(true);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), this);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));

    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdAceptar);
    botones->addStretch();
    botones->addWidget(CmdCancelar);
    botones->addStretch();
    botones->addWidget(CmdNueva);
    auto* disposicion = new QVBoxLayout(this);
    disposicion->addWidget(CmbSearch);
    disposicion->addWidget(TreeV, 1);
    disposicion->addLayout(botones);
    setTabOrder(CmbSearch, TreeV);
    setTabOrder(TreeV, CmdAceptar);
    setTabOrder(CmdAceptar, CmdCancelar);
    setTabOrder(CmdCancelar, CmdNueva);

    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    connect(CmbSearch, &QComboBox::editTextChanged, this,
            [this](const QString& t) { CmbSearch_Change(t); });
    connect(TreeV, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { CmdAceptar_Click(); });
    // itemChanged fires for check changes made by the user. The builders block the tree's signals
    // while adding nodes, so loading does not propagate check states.
    connect(TreeV, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* nodo, int) { TreeV_NodeCheck(nodo); });
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

// The builder reads only the first two columns (code and description). The third column,
// "relative", is the greatest shorter code below each family's code.
QString Lib_FrmCons3Tree::SentenciaFamilias() {
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ") +
           QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) "
                          "< Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where "
                          "IdFamilia<>'' ORDER BY IdFamilia");
}

// A null node gives an empty key. Callers strip the leading "A" with mid(1) to get the code back.
QString Lib_FrmCons3Tree::Clave(const QTreeWidgetItem* nodo) {
    return nodo ? nodo->data(0, RolClave).toString() : QString();
}

bool Lib_FrmCons3Tree::EsFamilias() const {
    // The test is a case-insensitive substring search. SentenciaFamilias itself contains
    // V_TA_FAMILIAS, so once the families builder stores its statement in sql, every later load
    // picks the families builder again.
    return sql.contains(QLatin1String("v_ta_familias"), Qt::CaseInsensitive);
}

void Lib_FrmCons3Tree::showEvent(QShowEvent* evento) {
    // Form_Load sets cargado_, so a later show does not reload. Requery calls Form_Load directly
    // to force a rebuild.
    if (!cargado_) Form_Load();
    QDialog::showEvent(evento);
    CmbSearch->setFocus();
}

void Lib_FrmCons3Tree::Form_Load() {
    cargado_ = true;
    const QString rutina = QStringLiteral("FORM_LOAD");
    // Each load starts Valores as an empty list. The tree and both indexes are cleared together
    // because clear() deletes the items that nodos_ and porClave_ point to.
    protocolo::EjecutarPasos({[&] { Valores = QVariantList(); },
                              [&] {
                                  TreeV->clear();
                                  nodos_.clear();
                                  porClave_.clear();
                              },
                              [&] {
                                  if (EsFamilias())
                                      ArmarTreeVFamilias();
                                  else
                                      ArmarTreeVAutomatico();
                              }},
                             [&](const plataforma::ErrorVB& e, std::size_t) {
                                 return ManejoError(e, QVariant(), rutina);
                             });
}

void Lib_FrmCons3Tree::EmpezarArbol() {
    // Blocking signals keeps setCheckState on the root from reaching TreeV_NodeCheck.
    const QSignalBlocker bloqueo(TreeV);
    TreeV->clear();
    nodos_.clear();
    porClave_.clear();
    auto* raiz = new QTreeWidgetItem(TreeV, QStringList{QStringLiteral("Consulta...")});
    // Every key is "A" plus a code, so the root's key is a prefix of all of them. That makes the
    // root the parent of last resort in both builders.
    raiz->setData(0, RolClave, QStringLiteral("A"));
    if (CheckBoxes) raiz->setCheckState(0, Qt::Unchecked);
    raiz->setExpanded(true);
    // The root must be first in nodos_, because the builders take nodos_.front() as the default
    // parent.
    nodos_.push_back(raiz);
    porClave_.insert(QStringLiteral("A"), raiz);
}

void Lib_FrmCons3Tree::AgregarNodo(QTreeWidgetItem* padre, const QString& codigo,
                                   const QVariant& descripcion) {
    // Duplicates are compared upper-cased, while the node stores the key in its own case. Example:
    // with "AB" already placed, code "ab" gives "AAB" and throws 35602 before any item is created.
    const QString clave = QStringLiteral("A") + codigo;
    const QString claveMayus = clave.toUpper();
    if (porClave_.contains(claveMayus))
        throw plataforma::ErrorVB(ClaveRepetida,
                                  QStringLiteral("La clave no es única en la colección: ") + clave);
    const QSignalBlocker bloqueo(TreeV);
    auto* nodo = new QTreeWidgetItem(padre, QStringList{TextoNodo(codigo, descripcion)});
    nodo->setData(0, RolClave, clave);
    if (CheckBoxes) nodo->setCheckState(0, Qt::Unchecked);
    // The new node becomes nodos_.back(), which ArmarTreeVFamilias reads right after this call.
    nodos_.push_back(nodo);
    porClave_.insert(claveMayus, nodo);
}

QVector<QVector<QVariant>> Lib_FrmCons3Tree::LeerFilas(const QString& sentencia) {
    // Values are indexed [column][row]. A missing reader, or a statement that cannot be opened,
    // gives no columns, so the builders stop after the root.
    const std::optional<FilasConsulta> datos = lector_ ? lector_(sentencia, false) : std::nullopt;
    return datos ? datos->valores : QVector<QVector<QVariant>>();
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
    const QString rutina = QStringLiteral("ArmarTreeVFamilias");
    const CursorOcupado ocupado;
    QVector<QVector<QVariant>> filas;
    // sql is replaced by the fixed families statement on every build, which is why F5 narrows
    // through filtroFamilias_ rather than through sql. If the handler answers leave, the builder
    // stops here.
    if (!protocolo::EjecutarPasos({[&] { EmpezarArbol(); }, [&] { sql = SentenciaFamilias(); },
                                   [&] { filas = LeerFilas(sql); }},
                                  [&](const plataforma::ErrorVB& e, std::size_t) {
                                      return ManejoError(e, QVariant(), rutina);
                                  }))
        return;
    // With fewer than two columns there is nothing to place, and the tree holds only the root.
    if (filas.size() < 2) return;
    const QVector<QVariant>& codigos = filas[0];
    const QVector<QVariant>& descripciones = filas[1];

    // F5 keeps the families whose description holds the typed text, and their ancestors.
    QSet<QString> visibles;
    // Ancestors are every shorter prefix that is itself a family code, compared trimmed and
    // upper-cased. Example: codes "01", "0101", "010105" with only "010105" matching give visibles
    // {"010105", "0101", "01"}, so the whole chain up to the root stays.
    const bool filtrar = !filtroFamilias_.isEmpty();
    if (filtrar) {
        QSet<QString> todas;
        for (const QVariant& c : codigos)
            todas.insert(RecortarBlancos(c.toString()).toUpper());
        for (qsizetype i = 0; i < codigos.size(); ++i) {
            if (!descripciones[i].toString().contains(filtroFamilias_, Qt::CaseInsensitive))
                continue;
            const QString c = RecortarBlancos(codigos[i].toString()).toUpper();
            visibles.insert(c);
            for (qsizetype largo = c.size() - 1; largo > 0; --largo)
                if (todas.contains(c.left(largo))) visibles.insert(c.left(largo));
        }
    }

    // Trimmed, upper-cased code -> node: a family hangs under its longest existing proper
    // prefix, else under the root.
    QHash<QString, QTreeWidgetItem*> porCodigo;
    // Parents must be placed before their children; the ORDER BY IdFamilia puts "01" before
    // "0101". Example: "0101" tries "010", then "01", and hangs under "01"; "02" finds no prefix
    // and hangs under the root.
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        const bool sigue = Paso(
            [&] {
                // A null code goes to the handler. Reintentar repeats the same row, and Ignorar
                // skips it.
                if (codigos[i].isNull())
                    throw plataforma::ErrorVB(UsoInvalidoDeNull,
                                              QStringLiteral("Uso no válido de Null"));
                const QString codigo = codigos[i].toString();
                const QString limpio = RecortarBlancos(codigo).toUpper();
                if (filtrar && !visibles.contains(limpio)) return;
                QTreeWidgetItem* padre = nodos_.front();
                for (qsizetype largo = limpio.size() - 1; largo > 0; --largo) {
                    if (auto* p = porCodigo.value(limpio.left(largo))) {
                        padre = p;
                        break;
                    }
                }
                AgregarNodo(padre, codigo, descripciones[i]);
                // porCodigo is keyed by the trimmed code, while AgregarNodo builds its key from
                // the code as read.
                porCodigo.insert(limpio, nodos_.back());
            },
            rutina);
        // The handler answered leave: the nodes added so far stay and the rest are dropped.
        if (!sigue) return;
    }
}

// Unlike the families builder, this one neither trims nor filters. It finds parents through
// porClave_, so a code whose prefix arrives later stays under whatever was found when it was
// added.
void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
    const QString rutina = QStringLiteral("ArmarTreeVAutomatico");
    const CursorOcupado ocupado;
    QVector<QVector<QVariant>> filas;
    if (!protocolo::EjecutarPasos({[&] { EmpezarArbol(); }, [&] { filas = LeerFilas(sql); }},
                                  [&](const plataforma::ErrorVB& e, std::size_t) {
                                      return ManejoError(e, QVariant(), rutina);
                                  }))
        return;
    if (filas.size() < 2) return;
    for (qsizetype i = 0; i < filas[0].size(); ++i) {
        const bool sigue = Paso(
            [&] {
                if (filas[0][i].isNull())
                    throw plataforma::ErrorVB(UsoInvalidoDeNull,
                                              QStringLiteral("Uso no válido de Null"));
                const QString codigo = filas[0][i].toString();
                const QString clave = (QStringLiteral("A") + codigo).toUpper();
                // The node with the longest key that begins the new key (the root "A" always
                // does), found by looking each shorter key up.
                QTreeWidgetItem* padre = nodos_.front();
                // Example: code "0101" gives key "A0101". The loop tries "A010" and "A01"; if
                // neither exists it reaches "A" at length 1, which is always present.
                for (qsizetype largo = clave.size() - 1; largo > 0; --largo) {
                    if (auto* p = porClave_.value(clave.left(largo))) {
                        padre = p;
                        break;
                    }
                }
                AgregarNodo(padre, codigo, filas[1][i]);
            },
            rutina);
        if (!sigue) return;
    }
}

void Lib_FrmCons3Tree::CmdNueva_Click() {
    // The families narrowed by F5 come back whole, as the families statement gives them.
    filtroFamilias_.clear();
    // Failures are swallowed here; the builders already passed their own errors to ManejoError.
    // For non-family statements, sql keeps whatever conditions F5 added.
    PasoSilencioso([&] {
        if (EsFamilias())
            ArmarTreeVFamilias();
        else
            ArmarTreeVAutomatico();
    });
}

void Lib_FrmCons3Tree::SeleccionarNodo(QTreeWidgetItem* nodo) {
    // Every ancestor is expanded so the node is visible even inside collapsed families.
    for (QTreeWidgetItem* p = nodo->parent(); p; p = p->parent())
        p->setExpanded(true);
    TreeV->setCurrentItem(nodo);
    TreeV->scrollToItem(nodo);
}

// Runs on every edit. Both tests are case-insensitive "begins with", so an empty text matches the
// first node, which is the root. Example: "Beb" matches "01 - Bebidas" through its description.
void Lib_FrmCons3Tree::CmbSearch_Change(const QString& texto) {
    // Root first: its text, having no "-", is all description, so an emptied box and any
    // beginning of "Consulta..." stop on it before the families.
    for (QTreeWidgetItem* nodo : nodos_) {
        const QString t = nodo->text(0);
        const qsizetype guion = t.indexOf(u'-');
        const QString codigo = guion < 0 ? QString() : RecortarBlancos(t.left(guion));
        const QString descripcion =
            guion < 0 ? RecortarBlancos(t) : RecortarBlancos(t.mid(guion + 1));
        if (!codigo.startsWith(texto, Qt::CaseInsensitive) &&
            !descripcion.startsWith(texto, Qt::CaseInsensitive))
            continue;
        SeleccionarNodo(nodo);
        return;
    }
}

void Lib_FrmCons3Tree::Requery() {
    // The text is read before the box is cleared below.
    const QString texto = CmbSearch->currentText();
    PasoSilencioso([&] {
        CmbSearch->setProperty("columna", QStringLiteral("Descripcion"));
        if (EsFamilias()) {
            // The families statement is fixed; the typed text narrows the families instead.
            filtroFamilias_ = texto;
        } else {
            // The typed text is a value: quoted by the data layer, never pasted as SQL.
            const QString patron =
                textosql::ComillasSQL(QStringLiteral("%") + texto + QStringLiteral("%"));
            // The condition is applied to the current sql, which may already carry conditions from
            // earlier F5 presses. The typed text travels only inside the quoted pattern.
            sql = consultas::AgregarCondicion(sql, QStringLiteral("Descripcion like ") + patron);
            sqlSinOrden_ = sql;
        }
    });
    {
        // Blocking signals keeps the clearing from running CmbSearch_Change, which would select
        // the root.
        const QSignalBlocker bloqueo(CmbSearch);
        CmbSearch->setEditText(QString());
    }
    // Always rebuilds, whatever cargado_ says.
    Form_Load();
    // The first node whose description holds the text is shown and selected, whatever
    // collapsed family it sits in; none: the root.
    if (nodos_.empty()) return;
    QTreeWidgetItem* elegido = nodos_.front();
    // The search starts after the root and uses "contains" on the text after the first "-". An
    // empty text therefore picks the first node after the root.
    for (std::size_t i = 1; i < nodos_.size(); ++i) {
        const QString t = nodos_[i]->text(0);
        const qsizetype guion = t.indexOf(u'-');
        if (t.mid(guion + 1).contains(texto, Qt::CaseInsensitive)) {
            elegido = nodos_[i];
            break;
        }
    }
    SeleccionarNodo(elegido);
}

bool Lib_FrmCons3Tree::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == CmbSearch || objeto == CmbSearch->lineEdit()) &&
        evento->type() == QEvent::KeyPress) {
        // Returning true consumes the key. The arrow and page keys move focus to the tree instead
        // of stepping through the combo's items.
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_F5) {
            Requery();
            return true;
        }
        if (tecla == Qt::Key_Down || tecla == Qt::Key_Up || tecla == Qt::Key_PageDown ||
            tecla == Qt::Key_PageUp) {
            TreeV->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void Lib_FrmCons3Tree::TreeV_NodeCheck(QTreeWidgetItem* nodo) {
    // propagando_ stops re-entry. Setting a child's state emits itemChanged again, and without the
    // guard each child would walk its own subtree once more.
    if (propagando_ || !CheckBoxes || !nodo) return;
    propagando_ = true;
    const Qt::CheckState estado = nodo->checkState(0);
    // Every descendant, however deep, takes the node's state.
    std::vector<QTreeWidgetItem*> pendientes{nodo};
    // An explicit stack walks the subtree without recursion.
    while (!pendientes.empty()) {
        QTreeWidgetItem* n = pendientes.back();
        pendientes.pop_back();
        for (int i = 0; i < n->childCount(); ++i) {
            n->child(i)->setCheckState(0, estado);
            pendientes.push_back(n->child(i));
        }
    }
    propagando_ = false;
}

QVariant Lib_FrmCons3Tree::ValorValidado(const QString& codigo, bool& valido) {
    valido = false;
    QStringList tablas;
    QString columna;
    // Unknown field names leave no tables, so the result is "" with valido false. For CODIGO,
    // TA_CCOSTO is tried before MA_CUENTAS, and the first table holding the code wins; the value
    // returned is its CampoDevuelto field.
    if (CampoDevuelto.compare(QLatin1String("IDFAMILIA"), Qt::CaseInsensitive) == 0) {
        tablas = {QStringLiteral("@admin_V_TA_FAMILIAS")};
        columna = QStringLiteral("IDFAMILIA");
    } else if (CampoDevuelto.compare(QLatin1String("IDPOSICION"), Qt::CaseInsensitive) == 0) {
        tablas = {QStringLiteral("MA_POSICIONES")};
        columna = QStringLiteral("IDPOSICION");
    } else if (CampoDevuelto.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0) {
        tablas = {QStringLiteral("TA_CCOSTO"), QStringLiteral("MA_CUENTAS")};
        columna = QStringLiteral("CODIGO");
    }
    for (const QString& tabla : tablas) {
        const std::optional<QVariant> v =
            buscador_ ? buscador_(tabla, columna, codigo, CampoDevuelto) : std::nullopt;
        if (v) {
            valido = true;
            return *v;
        }
    }
    return QString();
}

void Lib_FrmCons3Tree::CmdAceptar_Click() {
    const QString rutina = QStringLiteral("CmdAceptar_Click");
    if (CheckBoxes) {
        // Valores may be empty after a cancel, so it is made a list before appending.
        if (!Valores) Valores = QVariantList();
        const bool porPosicion =
            CampoDevuelto.compare(QLatin1String("IDPOSICION"), Qt::CaseInsensitive) == 0;
        // IDFAMILIA and CODIGO take the checked codes as they are. IDPOSICION keeps only codes
        // found in its table. Any other field collects nothing. A checked root gives code "" from
        // key "A".
        const bool sinValidar =
            CampoDevuelto.compare(QLatin1String("IDFAMILIA"), Qt::CaseInsensitive) == 0 ||
            CampoDevuelto.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0;
        for (QTreeWidgetItem* nodo : nodos_) {
            if (nodo->checkState(0) != Qt::Checked) continue;
            const QString codigo = Clave(nodo).mid(1);
            const bool sigue = Paso(
                [&] {
                    if (sinValidar) {
                        Valores->append(RecortarBlancos(codigo));
                    } else if (porPosicion) {
                        bool valido = false;
                        const QVariant v = ValorValidado(codigo, valido);
                        if (valido) Valores->append(v);
                    }
                },
                rutina);
            // Leaving skips accept, and values appended so far stay in Valores.
            if (!sigue) return;
        }
        accept();
        return;
    }
    QTreeWidgetItem* elegido = TreeV->currentItem();
    if (!elegido || !elegido->isSelected()) return; // nothing chosen yet: the dialog stays
    const QString codigo = Clave(elegido).mid(1);
    const bool sigue = Paso(
        [&] {
            // For any other field, ValorDevuelto is left as it was and the dialog still accepts.
            const bool conTabla =
                CampoDevuelto.compare(QLatin1String("IDFAMILIA"), Qt::CaseInsensitive) == 0 ||
                CampoDevuelto.compare(QLatin1String("IDPOSICION"), Qt::CaseInsensitive) == 0 ||
                CampoDevuelto.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0;
            if (!conTabla) return;
            bool valido = false;
            // valido is not tested, so a code found in no table accepts with ValorDevuelto "".
            ValorDevuelto = ValorValidado(codigo, valido);
        },
        rutina);
    // When the handler answers leave, the dialog stays open.
    if (sigue) accept();
}

void Lib_FrmCons3Tree::CmdCancelar_Click() {
    // The facade copies ValorDevuelto and Valores back, so a cancel returns "" and no list.
    ValorDevuelto = QString();
    CmpsDevueltos.reset();
    Valores.reset();
    reject();
}

void Lib_FrmCons3Tree::Form_Unload() {
    // The pointer indexes are cleared with the tree because clear() deletes their items.
    const QSignalBlocker bloqueo(TreeV);
    TreeV->clear();
    nodos_.clear();
    porClave_.clear();
}

void Lib_FrmCons3Tree::closeEvent(QCloseEvent* evento) {
    Form_Unload();
    QDialog::closeEvent(evento);
}

EleccionConsulta MostrarArbolConsulta(const PedidoArbol& pedido) {
    // The fields must be set before EjecutarModal, because the tree is built in showEvent and
    // CheckBoxes is read while the nodes are added. Only ValorDevuelto and Valores are copied
    // back.
    Lib_FrmCons3Tree dialogo(QApplication::activeWindow());
    dialogo.sql = pedido.sql;
    dialogo.CampoDevuelto = pedido.CampoDevuelto;
    dialogo.CheckBoxes = pedido.CheckBoxes;
    plataforma::EjecutarModal(dialogo);
    EleccionConsulta eleccion;
    eleccion.ValorDevuelto = dialogo.ValorDevuelto;
    eleccion.Valores = dialogo.Valores;
    return eleccion;
}
