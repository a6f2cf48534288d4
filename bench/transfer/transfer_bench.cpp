// The download of all 64 RAM patches through the window, from the click on "Load down all RAM
// Patches from Synth" to the moment its controls are enabled again, against the virtual module
// on the in-memory ports.
//
//   BM_DownloadAtCableSpeed  the module sends at 31250 bit/s; 64 dumps need 13.72 s on a cable,
//                            the counter "over_cable_pct" says how far the window lags behind.
//   BM_Download              no cable speed: what the program itself costs.
//
// Run: build/bin/transfer_bench (offscreen unless QT_QPA_PLATFORM says otherwise).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

#include "app/dialogs/userdialogs.h"
#include "app/parts/auxcommands.h"
#include "app/parts/connection.h"
#include "app/parts/filemanagement.h"
#include "app/parts/liveediting.h"
#include "app/parts/patchnaming.h"
#include "app/parts/playback.h"
#include "app/parts/presetwriting.h"
#include "app/parts/romlist.h"
#include "app/parts/shell.h"
#include "app/parts/syxloading.h"
#include "app/parts/transfer.h"
#include "app/window/mainform.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "synth/sysexmemory.h"

#include "../windowsession.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double kCableDownloadMs = 64 * 670 * 0.32; // 13721.6 ms

struct Session : TWindowSession {
    explicit Session(bool cableSpeed) : TWindowSession(cableSpeed) {}

    // Milliseconds from the click to the enabled controls; -1 when they did not come back.
    double Download() {
        tw::TSysExMemory &store = *Probe().State().SXMem;
        QPushButton *loadAll = Probe().Find<QPushButton>("ButtonLoadAllPatches");
        store.ClearAll();
        const auto start = clock_type::now();
        QTest::mouseClick(loadAll, Qt::LeftButton);
        while (!loadAll->isEnabled()) {
            // As the window's own event loop does: sleep until the next event.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (clock_type::now() - start > std::chrono::seconds(30))
                return -1;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        for (uint16_t n = 0; n < 64; ++n)
            if (!store.HasDump(n))
                return -1;
        return ms;
    }
};

void Run(benchmark::State &state, bool cableSpeed) {
    Session session(cableSpeed);
    if (!session.ready) {
        state.SkipWithError("the window did not find the virtual module");
        return;
    }
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double ms = session.Download();
        if (ms < 0) {
            state.SkipWithError("the download did not end with all 64 patches");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++runs;
    }
    if (runs > 0 && cableSpeed)
        state.counters["over_cable_pct"] = (total / runs / kCableDownloadMs - 1.0) * 100.0;
}

void BM_DownloadAtCableSpeed(benchmark::State &state) {
    Run(state, true);
}
void BM_Download(benchmark::State &state) {
    Run(state, false);
}

BENCHMARK(BM_DownloadAtCableSpeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Download)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window keeps its settings in a scratch folder, not the user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
