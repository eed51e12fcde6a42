#pragma once

#include "base/NumberTranslator.h"

#include <QSqlRecord>

namespace qvn {

// The rule before a contact row is stored: a row without any name or without any number is
// discarded (returns false); otherwise ArbeitK, MobilK and PrivatK get the storage forms of
// Arbeit, Mobil and Privat.
bool applyContactSaveRule(QSqlRecord& contact);

// The digit string an incoming number is looked up with: its storage form, with the base
// number put in front of a number shorter than the digit count when both are set.
QString contactLookupKey(const QString& number, const DialingRules& rules);

} // namespace qvn
