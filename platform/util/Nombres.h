#pragma once
// Names, keys, table, column and filter names are compared without regard to letter case
// throughout the system: this is that comparison, written once.
#include <QLatin1StringView>
#include <QString>

namespace util {

inline bool IgualNombre(const QString& a, const char* b) {
    return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0;
}

} // namespace util
