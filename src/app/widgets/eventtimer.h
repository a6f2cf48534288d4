#pragma once
// A timer that reports when it starts and stops: StartTimer when it becomes enabled,
// StopTimer when it becomes disabled, Timer at every interval while enabled. Setting the
// state it already has reports nothing.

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

  signals:
    void StartTimer();
    void StopTimer();
    void Timer();

  private:
    QTimer timer_;
    bool enabled_ = false;
};
