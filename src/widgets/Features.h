#pragma once

#include <QString>

class QAction;
class QWidget;

namespace qvn {

// The features whose windows and tables come later. Until a feature is built, its buttons,
// menu entries and actions are shown disabled (or stay hidden where they are hidden anyway), so
// nothing the user can press does nothing. Building a feature means switching it on in
// isBuilt() and wiring its entries.
enum class Feature {
    Contacts,        // contacts window and the contact dialog
    SpeedDial,       // "Zieltasten" and the "Direktwahl" menu
    PhonebookSearch, // "Suche" over all phonebooks and its result page
    Colleagues,      // presence list and colleague network
    Alarms,          // alarm buttons, alarm key and alarm log
    PresenceLight,   // the Busylight signal light
};

bool isBuilt(Feature feature);

// The hint of an entry whose feature is not built yet.
QString notBuiltHint();

// Disables the entry while its feature is not built, and says so in its hint.
void entryOf(Feature feature, QAction* entry);
void entryOf(Feature feature, QWidget* entry);

} // namespace qvn
