// Entry point of the loadable SQLite extension: the embedded store's collation and SQL Server
// functions in any SQLite tool, so that its views can be read there:
//     sqlite3 datos/DEMO.sqlite -cmd '.load <build folder>/librp_sqlserver'
// Compiled only into that extension (RP_EXTENSION_SQLITE); SQLite finds the function by the
// library's name.
#ifdef RP_EXTENSION_SQLITE
#include "platform/ado/Dialecto.h"

#include <QtGlobal>
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" Q_DECL_EXPORT int sqlite3_rpsqlserver_init(sqlite3* db, char** error,
                                                      const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const int rc = ado::RegistrarExtensionesSqlite(db);
    if (rc != SQLITE_OK && error)
        *error = sqlite3_mprintf("cannot register the SQL Server collation and functions: %s",
                                 sqlite3_errstr(rc));
    return rc;
}
#endif
