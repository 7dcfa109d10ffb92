// Schema tests and column addition of DB_Dll: whether a table or a column exists (through the
// provider's schema rowsets) and ALTER TABLE … ADD.
#include "core/ModGlobal.h"
#include "data/DB_Dll.h"
#include "platform/ui/ProtocoloRespuesta.h"

#include <QRegularExpression>

using plataforma::ErrorVB;
using textosql::NombreSQL;

namespace {

// Walks a schema rowset for a row whose `columna`, trimmed, is `nombre` ignoring case.
bool hayFila(ado::Recordset& rs, const QString& columna, const QString& nombre,
             QString (*recortar)(const QString&)) {
    if (rs.BOF()) return false;
    const QString buscado = recortar(nombre);
    rs.MoveFirst();
    while (!rs.EOF_()) {
        if (recortar(rs.GetFields().Item(columna).Value().toString())
                .compare(buscado, Qt::CaseInsensitive) == 0)
            return true;
        rs.MoveNext();
    }
    return false;
}

[[noreturn]] void rechazar(const QString& que, const QString& texto) {
    throw ErrorVB(plataforma::ErroresVB::LlamadaInvalida,
                  QStringLiteral("%1 no válido para la base de datos: \"%2\"").arg(que, texto),
                  QStringLiteral("AddField"));
}

} // namespace

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    bool resultado = false;
    auto rs = std::make_shared<ado::Recordset>(); // a closed one until the schema is read
    protocolo::EjecutarPasos(
        {[&] { rs = ConexionPropia()->OpenSchema(ado::adSchemaTables); },
         [&] { resultado = hayFila(*rs, QStringLiteral("TABLE_NAME"), Tabla, &Recortar); }},
        [](const ErrorVB& e, std::size_t) {
            return gDBPrincipal().TratamientoErrores(e, QVariant(),
                                                     QStringLiteral("VerificaCampos"));
        });
    return resultado;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // On Oracle no column is looked up: every column counts as present.
    if (gDBPrincipal().gProveedor.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive))
        return true;
    bool resultado = false;
    auto rs = std::make_shared<ado::Recordset>();
    protocolo::EjecutarPasos(
        {[&] {
             // The catalog is the one the connection is on: gDBName is a file's path on a
             // connection opened by OpenLocalADODB.
             const ado::ConnectionPtr cnn = ConexionPropia();
             rs = cnn->OpenSchema(ado::adSchemaColumns,
                                  {cnn->DefaultDatabase(), QVariant(), Tabla, QVariant()});
         },
         [&] { resultado = hayFila(*rs, QStringLiteral("COLUMN_NAME"), Campo, &Recortar); }},
        [](const ErrorVB& e, std::size_t) {
            return gDBPrincipal().TratamientoErrores(e, QVariant(),
                                                     QStringLiteral("VerificaCampos"));
        });
    return resultado;
}

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo,
                      bool PermiteNulos, const QVariant& ValorDefault) {
    QString sql;
    auto armar = [&] {
        // The column type and the default are SQL text of the program: a type is one type
        // name with an optional (n), (n,m) or (MAX); a default one constant (number, '…',
        // NULL, or a call such as getdate()), so that neither can carry a second statement.
        static const QRegularExpression tipoValido(
            QStringLiteral(R"(^ *[A-Za-z_][A-Za-z0-9_]* *(\( *(\d+ *(, *\d+ *)?|MAX *)\))? *$)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression constante(
            QStringLiteral(
                R"(^ *([+-]?(\d+\.?\d*|\.\d+)|N?'([^']|'')*'|NULL|[A-Za-z_]\w*\(\)) *$)"),
            QRegularExpression::CaseInsensitiveOption);
        if (!tipoValido.match(Tipo).hasMatch()) rechazar(QStringLiteral("Tipo de columna"), Tipo);
        const QString nulos =
            PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
        QString defecto;
        if (ValorDefault.isValid()) {
            QString valor;
            if (ValorDefault.typeId() == QMetaType::QString) {
                valor = ValorDefault.toString();
                if (!constante.match(valor).hasMatch())
                    rechazar(QStringLiteral("Valor por defecto"), valor);
            } else {
                valor = ValorSQL(ValorDefault, QString(), FormaFechaDe(ConexionPropia()));
            }
            defecto = QStringLiteral(" CONSTRAINT DF_") + Recortar(Tabla) + QLatin1Char('_') +
                      Recortar(Campo) + QStringLiteral(" DEFAULT (") + valor + QLatin1Char(')');
        }
        sql = QStringLiteral("ALTER TABLE dbo.") + NombreSQL(Tabla) + QStringLiteral(" ADD ") +
              NombreSQL(Campo) + QLatin1Char(' ') + Tipo + nulos + defecto;
    };
    protocolo::EjecutarPasos({armar,
                              [&] {
                                  ultimaSentenciaClaves_ = sql;
                                  EjecutaConsultaSQL(sql);
                                  ultimaSentenciaClaves_ = sql;
                              }},
                             [](const ErrorVB& e, std::size_t) {
                                 return gDBPrincipal().TratamientoErrores(
                                     e, QVariant(), QStringLiteral("errAddField"));
                             });
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar,
                        const QString& Tipo, bool PermiteNulos, const QVariant& ValorDefault) {
    // The answer is whether the column exists once the call is over, not a constant True.
    if (!ExisteTablaDB(Tabla)) return false;
    if (ExisteCampoDB(Tabla, Campo)) return true;
    if (!Agregar) return false;
    AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return ExisteCampoDB(Tabla, Campo);
}
