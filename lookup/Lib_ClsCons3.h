#pragma once
// The lookup facade: the only way into the lookup dialogs. A caller names a table or view (or
// hands a SELECT), says which column it wants back and calls ConsultaSearch; the facade builds
// the statement (query mask, fixed or probed columns, or the caller's statement), shows the
// list or the tree dialog through its factories and keeps the choice in ValorDevuelto and
// Valores. One program-wide instance, LibConsultas(), created on first use.
//
// Public variables keep the order of the original interface. Parameters whose new value the
// caller receives are pointers (they are optional).
#include "lookup/DialogosConsulta.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Lib_ClsCons3 {
public:
    // Reads the lookup settings (MostrarStockenConsultas, Stk_Nivel1..4, UsaConsultaLike).
    Lib_ClsCons3();
    Lib_ClsCons3(const Lib_ClsCons3&) = delete;
    Lib_ClsCons3& operator=(const Lib_ClsCons3&) = delete;

    // ---- Public variables ---------------------------------------------------------------
    QVariant StkNivel1; // Stk_Nivel1..4: stock colours handed to the list dialog
    QVariant StkNivel2;
    QVariant StkNivel3;
    QVariant StkNivel4;
    QString MuestraStock;      // MostrarStockenConsultas, handed to the list dialog
    QStringList CmpsDevueltos; // extra columns a caller may pass to ConsultaSearch
    QVariantList Valores;      // the last lookup's values; empty after a cancel
    QVariantList Cantidades;   // quantities of the last list lookup
    bool Checks = false;       // the next lookup is a multiple choice; False after every lookup
    QVariant ValorDevuelto = QString();  // "" when nothing was chosen
    QString gConnString;                 // empty: gDBPrincipal's at the next lookup
    QString gRutaMascaraConsultas;       // full path of consultas.qvx
    bool gUsarMascarasConsultas = false; // table names are looked up in the mask file
    bool UsaCantidades = false;
    QString CampoDevuelto; // column whose value the lookup returns; "" after every lookup

    // ---- Dialogs --------------------------------------------------------------------------
    FabricaDialogoLista DialogoLista = FabricaListaPorDefecto();
    FabricaDialogoArbol DialogoArbol = FabricaArbolPorDefecto();

    // ---- Methods, in interface order ----------------------------------------------------
    // Multiple choice over fixed options: each option's first character "1" checks it when
    // the list opens, the rest is its text. Returns ""; the checked texts go to Valores.
    QString CheckOpciones(const QString& Titulo, QStringList* CmpsDevueltos,
                          const QVariantList& Opc);
    // Single choice over fixed options; the chosen text or "".
    QString MenuOpciones(const QString& Titulo, const QVariantList& Opc);
    // One modal lookup. `sql` is a table or view name, or a statement starting with "SELECT ".
    // `CmpsDevueltos` is emptied at the end; `CampoBusqueda` and `where` receive the values
    // the facade gives them.
    void ConsultaSearch(const QString& sql, QStringList* CmpsDevueltos = nullptr,
                        const QString& Clave = QString(), QString* CampoBusqueda = nullptr,
                        QString* where = nullptr, const QString& SentenciaOpcional = QString(),
                        bool TreeView = false, const QString& ValoresDefault = QString());
    void GrabaConsultaDefault() {}
    // Single choice over the lines of a text file; the chosen line or "".
    QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                 const QString& Separador = QString());

private:
    // The statement of a lookup by its route (given statement, mask, optional statement,
    // fixed or probed columns); `campo` receives the search column the route settles on. None
    // when the lookup ends without a dialog (the operator has been told why).
    std::optional<QString> armarSentencia(const QString& sql, int filas, QString& campo,
                                          const QString& condicion,
                                          const QString& SentenciaOpcional);

    bool usaConsultaLike_ = false; // setting UsaConsultaLike
};

// The program-wide instance, created on first use.
Lib_ClsCons3& LibConsultas();
// Tests: drops the instance; the next touch creates a fresh one.
void ReiniciarLibConsultas();
// Tells the operator why a lookup cannot be opened as asked ("Aviso al operador"); the lookup
// then ends as one in which nothing was chosen.
void AvisarConsultaRechazada(const QString& motivo);
