#pragma once
// The 24 range fields of the report form: filter name, lookup table, caption and length.
#include <array>

namespace reporte {

struct DefinicionCampo {
    const char* filtro; // the name the report finds the field by
    const char* tag;    // the table or view of its lookup; "" when none
    const char* titulo; // the caption before it
    int largo;          // maximum length
};

// Indexed by the field's position in TXTFIELDS.
inline constexpr std::array<DefinicionCampo, 24> kCamposFiltro{{
    {"ARTICULO_DESDE", "V_MA_ARTICULOS", "Articulo", 25},
    {"ARTICULO_Hasta", "V_MA_ARTICULOS", "Hasta", 25},
    {"FECHA_DESDE", "FECHA", "Fecha", 10},
    {"FECHA_Hasta", "FECHA", "Hasta", 10},
    {"RUBRO_DESDE", "V_TA_RUBROS", "Rubro", 4},
    {"RUBRO_Hasta", "V_TA_RUBROS", "Hasta", 4},
    {"CLIENTE_DESDE", "VT_CLIENTES", "Cliente", 15},
    {"CLIENTE_Hasta", "VT_CLIENTES", "Hasta", 15},
    {"PROVEEDOR_DESDE", "VT_PROVEEDORES", "Proveedor", 15},
    {"PROVEEDOR_HASTA", "VT_PROVEEDORES", "Hasta", 15},
    {"FLIA_DESDE", "V_TA_FAMILIAS", "Familia", 15},
    {"FLIA_HASTA", "V_TA_FAMILIAS", "Hasta", 15},
    {"VDOR_DESDE", "V_TA_VENDEDORES", "Vendedor", 15},
    {"VDOR_HASTA", "V_TA_VENDEDORES", "Hasta", 15},
    {"Marca_DESDE", "V_TA_TipoArticulo", "Marca", 4},
    {"CpraVta_DESDE", "V_TA_Cpra_Vta", "Cond. Vta.", 4},
    {"PCIA_DESDE", "ta_estados", "Pcia.", 4},
    {"PCIA_HASTA", "ta_estados", "Hasta", 4},
    {"ZONA_DESDE", "", "Zona", 25},
    {"ZONA_HASTA", "", "Hasta", 25},
    {"NivelFamilia", "", "Nivel de agrupamiento", 15},
    {"Titulo", "", "Titulo del Reporte:", 300},
    {"TOP", "", "TOP:", 10},
    {"NivelDeFamilia", "", "", 15},
}};

// The rows of the "Filtros" frame, in screen order: lower bound, upper bound (-1: none).
// The client and vendor rows are kept off the screen.
struct FilaFiltro {
    int desde;
    int hasta;
    bool visible;
};
inline constexpr std::array<FilaFiltro, 10> kFilasFiltro{{
    {0, 1, true},
    {2, 3, true},
    {4, 5, true},
    {8, 9, true},
    {10, 11, true},
    {14, 15, true},
    {16, 17, true},
    {18, 19, true},
    {6, 7, false},
    {12, 13, false},
}};

} // namespace reporte
