#pragma once
// The tree lookup dialog: the rows of a code and description query as a tree of codes (the
// product families, or any statement whose codes nest by prefix). The facade fills its
// public variables, shows it modally and reads ValorDevuelto / Valores back.
#include "lookup/DialogosConsulta.h"
#include "lookup/Lib_FrmCons3_Carga.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Lib_FrmCons3Tree : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    // ---- Public variables, in interface order --------------------------------------------
    QString sql; // the families builder puts its own statement here; F5 narrows it
    QString CampoDevuelto;
    std::optional<QStringList> CmpsDevueltos; // not read; released on cancel
    bool CheckBoxes = false;                  // every node has a check box; multiple choice
    QString gConnString;                      // not read
    QVariant ValorDevuelto = QString();       // "" when nothing valid was chosen
    QString FiltroInicial;                    // not read
    QString CampoBusqueda;                    // not read
    bool OrdenarPorLwv = false;               // not read
    std::optional<QVariantList> Valores;      // multiple choice; renewed at every load
    std::optional<QVariantList> Cantidades;   // not read
    bool UsaCantidades = false;               // not read

    // ---- Controls --------------------------------------------------------------------------
    QTreeWidget* TreeV;
    QComboBox* CmbSearch;
    QPushButton* CmdAceptar;
    QPushButton* CmdCancelar;
    QPushButton* CmdNueva;

    // Where the rows come from: the data layer unless replaced before the load.
    void PonerLector(LectorConsulta lector) { lector_ = std::move(lector); }
    // Where accept checks the chosen codes: the data layer unless replaced.
    void PonerBuscador(BuscadorCodigo buscador) { buscador_ = std::move(buscador); }

    // Empties the tree and builds it again with the builder the statement asks for.
    void Form_Load();
    void ArmarTreeVFamilias();

    // The key of a node ("A" and its code) and its code; the root is "A".
    static QString Clave(const QTreeWidgetItem* nodo);
    // Every node in the order it was added, root first.
    const std::vector<QTreeWidgetItem*>& Nodos() const { return nodos_; }

    // The families statement: code, description and nearest enclosing code of each family.
    static QString SentenciaFamilias();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ArmarTreeVAutomatico();
    void CmdNueva_Click();
    void CmbSearch_Change(const QString& texto);
    void SeleccionarNodo(QTreeWidgetItem* nodo); // expanded to, selected and scrolled to
    void Requery();                              // F5
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void TreeV_NodeCheck(QTreeWidgetItem* nodo);
    void Form_Unload();

    bool EsFamilias() const;
    void EmpezarArbol();
    // Adds one node under `padre`; the node's own key must not be in the tree yet.
    void AgregarNodo(QTreeWidgetItem* padre, const QString& codigo, const QVariant& descripcion);
    // The rows of a statement as (column, row); none when it cannot be opened.
    QVector<QVector<QVariant>> LeerFilas(const QString& sentencia);
    // The validated value of a code for CampoDevuelto, as ValorDevuelto takes it.
    QVariant ValorValidado(const QString& codigo, bool& valido);

    LectorConsulta lector_ = LectorArbolBase();
    BuscadorCodigo buscador_ = BuscadorArbolBase();
    std::vector<QTreeWidgetItem*> nodos_;
    QHash<QString, QTreeWidgetItem*> porClave_; // upper-cased key -> node
    QString sqlSinOrden_;
    QString filtroFamilias_; // F5 on the families: descriptions that must contain it
    bool cargado_ = false;
    bool propagando_ = false;
};

// The program's tree factory: a new dialog per lookup, shown modally and released.
EleccionConsulta MostrarArbolConsulta(const PedidoArbol& pedido);
