#pragma once
// The 64 slots of a bank as an 8 x 8 grid, slot 0 at the top left and 8 in the second row:
// each cell shows the slot's number and its patch's name, and is marked where the slot holds
// another patch than the module's preset of that number. Patches dragged out of the
// collection's list drop onto a slot (the first onto it, the next onto the slots after it); a
// slot dragged onto another moves there. With the focus in the grid the arrow keys choose a
// slot, Delete empties it and Ctrl+Z undoes the last change (before the window's own Undo).
// The grid only shows and asks: its owner changes the bank and shows it again.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QMimeData;

// The collection keys (decimal, one a line) of patches dragged out of the collection's list.
inline constexpr const char *kPatchKeysMimeType = "application/x-tonewright-patch-keys";
// The slot (decimal) of a slot dragged within the grid.
inline constexpr const char *kBankSlotMimeType = "application/x-tonewright-bank-slot";

struct TBankGridSlot {
    bool filled = false;
    QString name;         // the patch's name; for an empty slot the text shown in grey
    bool differs = false; // holds another patch than the module's preset
};

class TBankGrid : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 8;
    static constexpr int kSlots = kColumns * kRows;

    explicit TBankGrid(QWidget *parent = nullptr);

    // The 64 slots shown (fewer are filled up with empty ones); the grid repaints.
    void SetSlots(const std::vector<TBankGridSlot> &cells);
    const std::vector<TBankGridSlot> &Slots() const { return slots_; }
    // A grid that takes no drops, starts no drag and asks no change (the module's record).
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }

    int CurrentSlot() const { return current_; }
    void SetCurrentSlot(int slot);
    QRect SlotRect(int slot) const;
    // The slot under a point of the grid; -1 outside every cell.
    int SlotAt(const QPoint &point) const;

    // What a drag of `slot` carries.
    static QMimeData *SlotMimeData(int slot);
    // The patch keys a drag carries, in its order; none for a drag of something else.
    static std::vector<int64_t> PatchKeys(const QMimeData *mime);
    // The slot a drag within the grid carries; -1 for any other drag.
    static int DraggedSlot(const QMimeData *mime);

  signals:
    void PatchesDropped(int slot, const std::vector<int64_t> &keys);
    void SlotMoved(int from, int to);
    void EmptyRequested(int slot);
    void UndoRequested();

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    bool Accepts(const QMimeData *mime) const;
    void Take(QDropEvent *event);
    void SetDropSlot(int slot);

    std::vector<TBankGridSlot> slots_ = std::vector<TBankGridSlot>(kSlots);
    bool readOnly_ = false;
    int current_ = 0;
    int dropSlot_ = -1; // the cell a drag is over
    QPoint pressedAt_;
    int pressedSlot_ = -1;
};
