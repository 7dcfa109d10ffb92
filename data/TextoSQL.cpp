#include "data/TextoSQL.h"

#include <QRegularExpression>

namespace textosql {

bool EsLetraPalabra(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

std::vector<Trozo> Trocear(const QString& sql) {
    std::vector<Trozo> trozos;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    qsizetype inicioCodigo = 0;
    auto cerrarCodigo = [&](qsizetype fin) {
        if (fin > inicioCodigo)
            trozos.push_back({Trozo::Codigo, sql.mid(inicioCodigo, fin - inicioCodigo)});
    };
    // End of a piece closed by `cierre`, where a doubled closing mark stands for itself.
    auto finDelimitado = [&](qsizetype desde, QChar cierre) {
        qsizetype j = desde;
        while (j < n) {
            if (sql[j] == cierre) {
                if (j + 1 < n && sql[j + 1] == cierre) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n; // unterminated: the rest belongs to the piece
    };
    while (i < n) {
        const QChar c = sql[i];
        Trozo::Clase clase = Trozo::Codigo;
        qsizetype fin = i;
        if (c == u'\'') {
            clase = Trozo::Literal;
            fin = finDelimitado(i + 1, u'\'');
        } else if ((c == u'N' || c == u'n') && i + 1 < n && sql[i + 1] == u'\'' &&
                   (i == 0 || !EsLetraPalabra(sql[i - 1]))) {
            clase = Trozo::Literal;
            fin = finDelimitado(i + 2, u'\'');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            clase = Trozo::Comentario;
            fin = i + 2;
            while (fin < n && sql[fin] != u'\n' && sql[fin] != u'\r')
                ++fin;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            clase = Trozo::Comentario;
            const qsizetype cierre = sql.indexOf(QStringLiteral("*/"), i + 2);
            fin = cierre < 0 ? n : cierre + 2;
        } else if (c == u'[') {
            clase = Trozo::Corchetes;
            fin = finDelimitado(i + 1, u']');
        } else if (c == u'"') {
            clase = Trozo::Comillas;
            fin = finDelimitado(i + 1, u'"');
        }
        if (clase == Trozo::Codigo) {
            ++i;
            continue;
        }
        cerrarCodigo(i);
        trozos.push_back({clase, sql.mid(i, fin - i)});
        i = fin;
        inicioCodigo = fin;
    }
    cerrarCodigo(n);
    return trozos;
}

QString Unir(const std::vector<Trozo>& trozos) {
    QString s;
    for (const auto& t : trozos)
        s += t.texto;
    return s;
}

QString SoloCodigo(const QString& sql) {
    QString s;
    s.reserve(sql.size());
    for (const auto& t : Trocear(sql)) {
        if (t.clase == Trozo::Codigo) {
            s += t.texto;
        } else {
            // Keep the delimiters so that "= ''" and the like can still be seen.
            QString blanco(t.texto.size(), u' ');
            blanco[0] = t.texto[0];
            if (t.texto.size() > 1 && t.clase != Trozo::Comentario)
                blanco[blanco.size() - 1] = t.texto.back();
            if (t.clase == Trozo::Comentario) blanco[0] = u' ';
            s += blanco;
        }
    }
    return s;
}

namespace {

QString transformarCodigo(const QString& codigo, const std::function<QString(const QString&)>& f) {
    QString r;
    const qsizetype n = codigo.size();
    qsizetype i = 0;
    while (i < n) {
        if (!EsLetraPalabra(codigo[i])) {
            r += codigo[i++];
            continue;
        }
        qsizetype j = i;
        while (j < n && EsLetraPalabra(codigo[j]))
            ++j;
        r += f(codigo.mid(i, j - i));
        i = j;
    }
    return r;
}

// "[a]]b]" -> "a]b" and back.
QString nombreDelimitado(const Trozo& t, QChar cierre) {
    QString dentro = t.texto.mid(1);
    if (dentro.endsWith(cierre)) dentro.chop(1);
    return dentro.replace(QString(2, cierre), QString(cierre));
}

} // namespace

QString TransformarPalabras(const QString& sql, const std::function<QString(const QString&)>& f,
                            bool delimitados) {
    auto trozos = Trocear(sql);
    for (auto& t : trozos) {
        if (t.clase == Trozo::Codigo) {
            t.texto = transformarCodigo(t.texto, f);
        } else if (delimitados && (t.clase == Trozo::Corchetes || t.clase == Trozo::Comillas)) {
            const QChar apertura = t.texto[0];
            const QChar cierre = apertura == u'[' ? u']' : u'"';
            const QString nombre = nombreDelimitado(t, cierre);
            QString nuevo = f(nombre);
            if (nuevo != nombre)
                t.texto = apertura + nuevo.replace(QString(cierre), QString(2, cierre)) + cierre;
        }
    }
    return Unir(trozos);
}

bool AlgunaPalabra(const QString& sql, const std::function<bool(const QString&)>& f) {
    bool hallada = false;
    TransformarPalabras(sql, [&](const QString& palabra) {
        if (!hallada && f(palabra)) hallada = true;
        return palabra;
    });
    return hallada;
}

bool ContieneEnCodigo(const QString& sql, const QString& buscar) {
    return SoloCodigo(sql).contains(buscar, Qt::CaseInsensitive);
}

QString ReemplazarEnCodigo(const QString& sql, const QString& buscar, const QString& por) {
    auto trozos = Trocear(sql);
    for (auto& t : trozos)
        if (t.clase == Trozo::Codigo) t.texto.replace(buscar, por, Qt::CaseInsensitive);
    return Unir(trozos);
}

QString ReemplazarPatronEnCodigo(const QString& sql, const QString& patron, const QString& por) {
    const QRegularExpression re(patron, QRegularExpression::CaseInsensitiveOption);
    auto trozos = Trocear(sql);
    for (auto& t : trozos)
        if (t.clase == Trozo::Codigo) t.texto.replace(re, por);
    return Unir(trozos);
}

QStringList CortarLoteOracle(const QString& lote) {
    static const QString limite = QStringLiteral("(?<![\\w@#$.])");
    static const QString finPalabra = QStringLiteral("(?![\\w@#$])");
    QString s = lote;
    // Normalisation, in the code only: what Oracle has no use for, and the transaction words.
    s = ReemplazarPatronEnCodigo(
        s, limite + QStringLiteral("SET\\s+NOCOUNT\\s+(ON|OFF)") + finPalabra, QStringLiteral(" "));
    s = ReemplazarPatronEnCodigo(s, limite + QStringLiteral("GO") + finPalabra,
                                 QStringLiteral(" "));
    s = ReemplazarPatronEnCodigo(s, QStringLiteral("[\\r\\n]"), QStringLiteral(" "));
    s = ReemplazarPatronEnCodigo(s, limite + QStringLiteral("BEGIN\\s+TRANS(ACTION)?") + finPalabra,
                                 QStringLiteral("SET TRANSACTION"));
    s = ReemplazarPatronEnCodigo(s,
                                 limite + QStringLiteral("COMMIT\\s+TRANS(ACTION)?") + finPalabra,
                                 QStringLiteral("COMMIT"));
    s = ReemplazarPatronEnCodigo(s,
                                 limite + QStringLiteral("ROLLBACK\\s+TRANS(ACTION)?") + finPalabra,
                                 QStringLiteral("ROLLBACK"));

    // Cut where a keyword starts, as a whole word of the code.
    static const QRegularExpression corte(
        limite +
            QStringLiteral("(INSERT|DELETE|UPDATE|CREATE|DROP|ALTER|SET\\s+TRANSACTION|COMMIT|"
                           "ROLLBACK|IF\\s+NOT\\s+EXISTS?|IF\\s+EXISTS?|GRANT)") +
            finPalabra,
        QRegularExpression::CaseInsensitiveOption);
    const QString codigo = SoloCodigo(s);
    std::vector<qsizetype> inicios;
    for (auto it = corte.globalMatch(codigo); it.hasNext();)
        inicios.push_back(it.next().capturedStart());
    QStringList piezas;
    for (std::size_t k = 0; k < inicios.size(); ++k) {
        const qsizetype desde = inicios[k];
        const qsizetype hasta = k + 1 < inicios.size() ? inicios[k + 1] : s.size();
        const QString pieza = s.mid(desde, hasta - desde).trimmed();
        if (!pieza.isEmpty()) piezas << pieza;
    }
    return piezas;
}

} // namespace textosql
