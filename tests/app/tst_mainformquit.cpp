#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "base/Prompter.h"
#include "links/DeviceLinks.h"
#include "widgets/QtPrompter.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qvn;

namespace {
QList<QMessageBox*> openBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}
} // namespace

// "&Beenden" chosen while real message boxes run their nested event loops.
class TstMainFormQuit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quitWhileBoxesAreOpenClosesThemAndShutsDownAfterwards();

private:
    MemoryCredentialStore credentials;
};

void TstMainFormQuit::quitWhileBoxesAreOpenClosesThemAndShutsDownAfterwards() {
    TMainForm form(credentials, nullptr, nullptr);
    QtPrompter boxes;
    Prompter* previous = setPrompter(&boxes);
    QSignalSpy quitRequested(&form, &TMainForm::quitRequested);
    QSignalSpy finished(&form, &TMainForm::shutdownFinished);
    // Should the boxes stay open, this ends them, so the test fails instead of hanging.
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, this, [] {
        for (QMessageBox* box : openBoxes())
            box->reject();
    });

    qsizetype openWhenQuit = 0;
    bool shutDownInsideInnerBox = true;
    bool shutDownInsideOuterBox = true;
    // The dial's box is open; over it a second box opens, and then the tray's "&Beenden".
    QTimer::singleShot(0, &form, [&] {
        QTimer::singleShot(0, &form, [&] {
            openWhenQuit = openBoxes().size();
            form.findChild<QAction*>(QStringLiteral("PopUpMainBeenden"))->trigger();
            rescue.start(5000);
        });
        prompter().message(caption::Warning, QStringLiteral("Device TAPI Timeout."));
        shutDownInsideInnerBox = form.isShutDown();
    });
    form.deviceLinks().dial(QStringLiteral("kein Anschluss"));
    shutDownInsideOuterBox = form.isShutDown();

    QCOMPARE(openWhenQuit, qsizetype(2));
    QVERIFY(rescue.isActive()); // the quit closed the boxes, not the rescue
    QVERIFY(openBoxes().isEmpty());
    QCOMPARE(quitRequested.count(), 1);
    QVERIFY(form.isQuitting());
    // Nothing was freed under the handlers that waited in the boxes.
    QVERIFY(!shutDownInsideInnerBox);
    QVERIFY(!shutDownInsideOuterBox);
    QVERIFY(finished.isEmpty());

    // The program's outer loop has returned: now the orderly shutdown, once.
    form.shutdown();
    form.shutdown();
    QCOMPARE(finished.count(), 1);
    // A second quit asks nothing more.
    form.quit();
    QCOMPARE(quitRequested.count(), 1);
    setPrompter(previous);
}

QTEST_MAIN(TstMainFormQuit)
#include "tst_mainformquit.moc"
