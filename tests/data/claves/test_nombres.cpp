// Object-name text functions: dotted names, brackets, connection tails and folders.
#include "data/DB_Dll.h"

#include <gtest/gtest.h>

namespace {

// One row of the stSTF table: the name passed in, the part asked for, the text expected back, and
// what the passed variable must hold afterwards, since stSTF may rewrite its argument.
struct CasoSTF {
    const char* nombre;
    int parte;
    const char* resultado;
    const char* variableDespues;
};

// With two parts, part 0 gives the owner and any other part (1 or 7) gives the last part. With
// three parts, "srv.dbo.Clientes" loses its first part, so parts 0 and 1 both return
// "dbo.Clientes" and the variable is shortened to match; "a..b" ends the same way as ".b".
TEST(NombresObjetos, StSTFTomaUnaParteDelNombre) {
    const CasoSTF casos[] = {
        {"dbo.Clientes", 0, "dbo", "dbo.Clientes"},
        {"dbo.Clientes", 1, "Clientes", "dbo.Clientes"},
        {"dbo.Clientes", 7, "Clientes", "dbo.Clientes"},
        {"srv.dbo.Clientes", 0, "dbo.Clientes", "dbo.Clientes"},
        {"srv.dbo.Clientes", 1, "dbo.Clientes", "dbo.Clientes"},
        {"Clientes", 1, "Clientes", "Clientes"},
        {"", 0, "", ""},
        {".", 0, "", "."},
        {".", 1, "", "."},
        {"a..b", 0, ".b", ".b"},
        {"Clientes.", 0, "Clientes", "Clientes."},
    };
    // A default instance that is never opened is enough for these text functions.
    DB_Dll db;
    for (const auto& c : casos) {
        // Each case gets a fresh copy, because the call writes into it and the second check reads
        // what it wrote.
        QString variable = QString::fromUtf8(c.nombre);
        EXPECT_EQ(db.stSTF(variable, c.parte), QString::fromUtf8(c.resultado))
            << c.nombre << " / " << c.parte;
        EXPECT_EQ(variable, QString::fromUtf8(c.variableDespues)) << c.nombre;
    }
}

// The owner is cut from the variable as well as from the result; for "." there is nothing after
// the dot, so the result is empty.
TEST(NombresObjetos, StripOwnerQuitaElDuenioYCambiaLaVariable) {
    DB_Dll db;
    QString nombre = QStringLiteral("dbo.Clientes");
    EXPECT_EQ(db.StripOwner(nombre), QStringLiteral("Clientes"));
    EXPECT_EQ(nombre, QStringLiteral("Clientes"));
    QString sinDuenio = QStringLiteral("Clientes");
    EXPECT_EQ(db.StripOwner(sinDuenio), QStringLiteral("Clientes"));
    QString vacio;
    EXPECT_EQ(db.StripOwner(vacio), QString());
    QString soloPunto = QStringLiteral(".");
    EXPECT_EQ(db.StripOwner(soloPunto), QString());
}

struct Caso {
    const char* entrada;
    const char* salida;
};

// Only a name that holds a blank is wrapped; one that already starts with "[" comes back as is,
// even without its closing bracket.
TEST(NombresObjetos, AddBracketsSoloCuandoHayBlancos) {
    const Caso casos[] = {{"Mis Datos", "[Mis Datos]"},
                          {"[Mis Datos]", "[Mis Datos]"},
                          {"Clientes", "Clientes"},
                          {"", ""},
                          {" ", "[ ]"},
                          {"[Mis Datos", "[Mis Datos"}};
    DB_Dll db;
    for (const auto& c : casos)
        EXPECT_EQ(db.AddBrackets(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida))
            << c.entrada;
}

// The tail is cut one character before the first "->". In "Clientes -> Conta" the arrow is at 9,
// so 8 characters remain; in "a->b" it is at 1, so nothing remains. Later arrows do not matter.
TEST(NombresObjetos, StripConnectQuitaLaColaDeConexion) {
    const Caso casos[] = {{"Clientes -> Conta", "Clientes"},
                          {"Clientes", "Clientes"},
                          {"", ""},
                          {"a->b", ""},
                          {"Clientes -> Conta -> Otra", "Clientes"}};
    DB_Dll db;
    for (const auto& c : casos)
        EXPECT_EQ(db.StripConnect(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida))
            << c.entrada;
}

// A leading "[" makes both ends go, whatever the last character is, so "[abc" gives "ab"; without
// it, as in "abc]", the text comes back whole.
TEST(NombresObjetos, StripBracketsQuitaPrimerYUltimoCaracter) {
    const Caso casos[] = {{"[Mis Datos]", "Mis Datos"},
                          {"Clientes", "Clientes"},
                          {"", ""},
                          {"[]", ""},
                          {"[abc", "ab"},
                          {"abc]", "abc]"}};
    DB_Dll db;
    for (const auto& c : casos)
        EXPECT_EQ(db.StripBrackets(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida))
            << c.entrada;
}

// An arrow at position 0 asks for a length of -1, and so does "[" once two characters are taken
// from its single one; both must raise error number 5.
TEST(NombresObjetos, LargoNegativoEsElError5) {
    DB_Dll db;
    for (const char* nombre : {"->Conta", "-> x"}) {
        try {
            db.StripConnect(QString::fromUtf8(nombre));
            ADD_FAILURE() << nombre << " did not raise";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, 5) << nombre;
        }
    }
    try {
        db.StripBrackets(QStringLiteral("["));
        ADD_FAILURE() << "[ did not raise";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 5);
    }
}

// The folder is everything before the last backslash, so a trailing backslash only drops itself;
// with no backslash, or one only at the start, the folder is empty.
TEST(NombresObjetos, StripFileNameDaLaCarpeta) {
    const Caso casos[] = {{"C:\\Datos\\Conta.mdb", "C:\\Datos"},
                          {"Conta.mdb", ""},
                          {"\\Conta.mdb", ""},
                          {"", ""},
                          {"C:\\", "C:"},
                          {"\\\\srv\\dir\\", "\\\\srv\\dir"}};
    DB_Dll db;
    for (const auto& c : casos)
        EXPECT_EQ(db.StripFileName(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida))
            << c.entrada;
}

} // namespace
