#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace qvn {

class DbConnection;

// The report "Protokoll Alarme": the alarm log grouped by day and alarm type, on A4 portrait
// pages with 10 mm margins, a header with the print date, the page number and the title, and
// the column titles repeated under every group header and on every new page.
class TRFAlarmLog {
public:
    struct Row {
        QDate datum;
        QDateTime zeitpunkt;
        QString typ, event, absender, ziel, richtung;
    };

    // Reads the log (newest day first, types in order within a day).
    explicit TRFAlarmLog(DbConnection& db);
    // A report of given rows (a saved report loaded again).
    TRFAlarmLog(QList<Row> rows, const QDateTime& printed);

    const QList<Row>& rows() const { return m_rows; }
    const QDateTime& printed() const { return m_printed; }
    // Paints every page on `device` (a printer, a PDF writer); returns the page count. Nothing
    // is painted without rows.
    int paint(QPagedPaintDevice& device) const;
    QString toHtml() const;
    // The report's own file (".qrp") holds its rows and print date.
    QByteArray save() const;
    static TRFAlarmLog load(const QByteArray& data);
    // The texts printed on each page, for the preview's search.
    QList<QStringList> pageTexts() const;

private:
    QList<Row> m_rows;
    QDateTime m_printed;
};

} // namespace qvn
