/*
 * Implements a slider whose real-valued position_ sits beside QAbstractSlider's integer value.
 * SetPosition clamps, pushes the rounded value into the base class under syncing_ and emits
 * OnChange. sliderChange handles the opposite direction, moving position_ when the base class's
 * range or value changes. The geometry helpers (knob size, track ends, position to x and back) are
 * shared by painting and the mouse handlers, so both always agree on where the knob is. A mouse
 * drag sets only whole values.
 */
#include "app/widgets/myecslider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

TMyECSlider::TMyECSlider(QWidget *parent) : QAbstractSlider(parent) {
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts from the base class's value so the two agree from construction.
    position_ = value();
}

int TMyECSlider::Value() const {
    // lround sends halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int>(std::lround(position_));
}

void TMyECSlider::SetPosition(double position) {
    // NaN would fail every comparison and pass through clamp, so it is dropped here.
    if (std::isnan(position))
        return;
    position = std::clamp(position, static_cast<double>(minimum()), static_cast<double>(maximum()));
    if (position == position_)
        return;
    position_ = position;
    // syncing_ makes the sliderChange that setValue triggers ignore it, so a fractional position_
    // is not replaced by its integer and OnChange is raised once, below.
    syncing_ = true;
    setValue(Value());
    syncing_ = false;
    update();
    emit OnChange(this);
}

void TMyECSlider::sliderChange(SliderChange change) {
    QAbstractSlider::sliderChange(change);
    if (syncing_)
        return;
    // If Max drops from 10 to 5 with Position 7.3, Position becomes 5 and OnChange fires; the base
    // class then bounds its value from 7 to 5, which already equals Value(), so no second OnChange
    // follows.
    if (change == SliderRangeChange) {
        // The base class bounds its own value right after this; Position follows the range here.
        const double clamped =
            std::clamp(position_, static_cast<double>(minimum()), static_cast<double>(maximum()));
        if (clamped != position_) {
            position_ = clamped;
            update();
            emit OnChange(this);
        }
    } else if (change == SliderValueChange) {
        // Keyboard, wheel, accessibility clients and setValue() move the integer value.
        if (value() != Value()) {
            // An outside change snaps Position to the integer: at 3.4, a Right key press that sets
            // value 4 gives Position 4.0.
            position_ = value();
            update();
            emit OnChange(this);
        }
    }
}

void TMyECSlider::SetGrooveWidth(int px) {
    // Each look setter enforces its own lower bound: the groove at least 1 px, the knob at least 4
    // px, the others at least 0.
    grooveWidth_ = std::max(1, px);
    update();
}
void TMyECSlider::SetIndent(int px) {
    indent_ = std::max(0, px);
    update();
}
void TMyECSlider::SetTickIndent(int px) {
    tickIndent_ = std::max(0, px);
    update();
}
void TMyECSlider::SetTickLength(int px) {
    tickLength_ = std::max(0, px);
    update();
}
void TMyECSlider::SetKnobHeight(int px) {
    knobHeight_ = std::max(4, px);
    update();
}

int TMyECSlider::EffectiveKnobHeight() const {
    // The knob is never taller than the widget and never below 4 px.
    return std::max(4, std::min(knobHeight_, height()));
}
int TMyECSlider::KnobWidth() const {
    // The width is about 11/17 of the height, rounded to nearest, with at least 7 px: a height of
    // 17 gives (187 + 8) / 17 = 11.
    return std::max(7, (EffectiveKnobHeight() * 11 + 8) / 17);
}
int TMyECSlider::TrackLeft() const {
    // The track is the range of the knob's centre, so the knob stays inside the indent at both
    // ends.
    return indent_ + KnobWidth() / 2;
}
int TMyECSlider::TrackRight() const {
    // Never left of TrackLeft, so a too-narrow widget gives a zero-length track instead of a
    // reversed one; width 300, indent 2 and knob 11 give 7..292.
    return std::max(TrackLeft(), width() - 1 - indent_ - KnobWidth() / 2);
}

int TMyECSlider::PositionToX(double position) const {
    const int span = maximum() - minimum();
    if (span <= 0)
        return TrackLeft();
    // Range 0..100 on track 7..292: position 50 gives t 0.5 and x = 7 + lround(142.5) = 150.
    const double t = (position - minimum()) / span;
    return TrackLeft() + static_cast<int>(std::lround(t * (TrackRight() - TrackLeft())));
}

double TMyECSlider::XToPosition(int x) const {
    const int track = TrackRight() - TrackLeft();
    if (track <= 0)
        return minimum();
    // x beyond either end of the track clamps to Min or Max.
    const double t = std::clamp(static_cast<double>(x - TrackLeft()) / track, 0.0, 1.0);
    return minimum() + t * (maximum() - minimum());
}

QRect TMyECSlider::KnobRect() const {
    const int kh = EffectiveKnobHeight();
    const int kw = KnobWidth();
    const int top = (height() - kh) / 2;
    // Centred on the position's x and vertically centred in the widget.
    return {PositionToX(position_) - kw / 2, top, kw, kh};
}

int TMyECSlider::TickStep() const {
    const int span = maximum() - minimum();
    if (span <= 0)
        return 1;
    const int track = TrackRight() - TrackLeft();
    static constexpr std::array<int, 8> steps{1, 2, 5, 10, 20, 25, 50, 100};
    // Takes the first step whose ticks are at least 6 px apart (track × step ≥ 6 × span): track
    // 285 and span 100 reject 1 and 2 and pick 5. If none fits, span leaves ticks only at the
    // ends.
    for (int step : steps)
        if (track * step >= 6 * span)
            return step;
    return span;
}

QSize TMyECSlider::sizeHint() const {
    return {300, 23};
}
QSize TMyECSlider::minimumSizeHint() const {
    return {KnobWidth() * 3, 12};
}

void TMyECSlider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour group follows enabled and window-active state, like Qt's own controls.
    const QPalette::ColorGroup group =
        !isEnabled() ? QPalette::Disabled
                     : (isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    const QPalette &pal = palette();

    const QRect knob = KnobRect();
    const double grooveCentre = knob.top() + knob.height() / 2.0;
    const int left = TrackLeft();
    const int right = TrackRight();

    // Ticks below the groove; the knob covers the ones next to it.
    const double tickTop = grooveCentre + grooveWidth_ / 2.0 + tickIndent_;
    const double tickBottom = std::min<double>(tickTop + tickLength_, height());
    if (tickLength_ > 0 && tickBottom > tickTop) {
        p.setPen(QPen(pal.color(group, QPalette::Mid), 1.0));
        const int step = TickStep();
        auto tick = [&](int v) {
            // The half pixel centres the 1 px line on a pixel so antialiasing keeps it sharp.
            const double x = PositionToX(v) + 0.5;
            p.drawLine(QPointF(x, tickTop), QPointF(x, tickBottom));
        };
        // Ticks on the multiples of the step, and at both ends unless a multiple lies too near.
        int first = minimum();
        // Rounds Min up to a multiple of the step; C++ remainders keep the sign, so Min -7 with
        // step 5 gives -5, and Min 7 gives 10.
        if (first % step != 0)
            first += (first > 0 ? step - first % step : -(first % step));
        int last = first;
        for (int v = first; v <= maximum(); v += step) {
            tick(v);
            last = v;
        }
        // An end tick is added only if the nearest multiple is at least 4 px away, so two ticks
        // never crowd together.
        if (PositionToX(first) - PositionToX(minimum()) >= 4 || first > maximum())
            tick(minimum());
        if (PositionToX(maximum()) - PositionToX(last) >= 4)
            tick(maximum());
    }

    // The groove, filled from the rest point (zero, or the lowest value) to the knob.
    const QRectF groove(left, grooveCentre - grooveWidth_ / 2.0, right - left, grooveWidth_);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(group, QPalette::Dark));
    p.drawRoundedRect(groove, grooveWidth_ / 2.0, grooveWidth_ / 2.0);
    // A range crossing zero fills from zero, so -50..50 at -20 fills leftward from the middle;
    // other ranges fill from Min.
    const int rest = (minimum() < 0 && maximum() > 0) ? 0 : minimum();
    const int x0 = PositionToX(rest);
    const int x1 = PositionToX(position_);
    if (x0 != x1) {
        p.setBrush(pal.color(group, QPalette::Highlight));
        p.drawRect(QRectF(std::min(x0, x1), groove.top(), std::abs(x1 - x0), groove.height()));
    }

    // The knob: a rounded block with a centre line, framed in the highlight while focused.
    const QRectF k = QRectF(knob).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(k.topLeft(), k.bottomLeft());
    fill.setColorAt(0.0, pal.color(group, QPalette::Light));
    fill.setColorAt(1.0, pal.color(group, QPalette::Button));
    p.setBrush(fill);
    p.setPen(QPen(hasFocus() ? pal.color(group, QPalette::Highlight)
                             : pal.color(group, QPalette::Shadow),
                  hasFocus() ? 1.5 : 1.0));
    p.drawRoundedRect(k, 2.0, 2.0);
    p.setPen(QPen(pal.color(group, QPalette::Mid), 1.0));
    const double cx = knob.left() + knob.width() / 2.0;
    p.drawLine(QPointF(cx, k.top() + 3), QPointF(cx, k.bottom() - 3));
}

void TMyECSlider::MoveTo(double position) {
    // Mouse input lands on whole values only; SetPosition itself accepts fractions.
    SetPosition(std::round(position));
}

void TMyECSlider::mousePressEvent(QMouseEvent *event) {
    // An empty range leaves nothing to drag, so the press is passed on.
    if (event->button() != Qt::LeftButton || maximum() == minimum()) {
        event->ignore();
        return;
    }
    event->accept();
    const int x = static_cast<int>(event->position().x());
    const QRect knob = KnobRect();
    // The knob's hit area is one pixel wider on each side for easier grabbing.
    if (knob.adjusted(-1, 0, 1, 0).contains(event->position().toPoint())) {
        // Keeps the offset between the cursor and the knob's centre so grabbing off-centre does
        // not make the knob jump.
        dragOffset_ = x - (knob.left() + knob.width() / 2);
    } else {
        // A click beside the knob takes it there at once.
        dragOffset_ = 0;
        MoveTo(XToPosition(x));
    }
    dragging_ = true;
    // setSliderDown lets the base class report the press and release as with any Qt slider.
    setSliderDown(true);
}

void TMyECSlider::mouseMoveEvent(QMouseEvent *event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    event->accept();
    // The stored offset is taken away so the knob keeps its place relative to the cursor
    // throughout the drag.
    MoveTo(XToPosition(static_cast<int>(event->position().x()) - dragOffset_));
}

void TMyECSlider::mouseReleaseEvent(QMouseEvent *event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Only a left-button release ends the drag, matching the button that started it.
    dragging_ = false;
    setSliderDown(false);
}
