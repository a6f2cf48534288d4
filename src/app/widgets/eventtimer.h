#pragma once
// A timer that reports when it starts and stops: StartTimer when it becomes enabled,
// StopTimer when it becomes disabled, Timer at every interval while enabled. Setting the
// state it already has reports nothing.
//
// Window tests hold the clocks of every timer: an enabled timer then keeps its state and
// interval but never runs out by itself, and Timer comes only when the test emits it, so
// that no test depends on how fast the machine is.

#include <QObject>
#include <QTimer>

class TEventTimer : public QObject {
    Q_OBJECT

  public:
    explicit TEventTimer(QObject *parent = nullptr);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return timer_.interval(); }
    // Takes effect at once; a running timer restarts its interval.
    void SetInterval(int ms);

    // While held, timers enabled from then on do not run (for tests; off by default).
    static void SetClocksHeld(bool held);

  signals:
    void StartTimer();
    void StopTimer();
    void Timer();

  private:
    QTimer timer_;
    bool enabled_ = false;
};
