/*
 * Maps a suite table name to its description, code and extra columns, then runs the lookup dialog
 * over them. ColumnasDeTabla is a chain of name rules tried in order, each setting all three
 * column names through Fijar, with a final override for the postal-code table. BuscarEnTabla calls
 * it first, picks the mask route or the plain-statement route by whether RutaMascaraPrograma finds
 * the mask file, checks every name with consultas::EsNombreTabla before it reaches SQL, and drives
 * the shared Lib_ClsCons3 from LibConsultas, reading the chosen code from its ValorDevuelto.
 */
#include "core/BuscarEnTabla.h"

#include "core/MascaraConsultas.h"
#include "core/TextoUtil.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/SentenciasConsulta.h"
#include "platform/util/OrdenTexto.h"

#include <initializer_list>

namespace {

using util::Igual;

// Prefix test that ignores letter case, used by the catch-all TA_, MA_, [MA and MV_ rules.
bool EmpiezaCon(const QString& texto, const char* prefijo) {
    return texto.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive);
}

// The spelling of `tabla` in `nombres` (letter case ignored), or "" when it is not there.
QString Entre(const QString& tabla, std::initializer_list<const char*> nombres) {
    for (const char* n : nombres)
        if (Igual(tabla, n)) return QString::fromLatin1(n);
    return QString();
}

// Drops one trailing S or s only: "Rubros" gives "Rubro", while "Unidad" stays as it is.
QString SinSFinal(QString texto) {
    if (texto.endsWith(u'S', Qt::CaseInsensitive)) texto.chop(1);
    return texto;
}

// "ID" and the name after the first `prefijo`, without a final "S". Derived from the rule's
// own spelling of the name, so "v_ta_rubros" gives IDRubro as "V_TA_Rubros" does.
QString CodigoDerivado(const QString& nombre, const char* prefijo) {
    // Callers pass names that begin with `prefijo`, so p is 0 for them; "V_TA_Rubros" with "V_TA_"
    // takes "Rubros", drops the S and returns "IDRubro".
    const qsizetype p = nombre.indexOf(QLatin1String(prefijo), 0, Qt::CaseInsensitive);
    return QStringLiteral("ID") + SinSFinal(nombre.mid(p + qstrlen(prefijo)));
}

// All three outputs are set together, so a matching rule never leaves one of them holding the
// caller's old name.
void Fijar(QString& d, QString& c, QString& e, const QString& desc, const QString& cod,
           const QString& extra) {
    d = desc;
    c = cod;
    e = extra;
}

// Every column of a list ("A,B,C", or "*") is a plain name.
bool SonColumnas(const QString& lista) {
    // Each comma-separated part is trimmed before the check, so a multi-column value such as the
    // MA_VEHICULOS description list passes part by part.
    for (const QString& parte : lista.split(u',')) {
        const QString p = RecortarBlancos(parte);
        if (p != QLatin1String("*") && !consultas::EsNombreTabla(p)) return false;
    }
    return true;
}

} // namespace

// Rules are tested in order against the incoming name, so an exact match earlier in the chain wins
// over the prefix rules further down: TA_Cpte hits its own rule before the generic TA_ one. Only
// the comprobantes rule rewrites `Tabla`, for both of its names.
void ColumnasDeTabla(QString& Tabla, QString& d, QString& c, QString& e) {
    // `t` keeps the name as it came in, so every later test and the postal-code override still see
    // it after `Tabla` is rewritten.
    const QString t = Tabla;
    const QString vacio;
    QString n;
    if (!Entre(t, {"vt_proveedores", "vt_clientes"}).isEmpty()) {
        Fijar(d, c, e, QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), vacio);
    } else if (!Entre(t, {"TA_COMPROBANTES", "V_TA_Cpte"}).isEmpty()) {
        Tabla = QStringLiteral("VT_TA_Cpte");
        Fijar(d, c, e, QStringLiteral("Descripcion"), QStringLiteral("Codigo"), vacio);
    } else if (Igual(t, "V_TA_PERCEPCION")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("IDPERCEPCION"), vacio);
    } else if (Igual(t, "V_TA_RETENCIONES")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("IDRETENCION"), vacio);
    } else if (Igual(t, "V_TA_UNIDADNEGOCIO")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), vacio);
    } else if (Igual(t, "V_ta_PoliticaPrecios")) {
        Fijar(d, c, e, QStringLiteral("Descripcion"), QStringLiteral("codigo"), vacio);
    } else if (Igual(t, "V_TA_CATEGORIAARTICULO")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("idcategoria"), vacio);
    } else if (!(n = Entre(t, {"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra",
                               "V_TA_Deposito", "V_TA_Tecnicos", "V_TA_Tareas", "V_TA_Unidad",
                               "V_TA_TipoArticulo", "V_TA_Rubros", "V_TA_MotivoStock",
                               "V_TA_CPRA_VTA", "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"}))
                    .isEmpty()) {
        // The default code comes from the list's spelling: V_TA_Deposito gives IDDeposito and
        // V_TA_Tareas gives IDTarea. Three names whose codes break that pattern are overridden
        // just below.
        QString codigo = CodigoDerivado(n, "V_TA_");
        if (Igual(n, "V_TA_CPRA_VTA"))
            codigo = QStringLiteral("IDCOND_CPRA_VTA");
        else if (Igual(n, "V_TA_TipoArticulo"))
            codigo = QStringLiteral("IDTIPO");
        else if (Igual(n, "V_TA_Cajas"))
            codigo = QStringLiteral("IDCajas");
        Fijar(d, c, e,
              Igual(n, "V_TA_Tecnicos") ? QStringLiteral("NOMBRE") : QStringLiteral("DESCRIPCION"),
              codigo, vacio);
    } else if (!(n = Entre(t, {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion",
                               "P_TA_CentroMedico", "P_TA_FormasDePago", "P_MA_Empresas",
                               "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial", "P_TA_MotivoEgreso",
                               "P_TA_Grupos", "P_TA_EstadoBusqueda", "P_TA_Areas", "P_TA_IDIOMAS",
                               "P_TA_TITULOs", "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco",
                               "P_TA_EstadoCivil"}))
                    .isEmpty()) {
        // mid(5) drops the five-character P_TA_ or P_MA_ prefix; P_TA_Areas keeps its final s
        // (IDAreas) and the others lose it, so P_TA_TITULOs gives IDTITULO.
        const QString resto = n.mid(5);
        Fijar(d, c, e,
              Igual(n, "P_MA_Empresas") ? QStringLiteral("NombreEmpresa")
                                        : QStringLiteral("Descripcion"),
              QStringLiteral("ID") + (Igual(n, "P_TA_Areas") ? resto : SinSFinal(resto)), vacio);
    } else if (Igual(t, "P_SINDICATOS")) {
        Fijar(d, c, e, QStringLiteral("Descripcion"), QStringLiteral("IdSindicato"), vacio);
    } else if (Igual(t, "P_TA_Funciones")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("IDFunciones"), vacio);
    } else if (!(n = Entre(t, {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo",
                               "TA_Rubros"}))
                    .isEmpty()) {
        // TA_TipoArticulo takes a fixed code; the rest derive it, so TA_Rubros gives IDRubro and
        // TA_Categoria gives IDCategoria.
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"),
              Igual(n, "TA_TipoArticulo") ? QStringLiteral("IDTIPO") : CodigoDerivado(n, "TA_"),
              vacio);
    } else if (Igual(t, "P_MA_Clientes")) {
        Fijar(d, c, e, QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), vacio);
    } else if (Igual(t, "TA_Cpte")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"),
              QStringLiteral("DESCRIPCION"));
    } else if (Igual(t, "V_TA_VENDEDORES")) {
        Fijar(d, c, e, QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"),
              QStringLiteral("NOMBRE"));
    } else if (Igual(t, "V_MA_ARTICULOS")) {
        // The code is derived from the caller's spelling here, not a list entry, so
        // "v_ma_articulos" gives "IDarticulo" and "V_MA_ARTICULOS" gives "IDARTICULO".
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), CodigoDerivado(t, "V_MA_"),
              QStringLiteral("DESCRIPCION"));
    } else if (Igual(t, "V_MV_COTIZAR")) {
        Fijar(d, c, e, QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"),
              QStringLiteral("COT_OBSERVACIONES"));
    } else if (Igual(t, "MA_ARTICULOS")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), CodigoDerivado(t, "MA_"),
              QStringLiteral("DESCRIPCION"));
    } else if (Igual(t, "MA_MODELOS")) {
        Fijar(d, c, e, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"),
              QStringLiteral("NOMBRE"));
    } else if (Igual(t, "MA_CHOFERES")) {
        Fijar(d, c, e, QStringLiteral("APELLIDO"), QStringLiteral("CODIGO"),
              QStringLiteral("NOMBRES"));
    } else if (Igual(t, "MA_DESTINATARIOS")) {
        Fijar(d, c, e, QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"),
              QStringLiteral("NOMBRE"));
    } else if (Igual(t, "MA_VEHICULOS")) {
        Fijar(d, c, e, QStringLiteral("PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"),
              QStringLiteral("PATENTE"), QStringLiteral("MODELO"));
    } else if (Igual(t, "MV_EJERCICIOS")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("PERIODO"),
              QStringLiteral("DESCRIPCION"));
    } else if (Igual(t, "TA_USUARIOS")) {
        Fijar(d, c, e, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), vacio);
    } else if (EmpiezaCon(t, "TA_")) {
        Fijar(d, c, e, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"),
              QStringLiteral("DESCRIPCION"));
    } else if (EmpiezaCon(t, "MA_")) {
        // The first six characters, upper-cased, choose the MA_ subfamily; any other MA_ table
        // falls through to Descripcion and Codigo.
        const QString seis = t.left(6).toUpper();
        if (!Entre(seis, {"MA_PRO", "MA_VEN", "MA_TRA", "MA_CON", "MA_AGE"}).isEmpty())
            Fijar(d, c, e, QStringLiteral("Razon_Social"), QStringLiteral("Codigo"),
                  QStringLiteral("Razon_Social"));
        else if (seis == QLatin1String("MA_CLI"))
            Fijar(d, c, e, QStringLiteral("Razon_Social"), QStringLiteral("Codigo"),
                  QStringLiteral("Codigo_sucursal"));
        else
            Fijar(d, c, e, QStringLiteral("Descripcion"), QStringLiteral("Codigo"),
                  QStringLiteral("Descripcion"));
    } else if (EmpiezaCon(t, "[MA") && t.left(6).toUpper() == QLatin1String("[MA_CA")) {
        Fijar(d, c, e, QStringLiteral("nombre"), QStringLiteral("Codigo"),
              QStringLiteral("nombre"));
    } else if (EmpiezaCon(t, "MV_") && t.left(6).toUpper() == QLatin1String("MV_PRO")) {
        Fijar(d, c, e, QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO"));
    }
    // Tested after the chain rather than inside it: ta_codigospostales also matches the TA_ prefix
    // rule, and this replaces what that rule set.
    if (Igual(t, "ta_codigospostales"))
        Fijar(d, c, e, QStringLiteral("LOCALIDAD"), QStringLiteral("cp"),
              QStringLiteral("LOCALIDAD"));
}

// Empty when the resolved path cannot be read as a file, which BuscarEnTabla takes to mean there
// is no mask file.
QString RutaMascaraPrograma() {
    const QString ruta = RutaMascaraConsultas();
    return ExisteArchivo(ruta) ? ruta : QString();
}

void BuscarEnTabla(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo,
                   QString& CampoExtra, bool ConsultaDirecta, const QString& Filtro) {
    ColumnasDeTabla(Tabla, CampoDescripcion, CampoCodigo, CampoExtra);
    // Checked once; every later branch in this call rests on this single value.
    const bool conMascara = !RutaMascaraPrograma().isEmpty();
    if (!conMascara && !ConsultaDirecta) {
        // Nothing was looked up: no code, rather than the code column's name.
        CampoCodigo.clear();
        CampoExtra.clear();
        return;
    }
    // Mask route only: the client and supplier views are searched by an upper-case CODIGO column,
    // replacing the Codigo that ColumnasDeTabla set.
    if (conMascara && (Igual(Tabla, "VT_CLIENTES") || Igual(Tabla, "VT_PROVEEDORES")))
        CampoCodigo = QStringLiteral("CODIGO");
    // On the plain route an empty description becomes " * ", so the statement reads "select  *
    // ,Codigo from ..."; SonColumnas trims it to "*" and accepts it.
    if (!conMascara && RecortarBlancos(CampoDescripcion).isEmpty())
        CampoDescripcion = QStringLiteral(" * ");
    // Names written into the statement must be names.
    const bool nombresValidos = consultas::EsNombreTabla(RecortarBlancos(Tabla)) &&
                                SonColumnas(CampoDescripcion) && SonColumnas(CampoCodigo) &&
                                (CampoExtra.isEmpty() || SonColumnas(CampoExtra));
    // A rejected name ends the call with code and extra cleared, the same result as nothing
    // chosen; `Tabla` and CampoDescripcion keep what ColumnasDeTabla set.
    if (!nombresValidos) {
        CampoCodigo.clear();
        CampoExtra.clear();
        return;
    }

    // The facade is shared: CampoDevuelto and CmpsDevueltos are set on it before each search, and
    // the result is read back from ValorDevuelto and Valores.
    Lib_ClsCons3& lib = LibConsultas();
    if (conMascara) {
        // The plain statement handed to the mask route as its fallback for tables with no mask
        // record; `Filtro` is appended after one blank.
        const QString respaldo = QStringLiteral("select ") + CampoDescripcion + u',' + CampoCodigo +
                                 QStringLiteral(" from ") + Tabla + u' ' + Filtro;
        lib.CampoDevuelto = CampoCodigo;
        // The extra column is requested only when one was set, and its value then comes back as
        // the first entry of lib.Valores.
        if (!CampoExtra.isEmpty()) lib.CmpsDevueltos.append(CampoExtra);
        QString campoBusqueda;
        QString where = Filtro;
        lib.ConsultaSearch(Tabla, &lib.CmpsDevueltos, QString(), &campoBusqueda, &where, respaldo,
                           false, QString());
        const QString elegido = lib.ValorDevuelto.toString();
        // An empty selection clears both outputs, so the caller never gets a column name back as
        // though it were a chosen code.
        if (!elegido.isEmpty()) {
            CampoCodigo = elegido;
            if (!lib.Valores.isEmpty()) CampoExtra = lib.Valores.first().toString();
        } else {
            CampoCodigo.clear();
            CampoExtra.clear();
        }
        return;
    }

    // Plain route: only the code is read back; CampoExtra keeps whatever this function held in it
    // on entry to this branch.
    lib.CampoDevuelto = CampoCodigo;
    lib.ConsultaSearch(QStringLiteral("select ") + CampoDescripcion + u',' + CampoCodigo +
                       QStringLiteral(" from ") + Tabla + u' ' + Filtro);
    CampoCodigo = lib.ValorDevuelto.toString();
}
