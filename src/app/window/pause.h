#pragma once
// The pauses of the GUI thread that talking to the module needs: "pause N ms" (the thread
// just waits), "wait N ms and process pending events" (replies are received meanwhile), and
// the pause inside a transfer the user may cancel. All go through here, so tests can see them
// and replace the waiting.

#include <functional>

namespace tw {

enum class PauseKind { Sleep, ProcessEvents, UntilCancelled };

void PauseMs(int ms);
void WaitAndProcessEvents(int ms);
// "Pause N ms" inside a transfer that shows Cancel: pending events are handled meanwhile, so
// that a press of Cancel is heard at once, and the pause ends as soon as `cancelled` says so.
// True when the pause ran its whole time.
bool PauseUnlessCancelled(int ms, const std::function<bool()> &cancelled);

// Replaces the waiting: the handler gets every pause instead (nullptr restores the real
// waiting). A pause until cancelled still ends early when `cancelled` says so after the
// handler returns. Returns the previous handler.
using PauseHandler = std::function<void(PauseKind kind, int ms)>;
PauseHandler SetPauseHandler(PauseHandler handler);

} // namespace tw
