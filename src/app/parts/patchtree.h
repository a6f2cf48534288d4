#pragma once
// The patch tree: one node per RAM patch, shown on the File Management page and, moved there,
// on the ROM copy page. It owns the tree widget; the patch store sets the node texts, the
// transfer follows and moves the choice, the file page places it and hears its presses.

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QWidget;

struct TPatchTreeWidgets {
    QTreeWidget *TreeViewPatches = nullptr;
};

class TPatchTree : public QObject {
    Q_OBJECT

  public:
    explicit TPatchTree(TPatchTreeWidgets &widgets);

    // Binds the tree's selection and presses to the signals below, once the tree exists.
    void ConnectHandlers();

    // The tree's nodes, one per text, in place of the ones it had.
    void CreateNodes(const QStringList &texts);
    int NodeCount() const;
    // Node n says `text`; nothing happens for a node the tree does not have.
    void SetNodeText(int n, const QString &text);

    // The node chosen (the first one selected), -1 when none is.
    int ChosenNode() const;
    // Makes node n the current, chosen one; nothing happens for a node the tree does not have.
    void Choose(int n);
    // As Choose, but without node n nothing is chosen or current any more.
    void ChooseOrClear(int n);
    // Nothing stays selected; the current node stays.
    void ClearSelection();
    // Moves the choice to the next (+1) or previous (-1) node and shows it.
    void Step(int step);

    // The node under a point of the tree's view (invalid where there is none).
    QModelIndex IndexAt(const QPoint &at) const;
    // The tree's top left corner on the page it is shown on.
    QPoint Position() const;
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    // The background of a transfer that runs (info) or of none.
    void ShowInfoBackground(bool info);
    // Shows the tree on `page` at `topLeft`, `width` wide, keeping its height.
    void PlaceOn(QWidget *page, const QPoint &topLeft, int width, const QString &toolTip);

  signals:
    void SelectionChanged();
    // A mouse press in the tree's view, before the tree sees it; a right press is not handed
    // on to the tree, so it changes no selection.
    void Pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &at);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TPatchTreeWidgets &w_;
};
