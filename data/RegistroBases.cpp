#include "data/RegistroBases.h"

#include "platform/util/ArchivosPrograma.h"

#include "core/TextoUtil.h"
#include "platform/ui/ErrorVB.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Ansi.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/Utilidades.h"

#include <QFile>
#include <QHash>

using plataforma::ErrorVB;

QString gRutaBasesRegistro;
QString gPuertoBasesRegistro;

namespace {

// Windows-1252 byte of a character; "?" for one the code page lacks.
QByteArray codificarAnsi(const QString& texto) {
    static const QHash<char16_t, char> tabla = [] {
        QHash<char16_t, char> t;
        for (int b = 0; b < 256; ++b)
            t.insert(util::CaracterAnsi(b).unicode(), static_cast<char>(b));
        return t;
    }();
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (QChar c : texto)
        bytes.append(tabla.value(c.unicode(), '?'));
    return bytes;
}

} // namespace

QString RutaRegistroBases() {
    return util::RutaLecturaPrograma(QStringLiteral("BASES.TXT"));
}

QString ClaveRegistroBases(const QString& base, const QString& servidor) {
    QString parteServidor = RecortarBlancos(servidor.toUpper());
    const qsizetype dosPuntos = parteServidor.indexOf(u':');
    if (dosPuntos >= 0) parteServidor = parteServidor.left(dosPuntos);
    return RecortarBlancos(base.toUpper()) + QStringLiteral(" / ") + parteServidor;
}

RegistroBases LeerLineaRegistro(const QString& linea) {
    QString campos[5];
    const qsizetype n = linea.size();
    qsizetype i = 0;
    for (QString& campo : campos) {
        if (i > n) break;
        while (i < n && linea[i] == u' ')
            ++i;
        if (i < n && linea[i] == u'"') {
            const qsizetype cierre = linea.indexOf(u'"', i + 1);
            const qsizetype fin = cierre < 0 ? n : cierre;
            campo = linea.mid(i + 1, fin - i - 1);
            // What follows the closing quote up to the comma is passed over.
            i = linea.indexOf(u',', fin);
            i = i < 0 ? n + 1 : i + 1;
        } else {
            const qsizetype coma = linea.indexOf(u',', i);
            const qsizetype fin = coma < 0 ? n : coma;
            campo = RecortarBlancos(linea.mid(i, fin - i));
            i = fin + 1;
        }
    }
    return {campos[0], campos[1], campos[2], campos[3], campos[4]};
}

std::vector<RegistroBases> LeerRegistroBases(const QString& ruta) {
    std::vector<RegistroBases> registros;
    QFile archivo(ruta);
    if (!archivo.exists()) return registros;
    if (!archivo.open(QIODevice::ReadOnly))
        throw ErrorVB(75, QStringLiteral("No se puede leer ") + ruta);
    const QString texto = util::DecodificarAnsi(archivo.readAll());
    for (QString linea : texto.split(u'\n')) {
        if (linea.endsWith(u'\r')) linea.chop(1);
        if (linea.isEmpty()) continue;
        registros.push_back(LeerLineaRegistro(linea));
    }
    return registros;
}

bool ValorRegistrable(const QString& valor) {
    const QString v = RecortarBlancos(valor);
    // A leading quote would be taken as the start of a quoted field, and a quoted field has
    // no way to hold a quote of its own.
    if (v.contains(u'\n') || v.contains(u'\r') || v.startsWith(u'"')) return false;
    return !(v.contains(u',') && v.contains(u'"'));
}

QString CampoRegistro(const QString& valor) {
    if (!ValorRegistrable(valor))
        throw ErrorVB(plataforma::ErroresVB::LlamadaInvalida,
                      QStringLiteral("El valor no puede guardarse en el registro de conexiones: ") +
                          valor);
    const QString v = RecortarBlancos(valor);
    return v.contains(u',') ? u'"' + v + u'"' : v;
}

QVariant AgregarConexionBases(const QString& Clave, const QString& Base, const QString& Usuario,
                              const QString& Password, const QString& Servidor,
                              const QString& Instancia, bool Oracle) {
    const QString sufijo =
        !Instancia.isEmpty()
            ? u'/' + Instancia + u':' + gPuertoBasesRegistro
            : (gPuertoBasesRegistro.isEmpty() ? QString() : u':' + gPuertoBasesRegistro);
    const QString servidor = Oracle ? u'#' + Servidor : Servidor;
    if (RecortarBlancos(gRutaBasesRegistro).isEmpty()) gRutaBasesRegistro = RutaRegistroBases();
    const QString clave = util::UtilidadesGlobal().Encriptar(Password);
    const QString linea = CampoRegistro(Clave) + u',' + CampoRegistro(Base) + u',' +
                          CampoRegistro(Usuario) + u',' + CampoRegistro(clave) + u',' +
                          CampoRegistro(RecortarBlancos(servidor) + sufijo) +
                          QStringLiteral("\r\n");
    QFile archivo(gRutaBasesRegistro);
    // The file names servers and logins: readable by its owner only.
    if (!archivo.open(QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ErrorVB(75, QStringLiteral("No se puede escribir ") + gRutaBasesRegistro);
    const QByteArray bytes = codificarAnsi(linea);
    if (archivo.write(bytes) != bytes.size())
        throw ErrorVB(75, QStringLiteral("No se puede escribir ") + gRutaBasesRegistro);
    return QVariant();
}
