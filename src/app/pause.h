#pragma once
// The two pauses of the GUI thread that talking to the module needs: "pause N ms" (the
// thread just waits) and "wait N ms and process pending events" (replies are received
// meanwhile). Both go through here, so tests can see them and replace the waiting.

#include <functional>

namespace tw {

enum class PauseKind { Sleep, ProcessEvents };

void PauseMs(int ms);
void WaitAndProcessEvents(int ms);

// Replaces the waiting: the handler gets every pause instead (nullptr restores the real
// waiting). Returns the previous handler.
using PauseHandler = std::function<void(PauseKind kind, int ms)>;
PauseHandler SetPauseHandler(PauseHandler handler);

} // namespace tw
