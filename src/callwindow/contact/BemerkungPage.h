#pragma once

#include <QWidget>

class QPlainTextEdit;
class QToolButton;

namespace qvn {

// The page "Bemerkung" (`TSKontaktBemerkung`) of the contact panel: the memo `DBMemoKontakt`
// on the shown contact's remark and a vertical navigator `DBNavKontakt` with only post and
// cancel, visible only while the memo has the focus. The page holds the text; storing it is
// the panel's job (`postRequested`).
class BemerkungPage : public QWidget {
    Q_OBJECT
public:
    explicit BemerkungPage(QWidget* parent = nullptr);

    // Shows a contact's remark, editable; `clear` leaves the memo empty and read-only with a
    // hint that a remark needs a stored contact (none shown, or an unknown caller).
    void load(const QString& bemerkung);
    void clear();
    // The remark was changed since it was loaded or last posted.
    bool isModified() const;
    QString text() const;
    // The changes are stored: the current text becomes the loaded one.
    void markPosted();

    QPlainTextEdit* DBMemoKontakt;
    QWidget* DBNavKontakt;
    QToolButton* NavPost;
    QToolButton* NavCancel;

Q_SIGNALS:
    void postRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancelEdit();
    void updateNavigator();

    QString loaded;
};

} // namespace qvn
