/*
 * Draws a piano keyboard and turns mouse and focused computer-key input into signals. TPianoKeys
 * maps between semitones and rectangles: KeyRect places each key from its white-key slot, KeyAt
 * reverses that for the mouse, and paintEvent draws from the same rectangles. mouseKey_ remembers
 * the key under the pressed mouse so a drag reports only changes of key. Focus loss, hiding and
 * disabling all emit NotesToEnd, because the matching release events may never arrive.
 * TKeyboardStrip only builds and lays out the controls around the keys.
 */
#include "app/widgets/keyboardstrip.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "synth/keyboardnotes.h"

namespace {

// Seven white keys per octave; the minimum width gives each white key at least 12 px.
constexpr int kWhiteKeys = 7 * tw::kKeyboardOctaves;
// The place of each note of an octave among the white keys; a black key sits on the border
// after the white key of its place.
constexpr int kWhitePlace[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
// Fill colours for held keys, lighter for white and darker for black, so a held key stays readable
// on either.
const QColor kHeldWhite(170, 200, 240);
const QColor kHeldBlack(40, 90, 170);
const QColor kFocusFrame(31, 95, 168);

// The computer key of a key event: an upper-case letter, or 0 for anything else and for keys
// pressed with Ctrl, Alt or Meta (those are the window's shortcuts).
char LetterOf(const QKeyEvent *event) {
    // Modified letters are refused so that Ctrl+letter and similar combinations still reach the
    // window's shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (event->key() < Qt::Key_A || event->key() > Qt::Key_Z)
        return 0;
    return static_cast<char>('A' + (event->key() - Qt::Key_A));
}

// True only for letters that play a semitone or shift the octave; 0 from LetterOf is always false.
bool IsPlayingOrShiftKey(char letter) {
    return letter &&
           (tw::ComputerKeySemitone(letter) >= 0 || tw::ComputerKeyOctaveShift(letter) != 0);
}

} // namespace

TPianoKeys::TPianoKeys(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KeyboardKeys"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Keyboard"));
    setAccessibleDescription(QStringLiteral(
        "Click or drag to play; with the focus here the keys A W S E D F T G Y H U J K play "
        "an octave, Z and X shift it"));
    setToolTip(accessibleDescription());
    setMinimumSize(kWhiteKeys * 12, 60);
}

void TPianoKeys::SetFirstNote(int note) {
    if (note == firstNote_)
        return;
    firstNote_ = note;
    update();
}

void TPianoKeys::SetHeld(const std::vector<int> &semitones) {
    if (semitones == held_)
        return;
    held_ = semitones;
    update();
}

double TPianoKeys::WhiteWidth() const {
    // One pixel is kept back so the right border of the last white key stays inside the widget; a
    // width of 253 with 21 white keys gives 12 px per key.
    return (width() - 1) / double(kWhiteKeys);
}

double TPianoKeys::BlackHeight() const {
    // Black keys cover the top 62% of the key height.
    return (height() - 1) * 0.62;
}

QRectF TPianoKeys::KeyRect(int semitone) const {
    if (semitone < 0 || semitone >= tw::kKeyboardKeys)
        return {};
    const double white = WhiteWidth();
    // The white slot is 7 per octave plus the slot from kWhitePlace; for semitone 13, 7 +
    // kWhitePlace[1] = 7, and for semitone 16, 7 + 2 = 9.
    const int place = 7 * (semitone / 12) + kWhitePlace[semitone % 12];
    if (!tw::IsBlackKey(semitone))
        return QRectF(place * white, 0, white, height() - 1);
    // A black key is 60% as wide as a white key and centred on the border after its slot, so
    // semitone 13 is centred at 8 white widths.
    const double black = white * 0.6;
    return QRectF((place + 1) * white - black / 2, 0, black, BlackHeight());
}

int TPianoKeys::KeyAt(const QPointF &point) const {
    // Black keys are tested first because their rectangles overlap the white keys under them.
    for (int s = 0; s < tw::kKeyboardKeys; ++s)
        if (tw::IsBlackKey(s) && KeyRect(s).contains(point))
            return s;
    for (int s = 0; s < tw::kKeyboardKeys; ++s)
        if (!tw::IsBlackKey(s) && KeyRect(s).contains(point))
            return s;
    return -1;
}

int TPianoKeys::VelocityAt(const QPointF &point, int semitone) const {
    // The click's height is measured from the top of the widget against the full height of this
    // key's rectangle.
    return tw::VelocityFromHeight(point.y(), KeyRect(semitone).height());
}

void TPianoKeys::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Linear search; held_ holds only the few keys currently down.
    const auto held = [&](int s) {
        return std::find(held_.begin(), held_.end(), s) != held_.end();
    };
    QFont font = this->font();
    font.setPointSize(7);
    painter.setFont(font);
    for (int s = 0; s < tw::kKeyboardKeys; ++s) {
        if (tw::IsBlackKey(s))
            continue;
        const QRectF key = KeyRect(s);
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(held(s) ? kHeldWhite : QColor(Qt::white));
        painter.drawRect(key);
        // Only the C keys are labelled, with the note name of firstNote_ plus the semitone.
        if (s % 12 == 0) {
            painter.setPen(QColor(110, 110, 110));
            painter.drawText(key.adjusted(0, 0, 0, -3), Qt::AlignHCenter | Qt::AlignBottom,
                             QString::fromStdString(tw::NoteName(firstNote_ + s)));
        }
    }
    // Black keys are drawn in a second pass so they are painted over the white keys they overlap.
    for (int s = 0; s < tw::kKeyboardKeys; ++s) {
        if (!tw::IsBlackKey(s))
            continue;
        painter.setPen(QColor(20, 20, 20));
        painter.setBrush(held(s) ? kHeldBlack : QColor(30, 30, 30));
        painter.drawRoundedRect(KeyRect(s), 1.5, 1.5);
    }
    // The computer's keys play while the keys have the focus: the frame says so.
    if (hasFocus()) {
        painter.setPen(QPen(kFocusFrame, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2 px pen is not clipped at the widget's edge.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TPianoKeys::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A click gives the keys the focus, so the computer keys can play straight away.
    setFocus(Qt::MouseFocusReason);
    mouseKey_ = KeyAt(event->position());
    if (mouseKey_ >= 0)
        emit MousePressed(mouseKey_, VelocityAt(event->position(), mouseKey_));
}

void TPianoKeys::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int key = KeyAt(event->position());
    // A drag within one key, or across gaps outside any key, emits nothing.
    if (key == mouseKey_)
        return;
    mouseKey_ = key;
    // Sliding from one key onto another emits a new press with no release before it; leaving the
    // keys emits a release.
    if (key >= 0)
        emit MousePressed(key, VelocityAt(event->position(), key));
    else
        emit MouseReleased();
}

void TPianoKeys::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // A release is emitted even if the press started outside every key.
    mouseKey_ = -1;
    emit MouseReleased();
}

bool TPianoKeys::event(QEvent *event) {
    // The playing keys belong to the keys while they have the focus, whatever shortcut may use
    // the same key elsewhere.
    if (event->type() == QEvent::ShortcutOverride &&
        IsPlayingOrShiftKey(LetterOf(static_cast<QKeyEvent *>(event)))) {
        // Accepting the override makes Qt deliver the letter as a key press here instead of firing
        // a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TPianoKeys::keyPressEvent(QKeyEvent *event) {
    const char letter = LetterOf(event);
    if (!IsPlayingOrShiftKey(letter))
        return QWidget::keyPressEvent(event);
    // Repeats are accepted too, so they do not travel on to the parent.
    event->accept();
    // A held computer key yields exactly one press signal.
    if (event->isAutoRepeat())
        return;
    // An octave-shift letter never also plays a note.
    if (const int shift = tw::ComputerKeyOctaveShift(letter); shift != 0)
        emit OctaveShiftAsked(shift);
    else
        emit ComputerKeyPressed(event->key(), tw::ComputerKeySemitone(letter));
}

void TPianoKeys::keyReleaseEvent(QKeyEvent *event) {
    const char letter = LetterOf(event);
    if (!IsPlayingOrShiftKey(letter))
        return QWidget::keyReleaseEvent(event);
    event->accept();
    // Only playing letters report a release, keyed by the same Qt key code their press carried;
    // shift letters have none.
    if (!event->isAutoRepeat() && tw::ComputerKeySemitone(letter) >= 0)
        emit ComputerKeyReleased(event->key());
}

void TPianoKeys::focusOutEvent(QFocusEvent *event) {
    mouseKey_ = -1;
    // Release events for keys already held will not come here once the focus has gone, so every
    // note is ended now.
    emit NotesToEnd();
    QWidget::focusOutEvent(event);
    // Repaints to remove the focus frame.
    update();
}

void TPianoKeys::hideEvent(QHideEvent *event) {
    mouseKey_ = -1;
    emit NotesToEnd();
    QWidget::hideEvent(event);
}

void TPianoKeys::changeEvent(QEvent *event) {
    // Only a change to disabled ends the notes; enabling again needs nothing.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        mouseKey_ = -1;
        emit NotesToEnd();
    }
    QWidget::changeEvent(event);
}

TKeyboardStrip::TKeyboardStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KeyboardStrip"));
    setFixedHeight(kStripHeight);

    ButtonOctaveDown = new QPushButton(QStringLiteral("Octave \u2212"), this);
    ButtonOctaveDown->setObjectName(QStringLiteral("ButtonKeyboardOctaveDown"));
    ButtonOctaveDown->setToolTip(QStringLiteral("One octave down (Z)"));
    ButtonOctaveUp = new QPushButton(QStringLiteral("Octave +"), this);
    ButtonOctaveUp->setObjectName(QStringLiteral("ButtonKeyboardOctaveUp"));
    ButtonOctaveUp->setToolTip(QStringLiteral("One octave up (X)"));
    for (QPushButton *button : {ButtonOctaveDown, ButtonOctaveUp}) {
        button->setAutoDefault(false);
        // A click on a button leaves the focus with the keys, so the computer's keys go on
        // playing.
        button->setFocusPolicy(Qt::NoFocus);
    }
    LabelKeyboardRange = new QLabel(this);
    LabelKeyboardRange->setObjectName(QStringLiteral("LabelKeyboardRange"));
    LabelKeyboardRange->setAlignment(Qt::AlignCenter);
    LabelVelocity = new QLabel(QStringLiteral("Velocity"), this);
    LabelVelocity->setObjectName(QStringLiteral("LabelKeyboardVelocity"));
    SpinEdit_KeyboardVelocity = new QSpinBox(this);
    SpinEdit_KeyboardVelocity->setObjectName(QStringLiteral("SpinEdit_KeyboardVelocity"));
    SpinEdit_KeyboardVelocity->setRange(0, 127);
    // At the minimum value 0 the box shows "by height" instead of the number.
    SpinEdit_KeyboardVelocity->setSpecialValueText(QStringLiteral("by height"));
    SpinEdit_KeyboardVelocity->setValue(0);
    SpinEdit_KeyboardVelocity->setAccessibleName(QStringLiteral("Keyboard velocity"));
    SpinEdit_KeyboardVelocity->setToolTip(
        QStringLiteral("\"by height\": a click lower on a key plays louder"));
    LabelVelocity->setBuddy(SpinEdit_KeyboardVelocity);
    Keys = new TPianoKeys(this);

    auto *octaves = new QHBoxLayout;
    octaves->addWidget(ButtonOctaveDown);
    octaves->addWidget(ButtonOctaveUp);
    auto *velocity = new QHBoxLayout;
    velocity->addWidget(LabelVelocity);
    velocity->addWidget(SpinEdit_KeyboardVelocity, 1);
    auto *controls = new QVBoxLayout;
    controls->addLayout(octaves);
    controls->addWidget(LabelKeyboardRange);
    controls->addLayout(velocity);
    auto *strip = new QHBoxLayout(this);
    strip->setContentsMargins(6, 4, 6, 4);
    strip->addLayout(controls);
    // Only the keys stretch; the controls column keeps its natural width.
    strip->addWidget(Keys, 1);
}
