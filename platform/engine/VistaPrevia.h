#pragma once
// The preview window of a report: one page at a time, paging, zoom, search, print and export.
// Pages are laid out on demand: the first page shows at once and the rest are laid out in
// slices between events, with progress and a way to stop; whatever needs the whole report
// (the last page, printing, exporting, searching past the pages ready) lays out the rest
// first, still with progress and a way to stop.
#include "platform/engine/ListaDibujo.h"
#include "platform/engine/MotorReporte.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QTimer;
class QWheelEvent;

namespace motor {

class PaginaVista;

class VistaPrevia : public QDialog {
    Q_OBJECT
public:
    enum class Ajuste { AnchoPagina, PaginaCompleta, Porcentaje };
    enum class Formato { Pdf, Xlsx, Csv };
    // Where a search stands: a text item of a page.
    struct Coincidencia {
        int pagina = 0;   // 0-based
        int elemento = 0; // index among the page's texts
    };

    // `opciones`: the window title (empty: "Vista previa - " and the report's title) and
    // whether the print and export buttons are on; the caller decides the window state.
    explicit VistaPrevia(std::shared_ptr<DocumentoReporte> documento,
                         const OpcionesVentana& opciones = {}, QWidget* padre = nullptr);
    ~VistaPrevia() override;

    // ---- State, for the caller and tests -----------------------------------------------
    int PaginaActual() const { return pagina_ + 1; } // 1-based; 0 when there is no page
    int PaginasListas() const;
    bool Cargando() const; // laying out in the background
    QString TextoPagina() const;
    Ajuste AjusteZoom() const { return ajuste_; }
    int PorcentajeZoom() const { return porcentaje_; } // the chosen percentage
    double Escala() const; // logical pixels per point at the current zoom
    std::optional<Coincidencia> CoincidenciaActual() const { return coincidencia_; }

    // ---- Actions, as the controls run them ----------------------------------------------
    void Primera();
    void Anterior();
    void Siguiente();
    void Ultima();
    // 1-based; lays pages out up to `n` when needed. Out of range: the nearest page.
    void IrAPagina(int n);
    void FijarZoom(Ajuste ajuste, int porcentaje = 100);
    // One step of the percentage list closer (or farther) from the zoom on show, as Ctrl+wheel,
    // Ctrl++ and Ctrl+- do; the choice is remembered like one made in the list.
    void PasoZoom(bool acercar);
    // Next (or previous) item containing `texto`, ignoring case, across the whole report,
    // wrapping round past its end (or start) and saying so beside the search box. Shows the
    // page and highlights the item; false (and a message) when nothing matches.
    bool Buscar(const QString& texto, bool adelante = true);
    // Leaves the search: no text, no highlight, the focus back on the page.
    void DejarBusqueda();
    // The system print dialog, then the chosen printer, copies and page range.
    void Imprimir();
    // Prints on a printer already set up: its page range (PageRange) and copies.
    bool ImprimirEn(QPrinter& impresora);
    // Asks for a file (and before replacing one), then exports.
    void ExportarConDialogo(Formato formato);
    // Exports to `ruta` without asking, with a progress window that can stop it; a failure is
    // shown to the operator. False when it failed or the layout or the export was cancelled.
    bool Exportar(Formato formato, const QString& ruta);
    // Called with the progress window each time an export has moved it on, before it looks at
    // Cancel: a caller can follow the progress and press Cancel at a step of its choosing,
    // whatever the machine's speed.
    void AlAvanzarExportacion(std::function<void(QProgressDialog&)> f) {
        alAvanzarExportacion_ = std::move(f);
    }
    // Stops laying pages out; the pages ready stay on show.
    void CancelarCarga();
    // Lays pages out until `paginas` are ready (or the report ends), with progress and the
    // cancel button live. False when cancelled or failed.
    bool PrepararHasta(int paginas);

    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void ConstruirControles();
    void AvanzarPorTiempo(); // one background slice
    bool AvanzarUnaVez(int paginas);
    void MostrarPagina(int indice);
    void ActualizarEstado();
    void AplicarZoom();
    bool RuedaZoom(const QWidget* destino, const QWheelEvent& rueda);
    void GuardarZoom() const;
    void FinCarga();
    // `foco`: the control the key was meant for.
    bool TeclaNavegacion(const QWidget* foco, int tecla, Qt::KeyboardModifiers modificadores);

    std::shared_ptr<DocumentoReporte> documento_;
    bool conBotones_ = true;
    int pagina_ = -1;
    Ajuste ajuste_ = Ajuste::AnchoPagina;
    int porcentaje_ = 100;
    int ruedaAcumulada_ = 0; // wheel turn not yet worth a zoom step (fine-grained wheels)
    std::optional<Coincidencia> coincidencia_;
    QString textoBuscado_;
    bool cancelada_ = false; // the operator stopped the layout
    bool fallo_ = false;     // the layout failed; no further attempts
    bool ocupada_ = false;   // a foreground operation is running
    bool pedidoCancelar_ = false;

    QTimer* cargador_ = nullptr;
    QScrollArea* desplazamiento_ = nullptr;
    PaginaVista* vista_ = nullptr;
    QPushButton* cmdPrimera_ = nullptr;
    QPushButton* cmdAnterior_ = nullptr;
    QPushButton* cmdSiguiente_ = nullptr;
    QPushButton* cmdUltima_ = nullptr;
    QLabel* lblPagina_ = nullptr;
    QSpinBox* txtIrAPagina_ = nullptr;
    QComboBox* cboZoom_ = nullptr;
    QLineEdit* txtBuscar_ = nullptr;
    QPushButton* cmdBuscarSiguiente_ = nullptr;
    QPushButton* cmdBuscarAnterior_ = nullptr;
    QLabel* lblBusqueda_ = nullptr;
    QPushButton* cmdImprimir_ = nullptr;
    QPushButton* cmdPdf_ = nullptr;
    QPushButton* cmdXlsx_ = nullptr;
    QPushButton* cmdCsv_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
    QLabel* lblProgreso_ = nullptr;
    QProgressBar* barProgreso_ = nullptr;
    std::function<void(QProgressDialog&)> alAvanzarExportacion_;
    QPushButton* cmdCancelarCarga_ = nullptr;
};

// The engine's window destination (MotorReporte::FijarMostrarEnVentana): shows the report in
// a modal preview over the active window, maximised when the options say so.
void MostrarVistaPrevia(std::shared_ptr<DocumentoReporte> documento,
                        const OpcionesVentana& opciones);

} // namespace motor
