/*
 * Installs the German texts for Qt into the application and checks that standard dialog buttons,
 * created afterwards, carry the German wording.
 */
#include "widgets/QtGermanTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

using namespace qvn;

// Qt's standard buttons, as every standard dialog shows them.
class TstQtGermanTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardButtonsReadGerman_data();
    void standardButtonsReadGerman();
};

void TstQtGermanTexts::standardButtonsReadGerman_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("&Abbrechen");
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("&Ja");
    QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("&Nein");
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << QStringLiteral("Schl&ießen");
}

void TstQtGermanTexts::standardButtonsReadGerman() {
    QFETCH(int, button);
    QFETCH(QString, text);
    // The function runs once per data row, but the static installs the texts only the first time;
    // a failed installation stays false and fails every row with the same message.
    static const bool installed = installQtGermanTexts(*qApp);
    QVERIFY2(installed, "qtbase_de.qm is missing (package qt6-translations-l10n)");
    const auto standard = QDialogButtonBox::StandardButton(button);
    QDialogButtonBox box{standard};
    // Both sides lose their ampersand, so only the wording counts and not which letter is the
    // shortcut.
    QCOMPARE(box.button(standard)->text().remove(u'&'), QString(text).remove(u'&'));
}

QTEST_MAIN(TstQtGermanTexts)
#include "tst_qtgermantexts.moc"
