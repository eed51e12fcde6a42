/*
 * Reads vCards from a file, a folder or a CardDAV address book and hands them on one by one as
 * signals. setActive(true) starts a reading through Update(): files are read and delivered within
 * that call, while a CardDAV address is fetched by a FetchThread and delivered when its answer
 * arrives. Both ways meet in deliver(), which sends OnDataBegin, then progress and data for each
 * card, then OnDataEnd. m_active tells a running delivery to stop, and m_reading tells it that a
 * newer one has begun.
 */
#include "phonebooks/addressbook/THkOutlookAdapter.h"

#include "base/Prompter.h"
#include "phonebooks/addressbook/CardDavFetchThread.h"
#include "phonebooks/addressbook/VCardReader.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace qvn {

namespace {

// A single file is taken whatever its ending; a folder gives its readable .vcf files by name,
// without subfolders. A folder with none gives an empty list, which reads as an empty address book
// and not as an error.
QStringList vcfFilesOf(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile())
        return {info.absoluteFilePath()};
    QStringList files;
    for (const QFileInfo& f : QDir(path).entryInfoList({QStringLiteral("*.vcf")},
                                                       QDir::Files | QDir::Readable, QDir::Name))
        files << f.absoluteFilePath();
    return files;
}

// done of total in percent, a half to the even neighbour; in integers, so that 1 of 40 is
// exactly 2.5 and gives 2
int percentOf(qsizetype done, qsizetype total) {
    // 3 of 40 is 7.5: whole is 7, twiceRest is 40 and equals total, and since 7 is odd the result
    // is 8. total must not be zero; deliver() calls this only for a list with cards.
    const qsizetype whole = done * 100 / total;
    const qsizetype twiceRest = done * 100 % total * 2;
    const bool up = twiceRest > total || (twiceRest == total && whole % 2 == 1);
    return int(whole + (up ? 1 : 0));
}

// Some file systems record no time of birth; the last modification then stands in.
QDateTime fileTime(const QFileInfo& info) {
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

} // namespace

THkOutlookAdapter::THkOutlookAdapter(QObject* parent)
    : QObject(parent)
    , Fieldnames{QStringLiteral("Firstname"),
                 QStringLiteral("LastName"),
                 QStringLiteral("CompanyName"),
                 QStringLiteral("CompanyAndFullName"),
                 QStringLiteral("BusinessTelephoneNumber"),
                 QStringLiteral("MobileTelephoneNumber"),
                 QStringLiteral("HomeTelephoneNumber"),
                 QStringLiteral("EntryID"),
                 QStringLiteral("Suffix"),
                 QStringLiteral("Title"),
                 QStringLiteral("LastModificationTime"),
                 QStringLiteral("CreationTime")} {}

THkOutlookAdapter::~THkOutlookAdapter() = default;

QString THkOutlookAdapter::defaultFolderPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/contacts");
}

bool THkOutlookAdapter::isCardDavUrl(const QString& folderId) {
    return folderId.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           folderId.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

void THkOutlookAdapter::setActive(bool active) {
    if (active == m_active)
        return;
    // Set before Update(), because deliver() checks m_active after each card and would stop at the
    // first.
    m_active = active;
    if (active) {
        Update();
    } else if (m_fetch && m_fetch->isRunning()) {
        // An aborted fetch sends nothing more, so its end has to be announced here. A delivery
        // already under way sees m_active after the current card and announces the end itself.
        m_fetch->abort();
        Q_EMIT OnReadingEnded(false);
    }
}

void THkOutlookAdapter::endReading(bool complete) {
    // Cleared before the signal, so a handler can start the next reading at once; setActive(true)
    // would otherwise return without doing anything.
    m_active = false;
    Q_EMIT OnReadingEnded(complete);
}

void THkOutlookAdapter::onCardDavFetched(const QList<carddav::ServerCard>& fetched) {
    QList<VCard> cards;
    QList<SourceCard> origins;
    for (const carddav::ServerCard& c : fetched) {
        // Fetched cards have no file and no creation time. The index is the size before the
        // append, hence the card's own position from 0.
        origins.append({QString(), QDateTime(), c.lastModified, int(cards.size())});
        cards << c.card;
    }
    deliver(cards, origins);
}

void THkOutlookAdapter::onCardDavFailed(const QString& reason) {
    Q_EMIT OnError(reason);
    endReading(false);
}

// False means the source itself is missing. A file that cannot be opened is reported and skipped,
// and the rest are still read. Both lists grow together, so one index fits both; the index kept in
// origins restarts at 0 in each file.
bool THkOutlookAdapter::readSource(QList<VCard>& cards, QList<SourceCard>& origins) {
    const QString path = DefaultFolder != 0 ? defaultFolderPath() : FolderID;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Q_EMIT OnError(QStringLiteral("Adressbuch \"%1\" nicht gefunden").arg(path));
        return false;
    }
    for (const QString& file : vcfFilesOf(path)) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            Q_EMIT OnError(
                QStringLiteral("%1 kann nicht gelesen werden: %2").arg(file, f.errorString()));
            continue;
        }
        const QList<VCard> inFile = readVCards(f.readAll());
        for (int i = 0; i < inFile.size(); ++i) {
            cards << inFile.at(i);
            const QFileInfo info(file);
            origins.append({file, fileTime(info), info.lastModified(), i});
        }
    }
    return true;
}

void THkOutlookAdapter::Update() {
    // Gives this reading its own number, by which an older deliver() further up the call stack
    // notices that it has been replaced.
    ++m_reading;
    if (DefaultFolder == 0 && isCardDavUrl(FolderID)) {
        // Created at the first CardDAV reading and used again for later ones, so the signals are
        // connected once.
        if (!m_fetch) {
            m_fetch = new carddav::FetchThread(this);
            connect(m_fetch, &carddav::FetchThread::fetched, this,
                    &THkOutlookAdapter::onCardDavFetched);
            connect(m_fetch, &carddav::FetchThread::failed, this,
                    &THkOutlookAdapter::onCardDavFailed);
        }
        m_fetch->start(FolderID, Username, Password, TimeoutMs);
        return;
    }
    QList<VCard> cards;
    QList<SourceCard> origins;
    if (!readSource(cards, origins)) {
        endReading(false);
        return;
    }
    deliver(cards, origins);
}

// With no cards it still sends OnDataBegin and OnDataEnd and counts as complete. A stop from a
// handler also gets its OnDataEnd but ends as incomplete; a newer reading makes this one leave
// without either closing signal.
void THkOutlookAdapter::deliver(const QList<VCard>& cards, const QList<SourceCard>& origins) {
    const int reading = m_reading;
    Q_EMIT OnDataBegin();
    for (qsizetype r = 0; r < cards.size(); ++r) {
        ContactPairs pairs =
            contactPairsOf(cards.at(r), origins.at(r).fileTime, origins.at(r).modified);
        // a card without UID is known by its place in its file
        for (auto& [name, value] : pairs)
            if (name == u"EntryID" && value.isEmpty() && !origins.at(r).file.isEmpty())
                value = QUrl::fromLocalFile(origins.at(r).file).toString() + u'#' +
                        QString::number(origins.at(r).index);
        Q_EMIT OnProgress(percentOf(r + 1, cards.size()));
        Q_EMIT OnData(pairs);
        // a handler may have stopped the reading, or begun another one that now owns the events
        if (reading != m_reading)
            return;
        if (!m_active)
            break;
    }
    Q_EMIT OnDataEnd();
    endReading(m_active);
}

bool THkOutlookAdapter::GetFolderID() {
    // A web address is no place for a folder dialog to open, so it starts in the default folder
    // then.
    const QString start =
        FolderID.isEmpty() || isCardDavUrl(FolderID) ? defaultFolderPath() : FolderID;
    const std::optional<QString> chosen =
        prompter().pickFolder(QStringLiteral("Kontaktordner auswählen ..."), start);
    if (!chosen)
        return false;
    FolderID = *chosen;
    return true;
}

// Reads the source again and takes the first card whose UID or place matches, the place being
// written just as deliver() writes it. The desktop is given the whole file, not the single card.
bool THkOutlookAdapter::OpenContactInOutlook(const QString& entryId) {
    if (DefaultFolder == 0 && isCardDavUrl(FolderID)) {
        Q_EMIT OnError(QStringLiteral("Kontakte eines CardDAV-Adressbuchs können nicht in einem "
                                      "Programm des Desktops geöffnet werden"));
        return false;
    }
    QList<VCard> cards;
    QList<SourceCard> origins;
    if (!readSource(cards, origins))
        return false;
    for (qsizetype r = 0; r < cards.size(); ++r) {
        const VCardProperty* uid = cards.at(r).first(QStringLiteral("UID"));
        const QString byPlace = QUrl::fromLocalFile(origins.at(r).file).toString() + u'#' +
                                QString::number(origins.at(r).index);
        if ((uid && uid->text().trimmed() == entryId) || byPlace == entryId) {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(origins.at(r).file))) {
                Q_EMIT OnError(QStringLiteral("Kein Programm zum Öffnen von %1 gefunden")
                                   .arg(origins.at(r).file));
                return false;
            }
            return true;
        }
    }
    Q_EMIT OnError(QStringLiteral("Kontakt %1 ist im Adressbuch nicht vorhanden").arg(entryId));
    return false;
}

} // namespace qvn
