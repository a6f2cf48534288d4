/*
 * Pairs a read-only, one-row-at-a-time table over its own item model with a row of tool buttons
 * that step through it. TDBNavigator holds a plain pointer to the grid, set by SetGrid. Each
 * button click first moves the grid's current row through Move, using the grid's CurrentRow and
 * SetCurrentRow, and then emits Clicked. Receivers of Clicked therefore already see the new row.
 */
#include "app/widgets/romgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

TRomGrid::TRomGrid(QWidget *parent) : QTableView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setVisible(false);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex &index) { emit CellClick(index.row(), index.column()); });
}

int TRomGrid::CurrentRow() const {
    if (model_->rowCount() == 0)
        return -1;
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TRomGrid::SetCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    // The current column is kept. With no current index, column() is -1, so max turns it into 0.
    const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
    setCurrentIndex(index);
    scrollTo(index);
}

void TRomGrid::SetUpColumns(const std::vector<int> &widths) {
    for (size_t column = 0; column < widths.size(); ++column)
        setColumnWidth(static_cast<int>(column), widths[column]);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

namespace {
struct ButtonLook {
    const char *text;
    const char *hint;
};
// Entries follow the order of the Button enum, since the constructor looks them up by the enum's
// index. The hint also forms each object name, such as DBNavigator_First.
constexpr std::array<ButtonLook, TDBNavigator::ButtonCount> kLooks{{
    {"|\u25c0", "First"},
    {"\u25c0", "Prior"},
    {"\u25b6", "Next"},
    {"\u25b6|", "Last"},
    {"+", "Insert"},
    {"\u2212", "Delete"},
    {"\u25b2", "Edit"},
    {"\u2713", "Post"},
    {"\u2717", "Cancel"},
    {"\u21bb", "Refresh"},
}};
} // namespace

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *button = new QToolButton(this);
        button->setText(QString::fromUtf8(kLooks[i].text));
        button->setToolTip(QString::fromUtf8(kLooks[i].hint));
        button->setObjectName(
            QStringLiteral("DBNavigator_%1").arg(QString::fromUtf8(kLooks[i].hint)));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, i] {
            Move(static_cast<Button>(i));
            emit Clicked(static_cast<Button>(i));
        });
        layout->addWidget(button);
        buttons_[i] = button;
    }
}

void TDBNavigator::SetVisibleButtons(std::initializer_list<Button> buttons) {
    // Every button is hidden first, so the list passed in is the whole shown set.
    for (QToolButton *button : buttons_)
        button->setVisible(false);
    for (Button button : buttons)
        buttons_[button]->setVisible(true);
}

void TDBNavigator::Move(Button button) {
    if (!grid_ || grid_->RowCount() == 0)
        return;
    // With rows but no current row, row is -1: Prior gives max(0, -2) = 0 and Next gives min(count
    // - 1, 0) = 0, so both land on the first row. At row 0, Prior stays at 0.
    const int row = grid_->CurrentRow();
    switch (button) {
    case First:
        grid_->SetCurrentRow(0);
        break;
    case Prior:
        grid_->SetCurrentRow(std::max(0, row - 1));
        break;
    case Next:
        grid_->SetCurrentRow(std::min(grid_->RowCount() - 1, row + 1));
        break;
    case Last:
        grid_->SetCurrentRow(grid_->RowCount() - 1);
        break;
    default:
        break; // the table is read-only: edit buttons move nothing
    }
}
