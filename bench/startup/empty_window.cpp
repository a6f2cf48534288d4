// An empty QMainWindow of the program's size, ended after its first paint and reporting it in
// the words the program uses for --quit-after-show, so one script times both the same way.
// With --text it also shows a menu bar and one line of text: the least a window with words
// in it costs, the font system's start-up included, which an empty window never pays.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstring>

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
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QLabel(QStringLiteral("Tonewright")));
    }
    QuitAfterFirstPaint quitter(&clock);
    window.installEventFilter(&quitter);
    window.show();
    return app.exec();
}
