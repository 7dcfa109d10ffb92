#pragma once
// What the report form asks of the application core and of the database: start-up, skin,
// toolbar style, the start-up value ParametroAdicional, configuration keys, the rows of its
// lists, the lookups and the report run. The form never opens a recordset itself: it reaches
// the data only through these. Each is replaceable, so the form also runs on a connection that
// a caller (a test, a tool) opened itself; the data ones read the main connection unless
// replaced.
#include "platform/controls/BusquedaCodigo.h"
#include "platform/engine/MotorReporte.h"
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
namespace emision {
struct Plan;
}

namespace reporte {

// A business unit as its view holds it (a null description reads as empty).
struct UnidadNegocio {
    QString codigo;
    QString descripcion;
};

// The main connection's answers, the defaults of the data services below.
QString ConfiguracionPrincipal(const QString& clave);
QStringList ListasDePreciosPrincipal();
std::vector<UnidadNegocio> UnidadesDeNegocioPrincipal();
int NivelMaximoFamiliaPrincipal();
ado::ConnectionPtr ConexionPrincipal();
std::shared_ptr<motor::DocumentoReporte> EjecutarPlanPrincipal(const emision::Plan& plan,
                                                               motor::MotorReporte& motor,
                                                               motor::DestinoReporte destino);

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

    // A configuration key (Cfg): its value, " " when the key has no row.
    std::function<QString(const QString& clave)> Configuracion = &ConfiguracionPrincipal;
    // The names of the sale price lists, in name order. Throws plataforma::ErrorVB.
    std::function<QStringList()> ListasDePrecios = &ListasDePreciosPrincipal;
    // The business units in code order; what could be read when the view fails.
    std::function<std::vector<UnidadNegocio>()> UnidadesDeNegocio = &UnidadesDeNegocioPrincipal;
    // The deepest family level (0 when unknown).
    std::function<int()> NivelMaximoFamilia = &NivelMaximoFamiliaPrincipal;
    // The open main connection the report engine reads through.
    std::function<ado::ConnectionPtr()> Conexion = &ConexionPrincipal;
    // Carries a run's plan out on the data and the form's engine (emision::EjecutarPlan).
    std::function<std::shared_ptr<motor::DocumentoReporte>(
        const emision::Plan&, motor::MotorReporte&, motor::DestinoReporte)>
        EjecutarPlan = &EjecutarPlanPrincipal;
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
