/*
 * Checks what the desk phone link relies on when it reads text from the telephone system:
 * dialog-info documents, the number inside a URI, SIP messages and the digest answer. The
 * functions are called directly on strings, with no socket and no event loop. The helpers
 * document() and dialog() build the XML around the part a test is about. A refused input shows as
 * an empty result, so the tests check the result itself before they look into it. No state is
 * shared, so the order of the tests does not matter.
 */
#include "telephony/desk/DialogInfo.h"
#include "telephony/desk/SipMessage.h"

#include <QTest>

using namespace qvn;

namespace {
// Puts `dialogs` between the root tags unescaped, so a test can hand in nested, unknown or broken
// markup. The version is fixed at 3, which twoDialogsAreReadApart() expects to read back.
QByteArray document(const QByteArray& dialogs, const QByteArray& state = "full") {
    return "<?xml version=\"1.0\"?>\n"
           "<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" version=\"3\" state=\"" +
           state + "\" entity=\"sip:201@pbx\">" + dialogs + "</dialog-info>";
}

// The call-id is derived from the id ("a" gives "c-a"), so a test can tell the two apart. `remote`
// is inserted after the state as it stands; twoDialogsAreReadApart() uses it to put a local party
// in front of the remote one.
QByteArray dialog(const QByteArray& id, const QByteArray& state, const QByteArray& direction,
                  const QByteArray& remote = "<remote><identity display=\"Erika Muster\">"
                                             "sip:0301234567@pbx;user=phone</identity></remote>") {
    return "<dialog id=\"" + id + "\" call-id=\"c-" + id + "\" direction=\"" + direction +
           "\"><state>" + state + "</state>" + remote + "</dialog>";
}
} // namespace

class TstDialogInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoDialogsAreReadApart();
    void partialUpdateWithoutRemote();
    // Qt Test pairs a test with the slot of the same name plus _data, and runs the test once for
    // each row made there.
    void refusedDocuments_data();
    void refusedDocuments();
    void uriNumber_data();
    void uriNumber();
    void sipMessageRoundTripAndBounds();
    void digestAnswersTheKnownChallenge();
};

void TstDialogInfo::twoDialogsAreReadApart() {
    const auto info =
        parseDialogInfo(document(dialog("a", "confirmed", "recipient") +
                                 dialog("b", "early", "initiator",
                                        "<local><identity>sip:201@pbx</identity></local>"
                                        "<remote><identity>sip:202@pbx</identity></remote>")));
    QVERIFY(info);
    QCOMPARE(info->version, 3u);
    QVERIFY(info->full);
    QCOMPARE(info->entity, QString("sip:201@pbx"));
    QCOMPARE(info->dialogs.size(), 2);
    const DialogInfoDialog& a = info->dialogs[0];
    QCOMPARE(a.id, QString("a"));
    QCOMPARE(a.callId, QString("c-a"));
    // The direction is seen from the extension: "recipient" is an incoming call, and "initiator",
    // as in dialog b, is not.
    QVERIFY(a.incoming);
    QCOMPARE(a.state, DialogInfoDialog::State::Confirmed);
    // Just the user part of sip:0301234567@pbx;user=phone is left: scheme, host and parameter are
    // cut off.
    QCOMPARE(a.remoteNumber, QString("0301234567"));
    QCOMPARE(a.remoteName, QString("Erika Muster"));
    const DialogInfoDialog& b = info->dialogs[1];
    QVERIFY(!b.incoming);
    QCOMPARE(b.state, DialogInfoDialog::State::Early);
    // the local identity is not the other party
    QCOMPARE(b.remoteNumber, QString("202"));
    // Without a display attribute the name stays empty; the number is not put in its place.
    QCOMPARE(b.remoteName, QString());
}

// The dialog has neither direction nor remote party, and holds an unknown element with a nested
// one. None of this makes the document invalid: an id and a known state are enough.
void TstDialogInfo::partialUpdateWithoutRemote() {
    const auto info =
        parseDialogInfo(document("<dialog id=\"x\"><state event=\"remote-bye\">terminated</state>"
                                 "<unknown><deep>text</deep></unknown></dialog>",
                                 "partial"));
    QVERIFY(info);
    QVERIFY(!info->full);
    QCOMPARE(info->dialogs.size(), 1);
    QCOMPARE(info->dialogs[0].state, DialogInfoDialog::State::Terminated);
    QVERIFY(info->dialogs[0].remoteNumber.isEmpty());
    // an empty document: no dialog at the extension
    const auto idle = parseDialogInfo(document(""));
    QVERIFY(idle);
    QVERIFY(idle->dialogs.isEmpty());
}

void TstDialogInfo::refusedDocuments_data() {
    QTest::addColumn<QByteArray>("body");
    const QByteArray one = dialog("a", "early", "recipient");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not xml") << QByteArray("hello");
    // The XML declaration, the line break and the root start tag take 124 bytes, so a cut at 120
    // falls inside the entity attribute, before the root tag is complete.
    QTest::newRow("cut off") << document(one).left(120);
    QTest::newRow("other root") << QByteArray("<presence xmlns=\"urn:ietf:params:xml:ns:pidf\"/>");
    QTest::newRow("no namespace") << QByteArray(
        "<dialog-info version=\"1\" state=\"full\" entity=\"x\"/>");
    QTest::newRow("no version") << QByteArray(
        "<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" state=\"full\"/>");
    QTest::newRow("bad state attribute") << document(one, "all");
    // One dialog with a state that is not known refuses the whole document; it is not skipped
    // while the others are kept.
    QTest::newRow("unknown dialog state") << document(dialog("a", "ringing", "recipient"));
    QTest::newRow("dialog without state")
        << document("<dialog id=\"a\"><remote><identity>sip:1@x</identity></remote></dialog>");
    QTest::newRow("dialog without id") << document("<dialog><state>early</state></dialog>");
    // The text "early" would be a valid state by itself; the element inside it is what makes the
    // document refused.
    QTest::newRow("element in state")
        << document("<dialog id=\"a\"><state><b/>early</state></dialog>");
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM "
                      "\"file:///etc/passwd\">]>") +
               document(dialog("a", "early", "recipient",
                               "<remote><identity>&x;</identity>"
                               "</remote>"));
    QTest::newRow("internal entity expansion")
        << QByteArray("<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>") +
               document(dialog("a", "early", "recipient",
                               "<remote><identity>&b;</identity>"
                               "</remote>"));
    // The loop runs up to and including MaxDialogs, which gives one dialog more than allowed. The
    // ids differ, so no duplicate can be the cause of the refusal.
    QTest::newRow("too many dialogs") << document([&] {
        QByteArray all;
        for (int i = 0; i <= DialogInfoLimits::MaxDialogs; ++i)
            all += dialog(QByteArray::number(i), "early", "recipient");
        return all;
    }());
    // All tags are closed, so the XML is well formed. Counting the root element, the innermost x
    // lies at level MaxDepth + 1.
    QTest::newRow("too deep") << document(QByteArray("<x>").repeated(DialogInfoLimits::MaxDepth) +
                                          QByteArray("</x>").repeated(DialogInfoLimits::MaxDepth));
    // The filler inside the XML comment has MaxBytes bytes already; the markup around it takes the
    // document over the limit, though the dialog itself is valid.
    QTest::newRow("too large") << document(one + "<!--" +
                                           QByteArray(DialogInfoLimits::MaxBytes, 'x') + "-->");
    QTest::newRow("too long text") << document(dialog(
        "a", "early", "recipient",
        "<remote><identity display=\"" + QByteArray(DialogInfoLimits::MaxTextLength + 1, 'n') +
            "\">sip:1@x</identity></remote>"));
}

// Refused as a whole: nothing of a document that breaks a rule is used.
void TstDialogInfo::refusedDocuments() {
    QFETCH(QByteArray, body);
    QVERIFY(!parseDialogInfo(body));
}

void TstDialogInfo::uriNumber_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("number");
    QTest::newRow("sip") << "sip:201@pbx.example"
                         << "201";
    // Here the parameter stands before the @, inside the user part, and is cut off as well, while
    // the leading plus is kept.
    QTest::newRow("bracketed with params") << "<sip:+4930123;user=phone@pbx>"
                                           << "+4930123";
    // The scheme is recognised in upper case too, and the port after the host does not get into
    // the number.
    QTest::newRow("sips upper case") << "SIPS:555@x:5061"
                                     << "555";
    QTest::newRow("tel") << "tel:+4930123;phone-context=x"
                         << "+4930123";
    QTest::newRow("bare") << "  0301234 "
                          << "0301234";
}

void TstDialogInfo::uriNumber() {
    QFETCH(QString, uri);
    QFETCH(QString, number);
    // The qualification is needed: inside the class the plain name finds this test slot, which
    // takes no arguments, and hides the function under test.
    QCOMPARE(qvn::uriNumber(uri), number);
}

void TstDialogInfo::sipMessageRoundTripAndBounds() {
    SipMessage notify;
    notify.method = "NOTIFY";
    notify.uri = "sip:201@10.0.0.1:5070";
    notify.addHeader("Via", "SIP/2.0/UDP 10.0.0.2;branch=z9hG4bKx");
    notify.addHeader("To", "<sip:201@pbx>;tag=abc");
    // The body holds an empty line itself. The parser must split at the first one, after the
    // headers, and leave this one in the body.
    notify.body = "<xml/>\r\n\r\ntrailing";
    const auto read = parseSipMessage(notify.toBytes());
    QVERIFY(read);
    QCOMPARE(read->method, QString("NOTIFY"));
    QCOMPARE(read->body, notify.body);
    // Asked for as "to" although it was added as "To": header names are compared without regard to
    // case.
    QCOMPARE(headerParameter(read->header("to"), "tag"), QString("abc"));
    QCOMPARE(headerParameter(read->header("Via"), "branch"), QString("z9hG4bKx"));

    // compact header names, and a body cut to its Content-Length
    const auto compact = parseSipMessage("SIP/2.0 200 OK\r\ni: id1\r\nt: <sip:a@b>;tag=t1\r\n"
                                         "l: 2\r\n\r\nabcdef");
    QVERIFY(compact);
    QCOMPARE(compact->status, 200);
    // The short forms are found under their long names: i is Call-ID, t is To and l is
    // Content-Length.
    QCOMPARE(compact->header("Call-ID"), QString("id1"));
    // Six bytes follow the headers, but the length says 2, so "cdef" is dropped. The opposite case
    // below, 5 bytes where 10 are announced, refuses the message.
    QCOMPARE(compact->body, QByteArray("ab"));

    QVERIFY(!parseSipMessage("SIP/2.0 200 OK\r\nContent-Length: 10\r\n\r\nshort"));
    QVERIFY(!parseSipMessage("SIP/2.0 200 OK\r\nContent-Length: -1\r\n\r\n"));
    // Status codes have three digits and start at 100, so 99 is refused.
    QVERIFY(!parseSipMessage("SIP/2.0 99 Odd\r\n\r\n"));
    QVERIFY(!parseSipMessage("NOTIFY sip:x\r\n\r\n"));
    QVERIFY(!parseSipMessage("NOTIFY sip:x SIP/2.0\r\nno colon here\r\n\r\n"));
    // 101 header lines are refused although each is valid: the number of headers is limited.
    QVERIFY(!parseSipMessage("NOTIFY sip:x SIP/2.0\r\n" + QByteArray("A: b\r\n").repeated(101) +
                             "\r\n"));
}

// The example of the HTTP digest standard: same hash for the same inputs.
void TstDialogInfo::digestAnswersTheKnownChallenge() {
    const QString challenge = "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                              "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                              "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
    // The last argument is the client nonce. The caller passes it in, and with this fixed value
    // the hash can be compared with a known one.
    const QString answer = digestAuthorization(challenge, "Mufasa", "Circle Of Life", "GET",
                                               "/dir/index.html", "0a4f113b");
    QVERIFY2(answer.contains("response=\"6629fae49393a05397450978507c4ef1\""), qPrintable(answer));
    QVERIFY(answer.contains("opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
    // The challenge offers auth and auth-int, and auth is taken. The count is 1, for the first use
    // of this nonce, and goes without quotes like qop.
    QVERIFY(answer.contains("qop=auth, nc=00000001, cnonce=\"0a4f113b\""));
    // what cannot be answered is not answered with a guess
    QVERIFY(digestAuthorization("Basic realm=\"x\"", "u", "p", "GET", "/", "c").isEmpty());
    QVERIFY(digestAuthorization("Digest realm=\"x\", nonce=\"n\", algorithm=SHA-256", "u", "p",
                                "GET", "/", "c")
                .isEmpty());
    // When auth-int is the sole offer, the result is an empty string, as for another scheme or
    // hash algorithm.
    QVERIFY(digestAuthorization("Digest realm=\"x\", nonce=\"n\", qop=\"auth-int\"", "u", "p",
                                "GET", "/", "c")
                .isEmpty());
}

QTEST_GUILESS_MAIN(TstDialogInfo)
#include "tst_dialoginfo.moc"
