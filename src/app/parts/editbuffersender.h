#pragma once
// The module's edit buffer played live by the exploring pages: the hill climb's candidates and
// the morph pad's blends go out as parameter changes through the paced sender, never faster
// than the cable carries them, on every open output. A single-shot timer pumps the sender
// when it names the time for the next change.
//
// Reads from the editor state FamilyID, MidiChannel and DeviceIndex.

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "synth/parametersender.h"

class TPorts;
class TUserDialogs;
struct TEditorState;

class TEditBufferSender : public QObject {
  public:
    TEditBufferSender(TEditorState &state, const TPorts &ports, TUserDialogs &dialogs);

    // The edit buffer holds this sound now (the editor's): nothing waits any more.
    void Reset(const std::vector<uint8_t> &editBuffer);
    // A page starts playing sounds from the editor's: with nothing waiting the edit buffer holds
    // it (Reset); while the sounds of another page still go out, they end at it (MoveTo).
    void StartFrom(const std::vector<uint8_t> &editorSound);
    // The module is to play this sound: its differing parameters go out as the cable frees.
    void MoveTo(const std::vector<uint8_t> &sound);
    // Nothing waits to be sent.
    bool Idle() const { return sender_.Waiting() == 0; }
    std::size_t Waiting() const { return sender_.Waiting(); }
    // Called once each time the last waiting change has been handed to the port.
    void SetOnIdle(std::function<void()> onIdle) { onIdle_ = std::move(onIdle); }

    // The time the pacing reads (tests drive it); the edit buffer is to be Reset afterwards.
    void SetClock(tw::TParameterSender::Clock clock);

  private:
    void SendText(const std::string &text);
    void Pump();
    void Schedule();
    int DeviceIndex() const;

    TEditorState &state_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    tw::TParameterSender::Clock clock_;
    tw::TParameterSender sender_;
    QTimer timer_;
    std::function<void()> onIdle_;
};
