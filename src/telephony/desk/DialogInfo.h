#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

// One dialog of a dialog-info document (the dialog event package): a call at the watched
// extension as the telephone system reports it.
struct DialogInfoDialog {
    enum class State { Trying, Proceeding, Early, Confirmed, Terminated };
    QString id;
    QString callId;
    // The watched extension was called (direction "recipient"); else it called out.
    bool incoming = false;
    State state = State::Trying;
    // The other party: its address (the user part of a SIP URI) and display name.
    QString remoteNumber;
    QString remoteName;
};

// A dialog-info document: the full list of the extension's dialogs, or a partial update.
struct DialogInfo {
    quint32 version = 0;
    bool full = true;
    QString entity;
    QList<DialogInfoDialog> dialogs;
};

// Bounds for what another machine may send: larger or deeper documents, or more dialogs, are
// refused as a whole.
struct DialogInfoLimits {
    static constexpr qsizetype MaxBytes = 64 * 1024;
    static constexpr int MaxDialogs = 64;
    static constexpr int MaxDepth = 16;
    static constexpr qsizetype MaxTextLength = 512;
};

// Reads a NOTIFY body of type application/dialog-info+xml. A document with a DTD (and so any
// entity of its own), one beyond the limits, one not well formed or without the dialog-info
// root, and one with an unknown dialog state is refused (nothing).
std::optional<DialogInfo> parseDialogInfo(const QByteArray& body);

// The number of a SIP or tel URI ("sip:201@pbx" → "201", "tel:+4930123" → "+4930123").
QString uriNumber(const QString& uri);

} // namespace qvn
