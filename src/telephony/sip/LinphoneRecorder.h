#pragma once

#include "telephony/sip/SipCall.h"

#include <linphone++/linphone.hh>

namespace qvn {

// Records the attached call into a private wave file; `Save` copies it to the user's choice.
class LinphoneRecorder : public IRecorder {
public:
    explicit LinphoneRecorder(QString workFile);
    ~LinphoneRecorder() override;

    void Save(const QString& path) override;

    // Records `call`; `mediaRunning` false defers the start until media runs.
    void attach(const std::shared_ptr<linphone::Call>& call, bool mediaRunning);
    void detach();

private:
    QString workFile;
    std::shared_ptr<linphone::Call> call;
    bool recording = false;
};

} // namespace qvn
