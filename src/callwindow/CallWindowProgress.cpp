// A running call in the status bar: its state and duration, refreshed every second while a
// link has calls; the timer sleeps otherwise and a link's line state wakes it.
#include "callwindow/CallStatusBar.h"
#include "callwindow/CallWindowUi.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLinks.h"

#include <QTimer>

namespace qvn {

namespace {
constexpr int ProgressIntervalMs = 1000;
} // namespace

void TCallWindowForm::connectCallProgress() {
    m_ui->TimCallProgress = new QTimer(this);
    m_ui->TimCallProgress->setObjectName(QStringLiteral("TimCallProgress"));
    m_ui->TimCallProgress->setInterval(ProgressIntervalMs);
    connect(m_ui->TimCallProgress, &QTimer::timeout, this, [this] {
        // one more repaint after the last call, so its state does not linger
        const bool calls = anyCallInProgress();
        if (calls || m_progressShown)
            repaintStatusBar();
        m_progressShown = calls;
        if (!calls)
            m_ui->TimCallProgress->stop();
    });
}

void TCallWindowForm::watchCallProgress() {
    if (!m_ui->TimCallProgress->isActive())
        m_ui->TimCallProgress->start();
}

bool TCallWindowForm::anyCallInProgress() const {
    const QList<DeviceLink*> links = m_links.existing();
    return std::any_of(links.begin(), links.end(),
                       [](const DeviceLink* link) { return link->hasCalls(); });
}

// The panel of the link that carries a call leads with the call's state and duration; the
// link's own text follows.
StatusPanel TCallWindowForm::withCallProgress(StatusPanel panel, const DeviceLink* link) {
    const CallProgress progress = link ? link->callProgress() : CallProgress();
    if (!progress.isEmpty())
        panel.text = panel.text.isEmpty() ? progress.text()
                                          : progress.text() + QStringLiteral(" – ") + panel.text;
    return panel;
}

} // namespace qvn
