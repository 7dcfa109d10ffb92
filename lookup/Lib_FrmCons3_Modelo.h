#pragma once
// The rows of the list lookup dialog: texts in a flat table, a check mark per row (shown in
// column 0 when the list has check boxes), an optional colour per row (drawn bold), and the
// list's own order kept as an index over the rows, so sorting moves integers, not texts.
#include <QAbstractTableModel>
#include <QFont>
#include <QRgb>
#include <QString>
#include <QStringList>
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
    void PonerColor(int filaDatos, QRgb color); // the row drawn bold in that colour
    void TerminarCarga();
    int FilasCargadas() const { return static_cast<int>(marcas_.size()); }

    void PonerCasillas(bool casillas);
    bool Casillas() const { return casillas_; }
    void PonerFuenteColoreada(const QFont& fuente) { fuenteColoreada_ = fuente; }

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

    QStringList encabezados_;
    int columnas_ = 0;
    std::vector<QString> celdas_; // row-major, in load order
    std::vector<unsigned char> marcas_;
    std::vector<QRgb> colores_;
    std::vector<int> orden_; // list position -> data row
    bool casillas_ = false;
    bool ordenada_ = false;
    int columnaOrden_ = 0;
    bool ascendente_ = true;
    QFont fuenteColoreada_;
};
