#include "telephony/sip/LinphoneConference.h"

namespace qvn {

LinphoneConference::LinphoneConference(std::shared_ptr<linphone::Conference> conference)
    : conference(std::move(conference)) {}

LinphoneConference::~LinphoneConference() {
    // Only an empty conference is ended: terminating one with participants would end their calls.
    if (conference->getParticipantCount() == 0)
        conference->terminate();
}

int LinphoneConference::ParticipantCount() const {
    return conference->getParticipantCount();
}

void LinphoneConference::add(const std::shared_ptr<linphone::Call>& call) {
    conference->addParticipant(call);
}

void LinphoneConference::remove(const std::shared_ptr<linphone::Call>& call) {
    if (auto participant = conference->findParticipant(call->getRemoteAddress()))
        conference->removeParticipant(participant);
}

} // namespace qvn
