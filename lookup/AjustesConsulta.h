#pragma once
// The one road by which the lookup facade reads its settings (TopConsArt,
// MostrarStockenConsultas, Stk_Nivel1..4, UsaConsultaLike) from the configuration table.
#include <QString>

// The key's value as the configuration store (Cfg) gives it: "" when the main connection is not
// open, one blank when the key has no row.
QString AjusteConsulta(const QString& clave);
