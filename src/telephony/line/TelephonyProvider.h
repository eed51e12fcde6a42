#pragma once

#include "telephony/line/LineTypes.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace qvn {

// A telephony service that the line layer (ThbTapiLine, ThbTapiCall, ThbTapiAddress) drives.
// The simulated service is the first implementation; a CSTA telephone system or Windows TAPI
// would be others. The line layer never sees which one runs.
//
// Every command either succeeds or throws EhbTapiError with the German refusal text. Commands
// return at once; the resulting events follow as signals on the GUI thread, each carrying a
// snapshot of the call as it was when the event happened.
class TelephonyProvider : public QObject {
    Q_OBJECT

public:
    struct LineInfo {
        LineId id = 0;
        QString name;
        bool open = false;
    };

    using QObject::QObject;

    // The lines in device order (DeviceID = position in this list).
    virtual QList<LineInfo> lines() const = 0;
    virtual void openLine(LineId line) = 0;
    virtual void closeLine(LineId line) = 0;

    // The addresses (own numbers) of a line; address ids are positions in this list.
    virtual QStringList addresses(LineId line) const = 0;
    virtual QList<ForwardEntry> forwardList(LineId line, int addressId) const = 0;
    // An empty number cancels the forwarding.
    virtual void forwardTo(LineId line, int addressId, const QString& number) = 0;
    virtual void clearForwardList(LineId line, int addressId) = 0;

    // Places a call; returns its handle. An empty number leaves the call at dial tone.
    virtual quint32 makeCall(LineId line, const QString& number) = 0;
    // Picks up a call ringing elsewhere: at `destAddress`, or anywhere in `groupId` when empty.
    virtual void pickup(LineId line, int addressId, const QString& destAddress,
                        const QString& groupId) = 0;

    // The current data of a call, or nullopt once it is freed.
    virtual std::optional<CallSnapshot> call(quint32 handle) const = 0;

    virtual void answer(quint32 handle) = 0;
    virtual void drop(quint32 handle) = 0;
    // Dials into a call: the number at dial tone, tone digits while connected.
    virtual void dial(quint32 handle, const QString& number) = 0;
    virtual void hold(quint32 handle) = 0;
    virtual void unhold(quint32 handle) = 0;
    // Holds the call pending transfer and returns the handle of the new consultation call.
    virtual quint32 setupTransfer(quint32 handle) = 0;
    // Joins the call with its consultation call (or the other call of the line): as a
    // conference, or hands both parties to each other and leaves.
    virtual void completeTransfer(quint32 handle, bool toConference) = 0;
    virtual void blindTransfer(quint32 handle, const QString& number) = 0;
    virtual void removeFromConference(quint32 handle) = 0;
    virtual void generateDigits(quint32 handle, const QString& digits, int durationMs) = 0;

Q_SIGNALS:
    void callEvent(qvn::LineId line, qvn::CallEvent event, const qvn::CallSnapshot& call);
    void addressStateChanged(qvn::LineId line, int addressId, quint32 state);
    // The line went away or was closed by the service while open.
    void lineClosed(qvn::LineId line);
    void linesChanged();
    void lineError(qvn::LineId line, const QString& message);
};

// The provider the line layer uses. Without an installed one, the simulated service with two
// lines is created on first use and its control server (qvn-linesim) started.
TelephonyProvider& telephonyProvider();
// Installs `provider` (not owned) and returns the previous one; nullptr restores the default.
TelephonyProvider* setTelephonyProvider(TelephonyProvider* provider);

} // namespace qvn
