#include "platform/util/ArchivoIni.h"
#include "tests/comun/Arnes.h"
#include "tests/platform/util/Impresion.h"

#include <QFile>
#include <gtest/gtest.h>

using util::ArchivoIni;

namespace {

void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A station file as the suite writes it: Windows-1252, CRLF, odd letter case.
const QByteArray kIni = "; configuracion del puesto\r\n"
                        "[PUESTO1|ANABaseDeDatos]\r\n"
                        "  BaseDeDatos =  gestion  \r\n"
                        "Servidor=(local)\r\n"
                        ";Puerto=1433\r\n"
                        "Vacia=\r\n"
                        "Citado = \"  con blancos  \"\r\n"
                        "Igual=a=b\r\n"
                        "A\xF1o=A\xF1o \x80\r\n"
                        "linea sin igual\r\n"
                        "Servidor=segundo\r\n"
                        "\r\n"
                        "[ Otra ]\r\n"
                        "Clave=otra\r\n"
                        "[puesto1|anabasededatos]\r\n"
                        "Repetida=de la seccion repetida\r\n";

} // namespace

TEST(ArchivoIni, LeeSinDistinguirMayusculasEnArchivoSeccionYClave) {
    pruebas::CarpetaProgramaTemporal carpeta;
    escribir(carpeta.Archivo("DU000ri.INI"), kIni);
    const QString seccion = "PUESTO1|ANABaseDeDatos";
    struct Caso {
        QString archivo, seccion, clave;
        QVariant porDefecto;
        QString esperado;
    } casos[] = {
        {"DU000ri.INI", seccion, "BaseDeDatos", "x", "gestion"},
        {"du000ri.ini", "puesto1|anabasededatos", "BASEDEDATOS", "x", "gestion"},
        {carpeta.Archivo("Du000RI.ini"), seccion, "servidor", "x", "(local)"}, // first wins
        {"du000ri.ini", " PUESTO1|ANABaseDeDatos ", " Servidor ", "x", "(local)"},
        {"du000ri.ini", seccion, "Puerto", "1433", "1433"}, // commented out
        {"du000ri.ini", seccion, "Vacia", "x", ""},         // present but empty
        {"du000ri.ini", seccion, "Citado", "x", "  con blancos  "},
        {"du000ri.ini", seccion, "Igual", "x", "a=b"},
        {"du000ri.ini", seccion, QString::fromUtf8("AÑO"), "x", QString::fromUtf8("Año €")},
        {"du000ri.ini", seccion, "linea sin igual", "x", "x"},
        {"du000ri.ini", seccion, "Clave", "x", "x"}, // belongs to another section
        {"du000ri.ini", "otra", "clave", "x", "otra"},
        {"du000ri.ini", seccion, "Repetida", "x", "x"}, // only the first section counts
        {"du000ri.ini", seccion, "", "x", "x"},
        {"du000ri.ini", "NoHay", "BaseDeDatos", "x", "x"},
        {"du000ri.ini", "NoHay", "Styles", 4, "4"},
        {"du000ri.ini", "NoHay", "Styles", QVariant(), ""},
        {"otro.ini", seccion, "BaseDeDatos", "1", "1"}, // missing file
        {"", seccion, "BaseDeDatos", "1", "1"},
    };
    const ArchivoIni& ini = util::ArchivoIniGlobal();
    for (const auto& c : casos)
        EXPECT_EQ(ini.LeerValorIni(c.archivo, c.seccion, c.clave, c.porDefecto), c.esperado)
            << c.archivo.toStdString() << " [" << c.seccion.toStdString() << "] "
            << c.clave.toStdString();
}

TEST(ArchivoIni, UbicarArchivoPrefiereElNombreExacto) {
    pruebas::CarpetaProgramaTemporal carpeta;
    escribir(carpeta.Archivo("du000ri.ini"), "[S]\nK=minusculas\n");
    escribir(carpeta.Archivo("DU000RI.INI"), "[S]\nK=mayusculas\n");
    EXPECT_EQ(ArchivoIni::UbicarArchivo(carpeta.Archivo("DU000RI.INI")),
              carpeta.Archivo("DU000RI.INI"));
    // No exact match: the first in name order ("D" before "d").
    EXPECT_EQ(ArchivoIni::UbicarArchivo(carpeta.Archivo("Du000ri.Ini")),
              carpeta.Archivo("DU000RI.INI"));
    EXPECT_EQ(util::ArchivoIniGlobal().LeerValorIni("du000ri.ini", "s", "k"), "minusculas");
    EXPECT_EQ(ArchivoIni::UbicarArchivo(carpeta.Archivo("nada.ini")), carpeta.Archivo("nada.ini"));
}

TEST(ArchivoIni, ArchivoSinFinDeLineaNiSaltosWindows) {
    pruebas::CarpetaProgramaTemporal carpeta;
    escribir(carpeta.Archivo("a.ini"), "[Estacion]\nFlatToolbars = 0");
    EXPECT_EQ(util::ArchivoIniGlobal().LeerValorIni("A.INI", "ESTACION", "flattoolbars", "1"), "0");
}
