/*
 * Keeps one process-wide, unowned pointer that starts null; the setter returns the old value so
 * callers can restore it.
 */
#include "data/PhonebookConnectors.h"

#include <utility>

namespace qvn {

namespace {
PhonebookConnectors* installedConnectors = nullptr;
}

PhonebookConnectors* phonebookConnectors() {
    return installedConnectors;
}

PhonebookConnectors* setPhonebookConnectors(PhonebookConnectors* connectors) {
    return std::exchange(installedConnectors, connectors);
}

} // namespace qvn
