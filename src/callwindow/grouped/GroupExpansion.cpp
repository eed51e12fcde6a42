/*
 * Expands the top-level rows of a tree view one by one; a view without a model stays unchanged.
 */
#include "callwindow/grouped/GroupExpansion.h"

#include <QAbstractItemModel>
#include <QTreeView>

namespace qvn {

void expandGroups(QTreeView& view) {
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    for (int group = 0; group < model->rowCount(); ++group)
        view.expand(model->index(group, 0));
}

} // namespace qvn
