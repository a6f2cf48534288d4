/*
 * Wraps a QTimer whose running follows enabled_, with one flag for the whole program, clocksHeld,
 * that keeps SetEnabled and SetInterval from starting it. Disabling still stops the timer.
 */
#include "app/widgets/eventtimer.h"

namespace {
bool clocksHeld = false;
} // namespace

void TEventTimer::SetClocksHeld(bool held) {
    clocksHeld = held;
}

TEventTimer::TEventTimer(QObject *parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &TEventTimer::Timer);
}

void TEventTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        if (!clocksHeld)
            timer_.start();
        emit StartTimer();
    } else {
        timer_.stop();
        emit StopTimer();
    }
}

void TEventTimer::SetInterval(int ms) {
    timer_.setInterval(ms);
    if (enabled_ && !clocksHeld)
        timer_.start();
}
