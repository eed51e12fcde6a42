/*
 * Holds the check and the key computation that stand between typed phone numbers and the database.
 * applyContactSaveRule changes the record in place for ContactStore::save, while contactLookupKey
 * only returns a key.
 */
#include "data/ContactRules.h"

#include "base/AllgProz.h"

#include <QVariant>

namespace qvn {

namespace {

bool allEmpty(const QSqlRecord& r, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        if (!r.value(QLatin1String(f)).toString().trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

bool applyContactSaveRule(QSqlRecord& contact) {
    if (allEmpty(contact, {"Name", "Vorname"}) || allEmpty(contact, {"Arbeit", "Mobil", "Privat"}))
        return false;
    const std::pair<const char*, const char*> keys[] = {
        {"Arbeit", "ArbeitK"}, {"Mobil", "MobilK"}, {"Privat", "PrivatK"}};
    // Keys are computed afresh on each save, so a key already in the record is overwritten, also
    // when its number is empty.
    for (const auto& [number, key] : keys) {
        const QString normalized =
            allgProz().NormalizeNumber(contact.value(QLatin1String(number)).toString());
        contact.setValue(QLatin1String(key), normalized);
        contact.setGenerated(QLatin1String(key), true);
    }
    return true;
}

QString contactLookupKey(const QString& number, const DialingRules& rules) {
    const QString key = normalizeNumber(number, rules);
    bool counted = false;
    // With base number 030123 and digit count 5, the key 45 becomes 03012345. A digit count that
    // is not a number leaves the key as it is.
    const int digitCount = rules.digitCount.trimmed().toInt(&counted);
    if (!key.isEmpty() && counted && !rules.baseNumber.isEmpty() && key.size() < digitCount)
        return rules.baseNumber + key;
    return key;
}

} // namespace qvn
