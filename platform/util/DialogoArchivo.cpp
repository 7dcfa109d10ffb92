#include "platform/util/DialogoArchivo.h"

#include "platform/ui/Modal.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace util {

QStringList DialogoArchivo::ConvertirFiltro(const QString& filtro) {
    QStringList filtros;
    const QStringList partes = filtro.split(QLatin1Char('|'));
    if (filtro.trimmed().isEmpty()) return filtros;
    for (qsizetype i = 0; i < partes.size(); i += 2) {
        const QString descripcion = partes[i].trimmed();
        QStringList patrones;
        if (i + 1 < partes.size())
            for (const QString& p : partes[i + 1].split(QLatin1Char(';')))
                if (!p.trimmed().isEmpty()) patrones << p.trimmed();
        // A description without its pattern shows every file.
        if (patrones.isEmpty()) patrones << QStringLiteral("*");
        const QString lista = patrones.join(QLatin1Char(' '));
        filtros << (descripcion.isEmpty()
                        ? lista
                        : descripcion + QStringLiteral(" (") + lista + QLatin1Char(')'));
    }
    return filtros;
}

void DialogoArchivo::MostrarAbrir() {
    QFileDialog dialogo(QApplication::activeWindow(), titulo_);
    // Qt's own dialog: the same on every desktop, and one a test can drive.
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    // The suite's file names come in any case ("*.MDB" must show "empresa.mdb"); Qt's
    // default already ignores case, this keeps it so whatever the platform's default.
    dialogo.setFilter(dialogo.filter() & ~QDir::CaseSensitive);
    const QStringList filtros = ConvertirFiltro(filtro_);
    if (!filtros.isEmpty()) dialogo.setNameFilters(filtros);
    if (!nombre_.isEmpty()) {
        const QFileInfo propuesto(nombre_);
        dialogo.setDirectory(propuesto.absolutePath());
        dialogo.selectFile(propuesto.fileName());
    }
    aceptado_ = plataforma::EjecutarModal(dialogo) == QDialog::Accepted;
    const QStringList elegidos = aceptado_ ? dialogo.selectedFiles() : QStringList();
    if (elegidos.isEmpty()) aceptado_ = false;
    nombre_ = aceptado_ ? elegidos.first() : QString();
}

DialogoArchivo& DialogoArchivoGlobal() {
    static DialogoArchivo instancia;
    return instancia;
}

} // namespace util
