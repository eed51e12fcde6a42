/*
 * Checks the two steps between a handed-over text and the digits that get dialed, plus the gate
 * that refuses a text. One table feeds each text to dialUriNumber and the result to
 * TNumbr_translator, so a row fixes both the extracted number and its dial string. The other table
 * feeds texts to dialTextProblem, which returns an empty string for an acceptable text and a
 * German reason otherwise. The tables share no state, and the rows are independent of each other.
 */
#include "base/DialUri.h"
#include "base/NumberTranslator.h"

#include <QTest>

using namespace qvn;

// Telephone URIs handed over by a second start or the hotkey name one number; the translation
// must see that number, not the digits of encodings, parameters, hosts or ports.
class TstDialUri : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before uris() and then calls uris() once per row. The column names and
    // types must match the QFETCH calls there. The dial column rests on the defaults of
    // DialingRules: the rows expect 49 as the own country, 2234 as the own area, and a leading 0
    // for outside calls.
    void uris_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dial"); // initial dialing rules

        // The decoded blanks are dropped from the number. The translation then strips +49 and the
        // own area 2234, and the four digits left are dialed without the outside 0.
        QTest::newRow("tel, percent-encoded blanks") << "tel:+49%202234%201234"
                                                     << "+4922341234"
                                                     << "1234";
        QTest::newRow("tel, visual separators") << "tel:+49-221-123.45.67"
                                                << "+492211234567"
                                                << "002211234567";
        // The parentheses must survive the extraction, although the hyphen does not: they mark the
        // 0 that is left out after a country code. With 49, 0 and 2234 gone, 56789 remains, and as
        // a five-digit number it gets the outside 0.
        QTest::newRow("tel, (0) kept for the translation") << "tel:+49(0)2234-56789"
                                                           << "+49(0)223456789"
                                                           << "056789";
        QTest::newRow("tel, extension dropped") << "tel:+49-221-1234567;ext=22"
                                                << "+492211234567"
                                                << "002211234567";
        QTest::newRow("tel, local number in a context") << "tel:7042;phone-context=example.com"
                                                        << "7042"
                                                        << "7042";
        QTest::newRow("tel, sub-address dropped") << "tel:+49-221-1234567;isub=1411"
                                                  << "+492211234567"
                                                  << "002211234567";
        // The scheme is matched in any case and after leading blanks. A decoded slash stays in the
        // number, unlike hyphens and dots; the translation drops it.
        QTest::newRow("TEL in upper case, blanks around") << "  TEL:0221%2F1234567 "
                                                          << "0221/1234567"
                                                          << "002211234567";
        // A foreign country code stays: the plus becomes 00 and the outside 0 goes before it,
        // which gives 000 and then 41441234567.
        QTest::newRow("encoded plus") << "tel:%2B41441234567"
                                      << "+41441234567"
                                      << "00041441234567";
        // Parameters have to be cut off before the percent decoding. In the other order the
        // decoded semicolon would end the number at 0221.
        QTest::newRow("encoded semicolon does not cut") << "tel:0221%3B1234567"
                                                        << "0221;1234567"
                                                        << "002211234567";
        QTest::newRow("callto") << "callto:+4922341234"
                                << "+4922341234"
                                << "1234";
        QTest::newRow("callto with slashes") << "callto://0221-1234567"
                                             << "02211234567"
                                             << "002211234567";
        // The dot goes as a separator here too. Without any digit the translation yields an empty
        // dial string, so a name leads to no call.
        QTest::newRow("callto, a user name") << "callto:anna.berger"
                                             << "annaberger"
                                             << "";
        QTest::newRow("sip, host and port dropped") << "sip:0221123@pbx.example.com:5060"
                                                    << "0221123"
                                                    << "00221123";
        // Parameters can stand inside the user part as well as after the host. Cutting only at the
        // "@" would leave the 49 of the phone-context behind the number.
        QTest::newRow("sip, telephone user with parameters")
            << "sip:+49-2234-56789;phone-context=+49@pbx.example.com;user=phone"
            << "+49223456789"
            << "056789";
        QTest::newRow("sip, transport parameter, encoded blanks")
            << "sip:+49%202234%201234@10.0.0.1:5060;transport=udp"
            << "+4922341234"
            << "1234";
        // The user part ends at its colon; otherwise the 99 of the password would be appended to
        // 201.
        QTest::newRow("sip, password dropped") << "sip:201:geheim99@pbx.example.com"
                                               << "201"
                                               << "201";
        QTest::newRow("sips, headers dropped") << "sips:0221123@pbx.example.com?subject=5060"
                                               << "0221123"
                                               << "00221123";
        // "*" and "#" are digits of service codes; a "#" begins no fragment
        QTest::newRow("tel, service code") << "tel:*31#0221"
                                           << "*31#0221"
                                           << "0*31#0221";
        QTest::newRow("tel, star code, then a parameter") << "tel:**21*0221#;ext=3"
                                                          << "**21*0221#"
                                                          << "0**21*0221#";
        QTest::newRow("callto, hash") << "callto:#31#4711"
                                      << "#31#4711"
                                      << "0#31#4711";
        QTest::newRow("tel, encoded hash") << "tel:%2A31%230221"
                                           << "*31#0221"
                                           << "0*31#0221";
        // 201 alone is dialed as it stands, but behind a service code the whole string gets the
        // outside 0.
        QTest::newRow("sip, service code in the user part") << "sip:*31#201@pbx.example.com"
                                                            << "*31#201"
                                                            << "0*31#201";
        // The headers must be cut off before the "@" is looked for, or the host would be taken for
        // the user.
        QTest::newRow("sip, an \"@\" in a header names no user")
            << "sip:pbx.example.com?subject=a@b"
            << ""
            << "";
        // Without an "@" there is no user part, so the digits of the address and port must not
        // become a number.
        QTest::newRow("sip, host only") << "sip:192.168.1.50:5060"
                                        << ""
                                        << "";
        QTest::newRow("sip, name only") << "sip:alice@example.com"
                                        << "alice"
                                        << "";
        // no URI: the text goes to the translation unchanged
        QTest::newRow("plain number") << "+49 (0) 2234 567-89"
                                      << "+49 (0) 2234 567-89"
                                      << "056789";
        // A scheme counts only at the start of the text. The translation then drops the letters,
        // and the four digits 0221 go out without the outside 0.
        QTest::newRow("scheme later in the text") << "Ruf an tel:0221"
                                                  << "Ruf an tel:0221"
                                                  << "0221";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    // The translation gets the extracted number, not the original text, so a mistake in the
    // extraction shows up in the first comparison, before the dial string is checked.
    void uris() {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QFETCH(QString, dial);
        const QString named = dialUriNumber(text);
        QCOMPARE(named, number);
        QCOMPARE(TNumbr_translator(named, DialingRules{}).dial, dial);
    }

    // What a link handed over from another program may hold; the reason is "" when it is dialed.
    void handedOverTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusedFor");
        // The scheme counts towards the limit: its 4 characters and MaxDialTextLength - 4 digits
        // add up to exactly MaxDialTextLength, which is still accepted. One more digit is refused.
        const QString longest = QStringLiteral("tel:") + QString(MaxDialTextLength - 4, u'1');
        QTest::newRow("tel with blanks") << "tel:+49 221 1234567"
                                         << "";
        QTest::newRow("callto, any case") << "CallTo://0221"
                                          << "";
        QTest::newRow("sips") << "sips:4711@pbx.example;transport=tls"
                              << "";
        QTest::newRow("plain number") << "0221 / 1234-567"
                                      << "";
        QTest::newRow("longest allowed") << longest << "";
        QTest::newRow("one too long") << longest + u'1' << "zu lang";
        QTest::newRow("huge") << QString(100000, u'7') << "zu lang";
        QTest::newRow("newline") << "tel:0221\n--help"
                                 << "Steuerzeichen";
        QTest::newRow("escape sequence") << "tel:0221\x1b]0;x\x07"
                                         << "Steuerzeichen";
        // The nul is appended as a QChar because a plain string literal converted to QString would
        // end at it, and the row would test only tel:0221.
        QTest::newRow("nul") << QStringLiteral("tel:0221") + QChar(0) + u'9' << "Steuerzeichen";
        // The escape takes exactly four hex digits, so 7654 after it are ordinary digits of the
        // text.
        QTest::newRow("right-to-left override") << "tel:0221\u202e7654"
                                                << "Steuerzeichen";
        QTest::newRow("zero-width space") << "tel:0221\u200b7654"
                                          << "Steuerzeichen";
        // a link's encoded characters are decoded for dialing and follow the raw ones' rule
        QTest::newRow("encoded nul") << "tel:0221%009"
                                     << "Steuerzeichen";
        QTest::newRow("encoded newline") << "callto:0221%0A--help"
                                         << "Steuerzeichen";
        // The three encoded bytes form one UTF-8 character, so the check has to see the decoded
        // text; looking at each byte by itself would miss the override.
        QTest::newRow("encoded right-to-left override") << "sip:0221%E2%80%AE7654@pbx"
                                                        << "Steuerzeichen";
        QTest::newRow("encoded, lower case") << "TEL:0221%e2%80%ae7654"
                                             << "Steuerzeichen";
        QTest::newRow("encoded blanks and plus") << "tel:%2B49%20221%201234567"
                                                 << "";
        QTest::newRow("service code") << "tel:*31#0221"
                                      << "";
        // Without a scheme nothing is decoded, so %0A is three harmless characters here, while the
        // same sequence in a callto link is refused.
        QTest::newRow("percent text in a plain number") << "0221 %0A 1234"
                                                        << "";
        QTest::newRow("web link") << "https://example.org/?tel=0221"
                                  << "\"https:\"";
        QTest::newRow("file link") << "file:///etc/passwd"
                                   << "\"file:\"";
        // The reason names the scheme without the blank in front of it, so leading blanks do not
        // hide a foreign scheme.
        QTest::newRow("javascript") << " javascript:alert(1)"
                                    << "\"javascript:\"";
        // the refusal lists every scheme that is dialed
        QTest::newRow("refusal names sips") << "mailto:a@b"
                                            << "sip: und sips:";
    }
    void handedOverTexts() {
        QFETCH(QString, text);
        QFETCH(QString, refusedFor);
        const QString problem = dialTextProblem(text);
        // An accepted text needs its own comparison: every string contains the empty string, so
        // the contains check would pass for any refusal.
        if (refusedFor.isEmpty())
            QCOMPARE(problem, QString());
        else
            QVERIFY2(problem.contains(refusedFor), qPrintable(problem));
    }
};

// Runs with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TstDialUri)
#include "tst_dialuri.moc"
