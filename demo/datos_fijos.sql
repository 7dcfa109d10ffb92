-- Fixed content of the demo company: configuration, small masters and accounting.
-- Parameters: :hoy (DD/MM/YYYY, the generation date), :periodo (its year).

-- ---- Configuration (keys stored trimmed and upper-cased, as the program writes them) ------
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux, Grupo, PoliticaNegocio) VALUES
('NOMBRE', 'Distribuidora La Pampeana S.A.', '', 'DATOS', 0),
('CUIT', '30-71045632-8', '', 'DATOS', 0),
('CONDIVAEMPRESA', '1', '', 'DATOS', 0),
('INICIOACTIVIDADES', '01/03/1998', '', 'DATOS', 0),
('NROINGRESOSBRUTOS', '901-712345-6', '', 'DATOS', 0),
('INICIO_ACTIVIDADES_UN_0001', '01/03/1998', '', 'DATOS', 0),
('INGRESOS_BRUTOS_UN_0001', '901-712345-6', '', 'DATOS', 0),
('CONDICIONIVA_UN_0001', '1', '', 'DATOS', 0),
('INICIO_ACTIVIDADES_UN_0002', '15/08/2009', '', 'DATOS', 0),
('INGRESOS_BRUTOS_UN_0002', '921-334455-1', '', 'DATOS', 0),
('CONDICIONIVA_UN_0002', '1', '', 'DATOS', 0),
('NOM_PCLASE1', 'Minorista', '', 'DATOS', 0),
('NOM_PCLASE2', 'Mayorista', '', 'DATOS', 0),
('NOM_PCLASE3', 'Distribuidor', '', 'DATOS', 0),
('NOM_PCLASE4', 'Gremio', '', 'DATOS', 0),
('NOM_PCLASE5', 'Contado', '', 'DATOS', 0),
('NOM_PCLASE6', 'Tarjeta', '', 'DATOS', 0),
('NOM_PCLASE7', 'Venta en línea', '', 'DATOS', 0),
('NOM_PCLASE8', '', '', 'DATOS', 0),
('RKGVTAS_SELECTCOLSCPRA', 'SI', '', 'DATOS', 0),
('ESTHORARIO', '', '', 'DATOS', 0),
('TOPCONSART', '1000', '', 'DATOS', 0),
('MOSTRARSTOCKENCONSULTAS', 'SI', '', 'DATOS', 0),
('STK_NIVEL1', '32768', '', 'DATOS', 0),
('STK_NIVEL2', '8388608', '', 'DATOS', 0),
('STK_NIVEL3', '255', '', 'DATOS', 0),
('STK_NIVEL4', '8421504', '', 'DATOS', 0),
('CFONDO', '12648447', '', 'DATOS', 0),
('CLETRA', '0', '', 'DATOS', 0),
('UTILIZARFECHADIA', 'NO', '', 'DATOS', 0),
('FECHAOPERHASTA', :hoy, '', 'DATOS', 0),
('USACONSULTALIKE', 'SI', '', 'DATOS', 0),
('EXIGECLAVECONSULTALIKEARTICULOS', 'NO', '', 'DATOS', 0),
('TITULOCLIENTES', 'Clientes', '', 'DATOS', 0),
('TITULOPROVEEDORES', 'Proveedores', '', 'DATOS', 0),
('CANTIDADDECIMALES', '2', '', 'DATOS', 0),
('SS_CONFIDENCIALIDAD', 'SI', '', 'DATOS', 0),
('USAMULTILESMONEDAS', 'SI', '', 'DATOS', 0),
('USAFACTURAPROFORMA', 'SI', '', 'DATOS', 0),
('USACCOSTO', 'SI', '', 'DATOS', 0),
('USA_STK_STOCK_UDKG', 'NO', '', 'DATOS', 0),
('UNIDADDEMEDIDA_KG', 'KG', '', 'DATOS', 0),
('PERIODO', :periodo, '', 'DATOS', 0),
('RAZONSOCIALPORUNEG', 'NO', '', 'DATOS', 0),
('VALIDACODIGOBARRA', 'SI', '', 'DATOS', 0),
('MODULOORDENDETRABAJO', 'NO', '', 'DATOS', 0),
('V_MODIFICACPRECIO', 'SI', '', 'DATOS', 0),
('C_MODIFICACPRECIO', 'NO', '', 'DATOS', 0),
('MADERERA', 'NO', '', 'DATOS', 0),
('MAXDTO', '15', '', 'DATOS', 1),
('MAXDTOPROFORMA', '10', '', 'DATOS', 1),
('PIDECLAVE_STOCKNEG', 'SI', '', 'DATOS', 1),
('PIDECLAVE_LIMITECREDITO', 'SI', '', 'DATOS', 1),
('SS_BLOQUEOACTIVO', 'NO', '', 'DATOS', 0),
('TOP_DEFAULT', '1000', '', 'DATOS', 0);

-- ---- Menu tasks --------------------------------------------------------------------------
INSERT INTO TA_MENU (Clave, Nombre, Proceso) VALUES
('CPR-0100', 'Comprobantes de Compra', 'CP000FC'),
('CPR-0410', 'Estadística de Compras', 'RP_TOLVEXA'),
('CPR-0420', 'Ranking de Compras', 'RP_TOLVEXA'),
('VTA-0100', 'Facturación', 'VT000FC'),
('STK-0200', 'Consulta de Stock', 'ST000CS'),
('CNT-0300', 'Libro Diario', 'CN000LD');

-- ---- Small masters -----------------------------------------------------------------------
INSERT INTO TA_CONDICIONIVA (CODIGO, DESCRIPCION) VALUES
('1', 'IVA Responsable Inscripto'), ('4', 'IVA Sujeto Exento'), ('5', 'Consumidor Final'),
('6', 'Responsable Monotributo'), ('8', 'Proveedor del Exterior');

INSERT INTO TA_ESTADOS (CODIGO, DESCRIPCION, CAPITAL, ZONA) VALUES
('CODI', 'Código de provincia', '', ''),
('00', 'Ciudad Autónoma de Buenos Aires', 'Buenos Aires', 'AMBA'),
('01', 'Buenos Aires', 'La Plata', 'PAMPEANA'),
('02', 'Catamarca', 'San Fernando del Valle de Catamarca', 'NOA'),
('03', 'Córdoba', 'Córdoba', 'CENTRO'),
('04', 'Corrientes', 'Corrientes', 'NEA'),
('05', 'Entre Ríos', 'Paraná', 'CENTRO'),
('06', 'Jujuy', 'San Salvador de Jujuy', 'NOA'),
('07', 'Mendoza', 'Mendoza', 'CUYO'),
('08', 'La Rioja', 'La Rioja', 'CUYO'),
('09', 'Salta', 'Salta', 'NOA'),
('10', 'San Juan', 'San Juan', 'CUYO'),
('11', 'San Luis', 'San Luis', 'CUYO'),
('12', 'Santa Fe', 'Santa Fe', 'CENTRO'),
('13', 'Santiago del Estero', 'Santiago del Estero', 'NOA'),
('14', 'Tucumán', 'San Miguel de Tucumán', 'NOA'),
('16', 'Chaco', 'Resistencia', 'NEA'),
('17', 'Chubut', 'Rawson', 'PATAGONIA'),
('18', 'Formosa', 'Formosa', 'NEA'),
('19', 'Misiones', 'Posadas', 'NEA'),
('20', 'Neuquén', 'Neuquén', 'PATAGONIA'),
('21', 'La Pampa', 'Santa Rosa', 'PAMPEANA'),
('22', 'Río Negro', 'Viedma', 'PATAGONIA'),
('23', 'Santa Cruz', 'Río Gallegos', 'PATAGONIA'),
('24', 'Tierra del Fuego', 'Ushuaia', 'PATAGONIA');

-- Business units; the third has no CUIT of its own and takes the company's.
INSERT INTO TA_UNIDADNEGOCIO (codigo, descripcion, razon_social, CUIT, PDV, DOMICILIO,
                              LOCALIDAD, PROVINCIA) VALUES
('0001', 'Casa Central', 'Distribuidora La Pampeana S.A.', '30-71045632-8', '0001',
 'Av. Juan B. Justo 4550', 'Buenos Aires', '00'),
('0002', 'Sucursal Rosario', 'Distribuidora La Pampeana S.A.', '30-71045632-8', '0002',
 'Bv. Oroño 1280', 'Rosario', '12'),
('0003', 'Sucursal Córdoba', '', '', '0003', 'Av. Colón 2210', 'Córdoba', '03');

INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION, SIMBOLO, COTIZACION) VALUES
('1', 'Pesos', '$', 1), ('2', 'Dólares estadounidenses', 'U$S', 1);

INSERT INTO TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES
('0001', 'Almacén'), ('0002', 'Bebidas sin alcohol'), ('0003', 'Bebidas con alcohol'),
('0004', 'Limpieza'), ('0005', 'Perfumería'), ('0006', 'Ferretería'), ('0007', 'Sanitarios'),
('0008', 'Materiales eléctricos'), ('0009', 'Iluminación'), ('0010', 'Importados');

INSERT INTO TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES
('0001', 'Don Braulio'), ('0002', 'Sur Andino'), ('0003', 'Pampa Verde'), ('0004', 'Río Chico'),
('0005', 'El Ceibo'), ('0006', 'Patagonia Fina'), ('0007', 'La Norteña'), ('0008', 'Cumbre'),
('0009', 'Litoral'), ('0010', 'Los Andes'), ('0011', 'Mburucuyá'), ('0012', 'Tandil'),
('0013', 'Yaguareté'), ('0014', 'Quebracho'), ('0015', 'Ñandú'), ('0016', 'Aconcagua');

INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION, NIVEL, CONFIDENCIAL) VALUES
('01', 'Alimentos', 1, 0), ('0101', 'Almacén seco', 2, 0), ('0102', 'Conservas', 2, 0),
('0103', 'Aceites y aderezos', 2, 0),
('02', 'Bebidas', 1, 0), ('0201', 'Sin alcohol', 2, 0), ('0202', 'Con alcohol', 2, 0),
('03', 'Limpieza e higiene', 1, 0), ('0301', 'Limpieza del hogar', 2, 0),
('0302', 'Higiene personal', 2, 0),
('04', 'Ferretería', 1, 0), ('0401', 'Herramientas', 2, 0), ('0402', 'Fijaciones', 2, 0),
('0403', 'Plomería', 2, 0),
('05', 'Electricidad', 1, 0), ('0501', 'Cables', 2, 0), ('0502', 'Iluminación', 2, 0),
('0503', 'Protección eléctrica', 2, 0),
('99', 'Uso interno', 1, 1), ('9901', 'Consumos de la empresa', 2, 1),
('990101', 'Insumos de mantenimiento', 3, 1);

INSERT INTO TA_VENDEDORES (IDVENDEDOR, NOMBRE, UNEGOCIO, COMISION) VALUES
('0001', 'Martín Ferreyra', '0001', 2.5), ('0002', 'Lucía Benítez', '0001', 2.5),
('0003', 'Gustavo Ibáñez', '0001', 2), ('0004', 'Carolina Sosa', '0001', 2),
('0005', 'Diego Maldonado', '0002', 2.5), ('0006', 'Paula Quiroga', '0002', 2),
('0007', 'Sebastián Peña', '0003', 2.5), ('0008', 'Valeria Ludueña', '0003', 2);

INSERT INTO TA_UNIDAD (IdUnidad, Descripcion) VALUES
('UN', 'Unidad'), ('KG', 'Kilogramo'), ('LT', 'Litro'), ('MT', 'Metro'), ('CJ', 'Caja');

INSERT INTO TA_DEPOSITO (IdDeposito, Descripcion, Unidad, CONFIDENCIAL) VALUES
('0001', 'Depósito Central', '0001', 0), ('0002', 'Depósito Avellaneda', '0001', 0),
('0003', 'Depósito Rosario', '0002', 0), ('0004', 'Depósito Córdoba', '0003', 0),
('0005', 'Depósito Fiscal Aduana', '0001', 1);

INSERT INTO TA_STATUS (CodigoEstado, Descripcion, Tipo) VALUES
('01', 'Pendiente', 'C'), ('02', 'Aprobado', 'C'), ('03', 'Recibido', 'C'),
('04', 'Facturado', 'C'), ('05', 'Anulado', 'C');

INSERT INTO TA_CPRA_VTA (IDCond_Cpra_Vta, descripcion, CantidadDias, porcrecargo) VALUES
('0001', 'Contado', 0, 0), ('0002', 'Cuenta corriente 15 días', 15, 0),
('0003', 'Cuenta corriente 30 días', 30, 2), ('0004', 'Cuenta corriente 60 días', 60, 4.5),
('0005', 'Cheque diferido 90 días', 90, 7);

INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES
('01', 'Administración'), ('0101', 'Contaduría'), ('0102', 'Sistemas'),
('02', 'Comercial'), ('0201', 'Compras'), ('0202', 'Ventas'),
('03', 'Logística'), ('0301', 'Depósito Central'), ('0302', 'Distribución');

INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION, IDDEPOSITO) VALUES
('A', 'Pasillo A', '0001'), ('A01', 'Estantería A01', '0001'), ('A0101', 'A01 nivel 1', '0001'),
('A0102', 'A01 nivel 2', '0001'), ('A02', 'Estantería A02', '0001'),
('B', 'Pasillo B', '0001'), ('B01', 'Estantería B01', '0001'),
('R', 'Rosario playa', '0003'), ('R01', 'Rosario rack 1', '0003');

INSERT INTO TA_CAJAS (IDCajas, DESCRIPCION, UNEGOCIO, CONFIDENCIAL) VALUES
('0001', 'Caja Casa Central', '0001', 0), ('0002', 'Caja Rosario', '0002', 0),
('0003', 'Caja Córdoba', '0003', 0), ('0004', 'Tesorería', '0001', 1);

INSERT INTO TA_TECNICOS (IDTECNICO, NOMBRE) VALUES
('0001', 'Ramón Acuña'), ('0002', 'Elena Zárate');

INSERT INTO MA_MANTENIMIENTOS (CODIGO, DESCRIPCION) VALUES
('0001', 'Autoelevador Clark'), ('0002', 'Cámara de frío'), ('0003', 'Camión Iveco Daily');

-- Price lists: the base list is the article's own prices, offered first by the report.
INSERT INTO MA_PRECIOSCAB (IDLISTA, NOMBRE, TIPOLISTA, MONEDA, PORCENTAJE) VALUES
('0001', 'LISTA BASE', 'B', '1', 0),
('0002', 'MAYORISTAS', 'V', '1', -8),
('0003', 'GRANDES CUENTAS', 'V', '1', -12),
('0004', 'COMERCIO ELECTRÓNICO', 'V', '1', 5),
('0005', 'COSTOS DE REPOSICIÓN', 'C', '1', 0);

-- ---- Accounting --------------------------------------------------------------------------
INSERT INTO AC_CUENTASDIARIO (CODIGO, DESCRIPCION, IMPUTABLE, CONFIDENCIAL) VALUES
('1000000', 'ACTIVO', 0, 0), ('1101001', 'Caja', 1, 0), ('1101002', 'Banco Nación cta. cte.', 1, 0),
('1103001', 'Deudores por ventas', 1, 0), ('1105001', 'Mercaderías', 1, 0),
('1107001', 'IVA crédito fiscal', 1, 0),
('2000000', 'PASIVO', 0, 0), ('2101001', 'Proveedores', 1, 0), ('2103001', 'IVA débito fiscal', 1, 0),
('2105001', 'Sueldos a pagar', 1, 1),
('4000000', 'RESULTADOS NEGATIVOS', 0, 0), ('4101001', 'Costo de mercaderías vendidas', 1, 0),
('4201001', 'Sueldos y jornales', 1, 1), ('4201002', 'Honorarios directorio', 1, 1),
('4301001', 'Fletes y acarreos', 1, 0), ('4301002', 'Alquileres', 1, 0),
('5000000', 'RESULTADOS POSITIVOS', 0, 0), ('5101001', 'Ventas', 1, 0);

INSERT INTO AC_CUENTASDIARIO_CCOSTO (CUENTA, CCOSTO, PORCENTAJE, CONFIDENCIAL) VALUES
('4301001', '0302', 100, 0), ('4301002', '0101', 40, 0), ('4301002', '0301', 60, 0),
('4201001', '0101', 30, 1), ('4201001', '0202', 70, 1), ('4201002', '01', 100, 1);
