// Speed of the live editing path, offscreen on the in-memory MIDI service:
// - ShowPatchInControls of a full stored patch; two patches that differ in every row are
//   shown in turn, so every slider moves and every change handler runs each time;
// - one slider change, from the new position to the parameter-change bytes handed to the
//   output port's service (one open port);
// - one undo (or redo) of a slider step, from the menu command to the bytes at the port;
// - Compare pressed or released on two patches that differ in 20 parameters: the messages
//   and bytes sent and their time on a MIDI cable;
// - one slider change of an envelope stage with the envelope's page and picture shown, to the
//   bytes at the port, and one redraw of that picture at a device pixel ratio of 2.
//
// Run: QT_QPA_PLATFORM=offscreen build/bin/editing_bench (the platform is set if unset).

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>

#include <atomic>
#include <memory>

#include "../windowsession.h"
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
#include "app/parts/sounddesign.h"
#include "app/parts/syxloading.h"
#include "app/parts/transfer.h"
#include "app/widgets/envelopepicture.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/myecslider.h"
#include "app/window/mainform.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "params/parameters.h"
#include "synth/sysexmemory.h"

namespace {

// A service whose output port only counts what it is handed; its peer thread is idle.
class CountingService : public tw::InMemoryMidiService {
  public:
    uint32_t SendSysEx(int, const uint8_t *data, size_t size) override {
        bytes.fetch_add(size, std::memory_order_relaxed);
        if (size > 0 && data[0] == 0xF0 && data[size - 1] == 0xF7)
            messages.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    std::atomic<size_t> bytes{0};
    std::atomic<size_t> messages{0};
};

// The window on one output port that counts; the start-up's detection runs until a bench ends
// it.
struct Window {
    Window() {
        BenchApplication("editing_bench");
        tw::ResetMidiForTests();
        service = std::make_shared<CountingService>();
        service->AddOutputPort("Bench output");
        tw::SetMidiService(service);
        window = std::make_unique<TBenchWindow>(0, false);
    }
    TWindowProbe Probe() const { return window->Probe(); }
    bool EndDetection() { return window->EndDetection(); }
    void ResetCounts() {
        service->bytes = 0;
        service->messages = 0;
    }
    ~Window() {
        window.reset();
        tw::ResetMidiForTests();
    }
    std::shared_ptr<CountingService> service;
    std::unique_ptr<TBenchWindow> window;
};

// Fills every row of a dump with a value of its range that differs between the two variants.
std::vector<uint8_t> PatchVariant(int variant) {
    std::vector<uint8_t> dump = tw::GeneratedPatch(0, 0);
    for (int row = 0; row < tw::ParameterCount; ++row) {
        const tw::TParameterRec &rec = tw::ParameterTable[static_cast<size_t>(row)];
        const int value = variant == 0 ? rec.Min : std::min<int>(rec.Max, rec.Min + 1 + row % 7);
        tw::SetParameterValue(dump, row, static_cast<int8_t>(value));
    }
    return dump;
}

void BM_ShowPatchInControls(benchmark::State &state) {
    Window w;
    w.Probe().State().SXMem->FillSlot(0, PatchVariant(0));
    w.Probe().State().SXMem->FillSlot(1, PatchVariant(1));
    int patch = 0;
    for (auto _ : state) {
        w.Probe().LiveEditing().ShowPatchInControls(patch);
        patch ^= 1;
    }
    if (w.service->messages.load() != 0)
        state.SkipWithError("showing a patch sent something");
    state.SetLabel("274 rows, every slider moves");
}
BENCHMARK(BM_ShowPatchInControls)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SliderChangeToPort(benchmark::State &state) {
    Window w;
    TMyECSlider *slider = w.Probe().LiveEditing().ParameterControls()[1].Slider;
    int value = -24;
    for (auto _ : state) {
        slider->SetPosition(value);
        value = value == -24 ? 24 : -24;
    }
    const auto sent = static_cast<int64_t>(w.service->messages.load());
    if (sent != state.iterations())
        state.SkipWithError("not one message per change");
    state.counters["bytes/change"] = static_cast<double>(w.service->bytes.load()) /
                                     static_cast<double>(std::max<int64_t>(1, sent));
}
BENCHMARK(BM_SliderChangeToPort)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UndoToPort(benchmark::State &state) {
    Window w;
    if (!w.EndDetection()) {
        state.SkipWithError("the start-up transfer did not end");
        return;
    }
    w.Probe().LiveEditing().ParameterControls()[1].Slider->SetPosition(24);
    QAction *undo = w.Probe().Find<QAction>("ActionUndo");
    QAction *redo = w.Probe().Find<QAction>("ActionRedo");
    w.ResetCounts();
    for (auto _ : state) {
        if (undo->isEnabled())
            undo->trigger();
        else
            redo->trigger();
    }
    const auto sent = static_cast<int64_t>(w.service->messages.load());
    if (sent != state.iterations())
        state.SkipWithError("not one message per undo or redo");
    state.counters["bytes/step"] = static_cast<double>(w.service->bytes.load()) /
                                   static_cast<double>(std::max<int64_t>(1, sent));
    state.SetLabel("one slider step, undone and redone in turn");
}
BENCHMARK(BM_UndoToPort)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CompareTwentyDifferences(benchmark::State &state) {
    Window w;
    if (!w.EndDetection()) {
        state.SkipWithError("the start-up transfer did not end");
        return;
    }
    w.Probe().State().SXMem->FillSlot(0, PatchVariant(0));
    w.Probe().State().CurrentPatchNr = 0;
    w.Probe().LiveEditing().ShowPatchInControls(0);
    // 20 rows moved by hand, spread over the pages.
    int moved = 0;
    for (int row = 1; row < tw::ParameterCount && moved < 20; row += 11) {
        if (tw::IsReservedRow(row))
            continue;
        TMyECSlider *slider = w.Probe().LiveEditing().ParameterControls()[row].Slider;
        slider->SetPosition(slider->Value() + 1 <= slider->Max() ? slider->Value() + 1
                                                                 : slider->Value() - 1);
        ++moved;
    }
    QPushButton *compare = w.Probe().Find<QPushButton>("ButtonCompare");
    if (moved != 20 || !compare->isEnabled()) {
        state.SkipWithError("no 20 differences to compare");
        return;
    }
    w.ResetCounts();
    for (auto _ : state)
        compare->click();
    const double toggles = static_cast<double>(state.iterations());
    const double bytes = static_cast<double>(w.service->bytes.load()) / toggles;
    state.counters["messages/toggle"] = static_cast<double>(w.service->messages.load()) / toggles;
    state.counters["bytes/toggle"] = bytes;
    // 10 bits a byte at 31250 bit/s.
    state.counters["wire ms/toggle"] = bytes * 10.0 / 31250.0 * 1000.0;
    state.SetLabel("pressed and released in turn");
}
BENCHMARK(BM_CompareTwentyDifferences)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The attack of filter envelope 1 moves while its page, with the envelope's picture, is shown.
void BM_EnvelopeSliderChangeToPort(benchmark::State &state) {
    Window w;
    const TWindowProbe probe = w.Probe();
    probe.Find<QTabWidget>("ExtendedNotebookMain")
        ->setCurrentWidget(probe.Find<QWidget>("TabSheetOSC12"));
    probe.Find<QTabWidget>("ExtendedNotebookSub1")
        ->setCurrentWidget(probe.Find<QWidget>("TabSheet_Filter1ADSR"));
    QCoreApplication::processEvents();
    TEnvelopePicture *picture = probe.Find<TEnvelopePicture>("EnvelopePicture0");
    if (!picture || !picture->isVisible()) {
        state.SkipWithError("the envelope picture is not shown");
        return;
    }
    TMyECSlider *attack = w.Probe().LiveEditing().ParameterControls()[49].Slider;
    int value = 20;
    for (auto _ : state) {
        attack->SetPosition(value);
        value = value == 20 ? 100 : 20;
    }
    const auto sent = static_cast<int64_t>(w.service->messages.load());
    if (sent != state.iterations() || picture->Values()[1] != (value == 20 ? 100 : 20))
        state.SkipWithError("not one message per change, or the picture did not follow");
    state.SetLabel("the picture follows every change");
}
BENCHMARK(BM_EnvelopeSliderChangeToPort)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EnvelopePictureRedraw(benchmark::State &state) {
    Window w;
    TEnvelopePicture *picture = w.Probe().Find<TEnvelopePicture>("EnvelopePicture0");
    picture->SetValues({10, 30, 5, 50, 90, 40});
    QImage image(picture->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // The picture paints every one of its pixels (an opaque paint event): no background first.
    for (auto _ : state)
        picture->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    state.SetLabel(QStringLiteral("%1 x %2 at pixel ratio 2")
                       .arg(picture->width())
                       .arg(picture->height())
                       .toStdString());
}
BENCHMARK(BM_EnvelopePictureRedraw)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
