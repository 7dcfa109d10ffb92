#pragma once
// Values of the formula language: null, number, text, date, date and time, logical. A
// compact variant, so that a million records fit in memory and copies stay cheap.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <variant>

namespace motor {

inline constexpr qint64 MsPorDia = 86400000;

// A date without time: its Julian day number.
struct Fecha {
    qint64 dia = 0;
    bool operator==(const Fecha&) const = default;
};
// A date with time, as milliseconds since the start of Julian day 0 (wall-clock time, no
// time zone: the database's values are taken as they are written).
struct FechaHora {
    qint64 ms = 0;
    qint64 Dia() const { return ms >= 0 ? ms / MsPorDia : -((-ms + MsPorDia - 1) / MsPorDia); }
    bool operator==(const FechaHora&) const = default;
};

class Valor {
public:
    // In the order of the alternatives of the variant.
    enum class Tipo : quint8 { Nulo, Numero, Texto, Fecha, FechaHora, Logico };

    Valor() = default;
    static Valor Numero(double n) { return Valor(Dato(std::in_place_index<1>, n)); }
    static Valor Texto(QString t) { return Valor(Dato(std::in_place_index<2>, std::move(t))); }
    static Valor DeFecha(qint64 dia) {
        return Valor(Dato(std::in_place_index<3>, motor::Fecha{dia}));
    }
    static Valor DeFecha(const QDate& d) { return DeFecha(d.toJulianDay()); }
    static Valor DeFechaHora(qint64 ms) {
        return Valor(Dato(std::in_place_index<4>, motor::FechaHora{ms}));
    }
    static Valor DeFechaHora(const QDateTime& dt);
    static Valor Logico(bool b) { return Valor(Dato(std::in_place_index<5>, b)); }

    // Null, QString, numbers, QDate, QDateTime and bool; any other kind is read as text.
    static Valor DesdeVariant(const QVariant& v);
    QVariant AVariant() const;

    Tipo tipo() const { return static_cast<Tipo>(dato_.index()); }
    bool EsNulo() const { return dato_.index() == 0; }
    bool EsNumero() const { return dato_.index() == 1; }
    bool EsTexto() const { return dato_.index() == 2; }
    bool EsFecha() const { return dato_.index() == 3 || dato_.index() == 4; }
    bool EsLogico() const { return dato_.index() == 5; }

    double numero() const { return *std::get_if<1>(&dato_); }
    const QString& texto() const { return *std::get_if<2>(&dato_); }
    // The day of a date or of a date and time.
    qint64 dia() const {
        return dato_.index() == 3 ? std::get_if<3>(&dato_)->dia : std::get_if<4>(&dato_)->Dia();
    }
    // Milliseconds of a date or of a date and time (a date is its midnight).
    qint64 ms() const {
        return dato_.index() == 3 ? std::get_if<3>(&dato_)->dia * MsPorDia
                                  : std::get_if<4>(&dato_)->ms;
    }
    bool logico() const { return *std::get_if<5>(&dato_); }

    bool operator==(const Valor& otro) const = default;

private:
    using Dato =
        std::variant<std::monostate, double, QString, motor::Fecha, motor::FechaHora, bool>;
    explicit Valor(Dato d) : dato_(std::move(d)) {}
    Dato dato_;
};

// Name of a type in messages ("un número", "un texto", ...).
QString NombreTipo(Valor::Tipo tipo);

// A number as "&" writes it: no needless decimals ("3", "2.5", "-0.25"), "." as decimal
// mark whatever the locale.
QString TextoDeNumero(double n);
// Any value as "&" writes it: dates as dd/MM/yyyy (with " HH:mm:ss" when there is a time),
// logical values as True/False, null as "".
QString TextoDeValor(const Valor& v);

// Blanks (U+0020 only) removed from the left, the right or both ends.
QStringView SinBlancosIzquierda(QStringView t);
QStringView SinBlancosDerecha(QStringView t);
QStringView SinBlancos(QStringView t);

// Text order as the suite's database compares (util::CompararTextoSuite). Negative, zero or
// positive.
int CompararTexto(QStringView a, QStringView b);

// `texto` LIKE `patron`: "*" any run of characters, "?" exactly one; letter case ignored
// (as the store's LIKE: util::SinMayusculas); the whole text must match.
bool CoincidePatron(QStringView texto, QStringView patron);

// A text read as a date for comparing with a date: "m/yyyy" (a whole month), "d/m/yyyy"
// or ISO "yyyy-mm-dd[ hh:mm[:ss]]". Returns false for anything else.
struct FechaDeTexto {
    enum class Clase { Mes, Dia, Momento } clase = Clase::Dia;
    int anio = 0, mes = 0; // Mes
    qint64 dia = 0;        // Dia
    qint64 ms = 0;         // Momento
};
bool LeerFechaDeTexto(QStringView texto, FechaDeTexto& salida);

} // namespace motor
