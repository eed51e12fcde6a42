/*
 * Picks the telephony service for the line layer. An installed provider wins; otherwise the
 * simulated one is built on demand and kept for later requests. Both pointers are guarded, so a
 * provider destroyed elsewhere reads as null and the choice is made anew at the next request.
 */
#include "telephony/line/TelephonyProvider.h"

#include "base/Prompter.h"
#include "telephony/linesim/LineSimControlServer.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QCoreApplication>
#include <QPointer>

namespace qvn {

namespace {
QPointer<TelephonyProvider> installed;
QPointer<TelephonyProvider> simulated;

// No telephone system is attached: the simulated one stands in and qvn-linesim can drive it.
TelephonyProvider& defaultProvider() {
    if (!simulated) {
        auto* service = new SimulatedTelephonyService(SimulatedTelephonyService::defaultLineNames(),
                                                      QCoreApplication::instance());
        auto* control = new LineSimControlServer(*service, service);
        // A failed listen costs only the remote control: the warning is given and the simulated
        // service is still used.
        if (!control->listen())
            warning(QStringLiteral("qvn-linesim kann die simulierte Telefonanlage nicht "
                                   "erreichen: %1")
                        .arg(control->errorString()));
        simulated = service;
    }
    return *simulated;
}
} // namespace

TelephonyProvider& telephonyProvider() {
    return installed ? *installed : defaultProvider();
}

TelephonyProvider* setTelephonyProvider(TelephonyProvider* provider) {
    TelephonyProvider* previous = installed;
    installed = provider;
    return previous;
}

} // namespace qvn
