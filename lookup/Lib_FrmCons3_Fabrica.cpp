/*
 * Runs the list lookup dialog for one request. It copies the request's settings onto a new
 * Lib_FrmCons3, then either fills it as a fixed pick list or hands it the statement. It then shows
 * the dialog modally and copies the chosen value, values and quantities back. The dialog is held
 * by a unique_ptr and destroyed when the function returns.
 */
#include "lookup/Lib_FrmCons3_Fabrica.h"

#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3_Modelo.h"
#include "platform/ui/Modal.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <memory>

EleccionConsulta EjecutarDialogoLista(const PedidoLista& pedido) {
    auto dialogo = std::make_unique<Lib_FrmCons3>();
    Lib_FrmCons3& d = *dialogo;
    d.StkNivel1 = pedido.StkNivel1;
    d.StkNivel2 = pedido.StkNivel2;
    d.StkNivel3 = pedido.StkNivel3;
    d.StkNivel4 = pedido.StkNivel4;
    d.MuestraStock = pedido.MuestraStock;
    d.CfgUsaConsultaLIKE = pedido.CfgUsaConsultaLIKE;
    d.OrdenarPorLwv = pedido.OrdenarPorLwv;
    d.FiltroInicial = pedido.FiltroInicial;
    d.CampoBusqueda = pedido.CampoBusqueda;
    d.gConnString = pedido.gConnString;
    d.CampoDevuelto = pedido.CampoDevuelto;
    d.CheckBoxes = pedido.CheckBoxes;
    d.UsaCantidades = pedido.UsaCantidades;
    d.ValoresDefault = pedido.ValoresDefault;
    d.CmpsDevueltos = pedido.CmpsDevueltos;

    if (pedido.ListaFija) {
        // A pick list: the load sees no statement, then the rows are given.
        d.Form_Load();
        d.setWindowTitle(pedido.Titulo);
        d.CmdNueva->setVisible(pedido.MostrarNuevaBusqueda);
        // The pick list's single column is headed by the title, so the returned column is renamed
        // to match it.
        d.CampoDevuelto = pedido.Titulo;
        // Without a given window width, the column takes the viewport's current width.
        int ancho = d.ListView1->viewport()->width();
        if (pedido.AnchoVentana > 0) {
            const QScreen* pantalla = QGuiApplication::primaryScreen();
            const double dpi = pantalla ? pantalla->logicalDotsPerInchX() : 96.0;
            // AnchoVentana counts 1/1440 of an inch: 4320 at 96 dpi gives 4320*96/1440 = 288
            // pixels.
            ancho = static_cast<int>(pedido.AnchoVentana * dpi / 1440.0);
            d.resize(ancho, d.height());
        }
        d.PonerColumnasLibres({pedido.Titulo}, {ancho});
        for (const FilaFija& f : pedido.Filas)
            d.AgregarFilaLibre({f.texto}, f.marcada);
    } else {
        // A query request only sets the statement; Form_Load is not called here.
        d.sql = pedido.sql;
    }

    plataforma::EjecutarModal(d);

    EleccionConsulta eleccion;
    eleccion.ValorDevuelto = d.ValorDevuelto;
    eleccion.Valores = d.Valores;
    eleccion.Cantidades = d.Cantidades;
    return eleccion;
}

// Wraps EjecutarDialogoLista in the factory type, capturing nothing.
FabricaDialogoLista FabricaListaConsulta() {
    return [](const PedidoLista& pedido) { return EjecutarDialogoLista(pedido); };
}
