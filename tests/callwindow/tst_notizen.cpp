/*
 * Drives the note dialog against an open journal holding two CallLog rows that share CallID and
 * Handle, then reads the table back with SQL to see which row was written. The tests build the
 * dialog with the key of one row, most of them edit or clear its memo and close it, and compare
 * the stored note. The scripted prompter replaces real message boxes, so its recorded texts show
 * what the user would have been told. Fixture and prompter are rebuilt for each test, so no note
 * carries over.
 */
#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"

#include "callwindow/notes/TDFNotizen.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// The odd 125 ms matter: a key that lost its milliseconds on the way to the database would no
// longer match the stored time.
const QDateTime Yesterday(QDate(2026, 12, 12), QTime(9, 30, 0, 125));
const QDateTime Today(QDate(2026, 12, 13), QTime(9, 30, 0, 125));

} // namespace

class TstNotizen : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<DataModuleFixture> data;
    // the link's CallID and Handle repeat: only the time tells the rows apart
    const CallLogKey today{Today, 4, 40};

    // CallID 4 and Handle 40 are fixed here and must stay equal to those in `today`. A null
    // `notiz` gives a row without a note.
    void addRow(const QDateTime& zeitpunkt, const QVariant& notiz) {
        data->dm.Database().exec(
            "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Richtung, "
            "Notiz) VALUES (:Z, 4, 40, '0221998877', '109', 'kom', :N)",
            {{"Z", zeitpunkt}, {"N", notiz}});
    }
    QVariant notizOf(const QDateTime& zeitpunkt) {
        return data->dm.Database().scalar("SELECT Notiz FROM CallLog WHERE Zeitpunkt = :Z",
                                          {{"Z", zeitpunkt}});
    }

private Q_SLOTS:
    // A failed QVERIFY here makes Qt Test skip the test function, so the tests can rely on an open
    // journal with both rows.
    void init() {
        prompter = std::make_unique<ScriptedPrompter>();
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        addRow(Yesterday, "gestern");
        addRow(Today, QVariant());
    }
    void cleanup() {
        // The data module goes first, while the prompter still exists.
        data.reset();
        prompter.reset();
    }

    void showsTheStoredNoteAsTypedText() {
        // Text that looks like markup: a rich text view would interpret the tags, and the plain
        // text read back would differ from the stored string.
        const QString stored = "<b>Rückruf</b> <img src=\"file:///etc/passwd\">\nZeile 2";
        data->dm.Database().exec("UPDATE CallLog SET Notiz = :N", {{"N", stored}});
        TDFNotizen dialog(&data->dm, today);
        QCOMPARE(dialog.windowTitle(), QString("Gesprächsnotiz"));
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinMaxButtonsHint)));
        auto* memo = dialog.findChild<QPlainTextEdit*>("DBMemoNotiz");
        QCOMPARE(memo->toPlainText(), stored);
        dialog.show();
        // Focus arrives through the event loop after show(), hence the polling.
        QTRY_COMPARE(QApplication::focusWidget(), memo);
    }

    void changedNoteIsStoredInItsRowOnEveryClose_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("button Schliessen") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Escape") << 2;
    }
    void changedNoteIsStoredInItsRowOnEveryClose() {
        QFETCH(int, way);
        QSignalSpy changed(&data->dm, &TDMDbIsam::journalChanged);
        TDFNotizen dialog(&data->dm, today);
        dialog.show();
        auto* memo = dialog.findChild<QPlainTextEdit*>("DBMemoNotiz");
        // keyClicks is meant for plain ASCII characters, so the word with the umlaut is inserted
        // directly at the cursor, behind the typed part.
        QTest::keyClicks(memo, "Bitte ");
        memo->insertPlainText("zurückrufen");
        if (way == 0)
            QTest::mouseClick(dialog.findChild<QPushButton*>("BtnSchliessen"), Qt::LeftButton);
        else if (way == 1)
            dialog.close();
        else
            QTest::keyClick(memo, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());

        QCOMPARE(notizOf(Today).toString(), QString("Bitte zurückrufen"));
        QCOMPARE(notizOf(Yesterday).toString(), QString("gestern"));
        // One close may announce only one change, whichever way it was made.
        QCOMPARE(changed.count(), 1);
        QSqlQueryModel* view = data->dm.QueSelCallLog();
        QTRY_COMPARE(view->record(0).value("Notiz").toString(), QString("Bitte zurückrufen"));
        QVERIFY(prompter->shown.isEmpty());
    }

    void clearedNoteLeavesTheRowWithoutNote() {
        data->dm.Database().exec("UPDATE CallLog SET Notiz = 'alt'");
        TDFNotizen dialog(&data->dm, today);
        dialog.show();
        auto* memo = dialog.findChild<QPlainTextEdit*>("DBMemoNotiz");
        auto* clear = dialog.findChild<QAction*>("PUNotizLoeschen");
        QCOMPARE(clear->text(), QString("&löschen"));
        QVERIFY(memo->actions().contains(clear)); // the memo's context menu
        clear->trigger();
        QCOMPARE(memo->toPlainText(), QString());
        dialog.accept();
        // The column must be NULL again; comparing with an empty string would not tell the two
        // apart.
        QVERIFY(notizOf(Today).isNull());
        QCOMPARE(notizOf(Yesterday).toString(), QString("alt"));
    }

    void unchangedNoteWritesNothing() {
        QSignalSpy changed(&data->dm, &TDMDbIsam::journalChanged);
        TDFNotizen dialog(&data->dm, today);
        dialog.show();
        dialog.close();
        QCOMPARE(changed.count(), 0);
        QVERIFY(notizOf(Today).isNull());
    }

    void noteThatCannotBeStoredIsReported() {
        {
            // One millisecond past the stored time (.126 against .125) matches no row, although
            // CallID and Handle do.
            TDFNotizen gone(&data->dm, {Today.addMSecs(1), 4, 40});
            gone.findChild<QPlainTextEdit*>("DBMemoNotiz")->setPlainText("verloren");
            gone.accept();
        }
        QCOMPARE(prompter->texts(),
                 (QStringList{"Die Gesprächsnotiz konnte nicht gespeichert werden: Die "
                              "Verbindung ist nicht mehr in der Anrufliste."}));
    }

    // A note written while the journal is closed is kept and stored when it opens again.
    void noteWhileTheJournalIsClosedIsStoredLater() {
        TDFNotizen closed(&data->dm, today);
        closed.findChild<QPlainTextEdit*>("DBMemoNotiz")->setPlainText("aufbewahrt");
        // Closing the journal before accept() leaves the note nowhere to go yet; unlike a missing
        // row, this must not be reported.
        data->dm.shutdown();
        closed.accept();
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY(data->open());
        QCOMPARE(notizOf(Today).toString(), QString("aufbewahrt"));
    }
};

QTEST_MAIN(TstNotizen)
#include "tst_notizen.moc"
