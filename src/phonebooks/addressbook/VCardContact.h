#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace qvn {

struct VCard;

using ContactPairs = QList<QPair<QString, QString>>;

// A vCard as the address-book adapter delivers a contact: the name=value pairs "FirstName",
// "LastName", "CompanyName", "CompanyAndFullName", "BusinessTelephoneNumber",
// "MobileTelephoneNumber", "HomeTelephoneNumber", "EntryID", "Suffix", "Title",
// "LastModificationTime", "CreationTime", in this order. UID gives the entry id, N the names,
// title (honorific prefix, else TITLE) and suffix, ORG the company, TEL the three numbers by
// their types (an untyped voice number counts as business), REV the modification time (without
// REV: `modified`, the time its file or server last changed it); times are local-time texts
// "yyyy-MM-dd HH:mm:ss.zzz". `created` is the file's time (invalid: the modification time).
ContactPairs contactPairsOf(const VCard& card, const QDateTime& created,
                            const QDateTime& modified = QDateTime());

// The value of `name` in the pairs, or an empty text.
QString pairValue(const ContactPairs& pairs, const QString& name);

} // namespace qvn
