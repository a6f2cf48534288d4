// The 8 x 8 grid of a bank's slots.

#include "app/widgets/bankgrid.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

namespace {

const QColor kFilledColour(Qt::white);
const QColor kEmptyColour(0xEE, 0xEE, 0xEE);
// A slot the module does not hold yet: what a send writes.
const QColor kDiffersColour(0xFF, 0xE2, 0xA8);
// The stripe down the left edge of a differing cell, drawn over kDiffersColour.
const QColor kDiffersMarkColour(0xE0, 0x8A, 0x00);

// Both event and keyPressEvent use this, so the key claimed from the window's shortcuts is the one
// the grid acts on.
bool IsUndo(const QKeyEvent *key) {
    return key->matches(QKeySequence::Undo);
}

bool IsEmptying(const QKeyEvent *key) {
    return key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace;
}

} // namespace

TBankGrid::TBankGrid(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAccessibleName(QStringLiteral("Slots of the bank"));
}

// Fewer cells are padded with default empty slots and more are cut, so slots_ always holds kSlots
// entries and every index 0..63 used by painting, keys and drags stays valid.
void TBankGrid::SetSlots(const std::vector<TBankGridSlot> &cells) {
    slots_ = cells;
    slots_.resize(kSlots);
    update();
}

// Drops are refused by the widget as well as by Accepts; readOnly_ also stops drags in
// mouseMoveEvent and the Undo and Delete requests.
void TBankGrid::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setAcceptDrops(!readOnly);
}

// Out-of-range slots are ignored, so a key step off the grid leaves the current slot as it is:
// Left from 0 gives -1, Down from 60 gives 68. Choosing the same slot again causes no repaint.
void TBankGrid::SetCurrentSlot(int slot) {
    if (slot < 0 || slot >= kSlots || slot == current_)
        return;
    current_ = slot;
    update();
}

// Multiplying before dividing makes the cells tile the whole width with no gap: at width 300
// column 0 spans x 0..37 and column 1 x 37..75, the leftover pixels spread over the cells.
QRect TBankGrid::SlotRect(int slot) const {
    const int column = slot % kColumns;
    const int row = slot / kColumns;
    const int x0 = width() * column / kColumns;
    const int x1 = width() * (column + 1) / kColumns;
    const int y0 = height() * row / kRows;
    const int y1 = height() * (row + 1) / kRows;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// An empty widget has an empty rect that contains no point, so the divisions below are never by a
// zero width or height, and the edge check keeps column and row below 8.
int TBankGrid::SlotAt(const QPoint &point) const {
    if (!rect().contains(point))
        return -1;
    const int column = point.x() * kColumns / width();
    const int row = point.y() * kRows / height();
    return row * kColumns + column;
}

// Slot 12 travels as the text "12" and is read back by DraggedSlot; the new object is handed to
// the QDrag in mouseMoveEvent.
QMimeData *TBankGrid::SlotMimeData(int slot) {
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kBankSlotMimeType), QByteArray::number(slot));
    return mime;
}

// Lines that are not numbers, and keys of zero or below, are skipped: "5\n\nx\n7" gives 5 and 7 in
// that order.
std::vector<int64_t> TBankGrid::PatchKeys(const QMimeData *mime) {
    std::vector<int64_t> keys;
    if (!mime || !mime->hasFormat(QString::fromLatin1(kPatchKeysMimeType)))
        return keys;
    const QByteArray data = mime->data(QString::fromLatin1(kPatchKeysMimeType));
    for (const QByteArray &line : data.split('\n')) {
        bool ok = false;
        const qlonglong key = line.trimmed().toLongLong(&ok);
        if (ok && key > 0)
            keys.push_back(key);
    }
    return keys;
}

// Anything but a whole slot number 0..63 reads as -1, as if the drag carried no slot.
int TBankGrid::DraggedSlot(const QMimeData *mime) {
    if (!mime || !mime->hasFormat(QString::fromLatin1(kBankSlotMimeType)))
        return -1;
    bool ok = false;
    const int slot = mime->data(QString::fromLatin1(kBankSlotMimeType)).toInt(&ok);
    return ok && slot >= 0 && slot < kSlots ? slot : -1;
}

// A drag counts when it carries at least one valid patch key or a valid slot; a read-only grid
// refuses every drag.
bool TBankGrid::Accepts(const QMimeData *mime) const {
    return !readOnly_ && (!PatchKeys(mime).empty() || DraggedSlot(mime) >= 0);
}

void TBankGrid::Take(QDropEvent *event) {
    // Patches dropped from the collection stay in its list: a copy, whatever was proposed.
    if (DraggedSlot(event->mimeData()) < 0 && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    // A slot moved within the grid keeps the proposed action, the move that mouseMoveEvent's exec
    // offers.
    event->acceptProposedAction();
}

// dragMoveEvent calls this at every pointer move, so the grid repaints only when the highlighted
// cell changes; -1 clears the highlight.
void TBankGrid::SetDropSlot(int slot) {
    if (slot == dropSlot_)
        return;
    dropSlot_ = slot;
    update();
}

bool TBankGrid::event(QEvent *event) {
    // Ctrl+Z and Delete belong to the grid while it has the focus, before the window's
    // shortcuts (Ctrl+Z is the sound's Undo elsewhere).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A read-only grid lets these keys pass on to the window's shortcuts.
        if (!readOnly_ && (IsUndo(key) || IsEmptying(key))) {
            event->accept();
            return true;
        }
    }
    // Tooltips are answered per cell; over no cell any shown tip is hidden and the event still
    // counts as handled. The tip is tied to the cell's rectangle, so it goes once the pointer
    // leaves that cell.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int slot = SlotAt(help->pos());
        if (slot < 0) {
            QToolTip::hideText();
            return true;
        }
        const TBankGridSlot &s = slots_[static_cast<size_t>(slot)];
        QString text = QStringLiteral("Slot %1: %2").arg(slot).arg(s.name);
        if (s.differs)
            text += QStringLiteral("\nThe module's preset %1 holds another patch").arg(slot);
        QToolTip::showText(help->globalPos(), text, this, SlotRect(slot));
        return true;
    }
    return QWidget::event(event);
}

void TBankGrid::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QFont base = font();
    QFont bold = base;
    bold.setBold(true);
    const QColor text = palette().color(QPalette::Text);
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int slot = 0; slot < kSlots; ++slot) {
        const TBankGridSlot &s = slots_[static_cast<size_t>(slot)];
        // Each cell is its SlotRect shrunk by one pixel, leaving a two-pixel gap between
        // neighbours; a differing slot gets the same fill whether filled or empty.
        const QRect cell = SlotRect(slot).adjusted(1, 1, -1, -1);
        painter.fillRect(cell, s.differs  ? kDiffersColour
                               : s.filled ? kFilledColour
                                          : kEmptyColour);
        if (s.differs)
            painter.fillRect(QRect(cell.left(), cell.top(), 4, cell.height()), kDiffersMarkColour);
        // The left margin leaves room for the 4-pixel stripe; the bold number sits at the top and
        // the name starts one line height plus 2 pixels below.
        const QRect inner = cell.adjusted(7, 3, -4, -3);
        painter.setPen(text);
        painter.setFont(bold);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QString::number(slot));
        painter.setFont(base);
        painter.setPen(s.filled ? text : grey);
        const QRect nameRect = inner.adjusted(0, painter.fontMetrics().height() + 2, 0, 0);
        // A name of words takes two lines; one without a space (an ID) is cut on the first.
        const int lines = s.name.contains(QLatin1Char(' ')) ? 2 : 1;
        // For two lines the width is twice the box less one average character, for the room lost
        // where the wrap breaks: a 90-pixel box with 6-pixel characters allows 174 pixels.
        const QString name = painter.fontMetrics().elidedText(
            s.name, Qt::ElideRight,
            nameRect.width() * lines - (lines - 1) * painter.fontMetrics().averageCharWidth());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name);
        const bool current = slot == current_;
        const bool dropTarget = slot == dropSlot_;
        // The frame is 2 pixels wide, inside the cell; a drop target takes the link colour even
        // when it is also the current cell, and the current cell's frame is dotted while the grid
        // lacks the focus.
        if (current || dropTarget) {
            QPen pen(dropTarget ? palette().color(QPalette::Link)
                                : palette().color(QPalette::Highlight));
            pen.setWidth(2);
            if (current && !hasFocus() && !dropTarget)
                pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
        } else {
            painter.setPen(palette().color(QPalette::Mid));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell);
        }
    }
}

void TBankGrid::mousePressEvent(QMouseEvent *event) {
    const int slot = SlotAt(event->position().toPoint());
    if (slot >= 0)
        SetCurrentSlot(slot);
    // A press of any button chooses the slot, but only a left press over a cell arms a drag,
    // remembering where it began.
    pressedSlot_ = event->button() == Qt::LeftButton ? slot : -1;
    pressedAt_ = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void TBankGrid::mouseMoveEvent(QMouseEvent *event) {
    // A drag needs the left button held and a move past the platform's start distance;
    // pressedSlot_ is cleared before the empty-slot check, so each press starts at most one drag.
    if (readOnly_ || pressedSlot_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    const int slot = pressedSlot_;
    pressedSlot_ = -1;
    if (!slots_[static_cast<size_t>(slot)].filled)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(SlotMimeData(slot));
    // The cell goes with the pointer, held where it was taken.
    const QRect cell = SlotRect(slot);
    drag->setPixmap(grab(cell));
    // The hot spot is the press point within the cell: a press 10 pixels into the cell keeps the
    // picture 10 pixels left of the pointer.
    drag->setHotSpot(pressedAt_ - cell.topLeft());
    // Only a move is offered; a drop back onto this grid arrives at dropEvent as a slot drag.
    drag->exec(Qt::MoveAction);
}

void TBankGrid::keyPressEvent(QKeyEvent *event) {
    if (IsUndo(event)) {
        if (!readOnly_)
            emit UndoRequested();
        return;
    }
    if (IsEmptying(event)) {
        // Delete on an empty slot asks nothing; the owner empties the slot and shows the bank
        // again.
        if (!readOnly_ && slots_[static_cast<size_t>(current_)].filled)
            emit EmptyRequested(current_);
        return;
    }
    // Steps run from the current slot: Left and Right carry on across row ends (Right from 7
    // reaches 8), while Up and Down move a whole row; other keys go on to QWidget.
    int slot = current_;
    switch (event->key()) {
    case Qt::Key_Left:
        slot -= 1;
        break;
    case Qt::Key_Right:
        slot += 1;
        break;
    case Qt::Key_Up:
        slot -= kColumns;
        break;
    case Qt::Key_Down:
        slot += kColumns;
        break;
    case Qt::Key_Home:
        slot = 0;
        break;
    case Qt::Key_End:
        slot = kSlots - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    SetCurrentSlot(slot);
}

void TBankGrid::dragEnterEvent(QDragEnterEvent *event) {
    // A drag not accepted on entering gets no move or drop events on this widget from Qt.
    if (!Accepts(event->mimeData()))
        return;
    Take(event);
    SetDropSlot(SlotAt(event->position().toPoint()));
}

void TBankGrid::dragMoveEvent(QDragMoveEvent *event) {
    const int slot = SlotAt(event->position().toPoint());
    // Each move is checked again, because a pointer can cross the outer pixels that lie in no
    // cell; refusing there also clears the highlight.
    if (!Accepts(event->mimeData()) || slot < 0) {
        event->ignore();
        SetDropSlot(-1);
        return;
    }
    Take(event);
    SetDropSlot(slot);
}

void TBankGrid::dragLeaveEvent(QDragLeaveEvent *) {
    SetDropSlot(-1);
}

void TBankGrid::dropEvent(QDropEvent *event) {
    // Cleared first, so the highlight goes even when the drop is refused.
    SetDropSlot(-1);
    const int slot = SlotAt(event->position().toPoint());
    if (!Accepts(event->mimeData()) || slot < 0)
        return;
    Take(event);
    SetCurrentSlot(slot);
    const int from = DraggedSlot(event->mimeData());
    if (from >= 0) {
        // A slot dropped back onto itself asks for nothing.
        if (from != slot)
            emit SlotMoved(from, slot);
        return;
    }
    emit PatchesDropped(slot, PatchKeys(event->mimeData()));
}
