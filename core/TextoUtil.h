#pragma once
// Small text services of the application core: the Oracle form of a query, the pieces of a
// separated list, the days of a month, and the number conversions they share with the
// selection-formula builder.
#include <QString>
#include <QStringList>

// VB's Trim: blanks removed from both ends, and no other white space.
QString RecortarBlancos(const QString& texto);

// On an Oracle main connection, "… top n * …" becomes "… * … WHERE ROWNUM <= n" and the
// single word "LEN" becomes "LENGTH"; on any other connection the text comes back as it is.
// A "top " with no "*" after it raises plataforma::ErrorVB 5.
QString AdaptarSQLOracle(const QString& Texto);
// The same rule for a given connection string.
QString AdaptarSQLOracle(const QString& Texto, const QString& CadenaConexion);

// Cuts `Texto` at each `Separador` (letter case ignored) into `Partes`, which ends with one
// empty slot; `Texto` is left empty. An empty separator cuts the text into characters.
void SepararTexto(QString& Texto, const QString& Separador, QStringList& Partes);

// Days of month `Mes` of year `Anio` (months outside 1..12 roll into the neighbouring
// years). Texts that are not whole numbers raise plataforma::ErrorVB 13; numbers beyond
// 16 bits raise 6.
qint16 DiasDelMes(const QString& Mes, const QString& Anio);

// Number conversions of typed bounds: an optional sign, digits and one "." for decimals,
// blanks around allowed (a text the formula language reads as it stands). Anything else
// raises plataforma::ErrorVB 13; a value beyond the type raises 6. Integers round half to
// even, as VB's conversions do.
double NumeroDeTexto(const QString& texto);
qint16 EnteroDeTexto(const QString& texto);
qint64 EnteroLargoDeTexto(const QString& texto);
