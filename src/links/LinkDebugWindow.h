#pragma once

#include "links/LinkActions.h"

#include <QWidget>

class QPlainTextEdit;

namespace qvn {

class DeviceLink;

// The debug log window of a link ("Link: TAPI"): a memo that appends the link's debug lines,
// with the context menu "&Löschen" (TAPI, SIP). It is freed with the link it listens to.
class LinkDebugWindow : public QWidget {
    Q_OBJECT
public:
    LinkDebugWindow(DeviceLink& link, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return m_memo; }

Q_SIGNALS:
    // The window was hidden (closed by the user or from the program): its box is unchecked.
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void addClearMenu();

    QPlainTextEdit* m_memo;
};

} // namespace qvn
