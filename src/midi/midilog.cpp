/*
 * Keeps driver messages in one process-wide queue capped at kMidiLogLimit lines: AddMidiLogLine
 * splits and trims text before appending under the mutex, and TakeMidiLogLines drains the queue.
 */
#include "midi/midilog.h"

#include <deque>
#include <mutex>
#include <sstream>

namespace tw {

namespace {
struct Log {
    std::mutex lock; // held across no call
    std::deque<TMidiLogLine> lines;
};
Log &TheLog() {
    static Log log;
    return log;
}
} // namespace

void AddMidiLogLine(MidiLogSide side, const std::string &text) {
    std::vector<TMidiLogLine> add;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const size_t last = line.find_last_not_of(" \t\r");
        // For example, "  JACK: x\r" is kept as "JACK: x".
        add.push_back(TMidiLogLine{side, line.substr(first, last - first + 1)});
    }
    Log &log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // Splitting happens before the lock is taken, so the lock covers only the appends.
    for (TMidiLogLine &l : add) {
        log.lines.push_back(std::move(l));
        // Once the queue holds 500 lines, each new line drops the oldest one.
        if (log.lines.size() > kMidiLogLimit)
            log.lines.pop_front();
    }
}

std::vector<TMidiLogLine> TakeMidiLogLines() {
    Log &log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // Copying and clearing under one lock keeps any line from being lost between the two steps.
    std::vector<TMidiLogLine> lines(log.lines.begin(), log.lines.end());
    log.lines.clear();
    return lines;
}

} // namespace tw
