// An empty QMainWindow of the program's size, ended after its first paint and reporting it in
// the words the program uses for --quit-after-show, so one script times both the same way.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {
class QuitAfterFirstPaint : public QObject {
  public:
    explicit QuitAfterFirstPaint(QElapsedTimer *clock) : clock_(clock) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            std::fprintf(stderr, "first window shown after %lld ms, at %lld ms since the epoch\n",
                         static_cast<long long>(clock_->elapsed()),
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QElapsedTimer *clock_;
    bool done_ = false;
};
} // namespace

int main(int argc, char **argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFixedSize(1024, 812);
    QuitAfterFirstPaint quitter(&clock);
    window.installEventFilter(&quitter);
    window.show();
    return app.exec();
}
