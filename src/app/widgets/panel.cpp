/*
 * Draws a framed area with an optional filled background, a bevel and a caption painted centred
 * inside the frame. AlignRight hooks the parent's resize events through eventFilter. Each time the
 * parent is resized, FollowParent puts the panel back at the parent's right edge at full height. A
 * width of zero or less leaves the geometry alone.
 */
#include "app/widgets/panel.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

TPanel::TPanel(QWidget *parent) : QFrame(parent) {
    SetBevel(Bevel::None);
}

void TPanel::SetCaption(const QString &caption) {
    caption_ = caption;
    setAccessibleName(caption);
    update();
}

void TPanel::SetColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // Without auto-fill, the Window colour set above is never painted behind the panel.
    setAutoFillBackground(true);
}

void TPanel::SetBevel(Bevel bevel) {
    switch (bevel) {
    case Bevel::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case Bevel::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case Bevel::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
    setLineWidth(1);
}

void TPanel::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // contentsRect excludes the frame drawn by QFrame::paintEvent just before, so the caption
    // never covers the bevel.
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

void TPanel::AlignRight(int width) {
    alignRightWidth_ = width;
    if (QWidget *parent = parentWidget()) {
        parent->installEventFilter(this);
        FollowParent();
    }
}

void TPanel::FillWith(QWidget *child) {
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(child);
}

bool TPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FollowParent();
    return QFrame::eventFilter(watched, event);
}

void TPanel::FollowParent() {
    const QWidget *parent = parentWidget();
    if (!parent || alignRightWidth_ <= 0)
        return;
    // Example: with a parent of 1000 x 660 and a width of 498, the panel goes to x 502, y 0, 498 x
    // 660.
    setGeometry(parent->width() - alignRightWidth_, 0, alignRightWidth_, parent->height());
}
