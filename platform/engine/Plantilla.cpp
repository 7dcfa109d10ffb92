#include "platform/engine/Plantilla.h"

#include "platform/engine/MotorReporte.h"

#include <QFile>
#include <QFileInfo>

namespace motor {

namespace {

bool EsIdentificador(const QString& s) {
    if (s.isEmpty() || s[0].isDigit()) return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127) return false;
    return true;
}

// "clave = valor": the key before the first "=", both trimmed.
bool PartirClave(const QString& linea, QString& clave, QString& valor) {
    const int igual = linea.indexOf(u'=');
    if (igual <= 0) return false;
    clave = linea.left(igual).trimmed();
    valor = linea.mid(igual + 1).trimmed();
    return !clave.isEmpty();
}

struct Lector {
    Plantilla& p;
    QString seccion;
    int linea = 0;

    std::optional<ErrorPlantilla> Falla(const QString& m) const { return ErrorPlantilla{linea, m}; }

    std::optional<ErrorPlantilla> Fuente(const QString& clave, const QString& valor) {
        if (!EsIdentificador(clave)) return Falla(QStringLiteral("alias inválido '%1'").arg(clave));
        FuentePlantilla f;
        f.alias = clave;
        if (valor.startsWith(u'@')) {
            f.mismoQue = valor.mid(1).trimmed();
            f.tabla = f.mismoQue;
            if (!EsIdentificador(f.mismoQue))
                return Falla(QStringLiteral("alias inválido '%1'").arg(valor));
            for (auto& otra : p.fuentes)
                if (otra.alias.compare(f.alias, Qt::CaseInsensitive) == 0) {
                    otra = f;
                    return std::nullopt;
                }
            p.fuentes.push_back(f);
            return std::nullopt;
        }
        const int dos = valor.indexOf(u':');
        f.tabla = (dos < 0 ? valor : valor.left(dos)).trimmed();
        if (!EsIdentificador(f.tabla))
            return Falla(QStringLiteral("tabla inválida '%1'").arg(f.tabla));
        if (dos >= 0) {
            for (const QString& par : valor.mid(dos + 1).split(u',')) {
                QString a, b;
                if (!PartirClave(par, a, b) || !EsIdentificador(a))
                    return Falla(QStringLiteral("unión inválida '%1'").arg(par.trimmed()));
                if (b.startsWith(u'@') && EsIdentificador(b.mid(1))) {
                    f.claves.emplace_back(a, b);
                    continue;
                }
                const QStringList partes = b.split(u'.');
                if (partes.size() != 2 || !EsIdentificador(partes[0]) ||
                    !EsIdentificador(partes[1]))
                    return Falla(QStringLiteral("unión inválida '%1'").arg(par.trimmed()));
                f.claves.emplace_back(a, b);
            }
        }
        for (auto& otra : p.fuentes)
            if (otra.alias.compare(f.alias, Qt::CaseInsensitive) == 0) {
                otra = f;
                return std::nullopt;
            }
        p.fuentes.push_back(f);
        return std::nullopt;
    }

    std::optional<ErrorPlantilla> Grupo(const QString& clave, const QString& valor) {
        if (clave.compare(u"grupo", Qt::CaseInsensitive) != 0)
            return Falla(QStringLiteral("se esperaba 'grupo = ...'"));
        const QStringList partes = valor.split(u'|');
        GrupoPlantilla g;
        g.expresion = partes[0].trimmed();
        if (g.expresion.isEmpty()) return Falla(QStringLiteral("grupo sin expresión"));
        for (int i = 1; i < partes.size(); ++i) {
            QString k, v;
            if (!PartirClave(partes[i], k, v))
                return Falla(QStringLiteral("opción de grupo inválida '%1'").arg(partes[i]));
            k = k.toLower();
            if (k == u"si") {
                g.condicion = v;
            } else if (k == u"top") {
                g.top = v;
            } else if (k == u"con") {
                g.con = v.split(u',', Qt::SkipEmptyParts);
            } else if (k == u"sin") {
                g.sin = v.split(u',', Qt::SkipEmptyParts);
            } else if (k == u"orden") {
                const QStringList ov = v.split(u' ', Qt::SkipEmptyParts);
                if (ov.isEmpty() || ov.size() > 2)
                    return Falla(QStringLiteral("orden inválido '%1'").arg(v));
                g.orden = ov[0];
                if (ov.size() == 2) {
                    const QString s = ov[1].toLower();
                    if (s != u"asc" && s != u"desc")
                        return Falla(QStringLiteral("orden inválido '%1'").arg(v));
                    g.descendente = s == u"desc";
                }
            } else {
                return Falla(QStringLiteral("opción de grupo desconocida '%1'").arg(k));
            }
        }
        p.grupos.push_back(g);
        return std::nullopt;
    }

    std::optional<ErrorPlantilla> Columna(const QString& clave, const QString& valor) {
        if (!EsIdentificador(clave))
            return Falla(QStringLiteral("identificador de columna inválido '%1'").arg(clave));
        const QStringList partes = valor.split(u'|');
        if (partes.size() != 4 && partes.size() != 5)
            return Falla(QStringLiteral(
                "una columna es 'id = título | valor | clase | ancho [| si = ...]'"));
        ColumnaPlantilla c;
        if (partes.size() == 5) {
            QString k, v;
            if (!PartirClave(partes[4], k, v) || k.toLower() != u"si")
                return Falla(QStringLiteral("se esperaba 'si = condición'"));
            c.condicion = v;
        }
        c.id = clave;
        c.titulo = partes[0].trimmed();
        c.valor = partes[1].trimmed();
        const QString clase = partes[2].trimmed().toLower();
        if (clase == u"texto")
            c.clase = ClaseColumna::Texto;
        else if (clase == u"cantidad")
            c.clase = ClaseColumna::Cantidad;
        else if (clase == u"importe")
            c.clase = ClaseColumna::Importe;
        else if (clase == u"porcentaje")
            c.clase = ClaseColumna::Porcentaje;
        else
            return Falla(QStringLiteral("clase de columna desconocida '%1'").arg(clase));
        bool ok = false;
        c.ancho = partes[3].trimmed().toDouble(&ok);
        if (!ok || c.ancho <= 0) return Falla(QStringLiteral("ancho inválido '%1'").arg(partes[3]));
        p.columnas.push_back(c);
        return std::nullopt;
    }

    std::optional<ErrorPlantilla> Simple(const QString& clave, const QString& valor) {
        const QString k = clave.toLower();
        const QString s = seccion;
        auto desconocida = [&] {
            return Falla(QStringLiteral("clave desconocida '%1' en [%2]").arg(clave, s));
        };
        if (s == u"pagina") {
            if (k == u"orientacion") {
                const QString v = valor.toLower();
                if (v != u"vertical" && v != u"apaisada")
                    return Falla(QStringLiteral("orientación inválida '%1'").arg(valor));
                p.apaisada = v == u"apaisada";
            } else if (k == u"titulo") {
                p.titulo = valor;
            } else if (k == u"subtitulo") {
                p.subtitulo = valor;
            } else if (k == u"empresa") {
                p.empresa = valor;
            } else if (k == u"parametros") {
                p.parametros = valor;
            } else {
                return desconocida();
            }
        } else if (s == u"detalle") {
            if (k == u"mostrar")
                p.detalleMostrar = valor;
            else if (k == u"texto")
                p.detalleTexto = valor;
            else if (k == u"orden")
                p.detalleOrden = valor;
            else if (k == u"etiqueta")
                p.etiquetaTitulo = valor;
            else
                return desconocida();
        } else if (s == u"meses") {
            if (k == u"campo")
                p.mesCampo = valor;
            else if (k == u"columna")
                p.mesColumna = valor;
            else
                return desconocida();
        } else if (s == u"graficos") {
            if (k == u"mostrar")
                p.graficosMostrar = valor;
            else if (k == u"tipos")
                p.graficosTipos = valor;
            else
                return desconocida();
        } else {
            return desconocida();
        }
        return std::nullopt;
    }
};

} // namespace

std::optional<ErrorPlantilla> LeerPlantilla(const QString& texto, Plantilla& p) {
    Lector l{p, {}, 0};
    static const QStringList secciones = {u"pagina"_qs, u"fuentes"_qs, u"formulas"_qs,
                                          u"grupos"_qs, u"detalle"_qs, u"columnas"_qs,
                                          u"meses"_qs,  u"graficos"_qs};
    for (const QString& cruda : texto.split(u'\n')) {
        ++l.linea;
        const QString linea = cruda.trimmed();
        if (linea.isEmpty() || linea.startsWith(u'#')) continue;
        if (linea.startsWith(u'[')) {
            if (!linea.endsWith(u']')) return l.Falla(QStringLiteral("sección sin ']'"));
            l.seccion = linea.mid(1, linea.size() - 2).trimmed().toLower();
            if (!secciones.contains(l.seccion))
                return l.Falla(QStringLiteral("sección desconocida [%1]").arg(l.seccion));
            // These sections are replaced as a whole by a template that extends another.
            if (l.seccion == u"grupos") {
                p.grupos.clear();
                p.gruposDefinidos = true;
            } else if (l.seccion == u"columnas") {
                p.columnas.clear();
                p.columnasDefinidas = true;
            }
            continue;
        }
        QString clave, valor;
        if (!PartirClave(linea, clave, valor))
            return l.Falla(QStringLiteral("se esperaba 'clave = valor'"));
        std::optional<ErrorPlantilla> e;
        if (l.seccion.isEmpty()) {
            if (clave.compare(u"extiende", Qt::CaseInsensitive) != 0)
                return l.Falla(QStringLiteral("fuera de sección solo va 'extiende = nombre'"));
            p.extiende = valor;
        } else if (l.seccion == u"fuentes") {
            e = l.Fuente(clave, valor);
        } else if (l.seccion == u"formulas") {
            bool reemplazada = false;
            for (auto& f : p.formulas)
                if (f.first.compare(clave, Qt::CaseInsensitive) == 0) {
                    f.second = valor;
                    reemplazada = true;
                }
            if (!reemplazada) p.formulas.emplace_back(clave, valor);
        } else if (l.seccion == u"grupos") {
            e = l.Grupo(clave, valor);
        } else if (l.seccion == u"columnas") {
            e = l.Columna(clave, valor);
        } else {
            e = l.Simple(clave, valor);
        }
        if (e) return e;
    }
    return std::nullopt;
}

namespace {

QString LeerArchivo(const QString& ruta, const QString& nombre) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw plataforma::ErrorVB(ErroresMotor::PlantillaInexistente,
                                  QStringLiteral("No se puede leer la plantilla %1").arg(nombre));
    return QString::fromUtf8(f.readAll());
}

void Cargar(const QString& carpeta, const QString& nombre, Plantilla& p, int profundidad) {
    if (profundidad > 16)
        throw plataforma::ErrorVB(
            ErroresMotor::PlantillaInvalida,
            QStringLiteral("Plantilla %1: las extensiones forman un círculo").arg(nombre));
    const QString ruta = MotorReporte::BuscarPlantilla(carpeta, nombre);
    const QString texto = LeerArchivo(ruta, nombre);
    // The "extiende" line is read first so that the base is loaded underneath.
    Plantilla propia;
    if (auto e = LeerPlantilla(texto, propia))
        throw plataforma::ErrorVB(ErroresMotor::PlantillaInvalida,
                                  QStringLiteral("Plantilla %1, línea %2: %3")
                                      .arg(QFileInfo(ruta).completeBaseName())
                                      .arg(e->linea)
                                      .arg(e->mensaje));
    if (!propia.extiende.isEmpty()) Cargar(carpeta, propia.extiende, p, profundidad + 1);
    p.extiende = propia.extiende;
    // Read again over the base: keys override, [grupos] and [columnas] replace.
    LeerPlantilla(texto, p);
}

} // namespace

Plantilla CargarPlantilla(const QString& carpeta, const QString& nombre) {
    Plantilla p;
    Cargar(carpeta, nombre, p, 0);
    p.nombre = QFileInfo(MotorReporte::BuscarPlantilla(carpeta, nombre)).completeBaseName();
    return p;
}

} // namespace motor
