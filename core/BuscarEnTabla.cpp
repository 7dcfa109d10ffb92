#include "core/BuscarEnTabla.h"

#include "core/ArchivoMascaras.h"
#include "core/TextoUtil.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/SentenciasConsulta.h"
#include "platform/util/Nombres.h"

namespace {

// The columns of one table or view by the suite's naming conventions.
struct ColumnasTabla {
    const char* tabla; // letter case ignored
    const char* descripcion;
    const char* codigo;
    const char* extra;              // "" when there is none
    const char* renombre = nullptr; // the name the lookup reads instead
};

// Tables named one by one. A code "ID" + part of the name is the suite's derived code: "ID"
// and the name after its prefix (V_TA_, TA_, V_MA_, MA_, or the first five characters of the
// P_ tables), without a final "S".
constexpr ColumnasTabla kColumnasPorTabla[] = {
    {"vt_proveedores", "Razon_Social", "Codigo", ""},
    {"vt_clientes", "Razon_Social", "Codigo", ""},
    {"TA_COMPROBANTES", "Descripcion", "Codigo", "", "VT_TA_Cpte"},
    {"V_TA_Cpte", "Descripcion", "Codigo", "", "VT_TA_Cpte"},
    {"V_TA_PERCEPCION", "DESCRIPCION", "IDPERCEPCION", ""},
    {"V_TA_RETENCIONES", "DESCRIPCION", "IDRETENCION", ""},
    {"V_TA_UNIDADNEGOCIO", "DESCRIPCION", "CODIGO", ""},
    {"V_ta_PoliticaPrecios", "Descripcion", "codigo", ""},
    {"V_TA_CATEGORIAARTICULO", "DESCRIPCION", "idcategoria", ""},
    {"V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
    {"V_TA_Bancos", "DESCRIPCION", "IDBanco", ""},
    {"V_TA_MotivoVta", "DESCRIPCION", "IDMotivoVta", ""},
    {"V_TA_MotivoCpra", "DESCRIPCION", "IDMotivoCpra", ""},
    {"V_TA_Deposito", "DESCRIPCION", "IDDeposito", ""},
    {"V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
    {"V_TA_Tareas", "DESCRIPCION", "IDTarea", ""},
    {"V_TA_Unidad", "DESCRIPCION", "IDUnidad", ""},
    {"V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
    {"V_TA_Rubros", "DESCRIPCION", "IDRubro", ""},
    {"V_TA_MotivoStock", "DESCRIPCION", "IDMotivoStock", ""},
    {"V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
    {"V_TA_CATEGORIA", "DESCRIPCION", "IDCATEGORIA", ""},
    {"V_TA_DESTINO", "DESCRIPCION", "IDDESTINO", ""},
    {"V_TA_ORIGEN", "DESCRIPCION", "IDORIGEN", ""},
    {"P_TA_NIVELESTUDIO", "Descripcion", "IDNIVELESTUDIO", ""},
    {"P_TA_CONOCIMIENTOS", "Descripcion", "IDCONOCIMIENTO", ""},
    {"P_TA_Categorizacion", "Descripcion", "IDCategorizacion", ""},
    {"P_TA_CentroMedico", "Descripcion", "IDCentroMedico", ""},
    {"P_TA_FormasDePago", "Descripcion", "IDFormasDePago", ""},
    {"P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
    {"P_TA_ZONARESIDENCIA", "Descripcion", "IDZONARESIDENCIA", ""},
    {"P_TA_ObraSocial", "Descripcion", "IDObraSocial", ""},
    {"P_TA_MotivoEgreso", "Descripcion", "IDMotivoEgreso", ""},
    {"P_TA_Grupos", "Descripcion", "IDGrupo", ""},
    {"P_TA_EstadoBusqueda", "Descripcion", "IDEstadoBusqueda", ""},
    {"P_TA_Areas", "Descripcion", "IDAreas", ""}, // keeps its "S"
    {"P_TA_IDIOMAS", "Descripcion", "IDIDIOMA", ""},
    {"P_TA_TITULOs", "Descripcion", "IDTITULO", ""},
    {"P_TA_ESTADOPOSTULANTE", "Descripcion", "IDESTADOPOSTULANTE", ""},
    {"P_TA_Parentesco", "Descripcion", "IDParentesco", ""},
    {"P_TA_EstadoCivil", "Descripcion", "IDEstadoCivil", ""},
    {"P_SINDICATOS", "Descripcion", "IdSindicato", ""},
    {"P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""}, // keeps its "S"
    {"TA_Categoria", "DESCRIPCION", "IDCategoria", ""},
    {"TA_Deposito", "DESCRIPCION", "IDDeposito", ""},
    {"TA_MotivoStock", "DESCRIPCION", "IDMotivoStock", ""},
    {"TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
    {"TA_Rubros", "DESCRIPCION", "IDRubro", ""},
    {"P_MA_Clientes", "RAZON_SOCIAL", "IDCLIENTE", ""},
    {"TA_Cpte", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
    {"V_TA_VENDEDORES", "NOMBRE", "idvendedor", "NOMBRE"},
    {"V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
    {"V_MV_COTIZAR", "COT_OBSERVACIONES", "IDARTICULO", "COT_OBSERVACIONES"},
    {"MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
    {"MA_MODELOS", "NOMBRE", "NOMBRE", "NOMBRE"},
    {"MA_CHOFERES", "APELLIDO", "CODIGO", "NOMBRES"},
    {"MA_DESTINATARIOS", "NOMBRE", "CODIGO", "NOMBRE"},
    {"MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO", "PATENTE", "MODELO"},
    {"MV_EJERCICIOS", "DESCRIPCION", "PERIODO", "DESCRIPCION"},
    {"TA_USUARIOS", "NOMBRE", "NOMBRE", ""},
    {"ta_codigospostales", "LOCALIDAD", "cp", "LOCALIDAD"},
};

// Any other name by its beginning (letter case ignored); the first that fits wins. Names that
// fit none keep the caller's columns.
constexpr ColumnasTabla kColumnasPorPrefijo[] = {
    {"TA_", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
    {"MA_PRO", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_VEN", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_TRA", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_CON", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_AGE", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_CLI", "Razon_Social", "Codigo", "Codigo_sucursal"},
    {"MA_", "Descripcion", "Codigo", "Descripcion"},
    {"[MA_CA", "nombre", "Codigo", "nombre"},
    {"MV_PRO", "ASUNTO", "ID", "ASUNTO"},
};

const ColumnasTabla* ReglaDe(const QString& tabla) {
    for (const ColumnasTabla& r : kColumnasPorTabla)
        if (util::IgualNombre(tabla, r.tabla)) return &r;
    for (const ColumnasTabla& r : kColumnasPorPrefijo)
        if (tabla.startsWith(QLatin1String(r.tabla), Qt::CaseInsensitive)) return &r;
    return nullptr;
}

// Every column of a list ("A,B,C", or "*") is a column name.
bool SonColumnas(const QString& lista) {
    for (const QString& parte : lista.split(u','))
        if (!consultas::EsNombreColumna(RecortarBlancos(parte))) return false;
    return true;
}

} // namespace

void ColumnasDeTabla(QString& Tabla, QString& d, QString& c, QString& e) {
    const ColumnasTabla* regla = ReglaDe(Tabla);
    if (!regla) return;
    if (regla->renombre) Tabla = QString::fromLatin1(regla->renombre);
    d = QString::fromLatin1(regla->descripcion);
    c = QString::fromLatin1(regla->codigo);
    e = QString::fromLatin1(regla->extra);
}

QString RutaMascaraPrograma() {
    const QString ruta = RutaMascaraConsultas();
    return ExisteArchivo(ruta) ? ruta : QString();
}

void BuscarEnTabla(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo,
                   QString& CampoExtra, bool ConsultaDirecta, const QString& Filtro) {
    ColumnasDeTabla(Tabla, CampoDescripcion, CampoCodigo, CampoExtra);
    const bool conMascara = !RutaMascaraPrograma().isEmpty();
    if (!conMascara && !ConsultaDirecta) {
        // Nothing was looked up: no code, rather than the code column's name.
        CampoCodigo.clear();
        CampoExtra.clear();
        return;
    }
    if (conMascara &&
        (util::IgualNombre(Tabla, "VT_CLIENTES") || util::IgualNombre(Tabla, "VT_PROVEEDORES")))
        CampoCodigo = QStringLiteral("CODIGO");
    if (!conMascara && RecortarBlancos(CampoDescripcion).isEmpty())
        CampoDescripcion = QStringLiteral(" * ");
    // Names written into the statement must be names.
    const bool nombresValidos = consultas::EsNombreTabla(RecortarBlancos(Tabla)) &&
                                SonColumnas(CampoDescripcion) && SonColumnas(CampoCodigo) &&
                                (CampoExtra.isEmpty() || SonColumnas(CampoExtra));
    if (!nombresValidos) {
        AvisarConsultaRechazada(
            consultas::EsNombreTabla(RecortarBlancos(Tabla))
                ? QStringLiteral("Las columnas \"") + CampoDescripcion + u',' + CampoCodigo +
                      QStringLiteral("\" de la tabla ") + Tabla +
                      QStringLiteral(" no son nombres de columna. La consulta no se abre.")
                : consultas::AvisoNombreTabla(Tabla));
        CampoCodigo.clear();
        CampoExtra.clear();
        return;
    }

    Lib_ClsCons3& lib = LibConsultas();
    if (conMascara) {
        const QString respaldo = QStringLiteral("select ") + CampoDescripcion + u',' + CampoCodigo +
                                 QStringLiteral(" from ") + Tabla + u' ' + Filtro;
        lib.CampoDevuelto = CampoCodigo;
        if (!CampoExtra.isEmpty()) lib.CmpsDevueltos.append(CampoExtra);
        QString campoBusqueda;
        QString where = Filtro;
        lib.ConsultaSearch(Tabla, &lib.CmpsDevueltos, QString(), &campoBusqueda, &where, respaldo,
                           false, QString());
        const QString elegido = lib.ValorDevuelto.toString();
        if (!elegido.isEmpty()) {
            CampoCodigo = elegido;
            if (!lib.Valores.isEmpty()) CampoExtra = lib.Valores.first().toString();
        } else {
            CampoCodigo.clear();
            CampoExtra.clear();
        }
        return;
    }

    lib.CampoDevuelto = CampoCodigo;
    lib.ConsultaSearch(QStringLiteral("select ") + CampoDescripcion + u',' + CampoCodigo +
                       QStringLiteral(" from ") + Tabla + u' ' + Filtro);
    CampoCodigo = lib.ValorDevuelto.toString();
}
