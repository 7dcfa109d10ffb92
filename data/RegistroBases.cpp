#include "data/RegistroBases.h"

#include "platform/util/ArchivosPrograma.h"

#include "core/TextoUtil.h"
#include "platform/ui/ErrorVB.h"
#include "platform/ui/Sistema.h"
#include "platform/util/Ansi.h"
#include "platform/util/ArchivoIni.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/Utilidades.h"

using plataforma::ErrorVB;

QString gRutaBasesRegistro;
QString gPuertoBasesRegistro;

QString RutaRegistroBases() {
    return util::RutaEscrituraCompartida(QStringLiteral("BASES.TXT"));
}

QStringList RutasRegistroBases() {
    return util::RutasLecturaCompartida(QStringLiteral("BASES.TXT"));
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
    const util::LecturaArchivo lectura = util::LeerArchivoPropio(ruta, kLimiteRegistroBases);
    if (lectura.estado == util::LecturaArchivo::Estado::NoExiste) return registros;
    if (!lectura.Leido()) throw ErrorVB(75, lectura.error);
    const QString texto = util::DecodificarAnsi(lectura.datos);
    for (QString linea : texto.split(u'\n')) {
        if (linea.endsWith(u'\r')) linea.chop(1);
        if (linea.isEmpty()) continue;
        registros.push_back(LeerLineaRegistro(linea));
    }
    return registros;
}

std::vector<RegistroBases> LeerRegistrosBases() {
    std::vector<RegistroBases> registros;
    for (const QString& ruta : RutasRegistroBases()) {
        const std::vector<RegistroBases> deArchivo = LeerRegistroBases(ruta);
        registros.insert(registros.end(), deArchivo.begin(), deArchivo.end());
    }
    return registros;
}

QString MotivoNoRegistrable(const QString& valor) {
    const QString v = RecortarBlancos(valor);
    // A leading quote would be taken as the start of a quoted field, and a quoted field has
    // no way to hold a quote of its own.
    if (v.contains(u'\n') || v.contains(u'\r'))
        return QStringLiteral("no puede llevar saltos de línea");
    if (v.startsWith(u'"') || (v.contains(u',') && v.contains(u'"')))
        return QStringLiteral("no puede empezar con comillas ni llevar comillas y comas a la vez");
    // The file is single-byte: a character it cannot hold would come back as another name.
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (util::EsCaracterAnsi(v[i])) continue;
        const qsizetype largo = v[i].isHighSurrogate() && i + 1 < v.size() ? 2 : 1;
        return QStringLiteral("lleva el carácter \"%1\", que el registro de conexiones "
                              "(BASES.TXT, Windows-1252) no puede guardar")
            .arg(v.mid(i, largo));
    }
    return QString();
}

bool ValorRegistrable(const QString& valor) {
    return MotivoNoRegistrable(valor).isEmpty();
}

QString CampoRegistro(const QString& valor) {
    const QString motivo = MotivoNoRegistrable(valor);
    if (!motivo.isEmpty())
        throw ErrorVB(plataforma::ErroresVB::LlamadaInvalida,
                      QStringLiteral("El valor no puede guardarse en el registro de conexiones: ") +
                          valor + QStringLiteral(" (") + motivo + u')');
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
    // The file names servers and logins: a new one is readable by its owner only; one that
    // exists keeps the mode its owner gave it, so those who read it still can. The append is
    // a whole new file renamed over the old one, so a failed one leaves no half record behind.
    const bool nuevo = util::ClaseDeRuta(gRutaBasesRegistro) == util::ClaseRuta::Ninguna;
    QString error;
    if (!util::AgregarArchivoPropio(gRutaBasesRegistro, util::CodificarAnsi(linea), &error, nuevo,
                                    kLimiteRegistroBases))
        throw ErrorVB(75, error);
    return QVariant();
}
