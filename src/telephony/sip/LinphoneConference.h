#pragma once

#include "telephony/sip/SipCall.h"

#include <linphone++/linphone.hh>

namespace qvn {

// A local audio conference: the calls in it hear each other and us.
class LinphoneConference : public IConference {
public:
    explicit LinphoneConference(std::shared_ptr<linphone::Conference> conference);
    ~LinphoneConference() override;

    int ParticipantCount() const override;
    void add(const std::shared_ptr<linphone::Call>& call);
    void remove(const std::shared_ptr<linphone::Call>& call);

private:
    std::shared_ptr<linphone::Conference> conference;
};

} // namespace qvn
