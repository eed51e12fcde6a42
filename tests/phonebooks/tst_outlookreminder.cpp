/*
 * Runs the call window's late start-up with a single address-book profile and checks which prompts
 * appear and how many contacts arrive. Each data row builds its own data module, vCard folder and
 * windows, and installs its connectors globally for the duration of the run. On Yes the modal
 * contacts dialog holds up lateStartUp(), so a timer started beforehand has to find and close it.
 * Prompts and imported rows are compared once control is back.
 */
#include "DataModuleFixture.h"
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
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

// The start-up reminder of address-book profiles that ask after every start: the question,
// and on Yes the contacts dialog importing the active profiles from a folder of .vcf files.
class TstOutlookReminder : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter;
    MemoryCredentialStore credentials;

private Q_SLOTS:
    void askedOnlyForAReminderAndImportsOnYes_data() {
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("aktivierung");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("imported");
        // Three conditions meet here: Aktiv "T", Aktivierung 0 and the answer Yes. Each following
        // row changes one of them, and the import count drops to 0.
        QTest::newRow("reminder, yes") << "T" << 0 << Answer::Yes << true << 1;
        QTest::newRow("reminder, no") << "T" << 0 << Answer::No << true << 0;
        QTest::newRow("manual profile") << "T" << 1 << Answer::Yes << false << 0;
        QTest::newRow("inactive reminder") << "F" << 0 << Answer::Yes << false << 0;
    }
    void askedOnlyForAReminderAndImportsOnYes() {
        QFETCH(QString, active);
        QFETCH(int, aktivierung);
        QFETCH(Answer, answer);
        QFETCH(bool, asked);
        QFETCH(int, imported);
        DataModuleFixture data;
        QVERIFY(data.open());
        const QString folder = data.dir.filePath("kontakte");
        QDir().mkpath(folder);
        QFile card(folder + "/anna.vcf");
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-anna\r\nN:Berg;Anna\r\n"
                   "TEL;TYPE=WORK:0221 4711\r\nEND:VCARD\r\n");
        card.close();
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
        // The connectors are reached through a global pointer; the former one is kept to be put
        // back.
        PhonebookConnectors* previous = setPhonebookConnectors(&connectors);
        TMainForm form(credentials, nullptr, nullptr);
        TCallWindowForm window(form.deviceLinks(), form.settings(), &data.dm);
        form.setCallWindow(&window);
        window.show();

        // the contacts dialog refreshes as soon as it is shown; it is closed after that
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        // The dialog's own event loop keeps delivering these timeouts while lateStartUp() is still
        // waiting.
        connect(poll, &QTimer::timeout, this, [poll] {
            if (auto* dialog = qobject_cast<TDFKontakte*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                // The click is queued rather than made here, and polling has already stopped, so
                // the button is pressed once.
                QTimer::singleShot(0, dialog->BtnClose, &QPushButton::click);
            }
        });
        poll->start();
        prompter.clear();
        // An answer is queued only where a question is due.
        if (asked)
            prompter.answerNext(QVariant::fromValue(answer));
        window.lateStartUp(false);
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the global pointer would outlive the local connectors.
        setPhonebookConnectors(previous);

        // Yes expects two texts, No expects one, and the other two rows expect none.
        QStringList questions;
        if (asked)
            questions << "Sie haben für mindestens ein Outlook-Profil diese Erinnerung "
                         "konfiguriert.\r\n\nMöchten Sie nun ihre Outlook-Kontakte in "
                         "Quorvin® aktualisieren?";
        // the refresh of the contacts dialog reports its end
        if (imported > 0)
            questions << "Import aus Outlook abgeschlossen.";
        QCOMPARE(prompter.texts(), questions);
        QCOMPARE(data.dm.Database()
                     .scalar("SELECT count(*) FROM Kontakte WHERE Datenursprung = 'Adressbuch'")
                     .toInt(),
                 imported);
    }
};

QTEST_MAIN(TstOutlookReminder)
#include "tst_outlookreminder.moc"
