#pragma once
// The demo company database: writes into <carpeta>/datos/ the company database (<nombre>.sqlite)
// and the statistics database (ZR_MIRADORES_KX.sqlite) of the embedded store, with the suite's
// tables, views, restricted views and statistics procedures, and two years of purchases of
// an Argentine trading company. Everything is generated in SQL inside one transaction.
#include <QDate>
#include <QString>

namespace demo {

// The statistics database; its name is also its login.
inline constexpr const char* BaseEstadisticas = "ZR_MIRADORES_KX";

// The version of what the generator writes, kept in both databases (SQLite's user_version).
// Raised with every change to the scripts or the content, so that a program folder holding
// databases of an older build gets new ones.
inline constexpr int VersionDemo = 2;

// Application users of the demo company (passwords stored with Encriptar).
inline constexpr const char* UsuarioAdministrador = "ADMIN";
inline constexpr const char* ClaveAdministrador = "admin123";
inline constexpr const char* UsuarioRestringido = "OPERADOR";
inline constexpr const char* ClaveRestringido = "operador123";

struct OpcionesDemo {
    // Size: `escala` 1 gives 200 articles and about 10,000 purchase lines; every unit more adds
    // as much again (100 gives 20,000 articles and 1,000,000 lines).
    int escala = 1;
    // Name of the company database (letters, digits and "_" only).
    QString nombreEmpresa = QStringLiteral("DEMO");
    // Last day of the two years of purchases; null means today (plataforma::Hoy()).
    QDate hasta;
};

struct ResumenDemo {
    qint64 articulos = 0;
    qint64 proveedores = 0;
    qint64 clientes = 0;
    qint64 comprobantes = 0;
    qint64 renglones = 0;
    QDate desde;
    QDate hasta;
};

// Articles and purchase lines that a scale gives.
qint64 ArticulosDeEscala(int escala);
qint64 RenglonesDeEscala(int escala);

// Writes both databases, replacing files of the same names. On failure returns false with
// the reason in `error` and leaves any earlier files as they were.
bool CrearDemo(const QString& carpeta, const OpcionesDemo& opciones, QString* error,
               ResumenDemo* resumen = nullptr);
bool CrearDemo(const QString& carpeta, int escala, QString* error,
               const QString& nombreEmpresa = QStringLiteral("DEMO"));

// The version written into a demo database file; 0 for a file that is missing, that is not a
// database, or that was written before versions were kept.
int VersionDeBase(const QString& ruta);
// True when both databases of the company named are in <carpeta>/datos/, of VersionDemo or
// later.
bool DemoVigente(const QString& carpeta, const QString& nombreEmpresa = QStringLiteral("DEMO"));
// Writes both databases, as CrearDemo, only when DemoVigente says otherwise; `creada` tells
// which happened.
bool CrearDemoSiHaceFalta(const QString& carpeta, const OpcionesDemo& opciones, QString* error,
                          bool* creada = nullptr, ResumenDemo* resumen = nullptr);

} // namespace demo
