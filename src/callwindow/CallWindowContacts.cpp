// The call window's contacts, phonebook search and speed-dial keys.
#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "callwindow/CallWindowUi.h"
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

// Call it after buildCallList: the last two connections need the call list and are left out
// without it. Without a data module neither the phonebook page nor any of the connections is made.
void TCallWindowForm::buildContactEntries() {
    if (!m_dataModule)
        return;
    m_ui->Phonebook = new PhonebookPage(m_ui->TSTelefonbuch);
    m_ui->TSTelefonbuch->layout()->addWidget(m_ui->Phonebook);
    connect(m_ui->Phonebook, &PhonebookPage::dialRequested, this,
            [this](const QString& text) { m_links.dial(text); });
    connect(m_ui->Phonebook, &PhonebookPage::editBeforeCallRequested, this,
            [this](const QString& text) {
                m_ui->EdiNumberToDial->setText(text);
                m_ui->EdiNumberToDial->setFocus();
                m_ui->EdiNumberToDial->end(false);
            });
    // The row's values are copied into the inner function, which openContacts runs under its
    // exception guard.
    connect(m_ui->Phonebook, &PhonebookPage::copyToContactsRequested, this,
            [this](const QVariantMap& values) {
                openContacts(
                    [this, values] { return TDFKontakte::showAsNew(*m_dataModule, values, this); });
            });
    connect(m_ui->ButSuchen, &QToolButton::clicked, this, &TCallWindowForm::runPhonebookSearch);
    connect(m_ui->ActKontakte, &QAction::triggered, this, [this] {
        openContacts([this] { return TDFKontakte::showPlain(*m_dataModule, this); });
    });
    connect(m_ui->ActZieltasten, &QAction::triggered, this, &TCallWindowForm::dockSpeedDial);
    if (!m_ui->CallList)
        return;
    connect(m_ui->CallList, &CallListPage::contactRequested, this,
            [this](const QString& number, int kid) {
                openContacts([this, number, kid] {
                    return TDFKontakte::showForJournalRow(*m_dataModule, number, kid, this);
                });
            });
    connect(m_ui->CallList, &CallListPage::speedDialRequested, this,
            [this](const QString& number, const QString& name) {
                // Triggering the action runs dockSpeedDial before trigger returns, so keys that
                // were missing are created by the time the next line looks for them.
                m_ui->ActZieltasten->trigger();
                if (m_ui->SpeedDial)
                    m_ui->SpeedDial->NewKeyFromNumber(number, name);
            });
}

// After a contacts dialog the journal rows take the names of the contacts.
void TCallWindowForm::openContacts(const std::function<bool()>& show) {
    // `show` tells by its result whether the names need reading again. If it throws, the error is
    // shown and the list stays as it is. Capturing by reference is fine here, because guarded runs
    // the function before it returns.
    guarded([this, &show] {
        if (show() && m_ui->CallList)
            m_ui->CallList->refreshContactNames();
    });
}

void TCallWindowForm::runPhonebookSearch() {
    if (!m_dataModule || !m_ui->Phonebook)
        return;
    const QString text = m_ui->EdiNumberToDial->text();
    if (text.isEmpty())
        return;
    guarded([this, &text] {
        // Throwing inside guarded puts this message into the standard exception display and skips
        // the rest of the search.
        if (!m_dataModule->isJournalOpen())
            throw Error(QStringLiteral("Die Suche ist nicht möglich: die Datenbank ist nicht "
                                       "geöffnet."));
        // The report functions can be called after this method has returned, and the window may be
        // closed by then; the QPointer turns null in that case and the late answer is dropped.
        const QPointer<TCallWindowForm> window(this);
        PhonebookSearchReport report;
        // the outside phonebooks answer later, each on its own: their hits join the page
        report.progressed = [window] {
            if (window)
                window->m_ui->Phonebook->showResults(window->m_dataModule->Database());
        };
        // The outcome brings the notes and failures of the sources, which phonebookSearchFinished
        // puts on the page and into message boxes.
        report.finished = [window](const PhonebookSearchOutcome& outcome) {
            if (window)
                window->phonebookSearchFinished(outcome);
        };
        // Lasts to the end of this block, so it covers the search call and the first display of
        // hits, not the wait for later answers.
        WaitCursor wait;
        // Set before the search starts. Set afterwards, it could overwrite the final notes if the
        // search reported its end during the call. Without connectors there is nothing to wait
        // for, and the text stays empty.
        m_ui->Phonebook->showSearchState(
            phonebookConnectors() ? QStringLiteral("Die Telefonbücher werden durchsucht …")
                                  : QString());
        phonebook::search(m_dataModule->Database(), text, phonebookConnectors(), std::move(report));
        // Shows the hits that are there already; later ones come in through report.progressed.
        m_ui->Phonebook->showResults(m_dataModule->Database());
        m_ui->ActTelefonbuch->trigger();
    });
}

void TCallWindowForm::phonebookSearchFinished(const PhonebookSearchOutcome& outcome) {
    // Replaces the text about the running search, with one note per line. Without notes the text
    // becomes empty.
    m_ui->Phonebook->showSearchState(outcome.notes.join(u'\n'));
    // The failures are copied into the delayed function, since `outcome` is just a reference to
    // the caller's object. The timer is tied to the window, so no boxes appear once the window is
    // gone.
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

// Covers three states: floating keys are brought to the front, missing keys are created and
// docked, and keys already docked are left as they are.
void TCallWindowForm::dockSpeedDial() {
    if (m_ui->SpeedDial && m_ui->SpeedDial->isWindow()) {
        // it floats: the action shows it in front
        m_ui->SpeedDial->show();
        m_ui->SpeedDial->raise();
        m_ui->SpeedDial->activateWindow();
        return;
    }
    // Without the program-data database the keys come up empty and say why.
    if (!m_ui->SpeedDial && m_dataModule) {
        // The keys belong to the tab widget as their Qt parent, and m_ui->SpeedDial is set before
        // docking, so later calls find them instead of making a second set.
        auto* keys =
            new TDFZielUse(m_dataModule->DatabasePD(), m_ui->MenuDirektwahl, m_ui->PCClient);
        connect(keys, &TDFZielUse::dialRequested, this,
                [this](const QString& destination) { m_links.dial(destination); });
        connect(keys, &TDFZielUse::dockRequested, m_floatingPages,
                [this, keys] { m_floatingPages->dock(keys); });
        m_ui->SpeedDial = keys;
        dockPage(keys, QStringLiteral("Zieltasten"));
    }
}

// Each step has its own guard, so a failure in one is shown and the next still runs. Numbers are
// translated only when the contact keys have just been added.
void TCallWindowForm::lateStartUp(bool contactKeysAdded) {
    if (m_dataModule && contactKeysAdded)
        guarded([this] { TDFKontakte::translateNumbersUnseen(*m_dataModule); });
    guarded([this] { askOutlookRefresh(); });
    guarded([this] { dockSpeedDial(); });
}

// Profiles that ask for a refresh at every start (Aktivierung 0) are offered one now.
void TCallWindowForm::askOutlookRefresh() {
    // The order of the checks matters: the table is looked up only once the module exists and its
    // program-data database is open.
    if (!m_dataModule || !m_dataModule->DatabasePD().isOpen() ||
        !structure::tableExists(m_dataModule->DatabasePD(), QStringLiteral("QVNOutlook")))
        return;
    // One question covers any number of such profiles: a count of 3 asks once, just as a count of
    // 1 does.
    const int reminding =
        m_dataModule->DatabasePD()
            .scalar(QStringLiteral(
                "SELECT count(*) FROM QVNOutlook WHERE Aktiv = 'T' AND Aktivierung = 0"))
            .toInt();
    // Without connectors the refresh could not run, so the user is not asked.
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
    // The dialog is still open when showRefreshing returns, so the names are read again when it
    // finishes, unlike in openContacts, which refreshes right after the call.
    if (dialog && m_ui->CallList)
        connect(dialog, &QDialog::finished, m_ui->CallList, &CallListPage::refreshContactNames);
}

} // namespace qvn
