/*
 * Keeps per-user settings in an INI file written the way QSettings writes it, holding every value
 * in memory and writing back only what the object changed. Ajustes loads the file into valores_;
 * setValue and remove record pending changes in puestos_ and quitados_. Escribir, called by
 * GuardarAjustes or the destructor, merges those changes into the file's current text with
 * ini::Mezclar, so comments, line order and keys saved by other copies of the program survive. A
 * file refused as not regular or too large switches the object to a session map keyed by path. The
 * ini namespace parses and writes QSettings' escaping of keys, sections and values.
 */
#include "platform/util/AjustesUsuario.h"

#include "platform/ui/Avisos.h"
#include "platform/util/ArchivoSeguro.h"
#include "platform/util/ArchivosPrograma.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace util {

namespace {

// The largest settings file that is read or rewritten, 1 MiB; a bigger one is refused and the
// object then works from the session map.
constexpr qint64 kLimiteAjustes = 1024 * 1024;

// What the user changes while the file is refused: kept for the rest of the session.
QMap<QString, QMap<QString, QVariant>>& Sesion() {
    // Keyed by the settings file's path; an Ajustes opened on a refused file starts from what
    // earlier objects on that path left here.
    static QMap<QString, QMap<QString, QVariant>> sesion;
    return sesion;
}

RegistroAjustes& Registro() {
    static RegistroAjustes registro;
    return registro;
}

// Sends a save failure to the installed registry, or to Qt's warning log when none is installed.
void RegistrarFallo(const QString& mensaje) {
    if (Registro())
        Registro()(mensaje);
    else
        qWarning("Ajustes: %s", qUtf8Printable(mensaje));
}

} // namespace

void EstablecerRegistroAjustes(RegistroAjustes registro) {
    Registro() = std::move(registro);
}

// ---- QSettings' INI text ---------------------------------------------------------------------
//
// The reader follows QSettings' own: a logical line may run over several physical ones (a
// quoted value, a backslash before the line end); ";" starts a comment outside quotes; keys
// and section names escape "/" as "\" and other characters as %XX or %UXXXX; values escape
// control characters, are quoted when they hold ";", "," or "=" or begin or end in a blank,
// and a bare "," makes a list. The writer writes what that reader takes back as the value.

namespace ini {

namespace {

bool EsBlanco(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Returns the value of a hexadecimal digit, or -1 for any other character; callers use the -1 both
// to end a number and to reject an escape.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int Octal(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

struct LineaIni {
    qsizetype inicio = 0; // first byte of the logical line
    qsizetype largo = 0;  // its bytes up to the line end or a trailing comment
    qsizetype igual = -1; // the "=" outside quotes, -1 when none
    qsizetype fin = 0;    // after the physical line end (or the end of the text)
};

// The next logical line from `pos`, as QSettings reads them; false at the end.
bool SiguienteLinea(const QByteArray& d, qsizetype& pos, LineaIni& l) {
    const qsizetype n = d.size();
    bool entreComillas = false;
    l.igual = -1;
    qsizetype inicio = pos;
    // Skips blanks, empty lines included, and whole comment lines until real text or the end is
    // reached.
    for (;;) {
        while (inicio < n && EsBlanco(d[inicio]))
            ++inicio;
        if (inicio < n && d[inicio] == ';') { // a comment line
            while (inicio < n && d[inicio] != '\n' && d[inicio] != '\r')
                ++inicio;
            continue;
        }
        break;
    }
    if (inicio >= n) return false;
    qsizetype i = inicio;
    while (i < n) {
        const char c = d[i];
        if (c == '=') {
            // Only the first unquoted "=" counts, so in "a=b=c" the key is "a" and the value is
            // "b=c".
            if (!entreComillas && l.igual < 0) l.igual = i;
        } else if (c == '\n' || c == '\r') {
            // A line end inside quotes does not end the logical line, so a quoted value can span
            // several physical lines.
            if (!entreComillas) break;
        } else if (c == '\\') {
            // The backslash and the character after it are taken together, so an escaped quote
            // does not toggle quoting and an escaped line end joins the next line; a CR LF or LF
            // CR pair after the backslash is consumed as one.
            if (i + 1 < n) {
                const char siguiente = d[++i];
                if (i + 1 < n && ((siguiente == '\n' && d[i + 1] == '\r') ||
                                  (siguiente == '\r' && d[i + 1] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            entreComillas = !entreComillas;
        } else if (c == ';' && !entreComillas) {
            // An unquoted ";" ends the content; the rest of the physical line is skipped below as
            // a trailing comment.
            break;
        }
        ++i;
    }
    l.inicio = inicio;
    l.largo = i - inicio;
    // The rest of the physical line (a trailing comment) and its line end belong to it.
    while (i < n && d[i] != '\n' && d[i] != '\r')
        ++i;
    // Consumes a CR, LF or CR LF line end so the next call starts on the following line; fin marks
    // where a replacement or appended line can go.
    if (i < n && d[i] == '\r') ++i;
    if (i < n && d[i] == '\n') ++i;
    l.fin = i;
    pos = i;
    return true;
}

// Undoes ClaveAIni: "\" becomes "/", and "%XX" or "%UXXXX" becomes the character with that
// hexadecimal code. A "%" without enough valid digits after it is kept, so "a%2Fb" gives "a/b"
// while "50%" stays "50%".
QString ClaveDesdeIni(QByteArrayView escrita) {
    const QString texto = QString::fromUtf8(escrita);
    QString clave;
    clave.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto[i];
        if (c == u'\\') {
            clave += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == texto.size() - 1) {
            clave += c;
            ++i;
            continue;
        }
        qsizetype primera = i + 1;
        int cifras = 2;
        if (texto[i + 1] == u'U') {
            ++primera;
            cifras = 4;
        }
        bool ok = false;
        const ushort codigo =
            primera + cifras <= texto.size() ? texto.mid(primera, cifras).toUShort(&ok, 16) : 0;
        if (!ok) {
            clave += u'%';
            ++i;
            continue;
        }
        clave += QChar(codigo);
        i = primera + cifras;
    }
    return clave;
}

// Letters, digits, "_", "-" and "." pass through unchanged; "/" is written as "\"; any other
// character below 256 becomes "%XX" and the rest become "%UXXXX", so a space gives "%20".
QByteArray ClaveAIni(const QString& clave) {
    QByteArray escrita;
    for (const QChar qc : clave) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            escrita += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            escrita += char(c);
        } else if (c <= 0xFF) {
            escrita += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            escrita += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return escrita;
}

// Trims only beyond limite, so blanks that came from an escape or from inside quotes before that
// position are kept.
void QuitarBlancosFinales(QString& texto, qsizetype limite) {
    while (texto.size() > limite && (texto.back() == u' ' || texto.back() == u'\t'))
        texto.chop(1);
}

// The value's text (or its list) as QSettings unescapes it; true for a list.
bool TextoDesdeIni(QByteArrayView v, QString& texto, QStringList& lista) {
    // citado marks an element that had quotes, which turns off trailing-blank trimming for it;
    // limite is the length of text that trimming must leave alone.
    bool esLista = false;
    bool entreComillas = false;
    bool citado = false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const qsizetype n = v.size();
    qsizetype i = 0;
    const auto saltarBlancos = [&] {
        while (i < n && (v[i] == ' ' || v[i] == '\t'))
            ++i;
    };
    // Leading blanks of the value are dropped.
    saltarBlancos();
    qsizetype limite = 0;
    while (i < n) {
        const char c = v[i];
        if (c == '\\') {
            // A backslash that ends the text ends the value as it stands, blanks and all.
            if (++i >= n) {
                limite = texto.size();
                break;
            }
            const char e = v[i++];
            static constexpr char kEscapes[][2] = {
                {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool simple = false;
            for (const auto& par : kEscapes)
                if (e == par[0]) {
                    texto += QLatin1Char(par[1]);
                    simple = true;
                    break;
                }
            // What an escape wrote is never trimmed as a trailing blank.
            limite = texto.size();
            if (simple) continue;
            // \x takes every hexadecimal digit that follows, not a fixed count, so "\x41" gives
            // "A"; this is why the writer escapes a hex digit that follows such an escape.
            if (e == 'x' && i < n && Hex(v[i]) >= 0) {
                char16_t codigo = 0;
                while (i < n && Hex(v[i]) >= 0)
                    codigo = char16_t((codigo << 4) + Hex(v[i++]));
                texto += QChar(codigo);
                limite = texto.size();
                continue;
            }
            // An octal escape likewise takes every octal digit that follows, so "\0" standing
            // alone yields a null character.
            if (Octal(e) >= 0) {
                char16_t codigo = char16_t(Octal(e));
                while (i < n && Octal(v[i]) >= 0)
                    codigo = char16_t((codigo << 3) + Octal(v[i++]));
                texto += QChar(codigo);
                limite = texto.size();
                continue;
            }
            // Any other escaped character, a line end included, adds nothing to the text; a CR LF
            // or LF CR pair after the backslash is consumed as one.
            if ((e == '\n' || e == '\r') && i < n && (v[i] == '\n' || v[i] == '\r') && v[i] != e)
                ++i;
            limite = texto.size();
            continue;
        }
        // A quote toggles quoting and is not kept in the text; blanks after a closing quote are
        // skipped, and the quoted part is protected from trimming.
        if (c == '"') {
            ++i;
            citado = true;
            entreComillas = !entreComillas;
            if (!entreComillas) {
                saltarBlancos();
                limite = texto.size();
            }
            continue;
        }
        // An unquoted comma closes one element, and the first comma turns the value into a list,
        // so "a, b" gives the list [a, b] while "a" stays plain text.
        if (c == ',' && !entreComillas) {
            if (!citado) QuitarBlancosFinales(texto, limite);
            if (!esLista) {
                esLista = true;
                lista.clear();
            }
            lista += texto;
            texto.clear();
            citado = false;
            limite = 0;
            ++i;
            saltarBlancos();
            continue;
        }
        // Takes the run up to the next backslash, quote or comma and decodes it as UTF-8 in one
        // call; those ASCII bytes never fall inside a multibyte sequence.
        qsizetype j = i + 1;
        while (j < n && v[j] != '\\' && v[j] != '"' && v[j] != ',')
            ++j;
        texto += utf8.decode(v.sliced(i, j - i));
        i = j;
    }
    // The last element is added after the loop, so "a," gives the list [a, ""].
    if (!citado) QuitarBlancosFinales(texto, limite);
    if (esLista) lista += texto;
    return esLista;
}

// Turns the "@Type(...)" notation back into a value: "@ByteArray" and "@String" keep their
// content, "@Variant" and "@DateTime" read a QDataStream from the Latin-1 bytes, and Rect, Size
// and Point parse blank-separated integers. "@@" stands for text that starts with one "@"; any
// other form comes back as the text itself.
QVariant ValorDesdeTexto(const QString& s) {
    if (!s.startsWith(u'@')) return s;
    if (s.endsWith(u')')) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QVariant(QStringView(s).sliced(11).chopped(1).toLatin1());
        if (s.startsWith(QLatin1String("@String("))) return QVariant(s.sliced(8).chopped(1));
        if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
            const bool fecha = s.at(1) == u'D';
            // The closing ")" stays in the bytes; the stream reads one value and leaves the rest
            // unread.
            QByteArray datos = QStringView(s).sliced(fecha ? 10 : 9).toLatin1();
            QDataStream flujo(&datos, QIODevice::ReadOnly);
            // These stream versions match the ones TextoDeValor writes with: Qt 5.6 for date-times
            // and Qt 4.0 for every other value.
            flujo.setVersion(fecha ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant valor;
            flujo >> valor;
            return valor;
        }
        const auto numeros = [&](qsizetype desde) {
            // Every blank parts them, as QSettings does: "1  2" is three numbers, not two.
            return s.mid(desde, s.size() - desde - 1).split(u' ');
        };
        if (s.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = numeros(6);
            // A wrong count of numbers falls through, and the whole text, "@" included, becomes a
            // string value.
            if (a.size() == 4) return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        } else if (s.startsWith(QLatin1String("@Size("))) {
            const QStringList a = numeros(6);
            if (a.size() == 2) return QSize(a[0].toInt(), a[1].toInt());
        } else if (s.startsWith(QLatin1String("@Point("))) {
            const QStringList a = numeros(7);
            if (a.size() == 2) return QPoint(a[0].toInt(), a[1].toInt());
        } else if (s == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (s.startsWith(QLatin1String("@@"))) return s.sliced(1);
    return s;
}

// A list of texts stays a QStringList (a leading "@@" is one "@" of the text); any other "@"
// value makes it a list of values.
QVariant ValorDesdeLista(const QStringList& lista) {
    // Works on a copy so the "@@" unescaping can be done in place and dropped if another element
    // turns the list into a value list.
    QStringList textos = lista;
    for (QString& s : textos) {
        if (!s.startsWith(u'@')) continue;
        // An element such as "@Rect(...)" means the list holds typed values, so every element of
        // the original list, not the partly unescaped copy, is converted.
        if (!s.startsWith(QLatin1String("@@"))) {
            QVariantList valores;
            for (const QString& t : lista)
                valores += ValorDesdeTexto(t);
            return valores;
        }
        s.remove(0, 1);
    }
    return textos;
}

// The inverse of ValorDesdeTexto. Scalar types are written as their text, with a leading "@"
// doubled, and a text holding a null character is wrapped as "@String(...)". Byte arrays keep one
// byte per character; Rect, Size and Point become blank-separated numbers; any other type is
// streamed with QDataStream into "@Variant" or "@DateTime".
QString TextoDeValor(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray a = v.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(a.constData(), a.size()) + u')';
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString texto = v.toString();
        if (texto.contains(QChar::Null)) return QLatin1String("@String(") + texto + u')';
        // The doubled "@" makes such a text come back as text, never as a typed value: the text
        // "@Rect(1 2 3 4)" is saved as "@@Rect(1 2 3 4)".
        if (texto.startsWith(u'@')) texto.prepend(u'@');
        return texto;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize t = v.toSize();
        return QString::asprintf("@Size(%d %d)", t.width(), t.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        const bool fecha = v.metaType().id() == QMetaType::QDateTime;
        QByteArray datos;
        {
            QDataStream flujo(&datos, QIODevice::WriteOnly);
            flujo.setVersion(fecha ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            flujo << v;
        }
        return QLatin1String(fecha ? "@DateTime(" : "@Variant(") +
               QLatin1String(datos.constData(), datos.size()) + u')';
    }
    }
}

// Appends the escaped form of one element to escrito from desde onward, so the quotes can be
// placed around just this element inside a list.
void TextoAIni(const QString& s, QByteArray& escrito) {
    // Binary values keep one byte a character; text is UTF-8.
    const bool binario = s.startsWith(QLatin1String("@ByteArray(")) ||
                         s.startsWith(QLatin1String("@Variant(")) ||
                         s.startsWith(QLatin1String("@DateTime("));
    const qsizetype desde = escrito.size();
    bool comillas = false;
    bool escaparCifra = false; // a hex digit after a \x escape would join it
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == u';' || c == u',' || c == u'=') comillas = true;
        // After a \x or \0 escape, each following hex digit is itself written as \x: a null
        // followed by "1" becomes "\0\x31", so the reader does not take "\01" as one code.
        if (escaparCifra && c < 0x80 && Hex(char(c)) >= 0) {
            escrito += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escaparCifra = false;
        switch (c) {
        case u'\0':
            escrito += "\\0";
            escaparCifra = true;
            break;
        case u'\a':
            escrito += "\\a";
            break;
        case u'\b':
            escrito += "\\b";
            break;
        case u'\f':
            escrito += "\\f";
            break;
        case u'\n':
            escrito += "\\n";
            break;
        case u'\r':
            escrito += "\\r";
            break;
        case u'\t':
            escrito += "\\t";
            break;
        case u'\v':
            escrito += "\\v";
            break;
        case u'"':
        case u'\\':
            escrito += '\\';
            escrito += char(c);
            break;
        default:
            // Control characters are always written as \x; in binary values, bytes from 0x7F up
            // are escaped as well, while text keeps them as UTF-8.
            if (c <= 0x1F || (c >= 0x7F && binario)) {
                escrito += "\\x" + QByteArray::number(c, 16);
                escaparCifra = true;
            } else if (!binario) {
                // A surrogate pair is encoded together so the encoder sees the whole character.
                const qsizetype largo =
                    s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
                escrito += utf8.encode(QStringView(s).sliced(i, largo));
                i += largo - 1;
            } else {
                escrito += char(c);
            }
        }
    }
    // The element is quoted when it holds ";", "," or "=", or when its written bytes begin or end
    // with a space, so the reader neither splits nor trims it.
    if (comillas ||
        (desde < escrito.size() && (escrito.at(desde) == ' ' || escrito.back() == ' '))) {
        escrito.insert(desde, '"');
        escrito += '"';
    }
}

// A string list, or a variant list of any length but one, is written as elements separated by ",
// ", and an empty one as "@Invalid()". A one-element variant list goes through TextoDeValor whole
// and ends in the streamed "@Variant" form.
QByteArray ValorAIni(const QVariant& v) {
    QByteArray escrito;
    const int tipo = v.metaType().id();
    if (tipo == QMetaType::QStringList ||
        (tipo == QMetaType::QVariantList && v.toList().size() != 1)) {
        const QVariantList elementos = v.toList();
        if (elementos.isEmpty()) return "@Invalid()";
        for (qsizetype i = 0; i < elementos.size(); ++i) {
            if (i > 0) escrito += ", ";
            TextoAIni(TextoDeValor(elementos[i]), escrito);
        }
        return escrito;
    }
    TextoAIni(TextoDeValor(v), escrito);
    return escrito;
}

// A section name as written between brackets, and back; "" is [General].
QByteArray SeccionAIni(const QString& seccion) {
    if (seccion.isEmpty()) return "[General]";
    const QByteArray escrita = ClaveAIni(seccion);
    // A section whose escaped name is "general" in any case gets a leading "%", so it is not read
    // back as [General], which holds the keys that have no section.
    if (escrita.compare("general", Qt::CaseInsensitive) == 0) return "[%" + escrita + ']';
    return '[' + escrita + ']';
}

QString SeccionDesdeIni(QByteArrayView linea) {
    // The name runs up to the first "]", or to the end of the line when there is none, and is
    // trimmed before it is unescaped.
    qsizetype cierre = linea.indexOf(']');
    QByteArrayView nombre = cierre < 0 ? linea.sliced(1) : linea.sliced(1, cierre - 1);
    nombre = nombre.trimmed();
    // [General], in any case, holds the top-level keys, which carry no section prefix.
    if (nombre.compare("general", Qt::CaseInsensitive) == 0) return QString();
    if (nombre.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(nombre.sliced(1));
    // A nameless section is not [General]: QSettings files its keys under "/".
    if (nombre.isEmpty()) return QStringLiteral("/");
    return ClaveDesdeIni(nombre);
}

struct ClaveLeida {
    QString clave; // the whole key, its section's name first
    QString seccion;
    LineaIni linea;
};

struct TextoLeido {
    std::vector<ClaveLeida> claves;
    QMap<QString, qsizetype> finSeccion; // where a key added to a section goes
};

// Walks the logical lines once while tracking the current section. Each line with an "=" becomes a
// ClaveLeida carrying its full key, and finSeccion records where each section's last header or key
// line ends, so new keys can be appended there. Lines without "=" are skipped.
TextoLeido Analizar(const QByteArray& texto) {
    TextoLeido r;
    qsizetype pos = texto.startsWith("\xef\xbb\xbf") ? 3 : 0;
    QString seccion;
    LineaIni l;
    while (SiguienteLinea(texto, pos, l)) {
        const QByteArrayView linea(texto.constData() + l.inicio, l.largo);
        if (linea.startsWith('[')) {
            seccion = SeccionDesdeIni(linea);
            // A section that appears twice keeps the end of its latest occurrence.
            r.finSeccion[seccion] = l.fin;
            continue;
        }
        if (l.igual < 0) continue;
        const QByteArrayView escrita =
            QByteArrayView(texto.constData() + l.inicio, l.igual - l.inicio).trimmed();
        QString clave = ClaveDesdeIni(escrita);
        if (!seccion.isEmpty()) clave.prepend(seccion + u'/');
        // QSettings keeps a key that is not in its normal form ("a//b", "/a") as written and
        // never finds it: it is neither read nor touched here either.
        if (NormalizarClave(clave) != clave) continue;
        r.claves.push_back({clave, seccion, l});
        r.finSeccion[seccion] = l.fin;
    }
    return r;
}

// The section of a full key is its text before the first "/", or empty for a top-level key.
QString SeccionDe(const QString& clave) {
    const qsizetype barra = clave.indexOf(u'/');
    return barra < 0 ? QString() : clave.left(barra);
}

// The key's line in `seccion`, its name written from there on.
QByteArray LineaEn(const QString& seccion, const QString& clave, const QVariant& valor,
                   const QByteArray& fin) {
    // A key is written relative to its section only when it lies under that section: "a/b" in
    // section "a" gives "b=...", while in the empty section it gives "a\b=...".
    const bool dentro = !seccion.isEmpty() && clave.startsWith(seccion + u'/');
    const QString resto = dentro ? clave.sliced(seccion.size() + 1) : clave;
    return ClaveAIni(resto) + '=' + ValorAIni(valor) + fin;
}

} // namespace

// True when clave is the group itself or lies under it, and always true for an empty group; "a/b"
// is in "a" but "ab" is not.
bool Dentro(const QString& clave, const QString& grupo) {
    return grupo.isEmpty() || clave == grupo ||
           (clave.startsWith(grupo) && clave.at(grupo.size()) == u'/');
}

// Turns "\" into "/" and drops leading, repeated and trailing slashes, so "\a//b/" becomes "a/b";
// every key is stored and compared in this form.
QString NormalizarClave(const QString& clave) {
    QString r;
    r.reserve(clave.size());
    for (QChar c : clave) {
        if (c == u'\\') c = u'/';
        if (c == u'/' && (r.isEmpty() || r.back() == u'/')) continue;
        r += c;
    }
    if (r.endsWith(u'/')) r.chop(1);
    return r;
}

QMap<QString, QVariant> Leer(const QByteArray& texto) {
    // QSettings reads section by section in the order of their names; within one, the last
    // line of a key wins.
    std::vector<ClaveLeida> claves = Analizar(texto).claves;
    // The comparison appends "/" to section names, and the stable sort keeps file order within a
    // section, so assigning into the map in this order lets a key's last line win.
    std::stable_sort(claves.begin(), claves.end(), [](const ClaveLeida& a, const ClaveLeida& b) {
        return (a.seccion.isEmpty() ? a.seccion : a.seccion + u'/') <
               (b.seccion.isEmpty() ? b.seccion : b.seccion + u'/');
    });
    QMap<QString, QVariant> valores;
    for (const ClaveLeida& c : claves) {
        const LineaIni& l = c.linea;
        QString valor;
        QStringList lista;
        // The value's bytes run from just after the first unquoted "=" to the end of the logical
        // line, leaving out any trailing comment.
        const QByteArrayView escrito(texto.constData() + l.igual + 1,
                                     l.inicio + l.largo - l.igual - 1);
        valores[c.clave] =
            TextoDesdeIni(escrito, valor, lista) ? ValorDesdeLista(lista) : ValorDesdeTexto(valor);
    }
    return valores;
}

namespace {

// Rewrites only the lines that change. A removed key's line is deleted; every line of a set key is
// deleted except its last, which gets the new value. Keys not yet in the text are appended after
// their section's last line, or in new sections at the end. Everything else, comments included, is
// copied byte for byte.
QByteArray MezclarEnSuLugar(const QByteArray& texto, const QStringList& quitados,
                            const QMap<QString, QVariant>& puestos) {
    const TextoLeido leido = Analizar(texto);
    // New lines use CR LF if the text already has any, otherwise LF.
    const QByteArray fin = texto.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");

    // Each line that goes, and what takes its place; a set key replaces its last line.
    struct Cambio {
        qsizetype desde, hasta;
        QByteArray nuevo;
    };
    std::vector<Cambio> cambios;
    QMap<QString, qsizetype> ultima; // a set key: its last line in the text
    // Records, for each set key, the index of its last line in the text.
    for (qsizetype i = 0; i < qsizetype(leido.claves.size()); ++i)
        if (puestos.contains(leido.claves[size_t(i)].clave))
            ultima[leido.claves[size_t(i)].clave] = i;
    for (qsizetype i = 0; i < qsizetype(leido.claves.size()); ++i) {
        const ClaveLeida& c = leido.claves[size_t(i)];
        const bool puesto = puestos.contains(c.clave);
        bool quitado = false;
        for (const QString& grupo : quitados)
            quitado = quitado || Dentro(c.clave, grupo);
        if (!puesto && !quitado) continue;
        Cambio cambio{c.linea.inicio, c.linea.fin, {}};
        // A set key under a removed group was set after that removal, since remove erases the
        // earlier ones, so its last line takes the new value instead of vanishing.
        if (puesto && ultima.value(c.clave) == i)
            cambio.nuevo = LineaEn(c.seccion, c.clave, puestos.value(c.clave), fin);
        cambios.push_back(std::move(cambio));
    }
    // Keys new to the text: at the end of their section, or in a new one at the end.
    QMap<qsizetype, QByteArray> agregados;
    QMap<QString, QByteArray> seccionesNuevas;
    for (auto it = puestos.cbegin(); it != puestos.cend(); ++it) {
        if (ultima.contains(it.key())) continue;
        const QString seccion = SeccionDe(it.key());
        const QByteArray linea = LineaEn(seccion, it.key(), it.value(), fin);
        // When the section exists, its new lines go right after its last header or key line,
        // gathered into one string at that offset.
        if (leido.finSeccion.contains(seccion))
            agregados[leido.finSeccion.value(seccion)] += linea;
        else
            seccionesNuevas[seccion] += linea;
    }

    QByteArray r;
    r.reserve(texto.size() + 256);
    qsizetype pos = 0;
    size_t siguiente = 0;
    // Copies the text up to hasta, swapping in each change whose start falls in the range; the
    // changes were collected in text order, so siguiente only moves forward.
    const auto copiarHasta = [&](qsizetype hasta) {
        while (pos < hasta) {
            if (siguiente < cambios.size() && cambios[siguiente].desde < hasta &&
                cambios[siguiente].desde >= pos) {
                r += texto.mid(pos, cambios[siguiente].desde - pos);
                r += cambios[siguiente].nuevo;
                pos = cambios[siguiente].hasta;
                ++siguiente;
                continue;
            }
            r += texto.mid(pos, hasta - pos);
            pos = hasta;
        }
    };
    for (auto it = agregados.cbegin(); it != agregados.cend(); ++it) {
        copiarHasta(it.key());
        // Puts the appended lines on a line of their own when the copied text ends without a line
        // end.
        if (!r.isEmpty() && !r.endsWith('\n') && !r.endsWith('\r')) r += fin;
        r += it.value();
    }
    copiarHasta(texto.size());
    for (auto it = seccionesNuevas.cbegin(); it != seccionesNuevas.cend(); ++it) {
        if (!r.isEmpty() && !r.endsWith('\n') && !r.endsWith('\r')) r += fin;
        // Separates a new section from any existing content with a blank line.
        if (!r.trimmed().isEmpty()) r += fin;
        r += SeccionAIni(it.key()) + fin + it.value();
    }
    return r;
}

} // namespace

QByteArray Mezclar(const QByteArray& texto, const QStringList& quitados,
                   const QMap<QString, QVariant>& puestos) {
    const QByteArray r = MezclarEnSuLugar(texto, quitados, puestos);
    // A hand-edited text can swallow what is put after it (a quote never closed, a last line
    // ending in a backslash): then the keys are written anew, the comments given up, rather
    // than a value lost or another key's changed.
    QMap<QString, QVariant> esperado = Leer(texto);
    for (const QString& grupo : quitados)
        for (auto it = esperado.begin(); it != esperado.end();)
            it = Dentro(it.key(), grupo) ? esperado.erase(it) : std::next(it);
    esperado.insert(Leer(MezclarEnSuLugar(QByteArray(), {}, puestos)));
    if (Leer(r) == esperado) return r;
    // Writes every expected key from an empty text, using the values as they read back.
    return MezclarEnSuLugar(QByteArray(), {}, esperado);
}

} // namespace ini

// ---- The settings --------------------------------------------------------------------------

QString CarpetaAjustesUsuario() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Falls back to ~/.config when Qt reports no configuration folder.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/rp_tolvexa"));
}

QString RutaAjustesUsuario(const QString& nombre) {
    return QDir(CarpetaAjustesUsuario()).filePath(nombre + QStringLiteral(".ini"));
}

// In any state not handled below, the values start empty and soloSesion_ stays false, so a later
// save writes to the path.
Ajustes::Ajustes(const QString& nombre) : ruta_(RutaAjustesUsuario(nombre)) {
    const LecturaArchivo lectura = LeerArchivoPropio(ruta_, kLimiteAjustes);
    if (lectura.Leido()) {
        valores_ = ini::Leer(lectura.datos);
    } else if (lectura.estado == LecturaArchivo::Estado::NoRegular ||
               lectura.estado == LecturaArchivo::Estado::Excesivo) {
        qWarning("Ajustes: se ignora %s (%s); valen los predeterminados", qUtf8Printable(ruta_),
                 qUtf8Printable(lectura.error));
        soloSesion_ = true;
        // Starts from this session's earlier changes to the same path rather than from the refused
        // file.
        valores_ = Sesion().value(ruta_);
    } else if (lectura.estado == LecturaArchivo::Estado::Fallo) {
        // A file that could not be read now (no permission, a disk error) is still the
        // user's: a save tries again and says why when it cannot.
        qWarning("Ajustes: %s; valen los predeterminados", qUtf8Printable(lectura.error));
    }
}

// Saves any pending changes on destruction. Unlike GuardarAjustes, it shows no message box: a
// failure goes to the registry, or only to the log when the path is a link or another non-file.
Ajustes::~Ajustes() {
    QString error;
    bool callado = false;
    if (Escribir(&error, &callado)) return;
    if (callado)
        qWarning("Ajustes: %s", qUtf8Printable(error));
    else
        RegistrarFallo(error);
}

QVariant Ajustes::value(const QString& clave, const QVariant& porDefecto) const {
    return valores_.value(ini::NormalizarClave(clave), porDefecto);
}

// Updates both the in-memory view and the pending changes, so value() sees the new value at once
// and Escribir writes it later.
void Ajustes::setValue(const QString& clave, const QVariant& valor) {
    const QString k = ini::NormalizarClave(clave);
    valores_[k] = valor;
    puestos_[k] = valor;
}

void Ajustes::remove(const QString& clave) {
    const QString grupo = ini::NormalizarClave(clave);
    const auto dentro = [&](const QString& k) { return ini::Dentro(k, grupo); };
    // A key set before is removed with the group, so the removals go first at the save.
    for (QMap<QString, QVariant>* mapa : {&valores_, &puestos_})
        for (auto it = mapa->begin(); it != mapa->end();)
            it = dentro(it.key()) ? mapa->erase(it) : std::next(it);
    // The group is kept once, so the merge also deletes lines of this group that other copies of
    // the program saved.
    if (!quitados_.contains(grupo)) quitados_ += grupo;
}

bool Ajustes::contains(const QString& clave) const {
    return valores_.contains(ini::NormalizarClave(clave));
}

QStringList Ajustes::allKeys() const {
    return valores_.keys();
}

// Returns true when nothing is pending or the changes were stored. The pending changes are cleared
// only then, so a failed save can be retried with the same changes.
bool Ajustes::Escribir(QString* error, bool* callado) {
    if (callado) *callado = false;
    if (quitados_.isEmpty() && puestos_.isEmpty()) return true;
    if (soloSesion_) {
        QMap<QString, QVariant>& sesion = Sesion()[ruta_];
        for (const QString& grupo : std::as_const(quitados_))
            for (auto it = sesion.begin(); it != sesion.end();)
                it = ini::Dentro(it.key(), grupo) ? sesion.erase(it) : std::next(it);
        sesion.insert(puestos_);
        quitados_.clear();
        puestos_.clear();
        return true;
    }
    CrearCarpetaPrivada(QFileInfo(ruta_).path());
    // What another copy of the program saved meanwhile stays; only this object's changes are
    // laid over it.
    QString motivo;
    // CambiarArchivoPropio hands the callback the file's current content, so the merge is laid
    // over what is on disk now rather than over what the constructor read.
    const bool escrito = CambiarArchivoPropio(
        ruta_,
        [&](QByteArray& contenido, QString*) {
            contenido = ini::Mezclar(contenido, quitados_, puestos_);
            return true;
        },
        &motivo, false, kLimiteAjustes);
    if (escrito) {
        quitados_.clear();
        puestos_.clear();
        return true;
    }
    if (error) *error = motivo;
    if (callado) {
        // A failure on a path that is a link or another non-file is marked quiet; callers then
        // only log it.
        const ClaseRuta clase = ClaseDeRuta(ruta_);
        *callado = clase == ClaseRuta::Enlace || clase == ClaseRuta::Otra;
    }
    return false;
}

Ajustes AjustesUsuario(const QString& nombre) {
    return Ajustes(nombre);
}

// Saves now and returns whether the changes were stored; a failure that is not quiet is also shown
// to the operator in a message box.
bool GuardarAjustes(Ajustes& ajustes) {
    QString error;
    bool callado = false;
    if (ajustes.Escribir(&error, &callado)) return true;
    if (callado) {
        qWarning("Ajustes: %s", qUtf8Printable(error));
        return false;
    }
    RegistrarFallo(error);
    plataforma::MsgBox(QStringLiteral("No se pudieron guardar los ajustes en %1; el archivo "
                                      "anterior queda como estaba.\n\n%2")
                           .arg(QDir::toNativeSeparators(ajustes.RutaUsuario()), error),
                       plataforma::vbExclamation, QStringLiteral("Aviso al operador"));
    return false;
}

} // namespace util
