#pragma once

#include <QString>

namespace qvn {

// The columns of the call list, in their initial order. The object name of each is its
// identity for the user's column layout and for tests.
namespace calllistcolumns {

enum Column {
    Richtung,
    Zeitpunkt,
    Rufnummer,
    CallerID,
    CalledID,
    Name,
    Dauer,
    Connect,
    Notiz,
    Images,
    DauerSek,
    Count
};

struct ColumnDef {
    QString objectName;
    QString caption;
    QString hint;
    int width;
    bool shown;
    bool fixedWidth;
};

const ColumnDef& column(int c);
// The column with this object name, or -1.
int columnByName(const QString& objectName);

} // namespace calllistcolumns

} // namespace qvn
