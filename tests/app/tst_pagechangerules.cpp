#include "app/mainform/PageChangeRules.h"
#include "app/settings/SettingsPageHooks.h"

#include "ScriptedPrompter.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <stdexcept>

using namespace qvn;

namespace {
// A page with tables: it notes what the window told it, as "<name> entered" and so on.
class TablePage : public QWidget, public SettingsPageHooks {
public:
    // Keeps a reference to the log, which must outlive the page; in the test class the log is
    // declared before the window for that reason.
    TablePage(const QString& name, QStringList& log)
        : m_name(name)
        , m_log(log) {}
    void pageEntered() override {
        m_open = true;
        m_log << m_name + QStringLiteral(" entered");
    }
    // Logs a closing only if the page was open, so being told twice leaves one line in the log.
    void pageLeft() override {
        if (m_open)
            m_log << m_name + QStringLiteral(" closed");
        m_open = false;
    }
    void showProperties() override { m_log << m_name + QStringLiteral(" properties"); }
    bool isOpen() const { return m_open; }

private:
    QString m_name;
    QStringList& m_log;
    bool m_open = false;
};

// Stands for a page whose table cannot be opened; its text has to turn up in the message shown to
// the user.
class FailingPage : public QWidget, public SettingsPageHooks {
public:
    void pageEntered() override { throw std::runtime_error("Tabelle QVNLdap fehlt"); }
};
} // namespace

// The settings window's page change on a page control of plain and table pages.
class TstPageChangeRules : public QObject {
    Q_OBJECT
    test::ScriptedPrompter prompter;
    QStringList log;
    std::unique_ptr<QWidget> window;
    QTabWidget* tabs = nullptr;
    QPushButton* properties = nullptr;
    TablePage* phonebook = nullptr;
    TablePage* tethering = nullptr;
    QWidget* plain = nullptr;
    QWidget* unanswered = nullptr;
    PageChangeRules* rules = nullptr;

private Q_SLOTS:
    void init() {
        log.clear();
        prompter.clear();
        // Replacing the window deletes the previous one together with its tabs and pages.
        window = std::make_unique<QWidget>();
        tabs = new QTabWidget(window.get());
        properties = new QPushButton(QStringLiteral("Eigenschaften"), window.get());
        plain = new QWidget;
        phonebook = new TablePage(QStringLiteral("Phonebook"), log);
        tethering = new TablePage(QStringLiteral("Tethering"), log);
        unanswered = new QWidget;
        tabs->addTab(plain, QStringLiteral("Device"));
        tabs->addTab(phonebook, QStringLiteral("Phonebook"));
        tabs->addTab(tethering, QStringLiteral("Tethering"));
        tabs->addTab(unanswered, QStringLiteral("Busylight"));
        rules = new PageChangeRules(*tabs, *properties, window.get());
        // Tethering implements the hooks as well but is not registered, which separates "has
        // hooks" from "gets the button".
        rules->addPropertiesPage(phonebook);
        rules->addPropertiesPage(unanswered);
        // isVisible() is false for a child of a hidden window, so without this the button would
        // never count as visible.
        window->show();
    }

    void propertiesButtonOnlyBelowItsPages() {
        // Registration decides whether the button is visible, the hooks whether it is enabled. The
        // first page is already current, so its case checks the state before any change of tab.
        const struct {
            QWidget* page;
            bool visible;
            bool enabled;
        } cases[] = {{plain, false, false},
                     {phonebook, true, true},
                     {tethering, false, true},
                     {unanswered, true, false}};
        for (const auto& c : cases) {
            tabs->setCurrentWidget(c.page);
            QCOMPARE(properties->isVisible(), c.visible);
            if (c.visible)
                QCOMPARE(properties->isEnabled(), c.enabled);
        }
        // a page that does not answer it says why it is disabled
        QCOMPARE(properties->toolTip(), QStringLiteral("Diese Seite hat keine Eigenschaften"));
    }

    void leavingClosesTheTablesAndReturningReopens() {
        tabs->setCurrentWidget(phonebook);
        QVERIFY(phonebook->isOpen());
        QVERIFY(!tethering->isOpen());
        tabs->setCurrentWidget(tethering);
        QVERIFY(!phonebook->isOpen());
        QVERIFY(tethering->isOpen());
        tabs->setCurrentWidget(plain);
        QVERIFY(!phonebook->isOpen());
        QVERIFY(!tethering->isOpen());
        tabs->setCurrentWidget(phonebook);
        // The outer parentheses keep the macro from splitting the list at its commas. Each closing
        // must stand before the next entering.
        QCOMPARE(log, (QStringList{"Phonebook entered", "Phonebook closed", "Tethering entered",
                                   "Tethering closed", "Phonebook entered"}));
    }

    void propertiesGoToTheCurrentPage() {
        tabs->setCurrentWidget(phonebook);
        // Drops the "entered" line, so that only the click is left to compare.
        log.clear();
        properties->click();
        QCOMPARE(log, QStringList{"Phonebook properties"});
    }

    void failingPageIsShownAndTheChangeGoesOn() {
        auto* failing = new FailingPage;
        // Added after the rules were set up, so they have to cope with pages that come later.
        tabs->addTab(failing, QStringLiteral("Kaputt"));
        tabs->setCurrentWidget(phonebook);
        prompter.clear();
        tabs->setCurrentWidget(failing);
        QCOMPARE(tabs->currentWidget(), failing);
        // The old page has to be closed although entering the new one throws.
        QVERIFY(!phonebook->isOpen());
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY(prompter.texts().first().contains(QStringLiteral("QVNLdap")));
    }
};

QTEST_MAIN(TstPageChangeRules)
#include "tst_pagechangerules.moc"
