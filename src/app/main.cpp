// Tonewright: patch editor and librarian for the Peavey Spectrum Synth and Spectrum Bass II.

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/window/mainform.h"
#include "app/window/midisetup.h"
#include "app/window/pictures.h"
#include "midi/rtmidiservice.h"
#include "synth/devices.h"

namespace {
// Says when the window was painted the first time (start-up timing).
class ReportFirstPaint : public QObject {
  public:
    // The clock is only pointed to, not owned; in main it lives for the whole run, so the filter
    // may read it at any paint.
    explicit ReportFirstPaint(QElapsedTimer *clock) : clock_(clock) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only the first Paint event reports: done_ keeps every later repaint silent.
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            std::fprintf(stderr, "first window shown after %lld ms, at %lld ms since the epoch\n",
                         static_cast<long long>(clock_->elapsed()),
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        }
        // The base filter returns false, so the paint still reaches the window; the reporter only
        // watches.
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
    // The command line is read before the window system is reached, so --help and
    // --version work without a display.
    TMidiSetupOptions midi;
    // These flags carry the parsed options out of the block below, whose application object is
    // gone before the real one is made.
    bool quitAfterShow = false;
    bool resetSettings = false;
    {
        // Qt allows one application object at a time: this one is destroyed at the end of the
        // block, before TApplication is created.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QString::fromLatin1(tw::kAppTitle));
        QCoreApplication::setApplicationVersion(QString::fromLatin1(tw::kVersion) +
                                                QStringLiteral("  ") +
                                                QString::fromStdString(tw::BuildDateText()));
        // Joins the RtMidi API names with ", ": the names a and b give "a, b". The list is empty
        // when there are none.
        QString apis;
        for (const std::string &api : tw::RtMidiApiNames())
            apis +=
                (apis.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(api);
        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral(
            "Patch editor and librarian for the Peavey Spectrum Synth and Spectrum Bass II."));
        parser.addHelpOption();
        parser.addVersionOption();
        QCommandLineOption virtualModule(
            QStringLiteral("virtual-module"),
            QStringLiteral("Adds a virtual Spectrum Synth inside the program, after the MIDI ports "
                           "of this computer, "
                           "so the program can be tried without the hardware."));
        QCommandLineOption midiApi(
            QStringLiteral("midi-api"),
            QStringLiteral("The MIDI system to use (%1); default: RtMidi's choice.").arg(apis),
            QStringLiteral("NAME"));
        QCommandLineOption quitOption(
            QStringLiteral("quit-after-show"),
            QStringLiteral(
                "Ends as soon as the window has been shown and its start-up has completed "
                "(start-up timing)."));
        QCommandLineOption resetOption(
            QStringLiteral("reset-settings"),
            QStringLiteral("Starts from the built-in settings and forgets the remembered ones "
                           "(device, MIDI channel, ports, window place, folders)."));
        parser.addOption(virtualModule);
        parser.addOption(midiApi);
        parser.addOption(quitOption);
        parser.addOption(resetOption);
        // process prints help or version text, or an error for an unknown option, and ends the
        // program itself in those cases.
        parser.process(core);

        midi.VirtualModule = parser.isSet(virtualModule);
        quitAfterShow = parser.isSet(quitOption);
        resetSettings = parser.isSet(resetOption);
        if (parser.isSet(midiApi)) {
            midi.MidiApi = parser.value(midiApi).toStdString();
            // The name must match one of RtMidi's API names exactly; any other value ends the
            // program with exit code 2 before a window exists.
            bool known = false;
            for (const std::string &api : tw::RtMidiApiNames())
                known = known || api == midi.MidiApi;
            if (!known) {
                std::fprintf(stderr, "tonewright: unknown MIDI API \"%s\"; available: %s\n",
                             midi.MidiApi.c_str(), qUtf8Printable(apis));
                return 2;
            }
        }
    }

    TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tw::kAppTitle));
    // Unlike the command line's version text, this one carries no build date.
    QApplication::setApplicationVersion(QString::fromLatin1(tw::kVersion));
    InitPictures();
    // The MIDI ports are reached once the window is on the screen.
    std::unique_ptr<TMidiSetup> setup;

    TMainFormOptions options;
    options.ResetSettings = resetSettings;
    // The window calls this when it is ready for MIDI; setup and midi are main's locals, so they
    // stay valid through exec, and the TMidiSetup lives until main returns.
    options.SetUpMidi = [&setup, &midi] { setup = std::make_unique<TMidiSetup>(midi); };
    TMainForm window(options);
    // The icon is drawn for the window system once the window is on the screen.
    QObject::connect(&window, &TMainForm::StartedUp, &window, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/tonewright.svg")));
    });
    ReportFirstPaint reporter(&clock);
    if (quitAfterShow) {
        // The paint report is installed only for timing runs.
        window.installEventFilter(&reporter);
        // The whole start-up is timed: the program ends once it has completed.
        QObject::connect(&window, &TMainForm::StartedUp, &window, [&clock] {
            std::fprintf(stderr, "start-up completed after %lld ms\n",
                         static_cast<long long>(clock.elapsed()));
            // Quitting through a zero-delay timer lets the StartedUp emission finish and runs quit
            // from the event loop, where it takes effect.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    }
    window.show();
    // The return value of exec becomes the program's exit code.
    return app.exec();
}
