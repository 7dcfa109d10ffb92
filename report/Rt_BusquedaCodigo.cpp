/*
 * Decides whether the code-search drop-down opens over a range field, places it, and runs its
 * search. The field's "Tag" property names the table. Listed tables never search; a key filter,
 * the control's own availability and its hidden state also gate it. The control is then
 * positioned, sized, given the field's maximum length and table, and run on the field's text.
 * Afterwards the field takes the control's CodigoAnt.
 */
#include "report/Rt_BusquedaCodigo.h"

#include "platform/controls/BusquedaCodigo.h"
#include "platform/controls/TextoLimpio.h"

#include <QLineEdit>

namespace {

bool sinBusqueda(const QString& tag) {
    // Matching is trimmed and case-insensitive, so " zona " counts as ZONA.
    const QString t = tag.trimmed();
    for (const char* tabla : {"TA_CODIGOSPOSTALES", "ZONA", "V_MA_PRECIOSCAB", "CLASEPR",
                              "VT_MAPINFO_CALLES", "MAPINFO_LOCALIDADES", "MAPINFO_LOCALIDADESCP",
                              "AP_COMPROBANTES", "NROPRCOSTO", "REC", "OT_E", "MA_CUENTASSUC"})
        if (t.compare(QLatin1String(tabla), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool teclaDeCodigo(int k) {
    return k == 8 || k == 32 || k == 46 || (k >= 48 && k <= 57) || (k >= 65 && k <= 90) ||
           (k >= 96 && k <= 122);
}

} // namespace

void MostrarBusquedaCodigo(controles::BusquedaCodigo& CtlBusqueda, QLineEdit& Txt, int& KeyCode,
                           const QString& Posicion) {
    QString tag = Txt.property("Tag").toString();
    if (sinBusqueda(tag)) return;
    // The rename happens before BusquedaDisponible, so availability is checked for the renamed
    // table.
    if (tag.compare(QStringLiteral("Vt_TA_Cpte"), Qt::CaseInsensitive) == 0)
        tag = QStringLiteral("V_TA_Cpte");
    if (!teclaDeCodigo(KeyCode) || !CtlBusqueda.BusquedaDisponible(tag) || CtlBusqueda.isVisible())
        return;

    // Over the field, from a small gap above its top edge, in the control's parent's units.
    const int g = std::max(1, PixelesDeTwips(20));
    QPoint lugar(0, 0);
    // "0" needs a parent widget; without one, and for any other value, the control stays at (0,
    // 0). "1" uses the field's position within its own parent.
    if (Posicion == QLatin1String("0") && CtlBusqueda.parentWidget())
        lugar = Txt.mapTo(CtlBusqueda.parentWidget(), QPoint(0, 0)) - QPoint(0, g);
    else if (Posicion == QLatin1String("1"))
        lugar = Txt.pos() - QPoint(0, g);
    CtlBusqueda.move(lugar);
    // The default width is 3900/15 = 260 px. A wider field uses its own width; a FECHA field no
    // wider than that gets 2295/15 = 153 px. The height is ten field heights.
    int ancho = PixelesDeTwips(3900);
    if (Txt.width() > ancho)
        ancho = Txt.width();
    else if (tag.compare(QStringLiteral("FECHA"), Qt::CaseInsensitive) == 0)
        ancho = PixelesDeTwips(2295);
    CtlBusqueda.resize(ancho, 10 * Txt.height());
    CtlBusqueda.FijarLargoMaximo(controles::LargoMaximo(&Txt));
    CtlBusqueda.raise();
    CtlBusqueda.setVisible(true);
    CtlBusqueda.setFocus();
    // Every field searches its own table (a table kept from the first field would list
    // rubros under the article field).
    CtlBusqueda.Tabla =
        tag.contains(QStringLiteral("FIS_"), Qt::CaseInsensitive) ? tag.mid(4) : tag;
    CtlBusqueda.Buscar = Txt.text();
    CtlBusqueda.Busqueda();
    Txt.setText(CtlBusqueda.CodigoAnt());
    CtlBusqueda.setVisible(true);
}
