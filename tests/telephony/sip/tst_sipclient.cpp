// The SIP client without peers: the fake's event contract, device lookup, and the liblinphone
// client switched on and off on a machine without sound hardware.
#include "FakeSipClient.h"
#include "base/Error.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {

// A second of 8 kHz 16-bit mono silence as a wave file.
void writeSilence(const QString& path) {
    QFile file(path);
    // On failure QVERIFY returns from this helper only; the calling test is marked as failed but
    // continues.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    // QDataStream writes big endian by default, while the numbers in a wave file are little
    // endian.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 samples = 8000;
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 8000 * 2
    // bytes of data give 16036, for a file of 16044 bytes.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, 8000 samples per second, 16000 bytes per second,
    // 2 bytes per sample frame, 16 bits. A change to one of the last four usually requires
    // changing the others.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(0);
}

} // namespace

class TestSipClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An index of -1 stands for the default device. Unknown and empty names give it too, so a
    // device that was unplugged falls back to the default instead of failing.
    void waveDeviceIndex_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("default") << "Default" << -1;
        QTest::newRow("first") << "Lautsprecher" << 0;
        QTest::newRow("first of two equal names") << "USB" << 1;
        QTest::newRow("unknown") << "Weg" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void waveDeviceIndex() {
        QFETCH(QString, name);
        QFETCH(int, index);
        // The namespace is needed because the slot of the same name hides the function. "USB" is
        // at 1 and 2 in this list, and the first match wins.
        QCOMPARE(qvn::waveDeviceIndex({"Lautsprecher", "USB", "USB"}, name), index);
    }

    void fakeDeliversEventsFromTheEventLoop() {
        FakeSipClient sip;
        sip.setActive(true);
        QSignalSpy registration(&sip, &TSipClient::OnRegistration);
        QSignalSpy incoming(&sip, &TSipClient::OnCall);
        sip.Register();
        auto call = sip.remoteCalls(QStringLiteral("2001"));
        QCOMPARE(registration.count(), 0); // never from inside an operation
        QCOMPARE(incoming.count(), 0);
        QTRY_COMPARE(incoming.count(), 1);
        // Needs no polling: the registration was requested before the call, so its event is
        // delivered first.
        QCOMPARE(registration.count(), 1);
        QCOMPARE(incoming.first().first().value<CallPtr>()->State(), csRinging);
        QVERIFY(sip.Registered());
    }

    void fakeRaisesByeOnlyForCallsEndedRemotely() {
        FakeSipClient sip;
        sip.setActive(true);
        QSignalSpy bye(&sip, &TSipClient::OnBye);
        CallPtr mine = sip.Call(QStringLiteral("2001"), 0, 1);
        auto theirs = sip.remoteCalls(QStringLiteral("2002"));
        sip.EndCall(mine);
        sip.Decline(theirs);
        sip.remoteHangsUp(theirs); // already over: nothing
        // Lets queued events run, so the zero below means that none was raised and not just that
        // none was delivered yet.
        QTest::qWait(20);
        QCOMPARE(bye.count(), 0);

        CallPtr other = sip.Call(QStringLiteral("2003"), -1, -1);
        sip.remoteAnswers(other);
        sip.remoteHangsUp(other);
        QTRY_COMPARE(bye.count(), 1);
        QCOMPARE(other->State(), csInactive);
        // Incoming and outgoing calls share one numbering: the incoming call takes 2, so the next
        // outgoing one is 3. The entry "Call 1 2001 0 1" is the call's number, the dialled number
        // and the two device indexes. What the remote side does is not logged.
        QCOMPARE(sip.operations, QStringList({"Active on", "Call 1 2001 0 1", "EndCall 1",
                                              "Decline 2", "Call 3 2003 -1 -1"}));
    }

    // The returned handle owns the tone. There is no separate stop, so a caller that drops the
    // handle at once hears nothing.
    void fakeRingToneStopsWhenFreed() {
        FakeSipClient sip;
        auto ring = sip.StartRingTone(QStringLiteral("ring.wav"), 1);
        QCOMPARE(sip.ringTonesPlaying(), 1);
        ring.reset();
        QCOMPARE(sip.ringTonesPlaying(), 0);
    }

    void fakeRecorderNeedsACall() {
        FakeSipClient sip;
        sip.setActive(true);
        RecorderPtr idle = sip.CreateRecorder();
        QVERIFY_THROWS_EXCEPTION(Error, idle->Save(QStringLiteral("a.wav")));
        CallPtr call = sip.Call(QStringLiteral("2001"), -1, -1);
        RecorderPtr used = sip.CreateRecorder();
        // Attaching the recorder to a call is what makes Save() valid; creating it while a call
        // exists is not enough to rely on.
        call->setRecorder(used);
        used->Save(QStringLiteral("b.wav"));
        // The cast holds because the fake client creates its recorders as FakeRecorder.
        QCOMPARE(static_cast<FakeRecorder*>(used.get())->savedTo, QStringLiteral("b.wav"));
    }

    // Construction alone does not switch the client on. Until then starting work raises Error,
    // while ending something is harmless, so clean-up code can call UnRegister() without checking.
    void linphoneClientOffRefusesWork() {
        LinphoneSipClient sip(SipClientOptions{QStringLiteral("127.0.0.1"), -1, true});
        QVERIFY(!sip.Active());
        QVERIFY_THROWS_EXCEPTION(Error, sip.Register());
        QVERIFY_THROWS_EXCEPTION(Error, sip.Call(QStringLiteral("2001"), -1, -1));
        sip.UnRegister(); // nothing to end: no error
    }

    void linphoneClientSwitchesOnAndOffAgain() {
        LinphoneSipClient sip(SipClientOptions{QStringLiteral("127.0.0.1"), -1, true});
        // The second round shows that switching off releases enough for the same object to start
        // again and bind a port.
        for (int round = 0; round < 2; ++round) {
            sip.setActive(true);
            QVERIFY(sip.Active());
            QVERIFY(sip.boundSipPort() > 0);
            sip.setActive(false);
            QVERIFY(!sip.Active());
        }
    }

    void linphoneClientChecksServerAndNumber() {
        LinphoneSipClient sip(SipClientOptions{QStringLiteral("127.0.0.1"), -1, true});
        sip.setActive(true);
        sip.setUser(QStringLiteral("1001"));
        QVERIFY_THROWS_EXCEPTION(Error, sip.Register()); // no server
        // Set before the blank number is tried, so the error there comes from the number and not
        // from the missing server. No peer has to answer at this address.
        sip.setServer(QStringLiteral("127.0.0.1:9"));
        QVERIFY_THROWS_EXCEPTION(Error, sip.Call(QStringLiteral("  "), -1, -1));
        // Text after the number stays inside the user part, it cannot add URI parameters.
        CallPtr call = sip.Call(QStringLiteral("2001;transport=tcp"), -1, -1);
        // The semicolon would start a parameter if the text were pasted into a SIP URI unescaped;
        // here the whole text comes back as the user.
        QCOMPARE(call->RemoteUser(), QStringLiteral("2001;transport=tcp"));
        sip.EndCall(call);
    }

    void ringToneWithoutSoundHardware() {
        LinphoneSipClient sip(SipClientOptions{QStringLiteral("127.0.0.1"), -1, true});
        sip.setActive(true);
        QTemporaryDir dir;
        const QString wave = dir.filePath(QStringLiteral("ring.wav"));
        writeSilence(wave);
        // Device lists come from the library; without hardware they may be empty.
        const QStringList outputs = sip.GetWaveOutDeviceList();
        // Index 0 exists only if the list has an entry; otherwise the default is requested, so the
        // test runs with and without hardware.
        auto ring = sip.StartRingTone(wave, outputs.isEmpty() ? -1 : 0);
        QVERIFY(ring);
        QTest::qWait(100);
        ring.reset(); // freeing stops it
        auto missing = sip.StartRingTone(dir.filePath(QStringLiteral("fehlt.wav")), -1);
        // A missing file still gives a handle and no exception, so callers need not treat it as a
        // special case. The handle is declared after the client and is therefore freed before it.
        QVERIFY(missing);
    }
};

QTEST_GUILESS_MAIN(TestSipClient)
#include "tst_sipclient.moc"
