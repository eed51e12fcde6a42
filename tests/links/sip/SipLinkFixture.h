#pragma once

#include "DataModuleFixture.h"
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"

#include "links/LinkDebugWindow.h"
#include "links/sip/TFLinkSip.h"

#include <QLineEdit>
#include <QPointer>

namespace qvn::test {

// The settings, the call window's dial field, the debug log window and a data module for a
// softphone link under test.
class SipLinkFixture {
public:
    // A fresh data module and a link on `client` reading the settings here.
    bool createLink(std::unique_ptr<TSipClient> client);
    QStringList journal(const QString& expr);
    void trigger(const char* action);
    bool enabled(const char* action) const;

    std::unique_ptr<DataModuleFixture> data;
    ScriptedPrompter prompter;
    LinkSettingsValues settings;
    QLineEdit dialField;
    std::unique_ptr<TFLinkSip> link;
    // freed with the link
    QPointer<LinkDebugWindow> log;
};

} // namespace qvn::test
