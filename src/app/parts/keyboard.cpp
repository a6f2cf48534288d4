// The on-screen keyboard strip and the notes it plays.

#include "app/parts/keyboard.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>

#include "app/parts/playback.h"
#include "app/widgets/keyboardstrip.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"

namespace {
// QSettings key that holds whether the strip was shown, restored by RestoreShown.
const QString kShownKey = QStringLiteral("view/keyboard");
// The mouse holds one key; each computer key is a source of its own.
constexpr int kMouseSource = -1;
} // namespace

// The dock has no title bar, cannot be moved or closed, and lives only at the bottom. It starts
// hidden; RestoreShown or the View menu shows it.
TKeyboard::TKeyboard(const TKeyboardParts &parts)
    : state_(parts.State), actions_(parts.Actions), dialogs_(parts.Dialogs),
      playback_(parts.Playback), window_(parts.Window), settings_(parts.Settings) {
    dock_ = new QDockWidget(&window_);
    dock_->setObjectName(QStringLiteral("KeyboardDock"));
    dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock_->setAllowedAreas(Qt::BottomDockWidgetArea);
    dock_->setTitleBarWidget(new QWidget(dock_));
    strip_ = new TKeyboardStrip(dock_);
    dock_->setWidget(strip_);
    window_.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    ShowHeldAndRange();
}

void TKeyboard::RestoreShown() {
    SetShown(settings_.value(kShownKey, false).toBool());
}

bool TKeyboard::Shown() const {
    return !dock_->isHidden();
}

// Syncing the action first re-enters SetShown through its toggled signal. The inner call does the
// resizing, and this call then returns at the Shown() check, so the window grows only once.
void TKeyboard::SetShown(bool shown) {
    if (actions_.Menu_View_Keyboard->isChecked() != shown)
        actions_.Menu_View_Keyboard->setChecked(shown);
    if (shown == Shown())
        return;
    settings_.setValue(kShownKey, shown);
    // A window that scrolls its content on a small screen keeps its size; the content scrolls
    // in what the strip leaves.
    const bool scrolls = qobject_cast<QScrollArea *>(window_.centralWidget()) != nullptr;
    const int change = shown ? TKeyboardStrip::kStripHeight : -TKeyboardStrip::kStripHeight;
    dock_->setVisible(shown);
    // Without a scroll area, the fixed window height grows or shrinks by exactly the strip's
    // height.
    if (!scrolls)
        window_.setFixedSize(window_.width(), window_.height() + change);
    if (shown)
        strip_->Keys->setFocus(Qt::OtherFocusReason);
}

void TKeyboard::ConnectHandlers() {
    ConnectGuarded(dialogs_, actions_.Menu_View_Keyboard, &QAction::toggled, this,
                   [this](bool shown) { SetShown(shown); });
    TPianoKeys *keys = strip_->Keys;
    ConnectGuarded(dialogs_, keys, &TPianoKeys::MousePressed, this,
                   [this](int semitone, int velocity) { Press(kMouseSource, semitone, velocity); });
    ConnectGuarded(dialogs_, keys, &TPianoKeys::MouseReleased, this,
                   [this] { Release(kMouseSource); });
    ConnectGuarded(dialogs_, keys, &TPianoKeys::ComputerKeyPressed, this,
                   [this](int key, int semitone) { Press(key, semitone, 0); });
    ConnectGuarded(dialogs_, keys, &TPianoKeys::ComputerKeyReleased, this,
                   [this](int key) { Release(key); });
    ConnectGuarded(dialogs_, keys, &TPianoKeys::OctaveShiftAsked, this,
                   [this](int octaves) { ShiftOctave(octaves); });
    ConnectGuarded(dialogs_, keys, &TPianoKeys::NotesToEnd, this, &TKeyboard::EndAllNotes);
    ConnectGuarded(dialogs_, strip_->ButtonOctaveDown, &QPushButton::clicked, this,
                   [this] { ShiftOctave(-1); });
    ConnectGuarded(dialogs_, strip_->ButtonOctaveUp, &QPushButton::clicked, this,
                   [this] { ShiftOctave(1); });
}

// A velocity of 0 in the spin box means automatic. With the box at 0, a mouse press with height
// velocity 90 plays at 90, and a computer key (passing 0) plays at TKeyboardStrip::kKeyVelocity.
// Channel and note offset are read from the editor state on every press.
void TKeyboard::Press(int source, int semitone, int velocityFromHeight) {
    int velocity = strip_->SpinEdit_KeyboardVelocity->value();
    if (velocity == 0)
        velocity = velocityFromHeight > 0 ? velocityFromHeight : TKeyboardStrip::kKeyVelocity;
    Send(notes_.Press(source, semitone, state_.MidiChannel, state_.NoteOffset,
                      static_cast<uint8_t>(velocity)));
}

void TKeyboard::Release(int source) {
    Send(notes_.Release(source));
}

void TKeyboard::EndAllNotes() {
    Send(notes_.ReleaseAll());
}

void TKeyboard::ShiftOctave(int octaves) {
    notes_.ShiftOctave(octaves);
    ShowHeldAndRange();
}

// An empty message list is not sent, but the display is still refreshed.
void TKeyboard::Send(const std::vector<tw::ShortMessage> &messages) {
    if (!messages.empty())
        playback_.SendNotes(messages);
    ShowHeldAndRange();
}

void TKeyboard::ShowHeldAndRange() {
    strip_->Keys->SetHeld(notes_.HeldSemitones());
    strip_->Keys->SetFirstNote(notes_.FirstNote());
    // Spans tw::kKeyboardKeys keys from the first note, so the label names the lowest and highest
    // keys on the strip.
    strip_->LabelKeyboardRange->setText(
        QString::fromStdString(tw::NoteName(notes_.FirstNote()) + " \u2013 " +
                               tw::NoteName(notes_.FirstNote() + tw::kKeyboardKeys - 1)));
    // The octave buttons go disabled at the first-note limits.
    strip_->ButtonOctaveDown->setEnabled(notes_.FirstNote() > tw::kKeyboardLowestFirstNote);
    strip_->ButtonOctaveUp->setEnabled(notes_.FirstNote() < tw::kKeyboardHighestFirstNote);
}

void TKeyboard::LockForTransfer(bool busy) {
    strip_->setEnabled(!busy);
}
