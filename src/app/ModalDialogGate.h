#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace qvn {

// Requests from outside the program's windows (the tray menu) that arrive while a modal dialog
// or box waits for the user: every other window is blocked then, so the dialog comes forward
// and the request runs once no modal dialog is left. Nothing the dialog holds is thrown away.
class ModalDialogGate : public QObject {
    Q_OBJECT
public:
    explicit ModalDialogGate(QObject* parent = nullptr);

    // Runs `request` now, or keeps it (the latest one wins) until the modal dialogs are closed.
    void run(std::function<void()> request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void waitFor(QWidget* modal);
    void resume();

    std::function<void()> m_pending;
    QPointer<QWidget> m_watched;
};

} // namespace qvn
