#pragma once

#include "telephony/line/TelephonyProvider.h"

#include <QHash>
#include <QMap>
#include <functional>

namespace qvn {

// A small telephone system inside the process: lines (extensions) with one address each, far-end
// parties and a pickup group "0". It is the line layer's provider when no telephone system is
// attached, so Quorvin can be tried without one; qvn-linesim (LineSimControlServer) plays the
// far ends, tests may call the control methods directly.
//
// Every event is delivered queued, in the order a telephone system would send it (see
// ThbTapiLine). Outgoing calls ring until a far end answers, is busy or hangs up; a number
// that is another line's address gets that line's name as the called name.
// It reports no line errors of its own.
class SimulatedTelephonyService : public TelephonyProvider {
    Q_OBJECT

public:
    // A party handed on by the telephone system: forwarded, transferred blind or transferred
    // after announcement.
    struct Handover {
        quint32 callId = 0;
        QString party;       // the far end that was handed on
        QString destination; // where it went
        bool operator==(const Handover&) const = default;
    };

    // Two lines, "Nebenstelle 201" and "Nebenstelle 202", with the addresses 201 and 202.
    static QStringList defaultLineNames();

    explicit SimulatedTelephonyService(const QStringList& lineNames = defaultLineNames(),
                                       QObject* parent = nullptr);

    // TelephonyProvider
    QList<LineInfo> lines() const override;
    void openLine(LineId line) override;
    void closeLine(LineId line) override;
    QStringList addresses(LineId line) const override;
    QList<ForwardEntry> forwardList(LineId line, int addressId) const override;
    void forwardTo(LineId line, int addressId, const QString& number) override;
    void clearForwardList(LineId line, int addressId) override;
    quint32 makeCall(LineId line, const QString& number) override;
    void pickup(LineId line, int addressId, const QString& destAddress,
                const QString& groupId) override;
    std::optional<CallSnapshot> call(quint32 handle) const override;
    void answer(quint32 handle) override;
    void drop(quint32 handle) override;
    void dial(quint32 handle, const QString& number) override;
    void hold(quint32 handle) override;
    void unhold(quint32 handle) override;
    quint32 setupTransfer(quint32 handle) override;
    void completeTransfer(quint32 handle, bool toConference) override;
    void blindTransfer(quint32 handle, const QString& number) override;
    void removeFromConference(quint32 handle) override;
    void generateDigits(quint32 handle, const QString& digits, int durationMs) override;

    // Control: the far ends and the telephone system itself. Errors throw qvn::Error.

    // A call from `number` arrives at the line at `lineIndex`; returns its call id. A forwarded
    // line hands the call on at once (see handovers()).
    quint32 incomingCall(int lineIndex, const QString& number, const QString& name = {});
    // The far end of an outgoing call answers, is busy, or hangs up (any call).
    void farEndAnswer(quint32 callId);
    void farEndBusy(quint32 callId);
    void farEndHangup(quint32 callId);
    // The line at `lineIndex` disappears (an open line reports device close).
    void removeLine(int lineIndex);
    // A new line appears at the end of the list; returns its index.
    int addLine(const QString& name);
    // A name the far end `number` presents.
    void setPartyName(const QString& number, const QString& name);
    // Incoming calls report their call information before call begin (both orders happen).
    void setCallInfoFirst(bool first) { m_callInfoFirst = first; }

    // Every call of every line, oldest first.
    QList<CallSnapshot> calls() const { return m_calls.values(); }
    std::optional<CallSnapshot> callById(quint32 callId) const;
    int lineIndex(LineId line) const;
    QList<Handover> handovers() const { return m_handovers; }

private:
    struct Line {
        LineId id = 0;
        QString name;
        QString address;
        int openCount = 0;
        QList<ForwardEntry> forwards;
    };

    const Line& lineRef(LineId line) const;
    Line& lineRef(LineId line);
    Line& lineAt(int index);
    // Throws EhbTapiError unless a line component has the line open.
    Line& openLineRef(LineId line);
    Line& addressLine(LineId line, int addressId);
    CallSnapshot& callRef(quint32 handle);
    CallSnapshot& callByIdRef(quint32 callId);
    QString nextAddress() const;
    static QString remoteNumber(const CallSnapshot& call);

    // A new call; a new call id unless the telephone system already knows the call.
    CallSnapshot& createCall(LineId line, quint32 callId = 0);
    // A new outgoing call at dial tone on an open line, not yet reported.
    CallSnapshot& createOutgoing(LineId line);
    void post(CallEvent event, const CallSnapshot& call);
    void setState(CallSnapshot& call, quint32 state);
    void enterConnected(CallSnapshot& call);
    void startDialing(CallSnapshot& call, const QString& number);
    void holdConnectedCalls(LineId line, quint32 exceptHandle);
    void endCall(quint32 handle);
    // Takes the call out of its conference; a single party left goes to `remainingState`.
    void leaveConference(CallSnapshot& call, quint32 remainingState);
    void addHandover(const CallSnapshot& call, const QString& destination);
    void requireState(const CallSnapshot& call, quint32 states, const QString& refusal) const;
    CallSnapshot* transferPartner(const CallSnapshot& call, quint32 partnerStates);
    void linkConsultation(CallSnapshot& first, CallSnapshot& second);
    void unlinkConsultation(quint32 handle);
    void joinConference(CallSnapshot& call, CallSnapshot& partner);
    void queue(std::function<void()> signal);

    QList<Line> m_lines;
    QMap<quint32, CallSnapshot> m_calls;    // by handle; handles grow, so oldest first
    QHash<quint32, quint32> m_consultation; // handle -> the other call of a set-up transfer
    QHash<QString, QString> m_partyNames;
    QList<Handover> m_handovers;
    LineId m_nextLineId = 1;
    quint32 m_nextCallId = 1;
    quint32 m_nextHandle = 0x10001;
    bool m_callInfoFirst = false;
};

} // namespace qvn
