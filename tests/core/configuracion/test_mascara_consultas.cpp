// The query-mask file consultas.qvx: the default records byte for byte, appending, and the
// file-presence test.
#include "core/ArchivoMascaras.h"
#include "platform/ui/ErrorVB.h"
#include "tests/comun/Arnes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the size check
// instead of throwing.
QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The default file written out by hand from the layout: 100 + 100 + 500 + 500 + 2 bytes.
QByteArray Esperado() {
    // The rows are in file order. Each field is padded with spaces to its width, and the fourth
    // field, empty in every default, becomes 500 spaces. So 11 records of 1202 bytes give the
    // 13222 checked below.
    const char* const filas[][3] = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
        {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
    };
    QByteArray b;
    for (const auto& f : filas) {
        b += f[0] + QByteArray(100 - int(qstrlen(f[0])), ' ');
        b += f[1] + QByteArray(100 - int(qstrlen(f[1])), ' ');
        b += f[2] + QByteArray(500 - int(qstrlen(f[2])), ' ');
        b += QByteArray(500, ' ') + "\r\n";
    }
    return b;
}

TEST(MascaraConsultas, ArchivoPredeterminado) {
    pruebas::CarpetaProgramaTemporal carpeta;
    EXPECT_EQ(RutaMascaraConsultas(), carpeta.Archivo("consultas.qvx"));
    EXPECT_FALSE(ExisteArchivo(RutaMascaraConsultas()));
    CrearMascaraConsultas(RutaMascaraConsultas());
    const QByteArray datos = Leer(carpeta.Archivo("consultas.qvx"));
    // This is checked first so that a wrong length stops the test before the byte comparisons run.
    ASSERT_EQ(datos.size(), 13222);
    EXPECT_EQ(datos, Esperado());
    // Record 8 (TAREAS) starts at 8 * 1202. Its table field begins 100 bytes in, and 'V_TA_Tareas'
    // is 11 bytes long, hence 89 spaces.
    EXPECT_EQ(datos.mid(8 * 1202 + 100, 100), "V_TA_Tareas" + QByteArray(89, ' '));
    for (int r = 0; r < 11; ++r) {
        const QByteArray registro = datos.mid(r * 1202, 1202);
        EXPECT_TRUE(registro.endsWith("\r\n")) << r;
        // Bytes 200 to 699 hold the column list, which must be wrapped in bars once its trailing
        // padding is trimmed.
        const QByteArray columnas = registro.mid(200, 500).trimmed();
        EXPECT_TRUE(columnas.startsWith('|') && columnas.endsWith('|')) << r;
    }
    // The slice starts at record 9, and its decoded values are those of UnidadNegocio.
    const TipoMascaraConsulta leido = DecodificarMascaraConsulta(datos.mid(9 * 1202));
    EXPECT_EQ(leido.Tabla.trimmed(), "V_TA_UnidadNegocio");
    EXPECT_EQ(leido.Columnas.trimmed(), "|Descripcion|Codigo|");
    // No leftovers of the atomic write.
    EXPECT_EQ(QDir(carpeta.Ruta()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"consultas.qvx"});
}

TEST(MascaraConsultas, SeAgregaTrasLosRegistrosEnteros) {
    pruebas::CarpetaProgramaTemporal carpeta;
    const QString ruta = carpeta.Archivo("consultas.qvx");
    TipoMascaraConsulta propio{"PROPIO", "MI_TABLA", "|A|", "X = 1"};
    QByteArray previo = CodificarMascaraConsulta(propio) + CodificarMascaraConsulta(propio);
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two whole records are followed by a torn tail. The result is 13 records long, so the
        // tail is dropped and the 11 defaults follow the second whole record.
        f.write(previo + "registro a medias");
    }
    CrearMascaraConsultas(ruta);
    const QByteArray datos = Leer(ruta);
    ASSERT_EQ(datos.size(), 13 * 1202);
    EXPECT_EQ(datos.left(2 * 1202), previo);
    EXPECT_EQ(datos.mid(2 * 1202), Esperado());
}

TEST(MascaraConsultas, TextoEnLaPaginaDeCodigosDeWindows) {
    const QByteArray b = CodificarMascaraConsulta(
        {QString::fromUtf8("Año €"), QString(120, u'T'), QStringLiteral("|Ω|"), QString()});
    // Each encoded record is 1202 bytes, whatever the length of its texts.
    ASSERT_EQ(b.size(), 1202);
    // ñ and € become the single bytes 0xF1 and 0x80. Ω has no byte in that code page and becomes
    // '?'. Decoding maps the bytes back to the original text.
    EXPECT_EQ(b.left(5), QByteArray("A\xF1o \x80"));
    EXPECT_EQ(b.mid(100, 100), QByteArray(100, 'T')); // cut at the width
    EXPECT_EQ(b.mid(200, 3), "|?|");
    EXPECT_EQ(DecodificarMascaraConsulta(b).Titulo.trimmed(), QString::fromUtf8("Año €"));
}

TEST(MascaraConsultas, EscrituraImposible) {
    pruebas::CarpetaProgramaTemporal carpeta;
    try {
        CrearMascaraConsultas(carpeta.Archivo("no/existe/consultas.qvx"));
        ADD_FAILURE() << "no error";
    } catch (const plataforma::ErrorVB& e) {
        // A path under folders that do not exist raises ErrorVB with number 75 instead of creating
        // them.
        EXPECT_EQ(e.Number, 75);
    }
}

TEST(ExisteArchivo, Casos) {
    pruebas::CarpetaProgramaTemporal carpeta;
    const QString ruta = carpeta.Archivo("consultas.qvx");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(ExisteArchivo(ruta));
    // Surrounding double quotes are ignored and a different letter case of the name still counts,
    // but a folder or an empty path does not.
    EXPECT_TRUE(ExisteArchivo("\"" + ruta + "\""));
    EXPECT_TRUE(ExisteArchivo(carpeta.Archivo("CONSULTAS.QVX")));
    EXPECT_FALSE(ExisteArchivo(carpeta.Ruta()));
    EXPECT_FALSE(ExisteArchivo(carpeta.Archivo("otro.qvx")));
    EXPECT_FALSE(ExisteArchivo(""));
}

} // namespace
