/*
 * Builds the data module and the softphone link for each test and shortens access to its actions
 * and journal rows.
 */
#include "SipLinkFixture.h"

#include "JournalRows.h"

#include <QAction>

namespace qvn::test {

bool SipLinkFixture::createLink(std::unique_ptr<TSipClient> client) {
    // The old link points into the old data module, so it must go before that module is replaced
    // below.
    link.reset();
    prompter.clear();
    data = std::make_unique<DataModuleFixture>();
    // No link exists after this failure.
    if (!data->open())
        return false;
    SipSettingsControls settings{&server,    &user,    &password, &proxy,
                                 &extension, &waveOut, &waveIn,   &waveRing};
    link = std::make_unique<TFLinkSip>(std::move(client), settings, &debugBox, &data->dm);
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
