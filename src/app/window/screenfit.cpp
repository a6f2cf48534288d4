// The window placed on its screen, scrolling its content where the screen is too small.

#include "app/window/screenfit.h"

#include <QFrame>
#include <QMainWindow>
#include <QScrollArea>

#include <algorithm>

namespace {
// One axis: the start and length of the window on the area's start and length.
std::pair<int, int> PlaceOnAxis(int length, int areaStart, int areaLength) {
    const int placed = std::min(length, areaLength);
    return {areaStart + (areaLength - placed) / 2, placed};
}
} // namespace

QRect PlaceWindow(const QRect &wanted, const QRect &available) {
    if (available.contains(wanted) || available.isEmpty())
        return wanted;
    const auto [x, width] = PlaceOnAxis(wanted.width(), available.x(), available.width());
    const auto [y, height] = PlaceOnAxis(wanted.height(), available.y(), available.height());
    return {x, y, width, height};
}

QRect FitWindowToScreen(QMainWindow &window, const QPoint &wantedFramePos, const QRect &available) {
    const QSize full = window.size();
    const QSize frame(kAssumedFrame.left() + kAssumedFrame.right(),
                      kAssumedFrame.top() + kAssumedFrame.bottom());
    const QRect placed = PlaceWindow(QRect(wantedFramePos, full + frame), available);
    const QSize inner = placed.size() - frame;
    if (inner != full && window.centralWidget() &&
        !qobject_cast<QScrollArea *>(window.centralWidget())) {
        auto *scroll = new QScrollArea(&window);
        scroll->setObjectName(QStringLiteral("MainFormScrollArea"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(window.takeCentralWidget());
        window.setCentralWidget(scroll);
        window.setFixedSize(inner);
    }
    window.move(placed.topLeft());
    return placed;
}
