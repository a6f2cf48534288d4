/*
 * Draws a checkable padlock button whose look follows its checked state: a closed dark shackle and
 * filled body when checked, a lifted open shackle and white body when not. Everything is scaled
 * from the widget's width and height, so it draws at any size, with a 16×16 hint.
 */
#include "app/widgets/locktoggle.h"

#include <QPainter>
#include <QPainterPath>

TLockToggle::TLockToggle(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize TLockToggle::sizeHint() const {
    return {16, 16};
}

void TLockToggle::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool locked = isChecked();
    const qreal w = width(), h = height();
    // Grey when disabled overrides the locked colour, so a disabled locked row looks the same as a
    // disabled open one.
    const QColor ink = !isEnabled() ? QColor(170, 170, 170)
                       : locked     ? QColor(150, 30, 30)
                                    : QColor(150, 150, 150);
    // The body, the lower half and a little more.
    const QRectF body(w * 0.18, h * 0.45, w * 0.64, h * 0.48);
    // The shackle: closed over the body, or swung open to the right.
    QPainterPath shackle;
    const qreal left = w * 0.3, right = w * 0.7, top = h * 0.1;
    // When open, the whole shackle is raised by 12% of the height; at 16 px that is about 1.9 px.
    const qreal lift = locked ? 0 : h * 0.12;
    shackle.moveTo(left, body.top() - lift);
    shackle.lineTo(left, h * 0.3 - lift);
    // A half circle of diameter 0.4 times the width, from the left leg's top over the crown to the
    // right leg's top, turning clockwise from the 180° point.
    shackle.arcTo(QRectF(left, top - lift, right - left, (right - left)), 180, -180);
    // The right leg reaches the body only when locked; when open it stops at the arc's end and
    // hangs free.
    shackle.lineTo(right, locked ? body.top() : h * 0.3 - lift);
    // The pen widens with the widget but never below 1.5 px; at 16 px it is about 1.8 px.
    p.setPen(QPen(ink, std::max<qreal>(1.5, w / 9)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.setPen(QPen(ink, 1));
    p.setBrush(locked ? ink : QColor(255, 255, 255));
    p.drawRoundedRect(body, 1.5, 1.5);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
