#pragma once
// Placement of the code-search drop-down over a range field.
#include <QString>

class QLineEdit;
namespace controles {
class BusquedaCodigo;
}

// Shows the code-search control over `Txt` after a key that types a code (letters, digits,
// Backspace, Space, Delete), when its table has a search and the control is hidden; runs the
// search for the field's text. `Posicion` "0": placed by walking up the field's containers;
// "1": the field's own place; other: the corner. KeyCode is left unchanged.
void MostrarBusquedaCodigo(controles::BusquedaCodigo& CtlBusqueda, QLineEdit& Txt, int& KeyCode,
                           const QString& Posicion);

// 15 twips are one pixel on the screens the suite's forms were drawn for.
constexpr int PixelesDeTwips(int twips) {
    return twips / 15;
}
