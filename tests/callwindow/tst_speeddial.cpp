// The speed-dial keys on the program-data database of a real data module: captions, dialing,
// deleting, the editor, arranging and the "Direktwahl" menu; the page without that database.
#include "ChildNamed.h"
#include "DataModuleFixture.h"
#include "KeepPicture.h"
#include "ScriptedPrompter.h"

#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/speeddial/TDFZielKfg.h"
#include "callwindow/speeddial/TDFZielUse.h"
#include "data/SpeedDialTable.h"
#include "data/TDMDbIsam.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

// init() stores three keys, and the page itself is built only by make(). A test can thus change
// the table first, or do without the page.
class TstSpeedDial : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    std::unique_ptr<DataModuleFixture> data;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<TDFZielUse> keys;

    // The speed-dial table is in the data module's DatabasePD(), which is open as soon as init()
    // has run.
    DbConnection& pd() { return data->dm.DatabasePD(); }
    // Also plays a program restart: the old page is gone before the new one reads the table.
    // Without the reset() the assignment would build the new page while the old one still used the
    // same menu. The reference is valid until the next make() or cleanup().
    TDFZielUse& make() {
        keys.reset();
        keys = std::make_unique<TDFZielUse>(pd(), menu.get());
        keys->show();
        return *keys;
    }

private Q_SLOTS:
    void init() {
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        menu = std::make_unique<QMenu>(QStringLiteral("&Direktwahl"));
        // The keys cover three cases: 0 has a destination without label, 1 has both, and 2 has a
        // destination that is not a plain number. Key 3 is the first free one.
        QVERIFY(speeddial::writeKey(pd(), 0, "+49 (221) 4711", ""));
        QVERIFY(speeddial::writeKey(pd(), 1, "0221 1", "Zentrale"));
        QVERIFY(speeddial::writeKey(pd(), 2, "**21#", "Umleitung"));
    }
    // Tests that never call make() leave `keys` null. The page goes before the menu and the
    // database it was built on, and the message check comes last to include the teardown.
    void cleanup() {
        if (keys)
            keys->closeForGood();
        keys.reset();
        menu.reset();
        data.reset();
        QCOMPARE(prompter.texts(), QStringList());
    }

    void captionsHintsAndDialing() {
        TDFZielUse& k = make();
        QCOMPARE(k.key(0)->text(), QString("+49 (221) 4711")); // no label: the destination
        QCOMPARE(k.key(1)->text(), QString("Zentrale"));
        QCOMPARE(k.key(1)->toolTip(), QString("0221 1"));
        // The icon marks a key with a destination; the free key 3 has none.
        QVERIFY(!k.key(1)->icon().isNull());
        QVERIFY(k.key(3)->icon().isNull());
        // Two keys are clicked but one signal is expected. It carries the destination as it was
        // stored, with its blanks and brackets.
        QSignalSpy dialed(&k, &TDFZielUse::dialRequested);
        k.key(0)->click();
        k.key(3)->click(); // a free key does nothing
        QCOMPARE(dialed.size(), 1);
        QCOMPARE(dialed.first().first().toString(), QString("+49 (221) 4711"));
        keepPicture(&k, "zieltasten");
    }

    void deletedKeyDoesNothing() {
        TDFZielUse& k = make();
        // Opening the menu for key 1 is what tells the delete action which key it works on, so it
        // has to come before the trigger.
        k.openKeyMenu(1, QPoint(10, 10));
        // The action is triggered directly and not picked from the menu, so the menu has to be
        // closed by hand.
        k.PopupMenuZielKfg->close();
        k.ZielDelete->trigger();
        QCOMPARE(k.key(1)->text(), QString());
        QCOMPARE(k.key(1)->toolTip(), QString());
        QSignalSpy dialed(&k, &TDFZielUse::dialRequested);
        k.key(1)->click();
        QCOMPARE(dialed.size(), 0);
        // The deletion is in the database too, not only on the button: the key reads back with an
        // empty destination.
        QCOMPARE(speeddial::loadKey(pd(), 1).ziel, QString());
        QCOMPARE(menu->actions().size(), 2); // the menu drops it at once
        QVERIFY(!menu->actions().contains(nullptr));
        for (QAction* item : menu->actions())
            QVERIFY(item->text() != QString("Zentrale"));
    }

    // Moving key 2 before key 0: "verwerfen" restores, "speichern" stores, and so does the end.
    void arrangement_data() {
        // "how" picks the way the arrangement ends, and the second column is the caption of key 0
        // after the page has been built again.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("firstAfterRestart");
        QTest::newRow("verwerfen") << "verwerfen"
                                   << "+49 (221) 4711";
        QTest::newRow("speichern") << "speichern"
                                   << "Umleitung";
        QTest::newRow("program ends") << "end"
                                      << "Umleitung";
    }
    void arrangement() {
        QFETCH(QString, how);
        QFETCH(QString, firstAfterRestart);
        TDFZielUse& k = make();
        QVERIFY(!k.ActAnordnungSpeichern->isEnabled());
        // The move shifts the keys in between and does not swap two of them: +49 (221) 4711,
        // Zentrale, Umleitung becomes Umleitung, +49 (221) 4711, Zentrale.
        k.moveKey(2, 0);
        QCOMPARE(k.key(0)->text(), QString("Umleitung"));
        QVERIFY(k.ActAnordnungSpeichern->isEnabled());
        QVERIFY(k.ActAnordnungVerwerfen->isEnabled());
        // Editing is locked while an arrangement is open, and comes back once it is saved or
        // discarded.
        QVERIFY(!k.ActZieltastenEditieren->isEnabled());
        if (how == "verwerfen") {
            k.ActAnordnungVerwerfen->trigger();
            QCOMPARE(k.key(0)->text(), QString("+49 (221) 4711"));
        } else if (how == "speichern") {
            k.ActAnordnungSpeichern->trigger();
        }
        // In the "end" case the arrangement is deliberately still open here, so the edit action
        // may be disabled.
        QVERIFY(k.ActZieltastenEditieren->isEnabled() || how == "end");
        // Stores an arrangement that is still open, which is the point of the "end" case. After
        // "verwerfen" there is nothing left to store, and the old order remains.
        k.closeForGood();
        QCOMPARE(make().key(0)->text(), firstAfterRestart);
        // the key without label was saved with its destination as label
        if (how != "verwerfen")
            QCOMPARE(speeddial::loadKey(pd(), 1).beschriftung, QString("+49 (221) 4711"));
    }

    void editorEditsAKeyAndTheMenuFollows() {
        TDFZielUse& k = make();
        // All three stored keys are listed, including the one without a label.
        QCOMPARE(menu->actions().size(), 3);
        k.openKeyMenu(1, QPoint(10, 10));
        k.PopupMenuZielKfg->close();
        k.ZielEdit->trigger();
        TDFZielKfg* editor = k.editor();
        QVERIFY(editor);
        QCOMPARE(editor->DBEdiZiel->text(), QString("0221 1"));
        // Saving is offered only after a change, so it is still off when the editor has just
        // loaded the key.
        QVERIFY(!editor->ActPost->isEnabled());
        // Without a label the preview falls back to the destination, just as the key itself does.
        editor->DBEdiBeschriftung->clear();
        QCOMPARE(editor->ButPreview->text(), QString("0221 1"));
        QTest::keyClicks(editor->DBEdiBeschriftung, "Empfang");
        QCOMPARE(editor->ButPreview->text(), QString("Empfang"));
        QVERIFY(editor->ActPost->isEnabled());
        editor->ButPost->click();
        QCOMPARE(k.key(1)->text(), QString("Empfang"));
        QCOMPARE(menu->actions().at(1)->text(), QString("Empfang"));
        // a click on a key while editing moves the editor there
        k.key(2)->click();
        QCOMPARE(editor->DBEdiZiel->text(), QString("**21#"));
        editor->ButClose->click();
        // Awaited, since the editor need not be gone at the moment its close button's click()
        // returns.
        QTRY_VERIFY(!k.editor());
        QVERIFY(!k.ActZieltastenEditieren->isChecked());
    }

    void newKeyFromNumberTakesFirstFreeKey() {
        TDFZielUse& k = make();
        // Keys 0 to 2 are taken, so the editor opens on key 3. The label passed in is empty, and
        // the number is proposed in its place.
        k.NewKeyFromNumber("030 123", "");
        QVERIFY(k.editor());
        QCOMPARE(k.editor()->currentId(), 3);
        QCOMPARE(k.editor()->DBEdiBeschriftung->text(), QString("030 123"));
        k.editor()->ButPost->click();
        QCOMPARE(k.key(3)->text(), QString("030 123"));
        // the new key is in the menu at once and dials from there
        QCOMPARE(menu->actions().size(), 4);
        // The spy watches the page and not the menu: an entry of the menu dials through the page's
        // own signal. The new key has the highest id and is therefore the last entry.
        QSignalSpy dialed(&k, &TDFZielUse::dialRequested);
        menu->actions().last()->trigger();
        QCOMPARE(dialed.size(), 1);
        QCOMPARE(dialed.first().first().toString(), QString("030 123"));
    }

    // Without any key the menu is hidden; the first key saved brings it.
    void firstKeyShowsTheMenu() {
        // Writing an empty destination and label frees a key. This is done before make(), so that
        // the page starts without any key.
        for (int id = 0; id < 3; ++id)
            QVERIFY(speeddial::writeKey(pd(), id, {}, {}));
        TDFZielUse& k = make();
        QVERIFY(!menu->menuAction()->isVisible());
        k.NewKeyFromNumber("030 123", "Kunde");
        k.editor()->ButPost->click();
        // The menu appears with the save itself; the page is not built again.
        QVERIFY(menu->menuAction()->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QString("Kunde"));
    }

    void noFreeKeyLeft() {
        // Fills each key with a destination of its own, from 100 upwards, so that none is free.
        for (int id = 0; id < TDFZielUse::KeyCount; ++id)
            speeddial::writeKey(pd(), id, QString::number(100 + id), {});
        TDFZielUse& k = make();
        k.NewKeyFromNumber("030 123", "Neu");
        // Edit mode must not stay switched on when there is no key to edit.
        QVERIFY(!k.editor());
        QVERIFY(!k.ActZieltastenEditieren->isChecked());
        QCOMPARE(prompter.texts(), QStringList{"Keine freie Taste mehr verfügbar!"});
        QCOMPARE(prompter.shown.first().caption, QString("Information"));
        QCOMPARE(prompter.shown.first().icon, Icon::Warning);
        prompter.clear();
    }

    // The call window as the program builds it, before (or without) its databases: the action
    // still brings up the page, with empty keys that cannot be edited, and says why.
    void pageWithoutDatabaseShowsEmptyKeys() {
        // open() is never called on this data module. The locals are destroyed in reverse order,
        // so the window and the form go before it, and the member `keys` stays unused.
        DataModuleFixture closed;
        MemoryCredentialStore credentials;
        TMainForm form(credentials, nullptr, nullptr);
        TCallWindowForm window(form.deviceLinks(), form.settings(), &closed.dm);
        form.setCallWindow(&window);
        window.show();
        // lateStartUp() has not run here, so the action has to create the page itself.
        childNamed<QAction>(window, "ActZieltasten")->trigger();
        QVERIFY(window.findChild<TDFZielUse*>());
        QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 window.findChild<TDFZielUse*>());
        QCOMPARE(prompter.texts(), QStringList{"Datei QVNZieltasten.dat nicht vorhanden!"});
        QCOMPARE(prompter.shown.first().caption, QString("Fehler"));
        QCOMPARE(window.findChild<TDFZielUse*>()->key(0)->text(), QString());
        // The disabled edit action carries the same text as the message, so the reason can still
        // be read after the box is closed.
        QVERIFY(!window.findChild<TDFZielUse*>()->ActZieltastenEditieren->isEnabled());
        QCOMPARE(window.findChild<TDFZielUse*>()->ActZieltastenEditieren->toolTip(),
                 QString("Datei QVNZieltasten.dat nicht vorhanden!"));
        keepPicture(&window, "zieltasten-ohne-datenbank");
        // Cleared before the second trigger, so that the comparison below sees only what that one
        // adds.
        prompter.clear();
        childNamed<QAction>(window, "ActZieltasten")
            ->trigger(); // the page exists: no second message
        QCOMPARE(prompter.texts(), QStringList());
    }

    void missingTableIsSaid() {
        // The database is open but its table is gone, which must lead to the same message. It is
        // dropped before make(), as the message comes while the page is being built and shown.
        pd().exec("DROP TABLE QVNZieltasten");
        TDFZielUse& k = make();
        QCOMPARE(prompter.texts(), QStringList{"Datei QVNZieltasten.dat nicht vorhanden!"});
        QCOMPARE(prompter.shown.first().caption, QString("Fehler"));
        QCOMPARE(k.key(0)->text(), QString());
        prompter.clear();
    }
};

QTEST_MAIN(TstSpeedDial)
#include "tst_speeddial.moc"
