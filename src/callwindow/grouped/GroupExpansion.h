#pragma once

class QTreeView;

namespace qvn {

// Opens every group (top-level row) of `view`. Unlike QTreeView::expandAll, which keeps a
// persistent index for each row it lays out, this keeps one per group, so a list of many rows
// opens, resets and takes new rows without the view tracking each of them.
void expandGroups(QTreeView& view);

} // namespace qvn
