// The paced sender on a single-shot timer, its messages on every open output.

#include "app/parts/editbuffersender.h"

#include "app/dialogs/userdialogs.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "midi/mididevices.h"

TEditBufferSender::TEditBufferSender(TEditorState &state, const TPorts &ports,
                                     TUserDialogs &dialogs)
    : state_(state), ports_(ports), dialogs_(dialogs), clock_(std::chrono::steady_clock::now),
      sender_([this](const std::string &text) { SendText(text); }, clock_) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    ConnectGuarded(dialogs_, &timer_, &QTimer::timeout, this, &TEditBufferSender::Pump);
}

void TEditBufferSender::SetClock(tw::TParameterSender::Clock clock) {
    clock_ = std::move(clock);
    sender_ = tw::TParameterSender([this](const std::string &text) { SendText(text); }, clock_);
    timer_.stop();
}

void TEditBufferSender::Reset(const std::vector<uint8_t> &editBuffer) {
    timer_.stop();
    sender_.Reset(editBuffer, DeviceIndex(), state_.FamilyID, state_.MidiChannel);
}

void TEditBufferSender::StartFrom(const std::vector<uint8_t> &editorSound) {
    if (Idle())
        Reset(editorSound);
    else
        MoveTo(editorSound);
}

void TEditBufferSender::MoveTo(const std::vector<uint8_t> &sound) {
    sender_.MoveTo(sound);
    Pump();
}

void TEditBufferSender::SendText(const std::string &text) {
    ports_.ForEachOpenOutput([&](int port) {
        try {
            ports_.Out().SendSysExText(port, text);
        } catch (...) {
            // The other outputs still get the change.
            dialogs_.ShowMessage(QStringLiteral("EXCEPTION in TEditBufferSender.SendText()"));
        }
    });
}

void TEditBufferSender::Pump() {
    const bool waited = !Idle();
    sender_.Pump();
    Schedule();
    if (waited && Idle() && onIdle_)
        onIdle_();
}

void TEditBufferSender::Schedule() {
    const auto due = sender_.NextSendTime();
    if (!due) {
        timer_.stop();
        return;
    }
    // Whole milliseconds, rounded down: a timer that fires a little early finds nothing to
    // send and comes again at once, one that fires late leaves the cable idle.
    const auto wait = std::chrono::floor<std::chrono::milliseconds>(*due - clock_());
    timer_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count())));
}

int TEditBufferSender::DeviceIndex() const {
    return state_.DeviceIndex;
}
