// The paced sender on a single-shot timer, its messages on every open output.

#include <QComboBox>

#include "app/parts/editbuffersender.h"

#include "app/dialogs/userdialogs.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "midi/mididevices.h"

TEditBufferSender::TEditBufferSender(TEditorState &state, TTopStrip &top, TUserDialogs &dialogs)
    : state_(state), top_(top), dialogs_(dialogs), clock_(std::chrono::steady_clock::now),
      sender_([this](const std::string &text) { SendText(text); }, clock_) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Guard(dialogs_, [this] { Pump(); }); });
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
    tw::TMidiOutput &out = tw::MidiOutput();
    for (int port = 0; port < out.Count(); ++port) {
        if (!out.IsPortOpen(port))
            continue;
        try {
            out.SendSysExText(port, text);
        } catch (...) {
            // The other outputs still get the change.
            dialogs_.ShowMessage(QStringLiteral("EXCEPTION in TEditBufferSender.SendText()"));
        }
    }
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
    return top_.ComboBoxDevice->currentIndex();
}
