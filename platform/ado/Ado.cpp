/*
 * Gives an ADO-like object model over pluggable backends. Connection parses the connection string,
 * picks and opens a Backend, runs statements through it, and turns each provider failure into a
 * thrown ErrorVB that it also records in its Errors collection. Recordset holds all rows of a
 * result in memory with a cursor position; changes are written back as INSERT, UPDATE or DELETE
 * statements with bound values on the table named in the source statement. Fields point back to
 * their Recordset to read the current row, so every copy re-links them. Connection tracks the
 * transaction depth and a lost-transaction state that blocks statements until the transaction is
 * ended, and counters can schedule failures for opens and statements.
 */
#include "platform/ado/Ado.h"
#include "platform/ado/Backend.h"
#include "platform/ado/Tokenizador.h"
#include "platform/ui/Sistema.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <exception>

namespace ado {

using plataforma::ErrorVB;

namespace {

// Built once and reused as the Source of connection errors.
const QString& fuenteConexion() {
    static const QString f = QStringLiteral("ADODB.Connection");
    return f;
}
const QString& fuenteRecordset() {
    static const QString f = QStringLiteral("ADODB.Recordset");
    return f;
}

// Always throws. Numbers without a message of their own, such as Errores::OperacionNoPermitida,
// get the generic text.
[[noreturn]] void lanzarAdo(long numero, const QString& fuente) {
    QString texto;
    switch (numero) {
    case Errores::ObjetoCerrado:
        texto = QStringLiteral("Operation is not allowed when the object is closed.");
        break;
    case Errores::ObjetoAbierto:
        texto = QStringLiteral("Operation is not allowed when the object is open.");
        break;
    case Errores::ConexionInvalida:
        texto = QStringLiteral("The connection cannot be used to perform this operation. It is "
                               "either closed or invalid in this context.");
        break;
    case Errores::ElementoNoEncontrado:
        texto = QStringLiteral("Item cannot be found in the collection corresponding to the "
                               "requested name or ordinal.");
        break;
    case Errores::BofEof:
        texto = QStringLiteral("Either BOF or EOF is True, or the current record has been "
                               "deleted. Requested operation requires a current record.");
        break;
    case Errores::NoSoportado:
        texto = QStringLiteral("Object or provider is not capable of performing requested "
                               "operation.");
        break;
    case Errores::FilaNoLocalizada:
        texto = QStringLiteral("Row cannot be located for updating. Some values may have been "
                               "changed since it was last read.");
        break;
    default:
        texto = QStringLiteral("Operation is not allowed in this context.");
    }
    throw ErrorVB(numero, texto, fuente);
}

// Database name as a file name of the embedded store: no folders, no hidden names.
bool nombreBaseValido(const QString& nombre) {
    // The name becomes part of a path, so empty names, a leading ".", path separators, ":" and
    // control characters are refused. "../x" and "a/b" both fail.
    if (nombre.isEmpty() || nombre.startsWith(u'.')) return false;
    for (QChar c : nombre)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// datos/<name>.sqlite, the name matched without regard to case as SQL Server does.
QString archivoEmbebido(const QString& nombre) {
    const QString carpeta =
        plataforma::AgregarBarra(plataforma::CarpetaPrograma()) + QStringLiteral("datos");
    const QString archivo = nombre + QStringLiteral(".sqlite");
    const QString exacto = carpeta + u'/' + archivo;
    // An exact file name wins. Otherwise the first entry of the folder's file list that matches
    // without regard to case is used, and an empty string means there is no such file.
    if (QFileInfo(exacto).isFile()) return exacto;
    const QStringList hallados = QDir(carpeta).entryList(QDir::Files);
    for (const QString& h : hallados)
        if (h.compare(archivo, Qt::CaseInsensitive) == 0) return carpeta + u'/' + h;
    return QString();
}

ErrorVB errorBaseNoDisponible(const QString& nombre) {
    return ErrorProveedor(FuenteEmbebido(), Nativos::BaseNoDisponible,
                          QStringLiteral("Cannot open database \"%1\" requested by the login. "
                                         "The login failed.")
                              .arg(nombre),
                          QStringLiteral("42000"), Errores::E_FAIL);
}

// A restriction that is missing, null or empty matches anything. Otherwise its trimmed text must
// equal valor without regard to case, and valor itself is not trimmed.
bool coincide(const QVariantList& restricciones, int i, const QString& valor) {
    if (i >= restricciones.size()) return true;
    const QVariant& r = restricciones[i];
    if (r.isNull()) return true;
    const QString texto = r.toString();
    return texto.isEmpty() || texto.trimmed().compare(valor, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- Provider errors ---------------------------------------------------------------------

long NumeroAdoDeNativo(long nativo) {
    // Native codes not listed here map to E_FAIL.
    switch (nativo) {
    case Nativos::ClaveDuplicada:
    case Nativos::FilaDuplicada:
    case Nativos::Restriccion:
    case Nativos::NuloNoPermitido:
        return Errores::ViolacionIntegridad;
    case Nativos::ObjetoDesconocido:
        return Errores::TablaNoExiste;
    case Nativos::ColumnaDesconocida:
    case Nativos::Sintaxis:
    case Nativos::ProcedimientoDesconocido:
    case Nativos::PalabraReservada:
    case Nativos::FuncionDesconocida:
    case Nativos::ColumnaAmbigua:
    case Nativos::ConversionFallida:
    case Nativos::ObjetoExistente:
    case Nativos::ConfirmarSinComenzar:
    case Nativos::DeshacerSinComenzar:
        return Errores::ErroresEnComando;
    case Nativos::Truncamiento:
        return Errores::DatosDesbordados;
    default:
        return Errores::E_FAIL;
    }
}

// Native codes not listed here map to "HY000".
QString SqlStateDeNativo(long nativo) {
    switch (nativo) {
    case Nativos::ClaveDuplicada:
    case Nativos::FilaDuplicada:
    case Nativos::Restriccion:
    case Nativos::NuloNoPermitido:
        return QStringLiteral("23000");
    case Nativos::ObjetoDesconocido:
        return QStringLiteral("42S02");
    case Nativos::ColumnaDesconocida:
        return QStringLiteral("42S22");
    case Nativos::ObjetoExistente:
        return QStringLiteral("42S01");
    case Nativos::Sintaxis:
    case Nativos::ProcedimientoDesconocido:
    case Nativos::BaseNoDisponible:
    case Nativos::PalabraReservada:
    case Nativos::FuncionDesconocida:
    case Nativos::ColumnaAmbigua:
    case Nativos::BaseDesconocida:
        return QStringLiteral("42000");
    case Nativos::Truncamiento:
        return QStringLiteral("22001");
    case Nativos::ConversionFallida:
        return QStringLiteral("22018");
    case Nativos::ConexionPerdida:
        return QStringLiteral("08S01");
    case Nativos::ConfirmarSinComenzar:
    case Nativos::DeshacerSinComenzar:
        return QStringLiteral("25000");
    default:
        return QStringLiteral("HY000");
    }
}

ErrorVB ErrorProveedor(const QString& fuente, long nativo, const QString& descripcion,
                       QString sqlState, long numero) {
    // An empty SQLSTATE and a zero number are both derived from the native code. A caller can
    // still force either one.
    if (sqlState.isEmpty()) sqlState = SqlStateDeNativo(nativo);
    if (numero == 0) numero = NumeroAdoDeNativo(nativo);
    return ErrorVB(numero, descripcion, fuente, sqlState, nativo);
}

QString FuenteEmbebido() {
    return QStringLiteral("Proveedor de datos RP (almacén local)");
}
QString FuenteOdbc() {
    return QStringLiteral("Proveedor de datos RP (ODBC)");
}

QString NuevoNombreConexion() {
    // A process-wide atomic counter, so names stay distinct across threads. The first name is
    // "rp_ado_1".
    static std::atomic<quint64> contador{0};
    return QStringLiteral("rp_ado_%1").arg(++contador);
}

// The order of the tests decides the backend: a JET provider, then Oracle (provider containing
// "ORA" or a server containing "#"), then ODBC (MSDASQL, or no provider with DRIVER or DSN), then
// "(local)" as an embedded file, and otherwise SQL Server. Keys are looked up in upper case, as
// written here.
std::unique_ptr<Backend> AbrirBackend(const DatosConexion& d) {
    // Returns the value of the first listed key that is present, even when that value is empty.
    auto valor = [&](std::initializer_list<const char*> claves) {
        for (const char* c : claves) {
            auto it = d.claves.constFind(QString::fromLatin1(c));
            if (it != d.claves.constEnd()) return it.value();
        }
        return QString();
    };
    const QString proveedor = valor({"PROVIDER"});
    const QString servidor = valor({"SERVER", "DATA SOURCE", "ADDRESS", "ADDR"}).trimmed();
    const QString base = valor({"DATABASE", "INITIAL CATALOG"}).trimmed();
    // User and password given to Open take priority over those in the string.
    const QString usuario = !d.usuario.isEmpty() ? d.usuario : valor({"UID", "USER ID", "USER"});
    const QString clave = !d.clave.isEmpty() ? d.clave : valor({"PWD", "PASSWORD"});
    auto credenciales = [&] {
        QString c;
        if (!usuario.isEmpty()) c += QStringLiteral(";UID=") + ValorOdbc(usuario);
        if (!clave.isEmpty()) c += QStringLiteral(";PWD=") + ValorOdbc(clave);
        return c;
    };

    if (proveedor.contains(QLatin1String("JET"), Qt::CaseInsensitive)) {
        const QString archivo = valor({"DATA SOURCE"}).trimmed();
        return AbrirEmbebido(archivo, QFileInfo(archivo).completeBaseName(), true, d.tiempoEspera);
    }
    if (proveedor.contains(QLatin1String("ORA"), Qt::CaseInsensitive) || servidor.contains(u'#')) {
        // Oracle: a data source named after the database where the user installed a driver.
        QString origen = valor({"DATA SOURCE"}).trimmed();
        // When DATA SOURCE is blank or holds "#", the database name is used as the data source
        // name.
        if (origen.isEmpty() || origen.contains(u'#')) origen = base;
        return AbrirOdbc(QStringLiteral("DSN=") + ValorOdbc(origen) + credenciales(),
                         QStringLiteral("oracle"), origen, d.tiempoEspera);
    }
    if (proveedor.compare(QLatin1String("MSDASQL"), Qt::CaseInsensitive) == 0 ||
        (proveedor.isEmpty() && (d.claves.contains(QStringLiteral("DRIVER")) ||
                                 d.claves.contains(QStringLiteral("DSN"))))) {
        // OLE DB's provider for ODBC: the other keys are the ODBC string itself.
        QStringList partes;
        // Every key except the provider and the credentials is passed on, in the map's order.
        // Credentials are added once at the end. The exclusion list is matched exactly, with case.
        for (auto it = d.claves.constBegin(); it != d.claves.constEnd(); ++it) {
            static const QStringList fuera = {"PROVIDER", "UID", "PWD", "USER ID", "PASSWORD"};
            if (fuera.contains(it.key())) continue;
            partes << it.key() + u'=' + ValorOdbc(it.value());
        }
        return AbrirOdbc(partes.join(u';') + credenciales(), QStringLiteral("odbc"), base,
                         d.tiempoEspera);
    }
    if (servidor.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0) {
        // An invalid name and a missing file give the same "cannot open database" error.
        if (!nombreBaseValido(base)) throw errorBaseNoDisponible(base);
        const QString archivo = archivoEmbebido(base);
        if (archivo.isEmpty()) throw errorBaseNoDisponible(base);
        return AbrirEmbebido(archivo, base, false, d.tiempoEspera);
    }
    // SQL Server: a data source of that name, else FreeTDS straight to the server.
    QString cadena;
    if (ExisteOrigenOdbc(servidor)) {
        cadena = QStringLiteral("DSN=") + ValorOdbc(servidor);
        if (!base.isEmpty()) cadena += QStringLiteral(";DATABASE=") + ValorOdbc(base);
    } else {
        QString host = servidor;
        QString puerto;
        // The port follows the last ":" or ",". "srv,1500" gives host "srv" and port 1500, and
        // "srv\INST,1500" keeps "srv\INST" as the host. A separator at index 0 is not taken.
        const qsizetype sep = std::max(servidor.lastIndexOf(u':'), servidor.lastIndexOf(u','));
        if (sep > 0) {
            host = servidor.left(sep).trimmed();
            puerto = servidor.mid(sep + 1).trimmed();
        } else if (!servidor.contains(u'\\')) {
            // A plain "srv" gets port 1433, while "srv\INST" gets no port.
            puerto = QStringLiteral("1433"); // a named instance finds its own port
        }
        cadena = QStringLiteral("DRIVER={FreeTDS};SERVER=") + ValorOdbc(host);
        if (!puerto.isEmpty()) cadena += QStringLiteral(";PORT=") + ValorOdbc(puerto);
        if (!base.isEmpty()) cadena += QStringLiteral(";DATABASE=") + ValorOdbc(base);
        cadena += QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    }
    return AbrirOdbc(cadena + credenciales(), QStringLiteral("odbc"), base, d.tiempoEspera);
}

// ---- Errors ------------------------------------------------------------------------------

const Error& Errors::Item(int indice) const {
    // An index outside 0..Count()-1 throws ElementoNoEncontrado.
    if (indice < 0 || indice >= Count())
        lanzarAdo(Errores::ElementoNoEncontrado, QStringLiteral("ADODB.Errors"));
    return items_[std::size_t(indice)];
}

// ---- Fields ------------------------------------------------------------------------------

QVariant Field::Value() const {
    // Reads the row at the cursor, so it throws when the row was deleted or the cursor is at BOF
    // or EOF.
    rs_->requerirFila();
    return rs_->filas_[rs_->pos_][indice_];
}

const Field& Fields::Item(int indice) const {
    if (indice < 0 || indice >= Count())
        lanzarAdo(Errores::ElementoNoEncontrado, QStringLiteral("ADODB.Fields"));
    return items_[std::size_t(indice)];
}

const Field& Fields::Item(const QString& nombre) const {
    // The name is trimmed and compared without regard to case. The first match wins.
    const QString buscado = nombre.trimmed();
    for (const Field& f : items_)
        if (f.nombre_.compare(buscado, Qt::CaseInsensitive) == 0) return f;
    lanzarAdo(Errores::ElementoNoEncontrado, QStringLiteral("ADODB.Fields"));
}

// ---- Recordset ---------------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

// The copied Fields still point at the other recordset until enlazarCampos makes them point here.
Recordset::Recordset(const Recordset& otro)
    : abierto_(otro.abierto_), filas_(otro.filas_), fields_(otro.fields_), pos_(otro.pos_),
      cursorType_(otro.cursorType_), lockType_(otro.lockType_), origen_(otro.origen_),
      conexion_(otro.conexion_), editMode_(otro.editMode_), original_(otro.original_),
      asignados_(otro.asignados_), borrada_(otro.borrada_) {
    enlazarCampos();
}

Recordset& Recordset::operator=(const Recordset& otro) {
    if (this != &otro) {
        abierto_ = otro.abierto_;
        filas_ = otro.filas_;
        fields_ = otro.fields_;
        pos_ = otro.pos_;
        cursorType_ = otro.cursorType_;
        lockType_ = otro.lockType_;
        origen_ = otro.origen_;
        conexion_ = otro.conexion_;
        editMode_ = otro.editMode_;
        original_ = otro.original_;
        asignados_ = otro.asignados_;
        borrada_ = otro.borrada_;
        // Re-linking is needed after every assignment, for the same reason as in the copy
        // constructor.
        enlazarCampos();
    }
    return *this;
}

void Recordset::enlazarCampos() {
    for (Field& f : fields_.items_)
        f.rs_ = this;
}

// options is ignored. The lock defaults to read-only, which makes every change through this
// recordset fail in requerirActualizable. Cursor and lock are set only after the statement ran
// without throwing.
void Recordset::Open(const QString& origen, const ConnectionPtr& conexion, long cursorType,
                     long lockType, long options) {
    Q_UNUSED(options);
    if (abierto_) lanzarAdo(Errores::ObjetoAbierto, fuenteRecordset());
    if (!conexion || conexion->State() != adStateOpen)
        lanzarAdo(Errores::ConexionInvalida, fuenteRecordset());
    conexion->ejecutarEn(*this, origen, nullptr);
    // A statement without rows leaves the recordset closed, as ADO does.
    cursorType_ = cursorType == adOpenUnspecified ? long(adOpenForwardOnly) : cursorType;
    lockType_ = lockType == adLockUnspecified ? long(adLockReadOnly) : lockType;
}

// Builds one Field per column with its index, puts the cursor on the first row and clears any
// edit. origen_ and conexion_ are not set here; the callers set them.
void Recordset::Cargar(QVector<Columna> columnas, QVector<QVector<QVariant>> filas) {
    fields_.items_.clear();
    fields_.items_.reserve(std::size_t(columnas.size()));
    for (int i = 0; i < columnas.size(); ++i) {
        Field f;
        f.rs_ = this;
        f.indice_ = i;
        f.nombre_ = columnas[i].nombre;
        f.tipo_ = columnas[i].tipo;
        f.tamano_ = columnas[i].tamano;
        fields_.items_.push_back(std::move(f));
    }
    filas_ = std::move(filas);
    pos_ = 0;
    abierto_ = true;
    editMode_ = adEditNone;
    original_.clear();
    asignados_.clear();
    borrada_ = false;
}

// Closing refuses while an edit or an add is pending. The lock type, source and connection are
// kept.
void Recordset::Close() {
    requerirAbierto();
    if (editMode_ != adEditNone) lanzarAdo(Errores::OperacionNoPermitida, fuenteRecordset());
    abierto_ = false;
    borrada_ = false;
    filas_.clear();
    fields_.items_.clear();
    pos_ = 0;
}

int Recordset::State() const {
    return abierto_ ? adStateOpen : adStateClosed;
}

void Recordset::requerirAbierto() const {
    if (!abierto_) lanzarAdo(Errores::ObjetoCerrado, fuenteRecordset());
}

// A current row needs an open recordset, no pending delete and a position inside the rows.
void Recordset::requerirFila() const {
    requerirAbierto();
    if (borrada_ || pos_ < 0 || pos_ >= filas_.size())
        lanzarAdo(Errores::BofEof, fuenteRecordset());
}

bool Recordset::BOF() const {
    requerirAbierto();
    // MovePrevious can take the position to -1, which is the only way BOF is reached on a
    // non-empty set.
    return filas_.isEmpty() || pos_ < 0;
}

bool Recordset::EOF_() const {
    requerirAbierto();
    return filas_.isEmpty() || pos_ >= filas_.size();
}

void Recordset::MoveFirst() {
    requerirAbierto();
    // Each move first writes any pending edit through Update, which may throw before the cursor
    // moves.
    actualizarAntesDeMover();
    if (filas_.isEmpty()) lanzarAdo(Errores::BofEof, fuenteRecordset());
    borrada_ = false;
    pos_ = 0;
}

void Recordset::MoveNext() {
    requerirAbierto();
    actualizarAntesDeMover();
    if (borrada_) {
        // The deleted row's place is already held by the row that followed it.
        borrada_ = false;
        return;
    }
    // Stepping from the last row puts the position at the row count, which is EOF. One more step
    // throws.
    if (EOF_()) lanzarAdo(Errores::BofEof, fuenteRecordset());
    ++pos_;
}

void Recordset::MovePrevious() {
    requerirAbierto();
    actualizarAntesDeMover();
    // After a Delete, the previous row is the one before the deleted row's old place.
    borrada_ = false;
    if (BOF()) lanzarAdo(Errores::BofEof, fuenteRecordset());
    --pos_;
}

void Recordset::MoveLast() {
    requerirAbierto();
    actualizarAntesDeMover();
    if (filas_.isEmpty()) lanzarAdo(Errores::BofEof, fuenteRecordset());
    borrada_ = false;
    pos_ = filas_.size() - 1;
}

long Recordset::RecordCount() const {
    requerirAbierto();
    // Counts every row held, including rows added through AddNew.
    return filas_.size();
}

long Recordset::AbsolutePosition() const {
    requerirAbierto();
    if (BOF()) return adPosBOF;
    if (EOF_()) return adPosEOF;
    // The position is 1-based here, while pos_ is 0-based.
    return pos_ + 1;
}

Fields& Recordset::GetFields() {
    return fields_;
}
const Fields& Recordset::GetFields() const {
    return fields_;
}

QVariant Recordset::operator[](const QString& nombre) const {
    requerirAbierto();
    return fields_.Item(nombre).Value();
}

QVariant Recordset::operator[](int indice) const {
    requerirAbierto();
    return fields_.Item(indice).Value();
}

// Returns the rows column by column, indexed as resultado[column][row]. A negative count takes
// every remaining row. With 5 rows at position 3, GetRows(10) returns 2 rows and leaves the cursor
// at EOF.
QVector<QVector<QVariant>> Recordset::GetRows(long filas) {
    requerirFila();
    const long disponibles = long(filas_.size()) - pos_;
    const long cuantas = filas < 0 ? disponibles : std::min(filas, disponibles);
    QVector<QVector<QVariant>> resultado(fields_.Count());
    for (int c = 0; c < fields_.Count(); ++c) {
        resultado[c].reserve(cuantas);
        for (long f = 0; f < cuantas; ++f)
            resultado[c].push_back(filas_[pos_ + f][c]);
    }
    pos_ += cuantas;
    return resultado;
}

// ---- Changes through the recordset -------------------------------------------------------

namespace {

// A table or column name written into a change statement: letters, digits, "_", "@", "#"
// and "$" only, so that nothing read from a statement or a result can change the text.
bool nombreSimple(const QString& nombre) {
    // At most 128 characters and no leading digit. isLetterOrNumber also admits non-ASCII letters.
    // No '"' can pass, so the quotes that citado adds cannot be closed from inside the name.
    if (nombre.isEmpty() || nombre.size() > 128 || nombre.front().isDigit()) return false;
    for (QChar c : nombre)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'))
            return false;
    return true;
}

// Each caller here checks the name with nombreSimple before quoting it.
QString citado(const QString& nombre) {
    return u'"' + nombre + u'"';
}

// Null as the provider binds it: a null text rather than an untyped value.
QVariant valorEnlazado(const QVariant& v) {
    // Used only for the values of the assigned columns. Null keys in the row condition become IS
    // NULL instead.
    if (!v.isValid() || v.isNull()) return QVariant(QMetaType(QMetaType::QString));
    return v;
}

} // namespace

void Recordset::requerirActualizable() const {
    requerirAbierto();
    // A read-only lock, or a recordset that no statement filled, cannot write changes.
    if (lockType_ == adLockReadOnly || !conexion_)
        throw plataforma::ErrorVB(Errores::NoSoportado,
                                  QStringLiteral("Current Recordset does not support updating. "
                                                 "This may be a limitation of the provider, or "
                                                 "of the selected locktype."),
                                  fuenteRecordset());
}

// Finds the first top-level FROM and takes the last part of the dotted name after it. It then
// scans the rest at depth 0 for a comma or JOIN, stopping at WHERE, ORDER or GROUP. "SELECT * FROM
// dbo.[Clientes] WHERE x=1" gives the name that ValorNombre reads from "[Clientes]". A missing
// FROM, a second table or a name that fails nombreSimple throws NoSoportado.
QString Recordset::tablaActualizable() const {
    using namespace dialecto;
    const std::vector<Token> tokens = Tokenizar(origen_);
    const QStringView texto(origen_);
    int nivel = 0;
    std::size_t i = 0;
    for (; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.tipo == TipoToken::ParenAbre) ++nivel;
        if (t.tipo == TipoToken::ParenCierra) --nivel;
        if (nivel == 0 && t.tipo == TipoToken::Palabra && t.clave == Clave::From) break;
    }
    auto saltarEspacios = [&](std::size_t k) {
        while (k < tokens.size() &&
               (tokens[k].tipo == TipoToken::Espacio || tokens[k].tipo == TipoToken::Comentario))
            ++k;
        return k;
    };
    QString nombre;
    std::size_t k = saltarEspacios(i + 1);
    // owner.table or [owner].[table]: the last part names the table.
    while (k < tokens.size()) {
        const Token& t = tokens[k];
        // An alias after the name, as in "FROM T a", ends this loop and is not a second table.
        if (t.tipo == TipoToken::Palabra && !EsReservada(t.clave))
            nombre = texto.mid(t.inicio, t.largo).toString();
        else if (t.tipo == TipoToken::NombreCorchete || t.tipo == TipoToken::NombreCitado)
            nombre = ValorNombre(texto, t);
        else
            break;
        const std::size_t sig = k + 1;
        if (sig < tokens.size() && tokens[sig].tipo == TipoToken::Punto) {
            k = sig + 1;
            continue;
        }
        k = sig;
        break;
    }
    // A second table (a comma or a join after the first) leaves no single table to write.
    bool unica = !nombre.isEmpty();
    // nivel carries on from the first loop, where it was 0 at FROM.
    for (std::size_t j = k; unica && j < tokens.size(); ++j) {
        const Token& t = tokens[j];
        if (t.tipo == TipoToken::ParenAbre) ++nivel;
        if (t.tipo == TipoToken::ParenCierra) --nivel;
        if (nivel != 0) continue;
        if (t.tipo == TipoToken::Coma || (t.tipo == TipoToken::Palabra && t.clave == Clave::Join))
            unica = false;
        if (t.tipo == TipoToken::Palabra &&
            (t.clave == Clave::Where || t.clave == Clave::Order || t.clave == Clave::Group))
            break;
    }
    if (!unica || !nombreSimple(nombre)) lanzarAdo(Errores::NoSoportado, fuenteRecordset());
    return nombre;
}

// Builds the WHERE text that identifies one row. It uses the table's key columns when all of them
// were read, and otherwise every column. Each non-null value is appended to valores after any
// values already there. With key ["Id"] and Id 7 it gives "\"Id\" = ?" and appends 7.
QString Recordset::condicionFila(const QVector<QVariant>& fila, QVariantList& valores) const {
    const QString tabla = tablaActualizable();
    QStringList clave = conexion_->columnasClave(tabla);
    QVector<int> indices;
    for (const QString& c : clave) {
        // When a column name appears twice, the later one is used.
        int hallado = -1;
        for (int j = 0; j < fields_.Count(); ++j)
            if (fields_.items_[std::size_t(j)].nombre_.compare(c, Qt::CaseInsensitive) == 0)
                hallado = j;
        if (hallado < 0) {
            // The key is not among the columns read: fall back on every column.
            indices.clear();
            break;
        }
        indices.push_back(hallado);
    }
    if (indices.isEmpty())
        for (int j = 0; j < fields_.Count(); ++j)
            indices.push_back(j);
    QStringList partes;
    for (int j : indices) {
        const QString& nombre = fields_.items_[std::size_t(j)].nombre_;
        if (!nombreSimple(nombre)) lanzarAdo(Errores::NoSoportado, fuenteRecordset());
        const QVariant& v = fila[j];
        if (!v.isValid() || v.isNull()) {
            partes << citado(nombre) + QStringLiteral(" IS NULL");
        } else {
            partes << citado(nombre) + QStringLiteral(" = ?");
            valores << v;
        }
    }
    return partes.join(QStringLiteral(" AND "));
}

// A pending edit is written first. The new blank row is appended and the cursor put on it, with no
// column marked as assigned.
void Recordset::AddNew() {
    requerirActualizable();
    actualizarAntesDeMover();
    filas_.push_back(QVector<QVariant>(fields_.Count()));
    pos_ = filas_.size() - 1;
    borrada_ = false;
    asignados_ = QVector<bool>(fields_.Count(), false);
    original_.clear();
    editMode_ = adEditAdd;
}

void Recordset::SetValue(const QString& campo, const QVariant& valor) {
    requerirActualizable();
    const Field& f = fields_.Item(campo);
    // The first assignment on an existing row saves the row as it was read. That copy identifies
    // the row in the UPDATE or DELETE. During an add, editMode_ is already adEditAdd, so nothing
    // is saved.
    if (editMode_ == adEditNone) {
        requerirFila();
        original_ = filas_[pos_];
        asignados_ = QVector<bool>(fields_.Count(), false);
        editMode_ = adEditInProgress;
    }
    filas_[pos_][f.indice_] = valor;
    asignados_[f.indice_] = true;
}

// Writes only the columns assigned since the edit began. The SET values are bound first and the
// row condition's values after them, matching the order of the "?" marks.
void Recordset::Update() {
    requerirActualizable();
    if (editMode_ == adEditNone) return;
    const QString tabla = tablaActualizable();
    QStringList columnas;
    QVariantList valores;
    const QVector<QVariant>& fila = filas_[pos_];
    for (int j = 0; j < fields_.Count(); ++j) {
        if (!asignados_[j]) continue;
        const QString& nombre = fields_.items_[std::size_t(j)].nombre_;
        if (!nombreSimple(nombre)) lanzarAdo(Errores::NoSoportado, fuenteRecordset());
        columnas << citado(nombre);
        valores << valorEnlazado(fila[j]);
    }
    if (editMode_ == adEditAdd) {
        QString texto;
        if (columnas.isEmpty()) {
            // An added row with nothing assigned is inserted with the table's defaults.
            texto = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(citado(tabla));
        } else {
            QStringList marcas;
            for (qsizetype j = 0; j < columnas.size(); ++j)
                marcas << QStringLiteral("?");
            texto = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(citado(tabla), columnas.join(u','), marcas.join(u','));
        }
        // Nothing is read back after the insert, so the held row keeps only the values that were
        // assigned.
        conexion_->ejecutarConValores(texto, valores);
    } else if (!columnas.isEmpty()) {
        QStringList asignaciones;
        for (const QString& c : columnas)
            asignaciones << c + QStringLiteral(" = ?");
        const QString condicion = condicionFila(original_, valores);
        const QString texto = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(citado(tabla), asignaciones.join(u','), condicion);
        // When no row matched, this throws and the edit state stays in place. CancelUpdate or
        // another Update is then needed.
        if (conexion_->ejecutarConValores(texto, valores) == 0)
            lanzarAdo(Errores::FilaNoLocalizada, fuenteRecordset());
    }
    editMode_ = adEditNone;
    original_.clear();
    asignados_.clear();
}

void Recordset::Delete() {
    requerirActualizable();
    // A row still being added only exists here, so it is dropped without any statement.
    if (editMode_ == adEditAdd) {
        CancelUpdate();
        return;
    }
    requerirFila();
    // While an edit is pending, the saved original values find the row, not the edited ones.
    const QVector<QVariant> fila = editMode_ == adEditInProgress ? original_ : filas_[pos_];
    QVariantList valores;
    const QString texto = QStringLiteral("DELETE FROM %1 WHERE %2")
                              .arg(citado(tablaActualizable()), condicionFila(fila, valores));
    if (conexion_->ejecutarConValores(texto, valores) == 0)
        lanzarAdo(Errores::FilaNoLocalizada, fuenteRecordset());
    editMode_ = adEditNone;
    original_.clear();
    asignados_.clear();
    filas_.removeAt(pos_);
    // The following row now sits at pos_, or pos_ equals the row count (EOF). MoveNext uses
    // borrada_ to stay on it.
    borrada_ = true;
}

void Recordset::CancelUpdate() {
    requerirAbierto();
    // Cancelling an add removes the appended row and moves to the new last row. Cancelling an edit
    // puts back the saved values.
    if (editMode_ == adEditAdd) {
        filas_.removeLast();
        pos_ = filas_.isEmpty() ? 0 : filas_.size() - 1;
    } else if (editMode_ == adEditInProgress) {
        filas_[pos_] = original_;
    }
    editMode_ = adEditNone;
    original_.clear();
    asignados_.clear();
}

void Recordset::actualizarAntesDeMover() {
    if (editMode_ != adEditNone) Update();
}

// ---- Connection --------------------------------------------------------------------------

Connection::Connection() = default;
Connection::~Connection() = default;

// Recordsets keep their connection through shared_from_this, which needs the connection to be
// owned by a shared pointer, as this one is.
ConnectionPtr Connection::Crear() {
    return ConnectionPtr(new Connection());
}

bool EsConexionPerdida(long nativo, const QString& sqlState) {
    // Either the native code or SQLSTATE "08S01" marks a lost link.
    return nativo == Nativos::ConexionPerdida || sqlState == QLatin1String("08S01");
}

namespace {
Error ErrorTransaccionPerdida() {
    return Error{Errores::E_FAIL,
                 QStringLiteral("The connection was lost inside a transaction: its work was "
                                "rolled back. Nothing runs until the transaction is ended."),
                 FuenteOdbc(), QStringLiteral("25000"), Nativos::TransaccionPerdida};
}
} // namespace

// Always throws, after recording the error and, when a transaction was open and the link is lost,
// ending it and recording that loss too.
void Connection::fallar(const ErrorVB& e) {
    errores_.Agregar(Error{e.Number, e.Description, e.Source, e.SQLState, e.NativeError});
    // A transaction does not outlive its connection: say so, and never let what follows run
    // outside it as if it were still open.
    if (nivelTransaccion_ > 0 && EsConexionPerdida(e.NativeError, e.SQLState)) {
        nivelTransaccion_ = 0;
        transaccionPerdida_ = true;
        errores_.Agregar(ErrorTransaccionPerdida());
    }
    throw e;
}

void Connection::requerirTransaccionViva() {
    // After a lost transaction every statement and BeginTrans fails here until CommitTrans or
    // RollbackTrans clears the flag.
    if (!transaccionPerdida_) return;
    const Error p = ErrorTransaccionPerdida();
    errores_.Agregar(p);
    throw ErrorVB(p.Number, p.Description, p.Source, p.SQLState, p.NativeError);
}

// Errors are cleared first. An empty argument reuses the stored string. Everything is stored only
// after the backend opened, so a failed open leaves the connection closed and its earlier string
// unchanged.
void Connection::Open(const QString& connectionString, const QString& userId,
                      const QString& password, long options) {
    Q_UNUSED(options);
    errores_.Clear();
    if (abierto_) lanzarAdo(Errores::ObjetoAbierto, fuenteConexion());
    const QString cadena = connectionString.isEmpty() ? cadena_ : connectionString;
    // Each scheduled open failure is used up by one Open, before the string is even checked.
    if (fallosApertura_ > 0) {
        --fallosApertura_;
        fallar(ErrorProveedor(FuenteOdbc(), Nativos::ConexionPerdida,
                              QStringLiteral("SQL Server does not exist or access denied."),
                              QStringLiteral("08001"), Errores::E_FAIL));
    }
    if (cadena.trimmed().isEmpty())
        fallar(ErrorProveedor(fuenteConexion(), 0,
                              QStringLiteral("Data source name not found and no default driver "
                                             "specified"),
                              QStringLiteral("IM002"), Errores::E_FAIL));
    DatosConexion datos;
    datos.claves = AnalizarCadenaConexion(cadena);
    datos.usuario = userId;
    datos.clave = password;
    datos.tiempoEspera = timeout_;
    try {
        backend_ = AbrirBackend(datos);
    } catch (const ErrorVB& e) {
        fallar(e);
    }
    cadena_ = cadena;
    tipoOrigen_ = backend_->Tipo();
    usuario_ = userId;
    // Without a user argument, the first of UID, USER ID and USER present in the string is kept.
    for (const char* clave : {"UID", "USER ID", "USER"})
        if (usuario_.isEmpty()) usuario_ = datos.claves.value(QString::fromLatin1(clave));
    abierto_ = true;
}

void Connection::Close() {
    if (!abierto_) lanzarAdo(Errores::ObjetoCerrado, fuenteConexion());
    // Dropping the backend ends its link.
    backend_.reset();
    nivelTransaccion_ = 0; // closing rolls back what was open
    abierto_ = false;
    tipoOrigen_.clear();
}

int Connection::State() const {
    return abierto_ ? adStateOpen : adStateClosed;
}

void Connection::requerirAbierta() const {
    if (!abierto_) lanzarAdo(Errores::ConexionInvalida, fuenteConexion());
}

void Connection::ejecutarEn(Recordset& rs, const QString& texto, long* afectados) {
    ejecutarEn(rs, texto, nullptr, afectados);
}

// Runs through the checks of antesDeEjecutar, with bound values when parameters are given. Only a
// result with rows is loaded into rs, together with the statement and this connection, so that
// changes can be written back. A result without rows leaves rs as it was.
void Connection::ejecutarEn(Recordset& rs, const QString& texto, const QVariantList* parametros,
                            long* afectados) {
    antesDeEjecutar();
    Resultado r;
    try {
        r = parametros ? backend_->EjecutarConParametros(texto, *parametros, afectados)
                       : backend_->Ejecutar(texto, afectados);
    } catch (const ErrorVB& e) {
        fallar(e);
    }
    if (r.conFilas) {
        rs.Cargar(std::move(r.columnas), std::move(r.filas));
        rs.origen_ = texto;
        rs.conexion_ = shared_from_this();
    }
}

// Hands each row to the caller's receiver as the backend reads it. An exception from the receiver
// is rethrown as it is, even when the backend wrapped it in an ErrorVB. It is never recorded as a
// provider error.
void Connection::recorrerEn(const QString& texto, const QVariantList& parametros,
                            const Command::ReceptorFila& fila) {
    antesDeEjecutar();
    // The caller's own failure passes through untouched: it is no provider error.
    std::exception_ptr delReceptor;
    const Command::ReceptorFila receptor = [&](const QVector<QVariant>& f) {
        try {
            fila(f);
        } catch (...) {
            delReceptor = std::current_exception();
            // Rethrowing stops the backend's loop over rows.
            throw;
        }
    };
    try {
        backend_->RecorrerConParametros(texto, parametros, receptor);
    } catch (const ErrorVB& e) {
        if (delReceptor) std::rethrow_exception(delReceptor);
        fallar(e);
    } catch (...) {
        if (delReceptor) std::rethrow_exception(delReceptor);
        throw;
    }
}

// The checks run in this order: errors cleared, connection open, transaction alive, scheduled
// failure, link present. A scheduled network failure also drops the backend. After that, every
// statement fails at the link check, and a transaction open at that point is marked lost.
void Connection::antesDeEjecutar() {
    errores_.Clear();
    requerirAbierta();
    requerirTransaccionViva();
    if (fallosProgramados_ > 0) {
        --fallosProgramados_;
        const Error f = falloProgramado_;
        // A dropped network leaves the connection open but without its link.
        if (f.NativeError == Nativos::ConexionPerdida) backend_.reset();
        fallar(ErrorVB(f.Number, f.Description, f.Source, f.SQLState, f.NativeError));
    }
    if (!backend_) {
        errores_.Agregar(Error{Errores::E_FAIL, QStringLiteral("Communication link failure"),
                               FuenteOdbc(), QStringLiteral("08S01"), Nativos::ConexionPerdida});
        if (nivelTransaccion_ > 0) {
            nivelTransaccion_ = 0;
            transaccionPerdida_ = true;
            errores_.Agregar(ErrorTransaccionPerdida());
        }
        // The connection still reports itself open, but nothing can run on it.
        lanzarAdo(Errores::ConexionInvalida, fuenteConexion());
    }
}

// Parameter values are bound in their order. A recordset is returned even for a statement without
// rows, and it stays closed then.
RecordsetPtr Command::Execute(long* recordsAffected) {
    if (!conexion_) lanzarAdo(Errores::ConexionInvalida, QStringLiteral("ADODB.Command"));
    QVariantList valores;
    valores.reserve(qsizetype(parametros_.size()));
    for (const Parameter& p : parametros_)
        valores.push_back(p.Value);
    auto rs = std::make_shared<Recordset>();
    conexion_->ejecutarEn(*rs, texto_, &valores, recordsAffected);
    return rs;
}

void Command::ExecuteFilas(const ReceptorFila& fila) {
    if (!conexion_) lanzarAdo(Errores::ConexionInvalida, QStringLiteral("ADODB.Command"));
    QVariantList valores;
    valores.reserve(qsizetype(parametros_.size()));
    for (const Parameter& p : parametros_)
        valores.push_back(p.Value);
    conexion_->recorrerEn(texto_, valores, fila);
}

long Connection::ejecutarConValores(const QString& texto, const QVariantList& valores) {
    Recordset descartado;
    // The empty statement is run only to reach the failure paths of antesDeEjecutar. With a
    // scheduled failure or no link, that call always throws.
    if (fallosProgramados_ > 0 || !backend_) ejecutarEn(descartado, QString(), nullptr);
    errores_.Clear();
    requerirAbierta();
    try {
        // Returns the number of rows the statement changed. Update and Delete treat 0 as "row not
        // found".
        return backend_->EjecutarConValores(texto, valores);
    } catch (const ErrorVB& e) {
        fallar(e);
    }
}

QStringList Connection::columnasClave(const QString& tabla) {
    requerirAbierta();
    if (!backend_) lanzarAdo(Errores::ConexionInvalida, fuenteConexion());
    try {
        return backend_->ColumnasClave(tabla);
    } catch (const ErrorVB& e) {
        fallar(e);
    }
}

// options is ignored. The recordset stays closed when the statement returns no rows.
RecordsetPtr Connection::Execute(const QString& texto, long* recordsAffected, long options) {
    Q_UNUSED(options);
    auto rs = std::make_shared<Recordset>();
    ejecutarEn(*rs, texto, recordsAffected);
    return rs;
}

// The string can only be changed while the connection is closed.
void Connection::SetConnectionString(const QString& cadena) {
    if (abierto_) lanzarAdo(Errores::ObjetoAbierto, fuenteConexion());
    cadena_ = cadena;
}

void Connection::SetCommandTimeout(long segundos) {
    // Stored for the next Open, and applied at once to an open backend.
    timeout_ = segundos;
    if (backend_) backend_->FijarTiempoEspera(segundos);
}

QString Connection::DefaultDatabase() const {
    // Empty while there is no backend, either because the connection is closed or because the link
    // was lost.
    return backend_ ? backend_->BaseActual() : QString();
}

void Connection::SetDefaultDatabase(const QString& nombre) {
    errores_.Clear();
    requerirAbierta();
    if (!backend_) lanzarAdo(Errores::ConexionInvalida, fuenteConexion());
    try {
        backend_->CambiarBase(nombre);
    } catch (const ErrorVB& e) {
        fallar(e);
    }
}

void Connection::SetIsolationLevel(long nivel) {
    isolation_ = nivel;
}

long Connection::BeginTrans() {
    errores_.Clear();
    requerirAbierta();
    requerirTransaccionViva();
    if (!backend_) lanzarAdo(Errores::ConexionInvalida, fuenteConexion());
    try {
        // The depth comes from the backend, so nested calls report their level.
        nivelTransaccion_ = backend_->Comenzar();
        return nivelTransaccion_;
    } catch (const ErrorVB& e) {
        fallar(e);
    }
}

void Connection::CommitTrans() {
    errores_.Clear();
    requerirAbierta();
    // A lost transaction is reported once more here and then forgotten. The next CommitTrans goes
    // to the backend.
    if (transaccionPerdida_) {
        transaccionPerdida_ = false; // reported once more, and ended
        const Error p = ErrorTransaccionPerdida();
        errores_.Agregar(p);
        throw ErrorVB(p.Number, p.Description, p.Source, p.SQLState, p.NativeError);
    }
    if (!backend_) lanzarAdo(Errores::ConexionInvalida, fuenteConexion());
    try {
        backend_->Confirmar();
        // The depth never drops below 0.
        nivelTransaccion_ = std::max(nivelTransaccion_ - 1, 0L);
    } catch (const ErrorVB& e) {
        fallar(e);
    }
}

void Connection::RollbackTrans() {
    errores_.Clear();
    requerirAbierta();
    // The lost work was already rolled back, so this only clears the flag and succeeds.
    if (transaccionPerdida_) {
        transaccionPerdida_ = false; // its work is already undone
        return;
    }
    if (!backend_) lanzarAdo(Errores::ConexionInvalida, fuenteConexion());
    try {
        backend_->Deshacer();
        // One rollback ends every nesting level.
        nivelTransaccion_ = 0;
    } catch (const ErrorVB& e) {
        fallar(e);
    }
}

// Only the tables and columns schemas are served. Restrictions are positional: catalog, schema,
// table name, then table type or column name. The catalog is the current database and the schema
// is always "dbo". A catalog or schema that does not match gives an empty recordset that still has
// its columns.
RecordsetPtr Connection::OpenSchema(int esquema, const QVariantList& restricciones) {
    errores_.Clear();
    requerirAbierta();
    if (esquema != adSchemaTables && esquema != adSchemaColumns)
        lanzarAdo(Errores::NoSoportado, fuenteConexion());
    if (fallosProgramados_ > 0 || !backend_) {
        // The seam and a lost link behave as for any statement.
        Recordset descartado;
        ejecutarEn(descartado, QString(), nullptr);
    }
    const QString catalogo = backend_->BaseActual();
    const QString esquemaSql = QStringLiteral("dbo");
    QVector<QVector<QVariant>> filas;
    QVector<Recordset::Columna> columnas;
    try {
        const bool alcance =
            coincide(restricciones, 0, catalogo) && coincide(restricciones, 1, esquemaSql);
        const QVector<InfoTabla> tablas = alcance ? backend_->Tablas() : QVector<InfoTabla>();
        if (esquema == adSchemaTables) {
            columnas = {{QStringLiteral("TABLE_CATALOG"), adVarWChar, 128},
                        {QStringLiteral("TABLE_SCHEMA"), adVarWChar, 128},
                        {QStringLiteral("TABLE_NAME"), adVarWChar, 128},
                        {QStringLiteral("TABLE_TYPE"), adVarWChar, 32}};
            for (const InfoTabla& t : tablas)
                if (coincide(restricciones, 2, t.nombre) && coincide(restricciones, 3, t.tipo))
                    filas.push_back({catalogo, esquemaSql, t.nombre, t.tipo});
        } else {
            columnas = {{QStringLiteral("TABLE_CATALOG"), adVarWChar, 128},
                        {QStringLiteral("TABLE_SCHEMA"), adVarWChar, 128},
                        {QStringLiteral("TABLE_NAME"), adVarWChar, 128},
                        {QStringLiteral("COLUMN_NAME"), adVarWChar, 128},
                        {QStringLiteral("ORDINAL_POSITION"), adUnsignedInt, 4},
                        {QStringLiteral("IS_NULLABLE"), adBoolean, 2},
                        {QStringLiteral("DATA_TYPE"), adUnsignedSmallInt, 2},
                        {QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), adUnsignedInt, 4}};
            for (const InfoTabla& t : tablas) {
                if (!coincide(restricciones, 2, t.nombre)) continue;
                const QVector<InfoColumna> cols = backend_->Columnas(t.nombre);
                for (int i = 0; i < cols.size(); ++i) {
                    const InfoColumna& c = cols[i];
                    if (!coincide(restricciones, 3, c.nombre)) continue;
                    // ORDINAL_POSITION is 1-based. CHARACTER_MAXIMUM_LENGTH is null when the
                    // backend gives a negative size.
                    filas.push_back({catalogo, esquemaSql, t.nombre, c.nombre, i + 1, c.nulable,
                                     c.tipo, c.tamano >= 0 ? QVariant(int(c.tamano)) : QVariant()});
                }
            }
        }
    } catch (const ErrorVB& e) {
        fallar(e);
    }
    auto rs = std::make_shared<Recordset>();
    rs->Cargar(std::move(columnas), std::move(filas));
    // The recordset is tied to this connection with a static cursor. Its lock type is left at its
    // default.
    rs->conexion_ = shared_from_this();
    rs->cursorType_ = adOpenStatic;
    return rs;
}

QString Connection::TipoOrigen() const {
    // Empty while the connection is closed.
    return abierto_ ? tipoOrigen_ : QString();
}

// The next `cantidad` statements fail in antesDeEjecutar with this error. A network failure gets
// E_FAIL and a network text. Any other code takes its number and SQLSTATE from the native code,
// unless a SQLSTATE other than "08S01" is given. ProgramarFallos(2, Nativos::ClaveDuplicada, "",
// "") fails two statements with "23000" and ViolacionIntegridad.
void Connection::ProgramarFallos(int cantidad, long nativo, const QString& descripcion,
                                 const QString& sqlState) {
    fallosProgramados_ = std::max(cantidad, 0);
    const bool red = nativo == Nativos::ConexionPerdida;
    QString texto = descripcion;
    if (texto.isEmpty())
        texto = red ? QStringLiteral("General network error. Check your network documentation.")
                    : QStringLiteral("Simulated provider error %1.").arg(nativo);
    // The default state is the network one; another error takes its own unless one is given.
    QString estado = sqlState;
    if (estado.isEmpty() || (!red && estado == QLatin1String("08S01")))
        estado = SqlStateDeNativo(nativo);
    falloProgramado_ = Error{red ? Errores::E_FAIL : NumeroAdoDeNativo(nativo), texto, FuenteOdbc(),
                             estado, nativo};
}

void Connection::ProgramarFallosApertura(int cantidad) {
    // Counts the next Open calls that fail as if the server were missing. A negative count means
    // none.
    fallosApertura_ = std::max(cantidad, 0);
}

} // namespace ado
