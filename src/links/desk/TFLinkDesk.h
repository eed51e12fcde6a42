#pragma once

#include "links/DeviceLink.h"
#include "telephony/desk/DialogInfo.h"

#include <QHash>

namespace qvn {

class DialogSubscription;

// The link to the user's desk phone on a SIP telephone system: it watches the calls of the
// user's extension through the telephone system's dialog events and reports them as the other
// links do (line words, the caller for the pop-up and the contact lookup, journal rows). Each
// dialog the telephone system reports is a call of its own, so a second call while one is held
// is kept apart.
//
// The phone is not driven from here: the call-control actions stay disabled with a hint, and a
// dial is refused with one.
class TFLinkDesk : public DeviceLink {
    Q_OBJECT
public:
    // `journal` may be null (no journal rows then).
    TFLinkDesk(const DeviceLinkSettings& settings, CallJournal* journal, QObject* parent = nullptr);
    ~TFLinkDesk() override;

    // Subscribes to the extension's dialogs: Ok once the subscription was started,
    // Unavailable without server or extension, Failed when the server cannot be used (shown).
    LinkResult ActivateDevice() override;
    LinkResult DeactivateDevice() override;
    LinkResult DialNumber(const QString& number) override;
    // The telephone system accepted the subscription and keeps it.
    bool isDeviceActive() const override;
    bool hasCalls() const override { return !m_calls.isEmpty(); }
    // The extension as the settings name it.
    QString extension() const;

    DialogSubscription* subscription() const { return m_subscription; }

    // The hint of the actions the phone cannot take from here.
    static QString notDrivableHint();

protected:
    void updateActions() override;
    const QLoggingCategory& logCategory() const override;

private:
    struct Call {
        JournalCall journal;
        QString number;
        bool connected = false;
    };

    void apply(const DialogInfo& info);
    void dialogChanged(const DialogInfoDialog& dialog);
    void begin(const DialogInfoDialog& dialog);
    void end(const QString& id);
    JournalCall journalCall(const DialogInfoDialog& dialog);
    // After a call's end: the state of a call still there, if any.
    void reportRemainingCall();

    DialogSubscription* m_subscription;
    QHash<QString, Call> m_calls;
    int m_nextHandle = 1;
};

} // namespace qvn
