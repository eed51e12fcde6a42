// The call window's contacts, phonebook search and speed-dial keys.
#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "callwindow/FloatingPages.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/contacts/TDFKontakte.h"
#include "callwindow/phonebook/PhonebookPage.h"
#include "callwindow/speeddial/TDFZielUse.h"
#include "data/PhonebookSearch.h"
#include "data/TDMDbIsam.h"
#include "data/TableStructure.h"
#include "links/DeviceLinks.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace qvn {

void TCallWindowForm::buildContactEntries() {
    if (!m_dataModule)
        return;
    Phonebook = new PhonebookPage(TSTelefonbuch);
    TSTelefonbuch->layout()->addWidget(Phonebook);
    connect(Phonebook, &PhonebookPage::dialRequested, this,
            [this](const QString& text) { m_links.dial(text); });
    connect(Phonebook, &PhonebookPage::editBeforeCallRequested, this, [this](const QString& text) {
        EdiNumberToDial->setText(text);
        EdiNumberToDial->setFocus();
        EdiNumberToDial->end(false);
    });
    connect(Phonebook, &PhonebookPage::copyToContactsRequested, this,
            [this](const QVariantMap& values) {
                openContacts(
                    [this, values] { return TDFKontakte::showAsNew(*m_dataModule, values, this); });
            });
    connect(ButSuchen, &QToolButton::clicked, this, &TCallWindowForm::runPhonebookSearch);
    connect(ActKontakte, &QAction::triggered, this, [this] {
        openContacts([this] { return TDFKontakte::showPlain(*m_dataModule, this); });
    });
    connect(ActZieltasten, &QAction::triggered, this, &TCallWindowForm::dockSpeedDial);
    if (!CallList)
        return;
    connect(CallList, &CallListPage::contactRequested, this,
            [this](const QString& number, int kid) {
                openContacts([this, number, kid] {
                    return TDFKontakte::showForJournalRow(*m_dataModule, number, kid, this);
                });
            });
    connect(CallList, &CallListPage::speedDialRequested, this,
            [this](const QString& number, const QString& name) {
                ActZieltasten->trigger();
                if (SpeedDial)
                    SpeedDial->NewKeyFromNumber(number, name);
            });
}

// After a contacts dialog the journal rows take the names of the contacts.
void TCallWindowForm::openContacts(const std::function<bool()>& show) {
    guarded([this, &show] {
        if (show() && CallList)
            CallList->refreshContactNames();
    });
}

void TCallWindowForm::runPhonebookSearch() {
    if (!m_dataModule || !Phonebook)
        return;
    const QString text = EdiNumberToDial->text();
    if (text.isEmpty())
        return;
    guarded([this, &text] {
        if (!m_dataModule->isJournalOpen())
            throw Error(QStringLiteral("Die Suche ist nicht möglich: die Datenbank ist nicht "
                                       "geöffnet."));
        const QPointer<TCallWindowForm> window(this);
        PhonebookSearchReport report;
        // the outside phonebooks answer later, each on its own: their hits join the page
        report.progressed = [window] {
            if (window)
                window->Phonebook->showResults(window->m_dataModule->Database());
        };
        report.finished = [window](const PhonebookSearchOutcome& outcome) {
            if (window)
                window->phonebookSearchFinished(outcome);
        };
        WaitCursor wait;
        Phonebook->showSearchState(phonebookConnectors()
                                       ? QStringLiteral("Die Telefonbücher werden durchsucht …")
                                       : QString());
        phonebook::search(m_dataModule->Database(), text, phonebookConnectors(), std::move(report));
        Phonebook->showResults(m_dataModule->Database());
        ActTelefonbuch->trigger();
    });
}

void TCallWindowForm::phonebookSearchFinished(const PhonebookSearchOutcome& outcome) {
    Phonebook->showSearchState(outcome.notes.join(u'\n'));
    if (outcome.failures.isEmpty())
        return;
    // shown from the window's own turn of the event loop, not from inside the search's report
    QTimer::singleShot(0, this, [failures = outcome.failures] {
        // one source's failure never hides the others' hits
        for (const PhonebookSourceFailure& failure : failures)
            error(failure.headline() +
                  (failure.reason.isEmpty() ? QString() : u'\n' + failure.reason));
    });
}

void TCallWindowForm::allowFloating(QWidget* page) {
    m_floatingPages->allow(page);
}

void TCallWindowForm::dockSpeedDial() {
    if (SpeedDial && SpeedDial->isWindow()) {
        // it floats: the action shows it in front
        SpeedDial->show();
        SpeedDial->raise();
        SpeedDial->activateWindow();
        return;
    }
    // Without the program-data database the keys come up empty and say why.
    if (!SpeedDial && m_dataModule) {
        const int shown = PCClient->currentIndex();
        auto* keys = new TDFZielUse(m_dataModule->DatabasePD(), MenuDirektwahl, PCClient);
        keys->setWindowFlag(Qt::Tool, false);
        connect(keys, &TDFZielUse::dialRequested, this,
                [this](const QString& destination) { m_links.dial(destination); });
        allowFloating(keys);
        connect(keys, &TDFZielUse::dockRequested, m_floatingPages,
                [this, keys] { m_floatingPages->dock(keys); });
        SpeedDial = keys;
        PCClient->addTab(keys, QStringLiteral("Zieltasten"));
        PCClient->setCurrentIndex(shown);
    }
}

void TCallWindowForm::lateStartUp(bool contactKeysAdded) {
    if (m_dataModule && contactKeysAdded)
        guarded([this] { TDFKontakte::translateNumbersUnseen(*m_dataModule); });
    guarded([this] { askOutlookRefresh(); });
    guarded([this] { dockSpeedDial(); });
}

// Profiles that ask for a refresh at every start (Aktivierung 0) are offered one now.
void TCallWindowForm::askOutlookRefresh() {
    if (!m_dataModule || !m_dataModule->DatabasePD().isOpen() ||
        !structure::tableExists(m_dataModule->DatabasePD(), QStringLiteral("QVNOutlook")))
        return;
    const int reminding =
        m_dataModule->DatabasePD()
            .scalar(QStringLiteral(
                "SELECT count(*) FROM QVNOutlook WHERE Aktiv = 'T' AND Aktivierung = 0"))
            .toInt();
    if (reminding == 0 || !phonebookConnectors())
        return;
    if (!confirm(QStringLiteral("Sie haben für mindestens ein Outlook-Profil diese Erinnerung "
                                "konfiguriert.\r\n\nMöchten Sie nun ihre Outlook-Kontakte in "
                                "Quorvin® aktualisieren?")))
        return;
    // the window stays usable while the import runs in the dialog
    if (TDFKontakte::isShown())
        return;
    TDFKontakte* dialog = TDFKontakte::showRefreshing(*m_dataModule, this);
    if (dialog && CallList)
        connect(dialog, &QDialog::finished, CallList, &CallListPage::refreshContactNames);
}

} // namespace qvn
