#pragma once

#include "phonebooks/addressbook/VCardContact.h"

#include <QObject>
#include <QStringList>

namespace qvn {

struct VCard;

// The address-book adapter: reads the contacts of one address book and delivers each as a
// list of name=value pairs. Its source is vCard data: the desktop's contacts folder
// ($XDG_DATA_HOME/contacts) while `DefaultFolder` is non-zero, else `FolderID`: a .vcf file,
// a folder of .vcf files, or the URL of a CardDAV address book (log-in with `Username` and
// `Password`). Setting `Active` reads the whole address book at once.
class THkOutlookAdapter : public QObject {
    Q_OBJECT
public:
    explicit THkOutlookAdapter(QObject* parent = nullptr);

    int DefaultFolder = -1;
    QString FolderID;
    QString Username;
    QString Password;
    // Seconds a CardDAV server may take to answer.
    int TimeoutSeconds = 30;
    QStringList Fieldnames;

    bool Active() const { return m_active; }
    void setActive(bool active);
    // Reads the address book now.
    void Update();
    // Lets the user pick a folder of .vcf files; true when one was chosen (it is in FolderID).
    bool GetFolderID();
    // Opens the card with this entry id in the desktop's handler; false (and OnError) when
    // the card is not in a file of this adapter's source.
    bool OpenContactInOutlook(const QString& entryId);

    // The desktop's contacts folder.
    static QString defaultFolderPath();
    static bool isCardDavUrl(const QString& folderId);

Q_SIGNALS:
    void OnDataBegin();
    void OnData(const qvn::ContactPairs& pairs);
    void OnProgress(int percent);
    void OnError(const QString& text);
    void OnDataEnd();

private:
    struct SourceCard {
        QString file;
        QDateTime fileTime;
        int index = 0;
    };
    // The cards of the source, with the file each came from; raises OnError and returns
    // false when the source cannot be read.
    bool readSource(QList<VCard>& cards, QList<SourceCard>& origins);
    bool readCardDav(QList<VCard>& cards, QList<SourceCard>& origins);

    bool m_active = false;
};

} // namespace qvn
