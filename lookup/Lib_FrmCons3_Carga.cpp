/*
 * Supplies the default row readers, code finder and shortage recorder for the lookup dialogs, and
 * fills the list model from read rows. The readers open a recordset, copy the field descriptions
 * and every row as column-major values into FilasConsulta, and close it. The code finder returns
 * one field of the row that holds a code. The shortage recorder inserts into V_MV_FALTANTES and
 * returns "" or an error text. CargarFilas adds each row as trimmed cell texts with a pre-check
 * mark and a stock level, and keeps the first stock conversion error instead of stopping.
 */
#include "lookup/Lib_FrmCons3_Carga.h"

#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "lookup/Lib_FrmCons3_Modelo.h"
#include "platform/ado/Ado.h"
#include "platform/engine/FormulaValor.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Utilidades.h"

#include <QDate>
#include <QDateTime>

using plataforma::ErrorVB;

// Names are compared trimmed and case-insensitively, the first match wins, and -1 means no such
// field.
int FilasConsulta::Campo(const QString& nombre) const {
    const QString buscado = nombre.trimmed();
    for (std::size_t i = 0; i < campos.size(); ++i)
        if (campos[i].nombre.trimmed().compare(buscado, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

namespace {

// The whole result in one block, then the recordset closed: the rows outlive it as values.
std::optional<FilasConsulta> Leer(DB_Dll& db, ado::RecordsetPtr& rs) {
    // A recordset that is not open gives no result at all, which is distinct from an empty one.
    if (!rs || rs->State() != ado::adStateOpen) return std::nullopt;
    FilasConsulta datos;
    const ado::Fields& campos = rs->GetFields();
    for (int i = 0; i < campos.Count(); ++i)
        datos.campos.push_back(
            {campos.Item(i).Name(), campos.Item(i).Type(), campos.Item(i).DefinedSize()});
    // BOF and EOF together mean there are no rows, so GetRows is skipped.
    if (!(rs->BOF() && rs->EOF_())) {
        rs->MoveFirst();
        datos.valores = rs->GetRows();
    }
    // An empty result still gets one empty column per field, so valores[i] exists for every field
    // index.
    if (datos.valores.isEmpty()) datos.valores.resize(static_cast<qsizetype>(datos.campos.size()));
    try {
        db.CierraRecordset(rs);
    } catch (const ErrorVB&) {
        // The rows are read; a failing close loses nothing.
    }
    return datos;
}

// A cell's text as the list shows it: null as "", numbers without a locale, dates day first.
QString TextoCelda(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Uses up to 15 significant digits: 2.5 gives "2.5", and 1e20 gives "1e+20".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime m = v.toDateTime();
        // A value at exactly 00:00:00 shows only the day.
        return m.time() == QTime(0, 0) ? m.date().toString(QStringLiteral("dd/MM/yyyy"))
                                       : m.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    default:
        return v.toString();
    }
}

// VB's Trim (blanks only); shares the text when there is nothing to cut.
QString Recortar(const QString& t) {
    const QStringView r = motor::SinBlancos(t);
    if (r.size() == t.size()) return t;
    return r.toString();
}

// A stock figure as currency: null counts 0; any other text that is not a number is an
// error (13) for the caller.
double Moneda(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0.0;
    // Non-text values that convert are used directly. Text takes a comma as the decimal mark, so
    // "12,5" gives 12.5, while "abc" throws error 13.
    if (v.typeId() != QMetaType::QString) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) return d;
    }
    QString t = v.toString().trimmed();
    if (t.isEmpty()) return 0.0;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw ErrorVB(plataforma::ErroresVB::TipoIncompatible,
                      QStringLiteral("No coinciden los tipos: el stock \"%1\" no es un número")
                          .arg(v.toString()),
                      QStringLiteral("Lib_FrmCons3"));
    return d;
}

// The stock level of an article: 0 no reorder point and stock, 1 above it, 2 below it,
// 3 any other case.
int NivelStock(double puntoPedido, double stock) {
    // Examples with reorder point 10: stock 15 gives 1, stock 5 gives 2, and stock 10 gives 3.
    // Reorder point 0 with stock 0 gives 3.
    if (puntoPedido == 0 && stock > 0) return 0;
    if (puntoPedido > 0 && stock > puntoPedido) return 1;
    if (puntoPedido > 0 && stock < puntoPedido) return 2;
    return 3;
}

} // namespace

LectorConsulta LectorListaBase() {
    return [](const QString& sql, bool usarUDBC) {
        // usarUDBC selects the query connection; otherwise the main connection is used.
        DB_Dll& db = usarUDBC ? gDBConsulta() : gDBPrincipal();
        ado::RecordsetPtr rs;
        db.AbrirRecordset(sql, rs);
        return Leer(db, rs);
    };
}

LectorConsulta LectorArbolBase() {
    // The flag is ignored; tree statements always run on the main connection.
    return [](const QString& sql, bool) {
        DB_Dll& db = gDBPrincipal();
        ado::RecordsetPtr rs;
        QString texto = sql;
        db.AbrirRecordset(texto, rs, db.gCnn, 0, 1, -1, true);
        return Leer(db, rs);
    };
}

BuscadorCodigo BuscadorArbolBase() {
    return [](const QString& tabla, const QString& columna, const QString& codigo,
              const QString& campo) -> std::optional<QVariant> {
        DB_Dll& db = gDBPrincipal();
        ado::RecordsetPtr rs;
        // The code goes to the data layer as a text value (type 8), which quotes it.
        if (!db.ExisteEnTabla(tabla, codigo, columna, &rs, 8, QString(), true)) return std::nullopt;
        // Returns the field named by campo from the row that was found.
        const QVariant valor = util::UtilidadesGlobal().ValorNoNulo((*rs)[campo]);
        try {
            db.CierraRecordset(rs);
        } catch (const ErrorVB&) {
            // The value is read; a failing close loses nothing.
        }
        return valor;
    };
}

RegistroFaltante RegistroFaltanteBase() {
    return [](const QString& codigo, const QString& descripcion) {
        DB_Dll& db = gDBPrincipal();
        // Starting at -1 means a call that reports no count is not taken as success.
        long afectadas = -1;
        try {
            const QString sentencia =
                QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,"
                               "Usuario) values(") +
                db.SQLValue(plataforma::Ahora()).toString() + QLatin1Char(',') +
                db.SQLValue(util::UtilidadesGlobal().FormatearCodigo(codigo, 25)).toString() +
                QLatin1Char(',') + db.SQLValue(descripcion.trimmed()).toString() +
                QLatin1Char(',') + db.SQLValue(db.gUsuario).toString() + QLatin1Char(')');
            db.EjecutaConsultaSQL(sentencia, &afectadas);
        } catch (const ErrorVB& e) {
            return e.Description;
        }
        // Exactly one row inserted is success. Otherwise the connection's first error is returned,
        // or a fixed message when there is none.
        if (afectadas == 1) return QString();
        if (db.gCnn && db.gCnn->GetErrors().Count() > 0)
            return db.gCnn->GetErrors().Item(0).Description;
        return QStringLiteral("El faltante no fue registrado.");
    };
}

std::optional<ErrorVB> CargarFilas(ModeloConsulta& modelo, const FilasConsulta& datos,
                                   const ReglasCarga& reglas) {
    const int n = static_cast<int>(datos.campos.size());
    const qsizetype filas = datos.Filas();
    // Stock levels need the option, more than one column, and both fields found.
    const int campoPunto =
        reglas.nivelesStock && n > 1 ? datos.Campo(QStringLiteral("PUNTOPEDIDO")) : -1;
    const int campoStock = reglas.nivelesStock && n > 1 ? datos.Campo(QStringLiteral("Stock")) : -1;

    // The pre-check matches whole items of the list, trimmed; a missing column checks none.
    QStringList marcadas;
    int campoDevuelto = -1;
    if (reglas.casillas) {
        // Example: "A, B,,C" marks "A", "B" and "C"; blank items are skipped.
        for (const QString& item : reglas.valoresDefault.split(QLatin1Char(',')))
            if (!item.trimmed().isEmpty()) marcadas << item.trimmed();
        if (!marcadas.isEmpty()) campoDevuelto = datos.Campo(reglas.campoDevuelto);
    }

    std::optional<ErrorVB> errorStock;
    // One buffer is reused for every row.
    std::vector<QString> celdas(static_cast<std::size_t>(n));
    modelo.ComenzarCarga(filas);
    for (qsizetype r = 0; r < filas; ++r) {
        for (int i = 0; i < n; ++i)
            celdas[static_cast<std::size_t>(i)] = Recortar(TextoCelda(datos.valores[i][r]));
        bool marcada = false;
        if (campoDevuelto >= 0) {
            const QVariant& v = datos.valores[campoDevuelto][r];
            if (!v.isNull()) {
                const QString codigo = TextoCelda(v).trimmed();
                for (const QString& m : marcadas)
                    if (m.compare(codigo, Qt::CaseInsensitive) == 0) {
                        marcada = true;
                        break;
                    }
            }
        }
        // The index is taken before AgregarFila, so PonerNivel colours the row just added.
        const int fila = modelo.FilasCargadas();
        modelo.AgregarFila(celdas, marcada);
        if (campoPunto >= 0 && campoStock >= 0) {
            try {
                modelo.PonerNivel(fila, NivelStock(Moneda(datos.valores[campoPunto][r]),
                                                   Moneda(datos.valores[campoStock][r])));
            } catch (const ErrorVB& e) {
                // The row stays uncoloured; the operator hears of the first one only.
                if (!errorStock) errorStock = e;
            }
        }
    }
    // Runs even when a stock value failed, so the load always finishes before the error goes back.
    modelo.TerminarCarga();
    return errorStock;
}
