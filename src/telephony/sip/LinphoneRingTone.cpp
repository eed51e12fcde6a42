#include "telephony/sip/LinphoneRingTone.h"

#include "telephony/TelephonyLog.h"

namespace qvn {

namespace {

// The player's end-of-file event may come from a media thread: queue it to the GUI thread.
class EndListener : public linphone::PlayerListener {
public:
    explicit EndListener(LinphoneRingTone* tone)
        : tone(tone) {}
    void onEofReached(const std::shared_ptr<linphone::Player>&) override {
        // Events posted to an object are dropped when it is deleted before they run.
        LinphoneRingTone* target = tone;
        QMetaObject::invokeMethod(
            target, [target] { target->playedToEnd(); }, Qt::QueuedConnection);
    }

private:
    LinphoneRingTone* tone;
};

} // namespace

LinphoneRingTone::LinphoneRingTone(const std::shared_ptr<linphone::Core>& core,
                                   const std::string& soundCard, const QString& waveFile) {
    auto created = core->createLocalPlayer(soundCard, "", nullptr);
    if (!created || created->open(waveFile.toStdString()) != 0 || created->start() != 0) {
        qCWarning(lcSip).noquote()
            << QStringLiteral("Klingelton %1 kann nicht gespielt werden").arg(waveFile);
        if (created)
            created->close();
        return;
    }
    player = created;
    listener = std::make_shared<EndListener>(this);
    player->addListener(listener);
}

LinphoneRingTone::~LinphoneRingTone() {
    if (!player)
        return;
    player->removeListener(listener);
    player->close();
}

void LinphoneRingTone::playedToEnd() {
    if (!player)
        return;
    Q_EMIT played();
    player->seek(0);
    player->start();
}

} // namespace qvn
