/*
 * Checks the stored form of the administrator marker and the calculation of the data folder from
 * stored settings. The marker tests go from the byte scrambling up to the yes-or-no decision that
 * is read from a stored text. The folder test is a pure calculation on path strings, so none of
 * its folders has to exist.
 */
#include "app/AdminMarker.h"
#include "base/AppPaths.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qvn;

class TstSettingsLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scramblerIsItsOwnInverseAndStaysPrintable();
    void markerDecoding_data();
    void markerDecoding();
    void dataDir_data();
    void dataDir();
};

void TstSettingsLogic::scramblerIsItsOwnInverseAndStaysPrintable() {
    // The fixed seed gives the same texts on every run. bounded() leaves out its upper limit, so a
    // text has 1 to 39 bytes with values from 1 to 255. Zero is left out because it ends a text,
    // as the last check shows.
    QRandomGenerator random(4711);
    QList<QByteArray> texts{adminMarker::Required, adminMarker::NotRequired, "\x01\x1f abc",
                            "\xff\xe4\xf6"};
    for (int i = 0; i < 200; ++i) {
        QByteArray text;
        for (int n = random.bounded(1, 40); n > 0; --n)
            text.append(char(random.bounded(1, 256)));
        texts << text;
    }
    for (const QByteArray& text : texts) {
        const QByteArray scrambled = scrambleMarker(text);
        QCOMPARE(unscrambleMarker(scrambled), text);
        for (int i = 0; i < text.size(); ++i) {
            const auto clear = static_cast<unsigned char>(text.at(i));
            const auto stored = static_cast<unsigned char>(scrambled.at(i));
            // Control bytes stay as they are; everything else stays at or above 32.
            QVERIFY(clear < 32 ? stored == clear : stored >= 32);
        }
    }
    // A function that returned its input unchanged would pass all checks above; this one demands
    // that the text really changes.
    QVERIFY(scrambleMarker(adminMarker::Required) != QByteArray(adminMarker::Required));
    // A null byte ends the text: of the five bytes only "ab" is scrambled.
    QCOMPARE(scrambleMarker(QByteArray("ab\0cd", 5)), scrambleMarker("ab"));
}

// Decoding leans towards "required". Only the scrambled "not required" marker, with or without its
// line ending, gives false; empty, foreign and unscrambled texts all give true.
void TstSettingsLogic::markerDecoding_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("required");
    QTest::newRow("required") << adminMarker::encode(true) << true;
    QTest::newRow("not required") << adminMarker::encode(false) << false;
    QTest::newRow("without the carriage return") << adminMarker::encode(false).trimmed() << false;
    QTest::newRow("placeholder text") << "Schluessel" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("clear marker, not scrambled")
        << QString::fromLatin1(adminMarker::NotRequired) << true;
}

void TstSettingsLogic::markerDecoding() {
    QFETCH(QString, stored);
    QFETCH(bool, required);
    QCOMPARE(adminMarker::decodeRequired(stored), required);
}

// Mode 1 uses the stored path as it is. Mode 0 exchanges the stored user's home part for the
// current one.
void TstSettingsLogic::dataDir_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("dataDir");
    QTest::newRow("absolute") << "/srv/daten/Holmbrek" << 1 << "/home/eva/.local/share"
                              << "/srv/daten/Holmbrek";
    QTest::newRow("relative, own home")
        << "/home/eva/.local/share/Holmbrek" << 0 << "/home/eva/.local/share"
        << "/home/eva/.local/share/Holmbrek";
    QTest::newRow("relative, other user with a home path of the same length")
        << "/home/bob/.local/share/Holmbrek" << 0 << "/home/eva/.local/share"
        << "/home/eva/.local/share/Holmbrek";
    // Both home paths have 22 characters. What follows them in the stored path, "/Holmbrek/Daten",
    // is put behind the current home path, so the subfolder survives the change of user.
    QTest::newRow("relative, subfolder moves along")
        << "/home/bob/.local/share/Holmbrek/Daten" << 0 << "/home/eva/.local/share"
        << "/home/eva/.local/share/Holmbrek/Daten";
}

void TstSettingsLogic::dataDir() {
    QFETCH(QString, stored);
    QFETCH(int, mode);
    QFETCH(QString, home);
    QFETCH(QString, dataDir);
    QCOMPARE(computeDataDir(stored, DirectoryMode(mode), home), dataDir);
}

QTEST_GUILESS_MAIN(TstSettingsLogic)
#include "tst_settingslogic.moc"
