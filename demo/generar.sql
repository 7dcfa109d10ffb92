-- The generated part of the demo company: accounts, articles, prices and two years of
-- purchases. Runs inside the generator's transaction, with the generator's own functions
-- (demo_azar(n, sal): a fixed pseudo-random non-negative integer; demo_cuit(prefijo, n): a
-- valid CUIT; demo_gs1(digitos): the digits with their GS1 check digit) and its temporary
-- table DIAS (N, FECHA, DESDE, HASTA, FACTOR, DOLAR): one row a day of the period, with the
-- seasonal weight as the range [DESDE, HASTA), the peso cost factor and the dollar rate.
-- Parameters: :articulos, :proveedores, :clientes, :vales (an even count of vouchers).

-- ---- Word lists --------------------------------------------------------------------------
CREATE TEMP TABLE T_CLASE (K INTEGER PRIMARY KEY, IDFAMILIA TEXT, NOMBRE TEXT, IDUNIDAD TEXT,
                           PRESENTACION TEXT, COSTO REAL, MONEDA TEXT, IDRUBRO TEXT, IVA REAL);
INSERT INTO T_CLASE VALUES
(0, '010101', 'Fideos secos', 'UN', '500 g', 900, '1', '0001', 10.5),
(1, '010102', 'Arroz largo fino', 'UN', '1 kg', 1300, '1', '0001', 10.5),
(2, '010103', 'Harina de trigo 000', 'UN', '1 kg', 750, '1', '0001', 10.5),
(3, '010104', 'Yerba mate', 'UN', '1 kg', 3600, '1', '0001', 21),
(4, '010201', 'Tomate triturado', 'UN', '520 g', 850, '1', '0001', 21),
(5, '010202', 'Arvejas remojadas', 'UN', '350 g', 620, '1', '0001', 21),
(6, '010203', 'Duraznos en almíbar', 'UN', '820 g', 2300, '1', '0001', 21),
(7, '010301', 'Aceite de girasol', 'UN', '1,5 l', 2900, '1', '0001', 21),
(8, '010302', 'Aceite de oliva extra virgen', 'UN', '500 ml', 8, '2', '0010', 21),
(9, '010303', 'Mayonesa', 'UN', '475 g', 1550, '1', '0001', 21),
(10, '020101', 'Gaseosa cola', 'UN', '2,25 l', 1950, '1', '0002', 21),
(11, '020102', 'Agua mineral sin gas', 'UN', '1,5 l', 720, '1', '0002', 21),
(12, '020103', 'Jugo en polvo', 'UN', '18 g', 260, '1', '0002', 21),
(13, '020201', 'Vino tinto Malbec', 'UN', '750 ml', 4600, '1', '0003', 21),
(14, '020202', 'Cerveza rubia', 'UN', '1 l', 1850, '1', '0003', 21),
(15, '020203', 'Whisky escocés', 'UN', '750 ml', 29, '2', '0010', 21),
(16, '030101', 'Detergente', 'UN', '750 ml', 1350, '1', '0004', 21),
(17, '030102', 'Lavandina', 'UN', '2 l', 920, '1', '0004', 21),
(18, '030103', 'Limpiador de pisos', 'UN', '900 ml', 1150, '1', '0004', 21),
(19, '030201', 'Jabón de tocador', 'UN', '90 g', 640, '1', '0005', 21),
(20, '030202', 'Shampoo', 'UN', '400 ml', 2700, '1', '0005', 21),
(21, '030203', 'Papel higiénico', 'UN', '4 x 30 m', 1750, '1', '0005', 21),
(22, '040101', 'Destornillador', 'UN', 'punta plana 6 mm', 3600, '1', '0006', 21),
(23, '040102', 'Martillo carpintero', 'UN', '500 g', 9, '2', '0006', 21),
(24, '040103', 'Taladro percutor', 'UN', '750 W', 68, '2', '0010', 21),
(25, '040201', 'Tornillo autoperforante', 'CJ', 'x 100', 4300, '1', '0006', 21),
(26, '040202', 'Tarugo de nylon', 'CJ', 'x 100 8 mm', 1850, '1', '0006', 21),
(27, '040301', 'Caño PVC', 'UN', '110 mm x 4 m', 9900, '1', '0007', 21),
(28, '040302', 'Llave de paso', 'UN', '1/2 pulgada', 5300, '1', '0007', 21),
(29, '040303', 'Cinta de teflón', 'UN', '20 m', 480, '1', '0007', 21),
(30, '050101', 'Cable unipolar', 'MT', '2,5 mm2', 460, '1', '0008', 21),
(31, '050102', 'Cable tipo taller', 'MT', '2 x 1,5 mm2', 620, '1', '0008', 21),
(32, '050201', 'Lámpara LED', 'UN', '9 W luz fría', 1250, '1', '0009', 21),
(33, '050202', 'Reflector LED', 'UN', '50 W', 26, '2', '0009', 21),
(34, '050301', 'Llave térmica', 'UN', '2 x 20 A', 14, '2', '0008', 21),
(35, '050302', 'Disyuntor diferencial', 'UN', '2 x 40 A', 39, '2', '0008', 21),
(36, '050303', 'Tablero plástico', 'UN', '12 módulos', 7400, '1', '0008', 21);

INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION, NIVEL, CONFIDENCIAL)
SELECT IDFAMILIA, NOMBRE, 3, 0 FROM T_CLASE;

CREATE TEMP TABLE T_VARIANTE (V INTEGER PRIMARY KEY, NOMBRE TEXT, FACTOR REAL);
INSERT INTO T_VARIANTE VALUES
(0, 'Clásico', 1), (1, 'Premium', 1.3), (2, 'Económico', 0.8), (3, 'Tradicional', 1),
(4, 'Selección', 1.25), (5, 'Original', 1), (6, 'Plus', 1.1), (7, 'Profesional', 1.35);

CREATE TEMP TABLE T_ENVASE (P INTEGER PRIMARY KEY, SUFIJO TEXT, MULT REAL);
INSERT INTO T_ENVASE VALUES (0, '', 1), (1, ' x 6', 6), (2, ' x 12', 12), (3, ' x 24', 24);

CREATE TEMP TABLE T_PALABRA (LISTA TEXT, N INTEGER, TEXTO TEXT, PRIMARY KEY (LISTA, N));
INSERT INTO T_PALABRA VALUES
('PRE', 0, 'Distribuidora'), ('PRE', 1, 'Comercial'), ('PRE', 2, 'Mayorista'),
('PRE', 3, 'Industrias'), ('PRE', 4, 'Importadora'), ('PRE', 5, 'Logística'),
('PRE', 6, 'Alimentaria'), ('PRE', 7, 'Ferretera'),
('NUC', 0, 'del Sur'), ('NUC', 1, 'Rioplatense'), ('NUC', 2, 'San Martín'),
('NUC', 3, 'Belgrano'), ('NUC', 4, 'Los Álamos'), ('NUC', 5, 'La Esperanza'),
('NUC', 6, 'Santa Rosa'), ('NUC', 7, 'El Trébol'), ('NUC', 8, 'Río Cuarto'),
('NUC', 9, 'Atlántica'), ('NUC', 10, 'Las Heras'), ('NUC', 11, 'del Valle'),
('NUC', 12, 'Patagónica'), ('NUC', 13, 'Mitre'), ('NUC', 14, 'Güemes'), ('NUC', 15, 'Cuyana'),
('SUF', 0, 'S.A.'), ('SUF', 1, 'S.R.L.'), ('SUF', 2, 'S.A.S.'), ('SUF', 3, 'y Cía. S.A.'),
('NOM', 0, 'Juan'), ('NOM', 1, 'María'), ('NOM', 2, 'Carlos'), ('NOM', 3, 'Ana'),
('NOM', 4, 'Jorge'), ('NOM', 5, 'Laura'), ('NOM', 6, 'Roberto'), ('NOM', 7, 'Silvia'),
('NOM', 8, 'Miguel'), ('NOM', 9, 'Graciela'), ('NOM', 10, 'Hernán'), ('NOM', 11, 'Mónica'),
('NOM', 12, 'Pablo'), ('NOM', 13, 'Verónica'), ('NOM', 14, 'Ricardo'), ('NOM', 15, 'Noelia'),
('APE', 0, 'Pérez'), ('APE', 1, 'González'), ('APE', 2, 'Rodríguez'), ('APE', 3, 'Fernández'),
('APE', 4, 'López'), ('APE', 5, 'Martínez'), ('APE', 6, 'Gómez'), ('APE', 7, 'Díaz'),
('APE', 8, 'Núñez'), ('APE', 9, 'Ibáñez'), ('APE', 10, 'Romero'), ('APE', 11, 'Álvarez'),
('APE', 12, 'Castro'), ('APE', 13, 'Acosta'), ('APE', 14, 'Muñoz'), ('APE', 15, 'Medina'),
('CAL', 0, 'Av. Rivadavia'), ('CAL', 1, 'San Martín'), ('CAL', 2, 'Belgrano'),
('CAL', 3, 'Sarmiento'), ('CAL', 4, 'Av. Corrientes'), ('CAL', 5, 'Mitre'),
('CAL', 6, '9 de Julio'), ('CAL', 7, 'Av. Pellegrini'), ('CAL', 8, 'Bv. San Juan'),
('CAL', 9, 'Av. Colón'), ('CAL', 10, 'Urquiza'), ('CAL', 11, 'Moreno');

-- Localities, repeated by weight.
CREATE TEMP TABLE T_LOCALIDAD (N INTEGER PRIMARY KEY, PROVINCIA TEXT, LOCALIDAD TEXT, CP TEXT,
                               AREA TEXT);
INSERT INTO T_LOCALIDAD VALUES
(0, '00', 'Buenos Aires', 'C1405', '011'), (1, '00', 'Buenos Aires', 'C1414', '011'),
(2, '00', 'Buenos Aires', 'C1043', '011'), (3, '01', 'Avellaneda', 'B1870', '011'),
(4, '01', 'Quilmes', 'B1878', '011'), (5, '01', 'La Plata', 'B1900', '0221'),
(6, '01', 'Mar del Plata', 'B7600', '0223'), (7, '01', 'Bahía Blanca', 'B8000', '0291'),
(8, '12', 'Rosario', 'S2000', '0341'), (9, '12', 'Rosario', 'S2000', '0341'),
(10, '12', 'Santa Fe', 'S3000', '0342'), (11, '03', 'Córdoba', 'X5000', '0351'),
(12, '03', 'Córdoba', 'X5000', '0351'), (13, '03', 'Villa María', 'X5900', '0353'),
(14, '07', 'Mendoza', 'M5500', '0261'), (15, '14', 'San Miguel de Tucumán', 'T4000', '0381'),
(16, '09', 'Salta', 'A4400', '0387'), (17, '05', 'Paraná', 'E3100', '0343'),
(18, '20', 'Neuquén', 'Q8300', '0299'), (19, '19', 'Posadas', 'N3300', '0376');

-- ---- Accounts ----------------------------------------------------------------------------
-- Suppliers 2xxxxx: companies; the third is confidential, the last one dada de baja.
INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPO, CUIT, CONDICIONIVA, DOMICILIO, LOCALIDAD,
                        CODIGOPOSTAL, TELEFONO, EMAIL, CONTACTO, IDVENDEDOR, IDCOND_CPRA_VTA,
                        FECHA_ALTA, Dada_De_Baja, CONFIDENCIAL)
WITH RECURSIVE n(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM n WHERE I + 1 < :proveedores)
SELECT '2' || printf('%05d', n.I + 1),
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'PRE' AND N = demo_azar(n.I, 101) % 8) || ' ' ||
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'NUC' AND N = demo_azar(n.I, 102) % 16) || ' ' ||
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'SUF' AND N = demo_azar(n.I, 103) % 4),
       'P',
       demo_cuit(CASE WHEN demo_azar(n.I, 104) % 5 = 0 THEN 33 ELSE 30 END, n.I + 5000),
       CASE WHEN n.I % 13 = 7 THEN '4' ELSE '1' END,
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'CAL' AND N = demo_azar(n.I, 105) % 12) || ' ' ||
       (100 + demo_azar(n.I, 106) % 4900),
       l.LOCALIDAD, l.CP,
       '(' || l.AREA || ') 4' || printf('%03d-%04d', demo_azar(n.I, 107) % 1000,
                                        demo_azar(n.I, 108) % 10000),
       'ventas@proveedor' || (n.I + 1) || '.com.ar',
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'NOM' AND N = demo_azar(n.I, 109) % 16) || ' ' ||
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'APE' AND N = demo_azar(n.I, 110) % 16),
       '', printf('%04d', 2 + demo_azar(n.I, 111) % 4),
       date(:desde, '-' || (30 + demo_azar(n.I, 112) % 3000) || ' days'),
       CASE WHEN n.I = :proveedores - 1 THEN 1 ELSE 0 END,
       CASE WHEN n.I = 2 THEN 1 ELSE 0 END
FROM n JOIN T_LOCALIDAD l ON l.N = demo_azar(n.I, 113) % 20;

-- Clients 1xxxxx: people (monotributo or final consumers) and companies; the third client
-- is dada de baja, the sixth confidential.
INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPO, CUIT, CONDICIONIVA, DOMICILIO, LOCALIDAD,
                        CODIGOPOSTAL, TELEFONO, EMAIL, CONTACTO, IDVENDEDOR, IDCOND_CPRA_VTA,
                        FECHA_ALTA, Dada_De_Baja, CONFIDENCIAL)
WITH RECURSIVE n(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM n WHERE I + 1 < :clientes),
c(I, PERSONA) AS (SELECT I, demo_azar(I, 201) % 10 < 6 FROM n)
SELECT '1' || printf('%05d', c.I + 1),
       CASE WHEN c.PERSONA THEN
           (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'APE' AND N = demo_azar(c.I, 202) % 16) || ', ' ||
           (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'NOM' AND N = demo_azar(c.I, 203) % 16)
       ELSE
           (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'PRE' AND N = demo_azar(c.I, 204) % 8) || ' ' ||
           (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'NUC' AND N = demo_azar(c.I, 205) % 16) || ' ' ||
           (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'SUF' AND N = demo_azar(c.I, 206) % 4)
       END,
       'C',
       demo_cuit(CASE WHEN NOT c.PERSONA THEN 30
                      WHEN demo_azar(c.I, 207) % 2 = 0 THEN 20 ELSE 27 END, c.I + 9000),
       CASE WHEN NOT c.PERSONA THEN '1' WHEN demo_azar(c.I, 208) % 3 = 0 THEN '5' ELSE '6' END,
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'CAL' AND N = demo_azar(c.I, 209) % 12) || ' ' ||
       (100 + demo_azar(c.I, 210) % 4900),
       l.LOCALIDAD, l.CP,
       '(' || l.AREA || ') 15' || printf('%04d-%04d', demo_azar(c.I, 211) % 10000,
                                         demo_azar(c.I, 212) % 10000),
       CASE WHEN c.PERSONA THEN '' ELSE 'compras@cliente' || (c.I + 1) || '.com.ar' END,
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'NOM' AND N = demo_azar(c.I, 213) % 16) || ' ' ||
       (SELECT TEXTO FROM T_PALABRA WHERE LISTA = 'APE' AND N = demo_azar(c.I, 214) % 16),
       printf('%04d', 1 + demo_azar(c.I, 215) % 8), printf('%04d', 1 + demo_azar(c.I, 216) % 4),
       date(:desde, '-' || (30 + demo_azar(c.I, 217) % 3000) || ' days'),
       CASE WHEN c.I = 2 THEN 1 ELSE 0 END,
       CASE WHEN c.I = 5 THEN 1 ELSE 0 END
FROM c JOIN T_LOCALIDAD l ON l.N = demo_azar(c.I, 218) % 20;

INSERT INTO ma_cuentasadic (CODIGO, PROVINCIA, ZONA, LIMITECREDITO)
SELECT m.CODIGO, l.PROVINCIA, e.ZONA,
       CASE WHEN m.TIPO = 'C' THEN 100000 * (1 + demo_azar(m.rowid, 301) % 50) ELSE 0 END
FROM MA_CUENTAS m
JOIN T_LOCALIDAD l ON l.LOCALIDAD = m.LOCALIDAD AND l.CP = m.CODIGOPOSTAL
JOIN TA_ESTADOS e ON e.CODIGO = l.PROVINCIA
GROUP BY m.CODIGO;

INSERT INTO MA_CONTACTOS (CUENTA, Nombre_y_Apellido, Domicilio, Localidad, Telefono)
SELECT CODIGO, CONTACTO, DOMICILIO, LOCALIDAD, TELEFONO FROM MA_CUENTAS
WHERE TIPO = 'P' OR CONTACTO <> '' ORDER BY CODIGO LIMIT 60;

-- ---- Articles ----------------------------------------------------------------------------
-- T_ART keeps each article's computed attributes under its number I (code 1001 + I).
CREATE TEMP TABLE T_ART (I INTEGER PRIMARY KEY, K INTEGER, V INTEGER, MARCA INTEGER, P INTEGER,
                         PROVEEDOR INTEGER, MONEDA TEXT, IDUNIDAD TEXT, COSTO REAL,
                         MARGEN REAL);
INSERT INTO T_ART
WITH RECURSIVE n(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM n WHERE I + 1 < :articulos),
a(I, K, V, MARCA, P) AS (
    SELECT I, I % 37, demo_azar(I, 2) % 8, 1 + demo_azar(I, 3) % 16,
           CASE WHEN demo_azar(I, 4) % 10 < 5 THEN 0 WHEN demo_azar(I, 4) % 10 < 8 THEN 1
                WHEN demo_azar(I, 4) % 10 < 9 THEN 2 ELSE 3 END
    FROM n)
SELECT a.I, a.K, a.V, a.MARCA, CASE WHEN k.IDUNIDAD = 'UN' THEN a.P ELSE 0 END,
       (a.K * 5 + demo_azar(a.I, 6) % 3 + 37 * (demo_azar(a.I, 15) % (1 + :proveedores / 37)))
           % :proveedores,
       k.MONEDA, k.IDUNIDAD,
       round(k.COSTO * v.FACTOR * e.MULT * (0.8 + (demo_azar(a.I, 8) % 41) / 100.0), 2),
       0.25 + (demo_azar(a.I, 9) % 36) / 100.0
FROM a JOIN T_CLASE k ON k.K = a.K JOIN T_VARIANTE v ON v.V = a.V
JOIN T_ENVASE e ON e.P = CASE WHEN k.IDUNIDAD = 'UN' THEN a.P ELSE 0 END;

INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, DESCRIPABREV, CODIGOBARRA, CodigoBarraDun,
                          CodigoArtProveedor, IDUNIDAD, PRESENTACION, IDRUBRO, IDTIPO, IDFAMILIA,
                          CUENTAPROVEEDOR, IDVENDEDOR, MONEDA, COSTO, PRECIO1, PRECIO2, PRECIO3,
                          PRECIO4, PRECIO5, PRECIO6, PRECIO7, PRECIO8, ALICUOTAIVA, PUNTOPEDIDO,
                          STOCK, SUSPENDIDO, FECHA_ALTA)
SELECT printf('%25d', 1001 + a.I),
       k.NOMBRE || ' ' || v.NOMBRE || ' ' || m.DESCRIPCION || ' ' || k.PRESENTACION || e.SUFIJO,
       upper(substr(k.NOMBRE, 1, 14) || ' ' || substr(m.DESCRIPCION, 1, 8)),
       demo_gs1('779' || printf('%04d', a.MARCA) || printf('%05d', (1001 + a.I) % 100000)),
       CASE WHEN a.P > 0 THEN demo_gs1(a.P || '779' || printf('%04d', a.MARCA) ||
                                       printf('%05d', (1001 + a.I) % 100000))
            ELSE '' END,
       'P-' || printf('%06d', demo_azar(a.I, 5) % 1000000),
       a.IDUNIDAD, k.PRESENTACION || e.SUFIJO, k.IDRUBRO, printf('%04d', a.MARCA), k.IDFAMILIA,
       '2' || printf('%05d', a.PROVEEDOR + 1), printf('%04d', 1 + demo_azar(a.I, 7) % 8),
       a.MONEDA, a.COSTO,
       round(a.COSTO * (1 + a.MARGEN), 2), round(a.COSTO * (1 + a.MARGEN) * 0.92, 2),
       round(a.COSTO * (1 + a.MARGEN) * 0.88, 2), round(a.COSTO * (1 + a.MARGEN) * 0.90, 2),
       round(a.COSTO * (1 + a.MARGEN) * 0.95, 2), round(a.COSTO * (1 + a.MARGEN) * 1.08, 2),
       round(a.COSTO * (1 + a.MARGEN) * 1.05, 2), round(a.COSTO * (1 + a.MARGEN) * 0.85, 2),
       k.IVA,
       CASE WHEN demo_azar(a.I, 10) % 10 < 3 THEN 0 ELSE 10 + demo_azar(a.I, 11) % 50 END,
       (demo_azar(a.I, 12) % 300) - 20,
       CASE WHEN a.I IN (5, 17, 29) OR demo_azar(a.I, 13) % 100 = 0 THEN 1 ELSE 0 END,
       date(:desde, '-' || (demo_azar(a.I, 14) % 2000) || ' days')
FROM T_ART a JOIN T_CLASE k ON k.K = a.K JOIN T_VARIANTE v ON v.V = a.V
JOIN TA_TIPOARTICULO m ON m.IDTIPO = printf('%04d', a.MARCA)
JOIN T_ENVASE e ON e.P = a.P;

-- Two descriptions the program must carry whole: an apostrophe and an "ñ".
UPDATE MA_ARTICULOS SET DESCRIPCION = 'Aceite de oliva extra virgen Valle d''Uco 500 ml'
WHERE IDARTICULO = printf('%25d', 1001 + 8);
UPDATE MA_ARTICULOS SET DESCRIPCION = 'Caño PVC reforzado Ñandú 110 mm x 4 m'
WHERE IDARTICULO = printf('%25d', 1001 + 27);

-- Two articles the company buys for its own use, in a confidential family: only an
-- administrator sees them.
UPDATE MA_ARTICULOS SET IDFAMILIA = '990101'
WHERE IDARTICULO IN (printf('%25d', 1001 + 29), printf('%25d', 1001 + 147));

INSERT INTO MA_PRECIOS (IDLISTA, IDARTICULO, PRECIO1, PRECIO2, PRECIO3, PRECIO4, PRECIO5,
                        PRECIO6, PRECIO7, PRECIO8)
SELECT c.IDLISTA, a.IDARTICULO,
       round(a.PRECIO1 * (1 + c.PORCENTAJE / 100.0), 2), round(a.PRECIO2 * (1 + c.PORCENTAJE / 100.0), 2),
       round(a.PRECIO3 * (1 + c.PORCENTAJE / 100.0), 2), round(a.PRECIO4 * (1 + c.PORCENTAJE / 100.0), 2),
       round(a.PRECIO5 * (1 + c.PORCENTAJE / 100.0), 2), round(a.PRECIO6 * (1 + c.PORCENTAJE / 100.0), 2),
       round(a.PRECIO7 * (1 + c.PORCENTAJE / 100.0), 2), round(a.PRECIO8 * (1 + c.PORCENTAJE / 100.0), 2)
FROM MA_PRECIOSCAB c JOIN MA_ARTICULOS a
WHERE c.TIPOLISTA = 'V'
UNION ALL
SELECT c.IDLISTA, a.IDARTICULO, a.COSTO, a.COSTO, a.COSTO, a.COSTO, a.COSTO, a.COSTO, a.COSTO,
       a.COSTO
FROM MA_PRECIOSCAB c JOIN MA_ARTICULOS a
WHERE c.TIPOLISTA = 'C';

INSERT INTO TA_COTIZACIONES (FECHA, MONEDA, COTIZACION)
SELECT FECHA, '2', DOLAR FROM DIAS;
UPDATE TA_MONEDAS SET COTIZACION = (SELECT DOLAR FROM DIAS ORDER BY N DESC LIMIT 1)
WHERE CODIGO = '2';

-- ---- Purchases ---------------------------------------------------------------------------
-- Each supplier's articles, numbered from 0, and the suppliers that have articles.
CREATE TEMP TABLE T_ARTPROV (S INTEGER, J INTEGER, I INTEGER, PRIMARY KEY (S, J));
INSERT INTO T_ARTPROV
SELECT PROVEEDOR, ROW_NUMBER() OVER (PARTITION BY PROVEEDOR ORDER BY I) - 1, I FROM T_ART;
CREATE TEMP TABLE T_PROVS (R INTEGER PRIMARY KEY, S INTEGER, CNT INTEGER);
INSERT INTO T_PROVS
SELECT ROW_NUMBER() OVER (ORDER BY S) - 1, S, COUNT(*) FROM T_ARTPROV GROUP BY S;

-- Vouchers in date order: voucher v falls where (2v+1)/2V of the period's total seasonal weight
-- lies; popular suppliers come first. Vouchers pair up so that each pair holds ten lines.
CREATE TEMP TABLE T_VALES (V INTEGER PRIMARY KEY, N_DIA INTEGER, S INTEGER, K INTEGER, TC TEXT,
                           UNEGOCIO TEXT);
INSERT INTO T_VALES
WITH RECURSIVE n(V) AS (SELECT 0 UNION ALL SELECT V + 1 FROM n WHERE V + 1 < :vales),
w(TOTAL, P) AS (SELECT MAX(HASTA), (SELECT COUNT(*) FROM T_PROVS) FROM DIAS)
SELECT n.V,
       (SELECT d.N FROM DIAS d WHERE d.HASTA > ((2 * n.V + 1) * w.TOTAL) / (2 * :vales)
        ORDER BY d.HASTA, d.N LIMIT 1),
       (SELECT p.S FROM T_PROVS p
        WHERE p.R = min(demo_azar(n.V, 20) % w.P, demo_azar(n.V, 21) % w.P)),
       CASE WHEN n.V % 2 = 0 THEN 1 + demo_azar(n.V / 2, 25) % 9
            ELSE 9 - demo_azar(n.V / 2, 25) % 9 END,
       CASE WHEN demo_azar(n.V, 24) % 50 = 0 THEN 'NCC' ELSE 'FCC' END,
       CASE WHEN demo_azar(n.V, 26) % 100 < 55 THEN '0001'
            WHEN demo_azar(n.V, 26) % 100 < 80 THEN '0002' ELSE '0003' END
FROM n, w;

INSERT INTO MV_CPRA_CAB (IDCOMPROBANTE, CIRCUITO, TC, LETRA, PUNTOVENTA, NUMERO, FECHA, CUENTA,
                         UNEGOCIO, IDDEPOSITO, IDVENDEDOR, IDCOND_CPRA_VTA)
SELECT t.V + 1, 'C', t.TC, 'A', printf('%05d', 1 + demo_azar(t.V, 27) % 4),
       printf('%08d', 1 + t.V), d.FECHA,
       '2' || printf('%05d', 1 + CASE WHEN demo_azar(t.V, 22) % 10 = 0
                                      THEN demo_azar(t.V, 23) % :proveedores ELSE t.S END),
       t.UNEGOCIO,
       CASE t.UNEGOCIO WHEN '0001' THEN CASE WHEN demo_azar(t.V, 28) % 5 = 0 THEN '0002'
                                             ELSE '0001' END
                       WHEN '0002' THEN '0003' ELSE '0004' END,
       CASE t.UNEGOCIO WHEN '0001' THEN printf('%04d', 1 + demo_azar(t.V, 29) % 4)
                       WHEN '0002' THEN printf('%04d', 5 + demo_azar(t.V, 29) % 2)
                       ELSE printf('%04d', 7 + demo_azar(t.V, 29) % 2) END,
       printf('%04d', 1 + demo_azar(t.V, 30) % 5)
FROM T_VALES t JOIN DIAS d ON d.N = t.N_DIA;

-- Lines: articles of the voucher's supplier, the first ones of its list more often (the
-- product of two uniform picks); costs follow the peso's inflation (dollar
-- articles keep their dollar cost) with a small spread; some purchases are for a client.
-- x is materialised so that each line's article number J is known before the lookup by
-- (S, J); otherwise the planner walks all of the supplier's articles for every line.
INSERT INTO MV_CPRA_ITEMS (IDCOMPROBANTE, RENGLON, IDARTICULO, CANTIDAD, COSTO, PRECIO, MONEDA,
                           COTIZACION, CLIENTE)
WITH RECURSIVE r(R) AS (SELECT 0 UNION ALL SELECT R + 1 FROM r WHERE R < 8),
x(V, R, N_DIA, TC, J, S, H) AS MATERIALIZED (
    SELECT t.V, r.R, t.N_DIA, t.TC,
           (demo_azar(t.V * 16 + r.R, 31) % p.CNT) * (demo_azar(t.V * 16 + r.R, 33) % p.CNT)
               / p.CNT,
           t.S,
           demo_azar(t.V * 16 + r.R, 32)
    FROM T_VALES t JOIN r ON r.R < t.K JOIN T_PROVS p ON p.S = t.S),
y(V, R, TC, H, I, IDUNIDAD, MONEDA, COSTO, MARGEN, FACTOR, DOLAR) AS (
    SELECT x.V, x.R, x.TC, x.H, a.I, a.IDUNIDAD, a.MONEDA,
           round(a.COSTO * CASE WHEN a.MONEDA = '1' THEN d.FACTOR ELSE 1 END
                 * (0.97 + (x.H % 7) / 100.0), 2),
           a.MARGEN, d.FACTOR, d.DOLAR
    FROM x JOIN T_ARTPROV ap ON ap.S = x.S AND ap.J = x.J
    JOIN T_ART a ON a.I = ap.I JOIN DIAS d ON d.N = x.N_DIA)
SELECT y.V + 1, y.R + 1, printf('%25d', 1001 + y.I),
       CASE WHEN y.TC = 'NCC' THEN -(1 + (y.H / 7) % 3)
            WHEN y.IDUNIDAD = 'MT' THEN 10 * (1 + (y.H / 7) % 20)
            WHEN y.IDUNIDAD = 'CJ' THEN 1 + (y.H / 7) % 10
            ELSE 1 + (y.H / 7) % 24 END,
       y.COSTO, round(y.COSTO * (1 + y.MARGEN), 2), y.MONEDA,
       CASE WHEN y.MONEDA = '2' THEN y.DOLAR ELSE 1 END,
       CASE WHEN (y.H / 200) % 100 < 8
            THEN '1' || printf('%05d', 1 + (y.H / 20000) % :clientes) ELSE '' END
FROM y;

-- ---- Accounting entries: one purchase, one payroll (confidential) and one rent entry a month.
INSERT INTO MV_ASIENTOS (NUMERO, FECHA, CUENTA, DEBE, HABER, DETALLE, UNEGOCIO, CONFIDENCIAL)
WITH m(M, FECHA) AS (
    SELECT ROW_NUMBER() OVER (ORDER BY MAX(FECHA)), MAX(FECHA) FROM DIAS GROUP BY substr(FECHA, 1, 7)),
a(M, FECHA, IMPORTE) AS (SELECT M, FECHA, round(4000000 * (1 + M / 12.0), 2) FROM m)
SELECT M * 3 - 2, FECHA, '1105001', IMPORTE, 0, 'Compras del mes', '0001', 0 FROM a
UNION ALL SELECT M * 3 - 2, FECHA, '1107001', round(IMPORTE * 0.21, 2), 0, 'Compras del mes', '0001', 0 FROM a
UNION ALL SELECT M * 3 - 2, FECHA, '2101001', 0, round(IMPORTE * 1.21, 2), 'Compras del mes', '0001', 0 FROM a
UNION ALL SELECT M * 3 - 1, FECHA, '4201001', round(IMPORTE * 0.3, 2), 0, 'Sueldos del mes', '0001', 1 FROM a
UNION ALL SELECT M * 3 - 1, FECHA, '2105001', 0, round(IMPORTE * 0.3, 2), 'Sueldos del mes', '0001', 1 FROM a
UNION ALL SELECT M * 3, FECHA, '4301002', round(IMPORTE * 0.05, 2), 0, 'Alquiler del mes', '0001', 0 FROM a
UNION ALL SELECT M * 3, FECHA, '1101002', 0, round(IMPORTE * 0.05, 2), 'Alquiler del mes', '0001', 0 FROM a;

INSERT INTO RP_ESTADO_ESTADISTICAS (CIRCUITO, VIGENTE) VALUES ('C', 0);
