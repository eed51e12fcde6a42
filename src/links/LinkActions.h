#pragma once

#include <QList>
#include <QString>

class QAction;
class QObject;

namespace qvn {

enum class LinkKind { Tapi, Stap, Sip, Desk };

// The device name the call window shows for a link ("TAPI", "STAP", "SIP", "uaCSTA").
QString linkKindName(LinkKind kind);
// The kind as control names carry it ("Tapi", "Stap", "Sip", "UaCsta": MemoTapi,
// CBDebugDeviceTapi).
QString linkKindControlName(LinkKind kind);

// The nine call-control actions with the captions, hints and images of `kind`, children of
// `owner`. They start disabled: a link enables the ones it handles in its update step. The
// image index is the action's "ImageIndex" property (the call window's button image lists).
QList<QAction*> createLinkActions(QObject* owner, LinkKind kind);

// The image index of the action named `name`, the same for every kind; -1 for another name.
int linkActionImage(const QString& name);

} // namespace qvn
