/*
 * Checks the contact panel against a real data module: finding a caller by number, showing the
 * contact, and saving the remark typed during a call. Tests add rows whose key columns hold
 * normalized numbers, call SearchAndViewKontakt(), read the labels by object name and close the
 * contact with ResetKontaktView(). That order matters, because a lookup leaves the panel open even
 * when it finds nobody, and further lookups are refused until the reset. The dialing rules and
 * check boxes live as long as the test object, so init() sets them back before each test.
 */
#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"

#include "base/AllgProz.h"
#include "base/NumberTranslator.h"
#include "callwindow/contact/BemerkungPage.h"
#include "callwindow/contact/ContactPanel.h"
#include "callwindow/contact/ContactPictures.h"

#include <array>

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qvn;
using namespace qvn::test;

namespace {

// The rules are handed out as they stand at each call, so a test can change them after init() has
// registered this object.
struct FixedRules : DialingSettings {
    DialingRules rules;
    DialingRules dialingRules() const override { return rules; }
};

// The unusual size of 12 x 8 lets a test recognise this picture, and PNG keeps the colour exactly.
QByteArray pngOf(const QColor& color) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Images of different formats do not compare as equal, so both sides of a comparison are brought
// to RGB32 first.
QImage imageOf(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage rgb(const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TstContactPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompter;
    // Held by pointer so that init() can build a new data module and panel for each test, and
    // cleanup() can choose the order in which they go.
    std::unique_ptr<DataModuleFixture> data;
    FixedRules rules;
    // the settings window's check boxes, read live by the panel
    QCheckBox CBShowCallMessageWindow;
    QCheckBox CBKontaktSuchen;
    QCheckBox CBBackToCallLog;
    // Keeps the addresses of the three boxes and not their values, so a box switched in a test
    // counts from the next reading on.
    CheckBoxPresentationSettings settings{&CBShowCallMessageWindow, &CBKontaktSuchen,
                                          &CBBackToCallLog};
    std::unique_ptr<ContactPanel> panel;

    // Writes the contact past the panel, with key columns made by NormalizeNumber(), since the
    // lookup compares keys and not the numbers as written. The highest ID is that of the row just
    // added, as nothing else inserts in between.
    int addContact(const QString& name, const QString& arbeit, const QString& privat = {},
                   const QVariant& foto = {}, const QString& bemerkung = {}) {
        auto key = [](const QString& n) {
            return allgProz().NormalizeNumber(n);
        };
        data->dm.Database().exec(
            "INSERT INTO Kontakte (Name, Vorname, Arbeit, Privat, ArbeitK, PrivatK, Foto, "
            "Bemerkung) VALUES (:N, 'V', :A, :P, :AK, :PK, :F, :B)",
            {{"N", name},
             {"A", arbeit},
             {"P", privat},
             {"AK", key(arbeit)},
             {"PK", key(privat)},
             {"F", foto},
             {"B", bemerkung}});
        return data->dm.Database().scalar("SELECT max(ID) FROM Kontakte").toInt();
    }
    // The name must belong to an existing label, because the result of findChild() is used without
    // a check. Renaming a label in the panel therefore means changing it here too.
    QString text(const char* name) { return panel->findChild<QLabel*>(name)->text(); }
    // Reads the stored remark and not the memo, which shows whether typed text has reached the
    // database yet.
    QString bemerkungOf(int id) {
        return data->dm.Database()
            .scalar("SELECT Bemerkung FROM Kontakte WHERE ID = :ID", {{"ID", id}})
            .toString();
    }
    QPlainTextEdit* memo() { return panel->findChild<QPlainTextEdit*>("DBMemoKontakt"); }

private Q_SLOTS:
    // Runs before each test. The data module is opened before the panel is built on it, and the
    // boxes are all checked because an earlier test may have left one off.
    void init() {
        prompter = std::make_unique<ScriptedPrompter>();
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        rules.rules = DialingRules{};
        setDialingSettings(&rules);
        CBShowCallMessageWindow.setChecked(true);
        CBKontaktSuchen.setChecked(true);
        CBBackToCallLog.setChecked(true);
        panel = std::make_unique<ContactPanel>(&data->dm);
        panel->setSettings(&settings);
    }
    // Takes down in reverse order: the panel before the data module it points to, and the prompter
    // last, so that it is still there for any message on the way.
    void cleanup() {
        panel.reset();
        data.reset();
        setDialingSettings(nullptr);
        prompter.reset();
    }

    void lookupMatchesTheEndOfAKeyNumber_data() {
        QTest::addColumn<QString>("arbeit");
        QTest::addColumn<QString>("privat");
        QTest::addColumn<QString>("baseNumber");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<bool>("found");
        // The key 01719994567 ends in 994567, so a caller number that lacks its front part is
        // still found.
        QTest::newRow("end of the work number") << "0171 9994567"
                                                << ""
                                                << ""
                                                << "994567" << true;
        QTest::newRow("end of the private number") << ""
                                                   << "0221 998877"
                                                   << ""
                                                   << "8877" << true;
        QTest::newRow("whole number") << "0221 998877"
                                      << ""
                                      << ""
                                      << "0221998877" << true;
        // 4567 does occur in the key 02214567890, but the key ends in 7890, and only the end
        // counts.
        QTest::newRow("middle of the key") << "0221 4567890"
                                           << ""
                                           << ""
                                           << "4567" << false;
        // 1234 is shorter than the five digits set in the test, so the base number goes in front:
        // 7777 and 1234 give 77771234, the whole key.
        QTest::newRow("4 digits: base number in front") << "7777 1234"
                                                        << ""
                                                        << "7777"
                                                        << "1234" << true;
        // The key 88881234 does end in 1234, but the lookup asks for 77771234. A short number is
        // not tried without its base.
        QTest::newRow("4 digits: other base not found") << "8888 1234"
                                                        << ""
                                                        << "7777"
                                                        << "1234" << false;
        // Five digits reach the limit, so 12345 is looked up as it is and matches the end of
        // 88812345. With 7777 in front it would not.
        QTest::newRow("5 digits: looked up unchanged") << "8881 2345"
                                                       << ""
                                                       << "7777"
                                                       << "12345" << true;
    }
    void lookupMatchesTheEndOfAKeyNumber() {
        QFETCH(QString, arbeit);
        QFETCH(QString, privat);
        QFETCH(QString, baseNumber);
        QFETCH(QString, caller);
        QFETCH(bool, found);
        rules.rules.baseNumber = baseNumber;
        rules.rules.digitCount = "5";
        addContact("Gesucht", arbeit, privat);
        // The caller is shown as unknown first, so a hit has to hide that panel again and a miss
        // has to leave it.
        panel->showUnknownCaller("Anrufer", caller);

        QCOMPARE(panel->SearchAndViewKontakt(caller), found);
        QVERIFY(panel->isKontaktOpen()); // an empty result stays open as well
        QCOMPARE(text("DBTextName"), found ? QString("Gesucht") : QString());
        QCOMPARE(text("DBTextArbeit"), found ? arbeit : QString());
        // The panel itself is never shown here, so isVisible() would be false in both cases.
        // isVisibleTo() tells whether the part would appear along with its panel.
        QCOMPARE(panel->PanKontaktUnbekannt->isVisibleTo(panel.get()), !found);
        QVERIFY(prompter->shown.isEmpty());
    }

    void lookupShowsEveryTextOfTheFirstContact() {
        data->dm.Database().exec(
            "INSERT INTO Kontakte (Anrede, Titel, Vorname, Name, Arbeit, Mobil, Privat, Firma, "
            "ArbeitK) VALUES ('Frau', 'Dr.', 'Erika', '<b>Muster</b>', '0221 55', '0171 1', "
            "'0221 2', 'Praxis & Co', '022155')");
        // The key is 022155, so the caller's number has to be normalized too: with +49 still in
        // front it could not match the end of the key.
        QVERIFY(panel->SearchAndViewKontakt("+49 221 55"));
        const QStringList shown{text("DBTextAnrede"), text("DBTextTitel"),  text("DBTextVorname"),
                                text("DBTextName"),   text("DBTextArbeit"), text("DBTextMobil"),
                                text("DBTextPrivat"), text("DBTextFirma")};
        QCOMPARE(shown, (QStringList{"Frau", "Dr.", "Erika", "<b>Muster</b>", "0221 55", "0171 1",
                                     "0221 2", "Praxis & Co"}));
        // contact data is text, never markup
        QCOMPARE(panel->findChild<QLabel*>("DBTextName")->textFormat(), Qt::PlainText);
    }

    void noLookupWhenSearchIsOffOrTheNumberEmpty() {
        addContact("Gesucht", "0221 998877");
        // The contact exists and would be found, so the refusal comes from the box alone, and the
        // unknown caller stays in view.
        CBKontaktSuchen.setChecked(false);
        panel->showUnknownCaller("Praxis", "0221998877");
        QVERIFY(!panel->SearchAndViewKontakt("0221998877"));
        QVERIFY(!panel->isKontaktOpen());
        QVERIFY(panel->PanKontaktUnbekannt->isVisibleTo(panel.get()));
        QCOMPARE(panel->LabNameData->text(), QString("Praxis"));

        CBKontaktSuchen.setChecked(true);
        // "anonym" holds no digit, so no number is left to look up, and the panel stays closed,
        // unlike after a search without a hit.
        QVERIFY(!panel->SearchAndViewKontakt("anonym"));
        QVERIFY(!panel->isKontaktOpen());
        // nothing was open: the call window stays on its page
        QVERIFY(!panel->ResetKontaktView());
        QVERIFY(!panel->PanKontaktUnbekannt->isVisibleTo(panel.get()));
    }

    void secondLookupWhileOpenIsIgnoredUntilReset() {
        addContact("Erster", "0221 111111");
        addContact("Zweiter", "0221 222222");
        QVERIFY(!panel->SearchAndViewKontakt("0221 999999")); // empty result also stays open
        // This contact exists, but the empty result before it still holds the panel. False can
        // thus mean not found or not looked up; isKontaktOpen() tells whether the panel is held.
        QVERIFY(!panel->SearchAndViewKontakt("0221 111111"));
        QCOMPARE(text("DBTextName"), QString());
        QVERIFY(panel->ResetKontaktView());

        QVERIFY(panel->SearchAndViewKontakt("0221 111111"));
        QVERIFY(!panel->SearchAndViewKontakt("0221 222222"));
        QCOMPARE(text("DBTextName"), QString("Erster"));
        // The reset returns true when it closed something, an empty result included, and false
        // when nothing was open.
        QVERIFY(panel->ResetKontaktView());
        QCOMPARE(text("DBTextName"), QString());
        QVERIFY(!panel->ResetKontaktView());
        QVERIFY(panel->SearchAndViewKontakt("0221 222222"));
        QCOMPARE(text("DBTextName"), QString("Zweiter"));
    }

    void photoShownAndDefaultPictureOtherwise() {
        const QImage defaultImage = rgb(defaultContactPicture());
        // If the two pictures were the same, the comparisons below could not tell which one is
        // shown.
        QVERIFY(defaultImage != rgb(unknownCallerPicture()));
        QCOMPARE(imageOf(panel->ImageKontakt), defaultImage);
        addContact("MitFoto", "0221 111111", {}, pngOf(Qt::red));
        addContact("OhneFoto", "0221 222222");
        addContact("Kaputt", "0221 333333", {}, QByteArray("not a picture"));

        QVERIFY(panel->SearchAndViewKontakt("0221 111111"));
        const QImage photo = imageOf(panel->ImageKontakt);
        // The label holds the photo in its own size and not scaled.
        QCOMPARE(photo.size(), QSize(12, 8));
        QCOMPARE(photo.pixelColor(3, 3), QColor(Qt::red));
        QVERIFY(panel->ResetKontaktView());
        QCOMPARE(imageOf(panel->ImageKontakt), defaultImage);

        // One contact has no photo and the other has bytes that are no image; both fall back to
        // the default picture.
        for (const char* number : {"0221 222222", "0221 333333"}) {
            QVERIFY(panel->SearchAndViewKontakt(number));
            QCOMPARE(imageOf(panel->ImageKontakt), defaultImage);
            // Without this reset the second number would not be looked up.
            panel->ResetKontaktView();
        }
    }

    void unknownCallerPanelShowsTheReportedCaller() {
        QVERIFY(!panel->PanKontaktUnbekannt->isVisibleTo(panel.get()));
        QCOMPARE(panel->PanKontaktUnbekannt->toolTip(), QString("Unbekannter Kontakt"));
        panel->showUnknownCaller("<img src=x>Praxis", "056789");
        QVERIFY(panel->PanKontaktUnbekannt->isVisibleTo(panel.get()));
        // The name comes from outside, so the label must show its tags as they are and load
        // nothing from them.
        QCOMPARE(panel->LabNameData->text(), QString("<img src=x>Praxis"));
        QCOMPARE(panel->LabNameData->textFormat(), Qt::PlainText);
        QCOMPARE(panel->LabArbeitData->text(), QString("056789"));
        // Only a reported caller was shown and no contact was open, hence false, yet the reset
        // still clears the caller away.
        QVERIFY(!panel->ResetKontaktView());
        QVERIFY(!panel->PanKontaktUnbekannt->isVisibleTo(panel.get()));
    }

    // An unknown caller has no contact to keep a remark with: the memo says so and takes
    // no typing it would drop.
    void bemerkungOfAnUnknownCallerIsReadOnlyWithAHint() {
        panel->showUnknownCaller("Praxis", "056789");
        QVERIFY(!panel->SearchAndViewKontakt("056789"));
        QVERIFY(memo()->isReadOnly());
        QVERIFY(memo()->placeholderText().contains("nur zu einem Kontakt"));
        // The keys go to the memo itself, so its text stays empty only because it is read-only.
        QTest::keyClicks(memo(), "morgen anrufen");
        QCOMPARE(memo()->toPlainText(), QString());
        // The miss above keeps the panel open, so the contact added next can be found only after
        // this reset.
        QVERIFY(panel->ResetKontaktView());

        addContact("Gesucht", "056789");
        QVERIFY(panel->SearchAndViewKontakt("056789"));
        QVERIFY(!memo()->isReadOnly());
        QCOMPARE(memo()->placeholderText(), QString());
    }

    void typedBemerkungIsSavedAtReset() {
        const int id = addContact("Gesucht", "0221 998877", {}, {}, "alt");
        QVERIFY(memo()->isReadOnly()); // no contact: nothing to note on
        QVERIFY(panel->SearchAndViewKontakt("0221 998877"));
        QCOMPARE(memo()->toPlainText(), QString("alt"));
        // Typing would otherwise start in front of the loaded text, as the navigator test shows
        // with "yalt".
        memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo(), " <i>neu</i>");
        QCOMPARE(bemerkungOf(id), QString("alt")); // stored at the end of the call

        QVERIFY(panel->ResetKontaktView());
        QCOMPARE(bemerkungOf(id), QString("alt <i>neu</i>"));
        QCOMPARE(memo()->toPlainText(), QString());
        QVERIFY(memo()->isReadOnly());

        // emptied remark: no remark left
        QVERIFY(panel->SearchAndViewKontakt("0221 998877"));
        memo()->selectAll();
        QTest::keyClick(memo(), Qt::Key_Delete);
        QVERIFY(panel->ResetKontaktView());
        // The question is put in SQL because toString() gives an empty string both for NULL and
        // for an empty text.
        QVERIFY(data->dm.Database()
                    .scalar("SELECT Bemerkung IS NULL FROM Kontakte WHERE ID = :ID", {{"ID", id}})
                    .toBool());
        QVERIFY(prompter->shown.isEmpty());
    }

    void navigatorShownWhileTheMemoHasFocusPostsAndCancels() {
        const int id = addContact("Gesucht", "0221 998877", {}, {}, "alt");
        // Focus and visibility need a window on screen, so this test uses a panel of its own. The
        // window owns it and is destroyed when the test returns, before cleanup() drops the data
        // module.
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* shown = new ContactPanel(&data->dm, &window);
        shown->setSettings(&settings);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(shown);
        BemerkungPage* page = shown->TSKontaktBemerkung;
        shown->PCKontakt->setCurrentWidget(page);
        window.show();
        // Widgets receive the keyboard focus only in the active window, and the navigator depends
        // on that focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(shown->SearchAndViewKontakt("0221 998877"));
        QVERIFY(!page->DBNavKontakt->isVisible());

        page->DBMemoKontakt->setFocus();
        QTRY_VERIFY(page->DBNavKontakt->isVisible());
        // There is nothing to save until the text changes; the typed "x" below makes the buttons
        // usable.
        QVERIFY(!page->NavPost->isEnabled());
        QTest::keyClicks(page->DBMemoKontakt, "x");
        QVERIFY(page->NavCancel->isEnabled());
        QTest::mouseClick(page->NavCancel, Qt::LeftButton);
        QCOMPARE(page->DBMemoKontakt->toPlainText(), QString("alt"));
        QVERIFY(page->DBNavKontakt->isVisible()); // the click left the focus in the memo

        QTest::keyClicks(page->DBMemoKontakt, "y");
        QTest::mouseClick(page->NavPost, Qt::LeftButton);
        // Cancelling brought back "alt" with the cursor at its start, so "y" lands in front.
        // Posting stores it at once, without waiting for the reset.
        QCOMPARE(bemerkungOf(id), QString("yalt"));
        QVERIFY(!page->isModified());

        other->setFocus();
        QTRY_VERIFY(!page->DBNavKontakt->isVisible());
    }

    void settingsAreReadLiveFromTheBoxes() {
        // Made on the heap and without a parent, so that the test can delete it while the settings
        // object still refers to it.
        auto* back = new QCheckBox;
        CheckBoxPresentationSettings boxes(&CBShowCallMessageWindow, &CBKontaktSuchen, back);
        CBShowCallMessageWindow.setChecked(false);
        back->setChecked(false);
        PresentationSettings now = boxes.presentationSettings();
        // Comparing all three values together would also show two boxes mixed up, since only the
        // middle one is on.
        QCOMPARE((std::array{now.showCallMessageWindow, now.kontaktSuchen, now.backToCallLog}),
                 (std::array{false, true, false}));
        delete back; // a box that is gone gives its initial value
        // The box was off when it was deleted, so true can only be the initial value and not the
        // last one read.
        QVERIFY(boxes.presentationSettings().backToCallLog);
    }

    void failingLookupIsShownAndLeavesThePanelClosed() {
        // With the table gone the query itself fails, which is a different case from a search
        // without a hit.
        data->dm.Database().exec("DROP TABLE Kontakte");
        QVERIFY(!panel->SearchAndViewKontakt("0221 998877"));
        // A failed lookup does not hold the panel open as an empty result does, so the next call
        // can search again without a reset.
        QVERIFY(!panel->isKontaktOpen());
        QCOMPARE(prompter->exceptions().size(), 1);
    }
};

QTEST_MAIN(TstContactPanel)
#include "tst_contactpanel.moc"
