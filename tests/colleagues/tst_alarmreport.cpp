// The alarm log's report: grouping, pages, the PDF read back with pdftotext, HTML, the own
// file format, the extension rule of saving, the preview's paging and search, and the
// history window's groups.
#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"
#include "colleagues/ColleagueStore.h"
#include "colleagues/TDFAlarmLog.h"
#include "colleagues/TFPreview.h"
#include "colleagues/TRFAlarmLog.h"

#include <QGraphicsView>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>

using namespace qvn;

namespace {
const QString Anna = QStringLiteral("Berg, Anna - 11");
const QString Bert = QStringLiteral("Cramer, Bert - 12");

// The first of `count` rows a second apart that end about `secondsBack` before now, all on
// today's date: a run just before or after midnight must not split them into two days.
QDateTime startToday(int count, int secondsBack = 0) {
    // Clamps the start into today. With 120 rows and 3600 seconds back, a run at 00:10 would start
    // at 23:10 yesterday and is moved to 00:00:01 today. The upper limit is then 23:57:58, so the
    // last row, 119 seconds later, still falls on the same day.
    const QDate today = QDate::currentDate();
    const QDateTime earliest(today, QTime(0, 0, 1));
    const QDateTime latest = QDateTime(today, QTime(23, 59, 58)).addSecs(-count);
    return std::clamp(QDateTime::currentDateTime().addSecs(-secondsBack), earliest, latest);
}

// Returns the text of all pages with the columns kept in place. If the tool is missing, fails or
// takes over 20 seconds, the result is an error message, so the content checks fail and those that
// print the text show why.
QString pdfText(const QString& file) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") +
               QString::fromUtf8(pdftotext.readAllStandardError());
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
} // namespace

class TstAlarmReport : public QObject {
    Q_OBJECT
    test::ScriptedPrompter boxes;
    // Rebuilt before every test and every data row, and dropped after it, so each one starts with
    // a database of its own.
    std::unique_ptr<test::DataModuleFixture> data;
    // Lives as long as the test class, unlike the database. The tests therefore use different file
    // names, or one could read what another had written.
    QTemporaryDir out;

    // Even rows are "Hilfe" and odd ones "Feuer", all sent by Anna and one second apart. Row 2,
    // for example, goes to "Kollege 2 - 102", so each row can be found by its own text.
    void writeRows(int count, const QDateTime& start) {
        ColleagueStore store(data->dm.Database());
        for (int i = 0; i < count; ++i)
            store.WriteAlarmLog(i % 2 ? QStringLiteral("Feuer") : QStringLiteral("Hilfe"),
                                QStringLiteral("Aktiviert"), Anna,
                                QStringLiteral("Kollege %1 - %2").arg(i).arg(100 + i),
                                QStringLiteral("Gesendet"), start.addSecs(i));
    }

private Q_SLOTS:
    void init() {
        data = std::make_unique<test::DataModuleFixture>();
        QVERIFY(data->open());
    }
    void cleanup() { data.reset(); }

    void pdfShowsGroupsAndRows() {
        ColleagueStore store(data->dm.Database());
        // Two rows of one type yesterday and one of another type today make two groups, with the
        // order of the days opposite to that of the type names.
        const QDateTime yesterday = QDateTime(QDate::currentDate().addDays(-1), QTime(9, 30));
        store.WriteAlarmLog(QStringLiteral("Feuer"), QStringLiteral("Aktiviert"), Anna, Bert,
                            QStringLiteral("Gesendet"), yesterday);
        store.WriteAlarmLog(QStringLiteral("Feuer"), QStringLiteral("Bestätigt"), Bert, Anna,
                            QStringLiteral("Empfangen"), yesterday.addSecs(20));
        store.WriteAlarmLog(QStringLiteral("Hilfe"), QStringLiteral("Abgelehnt"), Bert, Anna,
                            QStringLiteral("Empfangen"), startToday(1));
        TRFAlarmLog report(data->dm.Database());
        QCOMPARE(report.rows().size(), 3);
        QCOMPARE(report.rows()[0].typ, QStringLiteral("Hilfe")); // newest day first
        TFPreview preview(report);
        // The number picks the format: 1 is the report's own, 2 is PDF and 3 is HTML. The path
        // that comes back includes the extension that was added.
        const QString pdf = preview.saveAs(out.filePath(QStringLiteral("alarme")), 2);
        QCOMPARE(pdf, out.filePath(QStringLiteral("alarme.pdf")));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Protokoll Alarme")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Seite 1")));
        QVERIFY(text.contains(QStringLiteral("Alarm-Typ:Feuer")));
        QVERIFY(text.contains(QStringLiteral("Alarm-Typ:Hilfe")));
        QVERIFY(text.contains(QStringLiteral("Empfänger")));
        QVERIFY(text.contains(QStringLiteral("Bestätigt")));
        QVERIFY(text.contains(QStringLiteral("Abgelehnt")));
        // Bert is the sender or the recipient in each of the three rows, so his name must appear
        // exactly three times.
        QCOMPARE(text.count(Bert), 3);
        // "Feuer" comes before "Hilfe" by name, so this order in the printed text can only come
        // from the newest day being put first.
        QVERIFY(text.indexOf(QStringLiteral("Alarm-Typ:Hilfe")) <
                text.indexOf(QStringLiteral("Alarm-Typ:Feuer")));
    }

    void longLogsRunOverPagesWithTitlesRepeated() {
        writeRows(120, startToday(120, 3600));
        TFPreview preview(TRFAlarmLog(data->dm.Database()));
        QVERIFY(preview.pageCount() >= 3);
        // The index beside the preview has one entry for each page.
        QCOMPARE(preview.IndexGrid->count(), preview.pageCount());
        const QString text = pdfText(preview.saveAs(out.filePath(QStringLiteral("lang.pdf")), 2));
        QVERIFY(text.contains(QStringLiteral("Seite %1").arg(preview.pageCount())));
        // Every page repeats the column titles; both groups print once.
        QVERIFY(text.count(QStringLiteral("Empfänger")) >= preview.pageCount());
        QCOMPARE(text.count(QStringLiteral("Alarm-Typ:Hilfe")), 1);
        // The first row, one from the middle and the last, so that none is lost at a page break or
        // at either end. Row 59 reads "Kollege 59 - 159".
        for (int i : {0, 59, 119})
            QVERIFY2(text.contains(QStringLiteral("Kollege %1 - %2").arg(i).arg(100 + i)),
                     qPrintable(QString::number(i)));

        // A page is shown from its top, where the rows begin, not from its empty middle.
        preview.show();
        // Scroll positions and toolbar widths mean something only after the window has been shown
        // and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QScrollBar* scroll = preview.Preview->findChild<QGraphicsView*>()->verticalScrollBar();
        // Moves away and back, so that page 1 is really set anew. The loop below takes the same
        // trip through the toolbar's actions, which must also end at the top.
        preview.goToPage(3);
        preview.goToPage(1);
        QCOMPARE(scroll->value(), scroll->minimum());
        for (QAction* page : {preview.ActLast, preview.ActFirst})
            page->trigger();
        QCOMPARE(scroll->value(), scroll->minimum());
        // Every button of the toolbar is in sight.
        const auto* toolbar = preview.findChild<QToolBar*>();
        // A QToolBar narrower than its size hint moves the surplus buttons into an extension menu.
        QVERIFY(toolbar->width() >= toolbar->sizeHint().width());

        preview.goToPage(2);
        QCOMPARE(preview.currentPage(), 2);
        // Ctrl+PageDown goes to the last page and not to the next one; with exactly 3 pages the
        // two would look the same from page 2.
        QTest::keyClick(&preview, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(preview.currentPage(), preview.pageCount());
        // The answer has to be queued before the action is triggered, because the question is
        // asked and answered while trigger() runs.
        boxes.answerNext(QStringLiteral("999")); // out of range: page 1
        preview.ActGotoPage->trigger();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(boxes.shown.last().caption,
                 QStringLiteral("Auswahl einer Seite zwischen 1 und %1").arg(preview.pageCount()));
        // Only row 119 contains this text. A shorter "Kollege 11" would fit row 11 and rows 110 to
        // 119 as well.
        preview.search(QStringLiteral("Kollege 119"));
        QCOMPARE(preview.SearchResult->count(), 1);
        preview.search(QStringLiteral("niemand"));
        // A search without a match leaves one entry that says so, so an entry in the list is not
        // always a hit.
        QCOMPARE(preview.SearchResult->item(0)->text(),
                 QStringLiteral("Keine Übereinstimmung gefunden!"));
    }

    void savingAddsTheFiltersExtensionAndReloads() {
        writeRows(3, startToday(3));
        TFPreview preview(TRFAlarmLog(data->dm.Database()));
        QCOMPARE(preview.saveAs(out.filePath(QStringLiteral("a")), 1),
                 out.filePath(QStringLiteral("a.qrp")));
        QCOMPARE(preview.saveAs(out.filePath(QStringLiteral("b")), 3),
                 out.filePath(QStringLiteral("b.htm")));
        // A name that already has an extension keeps it, even one that does not belong to the
        // chosen format.
        QCOMPARE(preview.saveAs(out.filePath(QStringLiteral("c.txt")), 2),
                 out.filePath(QStringLiteral("c.txt")));
        QFile html(out.filePath(QStringLiteral("b.htm")));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(html.readAll());
        QVERIFY(page.contains(QStringLiteral("<td>Kollege 2 - 102</td>")));
        QVERIFY(page.contains(QStringLiteral("Protokoll Alarme")));

        QFile own(out.filePath(QStringLiteral("a.qrp")));
        QVERIFY(own.open(QIODevice::ReadOnly));
        // The report is rebuilt from the file's bytes alone, without the database.
        const TRFAlarmLog loaded = TRFAlarmLog::load(own.readAll());
        QCOMPARE(loaded.rows().size(), 3);
        QCOMPARE(loaded.rows()[0].ziel, QStringLiteral("Kollege 1 - 101")); // Feuer sorts first
        QVERIFY_THROWS_EXCEPTION(Error, TRFAlarmLog::load("kein Bericht"));
        // A file cut short anywhere is no report.
        own.seek(0);
        // The first readAll() left the position at the end of the file, hence the seek before
        // reading again.
        const QByteArray whole = own.readAll();
        // Tries the lengths 1, 4, 7 and so on, each short of the whole. Every one has to throw,
        // because a report with some rows missing would look complete to its reader.
        for (qsizetype size = 1; size < whole.size(); size += 3)
            QVERIFY_THROWS_EXCEPTION(Error, TRFAlarmLog::load(whole.left(size)));
    }

    // The dialog offers PDF first; the filter picked decides the format unless the typed name
    // carries one of the formats' extensions.
    void saveDialogPreselectsPdfAndWritesThePickedFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("format");
        // An empty filter stands for a user who leaves the dialog's choice as it is.
        QTest::newRow("PDF as shown") << "p" << QString() << "p.pdf"
                                      << "pdf";
        QTest::newRow("HTML picked") << "h"
                                     << "HTML-Datei (*.htm)"
                                     << "h.htm"
                                     << "html";
        QTest::newRow("own format picked") << "q"
                                           << "QuickReport-Datei (*.qrp)"
                                           << "q.qrp"
                                           << "qrp";
        // PDF stays selected here, yet the typed ".html" decides, and no second extension is
        // added.
        QTest::newRow("typed extension") << "t.html" << QString() << "t.html"
                                         << "html";
    }
    void saveDialogPreselectsPdfAndWritesThePickedFilter() {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, written);
        QFETCH(QString, format);
        writeRows(2, startToday(2));
        TFPreview preview(TRFAlarmLog(data->dm.Database()));
        // Set for every row, also when empty: the prompter outlives the single row and would
        // otherwise still pick the filter of the one before.
        boxes.filterToPick = picked;
        boxes.answerNext(out.filePath(typed));
        preview.ActSave->trigger();
        // Holds for every row, as it records what the dialog offered and not what was picked.
        QCOMPARE(boxes.preselectedFilter, QStringLiteral("PDF-Datei (*.pdf)"));
        QFile file(out.filePath(written));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
        const QByteArray bytes = file.readAll();
        // The format is judged by the bytes and not by the name, so a PDF written under the name
        // "t.html" would fail here.
        if (format == QLatin1String("pdf"))
            QVERIFY(bytes.startsWith("%PDF"));
        else if (format == QLatin1String("html"))
            QVERIFY(bytes.contains("<td>Kollege 1 - 101</td>"));
        else
            QCOMPARE(TRFAlarmLog::load(bytes).rows().size(), 2);
    }

    // The time column shows the seconds, also where the locale's short form has none.
    void timesShowWithSeconds_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("C") << QLocale::c();
    }
    void timesShowWithSeconds() {
        QFETCH(QLocale, locale);
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the new one is set.
        const QLocale previous;
        QLocale::setDefault(locale);
        // Puts the old locale back even when a check fails and returns early; the tests that
        // follow would otherwise run under the wrong one.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        // Day, month, hour, minute and second have one digit each, so missing leading zeros would
        // show. The expected text is the same for all three locales.
        writeRows(1, QDateTime(QDate(2027, 1, 3), QTime(9, 5, 7)));
        const QString page = TRFAlarmLog(data->dm.Database()).toHtml();
        QVERIFY2(page.contains(QStringLiteral("<td>03.01.2027 09:05:07</td>")), qPrintable(page));
    }

    void emptyLogPrintsNothing() {
        TFPreview preview(TRFAlarmLog(data->dm.Database()));
        // Without rows there is not even a page with only the title, and saving is switched off.
        QCOMPARE(preview.pageCount(), 0);
        QVERIFY(!preview.ActSave->isEnabled());
    }

    void historyGroupsByDayAndType() {
        // Today gets two rows of each type and yesterday a single one of a third type. That gives
        // two day nodes, with two types and four alarms under the first.
        writeRows(4, startToday(4, 60));
        ColleagueStore(data->dm.Database())
            .WriteAlarmLog(QStringLiteral("Amok"), QStringLiteral("Abgelehnt"), Bert, Anna,
                           QStringLiteral("Empfangen"), startToday(1).addDays(-1));
        TDFAlarmLog window(data->dm.Database());
        QStandardItemModel* model = window.QueAlarmLog;
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->item(0)->text(), QStringLiteral("Heute"));
        QCOMPARE(model->item(1)->text(), QStringLiteral("Gestern"));
        QCOMPARE(model->item(0)->rowCount(), 2); // Feuer and Hilfe
        // Added up over both types, so the check does not depend on which type is listed first.
        QCOMPARE(model->item(0)->child(0)->rowCount() + model->item(0)->child(1)->rowCount(), 4);
        // Today's node is still closed after construction and opens only once the window is shown,
        // so the test waits for it.
        QVERIFY(!window.GridAlarmLog->isExpanded(model->index(0, 0)));
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return window.GridAlarmLog->isExpanded(model->index(0, 0)); },
                                3000));
        // My four alarms wait for answers.
        QCOMPARE(window.ListSendStatus->topLevelItemCount(), 2); // the last of each type
        QCOMPARE(window.ListSendStatus->topLevelItem(0)->text(3),
                 QStringLiteral("gesendet, noch keine Antwort"));
    }
};

// The preview and the history window are widgets, so this test needs a full QApplication.
QTEST_MAIN(TstAlarmReport)
#include "tst_alarmreport.moc"
