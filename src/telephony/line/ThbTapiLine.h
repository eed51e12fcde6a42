#pragma once

#include "telephony/line/LineTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace qvn {

class TelephonyProvider;
class ThbTapiAddress;
class ThbTapiCall;

// The line component: one line of the telephony service, chosen by its position in
// deviceList(), with its calls and addresses.
//
// Use: setDeviceID(i); wait until available(); open(); then place calls with makeCall and
// follow the signals. Refused commands throw EhbTapiError.
//
// Signals (the OnXxx events of the line), all on the GUI thread, in the order the service reports
// them. For a call: callBegin (its first event), newCall, callState, callerID, calledID,
// callInfo, connected, disconnected, callEnd, then callDeallocate once the call is freed (it is
// already gone from the call list then). An incoming call usually reports
//   callBegin, newCall, callState(Offering), callerID, calledID, callInfo,
// and caller information may also come before callBegin. An outgoing call reports
//   callBegin, callState(Dialing), calledID, callInfo, callState(Proceeding),
//   callState(RingBack), then callState(Connected), connected, callInfo when answered,
// and every call ends with callState(Disconnected), disconnected, callState(Idle), callEnd,
// callDeallocate. idle follows when the last call is freed.
class ThbTapiLine : public QObject {
    Q_OBJECT

public:
    // Uses the installed telephony provider (telephonyProvider()).
    explicit ThbTapiLine(QObject* parent = nullptr);
    explicit ThbTapiLine(TelephonyProvider& provider, QObject* parent = nullptr);
    ~ThbTapiLine() override;

    // Line names in device order.
    QStringList deviceList() const;
    int deviceID() const { return m_deviceId; }
    // Selects a line by its position in deviceList(); closes an open line first.
    void setDeviceID(int deviceId);
    // The selected line exists.
    bool available() const;
    QString deviceName() const;

    // Opens the selected line; throws EhbTapiError when it is not available.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Active is the open state; setting it false closes the line.
    bool active() const { return m_open; }
    void setActive(bool active);

    // Places a call on the open line.
    ThbTapiCall* makeCall(const QString& number);
    // Picks up a call ringing at `destAddress`, or in group `groupID` when no address is given.
    void pickup(int addressID, const QString& destAddress, const QString& groupID);

    // Addresses of the open line (none while closed).
    int addressCount() const { return static_cast<int>(m_addresses.size()); }
    ThbTapiAddress* address(int index) const;

    // The line's calls, oldest first.
    int callCount() const { return static_cast<int>(m_calls.size()); }
    ThbTapiCall* call(int index) const;
    bool hasCall(const ThbTapiCall* call) const;
    ThbTapiCall* callByHandle(quint32 handle) const;
    // The call object for a handle the service just returned; created when new.
    ThbTapiCall* adoptCall(quint32 handle);

Q_SIGNALS:
    void callBegin(qvn::ThbTapiCall* call);
    void newCall(qvn::ThbTapiCall* call);
    void callState(qvn::ThbTapiCall* call, quint32 state);
    void callerID(qvn::ThbTapiCall* call);
    void calledID(qvn::ThbTapiCall* call);
    void callInfo(qvn::ThbTapiCall* call);
    void connected(qvn::ThbTapiCall* call);
    void disconnected(qvn::ThbTapiCall* call);
    void callEnd(qvn::ThbTapiCall* call);
    void callDeallocate(qvn::ThbTapiCall* call);
    void redirectingID(qvn::ThbTapiCall* call);
    void redirectionID(qvn::ThbTapiCall* call);
    void idle();
    void addressState(qvn::ThbTapiAddress* address, quint32 state);
    void error(const QString& message);
    // The open line was closed by the service (e.g. the device was removed).
    void deviceClose();
    // The device list changed.
    void devicesChanged();

private:
    void onCallEvent(LineId line, CallEvent event, const CallSnapshot& data);
    void onAddressState(LineId line, int addressId, quint32 state);
    void onLineClosed(LineId line);
    void emitCallEvent(CallEvent event, ThbTapiCall* call);
    ThbTapiCall* createCall(const CallSnapshot& data);
    void freeCall(ThbTapiCall* call);
    // Frees every call and address; the line is closed afterwards.
    void release();
    void requireOpen() const;
    bool isOwnLine(LineId line) const { return m_open && line == m_openLine; }

    TelephonyProvider& m_provider;
    // A line may outlive the provider at shutdown; it then has nothing left to close.
    QPointer<TelephonyProvider> m_providerAlive;
    int m_deviceId = 0;
    bool m_open = false;
    LineId m_openLine = 0;
    QList<ThbTapiCall*> m_calls;
    QList<ThbTapiAddress*> m_addresses;
};

} // namespace qvn
