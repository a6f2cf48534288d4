#pragma once
// The window on the screen it opens on: inside the screen's available area, and scrolling its
// content where the screen is smaller than the window.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QMainWindow;

// Where the window's frame goes, given where it is wanted (the remembered or designed place,
// the window's size plus its frame) and the available area of the screen: where it is wanted
// when it lies wholly inside the area, else centred in the area; on an axis where it is
// larger than the area it takes the area's extent (the content then scrolls).
QRect PlaceWindow(const QRect &wanted, const QRect &available);

// The frame a window is given before the window system has framed it (its title bar and
// borders are not known until then): a common desktop's, generous rather than short, so a
// window that fits with it fits with the real one.
inline constexpr QMargins kAssumedFrame{4, 32, 4, 4};

// Moves the window (of fixed size) to its place on a screen with this available area; where
// that place is smaller than the window, the window's content goes into a scroll area and the
// window takes the place's size. Returns the frame rectangle chosen.
QRect FitWindowToScreen(QMainWindow &window, const QPoint &wantedFramePos, const QRect &available);
