// The TAPI link's call list and the call-control actions acting on its selected call.
#include "links/tapi/TFLinkTapi.h"

#include "base/AllgProz.h"
#include "base/Prompter.h"
#include "links/LinkDialogs.h"
#include "links/TDFKeypad.h"
#include "links/TypedNumber.h"
#include "links/tapi/CallStateImages.h"
#include "links/tapi/TDFTapiKonferenz.h"
#include "links/tapi/TDFTapiTransfer.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

namespace qvn {

namespace {
using namespace linecallstate;

// Data role of column 0 that holds the row's call as a plain pointer. The pointer does not notice
// when the call goes away, so it has to pass hasCall() before it is dereferenced.
constexpr int CallRole = Qt::UserRole;

// The row image of a call state (CallStateImages).
int stateImage(quint32 state) {
    // States that look alike to the user share an image: the four dialling phases give 2, the
    // three kinds of hold give 5. A state not listed gives 0.
    switch (state) {
    case Idle:
        return 1;
    case Offering:
        return 4;
    case DialTone:
    case Dialing:
    case RingBack:
    case Proceeding:
        return 2;
    case Busy:
        return 8;
    case Connected:
        return 3;
    case OnHold:
    case OnHoldPendingConference:
    case OnHoldPendingTransfer:
        return 5;
    case Conferenced:
        return 7;
    case Disconnected:
        return 6;
    default:
        return 0;
    }
}

// The remote party: the called party of an outgoing call, the caller of any other.
const TapiParty& remoteParty(const ThbTapiCall& call) {
    return call.isOutgoing() ? call.calledID() : call.callerID();
}

ThbTapiCall* callOf(const QTreeWidgetItem* row) {
    // Null for a missing row and for a row without a stored call. The pointer itself is not
    // checked against the line here.
    return row ? row->data(0, CallRole).value<ThbTapiCall*>() : nullptr;
}

// Seconds since the call was connected (until its end, once it ended); -1 if it never was.
int connectedSeconds(const ThbTapiCall& call) {
    const QDateTime connected = call.connectTime();
    if (!connected.isValid())
        return -1;
    // The end time freezes the duration: connected at 10:00:00 and ended at 10:01:15 stays at 75
    // however late it is asked. Without an end time the clock keeps counting.
    const QDateTime until =
        call.endTime().isValid() ? call.endTime() : QDateTime::currentDateTime();
    // A clock set back during the call would give a negative span; it is cut to 0, because -1 is
    // reserved for "never connected".
    return int(qMax<qint64>(0, connected.secsTo(until)));
}

constexpr int DurationColumn = 5;

void showDuration(QTreeWidgetItem* row, const ThbTapiCall& call) {
    const int seconds = connectedSeconds(call);
    // A call that was never connected leaves the cell empty, while one connected just now shows a
    // zero duration.
    row->setText(DurationColumn, seconds < 0 ? QString() : TAllgProz::SecondsToHMS(seconds));
}

void fillRow(QTreeWidgetItem* row, ThbTapiCall* call) {
    row->setText(0, QString::number(call->callInfoDWORD(ThbTapiCall::CallIdInfoIndex)));
    row->setData(0, CallRole, QVariant::fromValue(call));
    row->setIcon(0, CallStateImages::image(stateImage(call->state())));
    row->setText(1, remoteParty(*call).address);
    row->setText(2, remoteParty(*call).name);
    row->setText(3, call->stateText());
    const quint32 conference = call->conferenceCall();
    // The handle appears as eight hexadecimal digits padded with zeros, for example 0x1A2B as
    // "00001a2b". A handle of 0 means no conference and leaves the cell empty.
    row->setText(4, conference ? QStringLiteral("%1").arg(conference, 8, 16, QLatin1Char('0'))
                               : QString());
    showDuration(row, *call);
}
} // namespace

void TFLinkTapi::connectActions() {
    // Connects a named action to a command. The command is captured by value because the
    // connection outlives this function, and it looks up the selected call when it runs, not when
    // it is connected.
    const auto handle = [this](const char* name, auto execute) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, [this, execute] {
            guarded([&] { execute(); });
            // a refused command leaves the hold button as the call is
            updateActions();
        });
    };
    handle("CallAction", [this] { CallActionExecute(); });
    handle("HangUpAction", [this] {
        if (ThbTapiCall* c = SelectedCall())
            c->drop();
    });
    handle("HoldAction", [this] {
        ThbTapiCall* c = SelectedCall();
        // The call's state decides the direction, not the checked state of the button. A call that
        // is neither active nor held is left alone.
        if (c && c->active())
            c->hold();
        else if (c && c->isHeld())
            c->unhold();
    });
    handle("PickupAction", [this] { PickupActionExecute(); });
    handle("ConferenceAction", [this] { ConferenceActionExecute(); });
    handle("TransferAction", [this] {
        if (ThbTapiCall* c = SelectedCall())
            showCentred(new TDFTapiTransfer(*this, c), *this);
    });
    handle("KeypadAction", [this] {
        // One keypad at a time. DFKeypad is a QPointer and turns null once the window is
        // destroyed, which lets the action open a new one.
        if (!SelectedCall() || DFKeypad)
            return;
        DFKeypad = TDFKeypad::open(*this);
        connect(DFKeypad, &TDFKeypad::keyClicked, this, &TFLinkTapi::SBtnWahlClick);
    });
    connect(LVTapi, &QTreeWidget::itemSelectionChanged, this, &TFLinkTapi::updateActions);
}

void TFLinkTapi::RefreshCallList() {
    guarded([this] {
        // The rows change in steps; the actions follow once, at the end.
        const QSignalBlocker quiet(LVTapi);
        // The selected call has to be found before the rows are refilled, since fillRow()
        // overwrites the stored pointers. The first row that is selected or current and whose call
        // is still on the line wins.
        ThbTapiCall* remembered = nullptr;
        for (int i = 0; i < LVTapi->topLevelItemCount() && !remembered; ++i) {
            QTreeWidgetItem* row = LVTapi->topLevelItem(i);
            ThbTapiCall* call = callOf(row);
            if ((row->isSelected() || LVTapi->currentItem() == row) && hbTapiLine1->hasCall(call))
                remembered = call;
        }
        const int calls = hbTapiLine1->callCount();
        for (int i = 0; i < calls; ++i) {
            // Rows are reused by position, so row i shows call i of the line; a new row is created
            // only when the list is too short.
            QTreeWidgetItem* row = LVTapi->topLevelItem(i);
            if (!row)
                row = new QTreeWidgetItem(LVTapi);
            fillRow(row, hbTapiLine1->call(i));
        }
        // Surplus rows go from the end: with three rows and one call left, rows 2 and 1 are
        // removed. takeTopLevelItem() hands over ownership, hence the delete.
        while (LVTapi->topLevelItemCount() > calls)
            delete LVTapi->takeTopLevelItem(LVTapi->topLevelItemCount() - 1);
        // The selection follows the call, not the row. If calls A and B are listed with B selected
        // and A leaves the line, B moves to row 0 and is selected there.
        LVTapi->clearSelection();
        for (int i = 0; i < calls; ++i) {
            if (callOf(LVTapi->topLevelItem(i)) == remembered)
                LVTapi->topLevelItem(i)->setSelected(true);
        }
        // When the remembered call is gone, or there was none, the first call is selected, so a
        // list with calls has a selection.
        if (LVTapi->selectedItems().isEmpty() && calls > 0)
            LVTapi->topLevelItem(0)->setSelected(true);
    });
    // Ended calls may still have rows, but they do not keep the timer running, as their duration
    // no longer changes.
    if (hasCalls())
        m_durationTimer->start();
    else
        m_durationTimer->stop();
    updateActions();
}

void TFLinkTapi::showDurations() {
    for (int i = 0; i < LVTapi->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = LVTapi->topLevelItem(i);
        // A row can still hold a call that the line has dropped since the last refresh, so
        // membership is tested before the call is read.
        if (const ThbTapiCall* call = callOf(row); hbTapiLine1->hasCall(call))
            showDuration(row, *call);
    }
}

ThbTapiCall* TFLinkTapi::SelectedCall() const {
    if (hbTapiLine1->callCount() == 0)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = LVTapi->selectedItems();
    ThbTapiCall* call = selected.isEmpty() ? nullptr : callOf(selected.first());
    // The list may lag behind the line, so a selected row whose call is gone counts as no
    // selection.
    return hbTapiLine1->hasCall(call) ? call : nullptr;
}

// The selected call's state as the line names it, with the time since it was connected.
CallProgress TFLinkTapi::callProgress() const {
    const ThbTapiCall* c = SelectedCall();
    // No call and an idle call both give an empty progress. For a call not yet connected the state
    // text comes with -1 seconds.
    if (!c || c->state() == Idle)
        return {};
    return {c->stateText(), connectedSeconds(*c)};
}

// Ended calls stay on the line until they are freed; they no longer count.
bool TFLinkTapi::hasCalls() const {
    for (int i = 0; i < hbTapiLine1->callCount(); ++i) {
        const quint32 state = hbTapiLine1->call(i)->state();
        if (state != Idle && state != Disconnected)
            return true;
    }
    return false;
}

ThbTapiCall* TFLinkTapi::SelectNewestCall() {
    if (hbTapiLine1->callCount() < 2)
        return nullptr;
    // The newest call is taken to be the last row, which relies on RefreshCallList keeping the
    // line's order. The count above comes from the line but the row from the list, so the row can
    // be missing.
    QTreeWidgetItem* last = LVTapi->topLevelItem(LVTapi->topLevelItemCount() - 1);
    if (last) {
        LVTapi->clearSelection();
        last->setSelected(true);
        LVTapi->setCurrentItem(last);
    }
    return SelectedCall();
}

void TFLinkTapi::updateActions() {
    ThbTapiCall* c = SelectedCall();
    // Typed text enables the call action even without a call, because CallActionExecute can then
    // place a new one.
    const bool dialText = dialField() && !dialField()->text().isEmpty();
    action(QStringLiteral("CallAction"))
        ->setEnabled(dialText || (c && (c->isOffering() || c->active() || c->isHeld())));
    QAction* hangUp = action(QStringLiteral("HangUpAction"));
    if (!c)
        hangUp->setEnabled(false);
    else if (c->active() || c->isOffering() || c->isHeld() || c->isDialing())
        hangUp->setEnabled(true);
    // In any other state hang-up keeps its last enabling (it stays on while ringing back).
    QAction* hold = action(QStringLiteral("HoldAction"));
    hold->setEnabled(c && (c->active() || c->isHeld()));
    hold->setChecked(c && c->isHeld());
    if (c && c->active())
        hold->setToolTip(QStringLiteral("Halten"));
    else if (c && c->isHeld())
        hold->setToolTip(QStringLiteral("Halten deaktivieren"));
    action(QStringLiteral("PickupAction"))->setEnabled(!c);
    QAction* forward = action(QStringLiteral("CallForwardAction"));
    forward->setEnabled(!c);
    // The caption is renewed only while no call is selected; during a call the action is disabled
    // and keeps its text.
    if (!c)
        forward->setText(forwardCaption());
    action(QStringLiteral("TransferAction"))->setEnabled(c && c->active());
    QAction* conference = action(QStringLiteral("ConferenceAction"));
    conference->setEnabled(c && c->active());
    if (c && c->active())
        conference->setToolTip(c->conferenceCall() ? QStringLiteral("Konferenz beenden")
                                                   : QStringLiteral("Konferenz"));
    // Tones need an active call. An open keypad closes once the selected call is no longer active,
    // for example when it is put on hold; with no call selected it is left as it is.
    const bool keypad = c && c->active();
    action(QStringLiteral("KeypadAction"))->setEnabled(keypad);
    if (c && !keypad && DFKeypad)
        DFKeypad->close();
}

void TFLinkTapi::CallActionExecute() {
    ThbTapiCall* c = SelectedCall();
    QLineEdit* field = dialField();
    const QString typed = field ? field->text() : QString();
    if (c && (c->isIncoming() || c->isOffering())) {
        c->answer();
    } else if (c) {
        // Dial into the call as typed (digits after a dial tone, or tones).
        QString number = typed;
        if (number.isEmpty())
            number = prompter()
                         .inputText(QStringLiteral("Wähle"), QStringLiteral("Rufnummer:"), {})
                         .value_or(QString());
        if (!number.isEmpty())
            c->dial(number);
    } else if (typed.isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Keine wählbare Nummer gefunden!"));
    } else {
        const QString dial = typedDialForm(typed);
        if (dial.isEmpty())
            return;
        hbTapiLine1->makeCall(dial);
        field->clear();
    }
}

// First the group; a refusal asks for the extension whose call to take.
void TFLinkTapi::PickupActionExecute() {
    try {
        hbTapiLine1->pickup(0, QString(), QStringLiteral("0"));
    } catch (const EhbTapiError&) {
        // Without an answer there is no second attempt. A refusal of the second pickup is not
        // caught here and reaches the guarded() around the action.
        const auto extension = prompter().inputText(QStringLiteral("Ruf heranholen"),
                                                    QStringLiteral("Nebenstelle: "), QString());
        if (extension)
            hbTapiLine1->pickup(0, *extension, QStringLiteral("0"));
    }
}

// In a conference: leave it. With one call: the conference dialog calls the second party.
// With two: join the selected call with the other one.
void TFLinkTapi::ConferenceActionExecute() {
    ThbTapiCall* c = SelectedCall();
    if (!c)
        return;
    if (c->conferenceCall()) {
        try {
            c->removeFromConference();
        } catch (const EhbTapiError& refusal) {
            error(refusal.message());
        }
    } else if (LVTapi->topLevelItemCount() < 2) {
        showCentred(new TDFTapiKonferenz(*this, settings().tapiConferenceMode(), c), *this);
    } else {
        try {
            c->completeTransfer(true);
        } catch (const EhbTapiError&) {
            error(QStringLiteral("Konferenz fehlgeschlagen!"));
        }
    }
}

void TFLinkTapi::SBtnWahlClick(QAbstractButton* button) {
    ThbTapiCall* c = SelectedCall();
    // The keypad can still be open when the call has changed state, so the call is checked again
    // for each key.
    if (c && c->active() && button)
        guarded([&] { c->generateDigits(button->text(), 100); });
}

} // namespace qvn
