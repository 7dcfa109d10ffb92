-- The statistics database ZR_MIRADORES_KX: its own configuration store, whose TimeOut (group
-- "BaseDeDatos") sets the program's command time-out in seconds.
CREATE TABLE TA_CONFIGURACION (
    CLAVE TEXT PRIMARY KEY COLLATE SQLSERVER,
    VALOR TEXT COLLATE SQLSERVER,
    ValorAux TEXT COLLATE SQLSERVER DEFAULT '',
    Grupo TEXT COLLATE SQLSERVER,
    PoliticaNegocio INTEGER NOT NULL DEFAULT 0
);

INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux, Grupo, PoliticaNegocio)
VALUES ('TIMEOUT', '120', '', 'BaseDeDatos', 0);
