#pragma once

#include "telephony/line/LineTypes.h"

#include <QHash>
#include <QObject>

namespace qvn {

class TelephonyProvider;
class ThbTapiLine;

// One call of a ThbTapiLine. The line creates it at the call's first event and frees it (later,
// with deleteLater) after reporting its deallocation; hold it in a QPointer or check
// ThbTapiLine::hasCall before using a remembered call.
//
// Its data is the snapshot of the last event the line reported for it, so inside a handler the
// call shows the state of that event. Commands go to the telephony service at once and throw
// EhbTapiError when refused; their effects come back as line events.
class ThbTapiCall : public QObject {
    Q_OBJECT

public:
    ThbTapiCall(ThbTapiLine& line, TelephonyProvider& provider, const CallSnapshot& data);

    // Index of Get_CallInfoDWORD that holds the call identifier (journal CallID).
    static constexpr int CallIdInfoIndex = 6;

    bool isIncoming() const { return m_data.incoming; }
    bool isOutgoing() const { return m_data.outgoing; }
    bool isOffering() const;
    bool isDialing() const;
    // On hold, also pending a transfer or conference.
    bool isHeld() const;
    bool isConnected() const;
    // The call is up on the user's side: dial tone, proceeding, connected or conferenced.
    // Offering, dialing, ring-back, busy, held and ended calls are not active.
    bool active() const;
    // Still known to the line (not yet deallocated).
    bool valid() const { return m_valid; }

    quint32 state() const { return m_data.state; } // Get_State: one LINECALLSTATE bit
    QString stateText() const { return callStateText(m_data.state); }
    // Get_ConferenceCall: the handle of the conference the call belongs to, 0 if none.
    quint32 conferenceCall() const { return m_data.conferenceHandle; }
    // Get_CallInfoDWORD: 4 line id, 6 call identifier, 7 the related call's identifier, else 0.
    quint32 callInfoDWORD(int index) const;
    // Get_CallStatusDWORD: 3 call state, else 0.
    quint32 callStatusDWORD(int index) const;
    quint32 callId() const { return m_data.callId; }
    quint32 handle() const { return m_data.handle; }
    QDateTime connectTime() const { return m_data.connectTime; }
    QDateTime endTime() const { return m_data.endTime; }
    const TapiParty& callerID() const { return m_data.caller; }
    const TapiParty& calledID() const { return m_data.called; }
    const TapiParty& connectedID() const { return m_data.connected; }
    QString digitsSent() const { return m_data.digitsSent; }

    void answer();
    void drop();
    void dial(const QString& number);
    void hold();
    void unhold();
    // Returns the consultation call, owned by the same line.
    ThbTapiCall* setupTransfer();
    void completeTransfer(bool toConference);
    void blindTransfer(const QString& number);
    void removeFromConference();
    void generateDigits(const QString& digits, int durationMs = 100);

    // Set_Note: free notes the program keeps with the call (e.g. "Action" = "Transfer").
    void setNote(const QString& name, const QString& value) { m_notes.insert(name, value); }
    QString note(const QString& name) const { return m_notes.value(name); }

private:
    // The owning line feeds in each event's data and marks the call freed.
    friend class ThbTapiLine;
    void update(const CallSnapshot& data);
    void invalidate() { m_valid = false; }

    void requireValid() const;

    ThbTapiLine& m_line;
    TelephonyProvider& m_provider;
    CallSnapshot m_data;
    QHash<QString, QString> m_notes;
    bool m_valid = true;
};

} // namespace qvn
