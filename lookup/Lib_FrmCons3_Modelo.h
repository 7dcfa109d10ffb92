#pragma once
// The rows of the list lookup dialog: texts in a flat table, a check mark per row (shown in
// column 0 when the list has check boxes), an optional stock level per row, and the list's
// own order kept as an index over the rows, so sorting moves integers, not texts. The display
// rule lives here: a row whose level has a colour is drawn in it, bold.
#include <QAbstractTableModel>
#include <QFont>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloConsulta(QObject* parent = nullptr);

    // ---- Qt model --------------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // ---- Loading ---------------------------------------------------------------------------
    // Drops every row (the columns stay).
    void VaciarFilas();
    // New columns; the rows are dropped.
    void PonerColumnas(const QStringList& encabezados);
    // Rows are added between these two calls without telling the views row by row.
    void ComenzarCarga(qsizetype filasEsperadas = 0);
    // Adds a row at the end of the list order; `celdas` holds columnCount() texts.
    void AgregarFila(std::vector<QString>& celdas, bool marcada = false);
    void PonerNivel(int filaDatos, int nivel); // stock level 0..3 of a row
    void TerminarCarga();
    int FilasCargadas() const { return static_cast<int>(marcas_.size()); }

    void PonerCasillas(bool casillas);
    bool Casillas() const { return casillas_; }
    void PonerFuenteColoreada(const QFont& fuente) { fuenteColoreada_ = fuente; }
    // The colour of each stock level; a level without one is drawn as any row.
    void PonerColoresNivel(const std::array<std::optional<QRgb>, 4>& colores);

    // ---- Reading by position in the list's current order -------------------------------------
    const QString& Texto(int fila, int columna) const;
    void PonerTexto(int fila, int columna, const QString& texto);
    bool Marcada(int fila) const;
    void Marcar(int fila, bool marcada);
    void InvertirMarcas();
    bool TieneColor(int fila) const;
    QRgb Color(int fila) const;
    QString Encabezado(int columna) const;
    // Length in characters of the longest text of a column.
    qsizetype LargoMaximo(int columna) const;

    // ---- Order -----------------------------------------------------------------------------
    // Sorts by one column's text (the suite's text order); equal texts keep their order.
    void Ordenar(int columna, bool ascendente);
    bool Ordenada() const { return ordenada_; }
    int ColumnaOrden() const { return columnaOrden_; }
    bool OrdenAscendente() const { return ascendente_; }
    // Row of the data (load order) shown at a list position, and the way back (-1: none).
    int FilaDatos(int fila) const { return orden_[static_cast<std::size_t>(fila)]; }
    int FilaLista(int filaDatos) const;

private:
    void aplicarOrden();
    static constexpr QRgb SinColor = 0; // a real colour always carries alpha 255
    QRgb colorDatos(std::size_t filaDatos) const;

    QStringList encabezados_;
    int columnas_ = 0;
    std::vector<QString> celdas_; // row-major, in load order
    std::vector<unsigned char> marcas_;
    std::vector<signed char> niveles_; // -1: none
    std::array<std::optional<QRgb>, 4> coloresNivel_;
    std::vector<int> orden_; // list position -> data row
    bool casillas_ = false;
    bool ordenada_ = false;
    int columnaOrden_ = 0;
    bool ascendente_ = true;
    QFont fuenteColoreada_;
};
