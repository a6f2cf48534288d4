/*
 * Keeps a column of check boxes in a titled group, held in boxes_ in item order so that an item's
 * index is its place in that vector and in the layout. SetItems deletes and rebuilds every box,
 * while UpdateItems reuses the present boxes with their ticks and adds boxes only for new items.
 * Both create boxes through AddItem, which ties each box's click to ItemClick with the index fixed
 * at creation. Checked, SetChecked and ItemBox all pass through ItemBox's range check.
 */
#include "app/widgets/checkgroup.h"

#include <QCheckBox>
#include <QVBoxLayout>

TCheckGroup::TCheckGroup(QWidget *parent) : QGroupBox(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(8, 4, 8, 4);
    layout_->setSpacing(0);
}

void TCheckGroup::SetItems(const QStringList &items) {
    for (QCheckBox *box : boxes_)
        delete box;
    boxes_.clear();
    for (const QString &item : items)
        AddItem(item);
}

void TCheckGroup::UpdateItems(const QStringList &items) {
    for (int i = 0; i < Count(); ++i) {
        QCheckBox *box = boxes_[static_cast<size_t>(i)];
        // A box past the end of the new list gets an empty text and is hidden but kept: with 3
        // boxes and 2 items, box 2 hides.
        const QString text = i < items.size() ? items[i] : QString();
        box->setText(text);
        box->setVisible(!text.isEmpty());
    }
    for (int i = Count(); i < items.size(); ++i)
        AddItem(items[i]);
}

void TCheckGroup::AddItem(const QString &text) {
    const int i = Count();
    auto *box = new QCheckBox(text, this);
    box->setObjectName(QStringLiteral("%1_Item%2").arg(objectName()).arg(i));
    // clicked fires on user input only, after the tick has changed.
    connect(box, &QCheckBox::clicked, this, [this, i] { emit ItemClick(i); });
    layout_->addWidget(box, 1);
    boxes_.push_back(box);
    // A box added to a group on screen must be shown by itself; one added before the group is
    // shown appears with it.
    if (text.isEmpty())
        box->hide();
    else if (isVisible())
        box->show();
}

QStringList TCheckGroup::Items() const {
    QStringList items;
    for (const QCheckBox *box : boxes_)
        items << box->text();
    return items;
}

bool TCheckGroup::Checked(int index) const {
    const QCheckBox *box = ItemBox(index);
    return box && box->isChecked();
}

void TCheckGroup::SetChecked(int index, bool checked) {
    if (QCheckBox *box = ItemBox(index))
        box->setChecked(checked);
}

QCheckBox *TCheckGroup::ItemBox(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return boxes_[static_cast<size_t>(index)];
}
