// Key lookups and last codes: the statement text each one sends (blanks counted), the rows it
// finds on the embedded store (case and trailing blanks ignored, as SQL Server), the lookup
// box, and the lost-connection protocol through the lookups.
#include "ApoyoClaves.h"

#include <QFileInfo>
#include <QLocale>

namespace {

using claves::PruebaClaves;
using plataforma::vbAbort;
using plataforma::vbIgnore;
using plataforma::vbNo;
using plataforma::vbRetry;
using plataforma::vbYes;

const QString kTA_X = QStringLiteral("TA_X");

// Each lookup case holds the typed value, the key column, a type code that picks the literal form,
// an optional condition, the exact statement expected (blanks counted) and whether a row is found.
struct CasoExiste {
    QString valor;
    QString campo;
    QVariant tipo;
    QString condicion;
    QString sentencia;
    bool encontrado;
};

// ExisteEnTabla with the defaults for the recordset and read-only.
TEST_F(PruebaClaves, ExisteEnTablaEnviaElTextoDeCadaForma) {
    DB_Dll& db = AbrirPrincipal();
    // The Argentine locale uses "," as its decimal mark. The numeric cases show that "." is still
    // written and parsed, and day-first dates still read.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    // With type 8, the value is trimmed and the column is wrapped in LTRIM(RTRIM()). Quotes are
    // doubled, so "x' OR '1'='1" stays one literal that matches nothing. A key lookup has two
    // blanks after TOP 1, while a condition lookup has one and drops the key.
    const std::vector<CasoExiste> casos = {
        {" 12 ", "Codigo", 8, "",
         "SELECT TOP 1  * FROM TA_X with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='12'", true},
        {"ABC", "Codigo", 8, "",
         "SELECT TOP 1  * FROM TA_X with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='ABC'", true},
        {"O'BRIEN ", "Codigo", 8, "",
         "SELECT TOP 1  * FROM TA_X with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='O''BRIEN'", true},
        {"x' OR '1'='1", "Codigo", 8, "",
         "SELECT TOP 1  * FROM TA_X with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='x'' OR ''1''=''1'",
         false},
        {"ZZZ", "Codigo", 8, "",
         "SELECT TOP 1  * FROM TA_X with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='ZZZ'", false},
        // A condition replaces the key.
        {"ZZZ", "Codigo", 8, "activo = 1",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE activo = 1", true},
        {"ZZZ", "Codigo", 8, " WHERE activo = 0",
         "SELECT TOP 1 * FROM TA_X with(nolock)   WHERE activo = 0", true},
        {"ZZZ", "Codigo", 8, "Numero = 99",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Numero = 99", false},
        // Dates: typed day first or ISO, written as the embedded store's ISO text.
        {" 01/03/2026 ", "Fecha", 7, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Fecha = '2026-03-01' ", true},
        {"2026-03-02", "Fecha", 7, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Fecha = '2026-03-02' ", true},
        {"01/03/2026 10:30", "Fecha", 7, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Fecha = '2026-03-01 10:30:00' ", true},
        {"05/03/2026", "Fecha", 7, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Fecha = '2026-03-05' ", false},
        // Two-digit years at the century cut-off: 00-29 are this century, 30-99 the last.
        {"01/03/26", "Fecha", 7, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Fecha = '2026-03-01' ", true},
        {"1/1/29", "Fecha", 7, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Fecha = '2029-01-01' ", false},
        {"1/1/30", "Fecha", 7, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Fecha = '1930-01-01' ", false},
        // Numbers: the leading number, "." as decimal mark under any locale.
        {"12abc", "Numero", 3, "", "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Numero = 12",
         true},
        {"abc", "Numero", 3, "", "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Numero = 0", true},
        {" 12.50", "Importe", 5, "", "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Importe = 12.5",
         true},
        {"7.25", "Importe", 4, "", "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Importe = 7.25",
         true},
        {"12,5", "Importe", 5, "", "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Importe = 12",
         false},
        // Other types: a plain number as written; anything else quoted.
        {"7", "Numero", 20, "", "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Numero = 7", true},
        {"1 OR 1=1", "Numero", 20, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Numero = '1 OR 1=1'", false},
        {"Letras", "Nombre", 200, "",
         "SELECT TOP 1 * FROM TA_X with(nolock)  WHERE Nombre = 'Letras'", true},
    };
    // Each call must return the expected flag and leave its exact text as the last statement. For
    // example, "abc" for Numero sends 0 and finds the ABC row, whose Numero is 0, while "12,5"
    // stops at the comma, sends 12 and misses 12.5.
    for (const CasoExiste& c : casos) {
        EXPECT_EQ(db.ExisteEnTabla(kTA_X, c.valor, c.campo, nullptr, c.tipo, c.condicion),
                  c.encontrado)
            << c.sentencia.toStdString();
        EXPECT_EQ(AccesoPruebasClaves::Ultima(db), c.sentencia);
    }
    // The C locale is restored so later tests do not run under the Argentine default.
    QLocale::setDefault(QLocale::c());
}

TEST_F(PruebaClaves, ExisteEnTablaSTEnviaSuPropioTextoPorLaConexionPrincipal) {
    AbrirPrincipal();
    DB_Dll otra; // never opened: the restricted-view test reads through the main connection
    const std::vector<CasoExiste> casos = {
        {"ABC", "Codigo", 8, "", "SELECT * FROM TA_X with(nolock)   WHERE Codigo ='ABC'", true},
        // Untrimmed, and compared as SQL Server does: case and trailing blanks ignored.
        {"abc  ", "Codigo", 8, "", "SELECT * FROM TA_X with(nolock)   WHERE Codigo ='abc  '", true},
        {" ABC", "Codigo", 8, "", "SELECT * FROM TA_X with(nolock)   WHERE Codigo =' ABC'", false},
        {"o'brien", "Codigo", 8, "", "SELECT * FROM TA_X with(nolock)   WHERE Codigo ='o''brien'",
         true},
        {"", "Codigo", 8, "activo = 0", "SELECT * FROM TA_X with(nolock)   WHERE activo = 0", true},
        {"", "Codigo", 8, " WHERE activo = 1",
         "SELECT * FROM TA_X with(nolock)    WHERE activo = 1", true},
        {"02/03/2026", "Fecha", 7, "",
         "SELECT * FROM TA_X with(nolock)   WHERE Fecha = '2026-03-02' ", true},
        {"7", "Numero", 3, "", "SELECT * FROM TA_X with(nolock)   WHERE Numero = 7", true},
        {"8", "Numero", 3, "", "SELECT * FROM TA_X with(nolock)   WHERE Numero = 8", false},
    };
    for (const CasoExiste& c : casos) {
        EXPECT_EQ(otra.ExisteEnTablaST(kTA_X, c.valor, c.campo, nullptr, c.tipo, c.condicion),
                  c.encontrado)
            << c.sentencia.toStdString();
        EXPECT_EQ(AccesoPruebasClaves::Ultima(otra), c.sentencia);
    }
    // The unopened instance still has no open connection after all the lookups.
    EXPECT_TRUE(!otra.gCnn || otra.gCnn->State() == ado::adStateClosed);
}

TEST_F(PruebaClaves, ConRecordsetQuedaAbiertoEnLaFilaEncontrada) {
    DB_Dll& db = AbrirPrincipal();
    ado::RecordsetPtr rs;
    // Given a recordset pointer, the lookup opens it and leaves it on the found row, forward-only
    // and read-only by default.
    ASSERT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("Codigo"), &rs));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ((*rs)[QStringLiteral("Nombre")].toString(), QStringLiteral("Letras"));
    EXPECT_EQ(rs->CursorType(), ado::adOpenForwardOnly);
    EXPECT_EQ(rs->LockType(), ado::adLockReadOnly);

    // Already open: closed first and reopened on the new statement.
    EXPECT_FALSE(db.ExisteEnTabla(kTA_X, QStringLiteral("nada"), QStringLiteral("Codigo"), &rs));
    // A miss also leaves the recordset open, only at BOF, so its state alone does not tell a hit
    // from a miss.
    EXPECT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_TRUE(rs->BOF());

    // Not read-only: the recordset keeps the cursor and lock it came with.
    auto propio = std::make_shared<ado::Recordset>();
    // This caller-opened static, optimistic recordset is passed in to see whether its kind
    // survives the lookup.
    propio->Open(QStringLiteral("SELECT * FROM TA_X"), db.gCnn, ado::adOpenStatic,
                 ado::adLockOptimistic);
    EXPECT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral("  12"), QStringLiteral("Codigo"), &propio,
                                 8, QString(), false));
    EXPECT_EQ(propio->CursorType(), ado::adOpenStatic);
    EXPECT_EQ(propio->LockType(), ado::adLockOptimistic);
    EXPECT_EQ((*propio)[QStringLiteral("Nombre")].toString(), QStringLiteral("Doce"));

    // ExisteEnTablaST's default is not read-only.
    EXPECT_TRUE(
        db.ExisteEnTablaST(kTA_X, QStringLiteral("ABC"), QStringLiteral("Codigo"), &propio));
    EXPECT_EQ(propio->CursorType(), ado::adOpenStatic);
    EXPECT_EQ((*propio)[QStringLiteral("Nombre")].toString(), QStringLiteral("Letras"));
}

struct CasoDatos {
    QString valor;
    QString devuelto;
    QString campo;
    // The type may also be text: "'" as the type quotes and trims the key like type 8.
    QVariant tipo;
    QString condicion;
    bool usaTrim;
    QString sentencia;
    QString resultado;
};

TEST_F(PruebaClaves, DatosTablaEnviaElTextoYDevuelveLaColumna) {
    DB_Dll& db = AbrirPrincipal();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    const QString cab = QStringLiteral("SELECT TOP 1 * FROM TA_X with(nolock)  WHERE ");
    // A condition is appended with " AND " after the extra blank that text keys carry, while a
    // blank-only condition is appended as it stands. A found row that fails the condition gives
    // empty text, as a miss does.
    const std::vector<CasoDatos> casos = {
        {" ABC ", "Nombre", "Codigo", 8, "", true, cab + "LTRIM(RTRIM(Codigo)) ='ABC' ", "Letras"},
        {"12", "Nombre", "Codigo", QStringLiteral("'"), "", true,
         cab + "LTRIM(RTRIM(Codigo)) ='12' ", "Doce"},
        {"ABC", "Nombre", "Codigo", 8, "", false, cab + "Codigo ='ABC' ", "Letras"},
        {"o'brien", "Nombre", "Codigo", 8, "", false, cab + "Codigo ='o''brien' ", "Irlandés"},
        {"ABC", "Nombre", "Codigo", 8, "activo = 0", true,
         cab + "LTRIM(RTRIM(Codigo)) ='ABC'  AND activo = 0", "Letras"},
        {"ABC", "Nombre", "Codigo", 8, "activo = 1", true,
         cab + "LTRIM(RTRIM(Codigo)) ='ABC'  AND activo = 1", ""},
        {"ABC", "Nombre", "Codigo", 8, "  ", true, cab + "LTRIM(RTRIM(Codigo)) ='ABC'   ",
         "Letras"},
        {"ZZZ", "Nombre", "Codigo", 8, "", true, cab + "LTRIM(RTRIM(Codigo)) ='ZZZ' ", ""},
        {"01/03/2026", "Codigo", "Fecha", 7, "", true, cab + "Fecha = '2026-03-01' ", "  12"},
        {"12abc", "Nombre", "Numero", 3, "", true, cab + "Numero = 12", "Doce"},
        {"abc", "Nombre", "Numero", 3, "", true, cab + "Numero = 0", "Letras"},
        {"12", "Nombre", "Numero", 3, "activo = 1", true, cab + "Numero = 12 AND activo = 1",
         "Doce"},
        {"7.25", "Codigo", "Importe", 5, "", true, cab + "Importe = 7.25", "O'BRIEN"},
        {"1 OR 1=1", "Nombre", "Numero", 20, "", true, cab + "Numero = '1 OR 1=1'", ""},
        // Field values as text: Null is empty, numbers with "." whatever the locale.
        {"ABC", "Nota", "Codigo", 8, "", true, cab + "LTRIM(RTRIM(Codigo)) ='ABC' ", "x"},
        {"12", "Nota", "Codigo", 8, "", true, cab + "LTRIM(RTRIM(Codigo)) ='12' ", ""},
        {"12", "Importe", "Codigo", 8, "", true, cab + "LTRIM(RTRIM(Codigo)) ='12' ", "12.5"},
        {"12", "Numero", "Codigo", 8, "", true, cab + "LTRIM(RTRIM(Codigo)) ='12' ", "12"},
    };
    for (const CasoDatos& c : casos) {
        const QVariant r =
            db.DatosTabla(kTA_X, c.valor, c.devuelto, c.campo, c.tipo, c.condicion, c.usaTrim);
        // Every result is a QString: Importe 12.5 comes back as "12.5", Numero 12 as "12", and a
        // NULL Nota as empty text.
        EXPECT_EQ(r.typeId(), QMetaType::QString) << c.sentencia.toStdString();
        EXPECT_EQ(r.toString(), c.resultado) << c.sentencia.toStdString();
        EXPECT_EQ(AccesoPruebasClaves::Ultima(db), c.sentencia);
    }
    QLocale::setDefault(QLocale::c());
}

// Trimmed text keys compare as SQL Server does, letter case ignored, although the column is
// wrapped in LTRIM(RTRIM(…)).
TEST_F(PruebaClaves, ClaveDeTextoRecortadaSinDistinguirMayusculas) {
    DB_Dll& db = AbrirPrincipal();
    EXPECT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral(" abc ")));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral(
                  "SELECT TOP 1  * FROM TA_X with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='abc'"));
    // "O'Brien" matches O'BRIEN, with the quote doubled and case ignored.
    EXPECT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral("O'Brien")));
    EXPECT_EQ(db.DatosTabla(kTA_X, QStringLiteral("o'brien "), QStringLiteral("Nombre")).toString(),
              QStringLiteral("Irlandés"));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT TOP 1 * FROM TA_X with(nolock)  WHERE LTRIM(RTRIM(Codigo)) "
                             "='o''brien' "));
}

TEST_F(PruebaClaves, DatosTablaSinConexionAbiertaDevuelveEmpty) {
    DB_Dll& db = AbrirPrincipal();
    db.gOpenFlag = false;
    // With gOpenFlag cleared the result is an invalid, Empty QVariant, not empty text.
    EXPECT_FALSE(db.DatosTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("Nombre")).isValid());
}

// The lookups' own box: the error's description, Abort/Retry/Ignore with the critical icon,
// titled "Aviso al Operador", and no line in the error log.
TEST_F(PruebaClaves, ErrorEnLaConsultaMuestraLaCajaPropiaSinLog) {
    DB_Dll& db = AbrirPrincipal();
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString(), vbAbort);
        // Abort on the box ends the lookup, which returns false.
        EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("TA_NOEXISTE"), QStringLiteral("1")));
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(avisos.Vistos()[0].estilo, 18);
        EXPECT_TRUE(
            avisos.Vistos()[0].texto.contains(QStringLiteral("TA_NOEXISTE"), Qt::CaseInsensitive))
            << avisos.Vistos()[0].texto.toStdString();
    }
    {
        // Retry runs the open again; Ignore goes on, and the closed recordset then raises
        // 3704 at each further step instead of being read.
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString(), vbRetry).Esperar(QString(), vbIgnore);
        avisos.Esperar(QString(), vbIgnore).Esperar(QString(), vbIgnore);
        EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("TA_NOEXISTE"), QStringLiteral("1")));
        // Four boxes appear: the Retry, the Ignore after the second failed open, and one Ignore
        // for each later step that raises 3704.
        EXPECT_EQ(avisos.Vistos().size(), 4u);
    }
    // No failing path writes QVERR.LOG in the program folder.
    EXPECT_FALSE(QFileInfo::exists(carpeta.Archivo(QStringLiteral("QVERR.LOG"))));
}

TEST_F(PruebaClaves, DatosTablaConCampoInexistente) {
    DB_Dll& db = AbrirPrincipal();
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString(), vbAbort);
        // The key is found, so the failure comes from reading the missing column, and Abort gives
        // Empty.
        EXPECT_FALSE(
            db.DatosTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("NOEXISTE")).isValid());
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("Aviso al Operador"));
    }
    {
        // Ignore skips the read and closes the recordset: the result is still Empty.
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString(), vbIgnore);
        EXPECT_FALSE(
            db.DatosTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("NOEXISTE")).isValid());
    }
    // With IgnoraError: the empty text at once, without a box.
    const QVariant r = db.DatosTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("NOEXISTE"),
                                     QStringLiteral("Codigo"), 8, QString(), true, true);
    // Unlike the Abort and Ignore paths, this result is valid: empty text, not Empty.
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.toString(), QString());
    EXPECT_FALSE(QFileInfo::exists(carpeta.Archivo(QStringLiteral("QVERR.LOG"))));
}

// A caller's condition is one condition: a statement word after it (SQL Server needs no ";")
// is refused before anything is sent, in every lookup; the same words in literals are data.
TEST_F(PruebaClaves, LaCondicionDeUnaBusquedaNoLlevaOtraSentencia) {
    DB_Dll& db = AbrirPrincipal();
    const char* const malas[] = {
        "activo = 1 WAITFOR DELAY '00:00:05'",
        "activo = 1 KILL 52",
        "activo = 1 IF 1 = 1 SELECT 2",
        "activo = 1 EXEC SP_X",
        "activo = 1 DBCC CHECKDB",
        "activo = 1 SHUTDOWN",
    };
    for (const char* mala : malas) {
        SCOPED_TRACE(mala);
        const QString condicion = QString::fromUtf8(mala);
        // The last statement is kept so each refusal can be shown to happen before anything is
        // sent.
        const auto ultimaAntes = AccesoPruebasClaves::Ultima(db);
        {
            pruebas::AvisosGuionados avisos;
            avisos.Esperar(QStringLiteral("más de una sentencia"), vbAbort);
            EXPECT_FALSE(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("Codigo"),
                                          nullptr, 8, condicion));
            EXPECT_EQ(AccesoPruebasClaves::Ultima(db), ultimaAntes) << "nothing was sent";
        }
        {
            pruebas::AvisosGuionados avisos;
            avisos.Esperar(QStringLiteral("más de una sentencia"), vbAbort);
            EXPECT_FALSE(db.ExisteEnTablaST(kTA_X, QStringLiteral("ABC"), QStringLiteral("Codigo"),
                                            nullptr, 8, condicion));
        }
        {
            pruebas::AvisosGuionados avisos;
            avisos.Esperar(QStringLiteral("más de una sentencia"), vbAbort);
            EXPECT_FALSE(db.DatosTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("Nombre"),
                                       QStringLiteral("Codigo"), 8, condicion)
                             .isValid());
        }
        // The max, min and last-code lookups refuse by throwing ErrorVB, not through a scripted
        // box.
        EXPECT_THROW(db.BuscaMaximo(kTA_X, QStringLiteral("Numero"), 8, condicion),
                     plataforma::ErrorVB);
        EXPECT_THROW(db.BuscaMinimo(kTA_X, QStringLiteral("Numero"), 8, condicion),
                     plataforma::ErrorVB);
        EXPECT_THROW(db.BuscaUltimoCodigo(kTA_X, QStringLiteral("Numero"), 8, condicion),
                     plataforma::ErrorVB);
    }
    // Inside a quoted literal the word is data. The condition is sent and, replacing the key,
    // finds the rows with activo = 1.
    EXPECT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("Codigo"), nullptr, 8,
                                 QStringLiteral("Codigo <> 'WAITFOR DELAY' AND activo = 1")));
}

// Names that are not identifiers are refused before anything is sent.
TEST_F(PruebaClaves, NombresNoIdentificadoresSeRechazan) {
    DB_Dll& db = AbrirPrincipal();
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("no válido"), vbAbort);
        // A column name that carries parentheses and a quote is refused with a "no válido" box,
        // and nothing is recorded as sent.
        EXPECT_FALSE(
            db.ExisteEnTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("Codigo)) = '' OR ((1")));
        EXPECT_EQ(AccesoPruebasClaves::Ultima(db), QString());
    }
    // With IgnoraError, the refused table name yields empty text.
    EXPECT_TRUE(db.DatosTabla(QStringLiteral("TA_X; DROP TABLE TA_X"), QStringLiteral("ABC"),
                              QStringLiteral("Nombre"), QStringLiteral("Codigo"), 8, QString(),
                              true, true)
                    .toString()
                    .isEmpty());
    {
        // An open bracket would take the key's literal into the name and leave its text as SQL.
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("no válido"), vbAbort);
        EXPECT_FALSE(db.ExisteEnTabla(kTA_X, QStringLiteral("] IS NULL OR 1=1 --"),
                                      QStringLiteral("[Codigo")));
        EXPECT_EQ(AccesoPruebasClaves::Ultima(db), QString());
    }
    // Each malformed table name (a statement tail, empty, a hyphen, an unbalanced or doubled
    // closing bracket, an empty owner part) must make BuscaMaximo throw error 5.
    for (const QString& tabla :
         {QStringLiteral("TA_X; DROP TABLE TA_X"), QStringLiteral(""), QStringLiteral("TA-X"),
          QStringLiteral("[TA_X"), QStringLiteral("TA_X]"), QStringLiteral("[TA_X]]"),
          QStringLiteral("dbo..TA_X")}) {
        try {
            db.BuscaMaximo(tabla, QStringLiteral("Numero"));
            ADD_FAILURE() << tabla.toStdString();
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, 5);
        }
    }
    // None of those names sent a statement, and TA_X still exists afterwards.
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db), QString());
    EXPECT_TRUE(db.ExisteTablaDB(kTA_X));
    // Brackets, owners, "@" and surrounding blanks are names.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral(" [TA_X] "), QStringLiteral("ABC"),
                                 QStringLiteral("[Codigo]")));
    // For an administrator the marker is dropped from the statement, which leaves TA_X.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("@Admin_TA_X"), QStringLiteral("ABC")));
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("dbo.TA_X"), QStringLiteral("ABC")));
}

// A date key that is no date is a type mismatch (13), never sent as text.
TEST_F(PruebaClaves, ClaveDeFechaInvalidaEsTiposIncompatibles) {
    DB_Dll& db = AbrirPrincipal();
    // An impossible day, a word, and a date followed by SQL text all fail as dates. The lookup
    // shows the type-mismatch box, and DatosTabla with IgnoraError gives empty text.
    for (const QString& valor : {QStringLiteral("31/02/2026"), QStringLiteral("mañana"),
                                 QStringLiteral("2026-03-01'; DROP TABLE TA_X; --")}) {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("No coinciden los tipos"), vbAbort);
        EXPECT_FALSE(db.ExisteEnTabla(kTA_X, valor, QStringLiteral("Fecha"), nullptr, 7));
        EXPECT_EQ(db.DatosTabla(kTA_X, valor, QStringLiteral("Nombre"), QStringLiteral("Fecha"), 7,
                                QString(), true, true),
                  QVariant(QString()));
    }
    // None of the three values reached the store.
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db), QString());
    EXPECT_TRUE(db.ExisteTablaDB(kTA_X));
}

TEST_F(PruebaClaves, MaximoMinimoYUltimoCodigo) {
    DB_Dll& db = AbrirPrincipal();
    struct Caso {
        std::function<QVariant()> llamada;
        QString sentencia;
        QVariant resultado;
    };
    const QString numero = QStringLiteral("Numero");
    // BuscaMaximo and BuscaUltimoCodigo send no nolock hint, and BuscaMinimo adds one. BuscaMaximo
    // trims its condition, while the other two keep its blanks, so " activo = 0" gives "WHERE
    // activo = 0". A blank condition adds no WHERE. With type 7 the value comes back as text;
    // otherwise it is a double, and an empty table gives 0.0 or "".
    const std::vector<Caso> casos = {
        {[&] { return db.BuscaMaximo(kTA_X, numero); }, "SELECT MAX(Numero) AS MAYOR FROM TA_X",
         12.0},
        {[&] { return db.BuscaMaximo(kTA_X, numero, 8, QStringLiteral(" activo = 0 ")); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_X WHERE activo = 0", 0.0},
        {[&] { return db.BuscaMaximo(kTA_X, numero, QVariant(), QStringLiteral("")); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_X", 12.0},
        {[&] { return db.BuscaMaximo(kTA_X, QStringLiteral("Fecha"), 7); },
         "SELECT MAX(Fecha) AS MAYOR FROM TA_X", QStringLiteral("2026-03-02")},
        {[&] { return db.BuscaMaximo(kTA_X, QStringLiteral("Importe")); },
         "SELECT MAX(Importe) AS MAYOR FROM TA_X", 12.5},
        {[&] { return db.BuscaMinimo(kTA_X, numero); },
         "SELECT MIN(Numero) AS MENOR FROM TA_X  with(nolock) ", 0.0},
        {[&] { return db.BuscaMinimo(kTA_X, numero, 7, QStringLiteral(" activo = 1")); },
         "SELECT MIN(Numero) AS MENOR FROM TA_X  with(nolock)  WHERE activo = 1", 7.0},
        {[&] { return db.BuscaUltimoCodigo(kTA_X, numero); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_X", 12.0},
        {[&] { return db.BuscaUltimoCodigo(kTA_X, numero, 8, QStringLiteral(" activo = 0")); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_X WHERE  activo = 0", 0.0},
        {[&] { return db.BuscaUltimoCodigo(kTA_X, numero, 8, QStringLiteral("   ")); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_X", 12.0},
        // An empty table: one row with a null value, read as empty text.
        {[&] { return db.BuscaMaximo(QStringLiteral("TA_VACIA"), numero); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_VACIA", 0.0},
        {[&] { return db.BuscaMaximo(QStringLiteral("TA_VACIA"), numero, 7); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_VACIA", QStringLiteral("")},
        {[&] { return db.BuscaMinimo(QStringLiteral("TA_VACIA"), numero); },
         "SELECT MIN(Numero) AS MENOR FROM TA_VACIA  with(nolock) ", 0.0},
        {[&] { return db.BuscaUltimoCodigo(QStringLiteral("TA_VACIA"), numero); },
         "SELECT MAX(Numero) AS MAYOR FROM TA_VACIA", 0.0},
    };
    for (const Caso& c : casos) {
        const QVariant r = c.llamada();
        EXPECT_EQ(AccesoPruebasClaves::Ultima(db), c.sentencia);
        // The type is compared as well as the value, so a text "12" would not pass for the double
        // 12.0.
        EXPECT_EQ(r.typeId(), c.resultado.typeId()) << c.sentencia.toStdString();
        EXPECT_EQ(r, c.resultado) << c.sentencia.toStdString() << " -> "
                                  << r.toString().toStdString();
    }
}

// A text column's extreme is turned into its leading number: " 3.5kg" gives 3.5, "1,5" gives 1
// because "," is no decimal mark, and "abc" gives 0.
TEST_F(PruebaClaves, ElNumeroDeUnTextoEsSuNumeroInicial) {
    DB_Dll& db = AbrirPrincipal();
    const QString tabla = QStringLiteral("TA_T");
    const QString campo = QStringLiteral("Codigo");
    const std::vector<std::pair<QString, double>> casos = {
        {"12abc", 12.0}, {"abc", 0.0}, {" 3.5kg", 3.5}, {"-4", -4.0}, {"1,5", 1.0}};
    for (const auto& [texto, esperado] : casos) {
        // TA_T is emptied each round, so the single inserted value is at once the maximum, the
        // minimum and the last code.
        QString borrar = QStringLiteral("DELETE FROM TA_T");
        db.EjecutaConsultaSQL(borrar);
        QString insertar = QStringLiteral("INSERT INTO TA_T VALUES (") +
                           db.SQLValue(texto).toString() + QLatin1Char(')');
        db.EjecutaConsultaSQL(insertar);
        EXPECT_EQ(db.BuscaMaximo(tabla, campo).toDouble(), esperado) << texto.toStdString();
        EXPECT_EQ(db.BuscaMinimo(tabla, campo).toDouble(), esperado) << texto.toStdString();
        EXPECT_EQ(db.BuscaUltimoCodigo(tabla, campo).toDouble(), esperado) << texto.toStdString();
    }
}

TEST_F(PruebaClaves, ReglaDeArticulosCorreUnaSolaVez) {
    DB_Dll& db = AbrirPrincipal();
    const QString regla = QStringLiteral("substring(ltrim(idarticulo),1,1)<>'0'");
    // The article view gets a rule dropping codes whose first non-blank character is "0". Of
    // "0999", "0100", "  50" and "  12", the last two remain, and the default type gives 50.0.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("v_ma_articulos"), QStringLiteral("idarticulo")),
              QVariant(50.0));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT MAX(idarticulo) AS MAYOR FROM v_ma_articulos WHERE ") + regla);

    // Table name case does not matter: the upper-case name gets the rule too, placed after the
    // caller's condition with a lower-case "and". With "  50" excluded and type 7, the result is "
    // 12" as text.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("idarticulo"), 7,
                             QStringLiteral("idarticulo <> '  50'")),
              QVariant(QStringLiteral("  12")));
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT MAX(idarticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE "
                             "idarticulo <> '  50' and ") +
                  regla);

    // Another column whose highest value also begins with "0": one more run, not a loop.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("DESCRIPCION"), 7),
              QVariant(QStringLiteral("0 tres")));
    // The rule tests idarticulo, not the asked column. DESCRIPCION's highest remaining value, "0
    // tres", still begins with "0" and is returned after one run.
    EXPECT_EQ(AccesoPruebasClaves::Ultima(db),
              QStringLiteral("SELECT MAX(DESCRIPCION) AS MAYOR FROM V_MA_ARTICULOS WHERE ") +
                  regla);

    // Other tables have no such rule.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("TA_X"), QStringLiteral("Codigo"), 7),
              QVariant(QStringLiteral("O'BRIEN")));
}

// ---- Lost connection ------------------------------------------------------------------------

TEST_F(PruebaClaves, ConexionPerdidaRestablecidaRepiteLaConsulta) {
    DB_Dll& db = AbrirPrincipal();
    // Two scheduled losses are absorbed: each lookup reconnects and repeats its statement without
    // a box and returns the row.
    db.gCnn->ProgramarFallos(2);
    EXPECT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC")));
    db.gCnn->ProgramarFallos(1);
    EXPECT_TRUE(db.ExisteEnTablaST(kTA_X, QStringLiteral("ABC")));
    db.gCnn->ProgramarFallos(2);
    EXPECT_EQ(db.DatosTabla(kTA_X, QStringLiteral("ABC"), QStringLiteral("Nombre")).toString(),
              QStringLiteral("Letras"));
    // The instance stays marked open after the reconnections.
    EXPECT_TRUE(db.gOpenFlag);
}

TEST_F(PruebaClaves, TrasLaTerceraPerdidaVieneLaCajaGeneral) {
    DB_Dll& db = AbrirPrincipal();
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString(), vbAbort);
        // A third loss within one lookup brings the general box, and Abort makes the lookup return
        // false.
        db.gCnn->ProgramarFallos(3);
        EXPECT_FALSE(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC")));
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(avisos.Vistos()[0].estilo, 18);
    }
    {
        // Retry after the box: the next loss shows the box again (the count is not reset).
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QString(), vbRetry).Esperar(QString(), vbRetry);
        // With four losses and Retry answered twice, boxes come at the third and fourth losses,
        // and the lookup then finds the row.
        db.gCnn->ProgramarFallos(4);
        EXPECT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC")));
        EXPECT_EQ(avisos.Vistos().size(), 2u);
    }
}

TEST_F(PruebaClaves, SinReconexionPreguntaAlOperador) {
    DB_Dll& db = AbrirPrincipal();
    {
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Se perdio la conexion con la base de datos Claves"), vbYes);
        db.gCnn->ProgramarFallos(1);
        // The statement fails once and reopening fails twice, so the lookup asks the operator. Yes
        // retries and the row is found.
        db.gCnn->ProgramarFallosApertura(2);
        EXPECT_TRUE(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC")));
        ASSERT_EQ(avisos.Vistos().size(), 1u);
        EXPECT_EQ(avisos.Vistos()[0].titulo, QStringLiteral("AVISO AL OPERADOR"));
        EXPECT_EQ(avisos.Vistos()[0].estilo, 20);
        // The text is matched exactly, CRLFs and blank lines included, with the database and
        // server names filled in.
        EXPECT_EQ(avisos.Vistos()[0].texto,
                  QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos Claves\r\n"
                                 " Servidor (local)\r\n\r\nElija SI para reintentar conectarse\r\n"
                                 "Elija NO para cerrar la aplicacion\r\n\r\n\r\n"));
    }
    {
        pruebas::AvisosGuionados avisos;
        pruebas::FinInterceptado fin;
        avisos.Esperar(QStringLiteral("Se perdio la conexion"), vbNo);
        db.gCnn->ProgramarFallos(1);
        db.gCnn->ProgramarFallosApertura(2);
        // No ends the program: the lookup throws FinPrograma, and one end is recorded with the
        // lost-connection exit code.
        EXPECT_THROW(db.ExisteEnTabla(kTA_X, QStringLiteral("ABC")), plataforma::FinPrograma);
        EXPECT_EQ(fin.Veces(), 1);
        EXPECT_EQ(fin.UltimoCodigo(), plataforma::CodigoSalida::ConexionPerdida);
    }
}

} // namespace
