#pragma once
// The back ends behind ado::Connection: one per kind of database. Private to this library.
#include "platform/ado/Ado.h"

#include <QMap>
#include <QString>
#include <memory>

namespace ado {

// What one Execute produced: the rows of the last statement that returned a result set.
struct Resultado {
    bool conFilas = false;
    QVector<Recordset::Columna> columnas;
    QVector<QVector<QVariant>> filas;
};

struct InfoTabla {
    QString nombre;
    QString tipo; // "TABLE", "VIEW" or "SYSTEM TABLE"
};

struct InfoColumna {
    QString nombre;
    int tipo = adVariant;
    long tamano = -1; // characters for text columns, -1 otherwise
    bool nulable = true;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual QString Tipo() const = 0;
    virtual Resultado Ejecutar(const QString& texto, long* afectados) = 0;
    // One statement whose "?" markers take `parametros` in order; values are never written
    // into the text.
    virtual Resultado EjecutarConParametros(const QString& texto, const QVariantList& parametros,
                                            long* afectados) = 0;
    // As EjecutarConParametros, each row handed to `fila` instead of kept; a back end that
    // cannot read rows one by one reads them whole first.
    virtual void RecorrerConParametros(const QString& texto, const QVariantList& parametros,
                                       const Command::ReceptorFila& fila) {
        const Resultado r = EjecutarConParametros(texto, parametros, nullptr);
        for (const auto& f : r.filas)
            fila(f);
    }
    // Transaction level after the call; Confirmar/Deshacer fail when none is active.
    virtual long Comenzar() = 0;
    virtual void Confirmar() = 0;
    virtual void Deshacer() = 0;
    virtual QVector<InfoTabla> Tablas() = 0;
    virtual QVector<InfoColumna> Columnas(const QString& tabla) = 0;
    virtual QString BaseActual() const = 0;
    virtual void CambiarBase(const QString& nombre) = 0;
    virtual void FijarTiempoEspera(long segundos) = 0;
    // One statement with "?" placeholders and their values in order; the rows it changed.
    virtual long EjecutarConValores(const QString& texto, const QVariantList& valores) = 0;
    // The table's primary-key columns in key order; empty when it has none.
    virtual QStringList ColumnasClave(const QString& tabla) = 0;
};

// Values of the connection string and of Open that choose and configure a back end.
struct DatosConexion {
    QMap<QString, QString> claves; // AnalizarCadenaConexion of the string
    QString usuario;
    QString clave;
    long tiempoEspera = 30;
};

// Chooses the back end from the connection string and opens it; throws plataforma::ErrorVB.
std::unique_ptr<Backend> AbrirBackend(const DatosConexion& datos);
std::unique_ptr<Backend> AbrirEmbebido(const QString& archivo, const QString& nombreBase,
                                       bool esJet, long tiempoEspera);
std::unique_ptr<Backend> AbrirOdbc(const QString& cadenaOdbc, const QString& tipo,
                                   const QString& nombreBase, long tiempoEspera);
// True when unixODBC knows a data source of this name.
bool ExisteOrigenOdbc(const QString& nombre);

// Provider errors: the ADO number that goes with a SQL Server native number, and the
// exception a back end throws, with the ADO number, native number and SQLSTATE.
long NumeroAdoDeNativo(long nativo);
QString SqlStateDeNativo(long nativo);
plataforma::ErrorVB ErrorProveedor(const QString& fuente, long nativo, const QString& descripcion,
                                   QString sqlState = QString(), long numero = 0);
// Source text of the provider errors of each back end.
QString FuenteEmbebido();
QString FuenteOdbc();

// Unique name for a QSqlDatabase connection.
QString NuevoNombreConexion();

} // namespace ado
