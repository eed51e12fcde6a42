#pragma once

class QCoreApplication;

namespace qvn {

// Loads Qt's own German texts (the system's qtbase translations), so the standard dialogs and
// buttons read "Abbrechen", not "Cancel". False when they are not installed.
bool installQtGermanTexts(QCoreApplication& app);

} // namespace qvn
