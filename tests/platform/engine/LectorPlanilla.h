#pragma once
// Reads back what the exports wrote: a PDF's page count, the first sheet of an .xlsx (unzipped with
// the system's unzip, parsed as XML) and a CSV in the es-AR form, so tests compare cells, not
// bytes.
#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>
#include <vector>

namespace pruebas {

struct CeldaLeida {
    QString texto;       // text cells; numbers as written in the XML
    bool numero = false; // a numeric cell (no type attribute or t="n")
    double valor = 0;
    int estilo = 0; // the cell's style index (s="...")
};
using FilaLeida = std::map<int, CeldaLeida>; // column (0-based) -> cell

inline QByteArray Descomprimir(const QString& zip, const QString& interno) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, interno});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// The page count of a PDF as poppler reads it; -1 when it cannot be read.
inline int PaginasPdf(const QString& ruta) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {ruta});
    pdfinfo.waitForFinished(30000);
    const QString salida = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(salida);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline int ColumnaDe(const QString& referencia) {
    int col = 0;
    for (const QChar c : referencia) {
        if (!c.isLetter()) break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

// Rows by their row number (1-based) as the sheet's XML gives them; the first sheet unless
// another part is named.
inline std::map<int, FilaLeida>
LeerHojaXlsx(const QString& archivo,
             const QString& parte = QStringLiteral("xl/worksheets/sheet1.xml")) {
    QStringList compartidas;
    {
        QXmlStreamReader xml(Descomprimir(archivo, QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                compartidas << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    std::map<int, FilaLeida> filas;
    QXmlStreamReader xml(Descomprimir(archivo, parte));
    int fila = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"row") {
            fila = xml.attributes().value(QLatin1String("r")).toInt();
            filas[fila];
        } else if (xml.name() == u"c") {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString tipo = xml.attributes().value(QLatin1String("t")).toString();
            CeldaLeida celda;
            celda.estilo = xml.attributes().value(QLatin1String("s")).toInt();
            QString v;
            while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
                    v += xml.readElementText();
            }
            if (tipo == u"s")
                celda.texto = compartidas.value(v.toInt());
            else if (tipo.isEmpty() || tipo == u"n") {
                celda.numero = true;
                celda.valor = v.toDouble();
                celda.texto = v;
            } else
                celda.texto = v;
            filas[fila][ColumnaDe(ref)] = celda;
        }
    }
    return filas;
}

// Per cell style index (a cell's s="..."), whether its font is bold, from xl/styles.xml.
inline std::vector<bool> EstilosEnNegrita(const QString& archivo) {
    QXmlStreamReader xml(Descomprimir(archivo, QStringLiteral("xl/styles.xml")));
    std::vector<bool> fuentes, estilos;
    QString seccion;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement &&
            (xml.name() == u"fonts" || xml.name() == u"cellXfs"))
            seccion.clear();
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"fonts" || xml.name() == u"cellXfs" || xml.name() == u"cellStyleXfs")
            seccion = xml.name().toString();
        else if (seccion == u"fonts" && xml.name() == u"font")
            fuentes.push_back(false);
        else if (seccion == u"fonts" && xml.name() == u"b" && !fuentes.empty())
            fuentes.back() = xml.attributes().value(QLatin1String("val")) != u"0";
        else if (seccion == u"cellXfs" && xml.name() == u"xf") {
            const auto fuente =
                std::size_t(xml.attributes().value(QLatin1String("fontId")).toInt());
            estilos.push_back(fuente < fuentes.size() && fuentes[fuente]);
        }
    }
    return estilos;
}

// One CSV line split on ';' with "..." quoting; a number read with ',' as the decimal mark.
inline QStringList CamposCsv(const QString& linea) {
    QStringList campos;
    QString actual;
    bool comillas = false;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const QChar c = linea[i];
        if (comillas) {
            if (c == u'"' && i + 1 < linea.size() && linea[i + 1] == u'"') {
                actual += u'"';
                ++i;
            } else if (c == u'"') {
                comillas = false;
            } else {
                actual += c;
            }
        } else if (c == u'"') {
            comillas = true;
        } else if (c == u';') {
            campos << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    campos << actual;
    return campos;
}

inline bool NumeroCsv(const QString& campo, double* valor) {
    bool ok = false;
    QString t = campo;
    t.replace(u',', u'.');
    *valor = t.toDouble(&ok);
    return ok;
}

} // namespace pruebas
