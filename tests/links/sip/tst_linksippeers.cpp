// The softphone link on the liblinphone client against real peers: kamailio as registrar,
// baresip and SIPp as the other parties. Journal rows go to a real data module.
#include "SipLinkFixture.h"
#include "SipTestPeers.h"

#include "links/sip/TFLinkSip.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

class TstLinkSipPeers : public QObject, SipLinkFixture {
    Q_OBJECT
    SipServices services;
    // Outlives the single test, so calls and events left over from one test would reach the next;
    // cleanup() hangs up and init() clears the events for that reason.
    BaresipControl baresip;

    QString callUri() const {
        return QStringLiteral("sip:%1@%2").arg(services.user, services.server());
    }
    // The calls on the lines in the given state.
    int linesIn(SipCallState state) const {
        int count = 0;
        for (int line = 0; line < TFLinkSip::LineCount; ++line)
            count += link->lineCall(line) && link->lineCall(line)->State() == state;
        return count;
    }
    int busyLines() const {
        int count = 0;
        for (int line = 0; line < TFLinkSip::LineCount; ++line)
            count += link->lineCall(line) != nullptr;
        return count;
    }
    // The call just placed to baresip is answered there.
    bool baresipAnswers() {
        return baresip.waitForEvent(QStringLiteral("CALL_INCOMING")) &&
               baresip.command(QStringLiteral("accept")) &&
               QTest::qWaitFor([this] { return linesIn(csActive) == 1; }, 5000);
    }
    bool registeredWith(const QString& secret) {
        settings.account.password = secret;
        if (link->ActivateDevice() != LinkResult::Ok)
            return false;
        return QTest::qWaitFor([this] { return link->registered(); }, 5000);
    }

private Q_SLOTS:
    void initTestCase() {
        services = SipServices::fromEnvironment();
        // A skip here leaves out all tests of the class. Services that are configured but whose
        // baresip control port cannot be reached count as a failure instead.
        if (!services.missing.isEmpty())
            QSKIP(qPrintable("SIP services not started, missing " + services.missing));
        QVERIFY(baresip.connectTo(services.baresipControlPort));
    }

    void init() {
        settings.account.server = services.server();
        settings.account.user = services.user;
        settings.account.extension = QStringLiteral("11");
        settings.setDebugging(LinkKind::Sip, true);
        QVERIFY(createLink(std::make_unique<LinphoneSipClient>(
            SipClientOptions{QStringLiteral("127.0.0.1"), -1, true})));
        QVERIFY(registeredWith(services.password));
        baresip.clearEvents();
    }

    // Runs after failed tests too, so the link may be missing and a call may still be up. The
    // result of the hangup is ignored because often there is no call left to end.
    void cleanup() {
        baresip.command(QStringLiteral("hangup"));
        if (link)
            link->DeactivateDevice();
        link.reset();
        // Compared after the link is gone, so exceptions reported while it went offline or was
        // destroyed fail the test as well.
        QCOMPARE(prompter.exceptions(), QStringList());
    }

    void wrongPasswordIsNotRegisteredAndNoPasswordIsKept() {
        QCOMPARE(link->DeactivateDevice(), LinkResult::Ok);
        QVERIFY(!link->registered());
        QSignalSpy online(link.get(), &DeviceLink::onlineChanged);
        QVERIFY(!registeredWith(services.password + QStringLiteral("x")));
        QTRY_VERIFY(!online.isEmpty() && !online.last().first().toBool());
        QVERIFY(link->clientActive());
        QVERIFY(!link->action(QStringLiteral("CallAction"))->isEnabled());
        // The password is in no file below the sandbox's folders.
        for (const QString& root :
             {QDir::homePath(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")),
              QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")), data->dir.path()}) {
            QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (file.open(QIODevice::ReadOnly))
                    QVERIFY2(!file.readAll().contains(services.password.toUtf8()),
                             qPrintable(file.fileName()));
            }
        }
    }

    void incomingCallAnsweredHereAndEndedByTheCaller() {
        QSignalSpy began(link.get(), &DeviceLink::incomingCallBegan);
        QSignalSpy ended(link.get(), &DeviceLink::callEnded);
        QVERIFY(baresip.command(QStringLiteral("dial"), callUri()));
        QTRY_VERIFY_WITH_TIMEOUT(link->lineCall(0), 10000);
        QCOMPARE(link->lineCall(0)->State(), csRinging);
        QVERIFY(link->ringing());
        QCOMPARE(began.first().at(1).toString(), services.baresipUser);
        QVERIFY(link->action(QStringLiteral("CallAction"))->isEnabled());
        trigger("CallAction");
        QVERIFY(baresip.waitForEvent(QStringLiteral("CALL_ESTABLISHED")));
        QTRY_COMPARE(linesIn(csActive), 1);
        QVERIFY(!link->ringing());
        QTest::qWait(1100);
        QVERIFY(baresip.command(QStringLiteral("hangup")));
        QTRY_VERIFY_WITH_TIMEOUT(!link->lineCall(0), 5000);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(journal("Richtung || '|' || CallerID || '|' || CalledID || '|' || "
                         "(Connect IS NOT NULL) || '|' || (Disconnect IS NOT NULL) || '|' || "
                         "(DauerSek >= 1)"),
                 QStringList{"kom|" + services.baresipUser + "|11|1|1|1"});
        const QString memo = log->memo()->toPlainText();
        QVERIFY(memo.contains(" OnBye") && memo.contains(" RemoteUser: " + services.baresipUser));
        QVERIFY(!memo.contains(services.password));
    }

    void incomingCallDeclinedHereIsBusy() {
        QVERIFY(baresip.command(QStringLiteral("dial"), callUri()));
        QTRY_VERIFY_WITH_TIMEOUT(link->lineCall(0), 10000);
        trigger("HangUpAction");
        // Checked without waiting: the line has to be free as soon as the action returns, before
        // baresip has reported the end.
        QVERIFY(!link->lineCall(0));
        QVERIFY(baresip.waitForEvent(QStringLiteral("CALL_CLOSED")));
        // 486 is the SIP status Busy Here; baresip carries it in the text of its closing event.
        QVERIFY2(baresip.lastEvent(QStringLiteral("CALL_CLOSED"))
                     .value("param")
                     .toString()
                     .contains(QStringLiteral("486")),
                 qPrintable(baresip.lastEvent("CALL_CLOSED").value("param").toString()));
        QCOMPARE(journal("(Connect IS NULL) || '|' || (Disconnect IS NOT NULL)"),
                 QStringList{"1|1"});
    }

    void incomingCallCancelledByTheCaller() {
        QVERIFY(baresip.command(QStringLiteral("dial"), callUri()));
        QTRY_VERIFY_WITH_TIMEOUT(link->lineCall(0), 10000);
        QVERIFY(baresip.command(QStringLiteral("hangup")));
        QTRY_VERIFY_WITH_TIMEOUT(!link->lineCall(0), 5000);
        QVERIFY(!link->ringing());
        QCOMPARE(journal("(Connect IS NULL) || '|' || (Disconnect IS NOT NULL)"),
                 QStringList{"1|1"});
    }

    // What a second start or the dial hotkey does: the number reaches DialNumber.
    void dialedCallAnsweredByBaresipAndEndedHere() {
        QCOMPARE(link->DialNumber(services.baresipUser), LinkResult::Ok);
        QVERIFY(baresipAnswers());
        QTRY_COMPARE(journal("Connect IS NOT NULL"), QStringList{"1"});
        QTest::qWait(1100);
        QSignalSpy ended(link.get(), &DeviceLink::callEnded);
        trigger("HangUpAction");
        QVERIFY(baresip.waitForEvent(QStringLiteral("CALL_CLOSED")));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(journal("Richtung || '|' || CalledID || '|' || CallerID || '|' || "
                         "(Disconnect IS NOT NULL) || '|' || (DauerSek >= 1)"),
                 QStringList{"geh|" + services.baresipUser + "|11|1|1"});
    }

    // The library holds the first call for the second: held calls join the conference too.
    void conferenceOfTwoLines() {
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("uas-answer.xml"), services.sippPort));
        dialField.setText(QStringLiteral("3003"));
        trigger("CallAction");
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(csActive), 1, 5000);
        QVERIFY(!link->action(QStringLiteral("ConferenceAction"))->isEnabled());
        link->SBtnLineClick(link->lineButton(1));
        dialField.setText(services.baresipUser);
        trigger("CallAction");
        QVERIFY(baresip.waitForEvent(QStringLiteral("CALL_INCOMING")));
        QVERIFY(baresip.command(QStringLiteral("accept")));
        // The first call may be held or still active at this point, so both states are added: one
        // active and one held call give 2.
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(csActive) + linesIn(csHold), 2, 5000);
        QTRY_VERIFY(link->action(QStringLiteral("ConferenceAction"))->isEnabled());
        trigger("ConferenceAction");
        QVERIFY(link->conference());
        QTRY_COMPARE_WITH_TIMEOUT(link->conference()->ParticipantCount(), 2, 5000);
        // The same action ends the conference. The calls must survive that, and the short wait
        // gives a late call end time to show up before the lines are checked.
        trigger("ConferenceAction");
        QVERIFY(!link->conference());
        QTest::qWait(300);
        QCOMPARE(linesIn(csInactive), 0);
        trigger("HangUpAction");
        link->SBtnLineClick(link->lineButton(0));
        trigger("HangUpAction");
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
        QCOMPARE(journal("Disconnect IS NOT NULL"), QStringList({"1", "1"}));
    }

    // SIPp checks the media directions of hold and resume, the in-band tone and the REFER.
    void holdToneAndTransferThroughTheActions() {
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("uas-hold-transfer.xml"), services.sippPort));
        dialField.setText(QStringLiteral("3001"));
        trigger("CallAction");
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(csActive), 1, 5000);
        // as a user can: once the answer reached the link and the button is enabled
        QTRY_VERIFY(enabled("HoldAction"));
        trigger("HoldAction");
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(csHold), 1, 5000);
        QVERIFY(!link->lineCall(0)->EnableAudioOut());
        QTest::qWait(300);
        trigger("HoldAction");
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(csActive), 1, 5000);
        // The scenario sends a tone after the resume; it shows on the display.
        QTRY_COMPARE_WITH_TIMEOUT(link->dtmfText(0), QString("7"), 5000);
        QVERIFY(link->MemoDisplaySip->toPlainText().contains("DTMF detected: 7"));
        QToolButton key;
        key.setProperty("Tag", 1);
        link->SBtnWahlClick(&key);
        prompter.answerNext(QStringLiteral("2002"));
        trigger("TransferAction");
        QCOMPARE(link->lineCall(0)->State(), csTransferring);
        QVERIFY(!link->action(QStringLiteral("HangUpAction"))->isEnabled());
        QTest::qWait(500);
        // The scenario sends no NOTIFY: going offline ends the call with the BYE it expects.
        QCOMPARE(link->DeactivateDevice(), LinkResult::Ok);
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
        QCOMPARE(journal("Disconnect IS NOT NULL"), QStringList{"1"});
    }

    void recordingOfAnActiveLineIsSavedAsWave() {
        QCOMPARE(link->DialNumber(services.baresipUser), LinkResult::Ok);
        QVERIFY(baresipAnswers());
        trigger("RecordAction");
        QTest::qWait(1500);
        QTemporaryDir dir;
        prompter.answerNext(dir.filePath(QStringLiteral("gespraech")));
        trigger("RecordAction");
        QFile wave(dir.filePath(QStringLiteral("gespraech.wav")));
        QVERIFY(wave.open(QIODevice::ReadOnly));
        QVERIFY(wave.read(4) == "RIFF");
        // 8 kHz, 16 bit mono: well over half a second of audio.
        QVERIFY2(wave.size() > 44 + 8000, qPrintable(QString::number(wave.size())));
        trigger("HangUpAction");
    }

    // Callers who ring and give up at once, one after another, through the registrar: each
    // call SIPp saw ringing is ended, the six lines are free right after them, and the next
    // real call rings.
    void burstOfCallersWhoGiveUpLeavesTheLinesFree() {
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("../../../bench/sip/ring-cancel.xml"),
                           services.sippPort + 2, services.server(), services.user, 40));
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(csRinging) + linesIn(csInactive), 0, 2000);
        // Every caller is journaled, also one who gave up before the call reached the event
        // loop, and every call is ended.
        QTRY_COMPARE(journal("count(*) || '|' || count(Disconnect)"), QStringList{"40|40"});
        QVERIFY(!link->ringing());
        QVERIFY(baresip.command(QStringLiteral("dial"), callUri()));
        QTRY_VERIFY_WITH_TIMEOUT(link->lineCall(0), 10000);
        QCOMPARE(link->lineCall(0)->State(), csRinging);
    }

    // Calls sent straight to the softphone by a stranger, bypassing the registrar, are refused
    // with 403 for any user name, also when their Via names the registrar; they take no line
    // and no journal row, and a real call through the registrar still rings.
    void directCallsAreRefusedAndARealCallStillRings_data() {
        QTest::addColumn<bool>("forged");
        QTest::newRow("own Via") << false;
        QTest::newRow("Via of the registrar") << true;
    }
    void directCallsAreRefusedAndARealCallStillRings() {
        QFETCH(bool, forged);
        const int port = static_cast<LinphoneSipClient&>(link->client()).boundSipPort();
        const int strangerPort = services.sippPort + 3;
        const QString sentBy =
            forged ? services.server() : QStringLiteral("127.0.0.2:%1").arg(strangerPort);
        QSignalSpy began(link.get(), &DeviceLink::incomingCallBegan);
        SippRun stranger;
        QVERIFY(stranger.start(QStringLiteral("uac-direct.xml"), strangerPort,
                               QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("4711"), 8,
                               {"-i", "127.0.0.2", "-key", "sent_by", sentBy}));
        QVERIFY2(stranger.finished(), qPrintable(stranger.trace()));
        QTest::qWait(200);
        QCOMPARE(began.size(), 0);
        QCOMPARE(linesIn(csRinging), 0);
        QCOMPARE(journal("count(*)"), QStringList{"0"});
        QVERIFY(baresip.command(QStringLiteral("dial"), callUri()));
        QTRY_VERIFY_WITH_TIMEOUT(link->lineCall(0), 10000);
        QCOMPARE(link->lineCall(0)->State(), csRinging);
    }

    // Freed registered, as at the program's end: the link's lamp timer fires while the client
    // waits for a registrar slow to confirm the de-registration.
    void freedWhileTheRegistrarIsSlowToForgetIt() {
        QVERIFY(link->DeactivateDevice() == LinkResult::Ok);
        SippRun registrar;
        const int port = services.sippPort + 4;
        QVERIFY(registrar.start(QStringLiteral("registrar-slow-unregister.xml"), port));
        settings.account.server = QStringLiteral("127.0.0.1:%1").arg(port);
        QVERIFY2(registeredWith(QString()), qPrintable(registrar.trace()));
        link.reset();
        QVERIFY2(registrar.finished(5000), qPrintable(registrar.trace()));
    }

    // Eight callers through the registrar fall silent at once: no CANCEL while the call rings
    // (ended by the ring limit, or by the INVITE's own Expires), no ACK for the answer (ended
    // by a BYE once the answer's retransmissions give up). Six lines ring, two callers are
    // busy; every line is freed by itself, every call is journaled as ended, and a real call
    // rings afterwards.
    void silentCallersFreeTheLines_data() {
        QTest::addColumn<int>("ringLimit");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("answered");
        QTest::newRow("ringing past the limit") << 2 << "Subject: silent" << false;
        QTest::newRow("ringing past its Expires")
            << SipClientOptions{}.ringLimitSeconds << "Expires: 2" << false;
        QTest::newRow("answered, never acknowledged")
            << SipClientOptions{}.ringLimitSeconds << "Subject: silent" << true;
    }
    void silentCallersFreeTheLines() {
        QFETCH(int, ringLimit);
        QFETCH(QString, header);
        QFETCH(bool, answered);
        QCOMPARE(link->DeactivateDevice(), LinkResult::Ok);
        SipClientOptions options{QStringLiteral("127.0.0.1"), -1, true};
        options.ringLimitSeconds = ringLimit;
        QVERIFY(createLink(std::make_unique<LinphoneSipClient>(options)));
        QVERIFY(registeredWith(services.password));
        QSignalSpy began(link.get(), &DeviceLink::incomingCallBegan);
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("uac-silent.xml"), services.sippPort + 1,
                           services.server(), services.user, 8,
                           {"-key", "header", header, "-timeout", "60s"}));
        QVERIFY2(QTest::qWaitFor([&began] { return began.size() == 8; }, 10000),
                 qPrintable(sipp.trace()));
        if (answered) {
            for (int line = 0; line < TFLinkSip::LineCount; ++line) {
                link->SBtnLineClick(link->lineButton(line));
                trigger("CallAction");
            }
            QTRY_COMPARE_WITH_TIMEOUT(linesIn(csActive) + linesIn(csHold), 6, 5000);
        } else {
            QCOMPARE(linesIn(csRinging), 6);
        }
        // SIPp ends once each call got its final answer or the BYE; an answer is retransmitted
        // for 64 x T1 (32 s) before its call is given up.
        QVERIFY2(sipp.finished(50000), qPrintable(sipp.trace()));
        QTRY_COMPARE_WITH_TIMEOUT(busyLines(), 0, 5000);
        QTRY_COMPARE(journal("count(*) || '|' || count(Disconnect) || '|' || count(Connect)"),
                     QStringList{QStringLiteral("8|8|%1").arg(answered ? 6 : 0)});
        QVERIFY(!link->ringing());
        QVERIFY(baresip.command(QStringLiteral("dial"), callUri()));
        QTRY_VERIFY_WITH_TIMEOUT(link->lineCall(0), 10000);
        QCOMPARE(link->lineCall(0)->State(), csRinging);
    }

    void seventhCallIsDeclinedWhileSixLinesRing() {
        SippRun sipp;
        QSignalSpy began(link.get(), &DeviceLink::incomingCallBegan);
        QVERIFY(sipp.start(QStringLiteral("uac-declined.xml"), services.sippPort + 1,
                           services.server(), services.user, 7));
        // The signal is expected for all seven calls, also for the one that finds no free line.
        QVERIFY2(QTest::qWaitFor([&began] { return began.size() == 7; }, 10000),
                 qPrintable(sipp.trace()));
        QCOMPARE(linesIn(csRinging), 6);
        // Six rows are still open while their lines ring; only the last one, the declined call, is
        // closed already.
        QTRY_COMPARE(journal("Disconnect IS NOT NULL"),
                     QStringList({"0", "0", "0", "0", "0", "0", "1"}));
        // The six are declined here one by one; SIPp expects 486 for each of its seven calls.
        for (int line = 0; line < TFLinkSip::LineCount; ++line) {
            link->SBtnLineClick(link->lineButton(line));
            trigger("HangUpAction");
        }
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
        QCOMPARE(journal("Disconnect IS NOT NULL"), QStringList(7, "1"));
    }
};

// Supplies main() with the application object and runs the private slots. The moc include below is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstLinkSipPeers)
#include "tst_linksippeers.moc"
