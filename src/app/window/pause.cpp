/*
 * Each pause either goes to the single replaceable handler kept in a function-local static, or
 * really waits: a plain sleep, or processing events in short slices until a deadline passes or a
 * cancel is seen.
 */
#include "app/window/pause.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace tw {
namespace {
PauseHandler &Handler() {
    static PauseHandler handler;
    return handler;
}
} // namespace

void PauseMs(int ms) {
    if (Handler())
        return Handler()(PauseKind::Sleep, ms);
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void WaitAndProcessEvents(int ms) {
    if (Handler())
        return Handler()(PauseKind::ProcessEvents, ms);
    // Events are processed for at most 5 ms per round, with a 1 ms sleep between rounds; because
    // of the do-while, an ms of 0 or less still runs one round and then the final pass.
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!deadline.hasExpired())
            QThread::msleep(1);
    } while (!deadline.hasExpired());
    QCoreApplication::processEvents();
}

bool PauseUnlessCancelled(int ms, const std::function<bool()> &cancelled) {
    if (Handler()) {
        Handler()(PauseKind::UntilCancelled, ms);
        // The handler never calls cancelled, so the result reflects the cancel state only after
        // the handler returns.
        return !cancelled();
    }
    QDeadlineTimer deadline(ms);
    while (!cancelled() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!cancelled() && !deadline.hasExpired())
            QThread::msleep(1);
    }
    return !cancelled();
}

PauseHandler SetPauseHandler(PauseHandler handler) {
    PauseHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace tw
