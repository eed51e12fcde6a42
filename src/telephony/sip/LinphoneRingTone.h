#pragma once

#include "telephony/sip/TSipClient.h"

#include <QObject>
#include <linphone++/linphone.hh>

namespace qvn {

// Plays a wave file in a loop on one sound device through a local player of the library.
class LinphoneRingTone : public QObject, public TRingThread {
    Q_OBJECT
public:
    LinphoneRingTone(const std::shared_ptr<linphone::Core>& core, const std::string& soundCard,
                     const QString& waveFile);
    ~LinphoneRingTone() override;

    bool playing() const { return player != nullptr; }
    // Reports the pass and starts the wave again.
    void playedToEnd();

Q_SIGNALS:
    // The wave was played to its end once (it starts again).
    void played();

private:
    std::shared_ptr<linphone::Player> player;
    std::shared_ptr<linphone::PlayerListener> listener;
};

} // namespace qvn
