// Exploring sounds through the window, offscreen on the in-memory MIDI service; the output
// port's peer is a model of the MIDI cable (13 bytes x 320 us a parameter change, one after
// the other) into the virtual module, whose edit buffer starts as the patch the editor shows.
//
//   BM_WindowMorphMove    one move of the Morph page's point between four corner patches, as
//                         the pad reports it: the weights, the blend, the window's sender and
//                         the first messages handed to the port's peer ("max_us" the slowest).
//                         The cable is idle at each move: between moves the edit buffer is
//                         taken to hold the blend, and the first messages to be through.
//   BM_WindowPadSweep     the point moved every 4 ms for 5 s along a path that crosses the pad
//                         about twice a second, on the real clock, with the window's timer
//                         pacing the sender. "max_waiting_ms": the most time of messages ever
//                         handed over and not yet through the cable; "flush_ms": from the last
//                         move until the cable has carried the last message; "messages". The
//                         module's edit buffer is checked against the last blend.
//   BM_WindowAudition/A   "Candidate 1" ... pressed on the Hill climb page, in turn, from the
//                         press until the module has taken the candidate's last parameter
//                         change (the test note follows); "over_wire_ms" that less the changes' own
//                         wire time; "handed_over_wire_ms" the same for the cable computed from the
//                         times the window handed each message over (its pacing alone);
//                         "changes" their number per press, "extra" messages beyond the
//                         changes and the test note (0 expected).
//
// Run: build/bin/explorewindow_bench (about 10 s; the platform is set offscreen if unset).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "../cable.h"
#include "../windowsession.h"
#include "app/dialogs/userdialogs.h"
#include "app/parts/editbuffersender.h"
#include "app/parts/hillclimbpage.h"
#include "app/parts/liveediting.h"
#include "app/parts/morphpage.h"
#include "app/parts/sounddesign.h"
#include "app/parts/transfer.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/morphpad.h"
#include "app/window/mainform.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "synth/blend.h"
#include "synth/sounddesign.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Handles the window's events until `done`, at most 10 s. The thread sleeps between events
// as the window's event loop does (a loop that spins would lose the processor under load);
// a poll every millisecond looks at `done`.
template <class F> bool RunUntil(F &&done) {
    QElapsedTimer stuck;
    stuck.start();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.start(1);
    while (!done() && stuck.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

struct Window {
    // cable: the port's peer is the cable into the module; else it only counts.
    explicit Window(bool cable) : module({}, [](const std::vector<uint8_t> &) {}) {
        BenchApplication("explorewindow_bench");
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        port = service->AddOutputPort("Module on a cable");
        if (cable)
            cable_ = std::make_unique<Cable>(
                [this](const std::vector<uint8_t> &m) { module.Receive(m.data(), m.size()); });
        service->SetOutputPeer(port, [this](const std::vector<uint8_t> &m) { Handed(m); });
        module.SetObserver([this](const std::vector<uint8_t> &m) {
            if (m.size() == 13 && ++changesTaken == changesExpected) {
                std::lock_guard<std::mutex> g(lock);
                lastChangeTaken = Clock::now();
            }
        });
        tw::SetMidiService(service);
        window = std::make_unique<TBenchWindow>(port, true);

        // Presets 0-3 hold four unrelated patches; the editor shows preset 0, which the
        // module's edit buffer holds as well.
        const int patches[] = {70, 101, 150, 222};
        for (int n = 0; n < 4; ++n) {
            std::vector<uint8_t> dump = tw::GeneratedPatch(0, patches[n]);
            dump[tw::PatchNumberOffset] = static_cast<uint8_t>(n);
            Probe().State().SXMem->FillSlot(static_cast<uint16_t>(n), dump);
            if (n == 0) {
                module.Process(dump);
                module.Process({0xB0, 0x00, 0x00});
                module.Process({0xB0, 0x20, 0x00});
                module.Process({0xC0, 0x00});
            }
        }
        Probe().State().CurrentPatchNr = 0;
        Probe().LiveEditing().ShowPatchInControls(0);
    }
    ~Window() {
        window.reset();
        service->SetOutputPeer(port, nullptr);
        cable_.reset();
        tw::ResetMidiForTests();
    }
    // On the port's thread: what the sender handed over, into the cable model.
    void Handed(const std::vector<uint8_t> &m) {
        const Clock::time_point now = Clock::now();
        {
            std::lock_guard<std::mutex> g(lock);
            wireFree = std::max(wireFree, now) + tw::kCableByteTime * m.size();
            mostWaiting = std::max(mostWaiting, wireFree - now);
            ++handed;
            if (m.size() == 13 && ++changesHanded == changesExpected)
                lastChangeThrough = wireFree;
        }
        if (cable_)
            cable_->Send(m);
    }
    TWindowProbe Probe() const { return window->Probe(); }
    void ShowMorph() {
        TMorphPage &morph = Probe().MorphPage();
        Probe()
            .Find<QTabWidget>("ExtendedNotebookMain")
            ->setCurrentWidget(morph.Widgets().TabSheet_Morph);
        for (int c = 1; c < 4; ++c) {
            QComboBox *box = morph.Widgets().ComboBoxMorphCorner[static_cast<size_t>(c)];
            box->setCurrentIndex(box->findData(c));
            morph.ComboBoxCornerChange(c);
        }
    }
    bool Drained() {
        if (!Probe().EditBufferSender().Idle())
            return false;
        std::lock_guard<std::mutex> g(lock);
        return Clock::now() > wireFree;
    }

    std::shared_ptr<tw::InMemoryMidiService> service;
    int port = -1;
    tw::VirtualModule module;
    std::unique_ptr<Cable> cable_;
    std::unique_ptr<TBenchWindow> window;
    std::mutex lock;
    Clock::time_point wireFree{};
    Clock::duration mostWaiting{};

    size_t handed = 0;
    std::atomic<size_t> changesTaken{0};
    // The audition: the changes of the press, and when the last of them went through the
    // cable as the hand-overs make it and when the module took it.
    std::atomic<size_t> changesExpected{0};
    size_t changesHanded = 0;
    Clock::time_point lastChangeThrough{};
    Clock::time_point lastChangeTaken{};
};

void BM_WindowMorphMove(benchmark::State &state) {
    Window w(false);
    w.ShowMorph();
    TMorphPad *pad = w.Probe().MorphPage().Widgets().PadMorph;
    double slowest = 0;
    int move = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double t = ++move % 2 == 0 ? 0.2 : 0.8;
        pad->MovePoint(t, 1 - t);
        w.service->WaitIdle();
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // The module is taken to hold the blend, and the cable to have carried the first
        // messages, before the next move.
        state.PauseTiming();
        w.Probe().EditBufferSender().Reset(w.Probe().MorphPage().Blend());
        std::this_thread::sleep_for(2 * tw::TParameterSender::MessageTime);
        state.ResumeTiming();
    }
    state.counters["max_us"] = slowest;
}
BENCHMARK(BM_WindowMorphMove)->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(3);

void BM_WindowPadSweep(benchmark::State &state) {
    for (auto _ : state) {
        Window w(true);
        w.ShowMorph();
        TMorphPad *pad = w.Probe().MorphPage().Widgets().PadMorph;
        {
            std::lock_guard<std::mutex> g(w.lock);
            w.mostWaiting = {};
            w.handed = 0;
        }
        const Clock::time_point start = Clock::now();
        QTimer hand;
        hand.setTimerType(Qt::PreciseTimer);
        Clock::time_point stop{};
        QObject::connect(&hand, &QTimer::timeout, [&] {
            const double s = Ms(Clock::now() - start).count() / 1000;
            if (s >= 5.0) {
                hand.stop();
                stop = Clock::now();
                return;
            }
            pad->MovePoint(0.5 + 0.5 * std::sin(2 * M_PI * 1.9 * s),
                           0.5 + 0.5 * std::sin(2 * M_PI * 1.3 * s + 1));
        });
        hand.start(4);
        RunUntil([&] { return stop != Clock::time_point{}; });
        const std::vector<uint8_t> last = w.Probe().MorphPage().Blend();
        RunUntil([&] {
            std::lock_guard<std::mutex> g(w.lock);
            return w.Probe().EditBufferSender().Idle() && w.changesTaken >= w.handed;
        });
        w.module.WaitIdle();
        if (!tw::CompareSounds(w.module.EditBufferDump(), last, 0).empty())
            state.SkipWithError("the module does not hold the last position");
        std::lock_guard<std::mutex> g(w.lock);
        state.counters["max_waiting_ms"] = Ms(w.mostWaiting).count();
        state.counters["flush_ms"] = Ms(w.wireFree - stop).count();
        state.counters["messages"] = static_cast<double>(w.handed);
    }
}
BENCHMARK(BM_WindowPadSweep)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WindowAudition(benchmark::State &state) {
    Window w(true);
    THillClimbPage &page = w.Probe().HillClimbPage();
    page.Widgets().SpinEdit_HillClimbAmount->setValue(static_cast<int>(state.range(0)));
    w.Probe()
        .Find<QTabWidget>("ExtendedNotebookMain")
        ->setCurrentWidget(page.Widgets().TabSheet_HillClimb);
    double over = 0, handedOver = 0, changes = 0;
    size_t extra = 0;
    int presses = 0;
    std::vector<uint8_t> held = w.Probe().SoundDesign().EditedSound();
    for (auto _ : state) {
        const int i = presses % tw::GenerationSize;
        const std::vector<uint8_t> &candidate =
            page.Climb()->Candidates()[static_cast<size_t>(i)].dump;
        const size_t expected = tw::CompareSounds(held, candidate, 0).size();
        size_t handedBefore;
        {
            std::lock_guard<std::mutex> g(w.lock);
            w.changesTaken = 0;
            w.changesHanded = 0;
            w.changesExpected = expected;
            handedBefore = w.handed;
        }
        const auto start = Clock::now();
        page.Widgets().ButtonCandidate[static_cast<size_t>(i)]->click();
        // The test note's note-off follows the note-on after the note's length.
        RunUntil([&] {
            std::lock_guard<std::mutex> g(w.lock);
            return w.changesTaken >= expected && w.handed >= handedBefore + expected + 2;
        });
        RunUntil([&] { return w.Drained(); });
        w.module.WaitIdle();
        std::lock_guard<std::mutex> g(w.lock);
        const double ms = Ms(w.lastChangeTaken - start).count();
        const double handedMs = Ms(w.lastChangeThrough - start).count();
        extra += w.handed - handedBefore - expected - 2;
        if (!tw::CompareSounds(w.module.EditBufferDump(), candidate, 0).empty()) {
            state.SkipWithError("the module does not hold the candidate");
            break;
        }
        state.SetIterationTime(ms / 1000);
        over += ms - static_cast<double>(expected) * 13 * 0.32;
        handedOver += handedMs - static_cast<double>(expected) * 13 * 0.32;
        changes += static_cast<double>(expected);
        held = candidate;

        ++presses;
    }
    state.counters["over_wire_ms"] = presses ? over / presses : 0;
    state.counters["handed_over_wire_ms"] = presses ? handedOver / presses : 0;
    state.counters["changes"] = presses ? changes / presses : 0;
    state.counters["extra"] = static_cast<double>(extra);
}
BENCHMARK(BM_WindowAudition)
    ->Arg(3)
    ->Arg(20)
    ->Iterations(16)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
