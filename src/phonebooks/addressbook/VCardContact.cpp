#include "phonebooks/addressbook/VCardContact.h"

#include "phonebooks/addressbook/VCardReader.h"

#include <QTimeZone>

namespace qvn {

namespace {

// An invalid time gives an empty text, which is how a card without REV ends up without a
// modification time.
QString storageTime(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                       : QString();
}

// REV in its basic (20260102T100000Z) or extended (2026-01-02T10:00:00Z) form, or a date.
QDateTime revisionTime(const QString& rev) {
    QString t = rev.trimmed();
    const bool utc = t.endsWith(u'Z');
    if (utc)
        t.chop(1);
    // Both forms become one: 2026-01-02T10:00:00 turns into 20260102T100000, whose 15 characters
    // are parsed. Fractions of a second fall away behind them.
    t.remove(u'-');
    t.remove(u':');
    QDateTime parsed = QDateTime::fromString(t.left(15), QStringLiteral("yyyyMMdd'T'HHmmss"));
    // A date alone counts as midnight; an empty or unreadable REV stays invalid.
    if (!parsed.isValid())
        parsed = QDateTime(QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd")), QTime(0, 0));
    // Marks the clock time as UTC without shifting it; storageTime() does the conversion. Without
    // "Z" the time is taken as local.
    if (utc && parsed.isValid())
        parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

// The first match in card order wins, so an untyped number before a WORK number becomes the
// business number. A number typed both WORK and CELL is delivered for both, and fax numbers for
// neither.
QString telephone(const VCard& card, const QString& type) {
    for (const VCardProperty& p : card.properties) {
        if (p.name != u"TEL" || p.types.contains(u"FAX"))
            continue;
        const bool untyped =
            !p.types.contains(u"WORK") && !p.types.contains(u"CELL") && !p.types.contains(u"HOME");
        if (p.types.contains(type) || (type == u"WORK" && untyped)) {
            QString number = p.text().trimmed();
            // The value can be a URI, as in "tel:+49301234"; only the number is kept.
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            return number;
        }
    }
    return {};
}

QString textOf(const VCard& card, const char* name) {
    const VCardProperty* p = card.first(QLatin1String(name));
    return p ? p->text().trimmed() : QString();
}

} // namespace

ContactPairs contactPairsOf(const VCard& card, const QDateTime& created,
                            const QDateTime& modified) {
    const VCardProperty* n = card.first(QStringLiteral("N"));
    const QStringList name = n ? n->components() : QStringList();
    const VCardProperty* org = card.first(QStringLiteral("ORG"));
    const QString company = org ? org->components().value(0).trimmed() : QString();
    const QString fullName = textOf(card, "FN");
    QString title = name.value(3).trimmed();
    if (title.isEmpty())
        title = textOf(card, "TITLE");
    QDateTime revised = revisionTime(textOf(card, "REV"));
    // without it a changed card would never count as newer than its copy
    if (!revised.isValid())
        revised = modified;
    return {
        {QStringLiteral("FirstName"), name.value(1).trimmed()},
        {QStringLiteral("LastName"), name.value(0).trimmed()},
        {QStringLiteral("CompanyName"), company},
        {QStringLiteral("CompanyAndFullName"), QStringList{company, fullName}.join(u' ').trimmed()},
        {QStringLiteral("BusinessTelephoneNumber"), telephone(card, QStringLiteral("WORK"))},
        {QStringLiteral("MobileTelephoneNumber"), telephone(card, QStringLiteral("CELL"))},
        {QStringLiteral("HomeTelephoneNumber"), telephone(card, QStringLiteral("HOME"))},
        {QStringLiteral("EntryID"), textOf(card, "UID")},
        {QStringLiteral("Suffix"), name.value(4).trimmed()},
        {QStringLiteral("Title"), title},
        {QStringLiteral("LastModificationTime"), storageTime(revised)},
        {QStringLiteral("CreationTime"), storageTime(created.isValid() ? created : revised)}};
}

// Names are compared exactly, and an absent name cannot be told from an empty value.
QString pairValue(const ContactPairs& pairs, const QString& name) {
    for (const auto& [n, v] : pairs)
        if (n == name)
            return v;
    return {};
}

} // namespace qvn
