// The restricted views that only some company databases define, on embedded databases with
// and without one of them: a restricted user's statement is swapped only where the view
// exists, the database is asked once per connection, and again once the connection is
// reopened.
#include "Fixtura.h"

using fixtura::PruebaDB;

namespace {

QString VistaProveedores() {
    return QStringLiteral("CREATE VIEW SS_VT_PROVEEDORES AS SELECT CODIGO FROM SS_MA_CUENTAS");
}

// Two suppliers, the second confidential; the restricted view of the accounts hides it.
QStringList Esquema(bool conVista) {
    QStringList s = {
        QStringLiteral("CREATE TABLE MA_CUENTAS (CODIGO varchar(10), CONFIDENCIAL int)"),
        QStringLiteral("INSERT INTO MA_CUENTAS VALUES ('P1', 0), ('P2', 1)"),
        QStringLiteral("CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE "
                       "CONFIDENCIAL = 0"),
        QStringLiteral("CREATE VIEW VT_PROVEEDORES AS SELECT CODIGO FROM MA_CUENTAS"),
    };
    if (conVista) s << VistaProveedores();
    return s;
}

class VistasOpcionales : public PruebaDB {
protected:
    void SetUp() override {
        PruebaDB::SetUp();
        fixtura::CrearBase(carpeta, QStringLiteral("CONVISTA"), Esquema(true));
        fixtura::CrearBase(carpeta, QStringLiteral("SINVISTA"), Esquema(false));
    }
    // Opens `db` on the base as a restricted user.
    static void Abrir(DB_Dll& db, const QString& base) {
        fixtura::Configurar(db, base);
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
        db.gEsAdmin = false;
    }
    // The statement as sent and the codes it read.
    static std::pair<QString, QStringList> Leer(DB_Dll& db, const QString& sentencia) {
        QString sql = sentencia;
        ado::RecordsetPtr rs;
        db.AbrirRecordset(sql, rs);
        QStringList codigos;
        for (; rs && rs->State() == ado::adStateOpen && !rs->EOF_(); rs->MoveNext())
            codigos << (*rs)[0].toString();
        return {sql, codigos};
    }
};

const QString kProveedores = QStringLiteral("SELECT CODIGO FROM VT_PROVEEDORES ORDER BY CODIGO");
const QString kCuentas = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO");

} // namespace

TEST_F(VistasOpcionales, SeCambiaSoloDondeLaVistaExiste) {
    const struct {
        const char* base;
        const QString& sentencia;
        QString enviada;
        QStringList codigos;
    } casos[] = {
        {"CONVISTA",
         kProveedores,
         QStringLiteral("SELECT CODIGO FROM SS_VT_PROVEEDORES ORDER BY CODIGO"),
         {"P1"}},
        {"SINVISTA", kProveedores, kProveedores, {"P1", "P2"}},
        // The tables every database restricts are swapped either way.
        {"CONVISTA",
         kCuentas,
         QStringLiteral("SELECT CODIGO FROM SS_MA_CUENTAS ORDER BY CODIGO"),
         {"P1"}},
        {"SINVISTA",
         kCuentas,
         QStringLiteral("SELECT CODIGO FROM SS_MA_CUENTAS ORDER BY CODIGO"),
         {"P1"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.base) + ": " + c.sentencia.toStdString());
        DB_Dll db;
        Abrir(db, QString::fromLatin1(c.base));
        const auto [enviada, codigos] = Leer(db, c.sentencia);
        EXPECT_EQ(enviada, c.enviada);
        EXPECT_EQ(codigos, c.codigos);
    }
}

TEST_F(VistasOpcionales, SePreguntaUnaVezPorConexionYDeNuevoAlReabrirla) {
    DB_Dll& db = gDBPrincipal();
    Abrir(db, QStringLiteral("SINVISTA"));
    EXPECT_EQ(Leer(db, kProveedores).first, kProveedores);

    // The view added meanwhile is not seen on this connection: the answer is kept.
    auto otra = ado::Connection::Crear();
    otra->Open(fixtura::CadenaLocal(QStringLiteral("SINVISTA")));
    otra->Execute(VistaProveedores());
    otra->Close();
    EXPECT_EQ(Leer(db, kProveedores).first, kProveedores);

    // Reopened, the database is asked again.
    db.ReintentaConectar();
    ASSERT_TRUE(db.gOpenFlag);
    const auto [enviada, codigos] = Leer(db, kProveedores);
    EXPECT_EQ(enviada, QStringLiteral("SELECT CODIGO FROM SS_VT_PROVEEDORES ORDER BY CODIGO"));
    EXPECT_EQ(codigos, QStringList{QStringLiteral("P1")});

    // Opened again by the data-access object, likewise.
    otra->Open(fixtura::CadenaLocal(QStringLiteral("SINVISTA")));
    otra->Execute(QStringLiteral("DROP VIEW SS_VT_PROVEEDORES"));
    otra->Close();
    db.gCnn->Close();
    Abrir(db, QStringLiteral("SINVISTA"));
    EXPECT_EQ(Leer(db, kProveedores).first, kProveedores);
}

TEST_F(VistasOpcionales, PreguntaSoloSiHaceFaltaYSinRespuestaRestringe) {
    DB_Dll& db = gDBPrincipal();
    Abrir(db, QStringLiteral("SINVISTA"));
    // The next statement on the connection fails: what does not name an optional object, and
    // an administrator's statement, ask nothing and leave that failure in place.
    db.gCnn->ProgramarFallos(1, ado::Nativos::Sintaxis);
    EXPECT_EQ(db.SS_TSinonimos(kCuentas),
              QStringLiteral("SELECT CODIGO FROM SS_MA_CUENTAS ORDER BY CODIGO"));
    db.gEsAdmin = true;
    EXPECT_EQ(db.SS_TSinonimos(kProveedores), kProveedores);
    db.gEsAdmin = false;
    // The question fails: the view is named, since a failure must show nothing it hides...
    EXPECT_EQ(db.SS_TSinonimos(kProveedores),
              QStringLiteral("SELECT CODIGO FROM SS_VT_PROVEEDORES ORDER BY CODIGO"));
    // ...and the question is asked again on the next need.
    EXPECT_EQ(db.SS_TSinonimos(kProveedores), kProveedores);

    // A closed connection is not asked either.
    db.gCnn->Close();
    EXPECT_EQ(db.SS_TSinonimos(kProveedores),
              QStringLiteral("SELECT CODIGO FROM SS_VT_PROVEEDORES ORDER BY CODIGO"));
}
