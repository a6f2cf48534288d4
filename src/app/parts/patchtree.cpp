// The patch tree's nodes, its choice and its place.

#include "app/parts/patchtree.h"

#include <QMouseEvent>
#include <QTreeWidget>

#include "app/widgets/infobackground.h"

TPatchTree::TPatchTree(TPatchTreeWidgets &widgets) : w_(widgets) {}

// The filter sits on the viewport because mouse presses are delivered there, not to the tree
// widget itself.
void TPatchTree::ConnectHandlers() {
    connect(w_.TreeViewPatches, &QTreeWidget::itemSelectionChanged, this,
            &TPatchTree::SelectionChanged);
    // The rename menu opens from the press itself, at its own place, with its own caption.
    w_.TreeViewPatches->setContextMenuPolicy(Qt::PreventContextMenu);
    w_.TreeViewPatches->viewport()->installEventFilter(this);
}

// Pressed is emitted before the tree handles the press. Returning true for the right button
// consumes it, so the tree's selection stays as it was. Other buttons carry on to the tree.
bool TPatchTree::eventFilter(QObject *, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    emit Pressed(press->button(), press->modifiers(), press->position().toPoint());
    return press->button() == Qt::RightButton;
}

// clear() deletes the old items; the tree takes ownership of each new one.
void TPatchTree::CreateNodes(const QStringList &texts) {
    w_.TreeViewPatches->clear();
    for (const QString &text : texts)
        w_.TreeViewPatches->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
}

int TPatchTree::NodeCount() const {
    return w_.TreeViewPatches->topLevelItemCount();
}

// topLevelItem gives null for an index out of range, so a bad n changes nothing.
void TPatchTree::SetNodeText(int n, const QString &text) {
    if (QTreeWidgetItem *node = w_.TreeViewPatches->topLevelItem(n))
        node->setText(0, text);
}

int TPatchTree::ChosenNode() const {
    const QList<QTreeWidgetItem *> selected = w_.TreeViewPatches->selectedItems();
    return selected.isEmpty() ? -1 : w_.TreeViewPatches->indexOfTopLevelItem(selected.front());
}

void TPatchTree::Choose(int n) {
    if (QTreeWidgetItem *node = n >= 0 ? w_.TreeViewPatches->topLevelItem(n) : nullptr)
        w_.TreeViewPatches->setCurrentItem(node);
}

// setCurrentItem(nullptr) also clears the current item, unlike Choose.
void TPatchTree::ChooseOrClear(int n) {
    QTreeWidgetItem *node = n >= 0 ? w_.TreeViewPatches->topLevelItem(n) : nullptr;
    if (!node)
        w_.TreeViewPatches->clearSelection();
    w_.TreeViewPatches->setCurrentItem(node);
}

void TPatchTree::ClearSelection() {
    w_.TreeViewPatches->clearSelection();
}

// Nothing moves while the tree is disabled or empty. With no node chosen, +1 starts at node 0 and
// -1 at the last node. There is no wrapping: with 64 nodes and node 63 chosen, +1 finds no node 64
// and returns.
void TPatchTree::Step(int step) {
    if (!w_.TreeViewPatches->isEnabled() || w_.TreeViewPatches->topLevelItemCount() == 0)
        return;
    const int chosen = ChosenNode();
    const int from =
        chosen < 0 ? (step > 0 ? -1 : w_.TreeViewPatches->topLevelItemCount()) : chosen;
    QTreeWidgetItem *next = w_.TreeViewPatches->topLevelItem(from + step);
    if (!next)
        return;
    w_.TreeViewPatches->setCurrentItem(next);
    w_.TreeViewPatches->scrollToItem(next);
}

QModelIndex TPatchTree::IndexAt(const QPoint &at) const {
    return w_.TreeViewPatches->indexAt(at);
}

QPoint TPatchTree::Position() const {
    return w_.TreeViewPatches->pos();
}

bool TPatchTree::IsEnabled() const {
    return w_.TreeViewPatches->isEnabled();
}

void TPatchTree::SetEnabled(bool enabled) {
    w_.TreeViewPatches->setEnabled(enabled);
}

void TPatchTree::ShowInfoBackground(bool info) {
    ShowInfoColour(*w_.TreeViewPatches, info);
}

// setParent leaves the widget hidden, so it is shown again at the end.
void TPatchTree::PlaceOn(QWidget *page, const QPoint &topLeft, int width, const QString &toolTip) {
    w_.TreeViewPatches->setParent(page);
    w_.TreeViewPatches->setGeometry(topLeft.x(), topLeft.y(), width, w_.TreeViewPatches->height());
    w_.TreeViewPatches->setToolTip(toolTip);
    w_.TreeViewPatches->show();
}
