#pragma once
// A titled group of check boxes in one column that share the group's height, one per item
// (the MIDI port lists). A click by the user on an item reports its index after its tick
// has changed; setting a tick by program reports nothing.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QCheckBox;
class QVBoxLayout;

class TCheckGroup : public QGroupBox {
    Q_OBJECT

  public:
    explicit TCheckGroup(QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    // Item by item: an item keeps its box and tick, an empty text hides the item (its index
    // stays), and items past the present ones are added unticked.
    void UpdateItems(const QStringList &items);
    QStringList Items() const;
    int Count() const { return static_cast<int>(boxes_.size()); }
    // false for an index outside the list.
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // The check box of an item (for clicks in tests); nullptr outside the list.
    QCheckBox *ItemBox(int index) const;

  signals:
    void ItemClick(int index);

  private:
    void AddItem(const QString &text);

    QVBoxLayout *layout_;
    std::vector<QCheckBox *> boxes_;
};
