/*
 * Runs the prompter with real message boxes and checks that a repeat of an open box is not
 * stacked, that a closed one can show again, and which icon appears. Showing a box blocks the test
 * in a nested event loop, so each test queues a zero timer first; it fires inside that loop,
 * inspects the open boxes and rejects them. A second, repeating timer closes boxes that opened
 * over another and records their texts.
 */
#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace qvn;

namespace {
const QString NoDigits = QStringLiteral("Keine wählbare Nummer gefunden!");

// Hidden boxes are left out, since a closed one may still exist as a top-level widget.
QList<QMessageBox*> openBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}
} // namespace

// Real boxes on the offscreen platform: every box runs its own nested event loop.
class TstQtPrompter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void repeatsOfAnOpenBoxAreNotStacked_data();
    void repeatsOfAnOpenBoxAreNotStacked();
    void closedBoxShowsAgain();
    void boxShowsTheIconItNamesElseTheCaptions_data();
    void boxShowsTheIconItNamesElseTheCaptions();

private:
    QtPrompter boxes;
    // The prompter that was installed before the test, put back by cleanup().
    Prompter* previous = nullptr;
    // Closes a box that opened over another one and keeps its text, so a wrong stack ends.
    QTimer unstacker;
    QStringList stacked;
};

void TstQtPrompter::init() {
    previous = setPrompter(&boxes);
    stacked.clear();
    unstacker.setInterval(10);
    // Runs inside the nested loops of the boxes; with fewer than two open it leaves the box to the
    // test.
    connect(&unstacker, &QTimer::timeout, this, [this] {
        const QList<QMessageBox*> open = openBoxes();
        if (open.size() < 2)
            return;
        // The active modal widget is the box opened last, so rejecting it ends the innermost loop
        // first and lets the callers below continue.
        if (auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            stacked << top->text();
            top->reject();
        }
    });
    unstacker.start();
}

void TstQtPrompter::cleanup() {
    unstacker.stop();
    // init() connects again before each test, so without this the connections would pile up on the
    // one timer.
    unstacker.disconnect(this);
    setPrompter(previous);
}

void TstQtPrompter::repeatsOfAnOpenBoxAreNotStacked_data() {
    QTest::addColumn<bool>("error");
    QTest::newRow("message") << false;
    QTest::newRow("error") << true;
}

void TstQtPrompter::repeatsOfAnOpenBoxAreNotStacked() {
    QFETCH(bool, error);
    const auto show = [error] {
        // Both the box that was really open and a suppressed repeat have to return Ok;
        // showException() has no answer to compare.
        if (error)
            prompter().showException(NoDigits);
        else
            QCOMPARE(prompter().message(caption::Info, NoDigits), Answer::Ok);
    };
    QTimer::singleShot(0, this, [&] {
        // While the box is open the same comes a thousand times; another message is shown.
        for (int i = 0; i < 1000; ++i)
            show();
        // The different text opens a second box and blocks here until the unstacker rejects it;
        // only then does the loop below close the first.
        prompter().message(caption::Info, QStringLiteral("Bitte 'Host' und 'Port' angeben!"));
        for (QMessageBox* box : openBoxes())
            box->reject();
    });
    show();
    // One entry proves both halves: a stacked repeat would add its own text, and a suppressed
    // second message would leave the list empty.
    QCOMPARE(stacked, QStringList{QStringLiteral("Bitte 'Host' und 'Port' angeben!")});
    QVERIFY(openBoxes().isEmpty());
}

void TstQtPrompter::closedBoxShowsAgain() {
    // The second round fails if the prompter still takes the text for open after its box was
    // closed.
    for (int round = 0; round < 2; ++round) {
        QStringList shown;
        QTimer::singleShot(0, this, [&shown] {
            for (QMessageBox* box : openBoxes()) {
                shown << box->text();
                box->reject();
            }
        });
        prompter().message(caption::Info, NoDigits);
        QCOMPARE(shown, QStringList{NoDigits});
    }
}

void TstQtPrompter::boxShowsTheIconItNamesElseTheCaptions_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Icon>("named");
    QTest::addColumn<QMessageBox::Icon>("shown");
    QTest::newRow("Fehler") << caption::Error << Icon::ByCaption << QMessageBox::Critical;
    QTest::newRow("Warnung") << caption::Warning << Icon::ByCaption << QMessageBox::Warning;
    QTest::newRow("Information") << QStringLiteral("Information") << Icon::ByCaption
                                 << QMessageBox::Information;
    QTest::newRow("Information that warns")
        << QStringLiteral("Information") << Icon::Warning << QMessageBox::Warning;
    // A named icon wins over the caption: the error caption with Icon::Question shows a question
    // mark, while Icon::ByCaption above gives Critical.
    QTest::newRow("Fehler named a question")
        << caption::Error << Icon::Question << QMessageBox::Question;
}

void TstQtPrompter::boxShowsTheIconItNamesElseTheCaptions() {
    QFETCH(QString, caption);
    QFETCH(Icon, named);
    QFETCH(QMessageBox::Icon, shown);
    QList<QMessageBox::Icon> icons;
    QTimer::singleShot(0, this, [&icons] {
        for (QMessageBox* box : openBoxes()) {
            icons << box->icon();
            box->reject();
        }
    });
    prompter().message(caption, NoDigits, Buttons::Ok, named);
    // Comparing the whole list also catches a box that never opened or one too many.
    QCOMPARE(icons, QList<QMessageBox::Icon>{shown});
}

QTEST_MAIN(TstQtPrompter)
#include "tst_qtprompter.moc"
