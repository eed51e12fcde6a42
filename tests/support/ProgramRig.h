#pragma once

#include "app/CredentialStore.h"
#include "app/QuorvinProgram.h"
#include "links/DeviceLinks.h"

#include <QString>

#include <memory>

namespace qvn {
class Prompter;
class TCallWindowForm;
class TMainForm;
} // namespace qvn

namespace qvn::test {

// The whole program as main.cpp builds it, with its secrets kept in memory and no other copy
// to hand it requests. Built, it may be given fakes before `start()` runs its creation event
// and shows its first windows; freed, it shuts down as the program does after its event loop.
class ProgramRig {
public:
    // `prompter` answers the program's boxes (installed again: a quit drops the prompter).
    explicit ProgramRig(Prompter& prompter);
    ~ProgramRig();

    bool start();

    QuorvinProgram& program() { return *m_program; }
    TMainForm& form() { return m_program->mainForm(); }
    DeviceLinks& links();
    TCallWindowForm& callWindow() { return m_program->callWindow(); }

    // The device page as the user drives it: the device choice, the second-device box and
    // the softphone's account.
    enum Device { Tapi = 0, Stap = 1, Sip = 3 };
    void chooseDevice(int device);
    void clickSecondDevice(bool checked);
    void enterSipAccount(const QString& server, const QString& user, const QString& password);

private:
    MemoryCredentialStore m_credentials;
    std::unique_ptr<QuorvinProgram> m_program;
};

} // namespace qvn::test
