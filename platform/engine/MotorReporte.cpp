/*
 * Holds a report request (formula entries, sort fields, selection, connection, substitute tables,
 * destination) and runs it. Ejecutar resolves and loads the template, applies table substitutions
 * and formula overrides, builds the document, then shows it, writes a PDF or prints it. Each run
 * first clears the previous outcome. On failure it records the error number and message, then
 * rethrows as ErrorVB. A chart drawer is shared across the process.
 */
#include "platform/engine/MotorReporte.h"

#include "platform/engine/GanchoGraficos.h"
#include "platform/engine/Reporte.h"
#include "platform/engine/Salida.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtDebug>

namespace motor {

using plataforma::ErrorVB;

namespace {

// A function-local static: one drawer shared by every engine, built on first use.
DibujanteGraficos& Dibujante() {
    static DibujanteGraficos d;
    return d;
}

// Rejects any slash, backslash or "..", so a template name cannot point outside its folder.
bool TieneSeparador(const QString& s) {
    return s.contains(u'/') || s.contains(u'\\') || s.contains(u"..");
}

// A value written between apostrophes whose own apostrophes were not doubled
// ("NombreEmpresa = 'Ferretería O'Higgins S.A.'") is still that text: it becomes a literal
// the formula language reads back as the same text.
QString ComoTexto(const QString& valor) {
    const QString v = valor.trimmed();
    if (v.size() < 2 || !v.startsWith(u'\'') || !v.endsWith(u'\'')) return valor;
    // A value the formula parser already accepts is returned untouched. Only an unparsable quoted
    // value is rewrapped, e.g. 'O'Higgins' becomes 'O''Higgins'.
    if (AnalizarFormula(valor).Correcto()) return valor;
    QString interior = v.mid(1, v.size() - 2);
    return u'\'' + interior.replace(u"'"_qs, u"''"_qs) + u'\'';
}

} // namespace

void FijarDibujanteGraficos(DibujanteGraficos dibujante) {
    // Replaces the shared drawer for every engine from now on.
    Dibujante() = std::move(dibujante);
}
const DibujanteGraficos& DibujanteGraficosActual() {
    return Dibujante();
}

MotorReporte::MotorReporte() = default;
MotorReporte::~MotorReporte() = default;

void MotorReporte::FijarFormula(int indice, const QString& entrada) {
    // Indices outside 0..CantidadFormulas-1 throw IndiceFueraDeRango instead of reaching the fixed
    // array; the three accessors below check the same way.
    if (indice < 0 || indice >= CantidadFormulas)
        throw ErrorVB(ErroresMotor::IndiceFueraDeRango,
                      QStringLiteral("Índice de fórmula fuera de rango: %1").arg(indice));
    formulas_[size_t(indice)] = entrada;
}

QString MotorReporte::Formula(int indice) const {
    if (indice < 0 || indice >= CantidadFormulas)
        throw ErrorVB(ErroresMotor::IndiceFueraDeRango,
                      QStringLiteral("Índice de fórmula fuera de rango: %1").arg(indice));
    return formulas_[size_t(indice)];
}

void MotorReporte::FijarCampoOrden(int indice, const QString& campo) {
    if (indice < 0 || indice >= CantidadOrden)
        throw ErrorVB(ErroresMotor::IndiceFueraDeRango,
                      QStringLiteral("Índice de orden fuera de rango: %1").arg(indice));
    orden_[size_t(indice)] = campo;
}

QString MotorReporte::CampoOrden(int indice) const {
    if (indice < 0 || indice >= CantidadOrden)
        throw ErrorVB(ErroresMotor::IndiceFueraDeRango,
                      QStringLiteral("Índice de orden fuera de rango: %1").arg(indice));
    return orden_[size_t(indice)];
}

void MotorReporte::FijarDestino(int destino) {
    // Only 0, 1 and 2 are accepted before the cast to DestinoReporte.
    if (destino < 0 || destino > 2)
        throw ErrorVB(ErroresMotor::DestinoInvalido,
                      QStringLiteral("Destino de reporte desconocido: %1").arg(destino));
    destino_ = static_cast<DestinoReporte>(destino);
}

void MotorReporte::FijarAccion(int accion) {
    // Only action 1 runs the report; any other value does nothing.
    if (accion == 1) Ejecutar();
}

void MotorReporte::LiberarTrabajo() {
    // Drops the document this engine kept from its last run.
    documento_.reset();
}

QString MotorReporte::BuscarPlantilla(const QString& carpeta, const QString& nombre) {
    const QString limpio = nombre.trimmed();
    if (limpio.isEmpty() || TieneSeparador(limpio))
        throw ErrorVB(ErroresMotor::NombrePlantillaInvalido,
                      QStringLiteral("Nombre de plantilla inválido: %1").arg(nombre));
    QString base = limpio;
    // Either extension is stripped and the template extension appended: "Ventas.rpt" is searched
    // as "Ventas" plus ExtensionPlantilla().
    if (base.endsWith(u".rpt", Qt::CaseInsensitive) ||
        base.endsWith(ExtensionPlantilla(), Qt::CaseInsensitive))
        base = QFileInfo(base).completeBaseName();
    const QString buscado = base + ExtensionPlantilla();
    const QDir dir(carpeta);
    // The match ignores case but returns the file's name as it is on disk.
    for (const QString& archivo : dir.entryList(QDir::Files))
        if (archivo.compare(buscado, Qt::CaseInsensitive) == 0) return dir.filePath(archivo);
    throw ErrorVB(ErroresMotor::PlantillaInexistente,
                  QStringLiteral("Falta la plantilla del reporte: %1").arg(base));
}

void MotorReporte::FijarTablaSustituta(const QString& alias, const QString& tabla) {
    // The table must be a plain identifier. An empty table only removes the alias's substitution.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!tabla.isEmpty() && !identificador.match(tabla).hasMatch())
        throw ErrorVB(ErroresMotor::PlantillaInvalida,
                      QStringLiteral("Nombre de tabla inválido: %1").arg(tabla));
    // Any earlier entry for the alias goes first, whatever its case, so the last call wins.
    std::erase_if(sustitutas_,
                  [&](const auto& s) { return s.first.compare(alias, Qt::CaseInsensitive) == 0; });
    if (!tabla.isEmpty()) sustitutas_.emplace_back(alias, tabla);
}

void MotorReporte::Ejecutar() {
    // Clears the previous run's outcome, so after this call warnings, errors and the printed PDF
    // path belong to this run only.
    advertencias_.clear();
    archivoImpresoEnPdf_.clear();
    ultimoError_ = 0;
    ultimoMensaje_.clear();
    try {
        // The template: a bare name in the template folder, or a path into a folder.
        QString archivo = archivo_.trimmed();
        QString carpeta = carpeta_;
        QString nombre = archivo;
        // Splits at the last separator of either kind: "plantillas\Ventas" gives folder
        // "plantillas" and name "Ventas".
        const int corte = int(std::max(archivo.lastIndexOf(u'/'), archivo.lastIndexOf(u'\\')));
        if (corte >= 0) {
            QString dirArchivo = archivo.left(corte);
            dirArchivo.replace(u'\\', u'/');
            nombre = archivo.mid(corte + 1);
            // With a folder set, a path is accepted only when it names that same folder after
            // cleaning; otherwise the name is invalid.
            if (!carpeta.isEmpty() &&
                QDir::cleanPath(dirArchivo) != QDir::cleanPath(QDir::fromNativeSeparators(carpeta)))
                throw ErrorVB(ErroresMotor::NombrePlantillaInvalido,
                              QStringLiteral("Nombre de plantilla inválido: %1").arg(archivo));
            carpeta = dirArchivo;
        }
        PedidoReporte pedido;
        pedido.plantilla = CargarPlantilla(carpeta, nombre);
        // Substitutions replace the table only in sources whose mismoQue is empty.
        for (const auto& [alias, tabla] : sustitutas_)
            for (auto& fuente : pedido.plantilla.fuentes)
                if (fuente.alias.compare(alias, Qt::CaseInsensitive) == 0 &&
                    fuente.mismoQue.isEmpty())
                    fuente.tabla = tabla;
        // The template's own formulas are defined first, so the entries below can override them.
        for (const auto& [n, t] : pedido.plantilla.formulas)
            pedido.formulas.Definir(n, t);
        for (int i = 0; i < CantidadFormulas; ++i) {
            std::optional<EntradaFormula> e;
            try {
                e = LeerEntradaFormula(formulas_[size_t(i)]);
            } catch (const ErrorVB& err) {
                // Reading errors keep their number and gain the template name and slot index.
                throw ErrorVB(err.Number, QStringLiteral("Plantilla %1, fórmula %2: %3")
                                              .arg(pedido.plantilla.nombre)
                                              .arg(i)
                                              .arg(err.Description));
            }
            // An empty slot yields no entry and is skipped.
            if (!e) continue;
            if (!pedido.formulas.Texto(e->nombre)) {
                const QString aviso =
                    QStringLiteral("Plantilla %1: no tiene la fórmula %2; se ignora")
                        .arg(pedido.plantilla.nombre, e->nombre);
                // In strict mode an unknown formula fails the run. Otherwise the warning is
                // recorded and goes to the aviso_ callback, or to qWarning when none is set.
                if (estricto_)
                    throw ErrorVB(ErroresMotor::FormulaDesconocida,
                                  QStringLiteral("Plantilla %1: fórmula desconocida %2")
                                      .arg(pedido.plantilla.nombre, e->nombre));
                advertencias_ << aviso;
                if (aviso_)
                    aviso_(aviso);
                else
                    qWarning().noquote() << aviso;
                continue;
            }
            if (e->texto.trimmed().isEmpty()) continue; // keeps the template's own formula
            // Stored under pedido.formulas.NombreDefinido of the entry's name, with its text
            // passed through ComoTexto.
            pedido.formulas.Definir(pedido.formulas.NombreDefinido(e->nombre), ComoTexto(e->texto));
        }
        pedido.seleccion = seleccion_;
        // Blank sort fields are skipped and the rest keep their order.
        for (const QString& o : orden_)
            if (!o.trimmed().isEmpty()) pedido.orden << o;
        pedido.conexion = conexion_;
        pedido.reescribir = reescritura_;
        auto doc = ArmarReporte(pedido);
        // Kept until LiberarTrabajo or the next run.
        documento_ = doc;

        switch (destino_) {
        case DestinoReporte::Ventana:
            // The first page is laid out before the window gets the document. The first
            // OpcionesVentana field is true only when estadoVentana_ is 2.
            doc->Avanzar(1);
            if (mostrar_)
                mostrar_(doc, OpcionesVentana{estadoVentana_ == 2, botones_, doc->Titulo()});
            break;
        case DestinoReporte::ArchivoPdf:
            // A PDF destination needs a file name. Export failures are rethrown as ErrorDeSalida
            // with the same description.
            if (archivoDestino_.trimmed().isEmpty())
                throw ErrorVB(ErroresMotor::DestinoInvalido,
                              QStringLiteral("Falta el archivo PDF de destino"));
            try {
                ExportarPdf(*doc, archivoDestino_);
            } catch (const ErrorVB& e) {
                throw ErrorVB(ErroresMotor::ErrorDeSalida, e.Description);
            }
            break;
        case DestinoReporte::Impresora: {
            try {
                // The printer is chosen in this order: the configured one, else the system default
                // at high resolution. With no printers at all, a PDF named after the title (each
                // '/' made '-') is saved in Documents unless archivoImpresora_ gives a path. That
                // file's path is kept in archivoImpresoEnPdf_.
                if (impresora_) {
                    ImprimirDocumento(*doc, *impresora_);
                } else if (!QPrinterInfo::availablePrinters().isEmpty()) {
                    QPrinter impresora(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
                    ImprimirDocumento(*doc, impresora);
                } else {
                    QString ruta = archivoImpresora_;
                    if (ruta.isEmpty())
                        ruta = QDir(QStandardPaths::writableLocation(
                                        QStandardPaths::DocumentsLocation))
                                   .filePath(doc->Titulo().simplified().replace(u'/', u'-') +
                                             u".pdf"_qs);
                    archivoImpresoEnPdf_ = GuardarPdfNuevo(*doc, ruta);
                }
            } catch (const ErrorVB& e) {
                throw ErrorVB(ErroresMotor::ErrorDeSalida, e.Description);
            }
            break;
        }
        }
    } catch (const ErrorVB& e) {
        // An ErrorVB is recorded and rethrown unchanged. Any other std::exception is recorded as
        // ErrorDeDatos and rethrown as an ErrorVB.
        ultimoError_ = e.Number;
        ultimoMensaje_ = e.Description;
        throw;
    } catch (const std::exception& e) {
        ultimoError_ = ErroresMotor::ErrorDeDatos;
        ultimoMensaje_ = QString::fromUtf8(e.what());
        throw ErrorVB(ultimoError_, ultimoMensaje_);
    }
}

} // namespace motor
