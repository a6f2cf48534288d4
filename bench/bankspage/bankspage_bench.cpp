// A change of a bank on the Banks page, from the user's gesture to the grid painted again:
// - a drop of one patch from the collection's list onto a slot (the drag's entry and its drop,
//   as the toolkit delivers them), the bank written into the collection and read back, the
//   grid painted;
// - Ctrl+Z in the grid undoing such a drop, painted the same way.
// The window is offscreen on the virtual module, over a collection of 5,000 patches and a bank
// of 64 filled slots, the module's record of this start beside it.
//
// Run: build/bin/bankspage_bench (offscreen unless QT_QPA_PLATFORM says otherwise).

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "../windowsession.h"
#include "app/parts/bankspage.h"
#include "app/widgets/bankgrid.h"
#include "app/window/collectionfile.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "params/parameters.h"
#include "synth/devices.h"

// A bank's member `slots` is a keyword of Qt's, which this file does not use.
#undef slots
#include "collection/collection.h"

namespace {

constexpr int kPatches = 5000;

struct Bench {
    QTemporaryDir folder;
    std::unique_ptr<TWindowSession> session;
    std::vector<int64_t> keys;
    int64_t bank = 0;

    bool SetUp() {
        session = std::make_unique<TWindowSession>(
            false, folder.filePath(QStringLiteral("collection.sqlite")));
        if (!session->ready)
            return false;
        tw::Collection &db = *session->Probe().CollectionFile().Get();
        // 5,000 sounds: a ROM patch with a parameter of a wide range set to a value of its own.
        int row = 0;
        while (tw::IsReservedRow(row) ||
               tw::ParameterTable[row].Max - tw::ParameterTable[row].Min < kPatches / 192 + 1)
            ++row;
        std::vector<uint8_t> file;
        std::vector<std::vector<uint8_t>> dumps;
        for (int i = 0; i < kPatches; ++i) {
            std::vector<uint8_t> dump = tw::GeneratedPatch(0, 64 + i % 192);
            tw::SetSliderValueInDump(dump, row, tw::ParameterTable[row].Min + i / 192);
            file.insert(file.end(), dump.begin(), dump.end());
            dumps.push_back(std::move(dump));
        }
        const auto path =
            tw::PathFromText(folder.filePath(QStringLiteral("all.syx")).toStdString());
        if (!tw::ReplaceFileWithBytes(path, file).ok || !db.Import({path}).error.empty())
            return false;
        for (const auto &dump : dumps) {
            const auto key = db.KeyOfId(tw::SoundDigestText(tw::SoundFingerprint(dump)));
            if (!key.ok())
                return false;
            keys.push_back(key.value);
        }
        std::printf("collection: %zu patches\n", db.Count().value);
        std::vector<std::vector<uint8_t>> ram;
        for (int p = 0; p < 64; ++p)
            ram.push_back(session->module->Module().PatchDump(p));
        db.RecordModuleDownload(tw::DeviceSynth, ram, tw::CurrentLocalDateTime());
        const auto made = db.CreateBank("Live", tw::DeviceSynth,
                                        std::vector<int64_t>(keys.begin(), keys.begin() + 64));
        if (!made.ok())
            return false;
        bank = made.value;
        const TWindowProbe w = session->Probe();
        w.Find<QTabWidget>("ExtendedNotebookMain")
            ->setCurrentWidget(w.Find<QWidget>("TabSheet_Banks"));
        return w.BanksPage().ChooseBank(bank);
    }

    TBankGrid &Grid() { return *session->Probe().BanksPage().Widgets().GridBankSlots; }

    void Drop(int slot, int64_t key) {
        QMimeData mime;
        mime.setData(QString::fromLatin1(kPatchKeysMimeType),
                     QByteArray::number(static_cast<qlonglong>(key)));
        const QPoint at = Grid().SlotRect(slot).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Grid(), &enter);
        QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Grid(), &drop);
    }
};

Bench *bench = nullptr;

void BM_DropOntoASlotUntilPainted(benchmark::State &state) {
    int64_t n = 0;
    for (auto _ : state) {
        bench->Drop(static_cast<int>(n % 64), bench->keys[static_cast<size_t>(64 + n % 4000)]);
        bench->Grid().repaint();
        ++n;
    }
}

void BM_UndoInTheGridUntilPainted(benchmark::State &state) {
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench->Drop(static_cast<int>(n % 64), bench->keys[static_cast<size_t>(64 + n % 4000)]);
        bench->Grid().repaint();
        ++n;
        state.ResumeTiming();
        QTest::keyClick(&bench->Grid(), Qt::Key_Z, Qt::ControlModifier);
        bench->Grid().repaint();
    }
}

BENCHMARK(BM_DropOntoASlotUntilPainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UndoInTheGridUntilPainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench b;
    if (!b.SetUp()) {
        std::fprintf(stderr, "bankspage_bench: the window or the collection could not be set up\n");
        return 1;
    }
    bench = &b;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
