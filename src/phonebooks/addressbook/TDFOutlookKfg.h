#pragma once

#include "phonebooks/addressbook/OutlookProfile.h"
#include "phonebooks/addressbook/TDFOutlookChk.h"
#include "phonebooks/addressbook/THkOutlookAdapter.h"
#include "phonebooks/forms/ConnectionForm.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QToolButton;

namespace qvn {

class MappingEditor;
class TRadioGroup;

// "Outlook Properties [Kontakte]": edits the address-book import profiles (QVNOutlook): which
// address book to read (the desktop's contacts folder, a .vcf file or folder, or a CardDAV
// address book), when to import and how, and the mapping of card properties to contact
// fields; "Prüfen" opens the check window.
class TDFOutlookKfg : public ConnectionForm {
    Q_OBJECT
public:
    // `journal` is the connection of the contacts with the memory database attached.
    TDFOutlookKfg(DbConnection& programData, DbConnection& journal, ConnectionSecrets* secrets,
                  QWidget* parent = nullptr);
    ~TDFOutlookKfg() override;

    // The current profile with the form's pending values.
    OutlookProfile currentProfile() const;
    TDFOutlookChk* checkWindow() const { return m_check; }

    QCheckBox* DBCBDefaultFolder;
    QLabel* LabFolderID;
    QLineEdit* DBEdiFolderID;
    QToolButton* ButSelectFolder;
    QLineEdit* DBEdiTimeout;
    QLineEdit* EdiUsername;
    QLineEdit* EdiPasswort;
    // Says that a password for a plain http:// address book travels unencrypted.
    QWidget* PanPasswortKlartext;
    QLabel* LabPasswortKlartext;
    TRadioGroup* DBRGAktImportOutlook;
    TRadioGroup* DBRGModusImport;
    MappingEditor* Mapping;
    QToolButton* SBCopyAttribute;
    QToolButton* SBCopyDbFields;
    THkOutlookAdapter* HkOutlookAdapter;

protected:
    bool mayNavigate() override;
    void closeCheckWindow() override;
    void openCheckWindow() override;

private:
    QWidget* generalPage();
    QWidget* attributePage();
    QWidget* passwordWarning(QWidget* parent);
    // The folder controls follow "DefaultFolder"; the name is editable only in a new profile.
    void updateControls();
    void updatePasswordWarning();
    void selectFolder();

    DbConnection& m_journal;
    QPointer<TDFOutlookChk> m_check;
};

} // namespace qvn
