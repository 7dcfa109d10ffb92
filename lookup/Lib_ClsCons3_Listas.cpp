// The facade's pick lists: fixed options and the lines of a text file in the list dialog.
#include "lookup/Lib_ClsCons3.h"

#include "platform/ui/Avisos.h"
#include "platform/ui/ErrorVB.h"
#include "platform/util/Ansi.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <algorithm>

namespace {

// A fixed conversion, not read from the screen, unlike Lib_FrmCons3::TwipsPorPixel.
constexpr int TwipsPorPixel = 15; // at the 96 dpi the layouts were designed for
// Allowance per character: a longest text of 30 characters asks for 3,600 twips.
constexpr int TwipsPorCaracter = 120;

// The screen width in twips, e.g. 1920 px gives 28,800. It is 0 when there is no primary screen,
// which PedidoFijo treats as no cap.
int AnchoPantallaTwips() {
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    return pantalla ? pantalla->geometry().width() * TwipsPorPixel : 0;
}

// Options given directly are the supported form; a nested list gives its items as options.
QStringList TextosDeOpciones(const QVariantList& Opc) {
    QStringList textos;
    for (const QVariant& o : Opc) {
        // Only one level of nesting is opened. Items that cannot convert to text are dropped
        // without notice.
        if (o.typeId() == QMetaType::QVariantList || o.typeId() == QMetaType::QStringList) {
            for (const QVariant& interior : o.toList())
                if (interior.canConvert<QString>()) textos << interior.toString();
        } else if (o.canConvert<QString>()) {
            textos << o.toString();
        }
    }
    return textos;
}

// The request every pick list shares: one column headed by the title, no re-query.
PedidoLista PedidoFijo(const QString& Titulo, bool checks, const QList<FilaFija>& filas,
                       qsizetype masLargo) {
    PedidoLista p;
    p.ListaFija = true;
    p.Titulo = Titulo;
    p.MostrarNuevaBusqueda = false;
    p.OrdenarPorLwv = true;
    // The single column is headed by the title, so the title is also the name of the returned
    // column.
    p.CampoDevuelto = Titulo;
    p.CheckBoxes = checks;
    p.Filas = filas;
    // The width comes from the longer of the longest option and the title: with a 10-character
    // title and a 25-character option it is 3,000 twips. The qint64 product cannot overflow int
    // for long texts.
    const qsizetype largo = std::max<qsizetype>(masLargo, Titulo.size());
    const qint64 ancho = static_cast<qint64>(largo) * TwipsPorCaracter;
    const int pantalla = AnchoPantallaTwips();
    // Capped at the screen: with a screen of 28,800 twips, a 30,000-twip request becomes 28,800.
    p.AnchoVentana = pantalla > 0 && ancho >= pantalla ? pantalla : static_cast<int>(ancho);
    return p;
}

// A missing factory and a factory that throws ErrorVB or std::exception both give the empty
// choice.
EleccionConsulta Mostrar(const FabricaDialogoLista& fabrica, const PedidoLista& pedido) {
    try {
        if (fabrica) return fabrica(pedido);
    } catch (const plataforma::ErrorVB&) {
    } catch (const std::exception&) {
    }
    return EleccionConsulta{};
}

// Lines of a text file: CR LF, LF or CR; UTF-8 when the bytes are, else Windows-1252. The
// last line counts without a line end; an empty file has none.
QStringList LineasDeArchivo(const QString& ruta) {
    QFile archivo(ruta);
    // An open failure gives no lines.
    if (!archivo.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = archivo.readAll();
    // A UTF-8 byte-order mark is dropped so that it does not reach the first line's text.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // A stateless decoder takes the whole buffer at once. Any invalid sequence sets hasError, and
    // then the whole file is decoded again through util::DecodificarAnsi.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) texto = util::DecodificarAnsi(bytes);
    // CR LF must be replaced before lone CR, or "a\r\nb" would give an empty line between a and b;
    // "a\r\nb\rc" becomes "a\nb\nc".
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(u'\r', u'\n');
    if (texto.isEmpty()) return {};
    // Only one trailing line end is dropped: "a\nb\n" gives two lines, and "a\n\n" gives "a" and
    // "".
    if (texto.endsWith(u'\n')) texto.chop(1);
    return texto.split(u'\n');
}

} // namespace

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, QStringList*, const QVariantList& Opc) {
    QList<FilaFija> filas;
    qsizetype masLargo = 0;
    for (const QString& opcion : TextosDeOpciones(Opc)) {
        // The first character is a flag, not text: "1Rojo" gives the checked row "Rojo" and
        // "0Azul" the unchecked row "Azul". The width counts the flag too, so "1Rojo" measures 5.
        filas.append(FilaFija{opcion.mid(1), opcion.startsWith(u'1')});
        masLargo = std::max(masLargo, opcion.size());
    }
    const EleccionConsulta e = Mostrar(DialogoLista, PedidoFijo(Titulo, true, filas, masLargo));
    // Only Valores receives the choice; the return value is always "".
    Valores = e.Valores.value_or(QVariantList());
    return QString();
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QVariantList& Opc) {
    QList<FilaFija> filas;
    qsizetype masLargo = 0;
    for (const QString& opcion : TextosDeOpciones(Opc)) {
        filas.append(FilaFija{opcion, false});
        masLargo = std::max(masLargo, opcion.size());
    }
    const EleccionConsulta e = Mostrar(DialogoLista, PedidoFijo(Titulo, false, filas, masLargo));
    // An empty or invalid choice converts to "".
    return e.ValorDevuelto.toString();
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                           const QString&) {
    // Double quotes are removed so a quoted path still opens; the message shows the path as it was
    // given.
    QFile prueba(QString(QueArchivo).remove(u'"'));
    // isFile rejects directories and missing paths, and the open checks that the file can be read.
    if (!QFileInfo(prueba).isFile() || !prueba.open(QIODevice::ReadOnly)) {
        plataforma::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo +
                               QStringLiteral(" que desea consultar consulta "),
                           plataforma::vbOKOnly);
        return QString();
    }
    // Closed again, because LineasDeArchivo reopens the file by the same cleaned name.
    prueba.close();
    QList<FilaFija> filas;
    qsizetype masLargo = 0;
    // An empty file gives no rows, but the dialog still opens.
    for (const QString& linea : LineasDeArchivo(prueba.fileName())) {
        filas.append(FilaFija{linea, false});
        masLargo = std::max(masLargo, linea.size());
    }
    const EleccionConsulta e = Mostrar(DialogoLista, PedidoFijo(Titulo, false, filas, masLargo));
    return e.ValorDevuelto.toString();
}
