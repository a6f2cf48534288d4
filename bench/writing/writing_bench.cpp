// Writing presets through the window against the virtual module at MIDI cable speed, with the
// module on one output port:
//
//   BM_RomCopyAtCableSpeed  "copy ROM to RAM", from the click to the enabled controls;
//   BM_RenameAtCableSpeed   the rename, from OK in the rename dialog to the end of the command.
//
// The counter "over_wire_ms" is the time beyond the wire time of the run: every byte the
// program sent to the module and every byte the module sent back, at 320 us a byte. (The
// virtual module itself takes its cable time for what it sends only; the program's pauses
// cover the cable time of what it sends.)
//
// Run: build/bin/writing_bench (offscreen unless QT_QPA_PLATFORM says otherwise).

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <memory>

#include "app/dialogs/modalformeditpatchname.h"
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

double MsSince(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct Session : TWindowSession {
    Session() : TWindowSession(true) { service->SetRecording(true); }

    // The wire time of what went to the module since the last call, plus `received` bytes.
    double WireMs(size_t received) {
        size_t bytes = received;
        for (const auto &m : service->Sent(module->OutputIndex()))
            bytes += m.size();
        service->ClearSent();
        return static_cast<double>(bytes) * 0.32;
    }

    // Milliseconds of one ROM copy into preset 7; -1 when it did not end with the named patch.
    double RomCopy() {
        const TWindowProbe w = Probe();
        w.State().SXMem->ClearSlot(7);
        WireMs(0);
        w.Find<QLineEdit>("Edit_CopyFromROM")->setText(QStringLiteral("100"));
        w.Find<QSpinBox>("SpinEdit_CopyToRAM")->setValue(7);
        QPushButton *copy = w.Find<QPushButton>("ButtonCopyFromROMtoRAM");
        const auto start = clock_type::now();
        QTest::mouseClick(copy, Qt::LeftButton);
        const double ms = MsSince(start);
        return w.State().SXMem->HasDump(7) && dialogs.Messages.isEmpty() ? ms : -1;
    }

    // Milliseconds from OK to the end of one rename of preset 3.
    double Rename(int run) {
        const TWindowProbe w = Probe();
        tw::TSysExMemory &store = *w.State().SXMem;
        if (!store.HasDump(3))
            store.FillSlot(3, tw::GeneratedPatch(0, 3));
        QTreeWidget *tree = w.Find<QTreeWidget>("TreeViewPatches");
        w.PatchNaming().TreeViewPatchesRightMouseDown(
            tree->visualItemRect(tree->topLevelItem(3)).center());
        w.Find<QMenu>("PopupMenuTreeView")->hide();
        QAction *rename = w.Find<QAction>("MenuItemRenamePatch");
        clock_type::time_point ok{};
        const QString name = QStringLiteral("Bench %1").arg(run);
        QTimer::singleShot(0, [&] {
            auto *dialog =
                qobject_cast<TModalFormEditPatchName *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->EditNewName->setText(name);
            WireMs(0);
            ok = clock_type::now();
            QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
        });
        rename->trigger();
        if (ok == clock_type::time_point{})
            return -1;
        return MsSince(ok);
    }
};

template <typename Op> void Run(benchmark::State &state, size_t received, Op op) {
    Session session;
    if (!session.ready) {
        state.SkipWithError("the window did not find the virtual module");
        return;
    }
    double over = 0;
    int runs = 0;
    for (auto _ : state) {
        const double ms = op(session, runs);
        if (ms < 0) {
            state.SkipWithError("the operation did not end as it should");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        over += ms - session.WireMs(received);
        ++runs;
    }
    if (runs > 0)
        state.counters["over_wire_ms"] = over / runs;
}

// Every write into a preset also fetches the preset before (its backup) and after (the
// read-back): the module sends back a dump for each.
void BM_RomCopyAtCableSpeed(benchmark::State &state) {
    // The ROM patch, the backup and the read-back.
    Run(state, 3 * tw::kModuleDumpSize, [](Session &s, int) { return s.RomCopy(); });
}
void BM_RenameAtCableSpeed(benchmark::State &state) {
    // The backup and the read-back.
    Run(state, 2 * tw::kModuleDumpSize, [](Session &s, int run) { return s.Rename(run); });
}

BENCHMARK(BM_RomCopyAtCableSpeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenameAtCableSpeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
