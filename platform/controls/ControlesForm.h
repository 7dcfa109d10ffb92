#pragma once
// Helpers of the report form's range fields: finding a field by its filter name and the
// keyboard filters of its key events. One program-wide instance, created on first use.
#include <QString>
#include <vector>

class QLineEdit;

namespace controles {

// The dynamic property that holds a range field's filter name.
inline constexpr const char* PropiedadNombreFiltro = "nombreFiltro";

class ControlesForm {
public:
    // Index of the element whose filter name equals `nombre` without regard to case;
    // -1 when none does.
    int IndiceControl(const QString& nombre, const std::vector<QLineEdit*>& controles) const;
    // Key-down filter (VB key code, by reference): keys pass unchanged.
    void TeclaAbajo(int& keyCode) const;
    // Key-press filter (character code, by reference): Enter moves the focus on to the next
    // field once the form has handled it; other characters pass unchanged.
    void TeclaPresionada(QLineEdit* texto, int& caracter) const;
};

ControlesForm& ControlesFormGlobal();

} // namespace controles
