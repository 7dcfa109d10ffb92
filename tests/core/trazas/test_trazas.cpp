// The audit, error and access rows and the server date, under a fixed clock and computer name.
#include "ConDemo.h"
#include "platform/ui/Avisos.h"

#include <QLocale>

namespace {

using pruebas::kMomento;
class Trazas : public pruebas::ConDemo {
protected:
    // The columns of the last row of a table, by name.
    QVariantMap Ultima(const QString& tabla) {
        // ORDER BY 1 DESC takes the row with the highest first column as the last one.
        auto rs = gDBPrincipal().gCnn->Execute("SELECT * FROM " + tabla + " ORDER BY 1 DESC");
        QVariantMap m;
        // An empty table gives an empty map.
        if (rs->EOF_()) return m;
        for (int i = 0; i < rs->GetFields().Count(); ++i)
            m.insert(rs->GetFields()[i].Name(), (*rs)[i]);
        return m;
    }
    int Filas(const QString& tabla) { return Valor("SELECT COUNT(*) FROM " + tabla).toInt(); }
};

TEST_F(Trazas, FilaDeAuditoria) {
    UsuarioActual = QStringLiteral("D'Angelo");
    ParametroAdicional = QStringLiteral("extra");
    QString complemento;
    RegistrarAccionCpte("", "", complemento, true, false, false,
                        "Intento de inicio de sesion fallido", "", false);
    // The complement id is written back as "0".
    EXPECT_EQ(complemento, "0");
    const QVariantMap f = Ultima("V_MV_CPTEACCIONES");
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f["TC"].toString().trimmed(), "");
    EXPECT_EQ(f["IdComplemento"].toInt(), 0);
    EXPECT_EQ(f["Tipo_accion"].toString(), "A");
    EXPECT_EQ(f["FECHAHORA"].toString(), "2024-03-15 09:41:27");
    // The apostrophe in the user name reaches the row unchanged, and UsuarioActual is not altered.
    EXPECT_EQ(f["Usuario"].toString(), "D'Angelo");
    EXPECT_EQ(f["PC"].toString(), "puesto-7");
    EXPECT_EQ(f["SYSTEMUSER"].toString(), "Intento de inicio de sesion fallido");
    // Proceso is the process name, a space, then ParametroAdicional.
    EXPECT_EQ(f["Proceso"].toString(), "rp_tolvexa extra");
    EXPECT_EQ(f["ProcesoLote"].toString(), "");
    EXPECT_EQ(UsuarioActual, "D'Angelo");

    struct Caso {
        bool alta, modificacion, error;
        const char* accion;
    };
    // alta together with the error flag records ER, modification alone records M, and neither
    // records B.
    for (const Caso& c : {Caso{true, true, true, "ER"}, Caso{false, true, false, "M"},
                          Caso{false, false, false, "B"}}) {
        QString id = QStringLiteral("12");
        RegistrarAccionCpte("1", "0001-00000007", id, c.alta, c.modificacion, false,
                            QString(300, u'd'), "1.1.01.001.0001.99", c.error);
        const QVariantMap g = Ultima("V_MV_CPTEACCIONES");
        EXPECT_EQ(g["Tipo_accion"].toString(), c.accion);
        // TC is right-aligned to four characters.
        EXPECT_EQ(g["TC"].toString(), "   1");
        EXPECT_EQ(g["IdComprobante"].toString(), "0001-00000007");
        EXPECT_EQ(g["IdComplemento"].toInt(), 12);
        // A 300-character description is cut to 255.
        EXPECT_EQ(g["SYSTEMUSER"].toString().size(), 255);
        // The account is stored without its trailing .99.
        EXPECT_EQ(g["Cuenta"].toString(), "1.1.01.001.0001");
    }
}

TEST_F(Trazas, FilaDeError) {
    QString proceso;
    // The SQL text carries doubled quotes, and the description is 300 characters long.
    GrabarErrorAux("UPDATE X SET Y = 'it''s'", proceso, 547, QString(300, u'e'));
    // proceso is filled in with the process name.
    EXPECT_EQ(proceso, "rp_tolvexa");
    const QVariantMap f = Ultima("AUX_ERR");
    EXPECT_EQ(f["Proceso"].toString(), "rp_tolvexa");
    // The time is cut to whole minutes, with the seconds dropped.
    EXPECT_EQ(f["fecha"].toDateTime(), QDateTime(kMomento.date(), QTime(9, 41)));
    EXPECT_EQ(f["Error"].toInt(), 547);
    // Descripcion is cut to 250 characters.
    EXPECT_EQ(f["Descripcion"].toString().size(), 250);
    // The SQL is stored exactly as given, doubled quotes included.
    EXPECT_EQ(f["sql"].toString(), "UPDATE X SET Y = 'it''s'");
    EXPECT_EQ(f["PC"].toString(), "puesto-7");
    EXPECT_EQ(f["Usuario"].toString(), "PEPE");
}

TEST_F(Trazas, AccesoConYSinTarea) {
    // The task row is keyed by the user in upper case.
    gDBPrincipal().gCnn->Execute("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('PEPE', "
                                 "'CPR-0420')");
    UsuarioActual = QStringLiteral("pepe");
    // An empty form name takes the process name.
    RegistrarAccesoFormulario("");
    QVariantMap f = Ultima("Control_Acceso");
    // Machine, user and form are stored in upper case. The task's name is looked up for the user,
    // and Ingreso drops the seconds.
    EXPECT_EQ(f["Maquina"].toString(), "PUESTO-7");
    EXPECT_EQ(f["Usuario"].toString(), "PEPE");
    EXPECT_EQ(f["Formulario"].toString(), "RP_TOLVEXA");
    EXPECT_EQ(f["Tarea"].toString(), "RANKING DE COMPRAS");
    EXPECT_EQ(f["Ingreso"].toString(), "2024-03-15 09:41:00");
    // NombreUsuario keeps the user as written.
    EXPECT_EQ(f["NombreUsuario"].toString(), "pepe");

    // No task: the program's name under the database's own login, else nothing.
    UsuarioActual = QStringLiteral("D'Angelo");
    RegistrarAccesoFormulario("FrmOtro");
    f = Ultima("Control_Acceso");
    EXPECT_EQ(f["Formulario"].toString(), "FRMOTRO");
    EXPECT_EQ(f["Tarea"].toString(), "RP_TOLVEXA");
    EXPECT_EQ(f["NombreUsuario"].toString(), "D'Angelo");
    EXPECT_EQ(UsuarioActual, "D'Angelo");
    // Once the database login changes, a form with no task gets an empty task.
    gDBPrincipal().gUsuario = QStringLiteral("OTRO");
    RegistrarAccesoFormulario("FrmOtro");
    EXPECT_EQ(Ultima("Control_Acceso")["Tarea"].toString(), "");

    // An empty user takes the database login.
    UsuarioActual.clear();
    RegistrarAccesoFormulario("");
    // The empty user is filled in from the database login.
    EXPECT_EQ(UsuarioActual, "OTRO");
    // Four access rows come from the four calls, and no error row is written.
    EXPECT_EQ(Filas("Control_Acceso"), 4);
    EXPECT_EQ(Filas("AUX_ERR"), 0);
}

TEST_F(Trazas, ProgramaDU000RINoRegistraAcceso) {
    // Under this process name no access row is written at all.
    FijarNombreProceso(QStringLiteral("du000ri"));
    RegistrarAccesoFormulario("");
    EXPECT_EQ(Filas("Control_Acceso"), 0);
}

TEST_F(Trazas, FechaDelServidor) {
    // With no operation date in use, the server date is the fixed clock's moment.
    EXPECT_EQ(FechaServidor(), kMomento);

    struct Caso {
        bool usarFechaDia;
        const char* fechaOper;
        QDateTime esperada;
    };
    const Caso casos[] = {
        {true, "05/03/2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {true, "no es fecha", kMomento},
        {false, "05/03/2024", kMomento},
    };
    for (const Caso& c : casos) {
        // With gUtilizarFechaDia set, a valid FECHAOPERHASTA gives that day at midnight, read day
        // first. Text that is no date, or the flag turned off, leaves the clock's moment.
        gUtilizarFechaDia = c.usarFechaDia;
        gDBPrincipal().gCnn->Execute(
            QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = "
                           "'FECHAOPERHASTA'")
                .arg(QString::fromLatin1(c.fechaOper)));
        // The date query fails: the data layer's box, then the fallback.
        gDBPrincipal().gCnn->ProgramarFallos(1, ado::Nativos::ObjetoDesconocido);
        pruebas::AvisosGuionados avisos;
        // The box is answered Ignore, so FechaServidor goes on to its fallback.
        avisos.Esperar("Ha ocurrido el Siguiente Error", plataforma::vbIgnore);
        EXPECT_EQ(FechaServidor(), c.esperada) << c.fechaOper;
    }
}

// The operation date is read day first whatever the machine's locale: on a month-first
// locale 03/04/2024 is still the 3rd of April, and a month above 12 is no date at all.
TEST_F(Trazas, FechaDeOperacionDiaPrimeroEnCualquierIdioma) {
    const QLocale antes;
    // The default locale becomes US English, which reads month first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    gUtilizarFechaDia = true;
    const struct {
        const char* fechaOper;
        QDateTime esperada;
    } casos[] = {
        {"03/04/2024", QDateTime(QDate(2024, 4, 3), QTime(0, 0))},
        {"3/4/2024 10:30", QDateTime(QDate(2024, 4, 3), QTime(10, 30))},
        {"12/01/2025 23:59:58", QDateTime(QDate(2025, 1, 12), QTime(23, 59, 58))},
        {" 2024-04-03 ", QDateTime(QDate(2024, 4, 3), QTime(0, 0))},
        {"04/13/2024", kMomento}, // month first: no date, the clock's instead
        {"31/04/2024", kMomento},
    };
    // Day and month may have one or two digits, a time may follow, and an ISO date with
    // surrounding spaces is also read. A month of 13 and the 31st of April both give the clock's
    // moment.
    for (const auto& c : casos) {
        gDBPrincipal().gCnn->Execute(
            QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = "
                           "'FECHAOPERHASTA'")
                .arg(QString::fromLatin1(c.fechaOper)));
        gDBPrincipal().gCnn->ProgramarFallos(1, ado::Nativos::ObjetoDesconocido);
        pruebas::AvisosGuionados avisos;
        avisos.Esperar("Ha ocurrido el Siguiente Error", plataforma::vbIgnore);
        EXPECT_EQ(FechaServidor(), c.esperada) << c.fechaOper;
    }
    // Restores the default locale for later tests.
    QLocale::setDefault(antes);
}

} // namespace
