#pragma once

class QDialog;
class QPushButton;
class QWidget;

namespace qvn {

// The buttons every connection's check window has.
struct CheckButtons {
    QPushButton* connect;
    QPushButton* disconnect;
    QPushButton* search;
    QPushButton* close; // closes the window
};

// Lays out a check window: `result` (its log, or the tabs holding it) above the row of
// "Connect", "Disconnect", "Suchen" and, apart, "Schliessen".
CheckButtons layOutCheckWindow(QDialog* window, QWidget* result);

} // namespace qvn
