// The contacts dialog's commands: photo, address-book refresh and opening, the number keys,
// the import.
#include "callwindow/contacts/TDFKontakte.h"

#include "base/Error.h"
#include "base/FileDialogFolder.h"
#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "callwindow/contacts/ContactImportWizard.h"
#include "callwindow/grouped/GroupedRowsModel.h"
#include "data/ContactStore.h"
#include "data/PhonebookConnectors.h"
#include "data/TDMDbIsam.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeView>
#include <memory>

namespace qvn {

namespace {
const QString Information = QStringLiteral("Information");

// Throws where there is no connector, so callers can use the reference without a check of their
// own.
PhonebookConnectors& connectors() {
    PhonebookConnectors* c = phonebookConnectors();
    if (!c)
        throw Error(QStringLiteral("Es ist keine Anbindung an Outlook-Adressbücher installiert."));
    return *c;
}
} // namespace

void TDFKontakte::loadImage() {
    // the picture belongs to a contact: a stored one or a new one with a name, else it would
    // go nowhere
    const bool contact = m_current.value(QStringLiteral("ID")).toInt() > 0 ||
                         !m_current.value(QStringLiteral("Name")).toString().isEmpty();
    if (!m_current.contains(QStringLiteral("Foto")) || !contact) {
        warning(QStringLiteral("Kein Kontakt gewählt: bitte zuerst einen Kontakt wählen oder "
                               "neu anlegen."));
        return;
    }
    const std::optional<QString> file =
        prompter().pickOpenFile(QStringLiteral("Bild hinzufügen"), filedialogfolder::start(),
                                QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (!file)
        return;
    filedialogfolder::chosen(*file);
    QFile picture(*file);
    // a file that is no picture would be stored and never shown
    if (!picture.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Datei konnte nicht geladen werden."));
    const QByteArray bytes = picture.readAll();
    if (QImage::fromData(bytes).isNull())
        throw Error(QStringLiteral("Datei konnte nicht geladen werden."));
    m_current.setValue(QStringLiteral("Foto"), bytes);
    showPhoto();
}

void TDFKontakte::clearImage() {
    m_current.setValue(QStringLiteral("Foto"), QVariant());
    showPhoto();
}

void TDFKontakte::toggleStretch(bool on) {
    StrechImage->setText(on ? QStringLiteral("Bildgröße anpassen verwerfen")
                            : QStringLiteral("Bildgröße anpassen"));
    // Must come before showPhoto(), which asks the label for this flag to decide whether it scales
    // the photo itself.
    DBImageKontakt->setScaledContents(on);
    showPhoto();
}

void TDFKontakte::refreshFromOutlook() {
    // the cursor stays busy until the import's end; the window answers meanwhile
    auto busy = std::make_shared<WaitCursor>();
    const QPointer<TDFKontakte> window(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    connectors().ImportOutlookProfiles(
        [window, busy](const PhonebookSourceFailures& failures) {
            if (!window)
                return;
            window->m_list->reload();
            for (const PhonebookSourceFailure& f : failures)
                error(f.source + QStringLiteral("\r\n") + f.reason);
            if (!window)
                return;
            prompter().message(Information,
                               failures.isEmpty()
                                   ? QStringLiteral("Import aus Outlook abgeschlossen.")
                                   : QStringLiteral("Mindestens ein Import-Profil aus Outlook\r\n"
                                                    "konnte nicht erfolgreich ausgeführt werden."));
            if (window)
                window->translateNumbers();
        },
        [window](int percent) {
            if (window)
                window->ProgressBar->setValue(percent);
        });
}

// Opening in Outlook needs exactly one contact: two selected rows, a group row or no current row
// disable both the action and the button.
void TDFKontakte::updateOutlookEntries() {
    const int selected = int(cxGridKontakteDBTableView1->selectionModel()->selectedRows().size());
    const QModelIndex current = cxGridKontakteDBTableView1->currentIndex();
    const bool one = selected <= 1 && current.isValid() && !m_list->isGroup(current);
    ActShowInOutlook->setEnabled(one);
    TBShowInOutlook->setEnabled(one);
}

void TDFKontakte::showInOutlook() {
    // Taken from the record in the editor, not from the list row; a UID of blanks counts as
    // missing.
    const QString uid = m_current.value(QStringLiteral("UID")).toString().trimmed();
    if (uid.isEmpty()) {
        prompter().message(QStringLiteral("UID fehlt"),
                           QStringLiteral("Kontakt kann nicht in Outlook geöffnet werden!"));
        return;
    }
    connectors().OpenContactInOutlook(uid);
}

void TDFKontakte::translateNumbers() {
    WaitCursor wait;
    ProgressBar->setValue(0);
    translateContactNumbers(m_dm.Database(), [this](int done, int total) {
        ProgressBar->setMaximum(total);
        ProgressBar->setValue(done);
        // the window keeps drawing; what the user types waits for the end
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Empties the bar again, so it doesn't stand at its maximum until the next run.
    ProgressBar->setValue(0);
}

void TDFKontakte::importCsv() {
    // Changes still in the editor are saved before the wizard opens, as the reload afterwards
    // builds the list anew.
    if (!post())
        return;
    // Neither 0 (cancelled or nothing imported) nor -1 (error) added contacts, so reload and
    // number translation are skipped.
    if (ContactImportWizard::run(m_dm.Database(), this) <= 0)
        return;
    m_list->reload();
    translateNumbers();
}

} // namespace qvn
