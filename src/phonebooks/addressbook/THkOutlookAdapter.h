#pragma once

#include "phonebooks/addressbook/VCardContact.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

namespace qvn {

struct VCard;

namespace carddav {
class FetchThread;
struct ServerCard;
} // namespace carddav

// The address-book adapter: reads the contacts of one address book and delivers each as a
// list of name=value pairs. Its source is vCard data: the desktop's contacts folder
// ($XDG_DATA_HOME/contacts) while `DefaultFolder` is non-zero, else `FolderID`: a .vcf file,
// a folder of .vcf files, or the URL of a CardDAV address book (log-in with `Username` and
// `Password`). Setting `Active` reads the whole address book: files at once, a CardDAV address
// book when the server's answer has arrived, with the program's events handled meanwhile.
// Every reading ends with OnReadingEnded; the adapter is inactive again then.
class THkOutlookAdapter : public QObject {
    Q_OBJECT
public:
    explicit THkOutlookAdapter(QObject* parent = nullptr);
    ~THkOutlookAdapter() override;

    int DefaultFolder = -1;
    QString FolderID;
    QString Username;
    QString Password;
    // Milliseconds a CardDAV server may take for its whole answer.
    int TimeoutMs = 30000;
    QStringList Fieldnames;

    bool Active() const { return m_active; }
    void setActive(bool active);
    // Reads the address book now (a CardDAV one: starts reading it).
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
    // The reading is over: `complete` when every card was delivered, false when the address book
    // could not be read or the reading was stopped.
    void OnReadingEnded(bool complete);

private:
    struct SourceCard {
        QString file;
        QDateTime fileTime;
        // when the card carries no REV: the file's or the server's time of its last change
        QDateTime modified;
        int index = 0;
    };
    // The cards of the source, with the file each came from; raises OnError and returns
    // false when the source cannot be read.
    bool readSource(QList<VCard>& cards, QList<SourceCard>& origins);
    void deliver(const QList<VCard>& cards, const QList<SourceCard>& origins);
    void onCardDavFetched(const QList<carddav::ServerCard>& cards);
    void onCardDavFailed(const QString& reason);
    void endReading(bool complete);

    bool m_active = false;
    // Counts the readings begun: a delivery ends where a newer reading took over.
    int m_reading = 0;
    carddav::FetchThread* m_fetch = nullptr;
};

} // namespace qvn
