#pragma once

#include "links/CallProgress.h"
#include "links/DeviceLinkSettings.h"
#include "links/LineWord.h"
#include "links/LinkActions.h"
#include "telephony/journal/JournalRecorder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QAction;
class QLineEdit;
class QLoggingCategory;

namespace qvn {

// What every device link (TAPI, STAP, SIP) offers the controller and the call window. A link
// holds its components and the nine call-control actions; it reads the settings as values and
// reports what the windows show by signals (its debug lines, the line list, the audio devices).
//
// Operations catch their own errors and show them through the prompter.
class DeviceLink : public QObject {
    Q_OBJECT
public:
    DeviceLink(LinkKind kind, const DeviceLinkSettings& settings, QObject* parent = nullptr);
    ~DeviceLink() override;

    LinkKind kind() const { return m_kind; }
    // Activates with the current settings (TAPI: the chosen line).
    virtual LinkResult ActivateDevice() = 0;
    virtual LinkResult DeactivateDevice() = 0;
    // Dials a number already in dial form.
    virtual LinkResult DialNumber(const QString& number) = 0;
    // Picks up the call ringing at `extension`; links without pick-up do nothing.
    virtual LinkResult PickupNumber(const QString& extension);
    // TAPI line open, STAP port open, SIP account registered.
    virtual bool isDeviceActive() const = 0;
    // The state and duration of the call the controls act on; empty without one.
    virtual CallProgress callProgress() const { return {}; }
    // Some call is on the device, on any line.
    virtual bool hasCalls() const { return false; }
    // Reports what the settings window lists of the device (TAPI: the lines, SIP: the audio
    // devices); run once whoever shows it listens.
    virtual void reportToSettings() {}

    // One of the nine call-control actions by name ("CallAction", ...).
    QAction* action(const QString& name) const;
    QList<QAction*> actions() const { return m_actions; }
    // The journal the link writes its rows to; none: no rows are written.
    CallJournal* journal() const { return m_recorder.journal(); }
    void setJournal(CallJournal* journal) { m_recorder.setJournal(journal); }

    // The call window's dial field (EdiNumberToDial) that the call action dials from.
    void setDialField(QLineEdit* field);
    QLineEdit* dialField() const;

    // The widget the call window shows on its connection page for this link (TAPI: the call
    // list, STAP: the display, SIP: the line buttons with the display). The call window
    // adopts it into its own layout; the link frees it either way.
    QWidget* connectionView() const { return m_connectionView; }

    // The link's " Debug" box is checked.
    bool debugging() const;
    // While debugging: time stamp + `label` as a debug line; `label` starts with a blank.
    void log(const QString& label);
    // While debugging: `line` as it stands (an empty line ends a block).
    void logLineAsIs(const QString& line);

Q_SIGNALS:
    // The device's state changed: the call window repaints its status bar.
    void deviceStateChanged();
    // Activation succeeded (true) or the device went off (false): OnlineMenu / OfflineMenu.
    void onlineChanged(bool online);
    // A line state for the signal light and the colleagues, with the partner text ("0" once
    // the call is over).
    void lineState(qvn::LineWord word, const QString& partner);
    // An incoming call began: the call window switches its controls to this link and presents
    // the caller (name and number as the device reports them).
    void incomingCallBegan(const QString& name, const QString& number);
    // The caller's number of an incoming call is known: the call window looks up the contact.
    void callerNumberKnown(const QString& number);
    // A call ended: the call window clears its contact view (and, after an incoming call,
    // switches back to the other device).
    void callEnded(bool incoming);
    // A debug line while debugging: the debug log window appends it.
    void logLine(const QString& line);

protected:
    // Sets the actions' enabling from the link's state (after every change that matters).
    virtual void updateActions() {}
    // The link area's logging category; the debug lines also go there.
    virtual const QLoggingCategory& logCategory() const = 0;
    const DeviceLinkSettings& settings() const { return m_settings; }
    void setConnectionView(QWidget* view);
    // Writes the link's call events to the journal.
    JournalRecorder& journalRecorder() { return m_recorder; }

private:
    LinkKind m_kind;
    const DeviceLinkSettings& m_settings;
    QPointer<QLineEdit> m_dialField;
    QPointer<QWidget> m_connectionView;
    QList<QAction*> m_actions;
    JournalRecorder m_recorder;
};

// The line prefix of every debug line: the current date and time in the short system form.
QString debugTimeStamp();

} // namespace qvn
