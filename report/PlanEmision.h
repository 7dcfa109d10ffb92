#pragma once
// A report run as a plan: from the form's state, the settings and today's date, everything the
// run will do (the statistics rebuild, the view, the engine's 32 formula entries, the selection,
// the filter description, the template and the destination), or the refusal and its message.
// Building the plan touches nothing; the form then carries it out. Every refusal is known
// before the statistics are rebuilt, so a refused run never rebuilds.
#include "core/FormulaSeleccion.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace emision {

// Positions of the report types in OptTipoRep.
namespace tipo {
constexpr int PorArticulo = 0, PorRubro = 1, PorCliente = 2, PorProveedor = 3, Rentabilidad = 4,
              PorMarca = 5, PorVendedor = 6, PorFamilia = 7, Ranking = 8, PorFamiliaNivel = 9,
              PorUNegocioFecha = 10, Otros = 11;
} // namespace tipo

// Positions in a run's formula list (Plan::Formulas); the templates take each by its name.
namespace formula {
constexpr int MonedaOrigen = 1, TCol1 = 2, TCol2 = 3, Col1 = 4, Col2 = 5, ListaPrecios = 6,
              OrdenGrupo = 7, // the order of the {@Grupo} groups where their text misorders them
    MuestraCantidades = 13, MuestraImportes = 14,
              Agrupacion = 15, // RUBRO=, PROVEEDOR= or MUESTRAUNEGOCIO=
    QueNivel = 16, NomRep = 17, Graficos = 18, Resumido = 19, Top = 20, AgrFamilia = 21,
              SubTitulo = 22, Grupo = 23, ResumenMensual = 24, GrupoPrincipal = 25,
              DetalleMensual = 26, Cantidad = 27;
} // namespace formula

// The engine's formula entries (Plan::Entradas): the title formulas, then the run's list.
namespace entrada {
constexpr int NombreEmpresa = 0, IncluyeGrafico = 1, Parametros = 4, PrimeraFormula = 5;
} // namespace entrada

// The controls a run reads, as the form holds them. Check boxes hold 0 or 1.
struct EstadoFormulario {
    int tab = 0; // the shown tab of SSTab1
    std::array<bool, 12> OptTipoRep{};
    std::array<QString, 12> TagTipoRep;     // the Tag of each report type
    std::array<QString, 12> CaptionTipoRep; // its caption
    std::array<bool, 5> optTipoRanking{};
    std::array<QString, 5> TagTipoRanking;
    QString TagDescendente; // Tag of chkDescendente: "", "_desc_" or "Asc"
    int chkResumido = 0, chkFamilias = 0, chkDetalleMensual = 0, chkRMensual = 0;
    int ChkUnidadNegocio = 0, CHKMuestraCantidades = 0, ChkMuestraImportes = 0;
    int ChkMonedaOrigen = 0, chkGTorta = 0, chkGBarras = 0, chkGLineas = 0;
    bool FrmCantidadVisible = false;
    int CboCol1 = 0, cboCol2 = 0, cboLista2 = 0; // list positions
    QString TextoCol1, TextoCol2, TextoLista2;   // the texts shown
    QString txtotro, FormulaOtros;
    bool LstCamposFecha = false; // entry 0 ("Fecha") of LstCampos checked
    // The range fields by filter name (any case): "FECHA_DESDE" -> "01/03/2026".
    QMap<QString, QString> Campos;
    QStringList UnidadesSeleccionadas; // texts of the selected entries of LstUNeg, in order

    QString Campo(const QString& nombre) const;
    void FijarCampo(const QString& nombre, const QString& texto);
};

struct Configuracion {
    QString EstHorario = QStringLiteral(" ");    // Cfg("EstHorario"): blank = rebuild
    QString NombreEmpresa = QStringLiteral(" "); // Cfg("NOMBRE")
    QDate Hoy;
    QString CarpetaInformes; // the report folder, ending in "/"
    // The deepest family level (the highest NIVEL of the family levels view), which bounds
    // "Por Familia, Nivel:"; 0 when unknown, then any whole number from 1 is taken.
    int NivelMaximoFamilia = 0;
};

constexpr const char* ReconstruccionDiaria = "EXEC QV_RECONS_ESTADISTICASCPRA_PASO1 'C'";
constexpr const char* ReconstruccionMensual = "EXEC QV_RECONS_ESTADISTICASCPRA_MES_PASO1 'C'";

struct Plan {
    // A refused run: the message and its box title; nothing else of the plan applies.
    bool Rechazado = false;
    QString Mensaje;
    QString TituloMensaje;

    // The two date fields as the run leaves them ("DD/MM/YYYY" where they held a date).
    QString FechaDesde, FechaHasta;
    int ChkIncluyeGrafico = 0; // the value the run gives the chart switch

    QString Reconstruccion; // the rebuild statement; empty: none (EstHorario set)
    bool ReporteMensual = false;
    bool PeriodosMensuales = false;
    int TipoReporte = 0;
    QString NombreBase;
    QString VistaReporte; // the view the selection's fields name
    std::array<QString, formula::Cantidad> Formulas;
    std::array<QString, 32> Entradas; // the engine's formula list 0..31
    std::vector<RangoFiltro> Rangos;
    QString FormulaSeleccion;
    QString DescripcionFiltros; // the whole "Parametros = '…'" title formula
    QString TituloNombreEmpresa, TituloIncluyeGrafico;
    QString Plantilla;           // template file name, e.g. "RankingConsumoGRD.RPT"
    QString RutaPlantilla;       // in the report folder
    bool MesesAmpliados = false; // part-months widened to whole months
    QString FamiliaHasta;        // the family to-code, compared as a prefix
    bool FamiliaInvertida = false;
};

Plan PlanificarEmision(const EstadoFormulario& estado, const Configuracion& config);

// The whole-month test on copies of the two date fields; an empty or invalid to-date is today.
bool EsPeriodoMesCompleto(const QString& Desde, const QString& Hasta, const QDate& hoy);

// The month terms of a period over `vista`: one "{vista.Fecha} = 'm/yyyy'" per month from the
// from-date's month to the to-date's month, joined by " or " in parentheses. A period of more
// than `MesesEnLista` months keeps the terms of its first and last part-years and selects the
// whole years between with "{vista.Fecha} like '*/yyyy*'" patterns ("?" for any digit), so the
// formula stays short up to the widest period a date field accepts. Both arguments are written
// back as "dd/mm/yyyy"; an empty to-date is today. Throws plataforma::ErrorVB 13 when the
// from-date is not a date.
QString RangosPeriodos(QString& Desde, QString& Hasta, const QString& vista, const QDate& hoy);
constexpr int MesesEnLista = 120;

// The years a typed date may fall in (the statistics store's).
constexpr int PrimerAnio = 1753;
constexpr int UltimoAnio = 9998;

// The two family bounds as a run reads them: a family alone (or the same one twice) is a
// prefix ("01" -> "01*", every family under 01); two different families are a range, without
// stars. Blanks and trailing stars as typed are ignored.
void NormalizarFamilias(QString& desde, QString& hasta);

// A text between apostrophes in a formula, its apostrophes doubled so it stays one text.
QString TextoFormula(const QString& texto);

// The operands of a formula's outermost "&" operators, trimmed: "{A} & ' ' & {B}" gives
// "{A}", "' '", "{B}". Texts, fields and parentheses are kept whole.
QStringList OperandosDeConcatenacion(const QString& formula);

// A group formula whose text holds a date ("0002 01/04/2025") or a month ("3/2025") sorts as
// text: by the day, or the month, before the year. Its order key is the same formula with
// each such part written year first, as digits ("0002 20250401", "202503"), so the groups go
// in calendar order and print as before. `vistaMensual`: the statistics are the monthly view's,
// whose FECHA is 'M/YYYY'. Empty when the formula holds no date or month.
QString OrdenDeGrupo(const QString& grupo, bool vistaMensual);

} // namespace emision
