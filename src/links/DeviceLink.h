#pragma once

#include "links/CallProgress.h"
#include "links/LinkActions.h"
#include "telephony/journal/JournalRecorder.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace qvn {

// What every device link (TAPI, STAP, SIP) offers the controller and the call window. A link is
// a window that is never shown in normal use: it holds its components, the nine call-control
// actions and its debug memo, and appears only as the debug log window while its debug box on
// the settings page is checked.
//
// Operations catch their own errors and show them through the prompter; they return 0 on
// success, -1 after an error and -2 when the device is not available.
class DeviceLink : public QWidget {
    Q_OBJECT
public:
    // `debugBox` is the settings page's " Debug" box of this link: the memo receives lines only
    // while it is checked, and hiding the window unchecks it.
    DeviceLink(LinkKind kind, QCheckBox* debugBox, QWidget* parent = nullptr);
    ~DeviceLink() override;

    LinkKind kind() const { return m_kind; }
    // Activates with the current settings (TAPI: the chosen line).
    virtual int ActivateDevice() = 0;
    virtual int DeactivateDevice() = 0;
    // Dials a number already in dial form.
    virtual int DialNumber(const QString& number) = 0;
    // Picks up the call ringing at `extension`; links without pick-up do nothing.
    virtual int PickupNumber(const QString& extension);
    // TAPI line open, STAP port open, SIP account registered.
    virtual bool isDeviceActive() const = 0;
    // The state and duration of the call the controls act on; empty without one.
    virtual CallProgress callProgress() const { return {}; }
    // Some call is on the device, on any line.
    virtual bool hasCalls() const { return false; }

    // One of the nine call-control actions by name ("CallAction", ...).
    QAction* action(const QString& name) const;
    QList<QAction*> actions() const { return m_actions; }
    QPlainTextEdit* memo() const { return m_memo; }
    // The journal the link writes its rows to; none: no rows are written.
    CallJournal* journal() const { return m_recorder.journal(); }
    void setJournal(CallJournal* journal) { m_recorder.setJournal(journal); }

    // The call window's dial field (EdiNumberToDial) that the call action dials from.
    void setDialField(QLineEdit* field);
    QLineEdit* dialField() const;

    // The widget the call window shows on its connection page for this link (TAPI: the call
    // list, STAP: the display, SIP: the line buttons with the display). The call window
    // adopts it into its own layout; the link still frees it.
    QWidget* connectionView() const { return m_connectionView; }

    bool debugging() const;
    // Appends time stamp + `label` to the memo while debugging; `label` starts with a blank.
    void log(const QString& label);

Q_SIGNALS:
    // The device's state changed: the call window repaints its status bar.
    void deviceStateChanged();
    // Activation succeeded (true) or the device went off (false): OnlineMenu / OfflineMenu.
    void onlineChanged(bool online);
    // A line-state word for the signal light and the colleagues ("BEGIN", "CALL", "CONNECT",
    // "DISCONNECT", "END") with the partner text ("0" once the call is over).
    void lineState(const QString& word, const QString& partner);
    // An incoming call began: the call window switches its controls to this link and presents
    // the caller (name and number as the device reports them).
    void incomingCallBegan(const QString& name, const QString& number);
    // The caller's number of an incoming call is known: the call window looks up the contact.
    void callerNumberKnown(const QString& number);
    // A call ended: the call window clears its contact view (and, after an incoming call,
    // switches back to the other device).
    void callEnded(bool incoming);

protected:
    // Sets the actions' enabling from the link's state (after every change that matters).
    virtual void updateActions() {}
    void hideEvent(QHideEvent* event) override;
    // Adds the context menu "&Löschen" to the memo (TAPI, SIP).
    void addClearMenu();
    void setConnectionView(QWidget* view);
    // Writes the link's call events to the journal.
    JournalRecorder& journalRecorder() { return m_recorder; }

private:
    LinkKind m_kind;
    QPointer<QCheckBox> m_debugBox;

    QPointer<QLineEdit> m_dialField;
    QPointer<QWidget> m_connectionView;
    QPlainTextEdit* m_memo;
    QList<QAction*> m_actions;
    JournalRecorder m_recorder;
};

// The line prefix of every debug line: the current date and time in the short system form.
QString debugTimeStamp();

} // namespace qvn
