// The journal keeps its locks while the user's file dialogs list its folder: another program
// (the stock sqlite3) reads and writes it beside the running data module, and both sides' rows
// survive. The dialogs are the real ones the program shows.
#include "DataModuleFixture.h"
#include "FileLocks.h"
#include "PhonebookData.h"

#include "base/Prompter.h"
#include "callwindow/contacts/ContactImportWizard.h"
#include "callwindow/contacts/TDFKontakte.h"
#include "data/DbConnection.h"
#include "widgets/QtPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens the next file dialog's listing of `folder`, waits until it listed the files and read
// what it shows of them, and cancels it.
void cancelNextFileDialogIn(const QString& folder, bool* listed) {
    QTimer::singleShot(0, [folder, listed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!model)
            return dialog->reject();
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->setDirectory(folder);
        *listed = QTest::qWaitFor([&] {
            for (const QList<QVariant>& args : loaded)
                if (QDir(args.value(0).toString()) == QDir(folder))
                    return true;
            return false;
        });
        QTest::qWait(500); // the icons and types of the files shown
        dialog->reject();
    });
}

QString runSqlite3(const QString& file, const QString& script) {
    QProcess p;
    p.start("sqlite3", {file});
    if (!p.waitForStarted())
        return "no sqlite3";
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

} // namespace

class TstJournalLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileDialogsOnTheDataFolderLeaveTheJournalLocked() {
        QtPrompter dialogs;
        Prompter* before = setPrompter(&dialogs);
        DataModuleFixture data;
        QVERIFY(data.open());
        QCOMPARE(data.dm.CreateRecordLog(1, 1, false, true, "", "0221 1", "", "109"), 0);
        const QString journal = data.dm.Database().filePath();
        const QStringList lockedAtStart = heldLocks(journal);
        QVERIFY2(!lockedAtStart.isEmpty(), "the open journal holds no lock");

        // a picture is added to a contact
        const int contact = addContact(data.dm, {{"Name", "Bild"}, {"Arbeit", "1"}});
        TDFKontakte contacts(data.dm);
        contacts.show();
        QVERIFY(contacts.openForJournalRow({}, contact));
        bool listed = false;
        cancelNextFileDialogIn(data.dataDir(), &listed);
        contacts.LoadImage->trigger();
        QVERIFY(listed);
        ContactImportWizard wizard(data.dm.Database());
        wizard.show();
        listed = false;
        cancelNextFileDialogIn(data.dataDir(), &listed);
        wizard.findChild<QPushButton*>("ButDatei")->click();
        QVERIFY(listed);
        QVERIFY(QDir::currentPath() != QDir(data.dataDir()).absolutePath());

        QCOMPARE(heldLocks(journal), lockedAtStart);
        QCOMPARE(runSqlite3(journal, "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CalledID) "
                                     "VALUES ('2026-12-13 09:00:00.000', 2, 2, '0221 2');\n"
                                     "SELECT group_concat(CallID) FROM CallLog;\n"),
                 QString("1,2"));
        QCOMPARE(data.dm.CreateRecordLog(3, 3, false, true, "", "0221 3", "", "109"), 0);
        QCOMPARE(data.dm.Database().scalar("SELECT group_concat(CallID) FROM CallLog").toString(),
                 QString("1,2,3"));
        QCOMPARE(runSqlite3(journal, "SELECT group_concat(CallID) FROM CallLog;\n"
                                     "PRAGMA integrity_check;\n"),
                 QString("1,2,3\nok"));
        QCOMPARE(heldLocks(journal), lockedAtStart);
        setPrompter(before);
    }
};

QTEST_MAIN(TstJournalLock)
#include "tst_journallock.moc"
