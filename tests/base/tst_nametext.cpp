#include "base/NameText.h"

#include <QTest>

using namespace qvn;

// Names reach the lists, the journal and the contacts from outside: nothing in them may turn
// a shown text around, hide a part of it or break it into lines, and no letter may be lost.
class TstNameText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // letters of every script stay as they are
        QTest::newRow("umlauts and accents") << "Jürgen Weiß, Chloé Núñez"
                                             << "Jürgen Weiß, Chloé Núñez";
        QTest::newRow("decomposed accent") << "Rene\u0301e"
                                           << "Rene\u0301e";
        QTest::newRow("CJK") << "山田 太郎"
                             << "山田 太郎";
        QTest::newRow("Arabic and Hebrew letters") << "محمد כהן"
                                                   << "محمد כהן";
        QTest::newRow("letter beyond the basic plane") << "\U00020BB7野家"
                                                       << "\U00020BB7野家";
        QTest::newRow("emoji with a variation selector") << "Anna \u2764\ufe0f"
                                                         << "Anna \u2764\ufe0f";
        // format characters are dropped
        QTest::newRow("right-to-left override") << "\u202egreB annA"
                                                << "greB annA";
        QTest::newRow("embeddings and pop") << "\u202aAnna\u202b\u202c Berg\u202d"
                                            << "Anna Berg";
        QTest::newRow("isolates") << "\u2066Anna\u2067\u2068 Berg\u2069"
                                  << "Anna Berg";
        QTest::newRow("marks") << "\u200eAnna\u200f\u061c"
                               << "Anna";
        QTest::newRow("zero-width characters") << "A\u200bn\u200cn\u200da\u2060\ufeff"
                                               << "Anna";
        QTest::newRow("soft hyphen") << "Schnarren\u00adberger"
                                     << "Schnarrenberger";
        QTest::newRow("tag characters beyond the basic plane") << "Anna\U000E0041\U000E007F"
                                                               << "Anna";
        QTest::newRow("only format characters") << "\u202e\u200b"
                                                << "";
        // control characters and separators become blanks, a NUL is dropped
        QTest::newRow("tab and line breaks") << "Anna\tBerg\r\n"
                                             << "Anna Berg  ";
        QTest::newRow("escape and C1 control") << "Anna\x1b[31m\u0085Berg"
                                               << "Anna [31m Berg";
        QTest::newRow("line and paragraph separators") << "Anna\u2028Berg\u2029"
                                                       << "Anna Berg ";
        QTest::newRow("NUL") << QString::fromUtf16(u"Anna\0Berg", 9) << "AnnaBerg";
        // a lone surrogate can be stored by no encoding
        QTest::newRow("lone high surrogate")
            << QString(QChar(0xD83D)) + "x" << QString(QChar::ReplacementCharacter) + "x";
        QTest::newRow("lone low surrogate")
            << "x" + QString(QChar(0xDE00)) << "x" + QString(QChar::ReplacementCharacter);
        QTest::newRow("empty") << ""
                               << "";
    }
    void cleanName() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(qvn::cleanName(name), shown);
    }
};

QTEST_GUILESS_MAIN(TstNameText)
#include "tst_nametext.moc"
