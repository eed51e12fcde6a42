/*
 * Greys out the entries of features that isBuilt() reports as missing and adds a notice to their
 * tool tips. An entry's own tool tip must be set before entryOf(), and a second call would append
 * the notice again.
 */
#include "widgets/Features.h"

#include <QAction>
#include <QWidget>

namespace qvn {

namespace {
const QString NotYet = QStringLiteral("In dieser Version noch nicht verfügbar");

QString withNotice(const QString& hint) {
    return hint.isEmpty() ? NotYet : hint + QStringLiteral(" (") + NotYet + QLatin1Char(')');
}
} // namespace

QString notBuiltHint() {
    return NotYet;
}

bool isBuilt(Feature feature) {
    switch (feature) {
    case Feature::Contacts:
    case Feature::SpeedDial:
    case Feature::PhonebookSearch:
    case Feature::Colleagues:
    case Feature::Alarms:
    case Feature::PresenceLight:
        return false;
    }
    return false;
}

void entryOf(Feature feature, QAction* entry) {
    if (isBuilt(feature))
        return;
    entry->setEnabled(false);
    // Without a tool tip of its own, a QAction returns one derived from its text, just like
    // iconText(). Equal strings therefore count as no hint, and the notice stands alone.
    entry->setToolTip(
        withNotice(entry->toolTip() == entry->iconText() ? QString() : entry->toolTip()));
}

void entryOf(Feature feature, QWidget* entry) {
    if (isBuilt(feature))
        return;
    entry->setEnabled(false);
    entry->setToolTip(withNotice(entry->toolTip()));
}

} // namespace qvn
