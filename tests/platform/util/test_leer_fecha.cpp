// The one reader of typed dates: day first whatever the locale, ISO, and the forms each
// caller takes besides.
#include "platform/util/LeerFecha.h"

#include <gtest/gtest.h>

using util::FormasFecha;
using util::LeerFechaDiaPrimero;

// Default FormasFecha reads day-first slash dates and ISO dates with dash or slash, each with an
// optional time. The flags set here add day-first dashes, two-digit years and the compact
// eight-digit form. Refusals cover a one-digit year, 31 February, month 13, hour 24, a one-digit
// minute and trailing text.
TEST(LeerFecha, FormasYRechazos) {
    FormasFecha todas;
    todas.anioCorto = todas.guiones = todas.compacta = true;
    const struct {
        const char* texto;
        FormasFecha formas;
        const char* esperado; // "yyyy-MM-dd HH:mm:ss.zzz", or "" when refused
    } casos[] = {
        {"13/12/2025", {}, "2025-12-13 00:00:00.000"},
        {" 1/2/2026 ", {}, "2026-02-01 00:00:00.000"},
        {"2025-12-13", {}, "2025-12-13 00:00:00.000"},
        {"2025/12/13", {}, "2025-12-13 00:00:00.000"},
        {"13/12/2025 10:30", {}, "2025-12-13 10:30:00.000"},
        {"2025-12-13T10:30:05.25", {}, "2025-12-13 10:30:05.250"},
        {"13-12-2025", {}, ""},
        {"13-12-2025", todas, "2025-12-13 00:00:00.000"},
        {"20251213", {}, ""},
        {"20251213 23:59:59", todas, "2025-12-13 23:59:59.000"},
        // Two-digit years only when asked, by the 1930-2029 window.
        {"1/1/29", {}, ""},
        {"1/1/29", todas, "2029-01-01 00:00:00.000"},
        {"31/12/30", todas, "1930-12-31 00:00:00.000"},
        {"1/1/2", todas, ""},
        {"31/2/2026", todas, ""},
        {"12/13/2025", todas, ""},
        {"13/12/2025 24:00", todas, ""},
        {"13/12/2025 10:3", todas, ""},
        {"13/12/2025x", todas, ""},
        {"2025-12-13 10:30:", todas, ""},
        {"", todas, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto r = LeerFechaDiaPrimero(QString::fromLatin1(c.texto), c.formas);
        // Joining date and time into one string lets a refused read, an empty optional, compare
        // equal to the empty expected text.
        const QString obtenido = r ? r->fecha.toString(QStringLiteral("yyyy-MM-dd ")) +
                                         r->hora.toString(QStringLiteral("HH:mm:ss.zzz"))
                                   : QString();
        EXPECT_EQ(obtenido, QString::fromLatin1(c.esperado));
    }
    // conHora records whether a time was typed, not whether it is non-zero, so a written-out
    // midnight still counts.
    EXPECT_FALSE(LeerFechaDiaPrimero(QStringLiteral("13/12/2025"))->conHora);
    EXPECT_TRUE(LeerFechaDiaPrimero(QStringLiteral("13/12/2025 00:00"))->conHora);
}

// What the forms' date fields take: day first with slashes or dashes, two-digit years, no time.
TEST(LeerFecha, FechaTecleada) {
    // Unlike the defaults above, a time makes the field's date invalid, as do the compact form and
    // dots; "99" falls in the 1900s.
    const std::pair<const char*, QDate> casos[] = {
        {"1-3-26", QDate(2026, 3, 1)},
        {"01/03/2026", QDate(2026, 3, 1)},
        {"1/3/26", QDate(2026, 3, 1)},
        {"31-12-99", QDate(1999, 12, 31)},
        {"2026-03-01", QDate(2026, 3, 1)},
        {" 1/3/2026 ", QDate(2026, 3, 1)},
        {"1/3/2026 10:00", QDate()},
        {"20260301", QDate()},
        {"1.3.26", QDate()},
        {"31/2/2026", QDate()},
        {"", QDate()},
    };
    for (const auto& [texto, esperada] : casos)
        EXPECT_EQ(util::FechaTecleada(QString::fromLatin1(texto)), esperada) << texto;
}
