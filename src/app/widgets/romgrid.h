#pragma once
// The ROM patch grid and its navigator bar: a read-only table of rows chosen one at a time,
// and a bar of buttons that move the current row (first, prior, next, last) plus the edit
// buttons of a table, which the program hides.

#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <array>

class QToolButton;

class TRomGrid : public QTableView {
    Q_OBJECT

  public:
    explicit TRomGrid(QWidget *parent = nullptr);

    QStandardItemModel *Model() const { return model_; }
    // The current row, 0-based; -1 while the grid is empty.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    int RowCount() const { return model_->rowCount(); }
    // Read-only, whole rows selected, with these column widths.
    void SetUpColumns(const std::vector<int> &widths);

  signals:
    void CellClick(int row, int column);

  private:
    QStandardItemModel *model_;
};

class TDBNavigator : public QWidget {
    Q_OBJECT

  public:
    enum Button {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        ButtonCount
    };

    explicit TDBNavigator(QWidget *parent = nullptr);

    void SetGrid(TRomGrid *grid) { grid_ = grid; }
    // Shows only the buttons named; the shown ones share the bar's width.
    void SetVisibleButtons(std::initializer_list<Button> buttons);
    QToolButton *ButtonOf(Button button) const { return buttons_[button]; }

  signals:
    void Clicked(Button button);

  private:
    void Move(Button button);

    TRomGrid *grid_ = nullptr;
    std::array<QToolButton *, ButtonCount> buttons_{};
};
