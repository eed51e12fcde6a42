/*
 * Checks the helpers that work on SQL as plain text, without a database: splitting a script into
 * statements, finding parameter names, quoting, the upper bound for a prefix search and reversing
 * a string. The first, second and fourth run from data tables, where each row names the rule it
 * stands for.
 */
#include "data/SqlText.h"

#include <QTest>

using namespace qvn;

class TstSqlText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitStatements_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("one") << "SELECT 1" << QStringList{"SELECT 1"};
        // A statement keeps its closing semicolon, while the line break between the two is
        // dropped.
        QTest::newRow("two") << "UPDATE a SET x = 1;\nUPDATE b SET y = 2"
                             << QStringList{"UPDATE a SET x = 1;", "UPDATE b SET y = 2"};
        QTest::newRow("semicolon in literal")
            << "INSERT INTO t VALUES('a;b'); SELECT 2"
            << QStringList{"INSERT INTO t VALUES('a;b');", "SELECT 2"};
        QTest::newRow("trailing comment dropped")
            << "SELECT 1; -- done" << QStringList{"SELECT 1;"};
        QTest::newRow("trigger body kept whole")
            << "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE a SET x = 1; END; SELECT 3"
            << QStringList{"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE a SET x = 1; END;",
                           "SELECT 3"};
        // Semicolons with nothing before them yield no statement, so the list is empty.
        QTest::newRow("only blanks") << " ; ;\n" << QStringList{};
    }
    void splitStatements() {
        QFETCH(QString, text);
        QFETCH(QStringList, statements);
        // The qualifier is needed, because inside the class the plain name means this test method.
        QCOMPARE(qvn::splitStatements(text), statements);
    }

    void parameterNames_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("in order, once") << "WHERE CallID = :CallID AND Handle = :Handle OR "
                                           "CallID = :CallID"
                                        << QStringList{"CallID", "Handle"};
        // The comment ends at the line break, so :Me behind it counts again.
        QTest::newRow("literal and comment skipped")
            << "SELECT ':NotMe' -- :NorMe\n, :Me" << QStringList{"Me"};
        // A double colon is PostgreSQL's cast, so text is no parameter.
        QTest::newRow("double colon cast") << "SELECT x::text, :P" << QStringList{"P"};
        QTest::newRow("umlaut in name") << "SET a = :Größe" << QStringList{"Größe"};
    }
    void parameterNames() {
        QFETCH(QString, statement);
        QFETCH(QStringList, names);
        QCOMPARE(qvn::parameterNames(statement), names);
    }

    void quoting() {
        // An embedded quote character is doubled, in identifiers as in literals.
        QCOMPARE(quoteIdentifier("a\"b"), QString("\"a\"\"b\""));
        QCOMPARE(quoteText("O'Neil"), QString("'O''Neil'"));
    }

    void prefixRange_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("bound");
        QTest::newRow("digits") << "9876"
                                << "9877";
        // The last character moves to its successor without a carry: 9 is followed by the colon in
        // character order, so 19 gives 1: and not 20. Even 19999999 sorts below that.
        QTest::newRow("nine rolls over in place") << "19"
                                                  << "1:";
        QTest::newRow("empty") << ""
                               << "";
    }
    void prefixRange() {
        QFETCH(QString, prefix);
        QFETCH(QString, bound);
        QCOMPARE(prefixUpperBound(prefix), bound);
        // An empty prefix has an empty bound, and no string sorts below that, so the range check
        // would fail.
        if (!prefix.isEmpty()) {
            // every extension of the prefix lies inside [prefix, bound)
            for (const QString& tail : {QString(), QString("0"), QString("999999")})
                QVERIFY(prefix + tail < bound);
        }
    }

    void reversedText() {
        QCOMPARE(reversed("12345"), QString("54321"));
        QCOMPARE(reversed(""), QString(""));
    }
};

QTEST_GUILESS_MAIN(TstSqlText)
#include "tst_sqltext.moc"
