/*
 * Reads the template text format line by line into a Plantilla, merges a chain of templates that
 * extend one another, and checks that every formula stays within the expansion caps. LeerPlantilla
 * tracks the current section, splits each "clave = valor" line and hands it to the Lector method
 * for that section, stopping at the first fault with its line number. Cargar reads a file once
 * into an empty Plantilla only to learn its "extiende", loads that base into the shared result
 * first, then reads the same text again over it so the file's keys override. CargarPlantilla
 * starts the chain; ComprobarExpansionPlantilla checks the loaded template against a formula set.
 */
#include "platform/engine/Plantilla.h"

#include "platform/engine/FormulaArbol.h"
#include "platform/engine/MotorReporte.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace motor {

namespace {

// Non-empty, not starting with a digit, and only ASCII letters, digits and '_'. isLetterOrNumber
// also accepts non-ASCII letters, so the code above 127 is refused separately: "año" fails,
// "ano_2" passes.
bool EsIdentificador(const QString& s) {
    if (s.isEmpty() || s[0].isDigit()) return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127) return false;
    return true;
}

// "clave = valor": the key before the first "=", both trimmed.
bool PartirClave(const QString& linea, QString& clave, QString& valor) {
    const int igual = linea.indexOf(u'=');
    // Refuses both a line with no "=" (-1) and one starting with it (0). A key made only of
    // spaces, as in "   = x", passes this test and is caught by the empty check after trimming.
    if (igual <= 0) return false;
    clave = linea.left(igual).trimmed();
    valor = linea.mid(igual + 1).trimmed();
    return !clave.isEmpty();
}

// The state of one read: the template being filled, the current section, the line number that
// errors carry, and an index of formula names. Each method handles one line of its section and
// returns the fault or nullopt.
struct Lector {
    Plantilla& p;
    QString seccion;
    int linea = 0;
    QHash<QString, size_t> formulas; // case-folded name -> position in p.formulas

    explicit Lector(Plantilla& plantilla) : p(plantilla) {
        // The index starts from the formulas already in `p`, so on the read over a base a formula
        // of the same name, in any case, overwrites the base's text in place instead of adding a
        // second entry.
        for (size_t i = 0; i < p.formulas.size(); ++i)
            formulas.insert(p.formulas[i].first.toCaseFolded(), i);
    }

    std::optional<ErrorPlantilla> Falla(const QString& m) const { return ErrorPlantilla{linea, m}; }
    std::optional<ErrorPlantilla> Demasiadas(const char* que, int maximo) const {
        return Falla(QStringLiteral("más de %1 %2").arg(maximo).arg(QString::fromUtf8(que)));
    }

    std::optional<ErrorPlantilla> Formula(const QString& clave, const QString& valor) {
        const QString k = clave.toCaseFolded();
        if (const auto it = formulas.constFind(k); it != formulas.constEnd()) {
            // A known name keeps its position and the spelling it was first given; only its text
            // changes.
            p.formulas[*it].second = valor;
            return std::nullopt;
        }
        // The count includes the base's formulas, so the cap applies to the whole chain.
        if (int(p.formulas.size()) >= FormulasMaximas)
            return Demasiadas("fórmulas", FormulasMaximas);
        formulas.insert(k, p.formulas.size());
        p.formulas.emplace_back(clave, valor);
        return std::nullopt;
    }

    // Two forms: "alias = @Otro" names the same record as another alias, with no join; "alias =
    // tabla[: campo = Otra.campo, campo = @Formula, ...]" reads a table joined by those pairs.
    std::optional<ErrorPlantilla> Fuente(const QString& clave, const QString& valor) {
        if (!EsIdentificador(clave)) return Falla(QStringLiteral("alias inválido '%1'").arg(clave));
        FuentePlantilla f;
        f.alias = clave;
        if (valor.startsWith(u'@')) {
            f.mismoQue = valor.mid(1).trimmed();
            // For "@Otro" the table name is the other alias itself, and no join pairs are read.
            f.tabla = f.mismoQue;
            if (!EsIdentificador(f.mismoQue))
                return Falla(QStringLiteral("alias inválido '%1'").arg(valor));
            // An alias already defined, compared without case, is replaced whole at its position.
            // A redefinition therefore never counts against FuentesMaximas.
            for (auto& otra : p.fuentes)
                if (otra.alias.compare(f.alias, Qt::CaseInsensitive) == 0) {
                    otra = f;
                    return std::nullopt;
                }
            if (int(p.fuentes.size()) >= FuentesMaximas)
                return Demasiadas("fuentes", FuentesMaximas);
            p.fuentes.push_back(f);
            return std::nullopt;
        }
        // Everything after the first ":" is the join list. For example "Pedidos: cliente = C.id,
        // lista = @Lista" gives table "Pedidos" and two pairs.
        const int dos = valor.indexOf(u':');
        f.tabla = (dos < 0 ? valor : valor.left(dos)).trimmed();
        if (!EsIdentificador(f.tabla))
            return Falla(QStringLiteral("tabla inválida '%1'").arg(f.tabla));
        if (dos >= 0) {
            for (const QString& par : valor.mid(dos + 1).split(u',')) {
                QString a, b;
                if (!PartirClave(par, a, b) || !EsIdentificador(a))
                    return Falla(QStringLiteral("unión inválida '%1'").arg(par.trimmed()));
                // A formula binding is kept as written, "@" included.
                if (b.startsWith(u'@') && EsIdentificador(b.mid(1))) {
                    f.claves.emplace_back(a, b);
                    continue;
                }
                // Any other bound value must be exactly "Alias.campo", two identifiers joined by a
                // single dot.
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
        if (int(p.fuentes.size()) >= FuentesMaximas) return Demasiadas("fuentes", FuentesMaximas);
        p.fuentes.push_back(f);
        return std::nullopt;
    }

    // Each "grupo = expresión | opción = valor | ..." line adds one level. The options are si,
    // top, clave, con, sin and orden, read without case; options that are not given stay empty.
    std::optional<ErrorPlantilla> Grupo(const QString& clave, const QString& valor) {
        if (clave.compare(u"grupo", Qt::CaseInsensitive) != 0)
            return Falla(QStringLiteral("se esperaba 'grupo = ...'"));
        // The key expression is everything before the first '|', so it cannot hold one itself.
        // split always yields at least one part, so partes[0] exists.
        const QStringList partes = valor.split(u'|');
        // The cap is checked before any option is parsed, and it counts the base's groups unless
        // this file opened [grupos].
        if (int(p.grupos.size()) >= GruposMaximos) return Demasiadas("grupos", GruposMaximos);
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
            } else if (k == u"clave") {
                g.clave = v;
            } else if (k == u"con") {
                g.con = v.split(u',', Qt::SkipEmptyParts);
            } else if (k == u"sin") {
                g.sin = v.split(u',', Qt::SkipEmptyParts);
            } else if (k == u"orden") {
                // "orden = id [asc|desc]" takes one or two words. The direction is read without
                // case, and when it is absent the order stays ascending.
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

    // "id = título | valor | clase | ancho [| si = condición]" gives four or five parts. Title,
    // value and condition are kept as formula text and only checked later.
    std::optional<ErrorPlantilla> Columna(const QString& clave, const QString& valor) {
        if (!EsIdentificador(clave))
            return Falla(QStringLiteral("identificador de columna inválido '%1'").arg(clave));
        if (int(p.columnas.size()) >= ColumnasMaximas)
            return Demasiadas("columnas", ColumnasMaximas);
        const QStringList partes = valor.split(u'|');
        if (partes.size() != 4 && partes.size() != 5)
            return Falla(QStringLiteral(
                "una columna es 'id = título | valor | clase | ancho [| si = ...]'"));
        ColumnaPlantilla c;
        if (partes.size() == 5) {
            QString k, v;
            // The optional fifth part must be a "si" key.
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
        // The width must read as a positive number: "70" is accepted, while "0", "-5" and "x" are
        // refused.
        c.ancho = partes[3].trimmed().toDouble(&ok);
        if (!ok || c.ancho <= 0) return Falla(QStringLiteral("ancho inválido '%1'").arg(partes[3]));
        p.columnas.push_back(c);
        return std::nullopt;
    }

    // Handles the sections with fixed keys. Keys are read without case, and each sets one field; a
    // key repeated later in the text wins.
    std::optional<ErrorPlantilla> Simple(const QString& clave, const QString& valor) {
        const QString k = clave.toLower();
        const QString s = seccion;
        auto desconocida = [&] {
            return Falla(QStringLiteral("clave desconocida '%1' en [%2]").arg(clave, s));
        };
        if (s == u"pagina") {
            if (k == u"orientacion") {
                // Only "vertical" or "apaisada" are accepted, in any case.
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
        } else if (s == u"monedas") {
            if (k == u"campo")
                p.monedaCampo = valor;
            else if (k == u"separar")
                p.monedaSeparar = valor;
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

// Fills `p` without clearing it, so the same call can apply a file over a base already loaded.
// Every line counts towards `linea`, blank and comment lines included, so reported numbers match
// the file.
std::optional<ErrorPlantilla> LeerPlantilla(const QString& texto, Plantilla& p) {
    Lector l(p);
    static const QStringList secciones = {u"pagina"_qs, u"fuentes"_qs,  u"formulas"_qs,
                                          u"grupos"_qs, u"detalle"_qs,  u"columnas"_qs,
                                          u"meses"_qs,  u"graficos"_qs, u"monedas"_qs};
    // Lines are split on '\n' only; a trailing '\r' is removed by trimming.
    for (const QString& cruda : texto.split(u'\n')) {
        ++l.linea;
        const QString linea = cruda.trimmed();
        if (linea.isEmpty() || linea.startsWith(u'#')) continue;
        if (linea.startsWith(u'[')) {
            if (!linea.endsWith(u']')) return l.Falla(QStringLiteral("sección sin ']'"));
            // The name between the brackets is trimmed and lower-cased, so "[ Columnas ]" becomes
            // "columnas".
            l.seccion = linea.mid(1, linea.size() - 2).trimmed().toLower();
            if (!secciones.contains(l.seccion))
                return l.Falla(QStringLiteral("sección desconocida [%1]").arg(l.seccion));
            // These sections are replaced as a whole by a template that extends another.
            if (l.seccion == u"grupos") {
                // Clearing at the header means a file that opens [grupos] and lists nothing ends
                // with no groups. A file that never opens the section keeps the base's groups.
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
        // Before any section only "extiende" may appear; if it is repeated, the last one holds.
        if (l.seccion.isEmpty()) {
            if (clave.compare(u"extiende", Qt::CaseInsensitive) != 0)
                return l.Falla(QStringLiteral("fuera de sección solo va 'extiende = nombre'"));
            p.extiende = valor;
        } else if (l.seccion == u"fuentes") {
            e = l.Fuente(clave, valor);
        } else if (l.seccion == u"formulas") {
            e = l.Formula(clave, valor);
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

// Throws PlantillaInexistente when the file cannot be opened and PlantillaInvalida when it is over
// the cap; the bytes are decoded as UTF-8.
QString LeerArchivo(const QString& ruta, const QString& nombre) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw plataforma::ErrorVB(ErroresMotor::PlantillaInexistente,
                                  QStringLiteral("No se puede leer la plantilla %1").arg(nombre));
    // Read one byte past the cap, so that a file growing while it is read is still refused.
    const QByteArray bytes = f.read(TamanoMaximoPlantilla + 1);
    // With the cap at 1 << 20, a file of exactly 1048576 bytes passes and one of 1048577 is
    // refused.
    if (bytes.size() > TamanoMaximoPlantilla)
        throw plataforma::ErrorVB(ErroresMotor::PlantillaInvalida,
                                  QStringLiteral("Plantilla %1: el archivo pasa de %2 KB")
                                      .arg(nombre)
                                      .arg(TamanoMaximoPlantilla / 1024));
    return QString::fromUtf8(bytes);
}

// `cadena`: the files of the templates that extend this one, outermost first.
void Cargar(const QString& carpeta, const QString& nombre, Plantilla& p, QStringList& cadena) {
    // The name is resolved to a path before the cycle test, so two names that differ only in case
    // still meet as the same file.
    const QString ruta = MotorReporte::BuscarPlantilla(carpeta, nombre);
    const QString base = QFileInfo(ruta).completeBaseName();
    // Builds the chain for messages, as "A → B → C", ending with the file being loaded.
    auto nombres = [&] {
        QStringList n;
        for (const QString& r : cadena)
            n << QFileInfo(r).completeBaseName();
        return (n << base).join(u" → "_qs);
    };
    // A path already on the chain closes a cycle. For A extending B extending A, the chain is [A,
    // B] when A comes round again, and the error names A with "A → B → A".
    if (cadena.contains(ruta))
        throw plataforma::ErrorVB(
            ErroresMotor::PlantillaInvalida,
            QStringLiteral("Plantilla %1: las extensiones forman un círculo "
                           "(%2)")
                .arg(QFileInfo(cadena.front()).completeBaseName(), nombres()));
    // `cadena` holds the files above this one; the root has none. A file is refused once more than
    // ExtensionesMaximas are above it, so with 16 a chain of 17 files loads and an 18th throws.
    if (cadena.size() > ExtensionesMaximas)
        throw plataforma::ErrorVB(
            ErroresMotor::PlantillaInvalida,
            QStringLiteral("Plantilla %1: extiende más de %2 plantillas en cadena (llega a %3)")
                .arg(QFileInfo(cadena.front()).completeBaseName())
                .arg(ExtensionesMaximas)
                .arg(base));
    const QString texto = LeerArchivo(ruta, base);
    // The "extiende" line is read first so that the base is loaded underneath.
    Plantilla propia;
    // Wraps a reading fault as PlantillaInvalida with the file's base name and the fault's line.
    auto fallar = [&](const ErrorPlantilla& e) {
        throw plataforma::ErrorVB(
            ErroresMotor::PlantillaInvalida,
            QStringLiteral("Plantilla %1, línea %2: %3").arg(base).arg(e.linea).arg(e.mensaje));
    };
    // This first read goes into an empty Plantilla only to learn "extiende", and it reports syntax
    // faults before any base is loaded.
    if (auto e = LeerPlantilla(texto, propia)) fallar(*e);
    if (!propia.extiende.isEmpty()) {
        // Pushed before the recursion and popped after, so `cadena` always holds just the path
        // from the root to this file.
        cadena.push_back(ruta);
        Cargar(carpeta, propia.extiende, p, cadena);
        cadena.pop_back();
    }
    // The base's read may have set `extiende`, and the second read sets it only if this file has
    // the line. Setting it here leaves this file's own value, empty when the file has none.
    p.extiende = propia.extiende;
    // Read again over the base: keys override, [grupos] and [columnas] replace. The base's
    // entries count towards the caps.
    if (auto e = LeerPlantilla(texto, p)) fallar(*e);
}

} // namespace

Plantilla CargarPlantilla(const QString& carpeta, const QString& nombre) {
    Plantilla p;
    QStringList cadena;
    Cargar(carpeta, nombre, p, cadena);
    // The name comes from the resolved file, so it carries the file's own spelling rather than the
    // caller's.
    p.nombre = QFileInfo(MotorReporte::BuscarPlantilla(carpeta, nombre)).completeBaseName();
    return p;
}

// One ComprobadorExpansion serves every check. The template's parts are checked under an empty
// name and the named formulas under their own; any ErrorVB is rethrown with the same number,
// prefixed by the template and where the formula sits.
void ComprobarExpansionPlantilla(const Plantilla& p, const ConjuntoFormulas& formulas) {
    // Formulas that cannot be read are left to the errors the engine gives them.
    ComprobadorExpansion comprobador(&formulas);
    auto comprobar = [&](const QString& texto, const QString& donde) {
        // Blank or whitespace-only formulas are skipped.
        if (texto.trimmed().isEmpty()) return;
        try {
            comprobador.Comprobar(AnalizarFormula(texto).arbol, QString());
        } catch (const plataforma::ErrorVB& e) {
            throw plataforma::ErrorVB(
                e.Number,
                QStringLiteral("Plantilla %1, %2: %3").arg(p.nombre, donde, e.Description));
        }
    };
    const QString encabezado = QStringLiteral("encabezado");
    // The four heading formulas share the place name "encabezado".
    for (const QString* t : {&p.titulo, &p.subtitulo, &p.empresa, &p.parametros})
        comprobar(*t, encabezado);
    for (size_t i = 0; i < p.grupos.size(); ++i) {
        // Groups are numbered from 1 in messages.
        const QString donde = QStringLiteral("grupo %1").arg(i + 1);
        comprobar(p.grupos[i].expresion, donde);
        comprobar(p.grupos[i].condicion, donde);
        comprobar(p.grupos[i].top, donde);
        comprobar(p.grupos[i].clave, donde);
    }
    for (const auto& c : p.columnas) {
        const QString donde = QStringLiteral("columna %1").arg(c.id);
        comprobar(c.titulo, donde);
        // A column over totals is checked without its leading "=".
        comprobar(c.DeTotales() ? c.valor.mid(1) : c.valor, donde);
        comprobar(c.condicion, donde);
    }
    const QString detalle = QStringLiteral("detalle");
    comprobar(p.detalleMostrar, detalle);
    comprobar(p.detalleTexto, detalle);
    comprobar(p.etiquetaTitulo, detalle);
    // Each comma-separated order field is checked without its +/- sign: "-{t.fecha}" checks
    // "{t.fecha}".
    for (const QString& o : p.detalleOrden.split(u',', Qt::SkipEmptyParts)) {
        QString campo = o.trimmed();
        if (campo.startsWith(u'+') || campo.startsWith(u'-')) campo = campo.mid(1);
        comprobar(campo, detalle);
    }
    comprobar(p.mesCampo, QStringLiteral("meses"));
    comprobar(p.graficosMostrar, QStringLiteral("gráficos"));
    comprobar(p.graficosTipos, QStringLiteral("gráficos"));
    comprobar(p.monedaCampo, QStringLiteral("monedas"));
    comprobar(p.monedaSeparar, QStringLiteral("monedas"));
    // Then the named formulas no part of the template reaches.
    for (int i = 0; i < formulas.Cantidad(); ++i) {
        const EntradaFormula& e = formulas.Entrada(i);
        try {
            comprobador.Comprobar(AnalizarFormula(e.texto).arbol, e.nombre);
        } catch (const plataforma::ErrorVB& err) {
            throw plataforma::ErrorVB(
                err.Number, QStringLiteral("Plantilla %1: %2").arg(p.nombre, err.Description));
        }
    }
}

} // namespace motor
