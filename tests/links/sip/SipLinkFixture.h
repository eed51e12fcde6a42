#pragma once

#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"

#include "links/sip/TFLinkSip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace qvn::test {

// The settings controls, the call window's dial field and a data module for a softphone link
// under test.
class SipLinkFixture {
public:
    // A fresh data module and a link on `client` reading the controls here.
    bool createLink(std::unique_ptr<TSipClient> client);
    QStringList journal(const QString& expr);
    void trigger(const char* action);
    bool enabled(const char* action) const;

    std::unique_ptr<DataModuleFixture> data;
    ScriptedPrompter prompter;
    QLineEdit server, user, password, proxy, extension, dialField;
    QComboBox waveOut, waveIn, waveRing;
    QCheckBox debugBox;
    std::unique_ptr<TFLinkSip> link;
};

} // namespace qvn::test
