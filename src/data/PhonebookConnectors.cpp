/*
 * Words a failed source's headline by whether its connection was made, and keeps the one
 * process-wide connectors pointer, null until installed; replacing it hands back the old one.
 */
#include "data/PhonebookConnectors.h"

#include <utility>

namespace qvn {

namespace {
PhonebookConnectors* installedConnectors = nullptr;
}

QString PhonebookSourceFailure::headline() const {
    return (connected ? QStringLiteral("Suche in %1 gescheitert!")
                      : QStringLiteral("Verbindungsaufbau %1 gescheitert!"))
        .arg(source);
}

PhonebookConnectors* phonebookConnectors() {
    return installedConnectors;
}

PhonebookConnectors* setPhonebookConnectors(PhonebookConnectors* connectors) {
    return std::exchange(installedConnectors, connectors);
}

} // namespace qvn
