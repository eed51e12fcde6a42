#pragma once

#include <QLoggingCategory>

#include <memory>

namespace qvn {

class CredentialSecrets;
class CredentialStore;
class DataStoreBridge;
class OutsidePhonebooks;
class SingleInstance;
class TCallWindowForm;
class TDMDbIsam;
class TMainForm;
class UnixSignals;

Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The program's object graph, built in the one order the program starts in: credential store,
// data module, phonebook secrets and outside phonebooks, the data-store bridge, the controller
// with its Phonebook page attached, the journal, the call window, the colleague database, the
// running copy's requests, Unix signals and quit. main.cpp and the end-to-end tests both build
// it, so a test starts the program as a user does.
class QuorvinProgram {
public:
    // Without a credential store of its own the program keeps its secrets in the desktop's
    // keychain; without a single instance no other copy can hand it a request.
    explicit QuorvinProgram(SingleInstance* instance, CredentialStore* credentials = nullptr);
    ~QuorvinProgram();
    QuorvinProgram(const QuorvinProgram&) = delete;
    QuorvinProgram& operator=(const QuorvinProgram&) = delete;

    // The creation event and the first windows; false when a termination request arrived while
    // a start-up box was still open: then no event loop may run.
    bool start();
    // Outside every event loop, after it ended: frees what the controller shuts down.
    void shutdown();

    CredentialStore& credentials() { return *m_credentials; }
    TDMDbIsam& dataModule() { return *m_dataModule; }
    OutsidePhonebooks& phonebooks() { return *m_phonebooks; }
    TMainForm& mainForm() { return *m_mainForm; }
    TCallWindowForm& callWindow() { return *m_callWindow; }

private:
    void connectRequests(SingleInstance& instance);
    void connectQuit();

    // in the order of construction; freed in reverse
    std::unique_ptr<CredentialStore> m_ownCredentials;
    CredentialStore* m_credentials = nullptr;
    std::unique_ptr<TDMDbIsam> m_dataModule;
    std::unique_ptr<CredentialSecrets> m_phonebookSecrets;
    std::unique_ptr<OutsidePhonebooks> m_phonebooks;
    std::unique_ptr<DataStoreBridge> m_dataStore;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TCallWindowForm> m_callWindow;
    std::unique_ptr<UnixSignals> m_signals;
};

} // namespace qvn
