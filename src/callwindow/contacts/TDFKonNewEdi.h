#pragma once

#include <QDialog>

namespace qvn {

// Asks what to do with a journal number that belongs to no contact: a new contact (1), add it
// to a contact (2), or nothing (0: closed otherwise).
class TDFKonNewEdi : public QDialog {
    Q_OBJECT
public:
    enum Choice { Cancelled = 0, NewContact = 1, AddToContact = 2 };

    explicit TDFKonNewEdi(const QString& number, QWidget* parent = nullptr);
    // Shows the dialog modally and returns the choice.
    static int ask(const QString& number, QWidget* parent = nullptr);
};

} // namespace qvn
