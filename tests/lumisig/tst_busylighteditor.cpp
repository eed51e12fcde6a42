// The profile editor on a real program-data database and a simulated light: rows, hex labels,
// colours, posting, the preview, the device page and the log window.
#include "DataModuleFixture.h"
#include "KeepPicture.h"
#include "SimulatedLights.h"

#include "lumisig/HidBus.h"
#include "lumisig/LightPreview.h"
#include "lumisig/TDFBuLiChk.h"
#include "lumisig/TDFBusyLight.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace lumisig;
using namespace qvn::test;

// Gives a test a fresh database, one plugged-in light and a dialog started on both, then works
// through the dialog's own widgets. A built step is eight bytes: 10 plus the next step, repeats,
// red, green and blue with 255 sent as 0x64 (100), on and off time in tenths of a second, and a
// sound byte. That last byte is 0x80 + 8 * tone + volume, or 00 when tone and volume are both 0;
// tone 2 with volume 1 gives 91.
class TstBusyLightEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> data;
    // Declared after the database and before the dialog, so that on destruction the dialog goes
    // first.
    std::unique_ptr<SimulatedLights> lights;
    std::unique_ptr<TDFBusyLight> dialog;

    QString hex(int row) const { return dialog->LabelHex[row]->text(); }
    // Finds the button by object name; the name must exist, as a null result is not checked.
    void press(const char* navigatorButton) {
        dialog->findChild<QToolButton*>(QLatin1String(navigatorButton))->click();
    }
    // Reads one column of the profile straight from the database, past the dialog's table, so an
    // edit that is not yet posted does not show. The column name is spliced into the SQL because a
    // name cannot be bound; the profile is bound. A profile that is gone gives an invalid value.
    QVariant stored(const QString& profile, const QString& field) {
        return data->dm.DatabasePD().scalar(QStringLiteral("SELECT ") + field +
                                                QStringLiteral(" FROM Lumisig WHERE Profile = :P"),
                                            {{QStringLiteral("P"), profile}});
    }
    // Finds an open message box, or null. The dialog's boxes do not block: click() returns while
    // the box is still up, so a test can look for it afterwards. A box that was closed but still
    // exists is not counted.
    QMessageBox* shownError() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void navigatorShowsEachProfilesStepBytes();
    void chosenColourIsStoredForAllRowsAndPostedOnClose();
    void blackPanelsShowWhiteDots();
    void changedTimeRebuildsItsStepAndIsStoredWithAComma();
    void storedNumbersGiveTheLightsBytes_data();
    void storedNumbersGiveTheLightsBytes();
    void typedNumbersBeyondTheLightsDigitsAreKept();
    void previewDrawsTheShownProfile();
    void devicePageShowsTheLightsDetails();
    void logWindowOpensBesideAndReceivesTheWrites();
    void withoutALightTheDeviceButtonsSaySo();
    void lightOffProfileCannotBeDeleted();
    void missingTableLeavesTheEditorEmpty();
};

void TstBusyLightEditor::init() {
    data = std::make_unique<DataModuleFixture>();
    QVERIFY(data->open());
    lights = std::make_unique<SimulatedLights>();
    // Plugged in before the dialog is made, so the dialog has a light from the start.
    lights->plugIn(QStringLiteral("a"));
    dialog = std::make_unique<TDFBusyLight>(HidBus::create());
    dialog->start(data->dm.DatabasePD().database().connectionName());
}

// The dialog goes first because it uses both the lights and the database. A message box still
// visible after that was not expected by the test and fails it with the box's own text; tests that
// provoke a box must close or delete it.
void TstBusyLightEditor::cleanup() {
    dialog.reset();
    if (QMessageBox* box = shownError())
        QFAIL(qPrintable(box->text()));
    lights.reset();
    data.reset();
}

// The table's rows in order: BL_OFF, BL_Blinken_Gelb_Rot, BL_Leuchten_Gelb.
void TstBusyLightEditor::navigatorShowsEachProfilesStepBytes() {
    QCOMPARE(dialog->DBEdiProfil->text(), QStringLiteral("BL_OFF"));
    QCOMPARE(hex(0), QStringLiteral("10 01 00 00 00 00 00 88"));
    QCOMPARE(hex(1), QStringLiteral("00 00 00 00 00 00 00 00"));
    press("NavNext");
    QCOMPARE(dialog->DBEdiProfil->text(), QStringLiteral("BL_Blinken_Gelb_Rot"));
    QCOMPARE(hex(0), QStringLiteral("11 03 64 64 00 05 05 91"));
    QCOMPARE(hex(1), QStringLiteral("10 05 64 00 00 02 02 A1"));
    // The last two bytes, 05 B1, are 1457, the sum of what precedes them with the high byte first:
    // 375 for step 0, 286 for step 1 and 796 for the six bytes before the sum.
    QCOMPARE(dialog->LabelHexAdd->text(), QStringLiteral("00 1E 01 FF FF FF 05 B1"));
    QCOMPARE(dialog->JvSpinEdiAn[0]->text(), QStringLiteral("0,5"));
    press("NavLast");
    // "1" is shown as one second with one decimal, and sent as 10 tenths.
    QCOMPARE(dialog->JvSpinEdiAn[0]->text(), QStringLiteral("1,0"));
    QCOMPARE(hex(0), QStringLiteral("10 03 64 64 00 0A 00 00"));
    QCOMPARE(hex(1), QStringLiteral("00 00 00 00 00 00 00 00"));
    // Six bytes take 6 * 3 - 1 = 17 characters. The two sum bytes start after the next blank, at
    // 18, and are compared with the buffer so that label and block cannot drift apart.
    QCOMPARE(dialog->LabelHexAdd->text().left(17), QStringLiteral("00 1E 01 FF FF FF"));
    QCOMPARE(dialog->LabelHexAdd->text().mid(18),
             QStringLiteral("%1 %2")
                 .arg(dialog->buffer().block()[62], 2, 16, QLatin1Char('0'))
                 .arg(dialog->buffer().block()[63], 2, 16, QLatin1Char('0'))
                 .toUpper());
}

void TstBusyLightEditor::chosenColourIsStoredForAllRowsAndPostedOnClose() {
    press("NavNext");
    // Stands in for the colour dialog, which would wait for a user. An empty optional means
    // cancelled.
    dialog->chooseColour = [](const QColor&) {
        return std::optional<QColor>(QColor(0, 0, 255));
    };
    dialog->Panel[2]->click();
    // Blue is the fifth byte. This step had no values before, so the others stay 00, including the
    // first.
    QCOMPARE(hex(2), QStringLiteral("00 00 00 00 64 00 00 00"));
    QVERIFY(dialog->table().editing());
    dialog->show();
    // Closing posts the pending edit. The row is read back from the database to prove it.
    dialog->ButClose->click();
    QVERIFY(!dialog->isVisible());
    const QString profile = QStringLiteral("BL_Blinken_Gelb_Rot");
    // Stored colours hold red in the lowest byte: blue is 0xFF0000, yellow 0x00FFFF and red
    // 0x0000FF. The two earlier steps must keep their colours when the third is posted.
    QCOMPARE(stored(profile, "S2_Color").toInt(), 0xFF0000);
    QCOMPARE(stored(profile, "S0_Color").toInt(), 0x00FFFF);
    QCOMPARE(stored(profile, "S1_Color").toInt(), 0x0000FF);
    QCOMPARE(stored(profile, "S6_Color").toInt(), 0);
    // Cancelled: nothing changes.
    dialog->chooseColour = [](const QColor&) {
        return std::nullopt;
    };
    // The close above has ended the edit, so editing() can be true here only if the cancelled
    // choice started a new one.
    dialog->Panel[3]->click();
    QVERIFY(!dialog->table().editing());
}

// This profile colours steps 0 and 1 only, so panel 2 is black and needs white text to be
// readable, while the yellow panel 0 must not get it.
void TstBusyLightEditor::blackPanelsShowWhiteDots() {
    press("NavNext");
    QVERIFY(dialog->Panel[2]->styleSheet().contains(QStringLiteral("color: #ffffff")));
    QVERIFY(dialog->Panel[2]->styleSheet().contains(QStringLiteral("background-color: #000000")));
    QVERIFY(dialog->Panel[0]->styleSheet().contains(QStringLiteral("background-color: #ffff00")));
    QVERIFY(!dialog->Panel[0]->styleSheet().contains(QStringLiteral("color: #ffffff;")));
}

void TstBusyLightEditor::changedTimeRebuildsItsStepAndIsStoredWithAComma() {
    press("NavLast");
    dialog->JvSpinEdiAus[0]->setValue(2.5);
    dialog->JvSpinEdiRington[0]->setValue(3);
    dialog->JvSpinEdiVol[0]->setValue(7);
    // 2.5 seconds are 25 tenths, 0x19. Tone 3 and volume 7 give 0x80 + 24 + 7 = 0x9F.
    QCOMPARE(hex(0), QStringLiteral("10 03 64 64 00 0A 19 9F"));
    // Leaving the row posts the edit; no button for posting is pressed.
    press("NavFirst");
    const QString profile = QStringLiteral("BL_Leuchten_Gelb");
    QCOMPARE(stored(profile, "S0_Off").toString(), QStringLiteral("2,5"));
    QCOMPARE(stored(profile, "S0_Rington").toString(), QStringLiteral("3"));
    // The on time was not touched, yet the row is stored as its boxes show it: the former "1"
    // comes back as "1,0".
    QCOMPARE(stored(profile, "S0_On").toString(), QStringLiteral("1,0"));
}

// A stored profile's step 0 (pure red, "0,5" on and off) with numbers beyond what one byte or
// a few binary digits hold: the box shows the stored text and the step keeps the light's part.
void TstBusyLightEditor::storedNumbersGiveTheLightsBytes_data() {
    // Repeats keep their low 8 bits: 300 becomes 0x2C (44). The other numbers keep their leading
    // binary digits, four for the tone and three for volume and next step: 16 is 10000 and becomes
    // 1000 (8), 9 is 1001 and becomes 100 (4), and next step 8 becomes 4. The first row's sound
    // byte is thus 0x80 + 64 + 4 = C4. Numbers that fit, such as tone 15 and volume 7, pass
    // unchanged.
    QTest::addColumn<QString>("repeats");
    QTest::addColumn<QString>("ringTone");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("nextStep");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("leading digits and low 8 bits") << "300"
                                                   << "16"
                                                   << "9"
                                                   << "8"
                                                   << "14 2C 64 00 00 05 05 C4";
    QTest::newRow("continue with step 7") << "1"
                                          << "0"
                                          << "0"
                                          << "7"
                                          << "17 01 64 00 00 05 05 00";
    QTest::newRow("highest tone and volume") << "2"
                                             << "15"
                                             << "7"
                                             << "0"
                                             << "10 02 64 00 00 05 05 FF";
    // 256 has nothing in its low byte, so the repeats are sent as 00. Tone 31 is cut to 15 and
    // volume 8 to 4, giving 0x80 + 120 + 4 = FC.
    QTest::newRow("256 repeats: bit 4, low byte 0") << "256"
                                                    << "31"
                                                    << "8"
                                                    << "0"
                                                    << "10 00 64 00 00 05 05 FC";
}

void TstBusyLightEditor::storedNumbersGiveTheLightsBytes() {
    QFETCH(QString, repeats);
    QFETCH(QString, ringTone);
    QFETCH(QString, volume);
    QFETCH(QString, nextStep);
    QFETCH(QString, bytes);
    QVERIFY(data->dm.DatabasePD().exec(
                QStringLiteral("INSERT INTO Lumisig (Profile, S0_Color, S0_On, S0_Off, S0_Repeats, "
                               "S0_Rington, S0_Volumne, S0_NextStep) "
                               "VALUES ('Gross', 255, '0,5', '0,5', :R, :T, :V, :N)"),
                {{QStringLiteral("R"), repeats},
                 {QStringLiteral("T"), ringTone},
                 {QStringLiteral("V"), volume},
                 {QStringLiteral("N"), nextStep}}) == 1);
    // The row went in past the dialog's open table, which does not know it until it is refreshed;
    // -3 reports the unknown profile. The exec() result above must be 1, the one row inserted.
    QCOMPARE(dialog->writeProfile(QStringLiteral("Gross")), -3);
    press("NavRefresh");
    QCOMPARE(dialog->writeProfile(QStringLiteral("Gross")), 0);
    QCOMPARE(hex(0), bytes);
    // The boxes keep the stored text; the cutting applies to the bytes alone.
    QCOMPARE(dialog->JvSpinEdiRepeat[0]->text(), repeats);
    QCOMPARE(dialog->JvSpinEdiRington[0]->text(), ringTone);
    QCOMPARE(dialog->JvSpinEdiVol[0]->text(), volume);
    QCOMPARE(dialog->JvSpinEdiJump[0]->text(), nextStep);
    // Compares the first eight bytes of the block too, so that the label is known to show what the
    // buffer holds.
    const Block& block = dialog->buffer().block();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(block.data()), 8).toHex(' ').toUpper(),
             bytes.toLatin1());
}

// What the user types into the boxes is what is stored, also past the light's digits.
void TstBusyLightEditor::typedNumbersBeyondTheLightsDigitsAreKept() {
    press("NavLast");
    // Selecting the old text lets the keys replace it. A spin box refuses digits beyond its
    // maximum, so the ranges of these boxes have to admit numbers larger than the light can take.
    const auto type = [](QSpinBox* box, const char* text) {
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(text));
    };
    type(dialog->JvSpinEdiRepeat[0], "300");
    type(dialog->JvSpinEdiJump[0], "7");
    type(dialog->JvSpinEdiRington[0], "16");
    type(dialog->JvSpinEdiVol[0], "9");
    QCOMPARE(hex(0), QStringLiteral("17 2C 64 64 00 0A 00 C4"));
    dialog->show();
    keepPicture(dialog.get(), "busylight-editor");
    // Posts without leaving the row, unlike the time test, which moves to another one.
    press("NavPost");
    const QString profile = QStringLiteral("BL_Leuchten_Gelb");
    QCOMPARE(stored(profile, "S0_Repeats").toString(), QStringLiteral("300"));
    QCOMPARE(stored(profile, "S0_NextStep").toString(), QStringLiteral("7"));
    QCOMPARE(stored(profile, "S0_Rington").toString(), QStringLiteral("16"));
    QCOMPARE(stored(profile, "S0_Volumne").toString(), QStringLiteral("9"));
}

void TstBusyLightEditor::previewDrawsTheShownProfile() {
    // BL_OFF takes no time: nothing to draw.
    QVERIFY(dialog->Preview->phases().isEmpty());
    press("NavNext");
    // Positions are in tenths of a second. Step 0 is yellow for 5 and dark for 5, three times
    // over, so 5 falls in the first dark phase and step 1, red, begins at 3 * (5 + 5) = 30.
    QCOMPARE(dialog->Preview->colourAt(0), QColor(255, 255, 0));
    QVERIFY(!dialog->Preview->colourAt(5).isValid());
    QCOMPARE(dialog->Preview->colourAt(30), QColor(255, 0, 0));
}

void TstBusyLightEditor::devicePageShowsTheLightsDetails() {
    // A second device that is not the light. It takes row 0 and moves the light to row 1, where
    // the selection has to follow it. The list is polled, as it need not be up to date when
    // plugIn() returns.
    SimulatedLights::Device other;
    other.product = QStringLiteral("Tastatur");
    lights->plugIn(QStringLiteral("0"), other);
    QTRY_COMPARE(dialog->DevListBox->count(), 2);
    QCOMPARE(dialog->DevListBox->item(0)->text(), QStringLiteral("Tastatur"));
    QCOMPARE(dialog->DevListBox->currentRow(), 1);
    QVERIFY(dialog->ButActivateBL->isChecked());
    QCOMPARE(dialog->LabVid->text(), QStringLiteral("27BB"));
    QCOMPARE(dialog->LabPid->text(), QStringLiteral("3BCA"));
    QCOMPARE(dialog->LabVersion->text(), QStringLiteral("0100"));
    // 0x41 is 65: the 64 bytes of a block and the 00 that leads a write, as seen in the log test.
    QCOMPARE(dialog->LabOutputLength->text(), QStringLiteral("0x41"));
    QCOMPARE(dialog->LabFeatureLength->text(), QStringLiteral("0x0"));
    QCOMPARE(dialog->LabSerialNo->text(), QStringLiteral("4711"));
    QCOMPARE(dialog->ListStrings->item(0)->text(), QStringLiteral("  1) Holmbrek Licht"));
    QCOMPARE(dialog->ListStrings->item(1)->text(), QStringLiteral("  2) BUSYLIGHT"));
    QCOMPARE(dialog->ListLanguages->item(0)->text(), QStringLiteral("0x0409"));
    // Releasing "Activate BL" leaves no light to write to.
    dialog->ButActivateBL->click();
    QVERIFY(!dialog->ButActivateBL->isChecked());
    QCOMPARE(dialog->status(), -1);
    // Details follow the selected row even when no light is active.
    dialog->DevListBox->setCurrentRow(0);
    QCOMPARE(dialog->LabProductName->text(), QStringLiteral("Tastatur"));
}

void TstBusyLightEditor::logWindowOpensBesideAndReceivesTheWrites() {
    dialog->show();
    // The frame geometry compared below is dependable only once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->CBDebugBusyLight->click();
    QPointer<TDFBuLiChk> log = dialog->logWindow();
    QVERIFY(log && log->isVisible());
    QCOMPARE(log->windowTitle(), QStringLiteral("BusyLight Log"));
    // right of the dialog, moved as far as needed to be whole on the screen
    const QRect area = dialog->screen()->availableGeometry();
    const QRect frame = log->frameGeometry();
    QVERIFY(area.contains(frame));
    // right() is the last column inside a rectangle, so + 3 leaves two columns free and
    // area.right() + 1 is the first one outside. With the dialog ending at 799, a screen from 0 to
    // 1279 and a log 600 wide, the result is min(802, 680) = 680, and the log overlaps the dialog.
    QCOMPARE(frame.left(),
             qMin(dialog->frameGeometry().right() + 3, area.right() + 1 - frame.width()));
    QCOMPARE(frame.top(), qMax(area.top(), dialog->frameGeometry().top()));
    // BL_OFF is shown, so the log has a leading 00, the eight bytes of step 0 and the first 00 of
    // step 1.
    dialog->ButWriteBL->click();
    const QString text = log->BuLiMemoResult->toPlainText();
    QVERIFY2(text.contains(QStringLiteral(" OnWrite: W 00 10 01 00 00 00 00 00 88 00 ")),
             qPrintable(text));
    dialog->ButSelectBL->click();
    QVERIFY(log->BuLiMemoResult->toPlainText().contains(QStringLiteral(" ButSelect: Begin")));
    dialog->CBDebugBusyLight->click();
    // Polled because the window need not be destroyed within the click.
    QTRY_VERIFY(!log);
}

// Without a light "Select BL" and "Activate BL" say why they cannot act.
void TstBusyLightEditor::withoutALightTheDeviceButtonsSaySo() {
    lights->unplug(QStringLiteral("a"));
    // A second dialog, since the one from init() was started while the light was still plugged in.
    TDFBusyLight none(HidBus::create());
    none.start(data->dm.DatabasePD().database().connectionName());
    for (QPushButton* button : {none.ButSelectBL, none.ButActivateBL}) {
        button->click();
        QMessageBox* box = shownError();
        QVERIFY2(box, qPrintable(button->text()));
        QVERIFY2(box->text().startsWith(button == none.ButSelectBL ? "Keine BusyLight gefunden"
                                                                   : "Kein Gerät ausgewählt"),
                 qPrintable(box->text()));
        QCOMPARE(box->windowTitle(), QStringLiteral("Warnung"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        // Removed before the next button is clicked; otherwise shownError() could return this box
        // again, and cleanup() would fail on it.
        delete box;
    }
    // The click alone would have checked the button, so the refusal has to put it back.
    QVERIFY(!none.ButActivateBL->isChecked());
}

void TstBusyLightEditor::lightOffProfileCannotBeDeleted() {
    // BL_OFF is the first row and is shown from the start, so no navigation is needed.
    press("NavDelete");
    QMessageBox* box = shownError();
    QVERIFY(box);
    QVERIFY(box->text().contains(QStringLiteral("BL_OFF")));
    // Closed so that cleanup() does not take it for an unexpected error.
    box->close();
    QCOMPARE(stored(QStringLiteral("BL_OFF"), "Profile").toString(), QStringLiteral("BL_OFF"));
    press("NavLast");
    press("NavDelete");
    QVERIFY(!stored(QStringLiteral("BL_Leuchten_Gelb"), "Profile").isValid());
    // With the last row deleted, the editor moves to the one before it.
    QCOMPARE(dialog->DBEdiProfil->text(), QStringLiteral("BL_Blinken_Gelb_Rot"));
}

void TstBusyLightEditor::missingTableLeavesTheEditorEmpty() {
    TDFBusyLight empty(HidBus::create());
    // No connection has this name, so the table stays closed. writeProfile() then gives -2,
    // distinct from the -3 for a profile that an open table does not hold.
    empty.start(QStringLiteral("keine Verbindung"));
    QVERIFY(!empty.table().isOpen());
    QCOMPARE(empty.writeProfile(QStringLiteral("BL_OFF")), -2);
    // No row was shown, so no step was built: the trailer is still the unbuilt one.
    QVERIFY2(empty.LabelHexAdd->text().startsWith(QStringLiteral("00 00 00 FF FF FF")),
             qPrintable(empty.LabelHexAdd->text()));
    const Block& block = empty.buffer().block();
    // Seven steps of eight bytes end at 56, where the trailer begins. Building a step turns its
    // start into 00 1E 01.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(block.data()) + 56, 6).toHex(' '),
             QByteArray("00 00 00 ff ff ff"));
    QVERIFY(empty.Panel[0]->styleSheet().contains(QStringLiteral("background-color: #000000")));
    // The light from init() is still plugged in, so the status is 0 even without a table.
    QCOMPARE(empty.status(), 0);
}

QTEST_MAIN(TstBusyLightEditor)
#include "tst_busylighteditor.moc"
