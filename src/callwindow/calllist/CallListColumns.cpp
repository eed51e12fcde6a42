/*
 * Holds the fixed table of the call list's columns and looks entries up by number or by object
 * name. It is built on first use and shared afterwards; its entries match the Column enum by
 * position alone, so both must be reordered together.
 */
#include "callwindow/calllist/CallListColumns.h"

#include <array>

namespace qvn::calllistcolumns {

namespace {

ColumnDef def(const char* name, const QString& caption, int width, bool shown,
              const QString& hint = {}, bool fixedWidth = false) {
    // The prefix is part of the identity: "Dauer" becomes "cxGridAllDBTableView1Dauer". An empty
    // hint falls back to the caption.
    return {QStringLiteral("cxGridAllDBTableView1") + QLatin1String(name),
            caption,
            hint.isEmpty() ? caption : hint,
            width,
            shown,
            fixedWidth};
}

const std::array<ColumnDef, Count>& columns() {
    static const std::array<ColumnDef, Count> all{
        def("Richtung", QStringLiteral("Dir"), 20, true,
            QStringLiteral("Richtung (kommend/gehend)"), true),
        def("Zeitpunkt", QStringLiteral("Zeitpunkt"), 138, true),
        def("Rufnummer", QStringLiteral("Rufnummer"), 92, true),
        def("CallerID", QStringLiteral("CallerID"), 92, false),
        def("CalledID", QStringLiteral("CalledID"), 92, false),
        def("Name", QStringLiteral("Name / Bezeichner"), 128, true),
        def("Dauer", QStringLiteral("Verbindungsdauer"), 80, true),
        def("Connect", QStringLiteral("Connect"), 138, false),
        def("Notiz", QStringLiteral("Gesprächsnotiz"), 200, false),
        def("Images", QString(), 20, true, QStringLiteral("Gesprächsnotiz"), true),
        def("DauerSek", QStringLiteral("Verbindungsdauer in Sekunden"), 58, false),
    };
    return all;
}

} // namespace

const ColumnDef& column(int c) {
    // at() throws std::out_of_range for a number outside 0 to Count - 1, -1 included.
    return columns().at(std::size_t(c));
}

int columnByName(const QString& objectName) {
    for (int c = 0; c < Count; ++c)
        if (columns()[std::size_t(c)].objectName == objectName)
            return c;
    return -1;
}

} // namespace qvn::calllistcolumns
