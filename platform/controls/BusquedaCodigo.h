#pragma once
// The code-search drop-down: laid over a range field while the user types, it lists the codes
// and descriptions of the field's table that match the text, and hands back the highlighted or
// the chosen code. It knows a fixed catalogue of tables; the rows come from a query function
// that its owner gives (the control never opens a connection of its own).
//
// It behaves as a type-ahead list of the field it covers: its box stands where the field
// stands, what the user types there is announced (TextoEditado) so the owner keeps the field
// equal to it, and the keys that leave a field (Tab, Shift+Tab, Esc) hand the focus back to
// that field as if they had been pressed in it.
//
// Keys that reach the box while a search is being read wait for it and are then handled in the
// order they came: the list always holds the rows of the text the box shows.
#include <QFrame>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QTableWidget;

namespace controles {

// One search: codes of `tabla` beginning with `texto`, or descriptions containing it.
struct PedidoCodigos {
    QString tabla;
    QString columnaCodigo;
    QString columnaDescripcion;
    QString texto;
    int limite = 0;
};

struct FilaCodigo {
    QString codigo;
    QString descripcion;
};

using ConsultaCodigos = std::function<std::vector<FilaCodigo>(const PedidoCodigos&)>;

// The catalogue entry of a table (name compared without regard to case); null when the table
// has no code search.
struct TablaBusqueda {
    const char* tabla;
    const char* codigo;
    const char* descripcion;
};
const TablaBusqueda* TablaDeBusqueda(const QString& tabla);

class BusquedaCodigo : public QFrame {
    Q_OBJECT
public:
    explicit BusquedaCodigo(QWidget* parent = nullptr);
    ~BusquedaCodigo() override;

    // Kept for the interface; rows come from the query function.
    QString CadenaConexion;
    QString TextoBusqueda;
    QString TextoActual;
    // The table searched; set once by the form.
    QString Tabla;
    // The text that the next Busqueda searches.
    QString Buscar;
    // Most rows listed.
    int Limite = 50;

    void setConsulta(ConsultaCodigos consulta) { consulta_ = std::move(consulta); }
    bool BusquedaDisponible(const QString& tabla) const { return TablaDeBusqueda(tabla); }
    // Runs the search for Buscar and lists the rows; the first is highlighted.
    void Busqueda();
    // The longest text the box takes (the covered field's); 0: no limit.
    void FijarLargoMaximo(int largo);

    // The text to put back into the field: what the user typed in the box.
    QString CodigoAnt() const { return codigoAnt_; }
    // The code of the highlighted row ("" when none).
    QString CodigoMarcado() const;
    // The code of the row chosen with Enter or a double click.
    QString CodigoElegido() const { return codigoElegido_; }
    int Filas() const;

signals:
    // A row was chosen (Enter, or a click on it).
    void CodigoSeleccionado();
    // The focus left the control (to a widget outside it).
    void FocoPerdido();
    // The user changed the text of the box; CodigoAnt() holds it.
    void TextoEditado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Elegir();
    void Consultar(const QString& texto);
    // Back to the field the list was opened from, which then gets `tecla` (none: 0).
    void Devolver(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier);
    QLineEdit* texto_ = nullptr;
    QTableWidget* lista_ = nullptr;
    ConsultaCodigos consulta_;
    QString codigoAnt_;
    QString codigoElegido_;
    // The keys held back while a search is read, and their delivery afterwards.
    void Despachar();
    QPointer<QWidget> origen_; // had the focus before the control took it
    QMetaObject::Connection focoCambiado_;
    bool consultando_ = false;
    bool despachoPedido_ = false;
    std::deque<std::unique_ptr<QEvent>> retenidas_;
    const QEvent* reenviada_ = nullptr;
};

} // namespace controles
