// The line buttons' lamps and the SIP display.
#include "links/sip/TFLinkSip.h"

#include "base/Prompter.h"

#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolButton>

namespace qvn {

namespace {
QIcon lampIcon(bool lit) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(lit ? QColor(40, 200, 60) : QColor(170, 170, 170));
    // The half-pixel offset centres the one-pixel outline on whole pixels. The circle spans 2.5 to
    // 13.5 and so sits in the middle of the 16-pixel icon.
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

const QIcon& lamp(bool lit) {
    // Built on first use rather than at program start, because a QPixmap needs the GUI application
    // to exist. The line buttons share the two icons.
    static const QIcon on = lampIcon(true);
    static const QIcon off = lampIcon(false);
    return lit ? on : off;
}

const QString IdleText = QStringLiteral("Leitung %1 frei");
} // namespace

QString sipStateName(int state) {
    // The state is the index into this table, so the order must match the numeric values of the
    // call states. A value outside 0 to 9 is shown as its number.
    static const char* const names[] = {"csInactive",         "csConnecting", "csAutConnecting",
                                        "csRinging",          "csActive",     "csDisconnecting",
                                        "csAutDisconnecting", "csHold",       "csTransfering",
                                        "csAutTransfering"};
    if (state < 0 || state >= int(std::size(names)))
        return QString::number(state);
    return QString::fromLatin1(names[state]);
}

// The current line's active call stays lit; every other call blinks with the timer.
void TFLinkSip::UpdateLineLamps() {
    guarded([this] {
        for (int line = 0; line < LineCount; ++line) {
            const CallPtr& call = m_lines[line];
            // A line without a call counts as csInactive, which turns its lamp off below.
            const int state = call ? call->State() : csInactive;
            const QString prefix = QStringLiteral(" State Leitung:%1 = ").arg(line + 1);
            if (line == m_currentLine && state == csActive) {
                // m_loggedState holds the last state written for the line. Without it the blinking
                // would log the same state again on each pass.
                if (m_loggedState[line] != csActive && debugging()) {
                    m_loggedState[line] = csActive;
                    log(prefix + sipStateName(csActive));
                }
                if (!m_lampOn[line]) {
                    m_lampOn[line] = true;
                    PaintLineLamp(line);
                }
                continue;
            }
            if (call && state != csActive && m_loggedState[line] != state && debugging()) {
                m_loggedState[line] = state;
                log(prefix + sipStateName(state));
            }
            if (state != csInactive) {
                // Each pass flips the lamp, including passes started by an action or a client
                // event, not only those of the timer.
                m_lampOn[line] = !m_lampOn[line];
                PaintLineLamp(line);
            } else if (m_lampOn[line]) {
                // The lamp of a line that became free is painted once and then left alone.
                m_lampOn[line] = false;
                PaintLineLamp(line);
            }
        }
        // Refreshing the display on each pass keeps the running call time moving.
        ShowSipDisplay();
    });
}

// Shows what m_lampOn holds, so that entry must be set first.
void TFLinkSip::PaintLineLamp(int line) {
    m_lineButtons[line]->setIcon(lamp(m_lampOn[line]));
}

// A line without a call shows its number; the current line's button names its caller.
void TFLinkSip::ShowSipDisplay() {
    for (int line = 0; line < LineCount; ++line) {
        // Only free lines are reset here. A line that still has a call keeps the text it was given
        // while it was the current one.
        if (!m_lines[line]) {
            m_lineButtons[line]->setText(QString::number(line + 1));
            m_lineButtons[line]->setToolTip(QString());
        }
    }
    const CallPtr call = currentCall();
    if (!call) {
        ClearSipDisplay();
        return;
    }
    const QString remote = call->RemoteUser();
    QString text = QStringLiteral("Leitung %1").arg(m_currentLine + 1) +
                   (call->CallType() == ctIncoming ? QStringLiteral(" ankommend")
                                                   : QStringLiteral(" abgehend")) +
                   QLatin1Char('\n') + remote;
    m_lineButtons[m_currentLine]->setText(remote);
    // the button shares the page's width with two others and cuts a long name
    m_lineButtons[m_currentLine]->setToolTip(remote);
    // a connected or held call shows how long it runs
    if (const CallProgress progress = callProgress(); progress.seconds >= 0)
        text += QLatin1Char('\n') + progress.text();
    // These digits belong to the present call: OnDtmf collects them per line and runCallEndedSteps
    // clears them.
    if (!m_dtmf[m_currentLine].isEmpty())
        text += QStringLiteral("\nDTMF detected: ") + m_dtmf[m_currentLine];
    if (call->State() == csRinging)
        text += QStringLiteral("\nRinging...");
    // setPlainText() resets the cursor and any selection, so the text is replaced only when it has
    // changed.
    if (MemoDisplaySip->toPlainText() != text)
        MemoDisplaySip->setPlainText(text);
}

void TFLinkSip::ClearSipDisplay() {
    // The line index counts from 0 and the text from 1: index 0 gives "Leitung 1 frei".
    const QString idle = IdleText.arg(m_currentLine + 1);
    if (MemoDisplaySip->toPlainText() != idle)
        MemoDisplaySip->setPlainText(idle);
}

} // namespace qvn
