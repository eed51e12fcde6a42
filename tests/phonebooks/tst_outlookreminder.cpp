/*
 * Runs the call window's late start-up on a fresh data module with one QVNOutlook connection and
 * one journal call, then compares the texts shown, the dialog left open and the contacts stored
 * with what the data row expects. The cards and the connection are written before the controller
 * and window are made, and the scripted answer is queued before lateStartUp() runs. Where a dialog
 * appears, the import proceeds in the event loop while the test waits, so the observers are
 * attached between the two.
 */
#include "DataModuleFixture.h"
#include "PhonebookData.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"
#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/contacts/TDFKontakte.h"
#include "data/DbConnection.h"
#include "phonebooks/OutsidePhonebooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

// The start-up reminder of address-book profiles that ask after every start: the question,
// and on Yes the contacts dialog, not modal, importing the active profiles from a folder of
// .vcf files while its progress bar follows the reading.
class TstOutlookReminder : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter;
    MemoryCredentialStore credentials;

private Q_SLOTS:
    void askedOnlyForAReminderAndImportsOnYes_data() {
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("aktivierung");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("contactsOpen");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("imported");
        // An import takes four things: Aktiv "T", Aktivierung 0, the answer Yes and no contacts
        // dialog open already. The rows below change one of them each.
        QTest::newRow("reminder, yes") << "T" << 0 << Answer::Yes << false << true << 8;
        QTest::newRow("reminder, no") << "T" << 0 << Answer::No << false << true << 0;
        // The question still comes here, but Yes leads to no second dialog and no contacts.
        QTest::newRow("reminder, contacts open") << "T" << 0 << Answer::Yes << true << true << 0;
        QTest::newRow("manual profile") << "T" << 1 << Answer::Yes << false << false << 0;
        QTest::newRow("inactive reminder") << "F" << 0 << Answer::Yes << false << false << 0;
    }
    void askedOnlyForAReminderAndImportsOnYes() {
        QFETCH(QString, active);
        QFETCH(int, aktivierung);
        QFETCH(Answer, answer);
        QFETCH(bool, contactsOpen);
        QFETCH(bool, asked);
        QFETCH(int, imported);
        DataModuleFixture data;
        QVERIFY(data.open());
        const QString folder = data.dir.filePath("kontakte");
        QDir().mkpath(folder);
        // eight cards: the reading passes 12.5, 37.5, 62.5 and 87.5 percent
        QFile cards(folder + "/team.vcf");
        QVERIFY(cards.open(QIODevice::WriteOnly));
        // arg(i) fills each %1 of a card, so card 1 gets the UID u-1, the surname Berg1 and the
        // number 0221 4711.
        for (int i = 1; i <= 8; ++i)
            cards.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-%1\r\nN:Berg%1;Anna\r\n"
                                       "TEL;TYPE=WORK:0221 471%1\r\nEND:VCARD\r\n")
                            .arg(i)
                            .toLatin1());
        cards.close();
        // The caller is the number of card 1 without its space, which lets the test look for Berg1
        // in this call's row at the end.
        addCall(data.dm, "kom", "02214711", "", "");
        // Attributes and AssignedFields pair up line by line: EntryID with UID, LastName with
        // Name, BusinessTelephoneNumber with Arbeit.
        insertConnection(data.dm.DatabasePD(), "QVNOutlook",
                         {{"Aktiv", active},
                          {"ConnectionName", "Adressbuch"},
                          {"DefaultFolder", "F"},
                          {"FolderID", folder},
                          {"Aktivierung", aktivierung},
                          {"Attributes", "EntryID\nLastName\nBusinessTelephoneNumber"},
                          {"AssignedFields", "UID\nName\nArbeit"}});
        OutsidePhonebooks connectors(data.dm.DatabasePD(), data.dm.Database(), data.dm.Memory(),
                                     nullptr);
        InstalledConnectors installed(&connectors);
        TMainForm form(credentials, nullptr, nullptr);
        // The window is built on the form's device links and settings, so it is declared after the
        // form and destroyed before it.
        TCallWindowForm window(form.deviceLinks(), form.settings(), &data.dm);
        form.setCallWindow(&window);
        window.show();
        std::unique_ptr<TDFKontakte> opened;
        if (contactsOpen) {
            opened = std::make_unique<TDFKontakte>(data.dm);
            opened->show();
        }

        // a modal dialog would hold up the start-up until it is closed: it is closed then
        bool modal = false;
        // The timer can fire during lateStartUp() only if an event loop runs inside that call, as
        // it does for a modal dialog.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&modal] {
            if (auto* d = qobject_cast<TDFKontakte*>(QApplication::activeModalWidget())) {
                modal = true;
                d->BtnClose->click();
            }
        });
        poll.start(10);
        prompter.clear();
        // Without an expected question nothing is queued, and the final comparison then demands an
        // empty list of texts.
        if (asked)
            prompter.answerNext(QVariant::fromValue(answer));
        window.lateStartUp(false);
        QVERIFY(!modal);

        // The QPointer turns null when the dialog is destroyed, which is how its release is seen
        // below.
        QPointer<TDFKontakte> dialog;
        for (TDFKontakte* d : window.findChildren<TDFKontakte*>())
            if (d != opened.get())
                dialog = d;
        QCOMPARE(bool(dialog), imported > 0);
        QStringList questions;
        if (asked)
            questions << "Sie haben für mindestens ein Outlook-Profil diese Erinnerung "
                         "konfiguriert.\r\n\nMöchten Sie nun ihre Outlook-Kontakte in "
                         "Quorvin® aktualisieren?";
        if (dialog) {
            QVERIFY(dialog->isVisible() && !dialog->isModal());
            // Connected after lateStartUp() has returned; the leading 0 expected below is caught
            // only because the import starts later, from the event loop.
            QList<int> bar;
            connect(dialog->ProgressBar, &QProgressBar::valueChanged, this,
                    [&bar](int value) { bar << value; });
            QList<int> barAtTheEnd;
            // The values are copied while the closing message is open, so the list holds just what
            // the bar showed up to then.
            prompter.whileNextOpen("Information", [&] { barAtTheEnd = bar; });
            // the refresh of the contacts dialog reports its end
            QTRY_COMPARE(prompter.texts().size(), questions.size() + 1);
            questions << "Import aus Outlook abgeschlossen.";
            // Halves go to the even neighbour: 12.5 shows as 12, 37.5 as 38, 62.5 as 62 and 87.5
            // as 88. The last 0 is the bar set back before the message opens.
            QCOMPARE(barAtTheEnd, (QList<int>{0, 12, 25, 38, 50, 62, 75, 88, 100, 0}));
            // closing it frees it and gives the journal the contacts' names
            dialog->BtnClose->click();
            QTRY_VERIFY(!dialog);
            QVERIFY(data.dm.Database()
                        .scalar("SELECT Name FROM CallLog WHERE CallerID = '02214711'")
                        .toString()
                        .contains("Berg1"));
        }
        QCOMPARE(prompter.texts(), questions);
        // Imported contacts carry the ConnectionName in Datenursprung, so the count covers this
        // connection's contacts only.
        QCOMPARE(data.dm.Database()
                     .scalar("SELECT count(*) FROM Kontakte WHERE Datenursprung = 'Adressbuch'")
                     .toInt(),
                 imported);
    }
};

QTEST_MAIN(TstOutlookReminder)
#include "tst_outlookreminder.moc"
