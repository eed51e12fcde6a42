/*
 * Builds the alarm report from a query, from given rows or from a saved CBOR file, and gives it
 * out as painted pages, page texts, HTML or CBOR. paginate() turns the rows into pages of lines
 * that hold just a kind and a row index; paint() and pageTexts() both run it over m_rows, so the
 * texts of page n match the painted page n. Groups are not stored: one begins wherever day or type
 * differs from the row before, so rows must arrive sorted by both. toHtml() applies the same rule
 * without pages.
 */
#include "colleagues/TRFAlarmLog.h"

#include "data/DbConnection.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace qvn {

namespace {
// Units of a tenth of a millimetre on an A4 page with 10 mm margins.
constexpr int PageWidth = 1900;
// Less the header this leaves 2610 units for lines. A page with one group takes 70 + 60 + 51 * 48
// = 2578; a 52nd detail line would reach 2626.
constexpr int PageHeight = 2770;
constexpr int HeaderHeight = 160;
constexpr int GroupHeight = 70;
constexpr int TitlesHeight = 60;
constexpr int DetailHeight = 48;
// Column starts: Zeitpunkt, Event, Absender, Empfänger, Richtung.
constexpr int Columns[] = {0, 340, 600, 1050, 1600};
const char* const ColumnTitles[] = {"Zeitpunkt", "Event", "Absender", "Empfänger", "Richtung"};

enum class LineKind { Group, Titles, Detail };
struct Line {
    LineKind kind;
    int row;
};

// paginate() reckons with these heights and paint() advances by them, so a line kind with a height
// of its own must get it here or the pages overflow.
int heightOf(LineKind kind) {
    switch (kind) {
    case LineKind::Group:
        return GroupHeight;
    case LineKind::Titles:
        return TitlesHeight;
    case LineKind::Detail:
        return DetailHeight;
    }
    return DetailHeight;
}

// A column may arrive as a QDateTime or as text, depending on the driver. Text in another format
// gives an invalid QDateTime, which timeText() turns into an empty string.
QDateTime storedDateTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString dateText(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}
// The whole time with seconds, whatever the locale's short form leaves out.
QString timeText(const QDateTime& t) {
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The order must match Columns and ColumnTitles: paint() takes texts[0] to texts[4] as the
// contents of those five columns.
QStringList detailTexts(const TRFAlarmLog::Row& row) {
    return {timeText(row.zeitpunkt), row.event, row.absender, row.ziel, row.richtung};
}

QString groupText(const TRFAlarmLog::Row& row) {
    return dateText(row.datum) + QStringLiteral("    Alarm-Typ:") + row.typ;
}

// Splits the report into pages of lines; a new page repeats the column titles.
QList<QList<Line>> paginate(const QList<TRFAlarmLog::Row>& rows) {
    QList<QList<Line>> pages;
    QList<Line> page;
    int used = 0;
    const auto place = [&](LineKind kind, int row) {
        // The page is closed before a line that would not fit. A line that ends exactly at 2610
        // still stays on it.
        if (used + heightOf(kind) > PageHeight - HeaderHeight) {
            pages << page;
            page.clear();
            used = 0;
            // Only a detail line needs titles added on the new page, as a group brings its own
            // right after it. The titles get the row's index because paint() looks up a row for
            // every line.
            if (kind == LineKind::Detail) {
                page << Line{LineKind::Titles, row};
                used += TitlesHeight;
            }
        }
        page << Line{kind, row};
        used += heightOf(kind);
    };
    for (int i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i].datum != rows[i - 1].datum || rows[i].typ != rows[i - 1].typ) {
            // A group header never stays alone at the foot of a page.
            if (used + GroupHeight + TitlesHeight + DetailHeight > PageHeight - HeaderHeight &&
                !page.isEmpty()) {
                // A group needs 70 + 60 + 48 = 178 free units. At used = 2432 it just fits; at
                // 2448 the page ends here, so the three place() calls that follow do not break it
                // apart.
                pages << page;
                page.clear();
                used = 0;
            }
            place(LineKind::Group, i);
            place(LineKind::Titles, i);
        }
        place(LineKind::Detail, i);
    }
    // Without rows there is no page at all, not one empty page; paint() relies on this to return
    // 0.
    if (!page.isEmpty())
        pages << page;
    return pages;
}
} // namespace

TRFAlarmLog::TRFAlarmLog(DbConnection& db)
    : m_printed(QDateTime::currentDateTime()) {
    // The ORDER BY puts the rows of a group next to each other, which the comparison with the
    // previous row depends on. The value indexes below follow the order of the SELECT list.
    QSqlQuery query = db.select(QStringLiteral(
        "SELECT date(Zeitpunkt) AS Datum, Zeitpunkt, Typ, Event, Absender, Ziel, Richtung "
        "FROM AlarmLog ORDER BY Datum DESC, Typ, Zeitpunkt DESC"));
    while (query.next()) {
        m_rows << Row{QDate::fromString(query.value(0).toString(), Qt::ISODate),
                      storedDateTime(query.value(1)),
                      query.value(2).toString(),
                      query.value(3).toString(),
                      query.value(4).toString(),
                      query.value(5).toString(),
                      query.value(6).toString()};
    }
}

// The rows keep the order they are given in; unsorted ones would repeat group headers.
TRFAlarmLog::TRFAlarmLog(QList<Row> rows, const QDateTime& printed)
    : m_rows(std::move(rows))
    , m_printed(printed) {}

int TRFAlarmLog::paint(QPagedPaintDevice& device) const {
    const QList<QList<Line>> pages = paginate(m_rows);
    if (pages.isEmpty())
        return 0;
    // The layout has to be set before the painter starts on the device, or the first page would
    // not have it.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter(&device);
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // Window and viewport map 1900 x 2770 units onto the printable 190 x 277 mm, so one unit is
    // 0.1 mm at any resolution. The viewport starts at 0, 0 since the painter's origin already
    // lies inside the margins.
    painter.setWindow(0, 0, PageWidth, PageHeight);
    painter.setViewport(0, 0, paintRect.width(), paintRect.height());
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(30); // 8 points are about 2.8 mm
    QFont bold = font;
    bold.setBold(true);
    QFont title = bold;
    title.setPixelSize(60);

    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        painter.setFont(font);
        painter.drawText(QRect(0, 0, PageWidth, 50), Qt::AlignLeft,
                         QStringLiteral("Datum: ") + timeText(m_printed));
        painter.drawText(QRect(0, 0, PageWidth, 50), Qt::AlignRight,
                         QStringLiteral("Seite %1").arg(p + 1));
        painter.drawLine(0, 55, PageWidth, 55);
        painter.setFont(title);
        painter.drawText(QRect(0, 65, PageWidth, 80), Qt::AlignHCenter,
                         QStringLiteral("Protokoll Alarme"));
        int y = HeaderHeight;
        for (const Line& line : pages[p]) {
            const Row& row = m_rows[line.row];
            switch (line.kind) {
            case LineKind::Group:
                painter.setFont(bold);
                painter.drawText(QRect(0, y + 20, PageWidth, GroupHeight - 20), Qt::AlignLeft,
                                 groupText(row));
                break;
            case LineKind::Titles:
                painter.setFont(bold);
                for (int c = 0; c < 5; ++c)
                    painter.drawText(QRect(Columns[c] + 40, y, 600, TitlesHeight - 10),
                                     Qt::AlignLeft | Qt::AlignVCenter,
                                     QString::fromUtf8(ColumnTitles[c]));
                painter.drawLine(0, y + TitlesHeight - 6, PageWidth, y + TitlesHeight - 6);
                break;
            case LineKind::Detail: {
                painter.setFont(font);
                const QStringList texts = detailTexts(row);
                for (int c = 0; c < 5; ++c) {
                    // The last column has no successor, so it ends at the page edge. The first
                    // text runs from 40 to 330, ten units short of the next column start at 340.
                    const int right = c < 4 ? Columns[c + 1] : PageWidth;
                    painter.drawText(
                        QRect(Columns[c] + 40, y, right - Columns[c] - 50, DetailHeight),
                        Qt::AlignLeft | Qt::AlignVCenter, texts[c]);
                }
                break;
            }
            }
            y += heightOf(line.kind);
        }
    }
    return int(pages.size());
}

// One list per page, in painting order: a group gives one string, a detail line five. Title lines
// are left out.
QList<QStringList> TRFAlarmLog::pageTexts() const {
    QList<QStringList> result;
    for (const QList<Line>& page : paginate(m_rows)) {
        QStringList texts;
        for (const Line& line : page)
            if (line.kind == LineKind::Detail)
                texts << detailTexts(m_rows[line.row]);
            else if (line.kind == LineKind::Group)
                texts << groupText(m_rows[line.row]);
        result << texts;
    }
    return result;
}

QString TRFAlarmLog::toHtml() const {
    const auto esc = [](const QString& s) {
        return s.toHtmlEscaped();
    };
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<title>Protokoll Alarme</title></head><body>\n");
    html +=
        QStringLiteral("<p>Datum: %1</p><h1>Protokoll Alarme</h1>\n").arg(esc(timeText(m_printed)));
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // The test for i == 0 comes first, so row -1 is not read. A new group first closes the
        // table of the one before.
        if (i == 0 || row.datum != m_rows[i - 1].datum || row.typ != m_rows[i - 1].typ) {
            if (i > 0)
                html += QStringLiteral("</table>\n");
            html += QStringLiteral("<h3>%1</h3>\n<table border=\"0\" cellpadding=\"3\"><tr>")
                        .arg(esc(groupText(row)));
            for (const char* title : ColumnTitles)
                html += QStringLiteral("<th align=\"left\">%1</th>").arg(QString::fromUtf8(title));
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("<tr>");
        for (const QString& text : detailTexts(row))
            html += QStringLiteral("<td>%1</td>").arg(esc(text));
        html += QStringLiteral("</tr>\n");
    }
    // The last table has no following group to close it.
    if (!m_rows.isEmpty())
        html += QStringLiteral("</table>\n");
    return html + QStringLiteral("</body></html>\n");
}

// Each row is an array without keys, so load() must read the seven values in this same order. The
// times keep their milliseconds, which the printed form drops.
QByteArray TRFAlarmLog::save() const {
    QCborArray rows;
    for (const Row& row : m_rows)
        rows << QCborArray{row.datum.toString(Qt::ISODate),
                           row.zeitpunkt.toString(Qt::ISODateWithMs),
                           row.typ,
                           row.event,
                           row.absender,
                           row.ziel,
                           row.richtung};
    QCborMap file;
    file.insert(QStringLiteral("report"), QStringLiteral("Protokoll Alarme"));
    file.insert(QStringLiteral("printed"), m_printed.toString(Qt::ISODateWithMs));
    file.insert(QStringLiteral("rows"), rows);
    return file.toCborValue().toCbor();
}

TRFAlarmLog TRFAlarmLog::load(const QByteArray& data) {
    // A cut or damaged file is refused whole: what fromCbor builds from it is unsafe to read.
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(data, &parseError);
    // After a parse error the map is empty, so the check of "report" fails and damaged and foreign
    // files end in the same Error.
    const QCborMap file = parseError.error == QCborError::NoError ? value.toMap() : QCborMap();
    if (file.value(QStringLiteral("report")).toString() != QLatin1String("Protokoll Alarme"))
        throw Error(QStringLiteral("Die Datei ist kein gespeicherter Bericht."));
    QList<Row> rows;
    for (const QCborValue& value : file.value(QStringLiteral("rows")).toArray()) {
        // An entry that is no array, or is too short, gives undefined values here, which become
        // empty strings and invalid dates and not an exception.
        const QCborArray r = value.toArray();
        rows << Row{QDate::fromString(r[0].toString(), Qt::ISODate),
                    QDateTime::fromString(r[1].toString(), Qt::ISODateWithMs),
                    r[2].toString(),
                    r[3].toString(),
                    r[4].toString(),
                    r[5].toString(),
                    r[6].toString()};
    }
    return TRFAlarmLog(rows, QDateTime::fromString(file.value(QStringLiteral("printed")).toString(),
                                                   Qt::ISODateWithMs));
}

} // namespace qvn
