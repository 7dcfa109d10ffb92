#pragma once
// How the lookup facade shows its dialogs. The facade never creates a dialog itself: it hands
// a request to a factory function that builds the dialog, fills it, shows it modally, reads it
// and releases it, and returns what the operator chose. The program's factories show the list
// and tree dialogs; tests give scripted ones, so a whole lookup runs headless.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// A row of a list that does not come from the database (the pick lists).
struct FilaFija {
    QString texto;
    bool marcada = false; // checked when the list opens
};

// Everything the list dialog needs for one lookup, as the facade fills it.
struct PedidoLista {
    // The query. Empty for a pick list: the dialog loads nothing and shows `Filas`.
    QString sql;
    QString gConnString;
    QString CampoDevuelto;           // column whose value comes back in ValorDevuelto
    QStringList CmpsDevueltos;       // extra columns whose values come back in Valores
    QString FiltroInicial;           // text put into the first search box after loading
    QString CampoBusqueda;           // search column named by the caller (kept by the dialog)
    QString ValoresDefault;          // codes pre-checked in a multiple choice; "@10" widens
    bool CheckBoxes = false;         // multiple choice
    bool UsaCantidades = false;      // the dialog asks a quantity per chosen row
    bool OrdenarPorLwv = true;       // the list sorts itself
    bool CfgUsaConsultaLIKE = false; // the re-query matches anywhere in the column
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4; // stock colours of article rows
    QString MuestraStock;                                // "SI": article rows are coloured

    // Pick lists only.
    bool ListaFija = false;           // rows are `Filas`, in one column headed `Titulo`
    QString Titulo;                   // caption and header of the single column
    bool MostrarNuevaBusqueda = true; // the "&Nueva Busqueda" button
    QList<FilaFija> Filas;
    int AnchoVentana = 0; // twips; 0 leaves the width to the dialog
};

// Everything the tree dialog needs for one lookup.
struct PedidoArbol {
    QString sql;           // code in column 0, description in column 1
    QString CampoDevuelto; // decides how the chosen code is validated
    bool CheckBoxes = false;
};

// What a dialog hands back when it closes.
struct EleccionConsulta {
    // False when no dialog could be shown (it reported why); the lookup chose nothing.
    bool mostrado = true;
    // The chosen value; "" when nothing was chosen (cancelled, closed, not valid).
    QVariant ValorDevuelto = QString();
    // Multiple choice: the checked values; single choice: the extra columns of the chosen
    // row in the order of CmpsDevueltos. Absent after a cancel ("nothing").
    std::optional<QVariantList> Valores;
    std::optional<QVariantList> Cantidades; // list dialog only
};

using FabricaDialogoLista = std::function<EleccionConsulta(const PedidoLista&)>;
using FabricaDialogoArbol = std::function<EleccionConsulta(const PedidoArbol&)>;

// The factories a new facade starts with: the list dialog and the tree dialog.
FabricaDialogoLista FabricaListaPorDefecto();
FabricaDialogoArbol FabricaArbolPorDefecto();
