/*
 * Keeps a point in 0..1 on both axes inside a square inset from the widget, and moves it from
 * mouse presses, left-button drags and arrow keys. Every path runs through MovePoint, which clamps
 * the point, repaints and emits PointMoved. The corner captions only decide how each corner is
 * drawn and labelled.
 */
#include "app/widgets/morphpad.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Space between the widget edge and the square, so the corner dots and the point are not clipped.
constexpr int kMargin = 10;
}

TMorphPad::TMorphPad(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Morph pad"));
}

void TMorphPad::MovePoint(double x, double y) {
    // Out-of-range input is clamped, not refused: a drag past the edge pins the point to that
    // edge.
    x_ = std::clamp(x, 0.0, 1.0);
    y_ = std::clamp(y, 0.0, 1.0);
    update();
    // Emitted even when clamping leaves the point unchanged, such as pressing Left at x 0.
    emit PointMoved(x_, y_);
}

void TMorphPad::SetCornerCaption(int corner, const QString &caption) {
    // Indices outside 0-3 are ignored.
    if (corner < 0 || corner >= static_cast<int>(captions_.size()))
        return;
    captions_[static_cast<size_t>(corner)] = caption;
    update();
}

QRectF TMorphPad::Square() const {
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void TMorphPad::MoveTo(const QPointF &at) {
    const QRectF square = Square();
    // A widget too small for the margins has no square, so the press is ignored rather than
    // divided by zero.
    if (square.width() <= 0 || square.height() <= 0)
        return;
    // In a 360×360 widget the square runs from 10 to 350, so a press at x 180 gives (180 - 10) /
    // 340 = 0.5.
    MovePoint((at.x() - square.left()) / square.width(), (at.y() - square.top()) / square.height());
}

void TMorphPad::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        MoveTo(event->position());
}

void TMorphPad::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton)
        MoveTo(event->position());
}

void TMorphPad::keyPressEvent(QKeyEvent *event) {
    // Each arrow press moves 0.05, so 20 presses cross the whole pad.
    constexpr double step = 0.05;
    switch (event->key()) {
    case Qt::Key_Left:
        MovePoint(x_ - step, y_);
        break;
    case Qt::Key_Right:
        MovePoint(x_ + step, y_);
        break;
    case Qt::Key_Up:
        MovePoint(x_, y_ - step);
        break;
    case Qt::Key_Down:
        MovePoint(x_, y_ + step);
        break;
    default:
        // Other keys go to QWidget so they can still reach the parent.
        QWidget::keyPressEvent(event);
    }
}

void TMorphPad::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square = Square();
    const QColor frame = isEnabled() ? QColor(0, 0, 128) : QColor(160, 160, 160);
    p.setPen(QPen(frame, 1));
    p.setBrush(QColor(255, 251, 240));
    p.drawRect(square);
    // A light grid: quarters of the way.
    p.setPen(QPen(QColor(220, 215, 200), 1, Qt::DotLine));
    for (int i = 1; i < 4; ++i) {
        const double f = i / 4.0;
        p.drawLine(QPointF(square.left() + f * square.width(), square.top()),
                   QPointF(square.left() + f * square.width(), square.bottom()));
        p.drawLine(QPointF(square.left(), square.top() + f * square.height()),
                   QPointF(square.right(), square.top() + f * square.height()));
    }
    // The order matches the caption indices: 0 top left, 1 top right, 2 bottom left, 3 bottom
    // right.
    const std::array<QPointF, 4> corners = {square.topLeft(), square.topRight(),
                                            square.bottomLeft(), square.bottomRight()};
    for (size_t c = 0; c < corners.size(); ++c) {
        const bool used = !captions_[c].isEmpty();
        p.setPen(Qt::NoPen);
        p.setBrush(used ? frame : QColor(200, 200, 200));
        p.drawEllipse(corners[c], 6, 6);
        if (!used)
            continue;
        p.setPen(frame);
        // Odd indices are on the right and indices 2 and 3 at the bottom, which sets the caption's
        // half of the square and its alignment.
        const bool right = c % 2 == 1, bottom = c >= 2;
        // Each caption gets half the square's width less 10 px and is elided to fit, so captions
        // of opposite corners cannot overlap.
        const QRectF box(right ? square.center().x() : square.left() + 10,
                         bottom ? square.bottom() - 24 : square.top() + 6, square.width() / 2 - 10,
                         18);
        p.drawText(box, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(captions_[c], Qt::ElideRight,
                                              static_cast<int>(box.width())));
    }
    // The point's position is mapped back from 0..1 with the same square as MoveTo, so drawing and
    // input agree.
    const QPointF point(square.left() + x_ * square.width(), square.top() + y_ * square.height());
    p.setPen(QPen(QColor(150, 30, 30), 2));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(point, 7, 7);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
