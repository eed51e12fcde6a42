/*
 * Checks how caller values end up in a screen-pop address, in an argument list and in a started
 * program. One constant set of values, full of quotes, shell syntax, URL delimiters and an escape
 * byte, goes through every test. Each data function feeds the test of the same name row by row,
 * and the last two tests run the whole path from a setting to its result or its error text.
 */
#include "app/ScreenPop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {
// A caller's name as a hostile network could send it.
const CallerValues Hostile{QStringLiteral("+49 221 4711"),
                           QStringLiteral("Berg & Co\"; $(touch pwned) #/../x?y=1\x1b[2J"),
                           QStringLiteral("109")};
} // namespace

// The screen-pop: the caller's values never change what the address or the program is.
class TstScreenPop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void address_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("url"); // encoded form; "" = invalid
        QTest::newRow("number in the query")
            << "https://crm.example/suche?nummer=[Rufnummer]&nst=[Nebenstelle]"
            << "https://crm.example/suche?nummer=%2B49%20221%204711&nst=109";
        // The delimiters &, #, ? and = arrive percent-encoded, so none of them can end the value
        // or open a fragment. The escape byte before "[2J" is missing from the expected text: it
        // is dropped, not encoded.
        QTest::newRow("hostile name stays one query value")
            << "https://crm.example/anrufer?name=[Name]"
            << "https://crm.example/anrufer?name=Berg%20%26%20Co%22%3B%20%24%28touch%20pwned%29%20"
               "%23%2F..%2Fx%3Fy%3D1%5B2J";
        QTest::newRow("value in the path") << "https://crm.example/kontakt/[Rufnummer]"
                                           << "https://crm.example/kontakt/%2B49%20221%204711";
        QTest::newRow("placeholder twice") << "crm:[Nebenstelle]/[Nebenstelle]"
                                           << "crm:109/109";
        QTest::newRow("no scheme") << "crm.example/[Rufnummer]"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void address() {
        QFETCH(QString, pattern);
        QFETCH(QString, url);
        const QUrl made = screenPopAddress(pattern, Hostile);
        // Rows with an empty url accept either an invalid or an empty QUrl, and the text
        // comparison below is then skipped.
        QCOMPARE(made.isValid() && !made.isEmpty(), !url.isEmpty());
        if (!url.isEmpty())
            QCOMPARE(QString::fromLatin1(made.toEncoded()), url);
    }

    void argumentsStayWhole_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("expected");
        // The caller's name as it must arrive: everything is kept but the escape byte, which is
        // gone from in front of "[2J".
        const QString name = QStringLiteral("Berg & Co\"; $(touch pwned) #/../x?y=1[2J");
        QTest::newRow("each placeholder one argument")
            << "--nummer [Rufnummer] --name [Name]"
            << QStringList{"--nummer", "+49 221 4711", "--name", name};
        QTest::newRow("inside a word") << "--anrufer=[Name]" << QStringList{"--anrufer=" + name};
        // The quotes of the pattern group blanks into one argument and then vanish, while the
        // quote inside the caller's name is plain text and must not end the group.
        QTest::newRow("quoted pattern") << "\"Anruf: [Name] ([Rufnummer])\" [Nebenstelle]"
                                        << QStringList{"Anruf: " + name + " (+49 221 4711)", "109"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void argumentsStayWhole() {
        QFETCH(QString, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(screenPopArguments(arguments, Hostile), expected);
    }

    // A real program gets the values as they are, none of them run.
    void programGetsTheValuesAsArguments() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("args"));
        // a CRM client stand-in that writes the arguments it got, one per line
        const QString client = dir.filePath(QStringLiteral("crm-client"));
        QFile script(client);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script takes the folder as its first argument, writes to "part" and renames it, so
        // the wait for "args" can't find a half-written file.
        script.write(
            "#!/bin/sh\ncd \"$1\" && shift && printf '%s\\n' \"$@\" > part && mv part args\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        ScreenPopSetting setting;
        setting.kind = ScreenPopSetting::Kind::Program;
        setting.program = client;
        // The folder is quoted in the pattern so that it stays one argument whatever its path
        // contains.
        setting.arguments = QLatin1Char('"') + dir.path() + QStringLiteral("\" [Rufnummer] [Name]");
        // An empty string means that there is no problem to report. It says nothing about the
        // script having finished, hence the wait for its file.
        QCOMPARE(runScreenPop(setting, Hostile), QString());
        QTRY_VERIFY(QFile::exists(out));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("+49 221 4711\nBerg & Co\"; $(touch pwned) #/../x?y=1[2J\n"));
        // The script has changed into this folder, so a command substitution run there would have
        // left the file here.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    }

    // One setting is carried through the unusable states in turn: a program kind without a
    // program, a path that doesn't exist, and an address pattern without a scheme. Each step
    // changes just the fields the next message depends on.
    void unusableSettingsSaySo() {
        ScreenPopSetting setting;
        QCOMPARE(runScreenPop(setting, Hostile), QString()); // off
        setting.kind = ScreenPopSetting::Kind::Program;
        QVERIFY(runScreenPop(setting, Hostile).contains(QStringLiteral("kein Programm")));
        setting.program = QStringLiteral("/nonexistent/crm-client");
        QVERIFY(runScreenPop(setting, Hostile).contains(QStringLiteral("nicht gestartet")));
        setting.kind = ScreenPopSetting::Kind::Address;
        setting.address = QStringLiteral("kein Link [Name]");
        QVERIFY(runScreenPop(setting, Hostile).contains(QStringLiteral("keine gültige Adresse")));
    }
};

QTEST_GUILESS_MAIN(TstScreenPop)
#include "tst_screenpop.moc"
