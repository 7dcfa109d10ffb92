#pragma once
// What the report form asks of the application core while it loads: start-up, skin, toolbar
// style, the start-up value ParametroAdicional and configuration keys. Each is replaceable, so
// the form also runs on a connection that a caller (a test, a tool) opened itself.
#include "platform/controls/BusquedaCodigo.h"
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace reporte {

struct ServiciosFormulario {
    // The whole start-up (connection, configuration, login); ends the program itself when it
    // fails. Empty: the main connection is already open.
    std::function<void(QWidget& formulario)> IniciarAplicacion;
    std::function<void(QWidget& formulario)> AplicarSkin;
    std::function<void(QWidget& formulario)> ConfigurarFormulario;
    // The start-up value "@ParametroAdicional"; empty when not set.
    std::function<QString()> ParametroAdicional;
    // One lookup through the program-wide lookup facade: its CampoDevuelto set to
    // `campoDevuelto`, ConsultaSearch on `sql` (a table or a SELECT; the families tree when
    // `arbol`), and ValorDevuelto as text, "" when nothing was chosen. Empty: no lookup.
    std::function<QString(const QString& sql, const QString& campoDevuelto, bool arbol)>
        ConsultaSearch;
    // The generic lookup by table name (BuscarEnTabla): the chosen code, "" when none.
    std::function<QString(const QString& tabla)> BuscarEnTabla;
    // Back and fore colour of the focused range field, as VB colours (&HBBGGRR).
    long ColorFondoFoco = 0xFFFF00;
    long ColorLetraFoco = 0;
};

// The program-wide set; tests and the start-up code fill it before the form loads.
ServiciosFormulario& Servicios();

// Points the two lookup hooks at the program's lookup facade and lookup by table name.
void ConectarConsultas(ServiciosFormulario& servicios);

// The rows of the code-search drop-down, read through the main connection: codes that begin
// with the text or descriptions that contain it, the text written as a quoted value with the
// LIKE wildcards escaped, at most `limite` rows in code order.
std::vector<controles::FilaCodigo> BuscarCodigos(const controles::PedidoCodigos& pedido);

} // namespace reporte
