// The desk-phone link against a real telephone system (kamailio with dialog events, the
// deskpbx service) whose extension rings at baresip, the desk phone; SIPp is the caller.
#include "DataModuleFixture.h"
#include "JournalRows.h"
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"
#include "SipTestPeers.h"

#include "links/desk/TFLinkDesk.h"
#include "telephony/desk/DialogSubscription.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

// Both tests put a TFLinkDesk on the extension, let SIPp call it and answer at baresip. The link
// itself is never told to dial or answer, so all that it reports it has learned from the telephone
// system.
class TstLinkDeskPeers : public QObject {
    Q_OBJECT
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ScriptedPrompter prompter;

private Q_SLOTS:
    void initTestCase() {
        // QSKIP in initTestCase skips the whole class, so one missing variable is enough.
        // QVN_DESKPBX_STATE is not asked for here, because only the restart test needs it.
        for (const char* name : {"QVN_DESKPBX_PORT", "QVN_DESKPBX_USER", "QVN_DESKPBX_PASSWORD",
                                 "QVN_DESKPBX_SIPP_PORT", "QVN_BARESIP_CTRL_PORT"}) {
            if (!env.contains(name))
                QSKIP(
                    qPrintable(QStringLiteral("desk-phone services not started, missing ") + name));
        }
    }
    void callToTheDeskPhoneShowsTheCallerAndMakesOneClosedRow();
    void subscriptionComesBackAfterTheTelephoneSystemRestarted();

private:
    DeskPhoneSettings account() const {
        return {QStringLiteral("127.0.0.1:") + env.value("QVN_DESKPBX_PORT"),
                env.value("QVN_DESKPBX_USER"), QString(), env.value("QVN_DESKPBX_PASSWORD")};
    }
    // Blocks until the script has ended. A script that cannot start or crashes gives a negative
    // code, so it counts as failed like a non-zero exit.
    bool runService(const QString& command) {
        return QProcess::execute(QStringLiteral(QUORVIN_SOURCE_DIR "/scripts/services.d/deskpbx"),
                                 {command, env.value("QVN_DESKPBX_STATE")}) == 0;
    }
};

void TstLinkDeskPeers::callToTheDeskPhoneShowsTheCallerAndMakesOneClosedRow() {
    DataModuleFixture data;
    QVERIFY(data.open());
    LinkSettingsValues settings;
    settings.choice = DeviceChoice::UaCsta;
    settings.desk = account();
    const QString pbx = settings.desk.server;
    const QString extension = settings.desk.extension;
    TFLinkDesk link(settings, &data.dm);
    QSignalSpy began(&link, &DeviceLink::incomingCallBegan);
    QSignalSpy known(&link, &DeviceLink::callerNumberKnown);
    QSignalSpy connected(&link, &DeviceLink::lineState);
    QSignalSpy ended(&link, &DeviceLink::callEnded);
    QCOMPARE(link.ActivateDevice(), LinkResult::Ok);
    // Ok from ActivateDevice does not yet mean the link is active, so the test waits for that
    // before a call is placed.
    QTRY_VERIFY_WITH_TIMEOUT(link.isDeviceActive(), 5000);

    BaresipControl phone;
    QVERIFY(phone.connectTo(env.value("QVN_BARESIP_CTRL_PORT").toInt()));
    // Cleared before the caller starts, so that an event from an earlier call cannot satisfy the
    // wait for CALL_INCOMING.
    phone.clearEvents();
    SippRun caller;
    QVERIFY(caller.start(QStringLiteral("uac-desk-call.xml"),
                         env.value("QVN_DESKPBX_SIPP_PORT").toInt(), pbx, extension));
    QVERIFY(phone.waitForEvent(QStringLiteral("CALL_INCOMING")));
    // The phone and the link hear of the call on separate paths; the phone ringing does not prove
    // that the link has noticed it.
    QTRY_COMPARE_WITH_TIMEOUT(began.size(), 1, 5000);
    QCOMPARE(began[0][1].toString(), QString("0301234567"));
    // Compared without a wait: the number has to be known by the time the call is announced.
    QCOMPARE(known.size(), 1);
    QCOMPARE(known[0][0].toString(), QString("0301234567"));
    QVERIFY(phone.command(QStringLiteral("accept")));
    // Nothing here hangs up. The test waits for the SIPp scenario to run to its end and then for
    // the link to report the end of the call.
    QVERIFY2(caller.finished(), qPrintable(caller.trace()));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
    QVERIFY(std::any_of(connected.begin(), connected.end(), [](const QList<QVariant>& args) {
        return args[0].value<LineWord>() == LineWord::Connect;
    }));
    // Each IS NOT NULL gives 1 or 0, so 11 means a row with both connect and disconnect time. The
    // list with one entry also proves that the call made no second row.
    QCOMPARE(journalRows(data.dm, "Richtung || '|' || CallerID || '|' || CalledID || '|' || "
                                  "(Connect IS NOT NULL) || (Disconnect IS NOT NULL)"),
             QStringList{"kom|0301234567|" + extension + "|11"});
    // Checked again after the end, since later events of the same call must not announce it anew.
    QCOMPARE(began.size(), 1);
    link.DeactivateDevice();
}

// Restarted, the telephone system has forgotten the subscription: the next refresh finds that
// out and subscribes anew, and calls are seen again.
void TstLinkDeskPeers::subscriptionComesBackAfterTheTelephoneSystemRestarted() {
    if (!env.contains("QVN_DESKPBX_STATE"))
        QSKIP("the desk-phone telephone system cannot be restarted here");
    LinkSettingsValues settings;
    settings.choice = DeviceChoice::UaCsta;
    settings.desk = account();
    // Without a data module: this test looks at signals only, not at the journal.
    TFLinkDesk link(settings, nullptr);
    // The short expiry brings a refresh soon enough for the 15 second wait below.
    link.subscription()->expiresSeconds = 3;
    link.subscription()->retryMs = 500;
    QSignalSpy online(&link, &DeviceLink::onlineChanged);
    QCOMPARE(link.ActivateDevice(), LinkResult::Ok);
    QTRY_VERIFY_WITH_TIMEOUT(link.isDeviceActive(), 5000);

    QVERIFY(runService("stop"));
    QVERIFY(runService("start"));
    // The three changes are online after activation, offline after the restart and online again,
    // so index 1 must be false. More are allowed, as the link may go up and down while the service
    // starts.
    QTRY_VERIFY_WITH_TIMEOUT(online.size() >= 3, 15000);
    QVERIFY(!online[1][0].toBool());
    QTRY_VERIFY_WITH_TIMEOUT(link.isDeviceActive(), 10000);

    // Created after the restart, so that it counts only the call that follows.
    QSignalSpy began(&link, &DeviceLink::incomingCallBegan);
    BaresipControl phone;
    QVERIFY(phone.connectTo(env.value("QVN_BARESIP_CTRL_PORT").toInt()));
    SippRun caller;
    QVERIFY(caller.start(QStringLiteral("uac-desk-call.xml"),
                         env.value("QVN_DESKPBX_SIPP_PORT").toInt(), settings.desk.server,
                         settings.desk.extension));
    QVERIFY(phone.waitForEvent(QStringLiteral("CALL_INCOMING")));
    QTRY_COMPARE_WITH_TIMEOUT(began.size(), 1, 5000);
    QVERIFY(phone.command(QStringLiteral("accept")));
    QVERIFY2(caller.finished(), qPrintable(caller.trace()));
}

QTEST_MAIN(TstLinkDeskPeers)
#include "tst_linkdeskpeers.moc"
