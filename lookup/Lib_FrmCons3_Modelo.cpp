/*
 * Keeps the list's texts row-major in load order in one vector, with parallel vectors of check
 * marks and stock levels, and orden_ mapping each list position to its data row. Every accessor by
 * row goes through FilaDatos, so it sees the current order. Loading is one reset bracket:
 * ComenzarCarga opens beginResetModel, AgregarFila and PonerNivel fill the vectors silently, and
 * TerminarCarga re-applies any saved sort before endResetModel. Later edits emit dataChanged for
 * just the roles touched, and Ordenar re-sorts orden_ as a layout change, moving persistent
 * indexes with their rows.
 */
#include "lookup/Lib_FrmCons3_Modelo.h"

#include "platform/util/OrdenTexto.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <numeric>

namespace {
// Texto returns this by reference for out-of-range reads, so it must outlive every call; a
// function-local static does.
const QString& textoVacio() {
    static const QString vacio;
    return vacio;
}
} // namespace

ModeloConsulta::ModeloConsulta(QObject* parent) : QAbstractTableModel(parent) {}

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(orden_.size());
}

int ModeloConsulta::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnas_;
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnas_)
        return QVariant();
    // Index rows are list positions; d is the load-order row that holds the cells, mark and level.
    const auto d = static_cast<std::size_t>(FilaDatos(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Cells are row-major: with 3 columns, data row 2, column 1 sits at 2*3+1 = 7.
        return celdas_[d * static_cast<std::size_t>(columnas_) +
                       static_cast<std::size_t>(index.column())];
    case Qt::CheckStateRole:
        if (casillas_ && index.column() == 0) return marcas_[d] ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ForegroundRole:
        // A level colour always has alpha 255 (PonerColoresNivel forces it), so it can never equal
        // SinColor, 0.
        if (const QRgb c = colorDatos(d); c != SinColor) return QBrush(QColor::fromRgb(c));
        return QVariant();
    case Qt::FontRole:
        // Coloured rows also take the coloured font, so colour and font always go together.
        if (colorDatos(d) != SinColor) return fuenteColoreada_;
        return QVariant();
    default:
        return QVariant();
    }
}

bool ModeloConsulta::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !casillas_ || index.column() != 0)
        return false;
    // Any state other than Checked, PartiallyChecked included, clears the mark.
    Marcar(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (casillas_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < encabezados_.size())
        return encabezados_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ModeloConsulta::VaciarFilas() {
    beginResetModel();
    // The four vectors are parallel, indexed by data row, so they are always cleared together.
    celdas_ = {};
    marcas_ = {};
    niveles_ = {};
    orden_ = {};
    endResetModel();
}

void ModeloConsulta::PonerColumnas(const QStringList& encabezados) {
    beginResetModel();
    encabezados_ = encabezados;
    columnas_ = static_cast<int>(encabezados.size());
    celdas_ = {};
    marcas_ = {};
    niveles_ = {};
    orden_ = {};
    endResetModel();
}

void ModeloConsulta::ComenzarCarga(qsizetype filasEsperadas) {
    // The reset stays open until TerminarCarga, which must follow; views are told once, at the
    // end.
    beginResetModel();
    // A negative expected count reserves nothing.
    const auto n = static_cast<std::size_t>(std::max<qsizetype>(filasEsperadas, 0));
    celdas_.reserve(n * static_cast<std::size_t>(columnas_));
    marcas_.reserve(n);
    niveles_.reserve(n);
    orden_.reserve(n);
}

void ModeloConsulta::AgregarFila(std::vector<QString>& celdas, bool marcada) {
    // Missing cells are padded with empty texts and extra ones dropped, so each row takes exactly
    // columnas_ slots; the caller's strings are moved out.
    for (int c = 0; c < columnas_; ++c)
        celdas_.push_back(c < static_cast<int>(celdas.size())
                              ? std::move(celdas[static_cast<std::size_t>(c)])
                              : QString());
    marcas_.push_back(marcada ? 1 : 0);
    niveles_.push_back(-1);
    // New rows are appended unsorted; TerminarCarga sorts them when a sort is set.
    orden_.push_back(static_cast<int>(marcas_.size()) - 1);
}

void ModeloConsulta::PonerNivel(int filaDatos, int nivel) {
    // Takes a data row, not a list position, and checks no bounds.
    niveles_[static_cast<std::size_t>(filaDatos)] = static_cast<signed char>(nivel);
}

void ModeloConsulta::PonerColoresNivel(const std::array<std::optional<QRgb>, 4>& colores) {
    // Alpha is forced to 255 so any given colour, black included, differs from SinColor.
    for (std::size_t k = 0; k < colores.size(); ++k)
        coloresNivel_[k] = colores[k]
                               ? std::optional<QRgb>(qRgb(qRed(*colores[k]), qGreen(*colores[k]),
                                                          qBlue(*colores[k])))
                               : std::nullopt;
    // Only foreground and font change; texts and marks stay as they were.
    if (rowCount() > 0 && columnas_ > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnas_ - 1),
                         {Qt::ForegroundRole, Qt::FontRole});
}

QRgb ModeloConsulta::colorDatos(std::size_t filaDatos) const {
    const int nivel = niveles_[filaDatos];
    // Levels outside 0..3, the -1 of rows without one included, draw as any row.
    if (nivel < 0 || nivel >= static_cast<int>(coloresNivel_.size())) return SinColor;
    return coloresNivel_[static_cast<std::size_t>(nivel)].value_or(SinColor);
}

void ModeloConsulta::TerminarCarga() {
    // A sort chosen before this load is re-applied to the new rows before the views see them.
    if (ordenada_) aplicarOrden();
    endResetModel();
}

void ModeloConsulta::PonerCasillas(bool casillas) {
    // No reset when nothing changes, so views keep their selection.
    if (casillas == casillas_) return;
    beginResetModel();
    casillas_ = casillas;
    endResetModel();
}

const QString& ModeloConsulta::Texto(int fila, int columna) const {
    // An out-of-range position gives the shared empty text instead of failing.
    if (fila < 0 || fila >= rowCount() || columna < 0 || columna >= columnas_) return textoVacio();
    return celdas_[static_cast<std::size_t>(FilaDatos(fila)) * static_cast<std::size_t>(columnas_) +
                   static_cast<std::size_t>(columna)];
}

void ModeloConsulta::PonerTexto(int fila, int columna, const QString& texto) {
    if (fila < 0 || fila >= rowCount() || columna < 0 || columna >= columnas_) return;
    celdas_[static_cast<std::size_t>(FilaDatos(fila)) * static_cast<std::size_t>(columnas_) +
            static_cast<std::size_t>(columna)] = texto;
    const QModelIndex i = index(fila, columna);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

bool ModeloConsulta::Marcada(int fila) const {
    return fila >= 0 && fila < rowCount() && marcas_[static_cast<std::size_t>(FilaDatos(fila))];
}

void ModeloConsulta::Marcar(int fila, bool marcada) {
    if (fila < 0 || fila >= rowCount()) return;
    marcas_[static_cast<std::size_t>(FilaDatos(fila))] = marcada ? 1 : 0;
    const QModelIndex i = index(fila, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void ModeloConsulta::InvertirMarcas() {
    // Flips the mark of every loaded row; only column 0 is signalled, since the marks show there.
    for (auto& m : marcas_)
        m = m ? 0 : 1;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

bool ModeloConsulta::TieneColor(int fila) const {
    return Color(fila) != SinColor;
}

QRgb ModeloConsulta::Color(int fila) const {
    if (fila < 0 || fila >= rowCount()) return SinColor;
    return colorDatos(static_cast<std::size_t>(FilaDatos(fila)));
}

QString ModeloConsulta::Encabezado(int columna) const {
    return columna >= 0 && columna < encabezados_.size() ? encabezados_[columna] : QString();
}

qsizetype ModeloConsulta::LargoMaximo(int columna) const {
    if (columna < 0 || columna >= columnas_) return 0;
    qsizetype largo = 0;
    const auto ancho = static_cast<std::size_t>(columnas_);
    // Strides through the flat vector by the column count: with 3 columns, column 1 reads cells 1,
    // 4, 7 and so on.
    for (std::size_t i = static_cast<std::size_t>(columna); i < celdas_.size(); i += ancho)
        largo = std::max(largo, celdas_[i].size());
    return largo;
}

int ModeloConsulta::FilaLista(int filaDatos) const {
    // A linear search of orden_, so its cost grows with the row count.
    const auto it = std::find(orden_.begin(), orden_.end(), filaDatos);
    return it == orden_.end() ? -1 : static_cast<int>(it - orden_.begin());
}

void ModeloConsulta::Ordenar(int columna, bool ascendente) {
    if (columna < 0 || columna >= columnas_) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are tied to data rows before sorting, because their list positions are
    // about to change.
    const QModelIndexList antes = persistentIndexList();
    std::vector<int> datosAntes;
    datosAntes.reserve(static_cast<std::size_t>(antes.size()));
    for (const QModelIndex& i : antes)
        datosAntes.push_back(FilaDatos(i.row()));
    // The column and direction are kept, so TerminarCarga sorts later loads the same way.
    ordenada_ = true;
    columnaOrden_ = columna;
    ascendente_ = ascendente;
    aplicarOrden();
    // Selections and the current row follow their rows to the new positions.
    std::vector<int> posicion(orden_.size());
    // Inverts orden_ into posicion[data row] = new position: orden_ {2,0,1} gives posicion
    // {1,2,0}.
    for (std::size_t p = 0; p < orden_.size(); ++p)
        posicion[static_cast<std::size_t>(orden_[p])] = static_cast<int>(p);
    QModelIndexList despues;
    despues.reserve(antes.size());
    for (qsizetype k = 0; k < antes.size(); ++k)
        despues.push_back(
            index(posicion[static_cast<std::size_t>(datosAntes[static_cast<std::size_t>(k)])],
                  antes[k].column()));
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ModeloConsulta::aplicarOrden() {
    // Restarts from load order 0..n-1, so each sort is independent of the last, and stable_sort
    // keeps load order among equal texts.
    orden_.resize(marcas_.size());
    std::iota(orden_.begin(), orden_.end(), 0);
    const std::size_t ancho = static_cast<std::size_t>(columnas_);
    const std::size_t c = static_cast<std::size_t>(columnaOrden_);
    // The suite's text order, as the server's ORDER BY gives it.
    const auto comparar = [&](int a, int b) {
        return util::CompararTextoSuite(celdas_[static_cast<std::size_t>(a) * ancho + c],
                                        celdas_[static_cast<std::size_t>(b) * ancho + c]);
    };
    // Descending flips the comparison rather than reversing the result, so equal texts still keep
    // load order.
    if (ascendente_) {
        std::stable_sort(orden_.begin(), orden_.end(),
                         [&](int a, int b) { return comparar(a, b) < 0; });
    } else {
        std::stable_sort(orden_.begin(), orden_.end(),
                         [&](int a, int b) { return comparar(a, b) > 0; });
    }
}
