#pragma once
// The one exception type of the program: an error as VB's Err object and ADO's Error
// object carry it. Errors raised anywhere travel as this and are caught before they can
// reach Qt's event loop.
#include <QString>
#include <exception>

namespace plataforma {

struct ErrorVB : std::exception {
    long Number = 0;
    QString Description;
    QString Source;
    QString SQLState;
    long NativeError = 0;

    ErrorVB() = default;
    ErrorVB(long numero, QString descripcion, QString origen = {}, QString sqlState = {},
            long nativo = 0)
        : Number(numero), Description(std::move(descripcion)), Source(std::move(origen)),
          SQLState(std::move(sqlState)), NativeError(nativo) {
        texto_ = Description.toUtf8();
    }
    const char* what() const noexcept override { return texto_.constData(); }

private:
    QByteArray texto_;
};

// VB run-time error numbers the system raises itself.
namespace ErroresVB {
constexpr long LlamadaInvalida = 5;   // invalid procedure call or argument
constexpr long Desbordamiento = 6;    // overflow
constexpr long TipoIncompatible = 13; // type mismatch
constexpr long ArchivoNoEncontrado = 53;
constexpr long RutaNoEncontrada = 76;
} // namespace ErroresVB

} // namespace plataforma
