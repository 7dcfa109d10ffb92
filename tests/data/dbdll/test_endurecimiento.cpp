// The data layer against hostile input and unlucky faults: what must never run, never hang
// and never be reported as done.
#include "Fixtura.h"

#include <QFile>
#include <sys/stat.h>

using fixtura::PruebaDB;

namespace {

class Endurecimiento : public PruebaDB {
protected:
    void SetUp() override {
        PruebaDB::SetUp();
        fixtura::CrearBase(carpeta, QStringLiteral("PRUEBA"),
                           {QStringLiteral("CREATE TABLE T (A int, B varchar(10))"),
                            QStringLiteral("INSERT INTO T VALUES (1, 'uno')")});
        DB_Dll& db = gDBPrincipal();
        fixtura::Configurar(db, QStringLiteral("PRUEBA"));
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
    }
    long Filas(const QString& condicion = QStringLiteral("1=1")) {
        auto cnn = ado::Connection::Crear();
        cnn->Open(fixtura::CadenaLocal(QStringLiteral("PRUEBA")));
        return cnn->Execute(QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + condicion)
            ->
            operator[](0)
            .toInt();
    }
    static bool Contiene(const ado::Errors& errores, long nativo) {
        for (int i = 0; i < errores.Count(); ++i)
            if (errores.Item(i).NativeError == nativo) return true;
        return false;
    }
};

} // namespace

// What the operator's text can hold must never reach SQLite as a statement of its own.
TEST_F(Endurecimiento, TextoHostilNoEjecutaOtraSentencia) {
    DB_Dll& db = gDBPrincipal();
    const QString nul(QChar(u'\0'));
    const QString casos[] = {
        QStringLiteral("SELECT TOP (1 /* /* */ ) ; DELETE FROM T; -- */) * FROM T"),
        QStringLiteral("DELETE FROM T WHERE A = 1") + nul,
        QStringLiteral("SELECT 1") + nul + QStringLiteral("DELETE FROM T"),
        QStringLiteral("SELECT B FROM T WHERE B = 'x") + nul + QStringLiteral("'; DELETE FROM T"),
        QStringLiteral("DELETE FROM T WHERE A = 1 AND B = `x`"),
    };
    for (const QString& c : casos) {
        SCOPED_TRACE(c.toStdString());
        db.EjecutaConsultaSQL(c); // returns: a NUL is a syntax error, not an endless loop
        EXPECT_EQ(Filas(), 1);
    }
}

// A lost connection inside a transaction: nothing is retried, nothing after it runs on its
// own, and the commit says why it cannot be done.
TEST_F(Endurecimiento, ConexionPerdidaEnTransaccionNoGuardaLaMitad) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->BeginTrans();
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (2, 'dos')"));
    db.gCnn->ProgramarFallos(1);
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (3, 'tres')"));
    EXPECT_TRUE(Contiene(db.gCnn->GetErrors(), ado::Nativos::ConexionPerdida));
    EXPECT_TRUE(Contiene(db.gCnn->GetErrors(), ado::Nativos::TransaccionPerdida));
    EXPECT_TRUE(db.gCnn->TransaccionPerdida());
    // A later statement of the same work does not run outside the transaction either.
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (4, 'cuatro')"));
    EXPECT_TRUE(Contiene(db.gCnn->GetErrors(), ado::Nativos::TransaccionPerdida));
    try {
        db.gCnn->CommitTrans();
        ADD_FAILURE() << "the commit of a lost transaction succeeded";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.NativeError, ado::Nativos::TransaccionPerdida);
    }
    EXPECT_EQ(Filas(QStringLiteral("A > 1")), 0);
    EXPECT_FALSE(db.gCnn->TransaccionPerdida());
    // Once it is ended, work goes on: the next statement reconnects and runs.
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (5, 'cinco')"));
    EXPECT_EQ(Filas(QStringLiteral("A = 5")), 1);
    EXPECT_TRUE(db.gOpenFlag);
}

TEST_F(Endurecimiento, RollbackTerminaLaTransaccionPerdida) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->BeginTrans();
    db.gCnn->ProgramarFallos(1);
    ado::RecordsetPtr rs;
    {
        pruebas::AvisosGuionados avisos; // no retry: the operator reads what was lost
        avisos.Esperar(QStringLiteral("lost inside a transaction"), plataforma::vbIgnore);
        db.AbrirRecordset(QStringLiteral("SELECT * FROM T"), rs);
    }
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    EXPECT_TRUE(db.gCnn->TransaccionPerdida());
    db.gCnn->RollbackTrans();
    EXPECT_FALSE(db.gCnn->TransaccionPerdida());
    db.AbrirRecordset(QStringLiteral("SELECT * FROM T"), rs);
    EXPECT_EQ(rs->RecordCount(), 1);
}

// Only a network failure is a lost connection: an overflow (E_FAIL) goes to the box and
// leaves the open transaction alone.
TEST_F(Endurecimiento, OtroEFailNoReconectaNiDeshaceLaTransaccion) {
    DB_Dll& db = gDBPrincipal();
    db.gCnn->BeginTrans();
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (6, 'seis')"));
    pruebas::AvisosGuionados avisos;
    avisos.Esperar(QStringLiteral("Ha ocurrido el Siguiente Error (-2147467259)"),
                   plataforma::vbIgnore);
    ado::RecordsetPtr rs;
    db.AbrirRecordset(QStringLiteral("SELECT abs(-9223372036854775808) AS X"), rs);
    EXPECT_EQ(avisos.Vistos().size(), 1u);
    db.gCnn->CommitTrans();
    EXPECT_EQ(Filas(QStringLiteral("A = 6")), 1);
}

// Neither a link nor a FIFO planted at the log's path takes the line or stops the program.
TEST_F(Endurecimiento, ElLogNoSigueEnlacesNiEsperaEnUnaFifo) {
    DB_Dll db;
    const QString destino = carpeta.Archivo(QStringLiteral("otro.txt"));
    const QString enlace = carpeta.Archivo(QStringLiteral("enlace.log"));
    const QString fifo = carpeta.Archivo(QStringLiteral("fifo.log"));
    ASSERT_TRUE(QFile::link(destino, enlace));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& ruta : {enlace, fifo}) {
        db.gLogErr = ruta;
        pruebas::AvisosGuionados avisos;
        avisos.Esperar(QStringLiteral("Ha ocurrido"), plataforma::vbIgnore);
        db.TratamientoErrores(plataforma::ErrorVB(5, QStringLiteral("x")));
    }
    EXPECT_FALSE(QFile::exists(destino));
}
