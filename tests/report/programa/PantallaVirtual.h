#pragma once
// A private X display (Xvfb) and the keyboard and mouse of a user on it (xdotool), for tests
// that drive the built program. Everything started here is ended when its owner goes out of
// scope, whatever way the test ends.
#include <QDeadlineTimer>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <optional>

namespace pruebas {

// Ends a process it owns: politely first, then for good.
inline void Terminar(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// Polls `condicion` until it holds or `ms` pass; true when it held.
inline bool Esperar(const std::function<bool()>& condicion, int ms) {
    const QDeadlineTimer limite(ms);
    while (!condicion()) {
        if (limite.hasExpired()) return false;
        QThread::msleep(100);
    }
    return true;
}

class PantallaVirtual {
public:
    // Whether the tools are installed (packages xvfb and xdotool).
    static bool Disponible() {
        return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }

    // Starts a 1366x768 screen on a display number the server picks free itself.
    PantallaVirtual() {
        xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1366x768x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(5000)) return;
        QByteArray salida;
        Esperar(
            [&] {
                xvfb_.waitForReadyRead(100);
                salida += xvfb_.readAllStandardOutput();
                return salida.contains('\n') || xvfb_.state() != QProcess::Running;
            },
            10000);
        bool ok = false;
        const int numero = salida.trimmed().toInt(&ok);
        if (ok && xvfb_.state() == QProcess::Running) display_ = QStringLiteral(":%1").arg(numero);
    }
    ~PantallaVirtual() { Terminar(xvfb_); }
    PantallaVirtual(const PantallaVirtual&) = delete;
    PantallaVirtual& operator=(const PantallaVirtual&) = delete;

    // ":N", or empty when the server did not start.
    const QString& Display() const { return display_; }
    QString ErrorServidor() { return QString::fromLocal8Bit(xvfb_.readAllStandardError()); }

    // Runs xdotool with the arguments; its output, or nothing when it failed or took too long.
    std::optional<QString> Xdotool(const QStringList& argumentos, int ms = 5000) const {
        QProcess p;
        auto entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("DISPLAY"), display_);
        p.setProcessEnvironment(entorno);
        p.start(QStringLiteral("xdotool"), argumentos);
        if (!p.waitForFinished(ms)) {
            Terminar(p);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The visible windows whose title matches the regular expression.
    QStringList Ventanas(const QString& titulo) const {
        const auto ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), titulo});
        return ids ? ids->split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

    // The first visible window with that title to appear within `ms`; empty when none did.
    QString EsperarVentana(const QString& titulo, int ms) const {
        QStringList ids;
        Esperar(
            [&] {
                ids = Ventanas(titulo);
                return !ids.isEmpty();
            },
            ms);
        return ids.value(0);
    }

    // Whether every visible window with that title is gone within `ms`.
    bool EsperarCierre(const QString& titulo, int ms) const {
        return Esperar([&] { return Ventanas(titulo).isEmpty(); }, ms);
    }

    // Width and height of a window.
    QSize Tamano(const QString& id) const {
        const auto salida =
            Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        QSize t;
        for (const QString& linea : salida.value_or(QString()).split(u'\n')) {
            if (linea.startsWith(QLatin1String("WIDTH="))) t.setWidth(linea.mid(6).toInt());
            if (linea.startsWith(QLatin1String("HEIGHT="))) t.setHeight(linea.mid(7).toInt());
        }
        return t;
    }

    // Gives the keyboard to a window, as a window manager does when a dialog over it closes.
    bool Enfocar(const QString& id) const {
        return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}).has_value();
    }

    // Key names as xdotool spells them ("Tab", "shift+Tab", "F7"), one after the other.
    bool Teclas(const QStringList& teclas) const {
        return Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                   QStringLiteral("40")} +
                       teclas)
            .has_value();
    }
    bool Escribir(const QString& texto) const {
        return Xdotool(
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), texto})
            .has_value();
    }
    // A left click at a point of a window.
    bool Clic(const QString& id, QPoint punto) const {
        return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                        QString::number(punto.x()), QString::number(punto.y()),
                        QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }

private:
    QProcess xvfb_;
    QString display_;
};

// `n` presses of the same key.
inline QStringList Veces(int n, const QString& tecla) {
    QStringList t;
    for (int i = 0; i < n; ++i)
        t << tecla;
    return t;
}

} // namespace pruebas
