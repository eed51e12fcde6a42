/*
 * Builds a softphone link on a given client with its own data module and debug log, then lets
 * tests press and query its actions by name and read the journal. createLink has to succeed before
 * the other methods are used.
 */
#include "SipLinkFixture.h"

#include "JournalRows.h"

#include <QAction>

namespace qvn::test {

bool SipLinkFixture::createLink(std::unique_ptr<TSipClient> client) {
    // The old link points into the old data module, so it must be gone before that is replaced.
    link.reset();
    prompter.clear();
    data = std::make_unique<DataModuleFixture>();
    if (!data->open())
        return false;
    settings.audio = {}; // the default devices, as the audio page offers a new link's lists
    link = std::make_unique<TFLinkSip>(std::move(client), settings, &data->dm);
    log = new LinkDebugWindow(*link);
    link->setDialField(&dialField);
    return true;
}

QStringList SipLinkFixture::journal(const QString& expr) {
    return journalRows(data->dm, expr);
}

void SipLinkFixture::trigger(const char* action) {
    link->action(QLatin1String(action))->trigger();
}

bool SipLinkFixture::enabled(const char* action) const {
    return link->action(QLatin1String(action))->isEnabled();
}

} // namespace qvn::test
