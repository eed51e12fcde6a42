// The liblinphone SIP client against real peers: kamailio as registrar and proxy, baresip as
// the scripted far end, SIPp for exact messages on the wire.
#include "SipTestPeers.h"
#include "base/Error.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {
// The signal came already (while another wait processed events) or comes within `ms`.
bool arrived(QSignalSpy& spy, int ms) {
    // QSignalSpy::wait() only counts signals emitted while it is waiting, so without the isEmpty()
    // check an event that came during an earlier wait would run into the timeout. Create the spy
    // before the operation that causes the signal; one created later misses whatever was emitted
    // before it.
    return !spy.isEmpty() || spy.wait(ms);
}

// Everything the SIP log wrote, kept instead of printed.
QStringList sipLog;
void keepSipLog(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (QByteArray(context.category) == "qvn.telephony.sip")
        sipLog << text;
}
} // namespace

class TestLinphoneSipClient : public QObject {
    Q_OBJECT

private:
    // Filled once in initTestCase and shared by all tests.
    SipServices services;
    // A new client for each test: init() creates it and cleanup() destroys it, so it is null
    // between tests.
    std::unique_ptr<LinphoneSipClient> client;
    // One control connection for the whole run. baresip therefore carries calls and events from
    // one test into the next unless cleanup() hangs up and init() clears the events.
    BaresipControl baresip;

    // A client switched on and registered to kamailio.
    void startRegistered(const QString& password,
                         SipClientOptions options = {QStringLiteral("127.0.0.1"), -1, true}) {
        client = std::make_unique<LinphoneSipClient>(options);
        client->setActive(true);
        client->setServer(services.server());
        client->setUser(services.user);
        client->setPassword(password);
        client->setExtension(QStringLiteral("11"));
        client->Register();
    }

    // A call to baresip that it answered.
    CallPtr answeredCallToBaresip() {
        // Listening starts before the call is placed, since waiting for baresip may already
        // process the answer.
        QSignalSpy answered(client.get(), &TSipClient::OnAnswer);
        CallPtr call = client->Call(services.baresipUser, -1, -1);
        // The steps short-circuit: accept is sent only after baresip reports the call, and the
        // answer is awaited only if accept worked. Any failure gives null, so callers check the
        // result before using it.
        if (!baresip.waitForEvent(QStringLiteral("CALL_INCOMING")) ||
            !baresip.command(QStringLiteral("accept")) || !arrived(answered, 5000))
            return nullptr;
        // Drops the events of the setup, so that a later waitForEvent() cannot be satisfied by one
        // of them.
        baresip.clearEvents();
        return call;
    }

    // baresip dials the client; the spy listens before the INVITE can arrive, which may be while
    // the dial command is still waiting for baresip's answer.
    CallPtr callFromBaresip() {
        QSignalSpy calls(client.get(), &TSipClient::OnCall);
        if (!baresip.command(QStringLiteral("dial"),
                             QStringLiteral("sip:%1@%2").arg(services.user, services.server())) ||
            !arrived(calls, 10000))
            return nullptr;
        // The call is the first argument of the first OnCall. It is still ringing here; answering
        // or declining is left to the test.
        return calls.first().first().value<CallPtr>();
    }

private Q_SLOTS:
    void initTestCase() {
        services = SipServices::fromEnvironment();
        if (!services.missing.isEmpty())
            QSKIP(qPrintable("SIP services not started, missing " + services.missing));
        QVERIFY(baresip.connectTo(services.baresipControlPort));
        // Full library logging from the first client on, kept for the password check.
        QLoggingCategory::setFilterRules(QStringLiteral("qvn.telephony.sip.debug=true"));
        qInstallMessageHandler(keepSipLog);
    }

    void init() {
        startRegistered(services.password);
        QSignalSpy registered(client.get(), &TSipClient::OnRegistration);
        QVERIFY(arrived(registered, 5000));
        // OnRegistration also reports failures, so its arrival alone proves nothing; the flag has
        // to be true.
        QCOMPARE(registered.first().first().toBool(), true);
        QVERIFY(client->Registered());
        baresip.clearEvents();
    }

    void cleanup() {
        // The result is ignored because many tests leave no call open. It matters after a test
        // that failed halfway, whose call would otherwise disturb the next one.
        baresip.command(QStringLiteral("hangup"));
        // Skipped when the test ended the registration itself or never got one; UnRegister() would
        // then bring no signal and the wait could cost the full five seconds.
        if (client && client->Registered()) {
            QSignalSpy registration(client.get(), &TSipClient::OnRegistration);
            client->UnRegister();
            // Gives the registrar time to confirm while the client still exists. A timeout is not
            // treated as a failure.
            arrived(registration, 5000);
        }
        client.reset();
    }

    void unregisterReportsTheEnd() {
        QSignalSpy registration(client.get(), &TSipClient::OnRegistration);
        client->UnRegister();
        QVERIFY(arrived(registration, 5000));
        // The same signal reports both directions: true for registered, false for ended or
        // refused.
        QCOMPARE(registration.first().first().toBool(), false);
        QVERIFY(!client->Registered());
    }

    // The registrar forgets the contact at once when the client is switched off or freed (as at
    // the program's end), though it challenges the de-registration as well; also when the
    // registration ran longer than the library's check of the network (every 5 s), which on a
    // machine without a default route took the registration down unseen.
    void switchingOffOrFreeingUnregistersAtTheRegistrar_data() {
        QTest::addColumn<bool>("freed");
        QTest::addColumn<int>("registeredMs");
        QTest::newRow("switched off") << false << 0;
        QTest::newRow("freed") << true << 0;
        QTest::newRow("freed after the network check") << true << 6000;
    }
    void switchingOffOrFreeingUnregistersAtTheRegistrar() {
        QFETCH(bool, freed);
        QFETCH(int, registeredMs);
        QTest::qWait(registeredMs);
        QVERIFY(client->Registered());
        QCOMPARE(registeredContacts(services, services.user).value_or(QStringList()).size(), 1);
        if (freed)
            client.reset();
        else
            client->setActive(false);
        QCOMPARE(registeredContacts(services, services.user), QStringList());
    }

    // Told to listen anywhere, the client listens only on the address that leads to its
    // registrar (here the loopback one), not on the machine's other networks.
    void listensOnTheAddressTowardsTheRegistrar() {
        LinphoneSipClient anywhere(SipClientOptions{QStringLiteral("0.0.0.0"), -1, true});
        anywhere.setServer(services.server());
        anywhere.setActive(true);
        const int port = anywhere.boundSipPort();
        QVERIFY(port > 0);
        QFile table(QStringLiteral("/proc/net/udp"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        const QByteArray sockets = table.readAll();
        const QByteArray hexPort =
            ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
        QVERIFY2(sockets.contains("0100007F" + hexPort), sockets.constData());
        QVERIFY2(!sockets.contains("00000000" + hexPort), sockets.constData());
    }

    void wrongPasswordIsNotRegistered() {
        // Ends the client that init() registered with the right password, so its state cannot be
        // mistaken for the result of the wrong one.
        client.reset();
        // Appending a character makes the password differ whatever the configured one is. It still
        // contains the real one, so the search in the log would find this attempt too.
        startRegistered(services.password + QStringLiteral("x"));
        QSignalSpy registration(client.get(), &TSipClient::OnRegistration);
        QVERIFY(arrived(registration, 5000));
        QCOMPARE(registration.first().first().toBool(), false);
        QVERIFY(!client->Registered());
    }

    // Qt Test runs the slots in the order of declaration, so the log also covers the refused
    // registration above. Run alone, the test still has the registration from init().
    void passwordNeitherLoggedNorStored() {
        // init() registered with the password; the library logged every message of it.
        QVERIFY(sipLog.size() > 100);
        // Together with the size check this shows that logging really was captured. With an empty
        // log the search for the password would pass without proving anything.
        QVERIFY(!sipLog.filter(QStringLiteral("REGISTER sip:")).isEmpty());
        // filter() matches substrings, so the password is found anywhere inside a message, not
        // just as a whole entry.
        QCOMPARE(sipLog.filter(services.password).size(), 0);
        // Nor is it in any file the library wrote below the sandbox's home and data folders.
        for (const QString& root :
             {QDir::homePath(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))}) {
            // Hidden files are included because settings and databases are often stored under
            // names with a leading dot.
            QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(!file.readAll().contains(services.password.toUtf8()),
                         qPrintable(file.fileName()));
            }
        }
    }

    void outgoingCallAnsweredAndEndedHere() {
        QSignalSpy answered(client.get(), &TSipClient::OnAnswer);
        QSignalSpy bye(client.get(), &TSipClient::OnBye);
        CallPtr call = client->Call(services.baresipUser, -1, -1);
        QCOMPARE(call->CallType(), ctOutgoing);
        QCOMPARE(call->RemoteUser(), services.baresipUser);
        QVERIFY(call->SessionID() > 0);
        QVERIFY(baresip.waitForEvent(QStringLiteral("CALL_INCOMING")));
        // Polled, because baresip can report the call before its ringing response has reached the
        // client.
        QTRY_COMPARE_WITH_TIMEOUT(call->State(), csRinging, 5000);
        QVERIFY(baresip.command(QStringLiteral("accept")));
        QVERIFY(arrived(answered, 5000));
        QCOMPARE(answered.first().first().value<CallPtr>(), call);
        QCOMPARE(call->State(), csActive);

        client->SendDtmf(call, QLatin1Char('5'));
        // Only the refusal of a character that is no DTMF tone is checked; the call must stay
        // active for the steps below.
        QVERIFY_THROWS_EXCEPTION(std::exception, client->SendDtmf(call, QLatin1Char('x')));

        client->EndCall(call);
        QVERIFY(baresip.waitForEvent(QStringLiteral("CALL_CLOSED")));
        QTRY_COMPARE(call->State(), csInactive);
        // Keeps processing events for a moment, so that an OnBye that is wrongly queued would be
        // counted by the next check.
        QTest::qWait(200);
        QCOMPARE(bye.count(), 0); // ended here: no OnBye
    }

    void recordingIsSavedAsWave() {
        CallPtr call = answeredCallToBaresip();
        QVERIFY(call);
        RecorderPtr recorder = client->CreateRecorder();
        call->setRecorder(recorder);
        // Recording runs in real time, so this wait determines how much audio the file can hold.
        QTest::qWait(1500);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("20261213_101500.wav"));
        recorder->Save(path);
        QFile wave(path);
        QVERIFY(wave.open(QIODevice::ReadOnly));
        const QByteArray header = wave.read(12);
        QVERIFY(header.startsWith("RIFF"));
        // A wave file starts with "RIFF", a four-byte size and then "WAVE", hence offset 8.
        QCOMPARE(header.mid(8, 4), QByteArray("WAVE"));
        // 8 kHz, 16 bit mono: well over half a second of audio.
        QVERIFY2(wave.size() > 44 + 8000, qPrintable(QString::number(wave.size())));
        client->EndCall(call);
    }

    void recorderWithoutCallHasNothingToSave() {
        RecorderPtr recorder = client->CreateRecorder();
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(Error, recorder->Save(dir.filePath(QStringLiteral("leer.wav"))));
        // The refused save must not leave an empty file behind either.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("leer.wav"))));
    }

    // An answered call whose other party sends no media at all (SIPp sends neither RTP nor
    // RTCP) is ended as broken and reported as ended by the other side; one on hold is not.
    void answeredCallWithoutMediaEnds_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("active") << false;
        QTest::newRow("held") << true;
    }
    void answeredCallWithoutMediaEnds() {
        QFETCH(bool, held);
        SipClientOptions options{QStringLiteral("127.0.0.1"), -1, true};
        options.noRtpSeconds = 2;
        startRegistered(services.password, options);
        QTRY_VERIFY_WITH_TIMEOUT(client->Registered(), 5000);
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("uas-answer.xml"), services.sippPort));
        QSignalSpy bye(client.get(), &TSipClient::OnBye);
        CallPtr call = client->Call(QStringLiteral("3003"), -1, -1);
        QTRY_COMPARE_WITH_TIMEOUT(call->State(), csActive, 5000);
        if (!held) {
            QTRY_COMPARE_WITH_TIMEOUT(call->State(), csInactive, 10000);
            QTRY_COMPARE(bye.size(), 1);
            QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
            return;
        }
        client->Hold(call);
        QTRY_COMPARE_WITH_TIMEOUT(call->State(), csHold, 5000);
        QTest::qWait(3 * options.noRtpSeconds * 1000);
        QCOMPARE(call->State(), csHold);
        QCOMPARE(bye.size(), 0);
        client->EndCall(call);
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
    }

    void twoCallsJoinAConference() {
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("uas-answer.xml"), services.sippPort));
        CallPtr first = client->Call(QStringLiteral("3003"), -1, -1);
        // The first call has to be active before the second is placed, or there would be nothing
        // to put on hold.
        QTRY_COMPARE_WITH_TIMEOUT(first->State(), csActive, 5000);
        CallPtr second = answeredCallToBaresip();
        QVERIFY(second);
        QTRY_COMPARE(first->State(), csHold); // the library holds the first for the second

        ConferencePtr conference = client->CreateConference();
        first->setConference(conference);
        second->setConference(conference);
        QTRY_COMPARE_WITH_TIMEOUT(conference->ParticipantCount(), 2, 5000);
        // Both calls leave before the conference is released. The checks after the wait show that
        // leaving a conference does not hang up; which state the calls are in then is left open.
        first->setConference(nullptr);
        second->setConference(nullptr);
        conference.reset();
        QTest::qWait(500);
        QVERIFY(first->State() != csInactive);
        QVERIFY(second->State() != csInactive);
        client->EndCall(first);
        client->EndCall(second);
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
    }

    void incomingCallAnsweredAndEndedByTheCaller() {
        QSignalSpy bye(client.get(), &TSipClient::OnBye);
        CallPtr call = callFromBaresip();
        QVERIFY(call);
        QCOMPARE(call->State(), csRinging);
        QCOMPARE(call->CallType(), ctIncoming);
        QCOMPARE(call->RemoteUser(), services.baresipUser);

        call->Answer();
        QVERIFY(baresip.waitForEvent(QStringLiteral("CALL_ESTABLISHED")));
        QTRY_COMPARE(call->State(), csActive);

        QVERIFY(baresip.command(QStringLiteral("hangup")));
        QVERIFY(arrived(bye, 5000));
        QCOMPARE(bye.first().first().value<CallPtr>(), call);
        // Compared without polling: the state must already be inactive when OnBye is delivered.
        QCOMPARE(call->State(), csInactive);
    }

    // The caller gives up before Answer(). This counts as ended remotely, so OnBye is expected
    // although the call was never active.
    void incomingCallCancelledByTheCaller() {
        QSignalSpy bye(client.get(), &TSipClient::OnBye);
        CallPtr call = callFromBaresip();
        QVERIFY(call);
        QVERIFY(baresip.command(QStringLiteral("hangup")));
        QVERIFY(arrived(bye, 5000));
        QCOMPARE(call->State(), csInactive);
    }

    void declinedCallIsAnsweredBusy() {
        SippRun sipp;
        QSignalSpy bye(client.get(), &TSipClient::OnBye);
        QSignalSpy incoming(client.get(), &TSipClient::OnCall);
        // Connected after the spy, and slots run in connection order, so the call is recorded
        // before Decline() changes it. Declining from inside the signal handler is part of what is
        // tested.
        connect(client.get(), &TSipClient::OnCall, this,
                [this](CallPtr call) { client->Decline(call); });
        // Started last, because the INVITE can arrive as soon as the scenario runs.
        QVERIFY(sipp.start(QStringLiteral("uac-declined.xml"), services.sippPort + 1,
                           services.server(), services.user));
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
        QCOMPARE(incoming.count(), 1);
        QCOMPARE(incoming.first().first().value<CallPtr>()->State(), csInactive);
        // Declining is an end from this side, so it raises no OnBye, just like EndCall().
        QCOMPARE(bye.count(), 0);
    }

    void holdResumeAndTransferOnTheWire() {
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("uas-hold-transfer.xml"), services.sippPort));
        QSignalSpy answered(client.get(), &TSipClient::OnAnswer);
        CallPtr call = client->Call(QStringLiteral("3001"), -1, -1);
        QVERIFY2(arrived(answered, 5000), qPrintable(sipp.trace()));

        client->Hold(call);
        QCOMPARE(call->State(), csHold);
        QTRY_COMPARE_WITH_TIMEOUT(call->State(), csHold, 5000);
        // Hold() has already set the state when it returns, so the state does not tell when the
        // exchange with the far end is over. The pause gives it time before UnHold() starts the
        // next one.
        QTest::qWait(300);
        // Created before the resume, since the tone follows it and could arrive while the state is
        // still being polled.
        QSignalSpy dtmf(client.get(), &TSipClient::OnDtmf);
        client->UnHold(call);
        QTRY_COMPARE_WITH_TIMEOUT(call->State(), csActive, 5000);
        // The scenario sends a tone as SIP INFO after the resume.
        QVERIFY2(arrived(dtmf, 5000), qPrintable(sipp.trace()));
        // The digit is the second argument of OnDtmf.
        QCOMPARE(dtmf.first().at(1).toString(), QStringLiteral("7"));
        // In-band tones: an INFO here would be an unexpected message for the scenario.
        client->SendDtmf(call, QLatin1Char('1'));
        client->UnattendedTransfer(call, QStringLiteral("2002"));
        QCOMPARE(call->State(), csTransferring);
        // Leaves time for the transfer request to go out before the call is ended.
        QTest::qWait(500);
        client->EndCall(call);
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
    }

    void foreignRealmChallengeIsNotAnswered() {
        SippRun sipp;
        QVERIFY(sipp.start(QStringLiteral("uas-foreign-realm.xml"), services.sippPort));
        QSignalSpy bye(client.get(), &TSipClient::OnBye);
        CallPtr call = client->Call(QStringLiteral("3002"), -1, -1);
        QTRY_COMPARE_WITH_TIMEOUT(call->State(), csActive, 5000);
        client->EndCall(call);
        // From this side only an ordinary call is visible. What the client sent in reply to the
        // challenge is judged by the scenario, so this line carries the actual check.
        QVERIFY2(sipp.finished(), qPrintable(sipp.trace()));
        QCOMPARE(bye.count(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLinphoneSipClient)
#include "tst_linphonesipclient.moc"
